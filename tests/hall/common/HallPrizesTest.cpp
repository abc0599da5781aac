// The lucky draw and the rose-petal task on the built window set: the draw state opening the
// draw window, button 1 held until its reply, the run, slow-down, flight and end of the
// animation driven by the 100 ms slot's procedure on the test clock, closing mid-run, the prize
// texts; the rose counters of the donation replies, the rose number and the day's limits, and
// the rose tile asking once. Requests go to the hall-server test peer.
#include <gtest/gtest.h>

#include "hall/Mod_CreateForm.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/Mod_RoomRose.h"
#include "tests/hall/common/HallLeavingFixture.h"

namespace {

namespace eo = Mod_EngineOper;
using Fields = std::vector<std::u16string>;

// Feeds server replies straight into the handlers as string fields, then reads the outcome from
// window controls, myinfo and the recorded sounds and notices; what the client sends is counted at
// the peer after Flush. A draw goes in a set order: CheckMsg fills the slots and the starting
// position, StartCheckPrize names the prize, repeated UpdateCheckPrize calls move the highlight,
// and GetCheckPrize reports the result. The tests step the clock and make those calls themselves,
// so they can assert exact times. The rose tests work through control tags and the Mod_Events
// counters, which carry state from a click to its reply.
class HallDraw : public hall_test::HallLeavingFixture {
protected:
    // `count` is the number of prize ids the message promises and `carried` the number it really
    // holds, so a test can make the two disagree. The ids are 1, 2, 3 and so on, which makes an id
    // equal to its slot number.
    static Fields DrawState(int left, int count, int carried) {
        Fields f{u"1", u"5", Num(left), u"77", Num(count)};
        for (int i = 1; i <= carried; ++i) f.push_back(Num(i));
        return f;
    }
    Mod_Form::FormRecord& Draw() { return Window(eo::RoomCheckForm); }
    toolkit::UI_clsPicture& Pic(int i) { return Draw().Pictures(i); }
    // The 100 ms slot's calls until the draw stops running (bounded); the clock steps `ms`.
    int RunDraw(uint32_t ms = 100) {
        int calls = 0;
        while (Mod_Room::CheckState().running != 0 && calls < 200) {
            clock_->Advance(ms);
            Mod_Room::UpdateCheckPrize();
            ++calls;
        }
        return calls;
    }
    // Counts over everything recorded so far, so a caller must clear sounds_ first or compare with
    // an earlier count.
    int Moves() const {
        int n = 0;
        for (const auto& s : sounds_) n += s == u"抽奖";
        return n;
    }
};

TEST_F(HallDraw, TheDrawStateOpensTheWindowOnlyWithDrawsAndFillsEightSlots) {
    Mod_Room::CheckMsg(DrawState(0, 8, 8));
    EXPECT_EQ(Draw().DxForm().Visible(), 0);
    // The figures are stored even though no draws are left and the window stays closed.
    EXPECT_EQ(myinfo.drawNum, 5);
    EXPECT_EQ(myinfo.drawValue, 77);

    // Must be set before CheckMsg, which chooses the starting slot. Of eight slots, 0.3 lies 2.4
    // slots in, which is the third; the 0.0 used further down gives slot 1.
    uniform_ = 0.3;  // slot 3
    Mod_Room::CheckMsg(DrawState(2, 8, 8));
    ASSERT_NE(Draw().DxForm().Visible(), 0);
    EXPECT_EQ(Draw().Labels(3).caption(), u"5");
    EXPECT_EQ(Draw().Labels(5).caption(), u"2");
    EXPECT_NE(Draw().Buttons(1).Enabled(), 0);
    EXPECT_NE(Draw().Animations(1).Visible(), 0);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(Pic(i).Goods_ID(), i) << i;
        EXPECT_NE(Pic(i).Visible(), 0) << i;
        EXPECT_EQ(Pic(i).Goods_Index(), 279 + i) << i;
    }
    EXPECT_EQ(Pic(3).tooltiptext(), u"香烟");
    // Picture 11 is the highlight: it sits 3 units left of and above the slot it marks.
    EXPECT_EQ(Pic(11).Left(), Pic(3).Left() - 3);
    EXPECT_EQ(Pic(11).Top(), Pic(3).Top() - 3);
    EXPECT_EQ(eo::SelectedControlKey, u"Form" + Num(eo::RoomCheckForm));

