// The round's end on the sample installation's windows: the settlement's record, the result
// panel built from "战绩" / "战绩灰" by room and outcome, the doublings it adds, the summary
// lines, the history page refresh and the continue button; the cards left laid on the desk.
// The engine's desk and effects are recording fakes.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/rules/TableRecords.h"
#include "engine/exports/QuillonExports.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::u16string>;
using platform::text::ToUtf8;

std::vector<std::string> g_resultDesk;

void FakeShowHandCard(int32_t seat, uint8_t* list, const float* point) {
    std::string line = std::to_string(seat) + " @" + std::to_string(static_cast<int>(point[0])) + "," +
                       std::to_string(static_cast<int>(point[1])) + " :";
    for (int i = 0; i <= 2 * list[0]; ++i) line += " " + std::to_string(list[i]);
    g_resultDesk.push_back(line);
}

int32_t FakeAddNewEffect(int32_t tpl, const QlEffectAnchor* a, const QlEffectAnchor* b, int32_t,
                         int32_t, int32_t, int32_t, float, int32_t flag) {
    g_resultDesk.push_back("effect " + std::to_string(tpl) + " " + std::to_string(a->kind) + ":" + std::to_string(a->value) +
                           " " + std::to_string(b->kind) + ":" + std::to_string(b->value) + " " + std::to_string(flag));
    return 1;
}

struct Entry {
    int seat, coinSign;
    std::u16string coins;
    int doubleState, scoreSign;
    std::u16string score;
};

// (8,7) as the dispatch hands it over: ten head fields, six a seat entry.
Fields Settlement(int winner, int extra, int powerA, int powerB, const std::vector<Entry>& entries,
                  const std::u16string& rate = u"5", int powerC = 1) {
    auto t = [](int64_t v) { return platform::text::FromUtf8(std::to_string(v)); };
    Fields f = {t(winner), t(extra), t(powerA), t(powerB), u"2", u"0", u"30", rate, t(powerC), t(static_cast<int64_t>(entries.size()))};
    for (const Entry& e : entries) {
        for (const std::u16string& v : {t(e.seat), t(e.coinSign), e.coins, t(e.doubleState), t(e.scoreSign), e.score}) f.push_back(v);
    }
    return f;
}

class RoundResultEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        GameExports::Table table = GameExports::Exports();
        table.Card_ShowHandCard = FakeShowHandCard;
        table.AddNewEffect = FakeAddNewEffect;
        GameExports::SetExports(table);
        g_resultDesk.clear();
        auto& n = Mod_CreateForm::FormNames;
        n.SelfInfo = client_.Build(u"自己信息");
        n.RightPlayerInfo = client_.Build(u"右玩家信息");
        n.LeftPlayerInfo = client_.Build(u"左玩家信息");
        n.GameInfo = client_.Build(u"游戏信息");
        n.Trusteeship = client_.Build(u"游戏操作1");
        n.Operate = client_.Build(u"游戏操作");
        ASSERT_GT(n.LeftPlayerInfo, 0);
        TableRecords::ClearMyTableInfo();
        RoundRecord::Clear();
        TableInfo& t = TableRecords::MyTableInfo;
        t.RoomType = 1;
        t.ScoreInfoValue = 100;
        const char16_t* names[3] = {u"player1", u"east", u"west"};
        for (int s = 0; s < 3; ++s) t.Players[static_cast<size_t>(s)].NickName = names[s];
        dir_ = fs::temp_directory_path() / ("qx_tolmar_result_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Mod_Game::LogFolder = dir_.string();
        Mod_Game::InstallErrorSink();
        platform::sys::SetTrapsOn(true);
        Mod_Function::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& a) {
            if (name != "AddMsgToShowMessage" && name != "ShowHistoryList") return;
            std::string line(name);
            for (size_t i = 0; i < a.size(); ++i) line += (i ? "|" : " ") + ToUtf8(a[i]);
            calls_.push_back(line);
        };
    }
    void TearDown() override {
        Mod_Function::CallProbe = nullptr;
        Mod_CreateForm::FormNames = {};
        Mod_Function::HistoryPage = 1;
        Mod_Function::HistoryPageCount = 0;
        TableRecords::ClearMyTableInfo();
        RoundRecord::Clear();
        fs::remove_all(dir_);
    }
    static Mod_Form::FormRecord& Panel() { return Mod_Form::Forms(Mod_CreateForm::FormNames.Result); }
    static std::string Label(int i) { return ToUtf8(Panel().Labels(i).caption()); }
    size_t LogLines() const {
        std::ifstream in(dir_ / "log.ostrallog");
        size_t k = 0;
        for (std::string line; std::getline(in, line);) k += !line.empty();
        return k;
    }

    platform::sys::TestClock clock_{500000};
    qxclient::EngineClient client_;
    fs::path dir_;
    std::vector<std::string> calls_;
};

