// Small text and number routines of the body codec. Field texts inside the codec are GBK bytes
// (the wire's code page); the UTF-16 forms are for the callers that hold client text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace NW_Mod_Data {

// Bytes the text takes in the ANSI code page (GBK): 2 per double-byte character, 1 otherwise.
int16_t AnsiByteLength(std::u16string_view text);
// Appends blanks until AnsiByteLength reaches `width`; a longer text is returned unchanged.
std::u16string PadToBytes(std::u16string_view text, int width);

// The leading decimal number of a field or layout item: leading blanks and tabs skipped, an
// optional sign, digits with an optional fraction and exponent; 0 when there is none.
double LeadingNumber(std::string_view text);
// The whole part of v, held within +-2^40 (layout items beyond that are meaningless anyway).
int64_t WholePart(double v);
// Nearest whole number, halves to the even neighbour.
double RoundHalfEven(double v);
// A double as the clients print it: whole numbers below 1E+15 plainly, otherwise 15
// significant digits in exponent form ("1.23456789012346E+15").
std::string NumberText(double v);

}  // namespace NW_Mod_Data
