/*
 * Turns optional attribute texts into numbers and booleans for the form builder. The readers
 * convert with the text library and catch its VbError, so unreadable text comes back as an empty
 * optional, just like an absent attribute; the integer readers share InWidth for rounding and
 * range.
 */
#include "client/FormValues.h"

#include <cmath>

#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Form {

namespace txt = platform::text;

namespace {

std::optional<int32_t> InWidth(double v, int bits) {
    if (!std::isfinite(v)) return std::nullopt;
    // Rounding comes before the range test: in 16 bits 32767.4 gives 32767, while 32767.5 becomes
    // 32768 and gives nothing.
    const double r = txt::RoundHalfEven(v);
    const double lo = bits == 16 ? -32768.0 : -2147483648.0, hi = bits == 16 ? 32767.0 : 2147483647.0;
    if (r < lo || r > hi) return std::nullopt;
    return static_cast<int32_t>(r);
}

bool IsBooleanWord(const std::u16string& text) {
    const std::u16string t = txt::LCase(txt::Trim(text));
    return t == u"true" || t == u"false";
}

}  // namespace

std::optional<int32_t> NumberValue(const AttrText& text, int bits) {
    if (!text) return std::nullopt;
    try {
        return InWidth(txt::Val(*text), bits);
    } catch (const platform::sys::VbError&) {
        return std::nullopt;
    }
}

std::optional<int32_t> StrictNumberValue(const AttrText& text, int bits) {
    // Boolean words are turned away before the numeric test, so "True" cannot pass as a number
    // here.
    if (!text || IsBooleanWord(*text) || !txt::IsNumeric(*text)) return std::nullopt;
    try {
        return InWidth(txt::CDbl(*text), bits);
    } catch (const platform::sys::VbError&) {
        return std::nullopt;
    }
}

std::optional<double> RealValue(const AttrText& text) {
    if (!text) return std::nullopt;
    try {
        const double v = txt::Val(*text);
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    } catch (const platform::sys::VbError&) {
        return std::nullopt;
    }
}

std::optional<int16_t> BooleanValue(const AttrText& text) {
    if (!text) return std::nullopt;
    try {
        return txt::CBool(*text) ? txt::kVbTrue : txt::kVbFalse;
    } catch (const platform::sys::VbError&) {
        return std::nullopt;
    }
}

}  // namespace Mod_Form
