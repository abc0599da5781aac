// The rounds lottery: draws earned by rounds played are offered on an eight-slot wheel (2,4);
// a draw (2,5) spins the highlight fast for 2.5 s, slows it step by step onto the server's
// prize, flies a copy of the prize to the display in ten ticks and claims it (2,6). The wheel
// advances in the 100 ms slot; the rounds counter travels in the task messages under id 257.
#include <random>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsIniFile.h"
#include "client/clsInterFace.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

// Runs the lottery from the server's offer to the claimed prize. SortitionInfo stores the draws
// due and the prize ids, and ShowSortition lays them out on the wheel. A click on button 1 just
// sends a request; the reply reaches StartSortitionMsg, which calls StartSortition to fix the
// target slot and start the clocks. UpdateSortition, called repeatedly, then takes the wheel
// through fast spin, slowing, flight and LotteryLand, which sends the claim that GetSortitionGood
// reports on. The phase is not stored as such: it follows from the elapsed time, SortitionSteps
// and SortitionFly.
int16_t SortitionDue = 0, SortitionGoodsCount = 0, SortitionPos = 0, SortitionTarget = 0, SortitionSteps = -1,
        SortitionFly = 0;
// Element 0 is a filler so that prize ids are indexed by slot number, 1 to 8.
std::vector<int32_t> SortitionGoods(1);
int32_t SortitionInterval = 0, SortitionStart = 0, SortitionLastStep = 0;
// Guards the whole animation: while false, UpdateSortition does nothing.
bool SortitionRunning = false;

namespace {

namespace text = platform::text;

constexpr int32_t kSlots = 8;
// The first three are milliseconds: the length of the fast spin, the shortest gap between steps,
// and what each slowing step adds to that gap. kFlightTicks counts moves.
constexpr int32_t kFastPhase = 2500, kFirstInterval = 20, kSlowing = 10, kFlightTicks = 10;

// Seeded from the clock on first use; the "| 1u" keeps the seed from being 0. SeedSortition
// replaces the seed, which makes the starting slot repeatable.
std::minstd_rand& Generator() {
    static std::minstd_rand g(static_cast<uint32_t>(platform::sys::timeGetTime()) | 1u);
    return g;
}

int32_t LotteryNow() { return static_cast<int32_t>(platform::sys::timeGetTime()); }

// Null until the window has been created, so callers test it before use.
Mod_Form::FormRecord* Lottery() {
    const int16_t w = Mod_CreateForm::FormNames.Sortition;
    return w > 0 ? &Mod_Form::Forms(w) : nullptr;
}

toolkit::UI_clsPicture* LotteryPicture(Mod_Form::FormRecord& f, int32_t i) {
    return f.Pictures.UBound() >= i ? &f.Pictures(i) : nullptr;
}

// Accepts null, so the result of LotteryPicture can be passed straight in.
void LotteryShown(toolkit::UI_clsPicture* p, bool shown) {
    if (p) p->SetVisible(shown ? toolkit::kTrue : toolkit::kFalse);
}

// Picture `which` placed `dx`, `dy` off slot `slot`'s top left, shown.
void LotteryPlace(Mod_Form::FormRecord& f, int32_t which, int32_t slot, float dx, float dy) {
    auto* p = LotteryPicture(f, which);
    auto* s = LotteryPicture(f, slot);
    if (!p || !s) return;
    // The offsets are subtracted, so positive values move the picture left and up: for a slot at
    // (100, 50), offsets 3, 3 give (97, 47).
    p->SetLeft(s->Left() - dx);
    p->SetTop(s->Top() - dy);
    p->SetVisible(toolkit::kTrue);
}

void GiftIcon(bool shown) {
    const int16_t self = Mod_CreateForm::FormNames.SelfInfo;
    if (self <= 0 || Mod_Form::Forms(self).Animations.UBound() < 6) return;
    Mod_Form::Forms(self).Animations(6).SetVisible(shown ? toolkit::kTrue : toolkit::kFalse);
}

void CounterText(const std::u16string& caption) {
    const int16_t self = Mod_CreateForm::FormNames.SelfInfo;
    if (self > 0 && Mod_Form::Forms(self).Labels.UBound() >= 13) Mod_Form::Forms(self).Labels(13).Setcaption(caption);
}

// Button 1 and the cue follow the draws due.
void OfferDraws(Mod_Form::FormRecord& f) {
    // Used when the wheel is laid out, after landing and on the claim's reply, so the button
    // disabled during a spin comes back if draws are left.
    const bool due = SortitionDue > 0;
    if (f.Buttons.UBound() >= 1) f.Buttons(1).SetEnabled(due ? toolkit::kTrue : toolkit::kFalse);
    if (f.Animations.UBound() < 1) return;
    auto& cue = f.Animations(1);
    if (due) {
        cue.StartAnimation(1);
        cue.SetIsLoop(toolkit::kTrue);
    }
    cue.SetVisible(due ? toolkit::kTrue : toolkit::kFalse);
}

// The prize entry of draw.ini ("name|picture id"), split; empty when the key is missing.
std::vector<std::u16string> DrawGoods(int64_t key) {
    clsIniFile ini;
    ini.SetINIFileName(text::FromUtf8(Mod_Game::GameIniPath + "draw.ini"));
    const std::u16string value = ini.GetIniKey(u"drawgoods", u"goods" + text::CStr(key));
    return text::Split(value, u"|");
}

void LotteryStep(Mod_Form::FormRecord& f, int32_t now) {
    // Steps through 1 to 8 and round again: 3 becomes 4, 8 becomes 1.
    SortitionPos = static_cast<int16_t>(SortitionPos % kSlots + 1);
    LotteryPlace(f, 11, SortitionPos, 3, 3);
    PlaySoundNew(0, 3, u"\u62bd\u5956", 0, -1, 0, 0, 0, 0, 2);  // 抽奖
    SortitionLastStep = now;
}

void LotteryLand(Mod_Form::FormRecord& f) {
    // Cleared first, so the next UpdateSortition call cannot land and claim a second time.
    SortitionRunning = false;
    SortitionSteps = -1;
    LotteryShown(LotteryPicture(f, 10), false);
    LotteryShown(LotteryPicture(f, 11), false);
    LotteryPlace(f, 12, SortitionTarget, 35, 38);
    // The flying copy has just been hidden; the display now takes over the target slot's picture
    // for good.
    if (auto* display = LotteryPicture(f, 9); display && LotteryPicture(f, SortitionTarget)) {
        const int16_t id = LotteryPicture(f, SortitionTarget)->Goods_Index();
        display->SetGoods_Index(id);
        LoadRewardPicture(*display, id);
    }
    PlaySoundNew(0, 3, u"\u4e2d\u5956", 0, -1, 0, 0, 0, 0, 2);  // 中奖
    SendMsg().SendGetSortition(TableRecords::MyTableInfo.MyUserId);
    OfferDraws(f);
}

}  // namespace

