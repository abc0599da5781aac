// The message area beside the table: its tab bar "游戏操作2" (result, history, phrases and faces,
// ranking), the round history window "历史" (ten rounds a page) and its emptying at a new login,
// and the notice louvers, lines of a notice that glide up over the table until they vanish.
#include "cardgame/Mod_FunctionMessageArea.h"

#include <algorithm>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsInterFace.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

// Opens, fills and closes the windows reached from the message tabs, and runs the gliding notice
// lines. A tab click shows or hides its window; the history tab resets HistoryPage and lets
// ShowHistoryList draw the page, which the page buttons then redraw after moving HistoryPage.
// Notices run on a ring of panels: FlapLouversEx gives each line the slot after LastLouverSlot and
// stamps its time, and UpdateFlapLouver, called once per step for a slot, moves the panel up and
// frees it at the top. A nonzero stamp in FlapLouverOn is what marks a slot as taken.
int16_t LastLouverSlot = 0;

namespace {

namespace text = platform::text;
constexpr int32_t kRoundsAPage = 10;
constexpr int32_t kLouverChars = 50, kLouverStep = 50, kLouverFirstTop = 400, kLouverGap = 20, kLouverCrowded = 396,
                  kLouverLeft = 500, kLouverSpeed = 2, kLouverTopLimit = 150, kLouverPark = 400;

// Gives null for a window number outside 1 to FormCount, so callers can test one pointer before
// they touch a window that may not have been created.
Mod_Form::FormRecord* AreaForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

void AreaActivate(int16_t form) { Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{form}); }

bool AreaShown(int16_t form) {
    auto* f = AreaForm(form);
    return f && f->DxForm().Visible();
}

// Slots count from 1 and the array from 0. The index is not checked here, so the caller must pass
// a slot from 1 to kLouverSlots.
int32_t& LouverTime(int32_t slot) { return Mod_EngineOper::FlapLouverOn[static_cast<size_t>(slot - 1)]; }

// Len / 50 as its decimal text read back and rounded, halves to even.
int32_t LouverLines(size_t length) { return static_cast<int32_t>(text::CLng(text::Val(text::CStr(static_cast<double>(length) / kLouverChars)))); }

}  // namespace

void ShowMessageCtrl_ButtonClick(int16_t bindex) {
    auto& n = Mod_CreateForm::FormNames;
    switch (bindex) {
    case 1: {
        auto* f = AreaForm(n.Result);
        if (!f) return;
        if (f->DxForm().Visible()) {
            f->DxForm().SetVisible(toolkit::kFalse);
            return;
        }
        const int16_t rounds = TableRecords::MyTableInfo.HistoryCount;
        if (rounds < 1) return;
        // The argument counts from 0, so the last of 5 rounds is asked for as 4.
        ShowResultByindex(rounds - 1);
        // The window is looked up and tested afresh, because ShowResultByindex may already have
        // shown it.
        if (auto* again = AreaForm(n.Result); again && !again->DxForm().Visible()) {
            again->DxForm().SetVisible(toolkit::kTrue);
            AreaActivate(n.Result);
        }
        return;
    }
    case 2:
        if (n.History == 0) Mod_CreateForm::Create_History();
        if (AreaShown(n.History)) {
            Mod_Form::Forms(n.History).DxForm().SetVisible(toolkit::kFalse);
        } else {
            // Opening the history starts at the first page, whatever page was showing when it was
            // closed.
            HistoryPage = 1;
            ShowHistoryList();
        }
        return;
    case 3: {
        if (n.LittleChat == 0) Mod_CreateForm::Create_LittleChat();
        auto* f = AreaForm(n.LittleChat);
        if (!f) return;
        const bool shown = f->DxForm().Visible() != 0;
        // Each press puts the window back at its design position, so one that was dragged away
        // reopens where it belongs.
        InterFace().ControlMove(n.LittleChat, f->DesignLeft, f->DesignTop);
        f->DxForm().SetVisible(shown ? toolkit::kFalse : toolkit::kTrue);
        AreaActivate(n.LittleChat);
        return;
    }
    case 4:
        if (n.Sort == 0) Mod_CreateForm::Create_Sort();
        if (AreaShown(n.Sort)) {
            Mod_Form::Forms(n.Sort).DxForm().SetVisible(toolkit::kFalse);
        } else if (AreaForm(n.Sort)) {
            // The ranking is requested when the window opens and not when it closes, so each
            // opening asks for fresh figures.
            SendMsg().SendGetSortList(0);
            Mod_Form::Forms(n.Sort).DxForm().SetVisible(toolkit::kTrue);
            AreaActivate(n.Sort);
        }
        return;
    default: return;
    }
}

