// How the form builder reads attribute values of a UI description. Each reader gives nothing
// for an absent attribute and for a text it cannot read; the builder then skips the step.
//   number: the leading number of the text (blanks skipped, sign, decimals with exponent, or
//     "&H" hexadecimal / "&O" octal), 0 when there is none, rounded halves to even into the
//     width; outside the width: nothing.
//   strict number: the same, but the whole text must be a number.
//   boolean: "True"/"False" in any letter case, or a number (0 false): -1 or 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Mod_Form {

using AttrText = std::optional<std::u16string>;

std::optional<int32_t> NumberValue(const AttrText& text, int bits = 32);
std::optional<int32_t> StrictNumberValue(const AttrText& text, int bits = 32);
std::optional<double> RealValue(const AttrText& text);
std::optional<int16_t> BooleanValue(const AttrText& text);

}  // namespace Mod_Form