void SeedSortition(uint32_t seed) { Generator().seed(seed); }

void ShowSortition() {
    // The wheel starts at a random slot; the spin carries on from there, so this value has no
    // influence on the prize.
    SortitionPos = static_cast<int16_t>(std::uniform_int_distribution<int>(1, kSlots)(Generator()));
    SortitionRunning = false;
    SortitionSteps = -1;
    if (Mod_CreateForm::FormNames.Sortition <= 0) Mod_CreateForm::Create_Sortition();
    auto* f = Lottery();
    if (!f) return;
    // Every slot is hidden and its prize id cleared first, so a slot skipped below cannot match
    // with an id from an earlier offer.
    for (int32_t i = 1; i <= kSlots; ++i)
        if (auto* p = LotteryPicture(*f, i)) {
            p->SetVisible(toolkit::kFalse);
            p->SetGoods_ID(0);
        }
    LotteryShown(LotteryPicture(*f, 11), false);
    // The wheel is laid out only for exactly eight prizes, which also keeps the index into
    // SortitionGoods in range.
    if (SortitionGoodsCount == kSlots) {
        if (auto* display = LotteryPicture(*f, 9)) display->LoadFromTexture(nullptr, 32, 32, 0, 0);
        LotteryShown(LotteryPicture(*f, 10), false);
        LotteryPlace(*f, 11, SortitionPos, 3, 3);
        LotteryShown(LotteryPicture(*f, 12), false);
        for (int32_t i = 1; i <= kSlots; ++i) {
            auto* p = LotteryPicture(*f, i);
            const std::vector<std::u16string> items = DrawGoods(i);
            if (!p || items.size() != 2) continue;
            platform::sys::Trap("ShowSortition", "Mod_Function", [&] {
                const double id = text::Val(items[1]);
                // The picture id is kept as int16_t. Checking the range before anything is loaded
                // leaves a bad slot hidden, with prize id 0.
                if (id < -32768 || id > 32767) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
                LoadRewardPicture(*p, static_cast<int32_t>(id));
                p->SetGoods_Index(static_cast<int16_t>(id));
                p->SetVisible(toolkit::kTrue);
                // Name and picture come from draw.ini by slot number, but the id is the server's;
                // StartSortition finds the target by it.
                p->SetGoods_ID(SortitionGoods[static_cast<size_t>(i)]);
                p->Settooltiptext(items[0]);
            });
        }
    }
    if (f->Labels.UBound() >= 5) {
        // With SortitionRounds at 10 the labels read 1 and 11.
        f->Labels(3).Setcaption(text::CStr(int64_t{Mod_Game::SortitionRounds} - 9));
        f->Labels(5).Setcaption(text::CStr(int64_t{Mod_Game::SortitionRounds} + 1));
    }
    OfferDraws(*f);
}

