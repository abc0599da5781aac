// Looting the landlord and doubling: the offers (8,11) and (8,12) open the operation bar with
// two choices for the own seat and start the offered seat's timer; the answers (8,9) and (8,10)
// show each seat's choice and count the doublings of the round.
//
// The answer time is a byte of seconds, so its milliseconds always fit. A seat outside 0-2 has
// nothing to show: such a message is logged and ignored.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/window/Window.h"

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;
using platform::sys::VbError;
constexpr char kLootModule[] = "Mod_RecMsg";
// Each word has several uses: it names the button's look, is shown in the bubble and is passed as
// the sound to play. The two positive words are also the tags that tell which choice the operation
// bar offers.
constexpr char16_t kLoot[] = u"\u62a2\u5730\u4e3b";     // 抢地主
constexpr char16_t kNoLoot[] = u"\u4e0d\u62a2";         // 不抢
constexpr char16_t kDouble[] = u"\u52a0\u500d";         // 加倍
constexpr char16_t kNoDouble[] = u"\u4e0d\u52a0\u500d";  // 不加倍

// Each statement gets its own trap, so one that fails does not keep the handler from running the
// next.
bool LootStep(const char* proc, const std::function<void()>& statement) { return platform::sys::Trap(proc, kLootModule, statement); }

// Empty when the field does not convert or is outside 0 to 255: "255" is returned, "256" and "-1"
// are logged as overflows. Callers then either skip the field or choose a default.
std::optional<uint8_t> LootByte(const char* proc, const Fields& msg, size_t i) {
    std::optional<uint8_t> v;
    LootStep(proc, [&] {
        const int16_t n = text::CInt(i < msg.size() ? msg[i] : std::u16string());
        if (n < 0 || n > 255) throw VbError(platform::sys::err::kOverflow, "Overflow");
        v = static_cast<uint8_t>(n);
    });
    return v;
}

// The seat of field 0, or nothing (logged) when it is no seat of the table.
std::optional<int32_t> LootSeat(const char* proc, const Fields& msg) {
    std::optional<int32_t> seat;
    LootStep(proc, [&] {
        const int32_t s = text::CLng(msg.empty() ? std::u16string() : msg[0]);
        // The handlers index Players with the result unchecked, so this test is what keeps a seat
        // such as 3 from reaching the array.
        if (s < 0 || s > 2) throw VbError(platform::sys::err::kSubscript, "no seat " + std::to_string(s));
        seat = s;
    });
    return seat;
}

// Form numbers count from 1, so 0 or a number past FormCount gives nullptr, which the callers take
// as nothing to update.
Mod_Form::FormRecord* LootForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

void LootMarkers(int32_t seat) {
    const auto& n = Mod_CreateForm::FormNames;
    // The order is the seat number: 0 the own seat, 1 the right player, 2 the left one. Showing
    // one marker hides the other two in the same pass.
    const int16_t panels[3] = {n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo};
    for (int32_t s = 0; s < kSeatCount; ++s)
        if (auto* f = LootForm(panels[s]); f && f->Animations.Holds(1))
            f->Animations(1).SetVisible(s == seat ? toolkit::kTrue : toolkit::kFalse);
}

// Hides the operation bar while it offers the choice of `tag`.
void LootCloseBar(const char16_t* tag) {
    // The tag test matters because the bar is shared: a late loot answer must not hide a bar that
    // already offers doubling or, tagged by TurnTip, a play.
    if (auto* f = LootForm(Mod_CreateForm::FormNames.Operate); f && f->DxForm().Tag() == tag && f->DxForm().Visible())
        f->DxForm().SetVisible(toolkit::kFalse);
}

// Both callers raise DoubleCount before this, so the multiple is worked out anew after the change.
void LootMultiple() {
    if (auto* f = LootForm(Mod_CreateForm::FormNames.GameInfo); f && f->Labels.Holds(9))
        f->Labels(9).Setcaption(text::CStr(Mod_Function::countMultiple(true)));
}

void LootSaid(const char* proc, int32_t seat, const std::u16string& said) {
    // Bubble and voice are trapped separately, so a bubble that fails still leaves the voice to be
    // played.
    LootStep(proc, [&] { Mod_Function::ShowBubble(seat, said, 1); });
    LootStep(proc, [&] { Mod_Function::PlaySoundNew(seat, 2, said, 0, -1, 0, 0, 0, 0, 0); });
}

}  // namespace

