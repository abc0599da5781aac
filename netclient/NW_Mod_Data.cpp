/*
 * Measures and pads text by its GBK byte count, and turns number texts into doubles and back for
 * the body codec. The codec reads layout items through `LeadingNumber` and then `WholePart`,
 * rounds field values with `RoundHalfEven`, and prints 8-byte numbers with `NumberText`. Nothing
 * here keeps state or reports an error: text without a number simply counts as 0.
 */
#include "netclient/NW_Mod_Data.h"

#include "platform/text/TextCodec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace NW_Mod_Data {

int16_t AnsiByteLength(std::u16string_view text) {
    return static_cast<int16_t>(platform::text::ToGbk(text).size());
}

std::u16string PadToBytes(std::u16string_view text, int width) {
    std::u16string r(text);
    int len = static_cast<int>(platform::text::ToGbk(text).size());
    while (len < width) {
        // A blank is one byte in GBK, so counting it in `len` saves converting the text again.
        r.push_back(u' ');
        ++len;
    }
    return r;
}

double LeadingNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    std::string num;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        num.push_back(t[i++]);
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        num.push_back(t[i++]);
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        num.push_back(t[i++]);
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            num.push_back(t[i++]);
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent counts only with digits behind it: "5E" gives 5, while "1D3" is rewritten to
    // "1e3" and gives 1000.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            exp.push_back(t[j++]);
        size_t expDigits = 0;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') {
            exp.push_back(t[j++]);
            ++expDigits;
        }
        if (expDigits > 0)
            num += exp;
    }
    double v = std::strtod(num.c_str(), nullptr);
    // "1E999" overflows to infinity and gives 0.
    return std::isfinite(v) ? v : 0;
}

int64_t WholePart(double v) {
    constexpr double kLimit = 1099511627776.0;
    // The negated comparison also catches NaN, for which the cast below would be undefined.
    if (!(v > -kLimit))
        return -static_cast<int64_t>(kLimit);
    if (!(v < kLimit))
        return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(v);
}

double RoundHalfEven(double v) {
    return std::nearbyint(v);  // the default rounding mode rounds halves to even
}

std::string NumberText(double v) {
    char buf[64];
    if (std::fabs(v) < 1e15 && v == std::floor(v)) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // 1.5e20 prints as "1.50000000000000E+20" and is trimmed to "1.5E+20"; 2.5 ends as "2.5E+00".
    std::snprintf(buf, sizeof buf, "%.14E", v);
    std::string s(buf);
    size_t e = s.find('E');
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    if (mant.find('.') != std::string::npos) {
        while (mant.back() == '0')
            mant.pop_back();
        if (mant.back() == '.')
            mant.pop_back();
    }
    char sign = exp[0];
    std::string digits = exp.substr(1);
    while (digits.size() > 2 && digits[0] == '0')
        digits.erase(0, 1);
    return mant + "E" + sign + digits;
}

}  // namespace NW_Mod_Data
