/*
 * String and number functions on UTF-16 text, with 1-based positions counted in char16_t units;
 * bad arguments, overflow and unreadable numbers throw VbError. Two number readers share
 * RadixValue and DecimalValue: Val takes the numeric start of a text, while ParseWholeNumber,
 * behind IsNumeric and CDbl, wants the whole text to be a number. CInt, CLng and CBool on text go
 * through CDbl. Asc, Chr and AnsiByteLength convert through GBK.
 */
#include "platform/text/StringOps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace platform::text {

using platform::sys::VbError;
namespace err = platform::sys::err;

namespace {

[[noreturn]] void InvalidCall() { throw VbError(err::kInvalidCall, "Invalid procedure call or argument"); }
[[noreturn]] void Overflow() { throw VbError(err::kOverflow, "Overflow"); }
[[noreturn]] void TypeMismatch() { throw VbError(err::kTypeMismatch, "Type mismatch"); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c; }

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// Value of "&H" (hex) or "&O" digits: up to 16 bits as a 16-bit signed number, up to 32 bits
// as a 32-bit signed number. nullopt when the value needs more than 32 bits.
std::optional<double> RadixValue(std::u16string_view digits, bool hex) {
    // Callers check the digits first, since a -1 from HexValue would turn into a huge unsigned
    // number. &HFFFF gives -1, &H8000 gives -32768, &H10000 gives 65536 and &HFFFFFFFF gives -1.
    // No digits give 0.
    uint64_t v = 0;
    for (char16_t c : digits) {
        v = v * (hex ? 16 : 8) + static_cast<uint64_t>(HexValue(c));
        // Checked after each digit, so v stays far below the 64-bit limit however many digits
        // follow.
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    if (v <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
}

// A decimal number from its ASCII digits with at most one '.', and a decimal exponent.
// nullopt on overflow; a value too small for a double reads as 0.
std::optional<double> DecimalValue(bool negative, const std::string& mantissa, int64_t exponent) {
    std::string text = mantissa;
    if (text.empty() || text == ".") return negative ? -0.0 : 0.0;
    // Gives from_chars a plain form: ".5" with exponent 0 becomes "0.5e0" and "5." becomes "5e0".
    if (text.front() == '.') text.insert(text.begin(), '0');
    if (text.back() == '.') text.pop_back();
    text += 'e';
    text += std::to_string(exponent);
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    (void)ptr;
    // from_chars reports too large and too small with the same code and leaves v unmodified, so
    // the size must be worked out from the text.
    if (ec == std::errc::result_out_of_range) {
        // Magnitude order: position of the first significant digit relative to the point.
        int64_t order = 0;
        size_t point = mantissa.find('.');
        size_t intLen = point == std::string::npos ? mantissa.size() : point;
        size_t firstSig = mantissa.find_first_of("123456789");
        if (firstSig == std::string::npos) return 0.0;
        // With the first significant digit put right after the point, order is the power of ten:
        // "123.4" gives 3, ".5" gives 0, "0.001" gives -2. A positive sum with the exponent means
        // too large: "1" with 400 gives 401, while "0.001" with -400 gives -402 and reads as 0.
        order = firstSig < intLen ? static_cast<int64_t>(intLen - firstSig)
                                  : -static_cast<int64_t>(firstSig - intLen - 1);
        if (order + exponent > 0) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc()) return 0.0;
    if (std::isinf(v)) return std::nullopt;
    return negative ? -v : v;
}

int64_t AddExponentDigit(int64_t e, char16_t c) {
    // Stops growing but lets the caller go on consuming digits, so a long exponent cannot overflow
    // int64_t.
    if (e > 100000000) return e;  // far beyond any double already
    return e * 10 + (c - u'0');
}

bool IsBlankForNumbers(char16_t c) { return c == u' ' || c == u'\t'; }

// Whole-text reading of a number as the runtime's conversions do. nullopt: not a number.
// Throws overflow when the text is a number too large for a double / 32 bits.
std::optional<double> ParseWholeNumber(std::u16string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlankForNumbers(s[b])) ++b;
    while (e > b && IsBlankForNumbers(s[e - 1])) --e;
    s = s.substr(b, e - b);
    if (s.empty()) return std::nullopt;
    if (s[0] == u'&') {
        if (s.size() < 3) return std::nullopt;
        char16_t kind = AsciiUpper(s[1]);
        if (kind != u'H' && kind != u'O') return std::nullopt;
        bool hex = kind == u'H';
        std::u16string_view digits = s.substr(2);
        for (char16_t c : digits) {
            int d = HexValue(c);
            if (d < 0 || (!hex && d > 7)) return std::nullopt;
        }
        auto v = RadixValue(digits, hex);
        if (!v) Overflow();
        return v;
    }
    size_t i = 0;
    bool negative = false;
    if (s[i] == u'+' || s[i] == u'-') {
        negative = s[i] == u'-';
        ++i;
        while (i < s.size() && IsBlankForNumbers(s[i])) ++i;
    }
    std::string mantissa;
    int digits = 0;
    bool point = false;
    // Commas are dropped after the first digit and before the point, with no check of group
    // widths: "1,234.5" and "12,34.5" both give "1234.5". A comma after the point ends the loop
    // and makes the text no number.
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        if (IsDigit(c)) {
            mantissa += static_cast<char>(c);
            ++digits;
        } else if (c == u',' && !point && digits > 0) {
            // group separator inside the integer part
        } else if (c == u'.' && !point) {
            mantissa += '.';
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    int64_t exponent = 0;
    if (i < s.size()) {
        char16_t c = AsciiUpper(s[i]);
        if (c != u'E' && c != u'D') return std::nullopt;
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            expNegative = s[i] == u'-';
            ++i;
        }
        if (i >= s.size()) return std::nullopt;
        for (; i < s.size(); ++i) {
            if (!IsDigit(s[i])) return std::nullopt;
            exponent = AddExponentDigit(exponent, s[i]);
        }
        if (expNegative) exponent = -exponent;
    }
    auto v = DecimalValue(negative, mantissa, exponent);
    if (!v) Overflow();
    return v;
}

std::u16string Ascii(std::string_view a) { return std::u16string(a.begin(), a.end()); }

}  // namespace

// ---- slicing and searching ----------------------------------------------------------------

int32_t Len(std::u16string_view s) { return static_cast<int32_t>(s.size()); }

std::u16string Mid(std::u16string_view s, int32_t start) {
    if (start < 1) InvalidCall();
    if (static_cast<size_t>(start) > s.size()) return {};
    return std::u16string(s.substr(static_cast<size_t>(start) - 1));
}

std::u16string Mid(std::u16string_view s, int32_t start, int32_t length) {
    if (start < 1 || length < 0) InvalidCall();
    if (static_cast<size_t>(start) > s.size()) return {};
    return std::u16string(s.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(length)));
}

