// The ranking messages: one seat's figure (1,13), a block of the ranking list (1,14) and a block
// of the top list (1,18). Lists hold places 1 to 100 (ranking) and 1 to 10 (top list); entries
// of a block past them are dropped, as is any seat outside the table's three.
#include <algorithm>
#include <cmath>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRanking.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_RecMsg {

// Turns ranking messages into the seats' player records, two fixed lists and the labels and list
// boxes that show them. UpdateSeatValue changes one figure of one seat. The two list messages
// share one path: BlockHead reads and limits the head, EmptyFrom clears the places past the total,
// and StoreBlock lays the entries in place, so a list may arrive in several blocks. SortList then
// redraws its window if the page on view is the block's page, while MainSortList fills its list
// box only when the block that reaches the total has come.
std::array<MainSortEntry, kSortListSize> SortListItems{};
// Kept as the message gave it, so it can be larger than the places the array holds. MainSortTotal
// below is kept the same way.
int32_t SortListTotal = 0;
int32_t MainSortTotal = 0;

namespace {

namespace text = platform::text;
constexpr char kRankingModule[] = "Mod_RecMsg";
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
// The head is total, start and count. An entry is user id, name, size of the figure and a flag
// that is 1 for a negative figure.
constexpr size_t kEntryHead = 3, kEntryFields = 4;

// A field past the end reads as empty text, so the callers can read a short message without
// checking its length.
std::u16string RankField(const Fields& msg, size_t i) { return i < msg.size() ? msg[i] : std::u16string(); }
double RankNumber(const Fields& msg, size_t i) { return text::Val(text::Trim(RankField(msg, i))); }

// A figure as a 32-bit whole number: halves to even, error 6 beyond 32 bits.
int32_t Whole(double v) { return text::CLng(v); }

// Form numbers run from 1 to FormCount. Any other number, such as the 0 of a window not yet
// created, gives null, which the callers must test.
Mod_Form::FormRecord* RankMsgForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

// Entry j (from 1) of a block as a list entry at place `place`.
MainSortEntry BlockEntry(const Fields& msg, int32_t j, int32_t place) {
    // Entry 1 begins at field 3 and entry 2 at 3 + 1 * 4 = 7, taking fields 7 to 10.
    const size_t at = kEntryHead + static_cast<size_t>(j - 1) * kEntryFields;
    MainSortEntry e;
    e.Place = place;
    // The number is limited while still a double, because casting one beyond 32 bits is undefined.
    e.UserId = static_cast<int32_t>(std::clamp(RankNumber(msg, at), -2147483648.0, 2147483647.0));
    e.NickName = RankField(msg, at + 1);
    // The name is cut at its first NUL. Padding left behind it would make the comparison with the
    // seats' names in MainSortList fail.
    if (const size_t nul = e.NickName.find(u'\0'); nul != std::u16string::npos) e.NickName.resize(nul);
    e.Value = RankNumber(msg, at + 2);
    if (RankNumber(msg, at + 3) == 1) e.Value = -e.Value;
    return e;
}

// The head of a block: total, start, count (the count limited to the entries the fields hold).
void BlockHead(const Fields& msg, int32_t& total, int32_t& start, int32_t& count) {
    auto clamp32 = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); };
    total = clamp32(RankNumber(msg, 0));
    start = clamp32(RankNumber(msg, 1));
    count = clamp32(RankNumber(msg, 2));
    // Only complete entries count: 12 fields hold (12 - 3) / 4 = 2, so a count of 5 becomes 2 and
    // the odd field is ignored. A negative count becomes 0.
    const int32_t held = msg.size() > kEntryHead ? static_cast<int32_t>((msg.size() - kEntryHead) / kEntryFields) : 0;
    count = std::clamp(count, 0, held);
}

