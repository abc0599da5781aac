// The restore (8,13) of a running round after a reconnect: the table that the login reply just
// emptied is laid out again for the round's phase (dealing, calling, looting, doubling,
// playing): the seats' cards and trusteeship, the own sorted hand, the multiples, the roles
// and doubles, the bottom cards, the last play and whose turn it is. An own answer still owed
// in the calling, looting or doubling phase is refused at once.
//
// The whole message is checked first (RestoreFits): a seat outside 0-2, a list of more than 20
// cards or a count that runs past the fields drops it whole, logged, and the table stays as
// the reset left it. Past that every field is read by its own statement under the handler's
// error trap: a field that does not fit its type is logged and the value it would have
// replaced stays. The turn times are whole seconds of a byte, their milliseconds formed in 32
// bits.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/Mod_GameSDK.h"
#include "cardgame/rules/Mod_Prompt.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;
using platform::sys::VbError;
constexpr char kResumeModule[] = "Mod_RecMsg";

// A field as a whole number; nothing when it is missing or not a plain decimal number.
std::optional<int64_t> ResumeNum(const Fields& msg, size_t i) {
    // Eighteen digits stay below 10^18, so the sum below cannot overflow int64_t. A sign, a space
    // or a decimal point also yields nothing, so a negative field is treated like a missing one.
    if (i >= msg.size() || msg[i].empty() || msg[i].size() > 18) return std::nullopt;
    int64_t v = 0;
    for (char16_t ch : msg[i]) {
        if (ch < u'0' || ch > u'9') return std::nullopt;
        v = v * 10 + (ch - u'0');
    }
    return v;
}

// Runs one statement under the trap with the handler's name, so that an error in it is logged for
// that handler and the steps after it still run. Steps that must not be separated belong in one
// call.
bool ResumeStep(const char* proc, const std::function<void()>& statement) {
    return platform::sys::Trap(proc, kResumeModule, statement);
}

// Field `i` in [lo, hi]; nothing (logged as an overflow) when it does not fit.
std::optional<int64_t> ResumeRead(const char* proc, const Fields& msg, size_t i, int64_t lo, int64_t hi) {
    // Filled by the last statement of the trapped step, so a throw leaves it empty. Callers test
    // the result and store only when it holds a value; that is how an unfit field leaves the old
    // value standing.
    std::optional<int64_t> v;
    ResumeStep(proc, [&] {
        const auto n = ResumeNum(msg, i);
        // A missing field, a malformed one and one out of range all take this one path and are
        // logged alike. With the byte limits, "255" passes and "256" throws.
        if (!n || *n < lo || *n > hi) throw VbError(platform::sys::err::kOverflow, "Overflow");
        v = *n;
    });
    return v;
}

std::optional<uint8_t> ResumeByte(const char* proc, const Fields& msg, size_t i) {
    const auto v = ResumeRead(proc, msg, i, 0, 255);
    // The range check has been made already, so the narrowing cast cannot change the number.
    return v ? std::optional<uint8_t>(static_cast<uint8_t>(*v)) : std::nullopt;
}

std::optional<int16_t> ResumeInteger(const char* proc, const Fields& msg, size_t i) {
    const auto v = ResumeRead(proc, msg, i, INT16_MIN, INT16_MAX);
    return v ? std::optional<int16_t>(static_cast<int16_t>(*v)) : std::nullopt;
}

std::optional<int32_t> ResumeLong(const char* proc, const Fields& msg, size_t i) {
    const auto v = ResumeRead(proc, msg, i, INT32_MIN, INT32_MAX);
    return v ? std::optional<int32_t>(static_cast<int32_t>(*v)) : std::nullopt;
}

// A checked field: RestoreFits has read it already.
int64_t ResumeAt(const Fields& msg, size_t i) { return ResumeNum(msg, i).value_or(0); }