void ShowHistoryList() {
    if (CallProbe) CallProbe("ShowHistoryList", {text::CStr(int64_t{HistoryPage})});
    auto& n = Mod_CreateForm::FormNames;
    if (n.History == 0) Mod_CreateForm::Create_History();
    auto* f = AreaForm(n.History);
    if (!f) return;
    f->DxForm().SetVisible(toolkit::kTrue);
    AreaActivate(n.History);
    const TableInfo& t = TableRecords::MyTableInfo;
    if (f->Labels.UBound() >= 4) {
        if (t.RoomType == 1) f->Labels(4).SetVisible(toolkit::kFalse);
        else if (t.RoomType == 2) f->Labels(4).SetVisible(toolkit::kTrue);
    }
    // Takes the smaller of the two sizes because the vector can hold more entries than there are
    // rounds: ClearHistory leaves one blank entry with a count of 0.
    const int32_t rounds = std::min<int32_t>(t.HistoryCount, static_cast<int32_t>(t.History.size()));
    // With no rounds the window is already showing, but its list and page label stay as they were.
    if (rounds <= 0) return;
    const int32_t first = (HistoryPage - 1) * kRoundsAPage;
    int32_t last = first + kRoundsAPage - 1;
    // A last page may be short: with 13 rounds, page 2 runs from index 10 to 12 instead of 19, and
    // its rows are numbered 11 to 13.
    if (last + 1 > rounds) last = rounds - 1;
    if (f->ListBoxes.UBound() >= 1) {
        auto& list = f->ListBoxes(1);
        list.Clear();
        list.SetIsShowScrollBar(toolkit::kFalse);
        // The lower bound keeps a page number below 1 from giving a negative index; page 0 ends at
        // -1 and so lists nothing.
        for (int32_t i = std::max(first, 0); i <= last; ++i) {
            const RoundResult& r = t.History[static_cast<size_t>(i)];
            list.add(u"\u7b2c" + text::CStr(int64_t{i + 1}) + u"\u5c40", 0, u"", 0xFFFFFFFFu);  // 第 n 局
            // The count right after the add serves as the number of the new row, so the column
            // texts must be set before another row is added.
            const int16_t row = list.Count();
            if (t.RoomType == 1) {
                list.AddColumnText(row, 1, u"", 0);
                list.AddColumnText(row, 2, text::CStr(r.Coins[0]) + u"\u91d1", 0);  // 金
            } else if (t.RoomType == 2) {
                int64_t tasks = 0;
                for (int32_t reward : r.TaskRewards) tasks += reward;
                list.AddColumnText(row, 1, text::CStr(r.Coins[0]) + u"\u5206", 0);  // 分
                list.AddColumnText(row, 2, text::CStr(tasks) + u"\u91d1", 0);
            } else {
                list.AddColumnText(row, 1, u"", 0);
                list.AddColumnText(row, 2, u"", 0);
            }
        }
    }
    if (f->Labels.UBound() >= 1)
        f->Labels(1).Setcaption(text::CStr(int64_t{HistoryPage}) + u"/" + text::CStr(int64_t{HistoryPageCount}));
}

void ClearHistory() {
    if (CallProbe) CallProbe("ClearHistory", {});
    auto& n = Mod_CreateForm::FormNames;
    if (auto* result = AreaForm(n.Result); result && result->DxForm().Visible()) result->DxForm().SetVisible(toolkit::kFalse);
    TableInfo& t = TableRecords::MyTableInfo;
    t.TableMultiple = 0;
    t.JadeNum = 0;
    if (auto* info = AreaForm(n.GameInfo); info && info->Labels.UBound() >= 7) info->Labels(7).Setcaption(u"");
    t.HistoryCount = 0;
    // One blank round stays in the vector, so element 0 still exists; the count of 0 set above
    // keeps it out of the list.
    t.History.assign(1, RoundResult{});
    if (auto* history = AreaForm(n.History); history && history->ListBoxes.UBound() >= 1) history->ListBoxes(1).Clear();
}