// Stores the block's entries at places start .. start + count - 1 that the list has room for.
template <size_t N>
void StoreBlock(std::array<MainSortEntry, N>& list, const Fields& msg, int32_t start, int32_t count) {
    for (int32_t j = 1; j <= count; ++j) {
        // Worked out in 64 bits, since a start near the lowest 32-bit number would overflow. Start
        // 11 with j = 1 gives index 10. An index below 0 is only skipped, as later entries may
        // still reach place 1; one past the end stops the loop, as the rest lie further out.
        const int64_t index = int64_t{start} - 1 + (j - 1);
        if (index < 0) continue;
        if (index >= static_cast<int64_t>(N)) break;
        list[static_cast<size_t>(index)] = BlockEntry(msg, j, start + j - 1);
    }
}

template <size_t N>
void EmptyFrom(std::array<MainSortEntry, N>& list, int32_t total) {
    // With a total of 40 the clearing begins at index 40, which is place 41. A total of 0 or less
    // empties the whole list, and one of N or more empties nothing.
    for (int32_t i = std::max(total, 0); i < static_cast<int32_t>(N); ++i) list[static_cast<size_t>(i)] = {};
}

// Uses seat 0's SeatValue4 whichever seat the message was for, so a kind 4 figure for another seat
// leaves the text as it was.
void SetRankTotalLabel() {
    auto* area = RankMsgForm(Mod_CreateForm::FormNames.ChatSort);
    if (area && area->Labels.UBound() >= 2)
        area->Labels(2).Setcaption(u"/" + Mod_Function::RankTotalText(TableRecords::MyTableInfo.Players[0].SeatValue4));
}

}  // namespace

// The fields are seat, kind, size and a flag that is 1 for a negative value. The kind picks the
// record field to change; an unknown kind changes none but still redraws the seat's player info.
void UpdateSeatValue(const Fields& msg) {
    if (Probe) Probe("UpdateSeatValue", msg);
    if (Mod_Game::IsExiting) return;
    const double seatField = RankNumber(msg, 0);
    const double kind = RankNumber(msg, 1);
    double value = RankNumber(msg, 2);
    if (RankNumber(msg, 3) == 1) value = -value;
    // Checked on the double before the cast, so that a number too large for 32 bits cannot turn
    // into a valid seat.
    if (seatField < 0 || seatField >= kSeatCount) return;
    const int32_t seat = static_cast<int32_t>(seatField);
    PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
    auto* area = RankMsgForm(Mod_CreateForm::FormNames.ChatSort);
    // Decides only whether the cells are written; the player record is updated even while the area
    // is hidden.
    const bool shown = area && area->DxForm().Visible() && area->ListBoxes.UBound() >= 1;
    const int16_t row = static_cast<int16_t>(seat + 1);
    // Whole comes first in the branches that use it, so a figure beyond 32 bits leaves both the
    // record and the cell unchanged.
    platform::sys::Trap("UpdateSeatValue", kRankingModule, [&] {
        if (kind == 1) {
            p.Score = Whole(value);
            if (shown && area->ListBoxes(1).Count() >= row) area->ListBoxes(1).SetColumnText(row, 2, text::CStr(value));
        } else if (kind == 2) {
            p.Coin = value;
            RoundRecord::RecordCoins[static_cast<size_t>(seat)] = value;
        } else if (kind == 3) {
            p.SeatValue3 = Whole(value);
            if (shown) {
                auto& list = area->ListBoxes(1);
                // Three blank rows are made at once, so that the row of any seat exists whichever
                // seat's figure comes first. Rows count from 1: seat 2 writes to row 3.
                if (list.Count() == 0)
                    for (int16_t r = 1; r <= 3; ++r) {
                        list.add(u"", 0, u"", kYellow);
                        list.AddColumnText(r, 1, u"", kYellow);
                        list.AddColumnText(r, 2, u"", kYellow);
                    }
                if (list.Count() >= row) list.SetColumnText(row, 0, text::CStr(value));
            }
            if (seat == 0) {
                Mod_Function::ShowMainSort();
                SetRankTotalLabel();
            }
        } else if (kind == 4) {
            p.SeatValue4 = Whole(value);
            SetRankTotalLabel();
        } else if (kind == 5) {
            p.SeatValue5 = Whole(value);
        }
    });
    // Has a Trap of its own, so the player info is redrawn even if the update above failed.
    platform::sys::Trap("UpdateSeatValue", kRankingModule, [seat] { Mod_Function::ShowPlayerInfo(seat); });
}

