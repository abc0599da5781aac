// The table's rewards on the sample installation's windows and ini files, on the test clock: the
// ranking certificate and its slide, the task counters and indicator, the rounds lottery and its
// wheel, the jade task and the falling jade reward, the round multiple and the gold room's
// schedule. The info panels and the result panel are bare windows of the numbered controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_FunctionSound.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/Mod_GetInfo.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsInterFace.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

using Fields = std::vector<std::u16string>;
namespace fn = Mod_Function;
namespace rm = Mod_RecMsg;

class Rewards : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        Mod_Game::InitGlobals();  // the rank colours among the start's tables
        TableRecords::ClearMyTableInfo();
        Mod_CreateForm::FormNames = {};
        rm::Tasks.assign(1, {});
        rm::TaskText.clear();
        fn::SortPrizeState = 0;
        fn::SortitionDue = fn::SortitionGoodsCount = fn::SortitionTarget = 0;
        fn::SortitionRunning = false;
        fn::JadeMultiple = 0;
        Mod_Game::SortitionRounds = 10;
        Mod_Game::bRestoredAfterLandlord = false;
        fn::SeedSortition(7);
    }
    void TearDown() override {
        Mod_CreateForm::FormNames = {};
        TableRecords::ClearMyTableInfo();
    }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    // One run of the 100 ms slot's certificate step.
    void SlideTick() {
        clock_.Advance(101);
        fn::SortPrizeFormControl();
    }
    void WheelTick() {
        clock_.Advance(101);
        fn::UpdateSortition();
    }
    static bool Shown(toolkit::UI_clsPicture& p) { return p.Visible() != 0; }
    // The jade reward's window built, 100 high, its place at top 150.
    static void JadeWindowResting(int16_t* w) {
        Mod_CreateForm::Create_JadeEffect();
        *w = Mod_CreateForm::FormNames.jadePrize;
        ASSERT_GT(*w, 0);
        auto& f = Form(*w);
        f.DxForm().Setheight(100);
        InterFace().ControlMove(*w, f.DxForm().Left(), 150);
    }

    platform::sys::TestClock clock_{500000};
    qxclient::EngineClient client_{1024, 768};
};

// ---- ranking certificate ----------------------------------------------------------------------

TEST_F(Rewards, CertificateShowsEmblemsOrUpToFourDigitsAtTheirPlaces) {
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());  // the certificate is one of the table's windows
    struct Case {
        int32_t place, total;
        bool emblem;
        std::vector<int> digitLefts;  // pictures 3..6 shown, distances from the window's left
        std::u16string label3;
    };
    const std::vector<Case> cases = {
        {1, 250, true, {}, u"1/250"},
        {2, 250, true, {}, u"2/250"},
        {15, 250, false, {155, 176}, u"15/250"},
        {7, 9, false, {170}, u"7/9"},
        {123, 500, false, {145, 166, 187}, u"123/500"},
        {1234, 5000, false, {135, 155, 175, 195}, u"1234/5000"},
        {12345, 20000, false, {135, 155, 175, 195}, u"12345/20000"},
        // Beyond 16 bits the certificate still comes, with the last four digits.
        {70001, 80000, false, {135, 155, 175, 195}, u"70001/80000"},
        {0, 10, false, {}, u"0/10"},
        {-3, 10, false, {}, u"-3/10"},  // a negative place draws no digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        rm::SortPrize({platform::text::CStr(c.place), platform::text::CStr(c.total), u"1", u"0", u"0"});
        ASSERT_GT(Mod_CreateForm::FormNames.SortPrize, 0);
        auto& f = Form(Mod_CreateForm::FormNames.SortPrize);
        EXPECT_TRUE(f.DxForm().Visible());
        EXPECT_EQ(f.Labels(3).caption(), c.label3);
        EXPECT_EQ(Shown(f.Pictures(7)), c.emblem);
        EXPECT_EQ(Shown(f.Pictures(1)), !c.emblem);
        EXPECT_EQ(Shown(f.Pictures(2)), !c.emblem);
        std::vector<int> lefts;
        for (int i = 3; i <= 6; ++i)
            if (Shown(f.Pictures(i))) lefts.push_back(static_cast<int>(f.Pictures(i).Left()) - f.DxForm().Left());
        EXPECT_EQ(lefts, c.digitLefts);
    }
}