    // Another count than 8: no slots, no highlight. A count promising more ids than came takes
    // those that came.
    Mod_Room::CheckMsg(DrawState(2, 8, 5));
    EXPECT_EQ(myinfo.drawGoodsCount, 5);
    // Five ids make six elements because index 0 is unused and the ids start at index 1.
    EXPECT_EQ(myinfo.drawGoods.size(), 6u);
    EXPECT_EQ(myinfo.drawGoods[5], 5);
    EXPECT_EQ(Pic(1).Visible(), 0);
    EXPECT_EQ(Pic(11).Visible(), 0);
}

TEST_F(HallDraw, ButtonOneAsksOnceUntilTheReply) {
    Mod_Room::CheckMsg(DrawState(2, 8, 8));
    Mod_Room::RoomCheck_ButtonClick(1);
    // The second click comes before any reply, so the single request counted below shows that it
    // sent nothing.
    Mod_Room::RoomCheck_ButtonClick(1);
    EXPECT_EQ(Draw().Buttons(1).Enabled(), 0);
    Flush();
    EXPECT_EQ(Requests(11).size(), 1u);
    // A failed draw frees the button again.
    Mod_Room::StartCheckPrize({u"1", u"0"});
    EXPECT_NE(Draw().Buttons(1).Enabled(), 0);
    Mod_Room::RoomCheck_ButtonClick(1);
    Flush();
    EXPECT_EQ(Requests(11).size(), 2u);
    // The first field is the result code, 0 for success, and the second the prize id. Success uses
    // up a draw at once, taking drawsLeft from 2 to 1 before the animation has finished.
    Mod_Room::StartCheckPrize({u"0", u"4"});
    EXPECT_NE(Mod_Room::CheckState().running, 0);
    EXPECT_EQ(myinfo.drawsLeft, 1);
    EXPECT_EQ(Draw().Labels(5).caption(), u"1");
}

TEST_F(HallDraw, TheRunSlowsOntoThePrizeInSixteenToEighteenOrElevenSteps) {
    struct Case {
        // The slow steps cover the distance from slot 1 to the target plus whole laps of eight:
        // targets 1 to 3 take two laps (0, 1 or 2 + 16), while target 4 takes one (3 + 8 = 11).
        int target, slowSteps;
    };
    // The run moves once a 100 ms pass for 2500 ms: 24 moves bring slot 1 back to slot 1.
    for (const Case& c : {Case{1, 16}, Case{2, 17}, Case{3, 18}, Case{4, 11}}) {
        SCOPED_TRACE(c.target);
        // Moves() is compared with absolute numbers below, so sounds from the previous case must
        // go.
        sounds_.clear();
        uniform_ = 0.0;
        Mod_Room::CheckMsg(DrawState(3, 8, 8));
        const uint32_t start = platform::sys::timeGetTime();
        Mod_Room::StartCheckPrize({u"0", Num(c.target)});
        ASSERT_EQ(Mod_Room::CheckState().targetSlot, c.target);
        int calls = 0;
        // slowStepsLeft is -1 until the slowing starts, then counts down to 0 at the prize. The
        // call bound ends the loop if that never happens.
        while (Mod_Room::CheckState().slowStepsLeft == -1 && calls++ < 100) {
            clock_->Advance(100);
            Mod_Room::UpdateCheckPrize();
        }
        EXPECT_EQ(platform::sys::timeGetTime() - start, 2500u);
        EXPECT_EQ(Moves(), 25);  // 24 in the run, the first slow step
        // One less than the total, because the call that ends the run also takes the first slow
        // step.
        EXPECT_EQ(Mod_Room::CheckState().slowStepsLeft, c.slowSteps - 1);
        while (Mod_Room::CheckState().slowStepsLeft != 0 && calls++ < 200) {
            clock_->Advance(100);
            Mod_Room::UpdateCheckPrize();
        }
        EXPECT_EQ(Moves(), 24 + c.slowSteps);
        EXPECT_EQ(Mod_Room::CheckState().currentSlot, c.target);
        EXPECT_EQ(Pic(11).Left(), Pic(c.target).Left() - 3);
        // Plays the flight to its end, so that the next case starts from an idle draw.
        RunDraw();
        myinfo.drawsLeft = 3;
    }
}

