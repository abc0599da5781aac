// String and number helpers with the semantics of the original clients' runtime, on UTF-16
// text: positions are 1-based and count UTF-16 units, number conversions round halves to the
// even neighbour, and failures raise the runtime's errors (platform::sys::VbError with 5
// invalid procedure call, 6 overflow, 13 type mismatch).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// ---- slicing and searching ----------------------------------------------------------------

int32_t Len(std::u16string_view s);

// Characters from 1-based `start` (error 5 when start < 1); `length` < 0 means "to the end"
// when omitted; an explicit negative length is error 5. A start beyond the end gives "".
std::u16string Mid(std::u16string_view s, int32_t start);
std::u16string Mid(std::u16string_view s, int32_t start, int32_t length);

// The first / last `length` characters (all of them when longer); negative length: error 5.
std::u16string Left(std::u16string_view s, int32_t length);
std::u16string Right(std::u16string_view s, int32_t length);

// 1-based position of `find` in `s` at or after `start`, 0 when absent. An empty `s` gives 0;
// an empty `find` gives `start` (0 when start lies beyond the end). start < 1: error 5.
int32_t InStr(std::u16string_view s, std::u16string_view find);
int32_t InStr(int32_t start, std::u16string_view s, std::u16string_view find);

// 1-based position of the last `find` that ends at or before `start` (-1: the end of `s`).
// 0 when absent or when start lies beyond the end; start 0 or < -1: error 5.
int32_t InStrRev(std::u16string_view s, std::u16string_view find, int32_t start = -1);

// ---- splitting, joining, replacing ----------------------------------------------------------

// Parts of `s` between the delimiters. "" gives no parts at all; an empty delimiter gives `s`
// as the single part. `limit` >= 0 caps the number of parts (the last one keeps the rest);
// -1 means no limit; other negative limits: error 5.
std::vector<std::u16string> Split(std::u16string_view s, std::u16string_view delimiter = u" ",
                                  int32_t limit = -1);
std::u16string Join(const std::vector<std::u16string>& parts, std::u16string_view delimiter = u" ");

// `s` from position `start` on, with up to `count` (-1: all) occurrences of `find` replaced.
// An empty `find` leaves the text as it is. start < 1 or count < -1: error 5.
std::u16string Replace(std::u16string_view s, std::u16string_view find,
                       std::u16string_view replacement, int32_t start = 1, int32_t count = -1);

// ---- case and blanks ------------------------------------------------------------------------

// Remove space characters only (not tabs or line breaks).
std::u16string Trim(std::u16string_view s);
std::u16string LTrim(std::u16string_view s);
std::u16string RTrim(std::u16string_view s);

// ASCII letters only; every other character stays.
std::u16string UCase(std::u16string_view s);
std::u16string LCase(std::u16string_view s);

// ---- numbers from text ----------------------------------------------------------------------

// The leading number of `s`: blanks, tabs and line feeds are skipped anywhere (also between
// digits); an optional sign, digits with an optional decimal point and exponent (E or D), or
// "&H" hexadecimal / "&O" octal digits. Up to 16 bits of hexadecimal or octal value read as a
// 16-bit signed number, up to 32 bits as a 32-bit signed number, more: error 6. Reading stops at
// the first character that does not fit; no leading number gives 0. A decimal result beyond
// the range of a double: error 6.
double Val(std::u16string_view s);

// The whole part of Val(s) (toward zero), held inside 64 / 32 bits: for numbers read from
// messages and files, where a value out of range must not wrap into an arbitrary one.
int64_t ValWhole(std::u16string_view s);
int32_t ValWhole32(std::u16string_view s);

// True when the whole text (blanks around it allowed) is a number as CDbl reads it.
bool IsNumeric(std::u16string_view s);

// Whole-text conversions: the text must be a number (blanks around it, a sign, digits with
// "," group separators, decimal point, exponent, or "&H"/"&O"); "True"/"False" in any letter
// case read as -1/0. Otherwise error 13. CInt / CLng round halves to even and raise error 6
// outside 16 / 32 bits.
double CDbl(std::u16string_view s);
int16_t CInt(std::u16string_view s);
int32_t CLng(std::u16string_view s);
int16_t CInt(double v);
int32_t CLng(double v);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double v);

// ---- numbers to text ------------------------------------------------------------------------

// Integers plainly; doubles with at most 15 significant digits and no trailing zeros, in
// exponent form ("1E+15", "1.5E-05") when the exponent is below -4 or at least 15.
std::u16string CStr(int64_t v);
std::u16string CStr(int32_t v);
std::u16string CStr(int16_t v);
std::u16string CStr(double v);
// Boolean text: "True" / "False".
std::u16string CStrBool(bool v);

// ---- characters and GBK -----------------------------------------------------------------------

// Code of the first character in GBK: ASCII as is, a two-byte character as the signed 16-bit
// value of its bytes (Asc(u"啊") = -20319). A character GBK cannot hold reads as "?" (63).
// Empty text: error 5.
int16_t Asc(std::u16string_view s);

// The character of a GBK code (-32768 .. 65535): 0..255 one byte, otherwise the two bytes of
// the low 16 bits. Outside that range: error 5.
std::u16string Chr(int32_t code);

// Number of bytes of the text in GBK.
int32_t AnsiByteLength(std::u16string_view s);

// ---- 16-bit booleans ----------------------------------------------------------------------------

constexpr int16_t kVbTrue = -1;
constexpr int16_t kVbFalse = 0;
constexpr int16_t ToVbBool(bool b) { return b ? kVbTrue : kVbFalse; }
constexpr bool FromVbBool(int32_t v) { return v != 0; }

// "True"/"False" in any letter case, or a number (0 false, any other value true);
// other text: error 13.
bool CBool(std::u16string_view s);

}  // namespace platform::text