TEST_F(Rewards, CertificateBestResultAndPrizeTexts) {
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());  // the certificate is one of the table's windows
    struct Best {
        int32_t place, times;
        std::u16string text;
    };
    for (const Best& b : std::vector<Best>{{1, 3, u"冠军(3)次"}, {2, 4, u"亚军(4)次"}, {5, 1, u"第5名"}, {0, 0, u"无"}}) {
        rm::SortPrize({u"3", u"9", u"9", platform::text::CStr(b.place), platform::text::CStr(b.times)});
        auto& f = Form(Mod_CreateForm::FormNames.SortPrize);
        EXPECT_EQ(f.Labels(2).caption(), b.text);
        EXPECT_EQ(TableRecords::MyTableInfo.Players[0].SortRank, b.place);
    }
    // The points room reads the grade's text from award.ini; a grade it lacks shows "无".
    TableRecords::MyTableInfo.RoomType = 2;
    rm::SortPrize({u"1", u"9", u"1", u"1", u"1"});
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.SortPrize).Labels(5).caption(), u"冠军：金币500，抽奖券5张");
    rm::SortPrize({u"1", u"9", u"77", u"1", u"1"});
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.SortPrize).Labels(5).caption(), u"无");
    // The gold room composes it from the ranking prize table; a prize without amount adds nothing,
    // not even its comma, so an amount in column 1 alone leaves a trailing ",".
    TableRecords::MyTableInfo.RoomType = 1;
    const int16_t table = qxclient::BareWindow({.lists = 2});
    Mod_CreateForm::FormNames.SortReward = table;
    auto& titles = Form(table).ListBoxes(1);
    auto& prizes = Form(table).ListBoxes(2);
    titles.add(u"", 0, u"|金|张", 0);
    titles.SetColumnText(1, 1, u"金币");
    titles.SetColumnText(1, 2, u"奖券");
    prizes.SetColumnInfo(u"100|100|");
    prizes.add(u"", 0, u"", 0);
    prizes.SetColumnText(1, 1, u"500");
    prizes.SetColumnText(1, 2, u"--");
    prizes.add(u"", 0, u"", 0);
    prizes.SetColumnText(2, 1, u"200");
    prizes.SetColumnText(2, 2, u"3");
    EXPECT_EQ(fn::SortPrizeText(1), u"金币500金,");
    EXPECT_EQ(fn::SortPrizeText(2), u"金币200金,奖券3张");
    EXPECT_EQ(fn::SortPrizeText(3), u"");  // no row: no prize
    TableRecords::MyTableInfo.RoomType = 3;
    EXPECT_EQ(fn::SortPrizeText(1), u"");
}