void showOperateBtn(const Fields& msg, uint8_t mode) {
    if (Probe) Probe(mode == 4 ? "showOperateBtn 4" : mode == 5 ? "showOperateBtn 5" : "showOperateBtn", msg);
    if (mode != 4 && mode != 5) return;
    constexpr char proc[] = "showOperateBtn";
    // Cleared before the seat is read, so flashing also stops for another seat's offer or a
    // message with a bad seat; only an offer to seat 0 turns it on again.
    Mod_EngineOper::NeedFlash = false;
    const auto seatRead = LootSeat(proc, msg);
    if (!seatRead) return;
    const int32_t seat = *seatRead;
    PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
    // An answer time of 15 becomes 15000 ms in both total and remaining time. If the field cannot
    // be read, the total, the remainder and the start all keep their earlier values.
    if (const auto t = LootByte(proc, msg, 2)) {
        p.StepTimeTotal = p.StepTimeLeft = int32_t{*t} * 1000;
        p.StepTimeStart = static_cast<int32_t>(platform::sys::timeGetTime());
    }
    if (seat == 0) {
        Mod_EngineOper::NeedFlash = true;
        Mod_EngineOper::FlashTime = 0;
        Mod_EngineOper::FlashStep = 0;
        LootStep(proc, [] { Mod_EngineOper::IsForeground = platform::window::GetForegroundWindow() == frmMain::Handle(); });
        if (auto* f = LootForm(Mod_CreateForm::FormNames.Operate)) {
            const char16_t* yes = mode == 4 ? kLoot : kDouble;
            const char16_t* no = mode == 4 ? kNoLoot : kNoDouble;
            // Button 1 takes the yes and button 3 the no; the middle one is hidden below. TurnTip
            // dresses the same three buttons for a play, so looks and states have to be set afresh
            // for every offer.
            for (int32_t i : {1, 3}) {
                if (!f->Buttons.Holds(i)) continue;
                auto& b = f->Buttons(i);
                // The button's present skin is kept, and "tolmar" serves only when it has none.
                const std::u16string skin = b.SkinName().empty() ? std::u16string(u"tolmar") : b.SkinName();
                // The skin's look carries the word: a caption left from the window's layout would be
                // written over it.
                b.Setcaption(u" ");
                LootStep(proc, [&] { b.CreateFromSkin(skin, i == 1 ? yes : no); });
                b.SetVisible(toolkit::kTrue);
                // A free lead leaves button 3 disabled in state 1 (see PlayOperateBar), so both
                // values are reset here.
                b.SetEnabled(toolkit::kTrue);
                b.SetState(0);
            }
            if (f->Buttons.Holds(2)) {
                f->Buttons(2).SetVisible(toolkit::kFalse);
                f->Buttons(2).SetEnabled(toolkit::kFalse);
            }
            // LootCloseBar compares this tag when the answer arrives; with another tag the bar
            // would stay open.
            f->DxForm().SetTag(mode == 4 ? kLoot : kDouble);
            f->DxForm().SetVisible(toolkit::kTrue);
        }
    }
    LootMarkers(seat);
    // Comes after the step times were stored above. The mode, 4 or 5, goes along as the timer's
    // kind, where TurnTip passes 2.
    LootStep(proc, [seat, mode] { Mod_Function::ShowStepTimer(seat, mode); });
}

void showLootResult(const Fields& msg) {
    if (Probe) Probe("showLootResult", msg);
    constexpr char proc[] = "showLootResult";
    const auto seatRead = LootSeat(proc, msg);
    if (!seatRead) return;
    const int32_t seat = *seatRead;
    // Only 1 counts as looting; 0, 2 or an unreadable field is shown as a refusal.
    const bool looted = LootByte(proc, msg, 1).value_or(0) == 1;
    // Another seat's answer leaves the own choice open.
    if (seat == 0) LootCloseBar(kLoot);
    LootStep(proc, [seat] { Mod_Function::CloseStepTimer(seat); });
    TableInfo& t = TableRecords::MyTableInfo;
    if (looted) {
        // The count stops at 255. A loot by any seat raises it, unlike doubling, where only the
        // own seat's does.
        if (t.DoubleCount < 255) ++t.DoubleCount;
        LootStep(proc, LootMultiple);
    }
    LootSaid(proc, seat, looted ? kLoot : kNoLoot);
}

void showDoubleResult(const Fields& msg) {
    if (Probe) Probe("showDoubleResult", msg);
    constexpr char proc[] = "showDoubleResult";
    const auto seatRead = LootSeat(proc, msg);
    if (!seatRead) return;
    const int32_t seat = *seatRead;
    const bool doubled = LootByte(proc, msg, 1).value_or(0) == 1;
    LootCloseBar(kDouble);
    LootStep(proc, [seat] { Mod_Function::CloseStepTimer(seat); });
    TableInfo& t = TableRecords::MyTableInfo;
    PlayerInfo& p = t.Players[static_cast<size_t>(seat)];
    // -1 stands for true, and a refusal writes 0, so a value left from before does not survive the
    // answer.
    p.IsDouble = doubled ? -1 : 0;
    if (doubled) {
        LootStep(proc, [seat] { Mod_Function::SetPlayerState(seat, 1); });
        // Another seat's doubling marks only that player. If seats 0 and 1 both double, both get
        // IsDouble -1 but DoubleCount rises by one.
        if (seat == 0) {
            if (t.DoubleCount < 255) ++t.DoubleCount;
            LootStep(proc, LootMultiple);
        }
    }
    LootSaid(proc, seat, doubled ? kDouble : kNoDouble);
}

}  // namespace Mod_RecMsg