TEST_F(HallDraw, SlowStepsWaitTwentyMillisecondsMoreEachAndThePrizeFliesThenIsTaken) {
    uniform_ = 0.0;
    Mod_Room::CheckMsg(DrawState(1, 8, 8));
    Mod_Room::StartCheckPrize({u"0", u"2"});
    // Stepped every 10 ms: the run moves every 20 ms, the slow steps wait 30, 40, 50 ... ms.
    std::vector<uint32_t> slowGaps;
    uint32_t last = 0;
    int moves = Moves();
    for (int i = 0; i < 2000 && Mod_Room::CheckState().slowStepsLeft != 0; ++i) {
        // Steps of 10 ms are fine enough to measure the waits exactly, since the expected ones are
        // all multiples of 10.
        clock_->Advance(10);
        Mod_Room::UpdateCheckPrize();
        if (Moves() != moves && Mod_Room::CheckState().slowStepsLeft != -1) {
            const uint32_t now = platform::sys::timeGetTime();
            // `last` is 0 at the first slow step, which has no earlier one to measure from and
            // only sets the starting time.
            if (last) slowGaps.push_back(now - last);
            last = now;
        }
        moves = Moves();
    }
    ASSERT_GE(slowGaps.size(), 3u);
    EXPECT_EQ(slowGaps[0], 30u);
    EXPECT_EQ(slowGaps[1], 40u);
    // The n-th gap is 20 + 10n ms, so the first is 30, the second 40, and the last follows from
    // how many were recorded.
    EXPECT_EQ(slowGaps.back(), 20u + 10u * static_cast<uint32_t>(slowGaps.size()));
    // The flight: ten moves from the slot towards the prize display.
    const float slotLeft = Pic(2).Left(), displayLeft = Pic(9).Left();
    clock_->Advance(20);
    Mod_Room::UpdateCheckPrize();
    EXPECT_NE(Pic(10).Visible(), 0);
    EXPECT_EQ(Pic(10).Left(), slotLeft);  // f = 10
    clock_->Advance(20);
    Mod_Room::UpdateCheckPrize();
    // One move later, nine tenths of the way is still to go. With the slot at 100 and the display
    // at 200, that would be (100 - 200) * 9 / 10 + 200 = 110.
    EXPECT_NEAR(Pic(10).Left(), (slotLeft - displayLeft) * 9 / 10 + displayLeft, 0.5);
    RunDraw(20);
    EXPECT_EQ(Pic(10).Visible(), 0);
    EXPECT_EQ(Pic(11).Visible(), 0);
    EXPECT_EQ(Pic(12).Left(), Pic(2).Left() - 35);
    EXPECT_EQ(Pic(12).Top(), Pic(2).Top() - 38);
    // The display takes over the picture index of the won slot: 279 + 2 = 281.
    EXPECT_EQ(Pic(9).Goods_Index(), 281);
    EXPECT_EQ(sounds_.back(), u"中奖");
    EXPECT_EQ(Draw().Buttons(1).Enabled(), 0);  // the last draw
    Flush();
    // The end of the flight sends the request to take the prize by itself, without another click.
    EXPECT_EQ(Requests(12).size(), 1u);
    Mod_Room::GetCheckPrize({u"0", u"2"});
    EXPECT_EQ(notices_, (std::vector<std::u16string>{u"恭喜您获得金币500", u"Tag:抽奖"}));
}