TEST_F(Rewards, CertificateSlidesInStandsAndSlidesOutOrStaysWhenBroughtBack) {
    ASSERT_TRUE(Mod_CreateForm::Create_GameForms());  // the certificate is one of the table's windows
    rm::SortPrize({u"15", u"250", u"1", u"0", u"0"});
    auto& f = Form(Mod_CreateForm::FormNames.SortPrize);
    const int32_t designed = f.DesignLeft, width = f.DxForm().width();
    EXPECT_EQ(f.DxForm().Left(), -width);
    EXPECT_EQ(fn::SortPrizeState, 1);
    const int32_t digitOffset = static_cast<int32_t>(f.Pictures(6).Left()) - f.DxForm().Left();
    int runs = 0;
    while (fn::SortPrizeState == 1 && runs < 40) {
        SlideTick();
        ++runs;
    }
    EXPECT_EQ(runs, (designed + width + 49) / 50);  // 50 pixels a run, snapped onto its place
    EXPECT_EQ(f.DxForm().Left(), designed);
    EXPECT_EQ(static_cast<int32_t>(f.Pictures(6).Left()) - f.DxForm().Left(), digitOffset);  // controls moved along
    clock_.Advance(2798);
    SlideTick();
    SlideTick();  // 3000 ms in place
    EXPECT_EQ(fn::SortPrizeState, 2);
    SlideTick();  // more than 3000 ms
    EXPECT_EQ(fn::SortPrizeState, 3);
    const int16_t ctrl = Mod_CreateForm::FormNames.SortPrizeCtrl;
    ASSERT_GT(ctrl, 0);
    EXPECT_FALSE(Form(ctrl).DxForm().Visible());
    for (int i = 0; i < 40 && fn::SortPrizeState == 3; ++i) SlideTick();
    EXPECT_EQ(fn::SortPrizeState, 0);
    EXPECT_EQ(f.DxForm().Left(), -width);
    EXPECT_TRUE(Form(ctrl).DxForm().Visible());

    // Brought back: the same contents, and it stays until closed.
    fn::SortPrizeCtrl_ButtonClick(1);
    EXPECT_FALSE(Form(ctrl).DxForm().Visible());
    EXPECT_EQ(f.Labels(3).caption(), u"15/250");
    for (int i = 0; i < 100; ++i) SlideTick();
    EXPECT_EQ(fn::SortPrizeState, 2);
    EXPECT_EQ(f.DxForm().Left(), designed);
    fn::SortPrize_ButtonClick(1);
    EXPECT_EQ(fn::SortPrizeState, 3);

    // A click on any of its pictures closes it as button 1 does.
    fn::SortPrizeCtrl_ButtonClick(1);
    SlideTick();
    Mod_GameForm::PictureClick(Mod_CreateForm::FormNames.SortPrize, 7);
    EXPECT_EQ(fn::SortPrizeState, 3);

    // Button 1 during the slide in turns it round at once.
    rm::SortPrize({u"15", u"250", u"1", u"0", u"0"});
    SlideTick();
    SlideTick();
    const int32_t reached = f.DxForm().Left();
    fn::SortPrize_ButtonClick(1);
    SlideTick();
    EXPECT_EQ(f.DxForm().Left(), reached - 50);
}

// ---- tasks --------------------------------------------------------------------------------------

class Tasks : public Rewards {
protected:
    void SetUp() override {
        Rewards::SetUp();
        auto& n = Mod_CreateForm::FormNames;
        n.GameInfo = qxclient::BareWindow({.labels = 15});
        n.SelfInfo = qxclient::BareWindow({.labels = 13, .animations = 6});
        n.Result = qxclient::BareWindow({.labels = 35});
        Form(n.SelfInfo).Animations(5).SetVisible(toolkit::kFalse);
        TableRecords::MyTableInfo.RoomType = 1;
        TableRecords::MyTableInfo.History.resize(1);
        TableRecords::MyTableInfo.HistoryCount = 1;
        Form(n.Result).DxForm().SetTag(u"0");
        rm::TaskList({u"3", u"1", u"2", u"3"});
    }
    std::u16string Info(int label) { return Form(Mod_CreateForm::FormNames.GameInfo).Labels(label).caption(); }
    toolkit::UI_clsAnimation& Indicator() { return Form(Mod_CreateForm::FormNames.SelfInfo).Animations(5); }
};

TEST_F(Tasks, ProgressLabelsIndicatorAndGold) {
    rm::ChangeTaskState({u"1", u"4", u"0"});
    EXPECT_EQ(Info(11), u"4/6");
    EXPECT_EQ(Info(13), u"0/3");
    EXPECT_EQ(Info(15), u"0/1");
    EXPECT_FALSE(Indicator().Visible());
    EXPECT_EQ(rm::TaskText, u"");

    // A completed step: its text gathered, the indicator tagged 1, the step's gold (g200|...) in
    // the last round's record and on the result panel showing that round.
    rm::ChangeTaskState({u"1", u"3", u"1"});
    EXPECT_EQ(Info(11), u"3/3");
    EXPECT_EQ(rm::TaskText, u"任务一完成第一阶段，奖励200金币、奖券1张;");
    EXPECT_TRUE(Indicator().Visible());
    EXPECT_EQ(Indicator().Tag(), u"1");
    EXPECT_EQ(TableRecords::MyTableInfo.History[0].TaskRewards[0], 200);
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.Result).Labels(31).caption(), u"200金");

    // The click: seen 3; then 4 is neither a multiple of 3 nor 3 past it.
    fn::ShowDoneTasks();
    EXPECT_EQ(fn::GameMsgText, u"<c:255,255,255,0>任务一完成第一阶段，奖励200金币、奖券1张</c>");
    EXPECT_FALSE(Indicator().Visible());
    rm::ChangeTaskState({u"1", u"4", u"2"});
    EXPECT_FALSE(Indicator().Visible());
    EXPECT_EQ(Indicator().Tag(), u"");
    // Task 3 at 2 is announced with the next completed step.
    rm::ChangeTaskState({u"3", u"2", u"0"});
    EXPECT_FALSE(Indicator().Visible());
    rm::ChangeTaskState({u"2", u"1", u"3"});
    EXPECT_EQ(Indicator().Tag(), u"4");
    // The result panel showing an earlier round keeps its labels.
    Form(Mod_CreateForm::FormNames.Result).DxForm().SetTag(u"3");
    Form(Mod_CreateForm::FormNames.Result).Labels(33).Setcaption(u"");
    rm::ChangeTaskState({u"2", u"2", u"3"});
    EXPECT_EQ(TableRecords::MyTableInfo.History[0].TaskRewards[1], 100);
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.Result).Labels(33).caption(), u"");
    // The message box shows the last three steps.
    fn::ShowDoneTasks();
    EXPECT_EQ(fn::GameMsgText,
              u"<c:255,255,255,0>任务一完成第二阶段，奖励500金币</c><n><c:255,255,255,0>任务二完成一阶段，奖励100金币</c>"
              u"<n><c:255,255,255,0>任务二完成一阶段，奖励100金币</c>");
}