// Gold room, own seat a farmer: the farmers win, the landlord (seat 2) had doubled and the
// round counts one more doubling: two doublings added, the won panel with the gold layout.
TEST_F(RoundResultEnd, FarmersWinAgainstADoubledLandlord) {
    TableInfo& t = TableRecords::MyTableInfo;
    t.Players[0].Role = t.Players[1].Role = 2;
    t.Players[2].Role = 1;
    t.Players[2].IsDouble = -1;
    t.Players[1].IsDouble = -1;
    Mod_Form::Forms(Mod_CreateForm::FormNames.Operate).DxForm().SetVisible(toolkit::kTrue);
    Mod_RecMsg::Result(Settlement(0, 1, 0, 3,
                                  {{0, 0, u"1500", 2, 0, u"30"}, {2, 1, u"3000", 3, 1, u"60"}, {1, 0, u"1500", 1, 0, u"30"}}));
    EXPECT_EQ(t.DoubleCount, 2);
    ASSERT_EQ(t.HistoryCount, 1);
    const RoundResult& r = t.History[0];
    EXPECT_EQ(r.Won, -1);
    EXPECT_EQ(r.Coins[2], -3000);
    EXPECT_EQ(r.Scores[2], -60);
    EXPECT_EQ(RoundRecord::RecordResults[2].Coins, -3000);
    EXPECT_EQ(RoundRecord::RoundEnded, 1);
    EXPECT_FALSE(Mod_Game::IsInGame);
    ASSERT_GT(Mod_CreateForm::FormNames.Result, 0);
    EXPECT_EQ(Label(19), "本局胜利");
    const std::vector<std::pair<int, std::string>> labels = {
        {1, "100"},       {2, "30分"},       {3, "×8倍"},     {4, "×2倍"},     {11, "×1倍"},     {13, "×2倍"},
        {15, "×2倍"},     {6, "无"},         {8, "1500金"},   {9, "-3000金"},  {10, "1500金"},   {26, "player1"},
        {27, "west"},     {28, "east"},      {16, "加倍×2"},  {17, "加倍×2"},  {18, "不加倍"},   {31, "0金"}};
    for (const auto& [label, text] : labels) EXPECT_EQ(Label(label), text) << label;
    EXPECT_NE(Panel().Pictures(1).Visible(), 0);
    EXPECT_NE(Panel().DxForm().Visible(), 0);
    EXPECT_EQ(ToUtf8(Panel().DxForm().Tag()), "0");
    EXPECT_EQ(ToUtf8(Panel().Buttons(0).Tag()), "1");
    EXPECT_EQ(Mod_Form::Forms(Mod_CreateForm::FormNames.Operate).DxForm().Visible(), 0);
    // 2^2 with no bombs, bottom factor or table multiple.
    EXPECT_EQ(ToUtf8(Mod_Form::Forms(Mod_CreateForm::FormNames.GameInfo).Labels(9).caption()), "4");
    EXPECT_EQ(g_resultDesk, std::vector<std::string>{"effect 4 3:8519762 3:8519762 -1"});
}

