/*
 * Formats integers through one shared string-stream template, reads small numbers back, and trims
 * or splits strings. Nothing is remembered between calls.
 */
#include "engine/core/resources/StringUtil.h"

#include <sstream>

namespace quillon {

namespace {
template <typename T>
std::string Format(T v, unsigned short width, char fill, int flags) {
    std::ostringstream s;
    // The width is a minimum, so longer numbers are not cut: 42 with width 5 and fill '0' gives
    // "00042".
    s.width(width);
    s.fill(fill);
    if (flags) s.setf(static_cast<std::ios::fmtflags>(flags & 0xFFFF));
    s << v;
    return s.str();
}
}  // namespace

std::string StringUtil::IntToString(int32_t v, unsigned short w, char f, int fl) { return Format(v, w, f, fl); }
std::string StringUtil::UIntToString(uint32_t v, unsigned short w, char f, int fl) { return Format(v, w, f, fl); }
std::string StringUtil::LongToString(int32_t v, unsigned short w, char f, int fl) { return Format(v, w, f, fl); }
std::string StringUtil::ULongToString(uint32_t v, unsigned short w, char f, int fl) { return Format(v, w, f, fl); }
std::string StringUtil::UInt64ToString(uint64_t v, unsigned short w, char f, int fl) { return Format(v, w, f, fl); }

uint16_t StringUtil::ParseUShort(const std::string& text) {
    std::istringstream s(text);
    unsigned short v = 0;
    s >> v;
    // Reading stops at the first non-digit, so "12abc" gives 12, while a value too large for 16
    // bits, such as "70000", fails and gives 0.
    if (s.fail()) return 0;
    return v;
}

void StringUtil::Trim(std::string& text, bool left, bool right) {
    static const char* kDelims = " \t\r";
    // Text made only of delimiters finds no position and is emptied, whichever end is chosen.
    if (right) {
        size_t p = text.find_last_not_of(kDelims);
        text.erase(p == std::string::npos ? 0 : p + 1);
    }
    if (left) {
        size_t p = text.find_first_not_of(kDelims);
        text.erase(0, p == std::string::npos ? text.size() : p);
    }
}

void StringUtil::SplitFilename(const std::string& path, std::string& name, std::string& folder) {
    // Working on a copy lets the caller pass the same string as input and output. "a\b.png" gives
    // folder "a/" and name "b.png"; a trailing slash gives an empty name.
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
        name = p;
        folder.clear();
    } else {
        name = p.substr(slash + 1);
        folder = p.substr(0, slash + 1);
    }
}

}  // namespace quillon