TEST_F(Tasks, FinishedTasksNoGoldAndTheRoundsCounterId) {
    // G0 (either case) and a missing key give no gold; a finished task shows 100/102 and 100/101.
    EXPECT_EQ(rm::Tasks.size(), 4u);
    rm::TaskOver({u"1"});
    rm::TaskOver({u"3"});
    rm::ChangeTaskState({u"9", u"0", u"0"});  // not listed: the labels refresh
    EXPECT_EQ(Info(11), u"100/102");
    EXPECT_EQ(Info(15), u"100/101");
    TableRecords::MyTableInfo.RoomType = 3;
    rm::ChangeTaskState({u"2", u"3", u"1"});  // [奖励金币3] 1=g0
    EXPECT_EQ(TableRecords::MyTableInfo.History[0].TaskRewards[1], 0);
    rm::ChangeTaskState({u"2", u"3", u"8"});  // no such key
    EXPECT_EQ(TableRecords::MyTableInfo.History[0].TaskRewards[1], 0);
    EXPECT_EQ(rm::TaskText, u"擂台任务完成;;");

    // Id 257 is the lottery's rounds counter: the tasks and labels stay as they were.
    const std::u16string before = Info(13);
    rm::ChangeTaskState({u"257", u"7", u"0"});
    auto& self = Form(Mod_CreateForm::FormNames.SelfInfo);
    EXPECT_EQ(self.Labels(13).caption(), u"7/10");
    EXPECT_FALSE(self.Animations(6).Visible());
    rm::TaskOver({u"257"});
    EXPECT_EQ(self.Labels(13).caption(), u"10/10");
    EXPECT_TRUE(self.Animations(6).Visible());
    EXPECT_EQ(Info(13), before);
    EXPECT_EQ(rm::Tasks[1].Progress, 100);
}

TEST_F(Tasks, PointsRoomGoldGoesToTheLastRecordAndItsLabel) {
    TableRecords::MyTableInfo.RoomType = 2;
    TableRecords::MyTableInfo.History.resize(5);
    TableRecords::MyTableInfo.HistoryCount = 5;
    auto& result = Form(Mod_CreateForm::FormNames.Result);
    result.DxForm().SetTag(u"4");
    rm::ChangeTaskState({u"2", u"3", u"2"});  // [奖励金币2] 2=g20
    EXPECT_EQ(TableRecords::MyTableInfo.History[4].TaskRewards[1], 20);
    EXPECT_EQ(result.Labels(9).caption(), u"20金");
    result.Labels(9).Setcaption(u"");
    result.DxForm().SetTag(u"3");
    rm::ChangeTaskState({u"2", u"6", u"2"});
    EXPECT_EQ(result.Labels(9).caption(), u"");
}

// ---- rounds lottery -------------------------------------------------------------------------------

class Lottery : public Tasks {
protected:
    Mod_Form::FormRecord& Window() { return Form(Mod_CreateForm::FormNames.Sortition); }
    void Offer(int due) {
        rm::SortitionInfo({platform::text::CStr(due), u"8", u"11", u"12", u"13", u"14", u"15", u"16", u"17", u"18"});
    }
};