Mod_Form::FormRecord* ResumeForm(int16_t form) {
    // Form numbers count from 1. Zero or a number past the form count gives null, and callers then
    // skip the window instead of indexing with it.
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

void ResumeInfoLabel(int32_t index, const std::u16string& caption) {
    if (auto* f = ResumeForm(Mod_CreateForm::FormNames.GameInfo))
        if (f->Labels.Holds(index)) f->Labels(index).Setcaption(caption);
}

// Splits a card code, which is value * 256 + colour: 770 gives value 3 and colour 2. The remainder
// is below 256, so the colour later fits the one byte it has in the desk lists.
CardInfo ResumeCard(int64_t code) {
    CardInfo c;
    c.Value = static_cast<uint8_t>(code / 256);
    c.Color = static_cast<int32_t>(code % 256);
    return c;
}

// Where the table multiple stands: after the seat entries and the own cards.
size_t PosK(const Fields& msg) {
    // Field 0 holds the number e of seat entries, each of three fields (card count, seat,
    // trusteeship). The own card count h follows at 3e + 1 and then h card codes. With e = 3 and h
    // = 17 the count is field 10, the cards are fields 11 to 27 and K is 28. Every later position
    // is taken from K, so this must agree with the K worked out in RestoreFits.
    const size_t e = static_cast<size_t>(ResumeAt(msg, 0));
    return 3 * e + static_cast<size_t>(ResumeAt(msg, 3 * e + 1)) + 2;
}

// ---- the common head ---------------------------------------------------------------------------

void ResumeHead(const char* proc, const Fields& msg) {
    TableInfo& t = TableRecords::MyTableInfo;
    // Card lists for the desk begin with a count byte, so a single zero is an empty list.
    uint8_t none[1] = {0};
    ResumeStep(proc, [&] { GameExports::Need(GameExports::Exports().Card_ShowFinalCard, "QL_Card_ShowFinalCard")(none); });
    // Must come before the handlers read the message's multiples, or the reset would undo what
    // they restored.
    ResetMultiple();
    Mod_Game::IsInGame = true;

    const size_t e = static_cast<size_t>(ResumeAt(msg, 0));
    for (size_t i = 0; i < e; ++i) {
        const int32_t seat = static_cast<int32_t>(ResumeAt(msg, 2 + 3 * i));
        // The index needs no test here because RestoreFits has limited the seat to 0-2. The
        // handlers must not call this function before that check has passed.
        PlayerInfo& p = t.Players[static_cast<size_t>(seat)];
        const auto count = ResumeInteger(proc, msg, 1 + 3 * i);
        if (count) p.CardCount = *count;
        // Another seat's message entry has a count but no card codes, so its list is the count
        // followed by zero colour and value bytes: 17 cards make 35 bytes. The own seat is left
        // out here because its real cards are laid below.
        if (seat != 0 && count) {
            std::vector<uint8_t> faceDown(static_cast<size_t>(2 * *count + 1), 0);
            faceDown[0] = static_cast<uint8_t>(*count);
            ResumeStep(proc, [&] {
                GameExports::Need(GameExports::Exports().Card_SetDeskSeatCard, "QL_Card_SetDeskSeatCard")(seat, faceDown.data());
            });
        }
        // The flags use -1 for true. RestoreFits does not check this field, and anything other
        // than a readable 1 switches trusteeship off.
        p.IsTrusteeship = ResumeAt(msg, 3 + 3 * i) == 1 ? -1 : 0;
        const int16_t on = p.IsTrusteeship;
        ResumeStep(proc, [seat, on] { Mod_Function::SetTrusteeship(seat, on); });
    }

    PlayerInfo& me = t.Players[0];
    const int h = static_cast<int>(ResumeAt(msg, 3 * e + 1));
    // Replaces whatever count a seat entry for seat 0 gave, so that the count matches the cards
    // read next.
    me.CardCount = static_cast<int16_t>(h);
    // Emptied first so that no card of an earlier hand stays beyond position h. A code that does
    // not fit leaves an empty card in its place, and the positions of the others do not shift.
    me.Cards = CardList{};
    for (int j = 0; j < h; ++j) {
        CardInfo& c = me.Cards[static_cast<size_t>(j)];
        if (const auto code = ResumeLong(proc, msg, 3 * e + 2 + static_cast<size_t>(j))) {
            c.Value = ResumeCard(*code).Value;
            c.Color = ResumeCard(*code).Color;
        }
        c.DealMark = 3;
    }
    // Sorted before the desk list is built, so that position j means the same card in me.Cards and
    // on the desk.
    Mod_GameSDK::SortCards(me.Cards, h, 0);
    std::vector<uint8_t> hand(static_cast<size_t>(2 * h + 1), 0);
    hand[0] = static_cast<uint8_t>(h);
    for (int j = 0; j < h; ++j) {
        // Each card takes two bytes, colour before value, after the count byte. Card 0 is in bytes
        // 1 and 2, card 1 in bytes 3 and 4.
        hand[static_cast<size_t>(1 + 2 * j)] = static_cast<uint8_t>(me.Cards[static_cast<size_t>(j)].Color);
        hand[static_cast<size_t>(2 + 2 * j)] = me.Cards[static_cast<size_t>(j)].Value;
    }
    ResumeStep(proc, [&] { GameExports::Need(GameExports::Exports().Card_SetDeskSeatCard, "QL_Card_SetDeskSeatCard")(0, hand.data()); });
    // The id joins the two list bytes again as colour + value * 256, so colour 2 and value 3 give
    // 770, the same form as the code in the message.
    for (int j = 0; j < h; ++j)
        me.Cards[static_cast<size_t>(j)].CardId = hand[static_cast<size_t>(1 + 2 * j)] + hand[static_cast<size_t>(2 + 2 * j)] * 256;
}

// The table multiple of field K: kept, and shown in label 7 when above 0.
void ResumeTableMultiple(const char* proc, const Fields& msg, size_t k) {
    TableInfo& t = TableRecords::MyTableInfo;
    // When the field does not fit, the next line still shows the multiple that stands at that
    // moment.
    if (const auto v = ResumeLong(proc, msg, k)) t.TableMultiple = *v;
    if (t.TableMultiple > 0) ResumeInfoLabel(7, text::CStr(int64_t{t.TableMultiple}));
}

void ResumeRoundMultiple(const char* proc) {
    // The multiple is worked out when this is called, so its place in a handler matters. The
    // doubling and playing handlers call it after the table multiple, DoubleCount and
    // BottomMultiple have been read.
    ResumeStep(proc, [] { ResumeInfoLabel(9, text::CStr(Mod_Function::countMultiple(true))); });
}

// Every seat a farmer, its turn timer stopped; then the landlord of field K + 3, label 5 and
// DoubleCount.
void ResumeRoles(const char* proc, const Fields& msg, size_t k) {
    TableInfo& t = TableRecords::MyTableInfo;
    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        // All three seats are reset before the landlord is set, so no earlier landlord can remain
        // beside the new one.
        t.Players[static_cast<size_t>(seat)].Role = 2;
        ResumeStep(proc, [seat] { Mod_Function::CloseStepTimer(seat); });
    }
    t.TableState = TableStateLandlordKnown;
    // RestoreFits checks this seat in states 5 and 6, so this function is meant for those two
    // handlers.
    t.Players[static_cast<size_t>(ResumeAt(msg, k + 3))].Role = 1;
    if (k + 4 < msg.size()) ResumeInfoLabel(5, msg[k + 4]);
    // Has to run before ResumeDoubles, which adds the own double on top; in the other order this
    // assignment would wipe it out.
    if (const auto v = ResumeByte(proc, msg, k + 5)) t.DoubleCount = *v;
}