// The won panel of a gold room as the sample draws it: the round's figures, the seats' coins and
// doublings, the doubling picture.
TEST_F(RoundResultEnd, WonPanelOfAGoldRoomOnTheSample) {
    TableInfo& t = TableRecords::MyTableInfo;
    t.Players[0].Role = 1;
    t.TableMultiple = 2;
    Mod_RecMsg::Result(Settlement(1, 1, 1, 0,
                                  {{0, 0, u"3000", 2, 0, u"60"}, {1, 1, u"1500", 1, 1, u"30"}, {2, 1, u"1500", 0, 1, u"30"}}));
    ASSERT_GT(Mod_CreateForm::FormNames.Result, 0);
    FIBITMAP* shot = qxclient::FramesShot(clock_, 3);
    FIBITMAP* panel = FreeImage_Copy(shot, 312, 190, 712, 480);
    FreeImage_Unload(shot);
    toolkit::test::ExpectGolden(panel, std::string(QX_TEST_DATA_DIR) + "/result_panel_gold.png");
}

// Who won and which panel by room: the lost panel in gold and points rooms, the won one in the
// arena; no doubling from a doubled farmer when the landlord wins.
TEST_F(RoundResultEnd, OutcomeAndPanelByRoomAndRole) {
    struct Case {
        int16_t roomType;
        int32_t ownRole;
        int winner;
        int16_t won;
        const char* title;
        int effect;
    };
    const std::vector<Case> cases = {
        {1, 1, 1, -1, "本局胜利", 4}, {1, 1, 0, 0, "本局失利", 5}, {2, 1, 0, 0, "本局失利", 5},
        {3, 1, 0, 0, "本局胜利", 5},  {1, 2, 2, 0, "本局失利", 5}, {1, 1, 2, 0, "本局失利", 5},
    };
    TableInfo& t = TableRecords::MyTableInfo;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.roomType) + " " + std::to_string(c.ownRole) + " " + std::to_string(c.winner));
        t.RoomType = c.roomType;
        t.DoubleCount = 0;
        t.Players[0].Role = c.ownRole;
        t.Players[1].Role = c.ownRole == 1 ? 2 : 1;
        t.Players[1].IsDouble = -1;
        g_resultDesk.clear();
        Mod_RecMsg::Result(Settlement(c.winner, 0, 0, 0, {{0, 0, u"10", 0, 0, u"1"}}));
        EXPECT_EQ(t.History.back().Won, c.won);
        EXPECT_EQ(t.DoubleCount, 0);
        EXPECT_EQ(Label(19), c.title);
        EXPECT_EQ(Panel().Pictures(1).Visible(), 0);
        ASSERT_EQ(g_resultDesk.size(), 1u);
        EXPECT_EQ(g_resultDesk[0].substr(0, 8), "effect " + std::to_string(c.effect));
    }
    // The points room's and the arena's layouts.
    t.RoomType = 2;
    Mod_RecMsg::Result(Settlement(1, 0, 2, 0, {{1, 1, u"40", 0, 0, u"0"}}, u"12"));
    EXPECT_EQ(Label(5), "12%");
    EXPECT_EQ(Label(16), "×4倍");
    EXPECT_EQ(Label(11), "east");
    EXPECT_EQ(Label(12), "-40分");
    t.RoomType = 3;
    Mod_RecMsg::Result(Settlement(1, 0, 2, 1, {{2, 0, u"40", 0, 0, u"0"}}));
    EXPECT_EQ(Label(3), "100");
    EXPECT_EQ(Label(7), "×2倍");
    EXPECT_EQ(Label(16), "west");
    EXPECT_EQ(Label(17), "40分");
    // An index outside the history shows and plays nothing.
    g_resultDesk.clear();
    const std::string tag = ToUtf8(Panel().DxForm().Tag());
    Mod_Function::ShowResultByindex(t.HistoryCount);
    Mod_Function::PlayResultAnimation(-1);
    EXPECT_EQ(ToUtf8(Panel().DxForm().Tag()), tag);
    EXPECT_TRUE(g_resultDesk.empty());
}