std::u16string Left(std::u16string_view s, int32_t length) {
    if (length < 0) InvalidCall();
    return std::u16string(s.substr(0, static_cast<size_t>(length)));
}

std::u16string Right(std::u16string_view s, int32_t length) {
    if (length < 0) InvalidCall();
    size_t n = std::min(s.size(), static_cast<size_t>(length));
    return std::u16string(s.substr(s.size() - n));
}

int32_t InStr(std::u16string_view s, std::u16string_view find) { return InStr(1, s, find); }

// The result counts from the start of s, not from `start`: InStr(3, "abcabc", "a") gives 4. An
// empty `find` matches at `start`, but an empty s gives 0 whatever is sought.
int32_t InStr(int32_t start, std::u16string_view s, std::u16string_view find) {
    if (start < 1) InvalidCall();
    if (s.empty() || static_cast<size_t>(start) > s.size()) return 0;
    if (find.empty()) return start;
    size_t p = s.find(find, static_cast<size_t>(start) - 1);
    return p == std::u16string_view::npos ? 0 : static_cast<int32_t>(p + 1);
}

// Finds the last match that ends at or before `start`; -1 means the end of s. For "bc" in
// "abcabc", start 6 gives 5, while start 5 allows matches from index 3 down and gives 2.
int32_t InStrRev(std::u16string_view s, std::u16string_view find, int32_t start) {
    if (start == 0 || start < -1) InvalidCall();
    if (s.empty()) return 0;
    if (start == -1) start = Len(s);
    if (static_cast<size_t>(start) > s.size()) return 0;
    if (find.empty()) return start;
    if (find.size() > static_cast<size_t>(start)) return 0;
    size_t p = s.rfind(find, static_cast<size_t>(start) - find.size());
    return p == std::u16string_view::npos ? 0 : static_cast<int32_t>(p + 1);
}

// ---- splitting, joining, replacing ----------------------------------------------------------

std::vector<std::u16string> Split(std::u16string_view s, std::u16string_view delimiter, int32_t limit) {
    // A limit of -1 means no limit. An empty text gives no parts, not one empty part.
    if (limit < -1) InvalidCall();
    std::vector<std::u16string> parts;
    if (s.empty() || limit == 0) return parts;
    if (delimiter.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    size_t pos = 0;
    while (true) {
        // Stops one part early so that the rest goes whole into the last part: "a,b,c" with limit
        // 2 gives "a" and "b,c".
        if (limit != -1 && parts.size() + 1 == static_cast<size_t>(limit)) break;
        size_t next = s.find(delimiter, pos);
        if (next == std::u16string_view::npos) break;
        parts.emplace_back(s.substr(pos, next - pos));
        pos = next + delimiter.size();
    }
    // Runs even when pos is at the end, so a trailing delimiter yields an empty last part: "a,"
    // gives "a" and "".
    parts.emplace_back(s.substr(pos));
    return parts;
}

std::u16string Join(const std::vector<std::u16string>& parts, std::u16string_view delimiter) {
    std::u16string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += delimiter;
        out += parts[i];
    }
    return out;
}