TEST_F(Lottery, OfferFillsTheEightSlotsFromDrawIni) {
    Offer(0);  // nothing due: the icon shows, the window is not prepared
    EXPECT_EQ(Mod_CreateForm::FormNames.Sortition, 0);
    EXPECT_TRUE(Form(Mod_CreateForm::FormNames.SelfInfo).Animations(6).Visible());
    Offer(1);
    ASSERT_GT(Mod_CreateForm::FormNames.Sortition, 0);
    auto& w = Window();
    EXPECT_FALSE(w.DxForm().Visible());
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Shown(w.Pictures(i)));
        EXPECT_EQ(w.Pictures(i).Goods_ID(), 10 + i);
        EXPECT_EQ(w.Pictures(i).Goods_Index(), 400 + i);
    }
    EXPECT_EQ(w.Pictures(3).tooltiptext(), u"抽奖券");
    EXPECT_EQ(w.Labels(3).caption(), u"1");
    EXPECT_EQ(w.Labels(5).caption(), u"11");
    EXPECT_TRUE(w.Buttons(1).Enabled());
    EXPECT_TRUE(w.Animations(1).Visible());
    EXPECT_TRUE(Shown(w.Pictures(11)));
    fn::OpenSortition();
    EXPECT_TRUE(w.DxForm().Visible());
}

TEST_F(Lottery, WheelSlowsOntoThePrizeFliesAndLands) {
    Offer(1);
    rm::StartSortitionMsg({u"0", u"16"});  // slot 6
    EXPECT_EQ(fn::SortitionDue, 0);
    EXPECT_FALSE(Form(Mod_CreateForm::FormNames.SelfInfo).Animations(6).Visible());
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.SelfInfo).Labels(13).caption(), u"0/11");
    EXPECT_EQ(fn::SortitionTarget, 6);
    ASSERT_TRUE(fn::SortitionRunning);
    // The fast phase: a step every run for 2.5 s.
    int fast = 0;
    while (fn::SortitionSteps == -1 && fast < 40) {
        WheelTick();
        ++fast;
    }
    EXPECT_EQ(fast, 25);  // the 25th run finds the fast phase over and works out the slowing run
    // Worked out from where the highlight stood before that run's step: 11 to 18 steps ending
    // on slot 6.
    const int from = (fn::SortitionPos + 6) % 8 + 1;
    const int ahead = 6 > from ? 6 - from : 6 + 8 - from;
    EXPECT_EQ(fn::SortitionSteps + 1, ahead < 3 ? ahead + 16 : ahead + 8);
    for (int i = 0; i < 60 && fn::SortitionSteps != 0; ++i) WheelTick();
    EXPECT_EQ(fn::SortitionSteps, 0);
    EXPECT_EQ(fn::SortitionPos, 6);
    auto& w = Window();
    EXPECT_TRUE(Shown(w.Pictures(11)));
    // Ten flight ticks, then the landing.
    for (int i = 0; i < 10; ++i) WheelTick();
    EXPECT_EQ(fn::SortitionFly, 0);
    EXPECT_TRUE(fn::SortitionRunning);
    // Ten equal steps from the slot towards the prize display.
    EXPECT_FLOAT_EQ(w.Pictures(10).Left(), w.Pictures(9).Left() + (w.Pictures(6).Left() - w.Pictures(9).Left()) / 10);
    WheelTick();
    EXPECT_FALSE(fn::SortitionRunning);
    EXPECT_FALSE(Shown(w.Pictures(10)));
    EXPECT_FALSE(Shown(w.Pictures(11)));
    EXPECT_TRUE(Shown(w.Pictures(12)));
    EXPECT_EQ(w.Pictures(12).Left(), w.Pictures(6).Left() - 35);
    EXPECT_EQ(w.Pictures(9).Goods_Index(), 406);
    EXPECT_FALSE(w.Buttons(1).Enabled());

    rm::GetSortitionGood({u"0", u"3"});
    EXPECT_EQ(fn::GameMsgText, u"恭喜您获得抽奖券");
    EXPECT_EQ(fn::GameMsgTag, u"抽奖");
    rm::GetSortitionGood({u"1", u"3"});
    EXPECT_EQ(fn::GameMsgText, u"抽奖失败");
}