// The gold layout's texts: a seat's doubling (0 nothing, 1 not doubled, 2 and above doubled), the
// table multiple ("无" when 0), the factors 2 to a power (the power 0 is a factor 1) and the extra
// doubling's picture.
TEST_F(RoundResultEnd, GoldLayoutTextsByDoublingAndFactor) {
    struct Case {
        int doubleState, tableMultiple, powerA, extra;
        const char *doubling, *table, *power, *extraText;
        bool picture;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0, "", "无", "×1倍", "×1倍", false},
        {1, 1, 1, 1, "不加倍", "×1倍", "×2倍", "×2倍", true},
        {2, 3, 3, 0, "加倍×2", "×3倍", "×8倍", "×1倍", false},
        {3, 0, 0, 2, "加倍×2", "无", "×1倍", "×4倍", false},
    };
    TableInfo& t = TableRecords::MyTableInfo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doubleState);
        t.TableMultiple = c.tableMultiple;
        Mod_RecMsg::Result(Settlement(1, c.extra, c.powerA, 0, {{0, 0, u"10", c.doubleState, 0, u"1"}}));
        EXPECT_EQ(t.History.back().TableMultiple, c.tableMultiple);
        EXPECT_EQ(Label(16), c.doubling);
        EXPECT_EQ(Label(6), c.table);
        EXPECT_EQ(Label(11), c.power);
        EXPECT_EQ(Label(13), c.extraText);
        EXPECT_EQ(Panel().Pictures(1).Visible() != 0, c.picture);
    }
}

// The own side's win and the doublings the settlement adds: the landlord's doubling counts for
// farmers who won (seat 2 asked before seat 1, one at most), the extra doubling in every case.
TEST_F(RoundResultEnd, WinAndDoublingsBySideAndLandlord) {
    struct Case {
        int ownRole;
        std::vector<int> landlords;  // seats with the landlord's role
        bool landlordDoubled;
        int winner, extra;
        int16_t won;
        int added;
    };
    const std::vector<Case> cases = {
        {2, {2}, true, 0, 0, -1, 1},  {2, {2}, true, 0, 1, -1, 2},  {2, {1}, true, 0, 0, -1, 1},
        {2, {2}, false, 0, 0, -1, 0}, {2, {1, 2}, true, 0, 0, -1, 1}, {2, {2}, true, 1, 0, 0, 0},
        {2, {2}, true, 1, 1, 0, 1},   {1, {0}, false, 0, 0, 0, 0},   {2, {2}, true, 2, 1, 0, 1},
        {1, {0}, true, 2, 0, 0, 0},
    };
    TableInfo& t = TableRecords::MyTableInfo;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ownRole) + " " + std::to_string(c.winner) + " " + std::to_string(c.extra));
        for (int s = 0; s < 3; ++s) {
            auto& p = t.Players[static_cast<size_t>(s)];
            const bool landlord = std::find(c.landlords.begin(), c.landlords.end(), s) != c.landlords.end();
            p.Role = s == 0 ? c.ownRole : landlord ? 1 : 2;
            // A doubled farmer never counts.
            p.IsDouble = landlord ? (c.landlordDoubled ? -1 : 0) : -1;
        }
        t.DoubleCount = 1;
        Mod_RecMsg::Result(Settlement(c.winner, c.extra, 0, 0, {}));
        EXPECT_EQ(t.History.back().Won, c.won);
        EXPECT_EQ(t.DoubleCount, 1 + c.added);
    }
}

// Entries for seats 1 and 2 only: seat 0's fields stay empty.
TEST_F(RoundResultEnd, EntriesForTheOtherSeatsOnlyLeaveTheOwnEmpty) {
    Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {{2, 1, u"1500", 2, 1, u"30"}, {1, 0, u"1500", 1, 0, u"30"}}));
    const RoundResult& r = TableRecords::MyTableInfo.History.back();
    EXPECT_EQ(r.Coins, (std::array<double, 3>{0, 1500, -1500}));
    EXPECT_EQ(r.Scores, (std::array<int32_t, 3>{0, 30, -30}));
    EXPECT_EQ(r.Names[0], u"");
    EXPECT_EQ(r.Names[2], u"west");
    EXPECT_EQ(r.DoubleStates, (std::array<uint8_t, 3>{0, 1, 2}));
    EXPECT_EQ(Label(8), "0金");
    EXPECT_EQ(Label(9), "-1500金");
    EXPECT_EQ(Label(26), "");
}