// The result begins at `start`; the text before it is dropped. Replace("abcabc", "a", "x", 4, -1)
// gives "xbc".
std::u16string Replace(std::u16string_view s, std::u16string_view find,
                       std::u16string_view replacement, int32_t start, int32_t count) {
    if (start < 1 || count < -1) InvalidCall();
    if (static_cast<size_t>(start) > s.size()) return {};
    std::u16string_view rest = s.substr(static_cast<size_t>(start) - 1);
    if (find.empty() || count == 0) return std::u16string(rest);
    std::u16string out;
    size_t pos = 0;
    int32_t done = 0;
    while (count == -1 || done < count) {
        size_t next = rest.find(find, pos);
        if (next == std::u16string_view::npos) break;
        out += rest.substr(pos, next - pos);
        out += replacement;
        // Continues after the match in the source, so inserted text is not searched and matches do
        // not overlap: "aaa" with "aa" replaced by "b" gives "ba".
        pos = next + find.size();
        ++done;
    }
    out += rest.substr(pos);
    return out;
}

// ---- case and blanks ------------------------------------------------------------------------

std::u16string LTrim(std::u16string_view s) {
    // Only U+0020 counts as a blank here; tabs and full-width blanks stay.
    size_t b = s.find_first_not_of(u' ');
    return b == std::u16string_view::npos ? std::u16string() : std::u16string(s.substr(b));
}

std::u16string RTrim(std::u16string_view s) {
    size_t e = s.find_last_not_of(u' ');
    return e == std::u16string_view::npos ? std::u16string() : std::u16string(s.substr(0, e + 1));
}

std::u16string Trim(std::u16string_view s) { return LTrim(RTrim(s)); }

std::u16string UCase(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) c = AsciiUpper(c);
    return out;
}

std::u16string LCase(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = c - u'A' + u'a';
    return out;
}

// ---- numbers from text ----------------------------------------------------------------------

double Val(std::u16string_view s) {
    // The characters that count, with blanks, tabs and line feeds left out.
    std::u16string t;
    // Blanks inside the number vanish too: "1 2 3" reads as 123.
    t.reserve(s.size());
    for (char16_t c : s)
        if (c != u' ' && c != u'\t' && c != u'\n') t += c;

    size_t i = 0;
    if (i < t.size() && t[i] == u'&') {
        if (i + 1 >= t.size()) return 0;
        char16_t kind = AsciiUpper(t[i + 1]);
        if (kind != u'H' && kind != u'O') return 0;
        bool hex = kind == u'H';
        size_t j = i + 2;
        // Reading ends at the first character that is no digit of the radix: "&HFFZ" gives 255 and
        // "&O18" gives 1.
        while (j < t.size()) {
            int d = HexValue(t[j]);
            if (d < 0 || (!hex && d > 7)) break;
            ++j;
        }
        auto v = RadixValue(std::u16string_view(t).substr(i + 2, j - i - 2), hex);
        if (!v) Overflow();
        return *v;
    }

    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    std::string mantissa;
    bool point = false;
    // A comma ends the number here, unlike in ParseWholeNumber: "1,234" gives 1.
    for (; i < t.size(); ++i) {
        char16_t c = t[i];
        if (IsDigit(c)) {
            mantissa += static_cast<char>(c);
        } else if (c == u'.' && !point) {
            mantissa += '.';
            point = true;
        } else {
            break;
        }
    }
    bool anyDigit = mantissa.find_first_of("0123456789") != std::string::npos;
    if (!anyDigit) return 0;
    int64_t exponent = 0;
    if (i < t.size() && (AsciiUpper(t[i]) == u'E' || AsciiUpper(t[i]) == u'D')) {
        // A separate index, so that an exponent mark without digits is ignored rather than
        // rejected: "12E+" gives 12.
        size_t j = i + 1;
        bool expNegative = false;
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-')) {
            expNegative = t[j] == u'-';
            ++j;
        }
        int64_t e = 0;
        bool expDigit = false;
        for (; j < t.size() && IsDigit(t[j]); ++j) {
            e = AddExponentDigit(e, t[j]);
            expDigit = true;
        }
        if (expDigit) exponent = expNegative ? -e : e;
    }
    auto v = DecimalValue(negative, mantissa, exponent);
    if (!v) Overflow();
    return *v == 0 ? 0.0 : *v;
}

