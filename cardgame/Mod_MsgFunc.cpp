/*
 * Works out how the game's raw message bodies are cut into fields, as layout strings of
 * "type;size;" pairs. initMSG registers the raw pairs and the send layouts on the network object.
 * For a received body GameRecvLayout takes a fixed layout from a table or calls a builder, which
 * reads the counts at computed offsets, repeats the matching part with Creat_Cmd and lets Fits
 * compare the total with the body length. Offsets and layout strings describe the same bytes, so a
 * change to one needs the same change in the other.
 */
#include "cardgame/Mod_MsgFunc.h"

#include <array>

#include "cardgame/Mod_Game.h"
#include "platform/system/ErrorTrap.h"

namespace Mod_MsgFunc {

namespace {

constexpr char kMsgModule[] = "Mod_MsgFunc";
// Upper limit for each card count in a restore body; a larger one refuses the message.
constexpr int kMostCards = 20;
// Limits seat counts to 3 and seat numbers to 0..2.
constexpr int kSeats = 3;

struct FixedLayout {
    int16_t big, small;
    const char* layout;
};

// The raw pairs whose layout does not depend on the body.
constexpr FixedLayout kFixedLayouts[] = {
    {1, 6, "1;4;1;1;2;16;1;4;1;8;1;1;1;8;1;1;"},
    {1, 9, "1;4;1;4;1;4;1;4;1;4;1;1;1;1;"},
    {1, 13, "1;1;1;1;1;8;1;1;"},
    {1, 16, "1;1;1;1;1;1;1;1;1;1;1;1;8;x;"},
    {1, 20, "1;4;"},
    {1, 23, "1;1;8;x;"},
    {1, 24, "1;1;1;8;8;x;"},
    {1, 25, "1;1;1;4;"},
    {1, 30, "1;1;"},
    {2, 8, "1;2;1;2;1;2;"},
    {2, 9, "1;2;1;4;"},
    {2, 10, "1;2;"},
    {3, 6, "1;1;1;4;1;4;1;2;"},
    {8, 9, "1;1;1;1;"},
    {8, 10, "1;1;1;1;"},
    {8, 11, "1;1;1;1;1;1;"},
    {8, 12, "1;1;1;1;1;1;"},
};

// The pairs the game server sends raw, in the order they are registered.
constexpr std::array<std::array<int16_t, 2>, 24> kRawPairs = {{{1, 6},  {1, 9},  {1, 13}, {1, 14}, {1, 18}, {1, 16},
                                                               {1, 20}, {1, 21}, {1, 23}, {1, 24}, {1, 25}, {1, 29},
                                                               {1, 30}, {2, 7},  {2, 8},  {2, 9},  {2, 10}, {3, 6},
                                                               {8, 7},  {8, 9},  {8, 10}, {8, 11}, {8, 12}, {8, 13}}};

// A body read that stops at the end: false once a position lies past it.
class BodyReader {
public:
    explicit BodyReader(std::string_view body) : body_(body) {}
    // On failure `out` keeps its old value, so callers must go by the result.
    bool Byte(int64_t pos, int& out) const {
        if (pos < 0 || pos >= static_cast<int64_t>(body_.size())) return false;
        out = static_cast<unsigned char>(body_[static_cast<size_t>(pos)]);
        return true;
    }
    bool UInt32(int64_t pos, uint32_t& out) const {
        if (pos < 0 || pos + 4 > static_cast<int64_t>(body_.size())) return false;
        out = 0;
        // Lowest byte first: the bytes 1, 2, 0, 0 give 2 * 256 + 1 = 513.
        for (int i = 3; i >= 0; --i) out = (out << 8) | static_cast<unsigned char>(body_[static_cast<size_t>(pos + i)]);
        return true;
    }

private:
    std::string_view body_;
};

bool Refuse(std::string& why, const std::string& text) {
    why = text;
    return false;
}

// The layout must not read past the body.
bool Fits(const std::string& layout, std::string_view body, std::string& why) {
    const int64_t need = LayoutBytes(layout);
    if (need < 0) return Refuse(why, "unreadable layout");
    if (need > static_cast<int64_t>(body.size()))
        return Refuse(why, "counts need " + std::to_string(need) + " bytes, the body has " + std::to_string(body.size()));
    return true;
}

bool RankingLayout(std::string_view body, std::string& layout, std::string& why) {
    uint32_t n = 0;
    // The count is the third 4-byte field of the head, hence offset 8.
    if (!BodyReader(body).UInt32(8, n)) return Refuse(why, "no entry count");
    // Each entry takes 29 bytes: a count the body cannot hold is refused before it is built.
    if (n > body.size() / 29) return Refuse(why, "entry count " + std::to_string(n) + " runs past the body");
    // The head takes 12 bytes and an entry 4 + 16 + 8 + 1 = 29, so two entries need 70. The limit
    // above also makes the cast to int32_t lossless.
    layout = Creat_Cmd(static_cast<int32_t>(n), "1;4;1;4;1;4;", "1;4;2;16;1;8;1;1;");
    return Fits(layout, body, why);
}

bool ScheduleLayout(std::string_view body, std::string& layout, std::string& why) {
    const BodyReader r(body);
    int n = 0;
    if (!r.Byte(0, n)) return Refuse(why, "no entry count");
    layout = "1;1;";
    // Before each round `p` is the last byte already accounted for, at first the entry count
    // itself.
    int64_t p = 0;
    for (int i = 0; i < n; ++i) {
        int a = 0, b = 0;
        // An entry opens with 1 + 4 + 4 + 1 bytes, the last being the count `a`.
        p += 10;
        if (!r.Byte(p, a)) return Refuse(why, "entry " + std::to_string(i + 1) + " runs past the body");
        layout += Creat_Cmd(a, "1;1;1;4;1;4;1;1;", "1;4;1;2;");
        // Steps over `a` parts of 6 bytes to the count `b`. With a = 1 and b = 2 the first entry
        // has its counts at 10 and 17 and ends at 29, so the next `a` is at 39.
        p += 6 * a + 1;
        if (!r.Byte(p, b)) return Refuse(why, "entry " + std::to_string(i + 1) + " runs past the body");
        layout += Creat_Cmd(b, "1;1;", "1;4;1;2;");
        p += 6 * b;
    }
    return Fits(layout, body, why);
}

bool SettlementLayout(std::string_view body, std::string& layout, std::string& why) {
    const BodyReader r(body);
    int n = 0;
    // The head is 13 bytes long and closes with the seat count.
    if (!r.Byte(12, n)) return Refuse(why, "no seat count");
    if (n > kSeats) return Refuse(why, "settlement of " + std::to_string(n) + " seats");
    layout = Creat_Cmd(n, "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;4;1;1;1;1;", "1;1;1;1;1;8;1;1;1;1;1;4;");
    // Must come before the loop, which ignores the result of Byte: from here on every seat byte is
    // known to exist.
    if (!Fits(layout, body, why)) return false;
    for (int i = 0; i < n; ++i) {
        int seat = 0;
        // An entry is 16 bytes and starts with its seat, so three seats are read at 13, 29 and 45.
        r.Byte(13 + 16 * i, seat);
        if (seat >= kSeats) return Refuse(why, "seat " + std::to_string(seat));
    }
    return true;
}

bool RestoreLayout(std::string_view body, std::string& layout, std::string& why) {
    const BodyReader r(body);
    int a = 0, b = 0, state = 0;
    if (!r.Byte(0, a)) return Refuse(why, "no seat entries");
    if (a > kSeats) return Refuse(why, std::to_string(a) + " seat entries");
    for (int i = 0; i < a; ++i) {
        int seat = 0;
        // Entries of 3 bytes start at 1, and the seat is the second byte of each.
        if (!r.Byte(2 + 3 * i, seat)) return Refuse(why, "seat entries run past the body");
        if (seat >= kSeats) return Refuse(why, "seat " + std::to_string(seat));
    }
    if (!r.Byte(3 * a + 1, b)) return Refuse(why, "no own card count");
    if (b > kMostCards) return Refuse(why, std::to_string(b) + " own cards");
    // Bytes taken by the seat entries and own cards, the shift shared by all later offsets. With 3
    // seats and 17 cards it is 9 + 34 = 43, so the state is at 51.
    const int64_t o = 3 * a + 2 * b;
    if (!r.Byte(o + 8, state)) return Refuse(why, "no round state");
    std::string head = Creat_Cmd(a, "1;1;", "1;1;1;1;1;1;") + "1;1;";
    // Creat_Cmd appends to the prefix it is given, so the layout grows strictly in body order;
    // this head covers the body up to and including the state byte.
    head = Creat_Cmd(b, head, "1;2;") + "1;4;1;2;1;1;";
    int c = 0, m = 0, k = 0;
    switch (state) {
    case 3: layout = head + "1;1;1;1;1;4;"; break;
    case 4: layout = head + "1;1;1;1;1;1;1;1;1;4;"; break;
    case 5:
        if (!r.Byte(o + 12, c)) return Refuse(why, "no double count");
        if (c > kSeats) return Refuse(why, std::to_string(c) + " double entries");
        // Past the double count come 2 bytes per entry and 8 more, the last being the card count:
        // 12 + 2 * c + 8.
        if (!r.Byte(o + 2 * c + 20, k)) return Refuse(why, "no bottom card count");
        if (k > kMostCards) return Refuse(why, std::to_string(k) + " bottom cards");
        layout = Creat_Cmd(k, Creat_Cmd(c, head + "1;1;1;1;1;1;1;1;", "1;1;1;1;") + "1;1;1;4;1;1;1;1;1;1;", "1;2;");
        break;
    case 6:
        if (!r.Byte(o + 12, c)) return Refuse(why, "no double count");
        if (c > kSeats) return Refuse(why, std::to_string(c) + " double entries");
        // After the double entries stand 4 bytes and nine single ones; the ninth is the played
        // card count.
        if (!r.Byte(o + 2 * c + 25, m)) return Refuse(why, "no played card count");
        if (m > kMostCards) return Refuse(why, std::to_string(m) + " played cards");
        // The played cards take 2 bytes each and 12 more bytes follow, which leads from 25 to 37.
        if (!r.Byte(o + 2 * c + 2 * m + 37, k)) return Refuse(why, "no bottom card count");
        if (k > kMostCards) return Refuse(why, std::to_string(k) + " bottom cards");
        layout = Creat_Cmd(c, head + "1;1;1;1;1;1;1;1;", "1;1;1;1;") + "1;4;" + Creat_Cmd(9, "", "1;1;");
        layout = Creat_Cmd(m, layout, "1;2;") + "1;1;1;4;1;4;1;1;1;1;1;1;";
        layout = Creat_Cmd(k, layout, "1;2;");
        break;
    default: layout = head; break;  // 2, and any state the client does not know
    }
    return Fits(layout, body, why);
}

}  // namespace

std::string Creat_Cmd(int32_t count, const std::string& prefix, const std::string& part) {
    std::string out = prefix;
    for (int32_t i = 0; i < count; ++i) out += part;
    return out;
}

void initMSG() {
    NW_clsNetWork& net = Mod_Game::Net();
    // Each registration is trapped separately, so one that fails does not hold up those after it.
    for (const auto& pair : kRawPairs)
        platform::sys::Trap("initMSG", kMsgModule, [&] { net.AddRecvCmd(pair[0], pair[1], "1;1;"); });
    static const FixedLayout kSendLayouts[] = {
        {1, 1, "41;1;4;2;32;1;4;1;1;"}, {8, 9, "1;1;1;"}, {8, 10, "1;1;1;"}, {1, 23, "1;1;1;"}, {1, 24, "1;1;1;"}};
    for (const FixedLayout& s : kSendLayouts)
        platform::sys::Trap("initMSG", kMsgModule, [&] { net.AddSendCmd(s.big, s.small, s.layout); });
}

int64_t LayoutBytes(std::string_view layout) {
    int64_t total = 0;
    size_t pos = 0;
    // Takes the text up to the next ";". A last item without a closing ";" counts as unreadable,
    // so layouts must end with one.
    auto next = [&](std::string_view& item) {
        if (pos >= layout.size()) return false;
        const size_t end = layout.find(';', pos);
        if (end == std::string_view::npos) return false;
        item = layout.substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    std::string_view type, size;
    while (pos < layout.size()) {
        if (!next(type) || !next(size)) return -1;
        // The size of such a field is not parsed, which is why "x" may stand there: "1;4;8;x;"
        // needs 4 bytes.
        if (type == "8") continue;  // a text to the end reads what is there
        int64_t n = 0;
        // Six digits at most keep the number far from overflow.
        if (size.empty() || size.size() > 6) return -1;
        for (char ch : size) {
            if (ch < '0' || ch > '9') return -1;
            n = n * 10 + (ch - '0');
        }
        total += n;
    }
    return total;
}

// The result decides, not the text: a refusal may leave a partly or fully built `layout` behind. A
// pair added to kRawPairs also needs a fixed layout or a builder here, or its bodies are refused.
bool GameRecvLayout(int16_t big, int16_t small, std::string_view body, std::string& layout, std::string& why) {
    layout.clear();
    why.clear();
    for (const FixedLayout& f : kFixedLayouts)
        if (f.big == big && f.small == small) {
            layout = f.layout;
            return true;  // a short body leaves its last fields empty
        }
    if (big == 1 && (small == 14 || small == 18)) return RankingLayout(body, layout, why);
    if (big == 1 && small == 21) return ScheduleLayout(body, layout, why);
    if (big == 8 && small == 7) return SettlementLayout(body, layout, why);
    if (big == 8 && small == 13) return RestoreLayout(body, layout, why);
    return Refuse(why, "no layout");
}

// Repeats the offsets of RestoreLayout, 3 * a + 2 * b + 8, and must change with them. A body too
// short for the state byte gives 0.
int RestoreGameState(std::string_view body) {
    const BodyReader r(body);
    int a = 0, b = 0, state = 0;
    if (!r.Byte(0, a) || !r.Byte(3 * a + 1, b) || !r.Byte(3 * a + 2 * b + 8, state)) return 0;
    return state;
}

}  // namespace Mod_MsgFunc