// While a jade prize effect runs (its window's tag holds its start), the panel is built and
// filled but stays hidden; a blank tag is no running effect.
TEST_F(RoundResultEnd, PanelHiddenWhileAJadePrizeRuns) {
    auto& n = Mod_CreateForm::FormNames;
    n.jadePrize = qxclient::BareWindow({});
    struct Case {
        const char16_t* tag;
        bool shown;
    };
    for (const Case& c : std::vector<Case>{{u"512000", false}, {u"  ", true}, {u"", true}}) {
        SCOPED_TRACE(ToUtf8(c.tag));
        Mod_Form::Forms(n.jadePrize).DxForm().SetTag(c.tag);
        Mod_EngineOper::PressedControlName.clear();
        Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {{0, 0, u"10", 0, 0, u"1"}}));
        ASSERT_GT(n.Result, 0);
        EXPECT_EQ(Panel().DxForm().Visible() != 0, c.shown);
        EXPECT_EQ(Label(8), "10金");
        EXPECT_EQ(ToUtf8(Panel().DxForm().Tag()), std::to_string(TableRecords::MyTableInfo.HistoryCount - 1));
        EXPECT_EQ(ToUtf8(Mod_EngineOper::PressedControlName), c.shown ? "Form" + std::to_string(n.Result) : "");
    }
}

TEST_F(RoundResultEnd, SummaryLinesBySlotAndRoom) {
    const std::string sep = "AddMsgToShowMessage 0|3|0|-----------------";
    Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {{1, 1, u"1500", 0, 1, u"30"}, {2, 0, u"1500", 0, 0, u"30"}}));
    const std::vector<std::string> gold = {
        "AddMsgToShowMessage 0|3|-256|:", "AddMsgToShowMessage 0|3|-16711936| 0金  0分",
        "AddMsgToShowMessage 0|3|-256|east:", "AddMsgToShowMessage 0|3|-16711936| -1500金  -30分", sep};
    EXPECT_EQ(calls_, gold);
    calls_.clear();
    TableRecords::MyTableInfo.RoomType = 2;
    Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {{0, 0, u"20", 0, 0, u"0"}}));
    EXPECT_EQ(calls_, (std::vector<std::string>{"AddMsgToShowMessage 0|3|-858107|player1   20分", sep}));
    calls_.clear();
    TableRecords::MyTableInfo.RoomType = 3;
    Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {{0, 0, u"20", 0, 0, u"0"}}));
    EXPECT_EQ(calls_, std::vector<std::string>{sep});
    calls_.clear();
    Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {}));
    EXPECT_EQ(calls_, std::vector<std::string>{sep});
}

// Entries of a seat the table does not have are skipped; a score or rate above 2147483647 reads
// 0 and is logged.
TEST_F(RoundResultEnd, SeatsAndNumbersOutsideTheRecord) {
    Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {{5, 0, u"99", 2, 0, u"1"}, {1, 0, u"7", 1, 0, u"4294967295"}},
                                  u"2147483648"));
    const RoundResult& r = TableRecords::MyTableInfo.History.back();
    EXPECT_EQ(r.Coins, (std::array<double, 3>{0, 7, 0}));
    EXPECT_EQ(r.Scores[1], 0);
    EXPECT_EQ(r.ResultRate, 0);
    EXPECT_EQ(r.DoubleStates, (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(LogLines(), 2u);
}

// The eleventh round refreshes the open history list when it shows page 2, not page 1.
TEST_F(RoundResultEnd, EleventhRoundRefreshesThePageThatHoldsIt) {
    auto& n = Mod_CreateForm::FormNames;
    n.History = qxclient::BareWindow({.labels = 1});
    for (int page : {1, 2}) {
        TableRecords::MyTableInfo.History.assign(10, RoundResult{});
        TableRecords::MyTableInfo.HistoryCount = 10;
        Mod_Function::HistoryPage = static_cast<int16_t>(page);
        calls_.clear();
        Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {}));
        EXPECT_EQ(Mod_Function::HistoryPageCount, 2);
        EXPECT_EQ(TableRecords::MyTableInfo.HistoryCount, 11);
        EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "ShowHistoryList 2"), page == 2 ? 1 : 0) << page;
    }
}