void SortList(const Fields& msg) {
    if (Probe) Probe("SortList", msg);
    if (Mod_CreateForm::FormNames.Sort == 0) Mod_CreateForm::Create_Sort();
    int32_t total = 0, start = 0, count = 0;
    BlockHead(msg, total, start, count);
    SortListTotal = total;
    // A block that starts at place 1 begins the list anew, so the view goes back to the first
    // page.
    if (start == 1) SortPage = 1;
    SortPageCount = Mod_Function::SortPagesOf(total);
    EmptyFrom(SortListItems, total);
    if (start <= static_cast<int32_t>(kSortListSize)) StoreBlock(SortListItems, msg, start, count);
    auto* window = RankMsgForm(Mod_CreateForm::FormNames.Sort);
    // The page on which the block's first place lies. If a page held 10 rows, start 11 would give
    // 10 / 10 + 1 = 2. A start below 1 gives 0, which matches no page counted from 1.
    const int32_t blockPage = start >= 1 ? (start - 1) / Mod_Function::kSortRowsAPage + 1 : 0;
    if (window && window->DxForm().Visible() && SortPage == blockPage)
        platform::sys::Trap("SortList", kRankingModule, Mod_Function::ShowSortList);
}

void MainSortList(const Fields& msg) {
    if (Probe) Probe("MainSortList", msg);
    int32_t total = 0, start = 0, count = 0;
    BlockHead(msg, total, start, count);
    MainSortTotal = total;
    // Limited to the array, since the loop below uses it as an index bound.
    MainSortCount = static_cast<int16_t>(std::clamp<int32_t>(total, 0, static_cast<int32_t>(MainSortEntries.size())));
    EmptyFrom(MainSortEntries, total);
    if (start <= static_cast<int32_t>(MainSortEntries.size())) StoreBlock(MainSortEntries, msg, start, count);
    auto* area = RankMsgForm(Mod_CreateForm::FormNames.ChatSort);
    if (!area || area->ListBoxes.UBound() < 2) return;
    auto& list = area->ListBoxes(2);
    if (start == 1) list.Clear();
    // True only for the block that ends at the total: start 6 with 5 entries gives 6 + 5 - 1 = 10
    // for a total of 10. The count is the limited one, so a block cut short does not pass as the
    // last.
    if (int64_t{start} + count - 1 != total) return;
    const auto& seats = TableRecords::MyTableInfo.Players;
    for (int32_t i = 0; i < MainSortCount; ++i) {
        const MainSortEntry& e = MainSortEntries[static_cast<size_t>(i)];
        // Tested before the seats, because an empty seat's blank name would otherwise match and
        // drop the row.
        if (e.NickName.empty()) {
            list.add(u"", 0, u"", kWhite);
            list.AddColumnText(list.Count(), 1, u"", 0);
            list.AddColumnText(list.Count(), 2, u"", 0);
            continue;
        }
        // A player sitting at the table gets no row here, so row numbers can fall behind places;
        // the place shown comes from the entry.
        if (std::any_of(seats.begin(), seats.end(), [&](const PlayerInfo& s) { return s.NickName == e.NickName; })) continue;
        list.add(text::CStr(int64_t{e.Place}), 0, text::CStr(int64_t{e.UserId}), kWhite);
        list.AddColumnText(list.Count(), 1, e.NickName, kWhite);
        list.AddColumnText(list.Count(), 2, text::CStr(e.Value), kWhite);
    }
}

}  // namespace Mod_RecMsg