void Sortition_ButtonClick(int16_t index) {
    if (index == 1) {
        // The wheel does not move yet: StartSortitionMsg starts it when the server has accepted
        // and named the prize.
        if (SortitionDue > 0) SendMsg().SendStartSortition(TableRecords::MyTableInfo.MyUserId);
    } else if (index == 2) {
        // Closing during a spin claims at once, since LotteryLand will no longer run; clearing the
        // flag below stops the animation and prevents a second claim.
        if (SortitionRunning) SendMsg().SendGetSortition(TableRecords::MyTableInfo.MyUserId);
        SortitionRunning = false;
        if (auto* f = Lottery()) f->DxForm().SetVisible(toolkit::kFalse);
    }
}

void StartSortition(int32_t prizeId) {
    auto* f = Lottery();
    if (!f) return;
    for (int32_t i = 1; i <= kSlots; ++i)
        if (auto* p = LotteryPicture(*f, i); p && p->Goods_ID() == prizeId) {
            SortitionTarget = static_cast<int16_t>(i);
            break;
        }
    if (SortitionTarget == 0) return;
    if (f->Buttons.UBound() >= 1) f->Buttons(1).SetEnabled(toolkit::kFalse);
    if (f->Animations.UBound() >= 1) f->Animations(1).SetVisible(toolkit::kFalse);
    LotteryShown(LotteryPicture(*f, 12), false);
    SortitionStart = SortitionLastStep = LotteryNow();
    // -1 means the braking distance is not worked out yet; UpdateSortition does that when the fast
    // phase ends.
    SortitionSteps = -1;
    SortitionFly = kFlightTicks;
    SortitionRunning = true;
}

// Does at most one step or flight move per call, so the pace also depends on how often it is
// called: gaps shorter than the call period do not slow the wheel.
void UpdateSortition() {
    if (CallProbe) CallProbe("UpdateSortition", {});
    auto* f = Lottery();
    if (!SortitionRunning || !f) return;
    const int32_t now = LotteryNow();
    if (now - SortitionStart < kFastPhase) {
        if (now - SortitionLastStep >= kFirstInterval) LotteryStep(*f, now);
        return;
    }
    if (SortitionSteps == -1) {
        // Worked out once, when the fast phase is over and the position is known. The distance
        // forward is 1 to 8, with 8 when already on the target; below 3 gets an extra round, then
        // everyone gets one more, giving 11 to 18 steps. From 6 to 7: 1, 9, then 17 steps, which
        // end on 7.
        int32_t d = SortitionTarget > SortitionPos ? SortitionTarget - SortitionPos : SortitionTarget + kSlots - SortitionPos;
        if (d < 3) d += kSlots;
        d += kSlots;
        SortitionSteps = static_cast<int16_t>(d);
        SortitionInterval = kFirstInterval;
    }
    if (SortitionSteps != 0) {
        if (now - SortitionLastStep >= SortitionInterval) {
            // The gap grows with each step, 20, 30, 40 and so on, so 17 steps end with a gap of
            // 180.
            SortitionInterval += kSlowing;
            LotteryStep(*f, now);
            --SortitionSteps;
        }
        return;
    }
    if (SortitionFly >= 1) {
        auto* copy = LotteryPicture(*f, 10);
        auto* slot = LotteryPicture(*f, SortitionTarget);
        auto* display = LotteryPicture(*f, 9);
        if (SortitionFly == kFlightTicks) {
            // Back to the short gap, or the flight would crawl at the pace the slowing ended with.
            SortitionInterval = kFirstInterval;
            if (copy && slot) {
                copy->SetLeft(slot->Left());
                copy->SetTop(slot->Top());
                copy->SetGoods_Index(slot->Goods_Index());
                LoadRewardPicture(*copy, slot->Goods_Index());
                copy->SetVisible(toolkit::kTrue);
            }
        }
        if (now - SortitionLastStep >= SortitionInterval) {
            if (copy && slot && display) {
                // Linear path from slot to display as SortitionFly falls from 10 to 1: with the
                // slot at 300 and the display at 100, 10 gives 300, 5 gives 200 and 1 gives 120.
                // LotteryLand covers the rest by hiding the copy and filling the display.
                copy->SetLeft((slot->Left() - display->Left()) * SortitionFly / kFlightTicks + display->Left());
                copy->SetTop((slot->Top() - display->Top()) * SortitionFly / kFlightTicks + display->Top());
            }
            // Counted down even when a picture is missing, so the draw still reaches its claim.
            --SortitionFly;
            SortitionLastStep = now;
        }
        return;
    }
    LotteryLand(*f);
}