// Continue closes the panel, and the closed panel no longer waits for a jade effect's end: the
// round's jade prize comes after the result, and its end would otherwise bring the panel back
// over the break or the next round, hiding the plays and taking the clicks on the play buttons.
TEST_F(RoundResultEnd, ContinueClosesThePanelOthersDoNothing) {
    Mod_Function::Result_ButtonClick(1);  // no panel yet
    Mod_RecMsg::Result(Settlement(1, 0, 0, 0, {}));
    ASSERT_NE(Panel().DxForm().Visible(), 0);
    Mod_Function::Result_ButtonClick(2);
    EXPECT_NE(Panel().DxForm().Visible(), 0);
    EXPECT_EQ(ToUtf8(Panel().Buttons(0).Tag()), "1") << "still waiting while it is open";
    Mod_Function::Result_ButtonClick(1);
    EXPECT_EQ(Panel().DxForm().Visible(), 0);
    EXPECT_EQ(ToUtf8(Panel().Buttons(0).Tag()), "") << "closed: shown again by no jade effect";
}

// The cards left face up at the seat's point; another seat's cards join the round record; the
// turn alert armed once; the turn and the bubbles cleared.
TEST_F(RoundResultEnd, CardsLeftLaidOutAndTheTurnCleared) {
    auto& own = Mod_Form::Forms(Mod_CreateForm::FormNames.SelfInfo);
    auto& left = Mod_Form::Forms(Mod_CreateForm::FormNames.LeftPlayerInfo);
    own.Animations(1).SetVisible(toolkit::kTrue);
    own.Animations(2).SetVisible(toolkit::kTrue);
    left.Pictures(6).SetVisible(toolkit::kTrue);
    left.Pictures(6).SetGoods_ID(1234);
    left.Labels(4).Setcaption(u"要不起");
    left.Labels(4).SetVisible(toolkit::kTrue);
    RoundRecord::RecordHands[2].Count = 19;
    Mod_Game::IsRocket = true;
    Mod_Game::HoldTurnTip = true;
    Mod_EngineOper::NeedFlash = false;
    Mod_EngineOper::FlashStep = 3;
    Mod_RecMsg::LeaveCard({u"1", u"2", u"1", u"3", u"4", u"14"});
    Mod_RecMsg::LeaveCard({u"2", u"2", u"2", u"5", u"8", u"6"});
    Mod_RecMsg::LeaveCard({u"0", u"1", u"1", u"9"});
    Mod_RecMsg::LeaveCard({u"0", u"0"});
    const std::vector<std::string> desk = {"1 @768,330 : 2 1 3 4 14", "2 @260,330 : 2 2 5 8 6", "0 @512,700 : 1 1 9",
                                           "0 @512,700 : 0"};
    EXPECT_EQ(g_resultDesk, desk);
    EXPECT_EQ(RoundRecord::RecordHands[1].Count, 2);
    EXPECT_EQ(RoundRecord::RecordHands[1].Cards[1], 14 * 256 + 4);
    EXPECT_EQ(RoundRecord::RecordHands[2].Count, 20);  // never more than twenty
    EXPECT_EQ(RoundRecord::RecordHands[2].Cards[19], 5 * 256 + 2);
    EXPECT_EQ(RoundRecord::RecordHands[0].Count, 0);
    EXPECT_TRUE(Mod_EngineOper::NeedFlash);
    EXPECT_EQ(Mod_EngineOper::FlashStep, 0);
    EXPECT_FALSE(Mod_Game::IsRocket);
    EXPECT_FALSE(Mod_Game::HoldTurnTip);
    EXPECT_EQ(own.Animations(1).Visible(), 0);
    EXPECT_EQ(own.Animations(2).Visible(), 0);
    EXPECT_EQ(left.Pictures(6).Visible(), 0);
    EXPECT_EQ(left.Pictures(6).Goods_ID(), 0);
    EXPECT_EQ(ToUtf8(left.Labels(4).caption()), "");
    EXPECT_EQ(left.Labels(4).Visible(), 0);
    // A pending alert is left as it is.
    Mod_EngineOper::FlashStep = 4;
    Mod_RecMsg::LeaveCard({u"1", u"0"});
    EXPECT_EQ(Mod_EngineOper::FlashStep, 4);
    Mod_EngineOper::NeedFlash = false;
}

}  // namespace

