// Number-to-text conversion, small parsing, trimming and path splitting.
#pragma once

#include <cstdint>
#include <string>

namespace quillon {

class StringUtil {
public:
    static std::string IntToString(int32_t v, unsigned short width = 0, char fill = ' ', int flags = 0);
    static std::string UIntToString(uint32_t v, unsigned short width = 0, char fill = ' ', int flags = 0);
    static std::string LongToString(int32_t v, unsigned short width = 0, char fill = ' ', int flags = 0);
    static std::string ULongToString(uint32_t v, unsigned short width = 0, char fill = ' ', int flags = 0);
    static std::string UInt64ToString(uint64_t v, unsigned short width = 0, char fill = ' ', int flags = 0);

    // Decimal after leading white space; 0 when nothing can be read.
    static uint16_t ParseUShort(const std::string& text);
    // Removes blanks, tabs and carriage returns (not line feeds) at the chosen ends.
    static void Trim(std::string& text, bool left = true, bool right = true);
    // Name after the last slash and the folder up to and including it (backslashes become "/").
    static void SplitFilename(const std::string& path, std::string& name, std::string& folder);
};

}  // namespace quillon