// Below the goal the gift icon is hidden; showing it is left to SortitionRoundsReached.
void SortitionRoundsPlayed(int64_t played) {
    CounterText(text::CStr(played) + u"/" + text::CStr(int64_t{Mod_Game::SortitionRounds}));
    if (played < Mod_Game::SortitionRounds) GiftIcon(false);
}

void SortitionRoundsReached() {
    const std::u16string rounds = text::CStr(int64_t{Mod_Game::SortitionRounds});
    CounterText(rounds + u"/" + rounds);
    GiftIcon(true);
}

// Brings the window back to its designed place as it stands; the prizes are laid out by
// ShowSortition, not here.
void OpenSortition() {
    auto& n = Mod_CreateForm::FormNames;
    if (n.Sortition <= 0) Mod_CreateForm::Create_Sortition();
    auto* f = Lottery();
    if (!f) return;
    InterFace().ControlMove(n.Sortition, f->DesignLeft, f->DesignTop);
    f->DxForm().SetVisible(toolkit::kTrue);
    Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{n.Sortition});
}

}  // namespace Mod_Function

namespace Mod_RecMsg {

namespace {

// A missing field, or a number outside the 32-bit range, reads as 0 rather than being clamped:
// 3000000000 gives 0. Fractions are cut off.
int64_t LotteryField(const Fields& msg, size_t i) {
    if (i >= msg.size()) return 0;
    const double v = platform::text::Val(msg[i]);
    return v > -2147483648.0 && v < 2147483648.0 ? static_cast<int64_t>(v) : 0;
}

}  // namespace

void SortitionInfo(const Fields& msg) {
    if (Probe) Probe("SortitionInfo", msg);
    namespace f = Mod_Function;
    f::SortitionDue = static_cast<int16_t>(LotteryField(msg, 0));
    const int64_t n = LotteryField(msg, 1);
    f::SortitionGoods.assign(1, 0);
    // Ids start at field 2, so prize i sits in field i + 1. The loop stops at the announced count
    // or the end of the message, whichever comes first; a short message then gives a count other
    // than 8 and no wheel.
    for (int64_t i = 1; i <= n && static_cast<size_t>(i + 1) < msg.size(); ++i)
        f::SortitionGoods.push_back(static_cast<int32_t>(LotteryField(msg, static_cast<size_t>(i + 1))));
    f::SortitionGoodsCount = static_cast<int16_t>(f::SortitionGoods.size() - 1);
    if (f::SortitionDue > 0) f::ShowSortition();
    f::GiftIcon(true);
}

void StartSortitionMsg(const Fields& msg) {
    if (Probe) Probe("StartSortitionMsg", msg);
    namespace f = Mod_Function;
    // A non-zero first field ends the handling here, so a refused draw costs nothing: the draws
    // due and the rounds stay as they are.
    if (LotteryField(msg, 0) != 0 || Mod_CreateForm::FormNames.Sortition <= 0) return;
    auto& w = Mod_Form::Forms(Mod_CreateForm::FormNames.Sortition);
    if (w.Buttons.UBound() >= 1) w.Buttons(1).SetEnabled(toolkit::kFalse);
    if (w.Animations.UBound() >= 1) w.Animations(1).SetVisible(toolkit::kFalse);
    f::StartSortition(static_cast<int32_t>(LotteryField(msg, 1)));
    // The draw is used up on the server's acceptance, not on the click or the landing, so
    // OfferDraws already sees the new number when the wheel stops.
    --f::SortitionDue;
    if (f::SortitionDue <= 0) f::GiftIcon(false);
    // Each accepted draw raises the goal by one and restarts the counter: from 10 it shows "0/11".
    ++Mod_Game::SortitionRounds;
    f::CounterText(u"0/" + platform::text::CStr(int64_t{Mod_Game::SortitionRounds}));
}

void GetSortitionGood(const Fields& msg) {
    if (Probe) Probe("GetSortitionGood", msg);
    namespace f = Mod_Function;
    if (LotteryField(msg, 0) == 0) {
        // The second field is the number of the draw.ini entry; without a complete entry no
        // message is shown.
        const std::vector<std::u16string> items = f::DrawGoods(LotteryField(msg, 1));
        if (items.size() == 2) f::ShowGameMsg(u"\u606d\u559c\u60a8\u83b7\u5f97" + items[0]);  // 恭喜您获得
    } else {
        f::ShowGameMsg(u"\u62bd\u5956\u5931\u8d25");  // 抽奖失败
    }
    auto* w = f::Lottery();
    if (!w) return;
    f::OfferDraws(*w);
    if (f::SortitionDue <= 0) {
        f::GiftIcon(false);
        f::SetGameMsgTag(u"\u62bd\u5956");  // 抽奖
    }
}

}  // namespace Mod_RecMsg