TEST_F(HallDraw, ClosingMidRunTakesThePrizeAndAFailedTakeSaysSo) {
    Mod_Room::CheckMsg(DrawState(2, 8, 8));
    Mod_Room::StartCheckPrize({u"0", u"5"});
    clock_->Advance(300);
    Mod_Room::UpdateCheckPrize();
    // Button 2 closes the window. In mid-run it also stops the draw and sends the take request at
    // once, so a prize already drawn is still claimed.
    Mod_Room::RoomCheck_ButtonClick(2);
    EXPECT_EQ(Draw().DxForm().Visible(), 0);
    EXPECT_EQ(Mod_Room::CheckState().running, 0);
    Flush();
    EXPECT_EQ(Requests(12).size(), 1u);
    Mod_Room::GetCheckPrize({u"0", u"9"});  // an entry that does not split: no text
    Mod_Room::GetCheckPrize({u"3", u"0"});
    // The whole list is compared, which also shows that the reply with entry 9 added no notice.
    EXPECT_EQ(notices_, (std::vector<std::u16string>{u"抽奖失败"}));
    // Closed while idle: nothing is sent.
    Mod_Room::RoomCheck_ButtonClick(2);
    Flush();
    EXPECT_EQ(Requests(12).size(), 1u);
    // A prize no slot holds uses the draw up without a run.
    Mod_Room::CheckMsg(DrawState(2, 8, 8));
    Mod_Room::StartCheckPrize({u"0", u"99"});
    EXPECT_EQ(Mod_Room::CheckState().running, 0);
    EXPECT_EQ(myinfo.drawsLeft, 1);
}

TEST_F(HallDraw, PictureSevenOpensAndClosesTheWindow) {
    myinfo.drawsLeft = 0;
    // Unlike CheckMsg, the picture opens the window even with no draws left, but with the draw
    // button disabled and the animation hidden.
    Mod_Room::CheckPictureClick();
    EXPECT_NE(Draw().DxForm().Visible(), 0);
    EXPECT_EQ(Draw().Buttons(1).Enabled(), 0);
    EXPECT_EQ(Draw().Animations(1).Visible(), 0);
    Mod_Room::CheckPictureClick();
    EXPECT_EQ(Draw().DxForm().Visible(), 0);
}

// ---- the rose task

class HallRose : public hall_test::HallLeavingFixture {
protected:
    Mod_Form::FormRecord& Rose() { return Window(eo::RoseContributeForm); }
};

TEST_F(HallRose, TheTileAsksForTheLimitsOnceAndTheReplyShowsTheWindow) {
    Mod_Events::RoseTotalNum = 1000;
    Mod_Events::RosePetals = 35;
    Mod_Room::RoseTaskClick(11);
    ASSERT_GT(eo::RoseContributeForm, 0);
    EXPECT_EQ(Rose().DxForm().Visible(), 0);
    // Tag "1" marks the limits as asked for. The next click finds it and shows the window instead
    // of sending a second request.
    EXPECT_EQ(Rose().DxForm().Tag(), u"1");
    EXPECT_EQ(Rose().Labels(3).caption(), u"1000");
    EXPECT_EQ(Rose().Labels(5).caption(), u"5/999");
    EXPECT_EQ(Rose().Pictures(1).text(), u"35");
    Mod_Room::RoseTaskClick(11);  // asked already: shown at once
    EXPECT_NE(Rose().DxForm().Visible(), 0);
    Rose().DxForm().SetVisible(0);
    Flush();
    EXPECT_EQ(Requests(18).size(), 1u);

    // Puts the window back to hidden and waiting, the state in which a reply has to show it.
    Rose().DxForm().SetTag(u"1");
    Mod_Room::GetLimitRoseNum({u"0", u"30", u"195"});
    EXPECT_NE(Rose().DxForm().Visible(), 0);
    EXPECT_EQ(Rose().DxForm().Tag(), u"30");
    // The reply gives what may still be donated, 30, and the amount given is worked out from the
    // limit: 200 - 30 = 170. The third field, 195, is the task's progress.
    EXPECT_EQ(Mod_Events::RoseGivenToday, 170);
    EXPECT_EQ(Rose().Labels(7).caption(), u"170/200");
    EXPECT_EQ(Rose().Labels(9).caption(), u"195/200");

    // The day's donations at the limit: the window opens at once, without asking.
    Rose().DxForm().SetVisible(0);
    // With the tag cleared the limits no longer count as asked for, so only the reached limit of
    // 200 can keep the click from sending a request.
    Rose().DxForm().SetTag(u"");
    Mod_Events::RoseGivenToday = 200;
    Mod_Room::RoseTaskClick(11);
    EXPECT_NE(Rose().DxForm().Visible(), 0);
    Flush();
    EXPECT_EQ(Requests(18).size(), 1u);
}

