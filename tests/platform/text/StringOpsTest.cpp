/*
 * Pins down the text functions with tables of inputs and expected results: slicing and searching,
 * splitting and joining, reading numbers, rounding, writing numbers and GBK character codes.
 * Positions in a text count from 1. Bad arguments and values out of range surface as a VbError,
 * whose number ErrorOf turns into a plain value that a check can compare.
 */
#include "platform/text/StringOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/system/ErrorTrap.h"

using namespace platform::text;
using platform::sys::VbError;

namespace {

// Runs `f` and returns the runtime error number it raised, or 0.
int ErrorOf(const std::function<void()>& f) {
    // Only VbError is caught, so an exception of another type passes through and fails the calling
    // test.
    try {
        f();
    } catch (const VbError& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace

TEST(StringOps, SlicingAndSearching) {
    const std::u16string s = u"大厅abc厅";
    EXPECT_EQ(Len(s), 6);
    EXPECT_EQ(Len(u""), 0);

    struct MidCase { int start; int length; std::u16string expected; };  // length -1: omitted
    // The text has six characters, so start 6 with length 5 is cut to the last one, and starts 7
    // and 100 give empty text rather than an error.
    const MidCase mids[] = {
        {1, -1, u"大厅abc厅"}, {3, 2, u"ab"}, {6, 5, u"厅"}, {7, -1, u""}, {100, 3, u""}, {2, 0, u""},
    };
    for (const auto& c : mids) {
        // The marker -1 selects the call without a length and is not passed on, since Mid raises
        // error 5 for a negative length such as -2.
        EXPECT_EQ(c.length < 0 ? Mid(s, c.start) : Mid(s, c.start, c.length), c.expected)
            << c.start << "," << c.length;
    }
    EXPECT_EQ(Left(s, 2), u"大厅");
    EXPECT_EQ(Left(s, 99), s);
    EXPECT_EQ(Right(s, 2), u"c厅");
    EXPECT_EQ(Right(s, 99), s);
    EXPECT_EQ(Right(s, 0), u"");

    struct FindCase { int start; std::u16string text, find; int expected; };
    // An empty search text is found at the start position while that lies within the text: start 4
    // of "a,b,c" gives 4, but start 6 is past its five characters and gives 0. In an empty text
    // even start 1 gives 0.
    const FindCase finds[] = {
        {1, u"a,b,c", u",", 2},  {3, u"a,b,c", u",", 4},  {5, u"a,b,c", u",", 0},
        {1, u"a,b,c", u"", 1},   {4, u"a,b,c", u"", 4},   {6, u"a,b,c", u"", 0},
        {1, u"", u"", 0},        {1, u"", u"x", 0},       {1, u"大厅abc", u"abc", 3},
        {1, u"abc", u"abcd", 0},
    };
    for (const auto& c : finds) EXPECT_EQ(InStr(c.start, c.text, c.find), c.expected) << c.start;
    EXPECT_EQ(InStr(u"xyz", u"z"), 3);

    EXPECT_EQ(InStrRev(u"a,b,c", u","), 4);
    // The third argument is where the backward search begins: from 3 the comma at 4 is out of
    // reach and the one at 2 is found.
    EXPECT_EQ(InStrRev(u"a,b,c", u",", 3), 2);
    EXPECT_EQ(InStrRev(u"a,b,c", u",", 1), 0);
    EXPECT_EQ(InStrRev(u"a,b,c", u"", 2), 2);
    EXPECT_EQ(InStrRev(u"abc", u"x", 9), 0);

    // Invalid arguments are error 5.
    EXPECT_EQ(ErrorOf([] { Mid(u"abc", 0); }), 5);
    EXPECT_EQ(ErrorOf([] { Mid(u"abc", 1, -2); }), 5);
    EXPECT_EQ(ErrorOf([] { Left(u"abc", -1); }), 5);
    EXPECT_EQ(ErrorOf([] { Right(u"abc", -1); }), 5);
    EXPECT_EQ(ErrorOf([] { InStr(0, u"abc", u"a"); }), 5);
    EXPECT_EQ(ErrorOf([] { InStrRev(u"abc", u"a", 0); }), 5);
}

TEST(StringOps, SplitJoinReplace) {
    using V = std::vector<std::u16string>;
    struct Case { std::u16string text, delim; int limit; V expected; };
    // A limit caps the number of parts, and the last part keeps the rest unsplit: 2 turns a,b,c
    // into a and b,c. Limit 0 gives no parts, -1 sets no cap, and an empty delimiter leaves the
    // text whole.
    const Case cases[] = {
        {u"", u",", -1, {}},                        // empty text: no parts at all
        {u"a", u",", -1, {u"a"}},
        {u"1,0,2", u",", -1, {u"1", u"0", u"2"}},
        {u",a,", u",", -1, {u"", u"a", u""}},
        {u"a||b", u"||", -1, {u"a", u"b"}},
        {u"a,b,c", u",", 2, {u"a", u"b,c"}},
        {u"a,b,c", u",", 0, {}},
        {u"a,b", u"", -1, {u"a,b"}},
        {u"大 厅", u" ", -1, {u"大", u"厅"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.text, c.delim, c.limit), c.expected) << c.limit;
    EXPECT_EQ(Split(u"x y"), (V{u"x", u"y"}));
    EXPECT_EQ(Join({u"a", u"", u"b"}, u"-"), u"a--b");
    EXPECT_EQ(Join({}, u"-"), u"");
    // Empty parts are kept, so joining with the same delimiter rebuilds the text.
    EXPECT_EQ(Join(Split(u"p;q;;r", u";"), u";"), u"p;q;;r");

    EXPECT_EQ(Replace(u"a.b.c", u".", u"--"), u"a--b--c");
    // Matches are taken from the left and do not overlap: the first two letters become b and the
    // last a stays.
    EXPECT_EQ(Replace(u"aaa", u"aa", u"b"), u"ba");
    // The last two arguments are start and count, so one replacement from position 1 leaves the
    // second dot.
    EXPECT_EQ(Replace(u"a.b.c", u".", u"", 1, 1), u"ab.c");
    EXPECT_EQ(Replace(u"a.b.c", u".", u"!", 3), u"b!c");  // the result starts at `start`
    EXPECT_EQ(Replace(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(Replace(u"abc", u"b", u"x", 9), u"");
    EXPECT_EQ(ErrorOf([] { Replace(u"abc", u"b", u"x", 0); }), 5);
    EXPECT_EQ(ErrorOf([] { Split(u"abc", u",", -2); }), 5);
}

TEST(StringOps, TrimAndCase) {
    EXPECT_EQ(Trim(u"  a b  "), u"a b");
    EXPECT_EQ(Trim(u"\ta\t"), u"\ta\t");  // blanks only
    EXPECT_EQ(Trim(u"   "), u"");
    EXPECT_EQ(LTrim(u"  a "), u"a ");
    EXPECT_EQ(RTrim(u" a  "), u" a");
    // The ideographic space U+3000 does not count as a blank.
    EXPECT_EQ(Trim(u"\u3000a\u3000"), u"\u3000a\u3000");
    EXPECT_EQ(UCase(u"aZ大é1"), u"AZ大é1");
    EXPECT_EQ(LCase(u"AbC大"), u"abc大");
}

TEST(StringOps, ValReadsTheLeadingNumber) {
    struct Case { std::u16string text; double expected; };
    // Val skips blanks, tabs and line ends even between digits and stops at the first character
    // that cannot continue the number, so 1.2.3 reads as 1.2. An exponent without digits is
    // dropped: 1e+ gives 1. Hex and octal values that fit 16 bits are read as signed 16-bit
    // numbers, &HFFFF as -1, and larger ones as signed 32-bit numbers, so &H10000 is 65536 and
    // &HFFFFFFFF is -1.
    const Case cases[] = {
        {u"12abc", 12},     {u"  12", 12},       {u"1 2 3", 123},    {u"-12.5x", -12.5},
        {u"+7", 7},         {u"- 7", -7},        {u".5", 0.5},       {u"1.2.3", 1.2},
        {u"1e3", 1000},     {u"1E+2x", 100},     {u"2.5D-1", 0.25},  {u"1e", 1},
        {u"1e+", 1},        {u"abc", 0},         {u"", 0},           {u"--5", 0},
        {u"&HFF", 255},     {u"&hff", 255},      {u"&HFFFF", -1},    {u"&H8000", -32768},
        {u"&H10000", 65536},{u"&HFFFFFFFF", -1}, {u"&H7FFFFFFF", 2147483647},
        {u"&O17", 15},      {u"&O177777", -1},   {u"&O8", 0},        {u"&Hxyz", 0},
        {u"&", 0},          {u"&X1", 0},         {u"1\t2\n3", 123},  {u"12\r3", 12},
        {u"1e-400", 0},     {u"0x1A", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
    // Nine hex digits need more than 32 bits and 1e400 is beyond a double, so both overflow with
    // error 6, while the tiny 1e-400 above just becomes 0.
    EXPECT_EQ(ErrorOf([] { Val(u"&H100000000"); }), 6);
    EXPECT_EQ(ErrorOf([] { Val(u"1e400"); }), 6);
}

// Numbers from messages far outside the integer range are held at its ends, not wrapped.
TEST(StringOps, ValWholeHoldsOutOfRangeNumbersAtTheEnds) {
    struct Case { std::u16string text; int64_t whole; int32_t whole32; };
    // The fraction is cut off toward zero, so -12.9 gives -12. 3000000000 fits 64 bits but is held
    // at INT32_MAX in the 32-bit form.
    const Case cases[] = {
        {u"12.9", 12, 12},
        {u"-12.9", -12, -12},
        {u"99999999999999999999999", INT64_MAX, INT32_MAX},
        {u"-1e300", INT64_MIN, INT32_MIN},
        {u"3000000000", 3000000000, INT32_MAX},
        {u"-3000000000", -3000000000, INT32_MIN},
        {u"&HFFFFFFFF", -1, -1},
        {u"x", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValWhole(c.text), c.whole) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(ValWhole32(c.text), c.whole32) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(StringOps, WholeTextConversionsRoundHalfToEven) {
    struct Case { std::u16string text; bool numeric; double value; };
    // Unlike with Val, the whole text must be a number: 12abc and 1 2 are refused. Blanks around
    // the number or after its sign pass, and so does the comma in 1,000, but not a leading one.
    const Case cases[] = {
        {u"12", true, 12},          {u" -3.5 ", true, -3.5},   {u"1,000", true, 1000},
        {u"1e3", true, 1000},       {u"&HFF", true, 255},      {u"+ 4", true, 4},
        {u".5", true, 0.5},         {u"5.", true, 5},          {u"12abc", false, 0},
        {u"", false, 0},            {u"  ", false, 0},         {u".", false, 0},
        {u"1e", false, 0},          {u"&H", false, 0},         {u"&O9", false, 0},
        {u"1 2", false, 0},         {u",1", false, 0},         {u"&H100000000", false, 0},
    };
    for (const auto& c : cases) {
        // Cutting each character down to one byte is enough, as the name only labels a failure.
        std::string name(c.text.begin(), c.text.end());
        EXPECT_EQ(IsNumeric(c.text), c.numeric) << name;
        if (c.numeric) {
            EXPECT_EQ(CDbl(c.text), c.value) << name;
        } else if (c.text != u"&H100000000") {
            EXPECT_EQ(ErrorOf([&] { CDbl(c.text); }), 13) << name;
        }
    }
    // This text is well formed but too large for 32 bits, so it raises 6 instead of 13, which is
    // why the loop leaves it out.
    EXPECT_EQ(ErrorOf([] { CDbl(u"&H100000000"); }), 6);
    EXPECT_EQ(CDbl(u"true"), -1);
    EXPECT_FALSE(IsNumeric(u"True"));

    struct RoundCase { double v; int32_t expected; };
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range applies to
    // the rounded value, so -32768.5 becomes -32768 and passes, while 32767.5 in the error table
    // below would become 32768 and raises 6.
    const RoundCase rounds[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3},
        {-0.4, 0}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const auto& c : rounds) {
        EXPECT_EQ(CInt(c.v), c.expected) << c.v;
        EXPECT_EQ(CLng(c.v), c.expected) << c.v;
    }
    EXPECT_EQ(CInt(u"2.5"), 2);
    // &HFFFF is read as the signed value -1 and so fits, where 65535 would not.
    EXPECT_EQ(CInt(u"&HFFFF"), -1);
    EXPECT_EQ(CLng(u"70000"), 70000);
    EXPECT_EQ(CLng(2147483647.4), 2147483647);

    struct ErrCase { std::function<void()> f; int number; };
    const ErrCase errors[] = {
        {[] { CInt(32767.5); }, 6},  {[] { CInt(-32768.6); }, 6}, {[] { CInt(u"40000"); }, 6},
        {[] { CLng(2147483647.5); }, 6}, {[] { CLng(-2147483649.0); }, 6},
        {[] { CInt(u"abc"); }, 13}, {[] { CLng(u""); }, 13},    {[] { CInt(u"1e999"); }, 6},
        {[] { CBool(u"yes"); }, 13},
    };
    for (size_t i = 0; i < std::size(errors); ++i) EXPECT_EQ(ErrorOf(errors[i].f), errors[i].number) << i;

    EXPECT_TRUE(CBool(u"TRUE"));
    EXPECT_FALSE(CBool(u"false"));
    EXPECT_TRUE(CBool(u"-3"));
    EXPECT_FALSE(CBool(u"0"));
    EXPECT_EQ(ToVbBool(true), -1);
    EXPECT_EQ(ToVbBool(false), 0);
    EXPECT_TRUE(FromVbBool(-1));
    EXPECT_FALSE(FromVbBool(0));
}

TEST(StringOps, NumbersToText) {
    struct Case { double v; std::u16string expected; };
    // At most 15 significant digits are written, which hides the binary error in 0.1 + 0.2 and
    // ends 1/3 after fifteen threes. 1e15 would need 16 digits and switches to an exponent, which
    // has at least two digits.
    const Case cases[] = {
        {0, u"0"},          {-0.0, u"0"},           {12, u"12"},          {-12.5, u"-12.5"},
        {0.5, u"0.5"},      {0.1 + 0.2, u"0.3"},    {1.0 / 3, u"0.333333333333333"},
        {123456789012345, u"123456789012345"},      {1e15, u"1E+15"},     {1.5e20, u"1.5E+20"},
        {0.0001, u"0.0001"}, {0.00001, u"1E-05"},   {-2.5e-7, u"-2.5E-07"},
    };
    for (const auto& c : cases) EXPECT_EQ(CStr(c.v), c.expected) << c.v;
    EXPECT_EQ(CStr(int16_t{-32768}), u"-32768");
    EXPECT_EQ(CStr(int32_t{2147483647}), u"2147483647");
    EXPECT_EQ(CStr(int64_t{-1}), u"-1");
    EXPECT_EQ(CStrBool(true), u"True");
    // A number written by CStr reads back through Val and CDbl unchanged.
    for (double v : {1.25, -7.0, 3e-9, 6.02e23}) {
        // This holds for values of at most 15 significant digits; 1.0 / 3 is shortened above and
        // would not come back equal.
        EXPECT_EQ(Val(CStr(v)), v);
        EXPECT_EQ(CDbl(CStr(v)), v);
    }
}

TEST(StringOps, CharacterCodesInGbk) {
    struct Case { std::u16string ch; int16_t code; };
    // Asc reads the first character only and gives its code as a signed 16-bit number: 啊 is
    // 0xB0A1, and 45217 - 65536 = -20319.
    const Case cases[] = {
        {u"A", 65}, {u"Abc", 65}, {std::u16string(1, u'\0'), 0}, {u"啊", -20319}, {u"大厅", static_cast<int16_t>(0xB4F3)},
        {u"\u0E01", 63},  // not in GBK: "?"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Asc(c.ch), c.code);
        // A character that became "?" cannot be recovered from code 63, so the way back is not
        // checked for it.
        if (c.code != 63) {
            EXPECT_EQ(Chr(c.code), c.ch.substr(0, 1));
        }
    }
    // Chr takes a code in its unsigned or its signed form; 65536 and -32769 below lie just outside
    // both.
    EXPECT_EQ(Chr(0xB0A1), u"啊");
    EXPECT_EQ(Chr(-20319), u"啊");
    EXPECT_EQ(ErrorOf([] { Asc(u""); }), 5);
    EXPECT_EQ(ErrorOf([] { Chr(65536); }), 5);
    EXPECT_EQ(ErrorOf([] { Chr(-32769); }), 5);

    EXPECT_EQ(AnsiByteLength(u""), 0);
    EXPECT_EQ(AnsiByteLength(u"ab"), 2);
    // The length counts GBK bytes, two for 啊 and one for a.
    EXPECT_EQ(AnsiByteLength(u"啊a"), 3);
    EXPECT_EQ(AnsiByteLength(u"\u0E01"), 1);
}
