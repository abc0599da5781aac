/*
 * Reads and writes single keys of the INI file named by INIFileName_, turning UTF-16 text into GBK
 * bytes for the profile calls and back again on reading.
 */
#include "launcher/Cls_IniFile.h"

#include <algorithm>

#include "launcher/Mod_Function.h"
#include "platform/system/Profile.h"
#include "platform/text/TextCodec.h"

std::u16string Cls_IniFile::GetIniKey(std::u16string_view section, std::u16string_view key) const {
    std::string value = platform::sys::GetPrivateProfileString(
        platform::text::ToGbk(section), platform::text::ToGbk(key), "", kBufferSize,
        Mod_Function::PathText(INIFileName_));
    // NUL bytes are dropped before decoding so that none reach the text; Trim then works on
    // decoded characters.
    value.erase(std::remove(value.begin(), value.end(), '\0'), value.end());
    return Mod_Function::Trim(platform::text::FromGbk(value));
}

bool Cls_IniFile::WriteIniKey(std::u16string_view section, std::u16string_view key,
                              std::u16string_view value) {
    return platform::sys::WritePrivateProfileString(
        platform::text::ToGbk(section), platform::text::ToGbk(key), platform::text::ToGbk(value),
        Mod_Function::PathText(INIFileName_));
}
