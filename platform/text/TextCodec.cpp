#include "platform/text/TextCodec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform::text {
namespace {

// One converter per direction and thread; iconv descriptors are not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in` (bytes of the source encoding). `unit` is the size of one source code
    // unit; on a sequence the target cannot hold or the source does not form, one source
    // character (skip(unit position) units) is dropped and `replacement` written instead.
    template <class SkipFn>
    std::string Run(const char* in, size_t inLen, std::string_view replacement, SkipFn skip) {
        std::string out;
        out.resize(inLen * 2 + 16);
        char* src = const_cast<char*>(in);
        size_t srcLeft = inLen;
        size_t used = 0;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: replace one source character and go on.
            size_t n = skip(src, srcLeft);
            if (n > srcLeft) n = srcLeft;
            src += n;
            srcLeft -= n;
            if (out.size() - used < replacement.size() + 8) out.resize(out.size() * 2 + 16);
            out.replace(used, replacement.size(), replacement);
            used += replacement.size();
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

// Length in bytes of one UTF-16LE character at p (2, or 4 for a surrogate pair).
size_t Utf16CharBytes(const char* p, size_t left) {
    if (left < 2) return left;
    unsigned u = static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8);
    if (u >= 0xD800 && u <= 0xDBFF && left >= 4) {
        unsigned v = static_cast<unsigned char>(p[2]) | (static_cast<unsigned char>(p[3]) << 8);
        if (v >= 0xDC00 && v <= 0xDFFF) return 4;
    }
    return 2;
}

// Length of one GBK character at p: a lead byte 0x81-0xFE with a valid trail takes two.
size_t GbkCharBytes(const char* p, size_t left) {
    unsigned char c = static_cast<unsigned char>(p[0]);
    if (c >= 0x81 && c <= 0xFE && left >= 2) {
        unsigned char t = static_cast<unsigned char>(p[1]);
        if (t >= 0x40 && t <= 0xFE && t != 0x7F) return 2;
    }
    return 1;
}

// Length of one UTF-8 sequence at p (1 for a stray byte).
size_t Utf8CharBytes(const char* p, size_t left) {
    unsigned char c = static_cast<unsigned char>(p[0]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (n > left) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    return n;
}

Converter& U16ToGbk() { thread_local Converter c("GBK", "UTF-16LE"); return c; }
Converter& GbkToU16() { thread_local Converter c("UTF-16LE", "GBK"); return c; }
Converter& U16ToU8() { thread_local Converter c("UTF-8", "UTF-16LE"); return c; }
Converter& U8ToU16() { thread_local Converter c("UTF-16LE", "UTF-8"); return c; }

const std::string_view kQuestion8 = "?";
const std::string_view kQuestion16("?\0", 2);

std::u16string BytesToU16(const std::string& le) {
    std::u16string s(le.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(static_cast<unsigned char>(le[2 * i]) |
                                     (static_cast<unsigned char>(le[2 * i + 1]) << 8));
    return s;
}

std::string U16ToBytes(std::u16string_view s) {
    std::string le(s.size() * 2, '\0');
    for (size_t i = 0; i < s.size(); ++i) {
        le[2 * i] = static_cast<char>(s[i] & 0xFF);
        le[2 * i + 1] = static_cast<char>(s[i] >> 8);
    }
    return le;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsAscii(std::u16string_view s) {
    for (char16_t c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::string ToGbk(std::u16string_view text) {
    if (IsAscii(text)) return std::string(text.begin(), text.end());
    std::string le = U16ToBytes(text);
    return U16ToGbk().Run(le.data(), le.size(), kQuestion8, Utf16CharBytes);
}

std::u16string FromGbk(std::string_view gbk) {
    if (IsAscii(gbk)) return std::u16string(gbk.begin(), gbk.end());
    return BytesToU16(GbkToU16().Run(gbk.data(), gbk.size(), kQuestion16, GbkCharBytes));
}

std::string ToUtf8(std::u16string_view text) {
    if (IsAscii(text)) return std::string(text.begin(), text.end());
    std::string le = U16ToBytes(text);
    return U16ToU8().Run(le.data(), le.size(), kQuestion8, Utf16CharBytes);
}

std::u16string FromUtf8(std::string_view utf8) {
    if (IsAscii(utf8)) return std::u16string(utf8.begin(), utf8.end());
    return BytesToU16(U8ToU16().Run(utf8.data(), utf8.size(), kQuestion16, Utf8CharBytes));
}

std::string GbkToUtf8(std::string_view gbk) { return ToUtf8(FromGbk(gbk)); }
std::string Utf8ToGbk(std::string_view utf8) { return ToGbk(FromUtf8(utf8)); }

}  // namespace platform::text