void History_ButtonClick(int16_t bindex) {
    auto* f = AreaForm(Mod_CreateForm::FormNames.History);
    if (!f) return;
    if (bindex == 1) {
        f->DxForm().SetVisible(toolkit::kFalse);
    } else if (bindex == 2 && HistoryPage >= 2) {
        --HistoryPage;
        ShowHistoryList();
    } else if (bindex == 3 && HistoryPage < HistoryPageCount) {
        ++HistoryPage;
        ShowHistoryList();
    }
}

void FlapLouversEx(const std::u16string& notice) {
    auto& n = Mod_CreateForm::FormNames;
    if (n.FlapLouvers == 0) {
        Mod_CreateForm::Create_FlapLouvers();
        if (auto* f = AreaForm(n.FlapLouvers)) f->DxForm().SetVisible(toolkit::kTrue);
    }
    // Looked up again because the creation above may just have given the window its number.
    auto* f = AreaForm(n.FlapLouvers);
    if (!f || f->Louvers.UBound() < Mod_CreateForm::kLouverSlots) return;
    auto& panels = f->Louvers;
    // A line opened at 400 counts as crowded until its third update: 398 and 396 still trigger the
    // shift, 394 does not.
    if (LastLouverSlot >= 1 && LastLouverSlot <= Mod_CreateForm::kLouverSlots && panels(LastLouverSlot).Top() >= kLouverCrowded)
        for (int32_t s = 1; s <= Mod_CreateForm::kLouverSlots; ++s)
            if (LouverTime(s) != 0) panels(s).SetTop(panels(s).Top() - 5);
    int32_t low = 0;
    // Finds the lowest line still on screen. A result of 0 means there is none, and the notice
    // then starts at kLouverFirstTop.
    for (int32_t s = 1; s <= Mod_CreateForm::kLouverSlots; ++s)
        if (LouverTime(s) != 0 && panels(s).Visible() && panels(s).Top() > low) low = panels(s).Top();
    low = low == 0 ? kLouverFirstTop : low + kLouverGap;
    // The loop below includes this number, so one line more is opened than the rounding gives.
    // That keeps the tail of the text: 120 characters give 2.4, rounded to 2, hence three lines.
    // With 80 characters, 1.6 also rounds to 2 and the third line is empty.
    const int32_t lines = LouverLines(notice.size());
    for (int32_t i = 0; i <= lines; ++i) {
        // The slots form a ring: after the last comes slot 1, the one used longest ago. Whatever
        // it still showed is replaced.
        LastLouverSlot = static_cast<int16_t>(LastLouverSlot + 1 > Mod_CreateForm::kLouverSlots ? 1 : LastLouverSlot + 1);
        auto& panel = panels(LastLouverSlot);
        panel.SetTop(i * kLouverStep + low);
        panel.SetLeft(kLouverLeft);
        panel.Setwidth(kLouverChars);
        const size_t from = static_cast<size_t>(i) * kLouverChars;
        panel.OpenLouver(from < notice.size() ? std::u16string_view(notice).substr(from, kLouverChars) : std::u16string_view(), 0, 0);
        panel.SetVisible(toolkit::kTrue);
        LouverTime(LastLouverSlot) = static_cast<int32_t>(platform::sys::timeGetTime());
        // A zero clock reading would read as a free slot.
        if (LouverTime(LastLouverSlot) == 0) LouverTime(LastLouverSlot) = 1;
        // Adds one to the 50 of each step, so two lines starting at 400 stand at 400 and 451.
        ++low;
    }
}

void UpdateFlapLouver(int16_t slot) {
    // Must come before the first use of LouverTime, which does not check its index.
    if (slot < 1 || slot > Mod_CreateForm::kLouverSlots) return;
    auto* f = AreaForm(Mod_CreateForm::FormNames.FlapLouvers);
    if (!f) return;
    if (f->Louvers.UBound() < slot) {
        // The panel for this slot does not exist, so the slot is freed rather than left marked as
        // taken.
        LouverTime(slot) = 0;
        return;
    }
    auto& panel = f->Louvers(slot);
    // Left alone, a line from 400 needs 126 updates to reach 148; the next one clears its stamp,
    // hides the panel and parks it.
    if (panel.Top() < kLouverTopLimit) {
        LouverTime(slot) = 0;
        panel.SetVisible(toolkit::kFalse);
        panel.SetTop(kLouverPark);
        panel.Delete();
    } else {
        panel.SetTop(panel.Top() - kLouverSpeed);
    }
}

}  // namespace Mod_Function
