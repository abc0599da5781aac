// The turn timer on the seat panels: the count-down of the seat that has to act (call, step
// time, round-time reserve, loot, double), advanced by the 100 ms slot. It only displays; the
// game server decides what happens when a time runs out.
#include <cmath>
#include <initializer_list>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;
constexpr char kStepTimerModule[] = "Mod_Function";

void StepTimerCalled(std::string_view name, std::initializer_list<int64_t> numbers) {
    if (!CallProbe) return;
    std::vector<std::u16string> f;
    for (int64_t n : numbers) f.push_back(text::CStr(n));
    CallProbe(name, f);
}

// The panel window of a seat: 0 own, 1 right, 2 left; 0 for any other seat or a panel not built.
int16_t StepTimerPanel(int32_t seat) {
    const auto& n = Mod_CreateForm::FormNames;
    const int16_t form = seat == 0 ? n.SelfInfo : seat == 1 ? n.RightPlayerInfo : seat == 2 ? n.LeftPlayerInfo : 0;
    return form > 0 && form <= Mod_Form::FormCount() ? form : 0;
}

// The panel's controls the timer uses; each is touched only when the panel holds it.
struct TimerControls {
    Mod_Form::FormRecord& f;
    void Count(std::u16string_view t) { if (f.Labels.Holds(7)) f.Labels(7).Setcaption(t); }
    void CountColour(uint32_t c) { if (f.Labels.Holds(7)) f.Labels(7).Setcolor(c); }
    void CountVisible(int16_t v) { if (f.Labels.Holds(7)) f.Labels(7).SetVisible(v); }
    void Caption(std::u16string_view t, int16_t v) {
        if (!f.Labels.Holds(8)) return;
        f.Labels(8).Setcaption(t);
        f.Labels(8).SetVisible(v);
    }
    void Clock(int16_t v) {
        if (f.Pictures.Holds(9)) f.Pictures(9).SetVisible(v);
        if (f.Animations.Holds(3)) f.Animations(3).SetVisible(v);
    }
    std::u16string Stamp() const { return f.Animations.Holds(1) ? f.Animations(1).Tag() : u""; }
    void SetStamp(std::u16string_view t) { if (f.Animations.Holds(1)) f.Animations(1).SetTag(t); }
};

int32_t StepTimerNow() { return static_cast<int32_t>(platform::sys::timeGetTime()); }

// Milliseconds since the stamp `start`, counted on the clock's 32 bits (right across its wrap).
uint32_t StepTimerSince(int64_t start) { return platform::sys::timeGetTime() - static_cast<uint32_t>(start); }

// The time left of a count-down started at `start` for `total` ms, never below 0.
int32_t StepTimerLeft(int32_t total, int32_t start) {
    const int64_t left = static_cast<int64_t>(total) - StepTimerSince(start);
    return left < 0 ? 0 : static_cast<int32_t>(left);
}

// "步时", "局时", "叫分", "抢地主", "加倍".
constexpr char16_t kStepCaption[] = u"\u6b65\u65f6";
constexpr char16_t kReserveCaption[] = u"\u5c40\u65f6";
constexpr char16_t kCallCaption[] = u"\u53eb\u5206";
constexpr char16_t kLootCaption[] = u"\u62a2\u5730\u4e3b";
constexpr char16_t kDoubleCaption[] = u"\u52a0\u500d";
constexpr char16_t kTickSound[] = u"\u8bfb\u79d2";  // 读秒

// The own seat's tick while five seconds or less are shown: at most once per 1000 ms.
void TickRule(TimerControls& c, int32_t seat, int32_t leftMs) {
    if (seat != 0 || text::RoundHalfEven(leftMs / 1000.0) > 5) return;
    const std::u16string stamp = c.Stamp();
    const int64_t last = text::ValWhole(stamp);
    if (stamp.empty() || last == 0 || StepTimerSince(last) >= 1000) {
        c.SetStamp(text::CStr(int64_t{StepTimerNow()}));
        PlaySoundNew(0, 3, kTickSound, 0, 0, 0, 0, 0, 0, 0);
    }
}

