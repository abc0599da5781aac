/*
 * Supplies the layout text for a message, chosen by its big and small number. Most layouts come
 * straight from two tables; some depend on a count, which is read from the fields to be sent or
 * from the received body, and repeat a part that many times. A send layout begins with the body
 * length, a receive layout does not. A pair without an entry succeeds with an empty layout, while
 * false means that a count was missing or out of range.
 */
#include "netclient/NW_BuiltinLayouts.h"

#include "netclient/NW_Mod_Data.h"

#include <cstdint>
#include <initializer_list>

namespace NW_BuiltinLayouts {
namespace {

// The layout is the body length followed by type;size pairs, and the length must equal the sum of
// the sizes: "40;1;4;2;32;1;4;" is 4 + 32 + 4.
struct SendEntry {
    int big;
    std::initializer_list<int> smalls;
    const char* layout;
};

// A pair should stand in one row only, since the search stops at the first match.
const SendEntry kSend[] = {
    {1, {1}, "40;1;4;2;32;1;4;"},
    {1, {2, 10, 11, 14, 30}, "1;1;1;"},
    {1, {3, 19}, "9;1;1;1;8;"},
    {1, {15}, "3;1;1;1;1;1;1;"},
    {2, {5, 6}, "4;1;4;"},
    {2, {11}, "1;1;1;"},
    {3, {1}, "4;1;4;"},
    {3, {2}, "10;1;4;1;4;1;2;"},
    {3, {3, 5}, "8;1;4;1;4;"},
    {8, {3}, "1;1;1;"},
    {10, {1}, "82;1;1;1;1;2;16;2;32;2;32;"},
    {10, {2}, "32;2;32;"},
    {10, {4, 7, 11, 12}, "4;1;4;"},
    {10, {5}, "9;1;1;1;4;1;4;"},
    {10, {14}, "66;1;1;2;16;2;16;2;32;1;1;"},
    {10, {15}, "8;1;4;1;4;"},
    {10, {30}, "1;1;1;"},
    {11, {1}, "1;1;1;"},
};

// Where the repeat count of a receive layout sits.
enum class Count { None, Byte, Int32At8 };

// The layout is the fixed part once, then the repeated part as often as the count says. countByte
// is a zero-based offset into the body and is read only for Count::Byte.
struct RecvEntry {
    int big;
    std::initializer_list<int> smalls;
    const char* fixed;
    const char* repeated;
    Count count;
    int countByte;
};

// For (2,4) the count is byte 1: a body starting with 0 and 3 gets "1;1;1;1;" and then "1;4;"
// three times. The offset must lie within the fixed part and move along when fields before it
// change.
const RecvEntry kRecv[] = {
    {1, {1, 2, 7, 8}, "1;1;", "", Count::None, 0},
    {1, {4}, "1;4;1;4;", "", Count::None, 0},
    {1, {6}, "1;4;1;1;2;16;1;4;1;4;1;8;1;1;", "", Count::None, 0},
    {1, {9}, "1;4;1;4;1;4;1;4;", "", Count::None, 0},
    {1, {10}, "1;1;1;1;", "", Count::None, 0},
    {1, {11}, "1;4;", "", Count::None, 0},
    {1, {12}, "1;4;1;4;1;4;1;4;1;4;", "", Count::None, 0},
    {1, {13}, "1;1;1;1;1;8;", "", Count::None, 0},
    {1, {14, 18}, "1;4;1;4;1;4;", "1;4;2;16;1;4;", Count::Int32At8, 8},
    {1, {15}, "1;1;1;1;1;1;", "", Count::None, 0},
    {1, {16}, "1;1;8;0;", "", Count::None, 0},
    {1, {17}, "1;1;1;1;", "", Count::None, 0},
    {2, {1}, "1;1;", "1;4;", Count::Byte, 0},
    {2, {2}, "1;4;1;4;1;1;", "", Count::None, 0},
    {2, {3, 11}, "1;4;", "", Count::None, 0},
    {2, {4}, "1;1;1;1;", "1;4;", Count::Byte, 1},
    {2, {5, 6}, "1;1;1;4;", "", Count::None, 0},
    {3, {1}, "1;1;", "1;4;1;4;", Count::Byte, 0},
    {3, {2}, "1;1;1;4;1;4;1;2;", "", Count::None, 0},
    {3, {3}, "1;4;1;4;1;1;", "", Count::None, 0},
    {3, {4}, "1;1;", "1;4;1;8;", Count::Byte, 0},
    {3, {5}, "1;1;1;4;1;4;", "", Count::None, 0},
    {4, {1}, "1;8;", "", Count::None, 0},
    {4, {2}, "1;1;1;4;1;8;", "", Count::None, 0},
    {8, {1, 8}, "1;1;1;1;", "1;1;1;1;", Count::Byte, 1},
    {8, {2, 5}, "1;1;1;1;1;1;1;1;", "", Count::None, 0},
    {8, {3}, "1;1;1;1;", "", Count::None, 0},
    {8, {4}, "1;1;1;1;1;1;1;1;1;1;", "1;1;1;1;", Count::Byte, 4},
    {8, {6}, "1;1;1;1;1;1;1;1;1;1;1;1;1;1;", "1;1;1;1;", Count::Byte, 6},
    {8, {7}, "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;4;1;1;", "1;1;1;1;1;4;", Count::Byte, 11},
    {10, {1}, "1;1;1;4;2;32;", "", Count::None, 0},
    {10, {2}, "1;1;", "", Count::None, 0},
    {10, {3}, "2;16;1;4;1;8;1;8;1;1;", "", Count::None, 0},
    {10, {4}, "1;4;2;16;1;2;", "", Count::None, 0},
    {10, {5}, "1;1;1;4;1;4;1;1;", "", Count::None, 0},
    {10, {6}, "1;1;1;1;", "1;4;1;8;", Count::Byte, 1},
    {10, {7}, "1;1;", "1;4;1;4;", Count::Byte, 0},
    {10, {8}, "1;8;", "", Count::None, 0},
    {10, {9}, "1;1;1;4;1;1;1;4;1;1;", "1;4;", Count::Byte, 10},
    {10, {10}, "1;1;", "2;16;1;8;", Count::Byte, 0},
    {10, {11, 12}, "1;1;1;4;", "", Count::None, 0},
    {10, {13}, "1;1;1;8;", "", Count::None, 0},
    {10, {14}, "1;1;1;1;1;4;", "", Count::None, 0},
    {10, {15}, "1;1;1;4;1;4;", "", Count::None, 0},
    {11, {1}, "1;1;1;4;1;1;", "1;1;1;1;", Count::Byte, 5},
    {11, {2}, "1;1;1;8;1;1;", "1;4;1;4;", Count::Byte, 9},
};

bool Has(std::initializer_list<int> list, int v) {
    for (int x : list)
        if (x == v)
            return true;
    return false;
}

// A layout whose body length and repeated part depend on a count field of the message.
bool PerMessage(const std::vector<std::string>& fields, size_t countField, int fixedLen,
                const char* fixed, std::string& layout) {
    // The count field has to be present before it is read.
    if (fields.size() <= countField)
        return false;
    // Halves go to the even neighbour, so "2.5" counts as 2 and "3.5" as 4.
    double c = NW_Mod_Data::RoundHalfEven(NW_Mod_Data::LeadingNumber(fields[countField]));
    // Compared as a double, before the cast, so that a huge number cannot overflow the int. The
    // body may have at most 8180 bytes: with a fixed part of 6, a count of 4087 just fits.
    if (c < 0 || c * 2 + fixedLen > 8192 - 12)
        return false;
    int n = static_cast<int>(c);
    // Each repeat is two one-byte fields, hence n * 2: a count of 3 with a fixed part of 6 gives
    // the length 12.
    layout = std::to_string(n * 2 + fixedLen) + fixed;
    for (int i = 0; i < n; ++i)
        layout += "1;1;1;1;";
    return true;
}

}  // namespace

bool SendLayout(int big, int small, const std::vector<std::string>& fields, std::string& layout) {
    layout.clear();
    // The count is the last of the six one-byte fixed fields.
    if (big == 8 && small == 6)
        return PerMessage(fields, 5, 6, ";1;1;1;1;1;1;1;1;1;1;1;1;", layout);
    // Here the count is the second field, behind a four-byte one; 4 + 1 gives the fixed length 5.
    if (big == 11 && small == 2)
        return PerMessage(fields, 1, 5, ";1;4;1;1;", layout);
    for (const auto& e : kSend)
        if (e.big == big && Has(e.smalls, small)) {
            layout = e.layout;
            break;
        }
    // Reached with an empty layout when no row matches, so callers must tell that case by the text
    // and not by the result.
    return true;
}

bool RecvLayout(int big, int small, std::string_view body, std::string& layout) {
    layout.clear();
    for (const auto& e : kRecv) {
        if (e.big != big || !Has(e.smalls, small))
            continue;
        // Set before the count is checked, so after a false result the layout holds the fixed part
        // only and must not be used.
        layout = e.fixed;
        int64_t count = 0;
        if (e.count == Count::Byte) {
            // A body too short to contain its count byte is refused instead of being read past its
            // end.
            if (static_cast<size_t>(e.countByte) >= body.size())
                return false;
            // Read as unsigned: the byte 0xC8 means 200 repeats, not -56.
            count = static_cast<uint8_t>(body[e.countByte]);
        } else if (e.count == Count::Int32At8) {
            // The four count bytes lie at offsets 8 to 11.
            if (body.size() < 12)
                return false;
            uint32_t u = 0;
            // Lowest byte first: 02 01 00 00 gives 258.
            for (int i = 3; i >= 0; --i)
                u = (u << 8) | static_cast<uint8_t>(body[8 + i]);
            count = static_cast<int32_t>(u);
            // Keeps a damaged count from building an enormous layout. A negative one passes, but
            // the loop below then adds nothing.
            if (count > 32767)
                return false;
        }
        // For (1,14) with a count of 2, the layout covers 12 fixed bytes and twice 24, 60 in all.
        for (int64_t i = 0; i < count; ++i)
            layout += e.repeated;
        return true;
    }
    return true;
}

}  // namespace NW_BuiltinLayouts
