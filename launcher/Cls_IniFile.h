// The launcher's INI class: one object names one file at a time through INIFileName and reads
// and writes it through the profile functions (GBK in the file, UTF-16 here). Reads go through
// a buffer of 1024 bytes (values of up to 1023 bytes come back whole), without blanks at either
// end and without NUL characters; a missing file, section or key reads as "".
#pragma once

#include <string>
#include <string_view>

class Cls_IniFile {
public:
    ~Cls_IniFile() { INIFileName_.clear(); }

    const std::u16string& INIFileName() const { return INIFileName_; }
    void SetINIFileName(std::u16string_view path) { INIFileName_ = path; }

    std::u16string GetIniKey(std::u16string_view section, std::u16string_view key) const;

    // Creates the file, section and key as needed. False when the file could not be written
    // (the original did not look at the answer; the installer does).
    bool WriteIniKey(std::u16string_view section, std::u16string_view key,
                     std::u16string_view value);

    static constexpr size_t kBufferSize = 1024;

private:
    std::u16string INIFileName_;
};