TEST_F(Lottery, SlowingRunFromSlotFiveAndANewOfferStopsTheSpin) {
    Offer(2);
    rm::StartSortitionMsg({u"0", u"16"});
    // Past the fast phase with the highlight on slot 5: 1 + 8 + 8 steps; on slot 6: 16.
    for (int start : {5, 6}) {
        SCOPED_TRACE(start);
        fn::StartSortition(16);
        fn::SortitionPos = static_cast<int16_t>(start);
        fn::SortitionStart -= 2500;
        WheelTick();
        EXPECT_EQ(fn::SortitionSteps + 1, start == 5 ? 17 : 16);
        for (int i = 0; i < 60 && fn::SortitionSteps != 0; ++i) WheelTick();
        EXPECT_EQ(fn::SortitionPos, 6);
    }
    // A (2,4) during the spin prepares the window afresh and stops the wheel: no landing.
    Offer(1);
    EXPECT_FALSE(fn::SortitionRunning);
    EXPECT_TRUE(Window().Buttons(1).Enabled());
    // A refused draw changes nothing; a prize no slot holds keeps the last target.
    rm::StartSortitionMsg({u"1", u"12"});
    EXPECT_EQ(fn::SortitionDue, 1);
    fn::SortitionTarget = 0;
    fn::StartSortition(99);
    EXPECT_FALSE(fn::SortitionRunning);
}

// Button 2 while the prize flies: the wheel stops where it is, the copy stays in mid-flight and
// the window hides; no landing follows (no marker, the display keeps its picture).
TEST_F(Lottery, CloseDuringTheFlightStopsTheCopyWhereItIs) {
    Offer(1);
    rm::StartSortitionMsg({u"0", u"16"});
    auto& w = Window();
    w.DxForm().SetVisible(toolkit::kTrue);
    const int16_t shownBefore = w.Pictures(9).Goods_Index();
    for (int i = 0; i < 100 && fn::SortitionFly > 6; ++i) WheelTick();
    ASSERT_EQ(fn::SortitionFly, 6);
    const float left = w.Pictures(10).Left(), top = w.Pictures(10).Top();
    ASSERT_NE(left, w.Pictures(6).Left());
    fn::Sortition_ButtonClick(2);
    EXPECT_FALSE(fn::SortitionRunning);
    EXPECT_FALSE(w.DxForm().Visible());
    for (int i = 0; i < 20; ++i) WheelTick();
    EXPECT_EQ(w.Pictures(10).Left(), left);
    EXPECT_EQ(w.Pictures(10).Top(), top);
    EXPECT_TRUE(Shown(w.Pictures(10)));
    EXPECT_FALSE(Shown(w.Pictures(12)));
    EXPECT_EQ(w.Pictures(9).Goods_Index(), shownBefore);
    EXPECT_EQ(fn::SortitionFly, 6);
}