// The double entries from field K + 7; an own double adds one to DoubleCount.
void ResumeDoubles(const char* proc, const Fields& msg, size_t k) {
    TableInfo& t = TableRecords::MyTableInfo;
    // Each entry is a pair, the flag at K + 7 + 2i and the seat at K + 8 + 2i. With K = 28, the
    // second entry has its flag in field 37 and its seat in field 38.
    const size_t n = static_cast<size_t>(ResumeAt(msg, k + 6));
    for (size_t i = 0; i < n; ++i) {
        const int32_t seat = static_cast<int32_t>(ResumeAt(msg, k + 8 + 2 * i));
        PlayerInfo& p = t.Players[static_cast<size_t>(seat)];
        if (ResumeAt(msg, k + 7 + 2 * i) == 1) {
            p.IsDouble = -1;
            ResumeStep(proc, [seat] { Mod_Function::SetPlayerState(seat, 1); });
            // The base value came from K + 5: if that was 2 and the own seat doubled, the count
            // becomes 3. Doubles of the other seats set their mark and state but do not change it.
            if (seat == 0) ++t.DoubleCount;
        } else {
            p.IsDouble = 0;
        }
    }
}

// The bottom cards: their count k at `countField`, the k card codes after it; sorted by value
// downwards and shown small by the landlord's panel.
void ResumeBottomCards(const char* proc, const Fields& msg, size_t countField, int32_t landlord) {
    const int k = static_cast<int>(ResumeAt(msg, countField));
    // Sized by the count, so a code that does not fit leaves an empty card that is still sorted
    // and counted. The count is at most 20, which fits the byte passed on below.
    std::vector<CardInfo> bottom(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j)
        if (const auto code = ResumeLong(proc, msg, countField + 1 + static_cast<size_t>(j))) {
            bottom[static_cast<size_t>(j)].Value = ResumeCard(*code).Value;
            bottom[static_cast<size_t>(j)].Color = ResumeCard(*code).Color;
        }
    Mod_GameSDK::SortByValue(bottom, k, 0);
    ResumeStep(proc, [&] { Mod_Function::ShowLittleCard(landlord, bottom, static_cast<uint8_t>(k)); });
    ResumeStep(proc, Mod_Function::ShowLittlePai);
}