TEST_F(HallRose, DonationsCountOnAndEachResultHasItsText) {
    Mod_CreateForm::create_RoseContribute();
    Rose().DxForm().SetVisible(-1);
    struct Case {
        int16_t progress;
        std::u16string code, sub;
        int16_t progressAfter;
        std::u16string text;
    };
    // With 10 petals donated, progress wraps only above 200: 195 + 10 = 205 becomes 5, while 190 +
    // 10 stays at 200. Code 3 gets the general error text, and sub-code 6 is accepted without a
    // notice.
    const Case cases[] = {
        {195, u"0", u"0", 5, u"捐献成功!"},
        {190, u"0", u"0", 200, u"捐献成功!"},
        {10, u"0", u"3", 20, u"任务完成，财神降临！"},
        {10, u"0", u"6", 20, u""},
        {10, u"1", u"0", 10, u"道具ID错误"},
        {10, u"2", u"0", 10, u"捐献数目超过您拥有的玫瑰花瓣数目"},
        {10, u"4", u"0", 10, u"您今天捐献数目已达到最大值"},
        {10, u"8", u"0", 10, u"数据库操作失败"},
        {10, u"3", u"0", 10, u"服务器返回异常错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.code + u"/" + c.sub));
        notices_.clear();
        Mod_Events::RoseTaskProgress = c.progress;
        Mod_Events::RoseGivenToday = 50;
        Mod_Events::RoseLeftToday = 150;
        // Disabled beforehand, so the check after the reply shows that refusals free the button
        // too.
        Rose().Buttons(4).SetEnabled(0);
        // The reply does not repeat the quantity; the handler takes it from this tag. An accepted
        // donation of 10 moves the day's figures from 50 and 150 to 60 and 140.
        Rose().Buttons(4).SetTag(u"10");
        Mod_Room::RevRoseContribute({c.code, c.sub});
        EXPECT_NE(Rose().Buttons(4).Enabled(), 0);
        EXPECT_EQ(Mod_Events::RoseTaskProgress, c.progressAfter);
        const bool accepted = c.code == u"0";
        EXPECT_EQ(Mod_Events::RoseGivenToday, accepted ? 60 : 50);
        EXPECT_EQ(Mod_Events::RoseLeftToday, accepted ? 140 : 150);
        if (accepted) {
            EXPECT_EQ(Rose().Labels(9).caption(), Num(c.progressAfter) + u"/200");
        }
        EXPECT_EQ(notices_, c.text.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.text});
    }
    Mod_Room::ChangeRoseNum({u"1000"});
    EXPECT_EQ(Mod_Events::RoseTotalNum, 1000);
    EXPECT_EQ(Rose().Labels(3).caption(), u"1000");
    EXPECT_EQ(Rose().Labels(5).caption(), u"5/999");
}

TEST_F(HallRose, TheDonateButtonSendsTheQuantityAndHoldsUntilTheReply) {
    Mod_CreateForm::create_RoseContribute();
    Rose().DxForm().SetVisible(-1);
    Mod_Events::RosePetals = 30;
    Mod_Events::RoseLeftToday = 20;
    // 10 is within both the 30 petals owned and the 20 still allowed today.
    Rose().TextBoxes(1).Settext(u"10");
    Mod_Events::RoseContribute_ButtonClick(eo::RoseContributeForm, 4);
    EXPECT_EQ(Rose().Buttons(4).Enabled(), 0);
    const PeerPacket donation = WaitRequest(16);
    EXPECT_FALSE(donation.body.empty());
    Mod_Room::RevRoseContribute({u"0", u"0"});
    EXPECT_NE(Rose().Buttons(4).Enabled(), 0);
    // 20 - 10: this test sets no tag itself, so the quantity the reply handler deducts was left
    // there by the click.
    EXPECT_EQ(Mod_Events::RoseLeftToday, 10);
    EXPECT_EQ(notices_, (std::vector<std::u16string>{u"捐献成功!"}));
}

}  // namespace