void AdvancePanel(int32_t panelSeat) {
    const int16_t form = StepTimerPanel(panelSeat);
    if (form == 0) return;
    TimerControls c{Mod_Form::Forms(form)};
    if (!c.f.DxForm().Visible() || c.f.DxForm().Tag().empty()) return;
    const std::u16string tag = c.f.DxForm().Tag();
    const size_t cut = tag.find(u'_');
    const double seatValue = text::RoundHalfEven(text::Val(std::u16string_view(tag).substr(0, cut)));
    const double kindValue = cut == std::u16string::npos ? 0 : text::Val(std::u16string_view(tag).substr(cut + 1));
    const int kind = kindValue >= 1 && kindValue <= 5 ? static_cast<int>(kindValue) : 0;
    if (kind == 0) return;
    TableInfo& t = TableRecords::MyTableInfo;
    if (kind == 1) {
        if (t.CallSeat == 0 || t.TableState != TableStateBidding) return;
        if (t.CallTimeLeft > 0) {
            t.CallTimeLeft = StepTimerLeft(t.CallTimeTotal, t.CallStartTime);
            c.Caption(kCallCaption, toolkit::kTrue);
            c.Count(SecondToBreakTime(t.CallTimeLeft));
        } else {
            CloseStepTimer(panelSeat);
        }
        return;
    }
    // Kinds 2 to 5 read the seat named in the tag; a seat outside 0..2 is logged and skipped.
    if (seatValue < 0 || seatValue > 2) {
        platform::sys::Trap("UpdateStepTimer", kStepTimerModule, [] {
            throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
        });
        return;
    }
    const int32_t seat = static_cast<int32_t>(seatValue);
    PlayerInfo& p = t.Players[static_cast<size_t>(seat)];
    switch (kind) {
    case 2:
        if (p.StepTimeLeft > 0) {
            p.StepTimeLeft = StepTimerLeft(p.StepTimeTotal, p.StepTimeStart);
            c.Count(SecondToBreakTime(p.StepTimeLeft));
            c.Caption(kStepCaption, toolkit::kTrue);
            TickRule(c, seat, p.StepTimeLeft);
        } else if (p.GameTimeLeft > 0) {
            c.f.DxForm().SetTag(text::CStr(int64_t{seat}) + u"_3");
            c.CountColour(kStepTimerRed);
            p.GameTimeStart = StepTimerNow();
            c.Caption(kReserveCaption, toolkit::kTrue);
        } else {
            CloseStepTimer(panelSeat);
        }
        break;
    case 3:
        if (p.GameTimeLeft > 0) {
            p.GameTimeLeft = StepTimerLeft(p.GameTimeTotal, p.GameTimeStart);
            c.Count(SecondToBreakTime(p.GameTimeLeft));
            c.Caption(kReserveCaption, toolkit::kTrue);
            TickRule(c, seat, p.GameTimeLeft);
        } else {
            CloseStepTimer(panelSeat);
        }
        break;
    default:  // 4 loot, 5 double: stay at 0 until a message stops them
        p.StepTimeLeft = StepTimerLeft(p.StepTimeTotal, p.StepTimeStart);
        c.Count(SecondToBreakTime(p.StepTimeLeft));
        c.Caption(kind == 4 ? kLootCaption : kDoubleCaption, toolkit::kTrue);
        TickRule(c, seat, p.StepTimeLeft);
        break;
    }
}

}  // namespace

std::u16string SecondToBreakTime(int32_t ms) {
    const double seconds = text::RoundHalfEven(static_cast<double>(ms) / 1000.0);
    return SecondToBreakTime(static_cast<int32_t>(seconds < 0 ? 0 : seconds), false);
}

void ShowStepTimer(int32_t id, uint8_t state) {
    StepTimerCalled("ShowStepTimer", {id, state});
    if (Mod_CreateForm::FormNames.SelfInfo <= 0) return;
    const int16_t form = StepTimerPanel(id);
    if (form == 0) return;
    TimerControls c{Mod_Form::Forms(form)};
    c.f.DxForm().SetTag(text::CStr(int64_t{id}) + u"_" + text::CStr(int64_t{state}));
    const TableInfo& t = TableRecords::MyTableInfo;
    if (state == 1) {
        if (t.CallSeat == 0) {
            CloseStepTimer(0);
            return;
        }
        c.Count(SecondToBreakTime(t.CallTimeLeft));
        c.CountColour(kStepTimerOrange);
        c.CountVisible(toolkit::kTrue);
        c.Clock(toolkit::kTrue);
        c.Caption(u"", toolkit::kFalse);
    } else if (state == 2 || state == 4 || state == 5) {
        c.Count(SecondToBreakTime(t.Players[static_cast<size_t>(id)].StepTimeTotal));
        c.CountColour(kStepTimerOrange);
        c.CountVisible(toolkit::kTrue);
        c.Clock(toolkit::kTrue);
    }
}

void UpdateStepTimer() {
    StepTimerCalled("UpdateStepTimer", {});
    if (Mod_CreateForm::FormNames.SelfInfo <= 0) return;
    for (int32_t seat = 0; seat < kSeatCount; ++seat) AdvancePanel(seat);
}

void CloseStepTimer(int32_t id) {
    StepTimerCalled("CloseStepTimer", {id});
    if (Mod_CreateForm::FormNames.SelfInfo <= 0) return;
    const int16_t form = StepTimerPanel(id);
    if (form == 0) return;
    TimerControls c{Mod_Form::Forms(form)};
    c.f.DxForm().SetTag(u"");
    c.Count(u"");
    c.SetStamp(u"");
    c.CountColour(kStepTimerOrange);
    c.CountVisible(toolkit::kFalse);
    c.Clock(toolkit::kFalse);
    c.Caption(u"", toolkit::kFalse);
}

}  // namespace Mod_Function