void ResumeJadeTask() {
    auto* f = ResumeForm(Mod_CreateForm::FormNames.JadeTask);
    // The window appears when its tag reads as a number above 0. Otherwise its visibility is left
    // as it was, not switched off.
    if (f && text::Val(f->DxForm().Tag()) > 0) f->DxForm().SetVisible(toolkit::kTrue);
}

void ResumePanels(const char* proc) {
    for (int32_t seat = 0; seat < kSeatCount; ++seat) ResumeStep(proc, [seat] { Mod_Function::ShowPlayerInfo(seat); });
}

void ResumeButton(Mod_Form::FormRecord& f, int32_t i, int32_t state, int16_t enabled) {
    // A button the form does not hold is skipped, so the caller can go on with the next.
    if (!f.Buttons.Holds(i)) return;
    auto& b = f.Buttons(i);
    b.SetVisible(toolkit::kTrue);
    b.SetEnabled(enabled);
    b.SetState(state);
}

// The operation bar made ready for the own restored turn: tag "出牌", the three buttons from
// their skins; shown with the buttons for a free lead or a play to beat.
void ResumeOperateBar(const char* proc, int32_t mode) {
    auto* f = ResumeForm(Mod_CreateForm::FormNames.Operate);
    if (!f) return;
    f->DxForm().SetTag(u"\u51fa\u724c");  // 出牌
    const char16_t* skins[3] = {u"\u51fa\u724c", u"\u63d0\u793a", u"\u8fc7"};  // 出牌, 提示, 过
    for (int32_t i = 1; i <= 3; ++i) {
        if (!f->Buttons.Holds(i)) continue;
        auto& b = f->Buttons(i);
        b.Setcaption(u" ");
        // A button without a skin name takes this default, so that CreateFromSkin is not given an
        // empty name.
        const std::u16string skin = b.SkinName().empty() ? std::u16string(u"tolmar") : b.SkinName();
        // Trapped for each button on its own, so one skin that fails to load does not keep the
        // others from being built.
        ResumeStep(proc, [&b, &skin, &skins, i] { b.CreateFromSkin(skin, skins[i - 1]); });
    }
    // Mode 1 is the free lead: there is no play to beat, so buttons 2 (hint) and 3 (pass) are
    // shown but disabled. Mode 2 enables all three. With another mode the bar is prepared but not
    // shown by this function.
    if (mode == 1) {
        for (int32_t i = 1; i <= 3; ++i)
            if (f->Buttons.Holds(i)) f->Buttons(i).SetVisible(toolkit::kTrue);
        ResumeButton(*f, 2, 1, toolkit::kFalse);
        ResumeButton(*f, 3, 1, toolkit::kFalse);
        f->DxForm().SetVisible(toolkit::kTrue);
    } else if (mode == 2) {
        for (int32_t i = 1; i <= 3; ++i) ResumeButton(*f, i, 0, toolkit::kTrue);
        f->DxForm().SetVisible(toolkit::kTrue);
    }
}