// The wheel's steps and the prize as the sound layer plays them: the effects "抽奖" and "中奖"
// of the sample's sound list, whose files exist (a name the sample does not have plays nothing).
class LotterySounds : public Lottery {
protected:
    static std::string RecordPath() {
        return (std::filesystem::temp_directory_path() / ("qx_lottery_sounds_" + std::to_string(getpid()))).string();
    }
    // Before the fixture's engine starts, so that its sound layer records.
    static void SetUpTestSuite() { setenv("QX_SOUND_RECORD", RecordPath().c_str(), 1); }
    static void TearDownTestSuite() {
        unsetenv("QX_SOUND_RECORD");
        std::filesystem::remove(RecordPath());
    }
    void SetUp() override {
        std::filesystem::remove(RecordPath());
        Lottery::SetUp();
        fn::OperationSoundSwitch = 1;
    }
    static std::vector<std::string> Played() {
        std::ifstream in(RecordPath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(LotterySounds, EveryStepAndThePrizeAreHeard) {
    Offer(1);
    rm::StartSortitionMsg({u"0", u"16"});
    int steps = 0;
    for (int i = 0; i < 200 && fn::SortitionRunning; ++i) {
        const int16_t at = fn::SortitionPos;
        WheelTick();
        steps += fn::SortitionPos != at;
    }
    ASSERT_FALSE(fn::SortitionRunning);
    ASSERT_GT(steps, 10);
    std::vector<std::string> expected(static_cast<size_t>(steps), "v0000310113.ogg");  // 抽奖
    expected.push_back("v0000310112.ogg");  // 中奖
    EXPECT_EQ(Played(), expected);
}

// ---- jade task and reward ------------------------------------------------------------------------

TEST_F(Rewards, JadeTaskInItsRankColour) {
    rm::RevJadeMsg({u"12", u"9", u"2"});
    ASSERT_GT(Mod_CreateForm::FormNames.JadeTask, 0);
    auto& f = Form(Mod_CreateForm::FormNames.JadeTask);
    std::vector<std::u16string> info(4);
    fn::JadeMultiple = 2;
    Mod_GetInfo::GetJadeInfo(12, info);
    ASSERT_FALSE(info[1].empty());
    EXPECT_EQ(f.Labels(1).caption(), u"<c:255,239,34,58>" + info[1] + u"</c>");
    EXPECT_EQ(f.Labels(2).caption(), u"六阶翡翠任务");
    EXPECT_EQ(f.DxForm().Tag(), u"12");
    EXPECT_FALSE(f.DxForm().Visible());
    EXPECT_EQ(fn::JadeMultiple, 2);
    rm::RevJadeMsg({u"2", u"0", u"3"});
    EXPECT_TRUE(f.Labels(1).caption().starts_with(u"<c:255,255,255,0>"));
    EXPECT_EQ(f.Labels(2).caption(), u"翡翠任务");
    // A restore passes the id alone: the multiple keeps its value, and after the landlord the
    // window shows at once.
    Mod_Game::bRestoredAfterLandlord = true;
    rm::RevJadeMsg({u"3"});
    EXPECT_EQ(fn::JadeMultiple, 3);
    EXPECT_EQ(f.Labels(2).caption(), u"翡翠任务");
    EXPECT_TRUE(f.DxForm().Visible());
    rm::RevJadeMsg({u"0", u"1", u"1"});
    EXPECT_EQ(f.DxForm().Tag(), u"0");
    EXPECT_EQ(fn::GetJadeRank(3), u"三阶");
    EXPECT_EQ(fn::GetJadeRank(11), u"一阶");
}

TEST_F(Rewards, JadeRewardFallsBurstsAndLeavesAfterFourSeconds) {
    int16_t w = 0;
    ASSERT_NO_FATAL_FAILURE(JadeWindowResting(&w));
    auto& f = Form(w);
    rm::JadePrizeRev({u"0", u"7"});
    EXPECT_TRUE(f.DxForm().Visible());
    std::vector<int32_t> tops = {f.DxForm().Top()};
    for (int i = 0; i < 5; ++i) {
        fn::JadeTeXiao();
        tops.push_back(f.DxForm().Top());
    }
    EXPECT_EQ(tops, (std::vector<int32_t>{-100, -70, -40, 25, 90, 150}));
    for (int i = 2; i <= 5; ++i) EXPECT_TRUE(Shown(f.Pictures(i))) << i;
    EXPECT_TRUE(f.Pictures(3).ShowParticleEffect());
    EXPECT_TRUE(f.Labels(1).Visible());
    EXPECT_EQ(f.Labels(1).caption(), u"7");
    EXPECT_EQ(f.Labels(0).Zorder(), 0);
    fn::JadeTeXiao();  // arrived: it stays
    EXPECT_EQ(f.DxForm().Top(), 150);
    // The one-second slot hides it more than 4000 ms after the message.
    clock_.Advance(4001);
    Mod_EngineOper::OneSecondsTimer();
    EXPECT_FALSE(f.DxForm().Visible());
    EXPECT_EQ(f.DxForm().Tag(), u"");
}

// A second (2,9) while the window still falls starts the fall again from above the screen with
// the new count, and the window comes to rest on its own place, not where the first fall had
// taken it (there it would stand partly off the screen).
TEST_F(Rewards, SecondJadeRewardWhileFallingLandsOnTheSamePlace) {
    int16_t w = 0;
    ASSERT_NO_FATAL_FAILURE(JadeWindowResting(&w));
    auto& f = Form(w);
    rm::JadePrizeRev({u"0", u"7"});
    fn::JadeTeXiao();
    fn::JadeTeXiao();
    ASSERT_EQ(f.DxForm().Top(), -40);
    rm::JadePrizeRev({u"0", u"9"});
    std::vector<int32_t> tops = {f.DxForm().Top()};
    for (int i = 0; i < 6; ++i) {
        fn::JadeTeXiao();
        tops.push_back(f.DxForm().Top());
    }
    EXPECT_EQ(tops, (std::vector<int32_t>{-100, -70, -40, 25, 90, 150, 150}));
    EXPECT_EQ(f.Labels(1).caption(), u"9");
    EXPECT_TRUE(f.Labels(1).Visible());
    // Arrived, a further (2,9) falls onto the same place.
    rm::JadePrizeRev({u"0", u"3"});
    for (int i = 0; i < 6; ++i) fn::JadeTeXiao();
    EXPECT_EQ(f.DxForm().Top(), 150);
}

TEST_F(Rewards, RoundMultiple) {
    struct Case {
        uint8_t doubles, call;
        int16_t bombs, rockets;
        int32_t room;
        double multiple;
    };
    for (const Case& c : std::vector<Case>{{1, 3, 1, 0, 0, 12}, {2, 2, 0, 1, 5, 80}, {0, 1, 0, 0, 0, 1}, {0, 3, 0, 0, 1, 3}}) {
        TableInfo& t = TableRecords::MyTableInfo;
        t.DoubleCount = c.doubles;
        t.BottomMultiple = c.call;
        t.BombCount = c.bombs;
        t.RocketCount = c.rockets;
        t.TableMultiple = c.room;
        EXPECT_EQ(fn::countMultiple(true), c.multiple);
    }
}

// ---- schedule --------------------------------------------------------------------------------------

TEST_F(Rewards, ScheduleTimesSortingAndColours) {
    struct Time {
        int64_t seconds;
        std::u16string text;
    };
    for (const Time& t : std::vector<Time>{{0, u"00:00"}, {59, u"00:00"}, {3599, u"00:59"}, {3600, u"01:00"},
                                           {45000, u"12:30"}, {360000, u"100:00"}})
        EXPECT_EQ(fn::ScheduleTimeText(t.seconds), t.text) << t.seconds;
    // The points room's windows hold no schedule: the list changes nothing; the gold room's do.
    TableRecords::MyTableInfo.RoomType = 2;
    ASSERT_TRUE(Mod_CreateForm::Create_ScoreRoomInfo());
    rm::ShowPracticality({u"0"});
    EXPECT_EQ(Mod_CreateForm::FormNames.SessionList, 0);
    TableRecords::MyTableInfo.RoomType = 1;
    ASSERT_TRUE(Mod_CreateForm::Create_GoldRoomInfo());
    rm::ShowPracticality({u"3",
                          u"2", u"36000", u"39600", u"0", u"0",
                          u"0", u"50400", u"54000", u"2", u"1", u"3", u"99999", u"1", u"0",
                          u"1", u"43200", u"46800", u"0", u"1", u"1", u"1"});
    ASSERT_GT(Mod_CreateForm::FormNames.SessionList, 0);
    auto& f = Form(Mod_CreateForm::FormNames.SessionList);
    auto& list = f.ListBoxes(1);
    ASSERT_EQ(list.Count(), 3);
    std::u16string unit;
    const std::u16string cigarettes = Mod_GetInfo::GetGoodsName(1, 1, unit);
    EXPECT_EQ(list.GetColumnText(1, 0), u"12:00 - 13:00");
    EXPECT_EQ(list.GetColumnText(1, 1), u"");
    EXPECT_EQ(list.GetColumnText(1, 2), cigarettes);
    EXPECT_EQ(list.GetColumnText(2, 0), u"14:00 - 15:00");
    EXPECT_EQ(list.GetColumnText(2, 1), cigarettes + u"3" + unit + u" + 未知");
    EXPECT_EQ(list.GetColumnText(2, 2), u"--");
    EXPECT_EQ(list.GetColumnText(3, 0), u"10:00 - 11:00");
    EXPECT_EQ(f.DxForm().Tag(), u"1");
    // A list of no entries empties it and leaves the tag.
    rm::ShowPracticality({u"0"});
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(f.DxForm().Tag(), u"1");
}

}  // namespace
