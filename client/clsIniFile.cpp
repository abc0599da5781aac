/*
 * Lets callers work in UTF-16 on a GBK profile file. Each operation converts its texts, derives
 * the path from the stored name and calls one profile function. The object keeps the file name but
 * no content, so a read goes back to the profile functions each time.
 */
#include "client/clsIniFile.h"

#include "platform/system/Files.h"
#include "platform/system/Profile.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace {

// The profile functions copy at most this many bytes minus the terminator.
constexpr size_t kValueBufferSize = 2048;

}  // namespace

// The path is converted to UTF-8, unlike the section, key and value texts, which go out as GBK.
std::string clsIniFile::FilePath() const {
    return platform::sys::NormalizeSlashes(platform::text::ToUtf8(INIFileName_));
}

void clsIniFile::WriteIniKey(std::u16string_view strSection, std::u16string_view strKey,
                             std::u16string_view strValue) {
    using platform::text::ToGbk;
    platform::sys::WritePrivateProfileString(ToGbk(strSection), ToGbk(strKey), ToGbk(strValue),
                                             FilePath());
}

std::u16string clsIniFile::GetIniKey(std::u16string_view strSection, std::u16string_view strKey) {
    using platform::text::ToGbk;
    // The default "" makes a missing key look the same as an empty value. The size limit counts
    // GBK bytes, so a value of two-byte characters is cut after about 1023 of them.
    std::string value = platform::sys::GetPrivateProfileString(ToGbk(strSection), ToGbk(strKey), "",
                                                               kValueBufferSize, FilePath());
    std::u16string text = platform::text::Trim(platform::text::FromGbk(value));
    std::u16string result;
    result.reserve(text.size());
    // Null characters are dropped after the trimming, so a blank that stood next to one at either
    // end stays in the result.
    for (char16_t c : text)
        if (c != u'\0') result += c;
    return result;
}

void clsIniFile::DelIniKey(std::u16string_view SectionName, std::u16string_view KeyWord) {
    using platform::text::ToGbk;
    platform::sys::DeletePrivateProfileKey(ToGbk(SectionName), ToGbk(KeyWord), FilePath());
}

void clsIniFile::DelIniSec(std::u16string_view SectionName) {
    platform::sys::DeletePrivateProfileSection(platform::text::ToGbk(SectionName), FilePath());
}