void ResumeTurnMarkers() {
    const auto& n = Mod_CreateForm::FormNames;
    const std::pair<int16_t, int16_t> panels[3] = {{n.RightPlayerInfo, toolkit::kFalse}, {n.LeftPlayerInfo, toolkit::kFalse},
                                                   {n.SelfInfo, toolkit::kTrue}};
    // Called when the turn is the own seat's, so animation 1 goes on in the own panel and off in
    // the other two.
    for (const auto& [form, shown] : panels)
        if (auto* f = ResumeForm(form); f && f->Animations.Holds(1)) f->Animations(1).SetVisible(shown);
}

// Refuses the whole message with `why` set.
bool ResumeRefuse(std::string& why, const std::string& text) {
    // The fixed false result lets a check record its reason and fail in one return statement.
    why = text;
    return false;
}

void ResumeDropped(const char* proc, const std::string& why) {
    Mod_Game::LogError(9, "Subscript out of range: restore dropped, " + why, 0, proc, kResumeModule);
}

}  // namespace

// Checks counts and seats against the layout of one state: 3 calling, 4 looting, 5 doubling, 6
// playing, and the default for dealing. It changes nothing but `why`. The order is bound, since
// each count decides where the next field lies. ResumeAt turns an unreadable field into 0, so the
// handlers depend on this check for the values they use as indexes and sizes.
bool RestoreFits(const Fields& msg, int state, std::string& why) {
    // An upper limit is enough because ResumeNum accepts no sign, so a value it returns is at
    // least 0.
    auto num = [&](size_t i, int64_t most, const char* what, int64_t& out) {
        const auto v = ResumeNum(msg, i);
        if (!v) return ResumeRefuse(why, std::string("no ") + what);
        if (*v > most) return ResumeRefuse(why, std::string(what) + " " + std::to_string(*v));
        out = *v;
        return true;
    };
    auto need = [&](size_t fields) {
        if (msg.size() >= fields) return true;
        return ResumeRefuse(why, "counts need " + std::to_string(fields) + " fields, the message has " + std::to_string(msg.size()));
    };
    int64_t e = 0, h = 0, n = 0, m = 0, k = 0, seat = 0;
    if (!num(0, kSeatCount, "seat entry count", e)) return false;
    // Covers all seat entries and the own card count at 3e + 1, so the loop below stays within the
    // message.
    if (!need(static_cast<size_t>(3 * e + 2))) return false;
    for (int64_t i = 0; i < e; ++i) {
        if (!num(static_cast<size_t>(2 + 3 * i), 2, "seat", seat)) return false;
        // `seat` only receives the number here; what counts is that it is within the limit.
        if (!num(static_cast<size_t>(1 + 3 * i), kMaxHandCards, "card count", seat)) return false;
    }
    if (!num(static_cast<size_t>(3 * e + 1), kMaxHandCards, "own card count", h)) return false;
    const size_t K = static_cast<size_t>(3 * e + h + 2);
    switch (state) {
    // The last field the calling handler reads is K + 3, so K + 4 fields are needed.
    case 3: return need(K + 4);
    case 4: return need(K + 7);  // the loot tail is read to K + 6; K + 7 carries nothing
    case 5:
    case 6:
        if (!need(K + 7) || !num(K + 3, 2, "landlord seat", seat) || !num(K + 6, kSeatCount, "double entry count", n)) return false;
        // Asked for before the loop, so that all n flag and seat pairs are known to be present.
        if (!need(K + 7 + 2 * static_cast<size_t>(n))) return false;
        for (int64_t i = 0; i < n; ++i)
            if (!num(K + 8 + 2 * static_cast<size_t>(i), 2, "double entry seat", seat)) return false;
        if (state == 5) {
            // With K = 28 and n = 2 the bottom card count is field 43. Three bottom cards then
            // fill fields 44 to 46, and the message needs 47 fields.
            const size_t kField = K + 11 + 2 * static_cast<size_t>(n);
            if (!need(kField + 1) || !num(kField, kMaxHandCards, "bottom card count", k)) return false;
            return need(kField + 1 + static_cast<size_t>(k));
        } else {
            // The playing fields move by two for each double entry. With K = 28 and n = 2 the base
            // is 32: the turn seat is field 41, the last seat 42 and the played card count 48.
            // resumeGame_Dapai forms the same base as `b`, and the two must be changed together.
            const size_t base = K + 2 * static_cast<size_t>(n);
            if (!need(base + 17) || !num(base + 9, 2, "turn seat", seat) || !num(base + 10, 2, "last seat", seat) ||
                !num(base + 16, kMaxHandCards, "played card count", m))
                return false;
            // Equals the handler's tail + 5. Continuing with base 32 and two played cards, the
            // cards are fields 49 and 50, the tail starts at 51 and the bottom card count is field
            // 56.
            const size_t kField = base + 22 + static_cast<size_t>(m);
            if (!need(kField + 1) || !num(kField, kMaxHandCards, "bottom card count", k)) return false;
            return need(kField + 1 + static_cast<size_t>(k));
        }
    default: return need(K + 3);
    }
}