bool IsNumeric(std::u16string_view s) {
    try {
        // A number too large makes ParseWholeNumber throw; here it counts as not numeric, so
        // "1E400" gives false.
        return ParseWholeNumber(s).has_value();
    } catch (const VbError&) {
        return false;
    }
}

double CDbl(std::u16string_view s) {
    auto v = ParseWholeNumber(s);
    if (v) return *v == 0 ? 0.0 : *v;
    // The words are tried only when the text is no number, so CDbl accepts "True" although
    // IsNumeric gives false for it.
    std::u16string t = Trim(s);
    if (EqualsNoCase(t, u"True")) return -1;
    if (EqualsNoCase(t, u"False")) return 0;
    TypeMismatch();
}

int64_t ValWhole(std::u16string_view s) {
    const double v = std::trunc(Val(s));
    // The cast below is valid only inside the int64_t range. INT64_MAX has no exact double, so
    // both tests use powers of two, which do. Values outside are clamped, but a number too large
    // for a double still throws in Val.
    if (!(v > -9223372036854775808.0)) return INT64_MIN;
    if (!(v < 9223372036854775808.0)) return INT64_MAX;
    return static_cast<int64_t>(v);
}

int32_t ValWhole32(std::u16string_view s) {
    return static_cast<int32_t>(std::clamp<int64_t>(ValWhole(s), INT32_MIN, INT32_MAX));
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has the odd floor -3, so it
// gives -2. NaN and infinity pass through for the callers to reject.
double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double diff = v - f;
    double r;
    if (diff > 0.5) r = f + 1;
    else if (diff < 0.5) r = f;
    else r = (std::fmod(f, 2.0) == 0) ? f : f + 1;
    return r == 0 ? 0.0 : r;
}

int16_t CInt(double v) {
    double r = RoundHalfEven(v);
    // The range is checked after rounding: 32767.4 fits, 32767.5 rounds to 32768 and throws,
    // -32768.5 rounds to -32768 and fits. The negated test also catches NaN.
    if (!(r >= -32768.0 && r <= 32767.0)) Overflow();
    return static_cast<int16_t>(r);
}

int32_t CLng(double v) {
    double r = RoundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) Overflow();
    return static_cast<int32_t>(r);
}

int16_t CInt(std::u16string_view s) { return CInt(CDbl(s)); }
int32_t CLng(std::u16string_view s) { return CLng(CDbl(s)); }

bool CBool(std::u16string_view s) { return CDbl(s) != 0; }

// ---- numbers to text ------------------------------------------------------------------------

std::u16string CStr(int64_t v) { return Ascii(std::to_string(v)); }
std::u16string CStr(int32_t v) { return Ascii(std::to_string(v)); }
std::u16string CStr(int16_t v) { return Ascii(std::to_string(v)); }

std::u16string CStr(double v) {
    if (v == 0) return u"0";
    char buf[64];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3". Large and
    // small values take exponent form: "1E+15", "1E-05".
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    if (ec != std::errc()) return u"0";
    std::string text(buf, ptr);
    size_t e = text.find('e');
    if (e != std::string::npos) text[e] = 'E';
    return Ascii(text);
}

std::u16string CStrBool(bool v) { return v ? u"True" : u"False"; }

// ---- characters and GBK -----------------------------------------------------------------------

int16_t Asc(std::u16string_view s) {
    if (s.empty()) InvalidCall();
    size_t n = 1;
    // A surrogate pair is one character and must be converted whole.
    if (s[0] >= 0xD800 && s[0] <= 0xDBFF && s.size() > 1) n = 2;
    std::string gbk = ToGbk(s.substr(0, n));
    if (gbk.empty()) return 0;
    unsigned char b0 = static_cast<unsigned char>(gbk[0]);
    if (gbk.size() == 1) return static_cast<int16_t>(b0);
    unsigned char b1 = static_cast<unsigned char>(gbk[1]);
    // Lead byte high, then read as signed 16 bits: bytes D6 D0 give 0xD6D0, which is -10544.
    return static_cast<int16_t>(static_cast<uint16_t>((b0 << 8) | b1));
}

std::u16string Chr(int32_t code) {
    if (code < -32768 || code > 65535) InvalidCall();
    // Signed and unsigned forms of a code meet here: -10544 and 54992 both become 0xD6D0, so a
    // result of Asc can be passed back.
    uint32_t c = static_cast<uint16_t>(code);
    if (c < 0x80) return std::u16string(1, static_cast<char16_t>(c));
    if (c < 0x100) return FromGbk(std::string(1, static_cast<char>(c)));
    std::string bytes{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return FromGbk(bytes);
}

// Counts GBK bytes, not char16_t units as Len does: "a" plus one double-byte character gives 3,
// where Len gives 2.
int32_t AnsiByteLength(std::u16string_view s) { return static_cast<int32_t>(ToGbk(s).size()); }

}  // namespace platform::text
