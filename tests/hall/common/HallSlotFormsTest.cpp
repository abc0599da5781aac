// The frame loop's work slots on the hall's windows: the prize-pool reveal swaps the digits'
// animations in for their pictures, the download question times out after 10000 ms, and the
// gold label and the notice window's tag reach their forms.
#include <gtest/gtest.h>

#include "hall/HallServices.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Room.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "tests/toolkit/controls/ControlsFixture.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;

// Calls the frame loop's timer functions by hand under a test clock and checks what they change on
// bare windows. A case makes a window with NewWindow, stores its number in Mod_EngineOper, sets a
// start time, advances the clock and runs the slot. The last case calls the default services
// directly, with no timer involved.
class HallSlotForms : public toolkit::test::ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        InitFormTable();
        eo::ResetLoopState();
        Mod_Room::ResetSession();
        ResetServices();
        // Starts well above zero, so that Now() - 5000 does not wrap around in unsigned arithmetic
        // and no start time equals 0, the value of a finished reveal.
        clock_ = std::make_unique<platform::sys::TestClock>(300000);
    }
    void TearDown() override {
        clock_.reset();
        ResetServices();
        eo::ResetLoopState();
        InitFormTable();
        ControlsFixture::TearDown();
    }
    static int16_t NewWindow(int animations, int pictures, int labels, int buttons) {
        CreateForm(FrameFiles{}, 0);
        FormRecord& f = Forms(FormCount());
        // Index 1 is animation number 2, the only one shown at first; the reveal has to hide it.
        for (int i = 0; i < animations; ++i) f.Animations.Grow().SetVisible(i == 1 ? -1 : 0);
        for (int i = 0; i < pictures; ++i) f.Pictures.Grow().SetVisible(-1);
        for (int i = 0; i < labels; ++i) f.Labels.Grow();
        for (int i = 0; i < buttons; ++i) f.Buttons.Grow();
        return FormCount();
    }
    uint32_t Now() const { return platform::sys::timeGetTime(); }
    std::unique_ptr<platform::sys::TestClock> clock_;
};

TEST_F(HallSlotForms, PrizePoolRevealSwapsDigitAnimationsForPictures) {
    eo::RoomForm = NewWindow(16, 38, 0, 0);
    FormRecord& f = Forms(eo::RoomForm);
    eo::PrizeRevealTime = Now();
    eo::PrizeDigitCount = 4;
    clock_->Advance(3000);
    // Puts the slot's last run 5000 ms back, so the slot is due and only the reveal's own limit
    // decides.
    eo::SecondSlotTime = Now() - 5000;
    eo::OneSecondsTimer();
    EXPECT_EQ(eo::PrizeRevealTime, Now() - 3000);  // never at exactly 3000 ms
    EXPECT_EQ(f.Animations(2).Visible(), -1);
    clock_->Advance(1);
    eo::SecondSlotTime = Now() - 5000;
    eo::OneSecondsTimer();
    EXPECT_EQ(eo::PrizeRevealTime, 0u);
    EXPECT_EQ(eo::PrizeStep, 1);
    EXPECT_EQ(eo::PrizeStepTime, Now());
    EXPECT_EQ(f.Animations(2).Visible(), 0);
    // Digits 1..4 from the right: animations 15, 14, 12, 11 shown; pictures 38, 37, 35, 34 hidden.
    for (int a : {15, 14, 12, 11}) EXPECT_NE(f.Animations(a).Visible(), 0) << a;
    // Animation 13 and picture 36 lie between the second and third digit and are not part of the
    // number, so the swap passes over them.
    EXPECT_EQ(f.Animations(13).Visible(), 0);
    for (int p : {38, 37, 35, 34}) EXPECT_EQ(f.Pictures(p).Visible(), 0) << p;
    EXPECT_NE(f.Pictures(36).Visible(), 0);
}

TEST_F(HallSlotForms, DownloadQuestionTimesOutAfterTenSeconds) {
    eo::loadDownQueryForm = NewWindow(0, 0, 0, 3);
    FormRecord& f = Forms(eo::loadDownQueryForm);
    f.DxForm().SetVisible(-1);
    std::vector<int16_t> clicks;
    Services().loadDownQuery_ButtonClick = [&](int16_t b) { clicks.push_back(b); };
    // Button 1's tag holds the time the question was shown. Empty or "0" means no time is running,
    // so even 20000 ms bring no answer.
    for (const char16_t* tag : {u"", u"0"}) {
        f.Buttons(1).SetTag(tag);
        clock_->Advance(20000);
        eo::HundredMillisecondTimer();
    }
    EXPECT_TRUE(clicks.empty());
    const uint32_t shown = Now();
    f.Buttons(1).SetTag(platform::text::FromUtf8(std::to_string(shown)));
    clock_->Advance(9999);
    eo::HundredMillisecondTimer();
    EXPECT_TRUE(clicks.empty());
    // Brings the total to 10100 ms. One more millisecond would reach the limit, but the slot has
    // just run and would not be due again.
    clock_->Advance(101);
    eo::HundredMillisecondTimer();
    // The timeout answers as a click on button 3, and does so once.
    EXPECT_EQ(clicks, std::vector<int16_t>{3});
}

TEST_F(HallSlotForms, GoldLabelAndNoticeTagReachTheirForms) {
    // Needs 22 labels, because the gold amount goes to label 22.
    eo::RoomForm = NewWindow(0, 0, 22, 0);
    eo::RoomMsgForm = NewWindow(0, 0, 0, 0);
    Services().ShowGoldLabel(u"1500");
    Services().SetRoomMsgTag(u"\u88ab\u6324\u4e0b\u7ebf");
    EXPECT_EQ(Forms(eo::RoomForm).Labels(22).caption(), u"1500");
    EXPECT_EQ(Forms(eo::RoomMsgForm).DxForm().Tag(), u"\u88ab\u6324\u4e0b\u7ebf");
}

}  // namespace