void resumeGame_Card(const Fields& msg) {
    if (Probe) Probe("resumeGame_Card", msg);
    constexpr char proc[] = "resumeGame_Card";
    std::string why;
    // State 2 has no case of its own in RestoreFits and takes the default.
    if (!RestoreFits(msg, 2, why)) return ResumeDropped(proc, why);
    ResumeHead(proc, msg);
    TableRecords::MyTableInfo.TableState = TableStateDealing;
    ResumeTableMultiple(proc, msg, PosK(msg));
}

void resumeGame_Call(const Fields& msg) {
    if (Probe) Probe("resumeGame_Call", msg);
    constexpr char proc[] = "resumeGame_Call";
    std::string why;
    if (!RestoreFits(msg, 3, why)) return ResumeDropped(proc, why);
    ResumeHead(proc, msg);
    const size_t k = PosK(msg);
    const auto answer = ResumeByte(proc, msg, k + 3);
    TableRecords::MyTableInfo.TableState = TableStateBidding;
    for (int32_t seat = 0; seat < kSeatCount; ++seat) ResumeStep(proc, [seat] { Mod_Function::CloseStepTimer(seat); });
    // A readable 0 is what marks an answer as owed. A field that does not fit was logged when it
    // was read and sends nothing.
    if (answer && *answer == 0) ResumeStep(proc, [] { SendMsg().SendCall(0); });
    ResumeTableMultiple(proc, msg, k);
}

void resumeGame_Loot(const Fields& msg) {
    if (Probe) Probe("resumeGame_Loot", msg);
    constexpr char proc[] = "resumeGame_Loot";
    std::string why;
    if (!RestoreFits(msg, 4, why)) return ResumeDropped(proc, why);
    ResumeHead(proc, msg);
    TableInfo& t = TableRecords::MyTableInfo;
    const size_t k = PosK(msg);
    // Indexed directly because RestoreFits has secured K + 7 fields for this state.
    ResumeInfoLabel(5, msg[k + 4]);
    if (const auto v = ResumeByte(proc, msg, k + 5)) t.DoubleCount = *v;
    t.TableState = TableStateBidding;
    // A missing or malformed field compares unequal to 0, so no refusal is sent. ResumeNum is used
    // directly here and logs nothing.
    if (ResumeNum(msg, k + 6) == 0) ResumeStep(proc, [] { SendMsg().SendLoot(0); });
    // The round multiple before this message's table multiple is taken.
    ResumeRoundMultiple(proc);
    ResumeTableMultiple(proc, msg, k);
}