// ---- the table reset after a login that follows a lost connection ------------------------------

namespace {

int g_resetDeskCleared = 0;
void FakeClearDesk() { ++g_resetDeskCleared; }

class TableReset : public RoundResultEnd {
protected:
    void SetUp() override {
        RoundResultEnd::SetUp();
        GameExports::Table table = GameExports::Exports();
        table.Card_ClearDesk = FakeClearDesk;
        GameExports::SetExports(table);
        g_resetDeskCleared = 0;
        auto& n = Mod_CreateForm::FormNames;
        n.ChatSort = client_.Build(u"聊天排行区");
        ASSERT_GT(n.ChatSort, 0);
        auto& list = Mod_Form::Forms(n.ChatSort).ListBoxes(1);
        for (int row = 1; row <= 3; ++row) {
            list.add(u"", 0, u"", 0);
            for (int16_t c : {1, 2}) list.AddColumnText(static_cast<int16_t>(row), c, u"x", 0);
        }
        Mod_Form::Forms(n.ChatSort).DxForm().SetVisible(toolkit::kTrue);
        TableInfo& t = TableRecords::MyTableInfo;
        for (PlayerInfo& p : t.Players) {
            p.Sex = 1;
            p.IsDouble = -1;
            p.OutCount = 3;
            p.LeaveState = 1;
        }
        t.TurnSeat = t.LeadSeat = 1;
        t.TableState = TableStateLandlordKnown;
        for (int16_t form : {n.SelfInfo, n.LeftPlayerInfo, n.RightPlayerInfo})
            for (int pic : {7, 10}) {
                Mod_Form::Forms(form).Pictures(pic).SetVisible(toolkit::kTrue);
                Mod_Form::Forms(form).Pictures(pic).SetGoods_Name(u"icon");
            }
        for (int label : {5, 7, 9}) Mod_Form::Forms(n.GameInfo).Labels(label).Setcaption(u"8");
        Mod_Form::Forms(n.Operate).DxForm().SetVisible(toolkit::kTrue);
        Mod_RecMsg::MainSortCount = 3;
        Mod_RecMsg::MainSortEntries[0] = {1, u"player1", 900, 42};
        Mod_RecMsg::MainSortEntries[1] = {2, u"", 800, 7};
        Mod_RecMsg::MainSortEntries[2] = {3, u"north", 700, 9};
    }
    void TearDown() override {
        Mod_RecMsg::MainSortCount = 0;
        RoundResultEnd::TearDown();
    }
    // Icons (pictures 7 and 10) still shown, as "<panel><picture>".
    static std::string IconsShown() {
        const auto& n = Mod_CreateForm::FormNames;
        std::string shown;
        const std::pair<int16_t, char> panels[3] = {{n.SelfInfo, 'o'}, {n.RightPlayerInfo, 'r'}, {n.LeftPlayerInfo, 'l'}};
        for (const auto& [form, name] : panels)
            for (int pic : {7, 10})
                if (Mod_Form::Forms(form).Pictures(pic).Visible()) shown += name + std::to_string(pic) + " ";
        return shown;
    }
};

TEST_F(TableReset, EmptiesTheTableAndReListsTheRanking) {
    const auto& n = Mod_CreateForm::FormNames;
    TableInfo& t = TableRecords::MyTableInfo;
    RoundRecord::RoundEnded = 1;
    Mod_RecMsg::ResetTable();
    EXPECT_EQ(g_resetDeskCleared, 1);
    EXPECT_EQ(IconsShown(), "");
    EXPECT_EQ(ToUtf8(Mod_Form::Forms(n.SelfInfo).Pictures(10).Goods_Name()), "");
    EXPECT_EQ(t.TurnSeat, -1);
    EXPECT_EQ(t.LeadSeat, -1);
    EXPECT_EQ(t.TableState, TableStateIdle);
    EXPECT_EQ(RoundRecord::RoundEnded, 0);
    for (int s = 0; s < 3; ++s) {
        const PlayerInfo& p = t.Players[static_cast<size_t>(s)];
        EXPECT_EQ(p.IsDouble, 0) << s;
        EXPECT_EQ(p.OutCount, -1) << s;
        EXPECT_EQ(p.LeaveState, 0) << s;
        EXPECT_EQ(p.Sex, s == 0 ? 1 : 0) << s;
        EXPECT_EQ(p.NickName.empty(), s != 0) << s;
    }
    for (int label : {5, 7, 9}) EXPECT_EQ(ToUtf8(Mod_Form::Forms(n.GameInfo).Labels(label).caption()), "") << label;
    EXPECT_EQ(Mod_Form::Forms(n.Operate).DxForm().Visible(), 0);
    // The own row rewritten from the ranking, the other seats' rows emptied; the others listed,
    // the entry without a name left out.
    auto& seats = Mod_Form::Forms(n.ChatSort).ListBoxes(1);
    EXPECT_EQ(ToUtf8(seats.GetColumnText(1, 0)), "1");
    EXPECT_EQ(ToUtf8(seats.GetColumnText(1, 2)), "900");
    EXPECT_EQ(ToUtf8(seats.GetColumnText(2, 1)), "");
    EXPECT_EQ(ToUtf8(seats.GetColumnText(3, 2)), "");
    auto& others = Mod_Form::Forms(n.ChatSort).ListBoxes(2);
    ASSERT_EQ(others.Count(), 1);
    EXPECT_EQ(ToUtf8(others.GetColumnText(1, 1)), "north");
    EXPECT_EQ(ToUtf8(others.GetItemKey(1)), "9");
}

TEST_F(TableReset, IconsByRoomTypeAndAHiddenRankingArea) {
    const auto& n = Mod_CreateForm::FormNames;
    TableRecords::MyTableInfo.RoomType = 2;
    Mod_Form::Forms(n.ChatSort).DxForm().SetVisible(toolkit::kFalse);
    Mod_RecMsg::ResetTable();
    // Picture 10 is the points room's landlord mark, which the panels' clearing handles.
    EXPECT_EQ(IconsShown().find('7'), std::string::npos) << IconsShown();
    EXPECT_EQ(TableRecords::MyTableInfo.Players[2].IsDouble, -1);
    EXPECT_EQ(ToUtf8(Mod_Form::Forms(n.ChatSort).ListBoxes(1).GetColumnText(2, 1)), "x");
    EXPECT_EQ(Mod_Form::Forms(n.ChatSort).ListBoxes(2).Count(), 0);
    for (int16_t form : {n.SelfInfo, n.LeftPlayerInfo, n.RightPlayerInfo})
        for (int pic : {7, 10}) Mod_Form::Forms(form).Pictures(pic).SetVisible(toolkit::kTrue);
    TableRecords::MyTableInfo.RoomType = 3;
    Mod_RecMsg::ResetTable();
    EXPECT_EQ(IconsShown(), "o7 o10 r7 r10 l7 l10 ");
}

// No trap of its own: without the desk the reset stops there, for the caller's trap to log.
TEST_F(TableReset, AFailingStepEndsItAndTheMultipleCountersClear) {
    GameExports::Table table = GameExports::Exports();
    table.Card_ClearDesk = nullptr;
    GameExports::SetExports(table);
    EXPECT_THROW(Mod_RecMsg::ResetTable(), platform::sys::VbError);
    EXPECT_EQ(TableRecords::MyTableInfo.TurnSeat, 1);
    EXPECT_EQ(IconsShown(), "o7 o10 r7 r10 l7 l10 ");
    TableInfo& t = TableRecords::MyTableInfo;
    t.DoubleCount = t.BombCount = t.RocketCount = 2;
    t.TableMultiple = 3;
    Mod_RecMsg::ResetMultiple();
    EXPECT_EQ(t.TurnSeat, -1);
    EXPECT_EQ(t.DoubleCount + t.BombCount + t.RocketCount + t.TableMultiple, 0);
}

}  // namespace
