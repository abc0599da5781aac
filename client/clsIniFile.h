// Reads, writes and deletes the keys of one INI file through the profile functions. The file
// is the one named by INIFileName at the moment of each call; one instance may be pointed at
// several files in turn. Texts are UTF-16 here and GBK in the file. No operation reports a
// failure: a missing file, section or key reads as "", and a write the file system refuses
// leaves the file as it was.
#pragma once

#include <string>
#include <string_view>

class clsIniFile {
public:
    // Full path of the INI file (an installation path; backslashes allowed). Empty at first.
    const std::u16string& INIFileName() const { return INIFileName_; }
    void SetINIFileName(std::u16string_view New_IniPath) { INIFileName_ = New_IniPath; }

    // Writes the value, creating the file, the section and the key when missing.
    void WriteIniKey(std::u16string_view strSection, std::u16string_view strKey,
                     std::u16string_view strValue);

    // The value (at most its first 2047 bytes), blanks around it removed; "" when missing.
    std::u16string GetIniKey(std::u16string_view strSection, std::u16string_view strKey);

    // Removes one key of a section.
    void DelIniKey(std::u16string_view SectionName, std::u16string_view KeyWord);

    // Removes a whole section with all its keys.
    void DelIniSec(std::u16string_view SectionName);

private:
    std::string FilePath() const;

    std::u16string INIFileName_;
};