void resumeGame_Double(const Fields& msg) {
    if (Probe) Probe("resumeGame_Double", msg);
    constexpr char proc[] = "resumeGame_Double";
    std::string why;
    if (!RestoreFits(msg, 5, why)) return ResumeDropped(proc, why);
    ResumeHead(proc, msg);
    TableInfo& t = TableRecords::MyTableInfo;
    const size_t k = PosK(msg);
    ResumeRoles(proc, msg, k);
    ResumeDoubles(proc, msg, k);
    // Two fields for each double entry, which shifts all positions behind the entries. This is the
    // same shift that RestoreFits applies.
    const size_t n2 = 2 * static_cast<size_t>(ResumeAt(msg, k + 6));
    // The own answer stands directly behind the double entries, and only a readable 0 there sends
    // the refusal.
    if (ResumeNum(msg, k + 7 + n2) == 0) ResumeStep(proc, [] { SendMsg().SendDouble(0); });
    if (const auto v = ResumeByte(proc, msg, k + 9 + n2)) t.BottomTaskKind = *v;
    if (const auto v = ResumeByte(proc, msg, k + 10 + n2)) t.BottomMultiple = *v;
    ResumeBottomCards(proc, msg, k + 11 + n2, static_cast<int32_t>(ResumeAt(msg, k + 3)));
    // The multiples are shown last, once DoubleCount, BottomTaskKind and BottomMultiple hold the
    // message's values.
    ResumeTableMultiple(proc, msg, k);
    ResumeRoundMultiple(proc);
    ResumeJadeTask();
    ResumePanels(proc);
}

void resumeGame_Dapai(const Fields& msg) {
    if (Probe) Probe("resumeGame_Dapai", msg);
    constexpr char proc[] = "resumeGame_Dapai";
    std::string why;
    if (!RestoreFits(msg, 6, why)) return ResumeDropped(proc, why);
    ResumeHead(proc, msg);
    TableInfo& t = TableRecords::MyTableInfo;
    const size_t k = PosK(msg);
    ResumeRoles(proc, msg, k);
    ResumeDoubles(proc, msg, k);
    const size_t b = k + 2 * static_cast<size_t>(ResumeAt(msg, k + 6));
    if (const auto v = ResumeInteger(proc, msg, b + 7)) t.BombCount = *v;
    if (const auto v = ResumeInteger(proc, msg, b + 8)) t.RocketCount = *v;
    ResumeTableMultiple(proc, msg, k);

    const int32_t turn = static_cast<int32_t>(ResumeAt(msg, b + 9));
    const int32_t last = static_cast<int32_t>(ResumeAt(msg, b + 10));
    t.LastSeat = last;
    // Worked on as a copy that starts from the present type, so a part whose field does not fit
    // keeps its old number while the other parts are replaced.
    CardType type = t.LastCardType;
    int16_t* parts[5] = {&type.CardNum, &type.SeqLen, &type.TypeCode, &type.AttachCode, &type.KeyValue};
    for (size_t i = 0; i < 5; ++i)
        if (const auto v = ResumeInteger(proc, msg, b + 11 + i)) *parts[i] = *v;
    t.LastCardType = type;

    const int m = static_cast<int>(ResumeAt(msg, b + 16));
    PlayerInfo& lastSeat = t.Players[static_cast<size_t>(last)];
    lastSeat.OutCount = static_cast<int16_t>(m);
    // The old play is dropped even when the message brings no cards; with m = 0 the list stays
    // empty and nothing is laid on the desk.
    lastSeat.OutCards = CardList{};
    for (int j = 0; j < m; ++j)
        if (const auto code = ResumeLong(proc, msg, b + 17 + static_cast<size_t>(j))) {
            lastSeat.OutCards[static_cast<size_t>(j)].Value = ResumeCard(*code).Value;
            lastSeat.OutCards[static_cast<size_t>(j)].Color = ResumeCard(*code).Color;
        }
    // Sorted before the desk list is built, so the cards are laid out in the grouped order that is
    // also stored.
    Mod_GameSDK::SortByGroup(lastSeat.OutCards, m, 0);
    if (m > 0) {
        std::vector<uint8_t> shown(static_cast<size_t>(2 * m + 1), 0);
        shown[0] = static_cast<uint8_t>(m);
        for (int j = 0; j < m; ++j) {
            shown[static_cast<size_t>(1 + 2 * j)] = static_cast<uint8_t>(lastSeat.OutCards[static_cast<size_t>(j)].Color);
            shown[static_cast<size_t>(2 + 2 * j)] = lastSeat.OutCards[static_cast<size_t>(j)].Value;
        }
        ResumeStep(proc, [&] {
            GameExports::Need(GameExports::Exports().Card_ShowCardOutByValue, "QL_Card_ShowCardOutByValue")(last, shown.data(), 0);
        });
    }

    // The first field behind the played cards is the play mode, followed by game time, step time,
    // bottom task kind, bottom multiple and the bottom cards.
    const size_t tail = b + 17 + static_cast<size_t>(m);
    PlayerInfo& c = t.Players[static_cast<size_t>(turn)];
    // Total, start and left change together or not at all. A field of 30 gives a total and a
    // remainder of 30000 ms counted from now, so the clock restarts with the time the message
    // grants.
    if (const auto r = ResumeByte(proc, msg, tail + 1)) {
        c.GameTimeTotal = int32_t{*r} * 1000;
        c.GameTimeStart = static_cast<int32_t>(platform::sys::timeGetTime());
        c.GameTimeLeft = int32_t{*r} * 1000;
    }
    if (const auto s = ResumeByte(proc, msg, tail + 2)) {
        c.StepTimeTotal = int32_t{*s} * 1000;
        c.StepTimeStart = static_cast<int32_t>(platform::sys::timeGetTime());
        c.StepTimeLeft = int32_t{*s} * 1000;
    }
    // An unfit mode keeps the seat's old one, and the lines below act on c.OutMode, not on the
    // field.
    if (const auto mode = ResumeByte(proc, msg, tail)) c.OutMode = *mode;
    if (c.OutMode == 1) t.LeadSeat = last;
    t.TurnSeat = turn;
    // Comes after the step times are stored, so the timer is not started while the seat still
    // holds those of an earlier turn.
    ResumeStep(proc, [turn] { Mod_Function::ShowStepTimer(turn, 2); });

    if (turn == 0) {
        // Must follow the laying out of the last play above: when that play was the own one, it is
        // taken off again for the new turn.
        ResumeStep(proc, [] { GameExports::Need(GameExports::Exports().Card_ClearShowOutCard, "QL_Card_ClearShowOutCard")(0); });
        ResumeOperateBar(proc, c.OutMode);
        // Prompts are searched for when there is a play to beat; a free lead has no type to search
        // against.
        if (c.OutMode == 2)
            ResumeStep(proc, [&c] {
                c.PromptCards = CardList{};
                for (int i = 0; i < kMaxHandCards; ++i) {
                    c.PromptCards[static_cast<size_t>(i)] = c.Cards[static_cast<size_t>(i)];
                    // Keeps the card's position in the hand, so that a prompt card can still be
                    // traced to its place in c.Cards if the prompt list is reordered.
                    c.PromptCards[static_cast<size_t>(i)].Index = static_cast<int16_t>(i);
                }
                Mod_Prompt::SetPromptFromSelection(0);
                // Set after SetPromptFromSelection, so the search runs over the whole hand
                // whatever count that call left. It also needs LastCardType, which was restored
                // further up.
                c.PromptCount = c.CardCount;
                Mod_Prompt::FindPrompts(TableRecords::MyTableInfo.LastCardType, c.PromptCards, c.PromptCount);
            });
        ResumeTurnMarkers();
        TableRecords::bMyCardUp = -1;
        if (TableRecords::HoverCardIndex >= 0) {
            // A desk list of one position: the count 1, then the index of the hovered card. The
            // index is set to -1 afterwards so that the same card is not put down twice.
            const uint8_t list[2] = {1, static_cast<uint8_t>(TableRecords::HoverCardIndex)};
            ResumeStep(proc, [&list] { GameExports::Need(GameExports::Exports().Card_PutDownCard, "QL_Card_PutDownCard")(0, list); });
            TableRecords::HoverCardIndex = -1;
        }
    }

    // Both bottom values are read before the round multiple is worked out, so that it is not
    // formed while they still hold earlier ones.
    if (const auto v = ResumeByte(proc, msg, tail + 3)) t.BottomTaskKind = *v;
    if (const auto v = ResumeByte(proc, msg, tail + 4)) t.BottomMultiple = *v;
    ResumeRoundMultiple(proc);
    ResumeBottomCards(proc, msg, tail + 5, static_cast<int32_t>(ResumeAt(msg, k + 3)));
    ResumeStep(proc, PlayFunctionBar);
    ResumeJadeTask();
    ResumePanels(proc);
}

}  // namespace Mod_RecMsg
