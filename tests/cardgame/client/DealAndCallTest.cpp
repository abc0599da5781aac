// The deal and the bidding: the handlers of (8,1) to (8,4) through the game window's dispatch on
// bare windows, the test clock and a recording card desk; the call-score window's count-down
// and clicks; and, on the loaded engine library, the deal and the landlord's new hand with the
// desk's own object ids and the sample "叫分" window sending its call to a server peer.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/Mod_MsgFunc.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "tests/WaitBound.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tools/hallpeer/HallPeer.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::u16string>;
using platform::text::ToUtf8;

// The recording desk: every call as a line; a seat's face-up cards get ids from 1000 on.
std::vector<std::string> g_dealDesk;
// Starting above 255 makes each id need both bytes of a card entry, so a reader that drops the
// high byte shows up in the checks.
int32_t g_dealNextId = 1000;

// Reads the desk's list format: byte 0 is the count, then two bytes for each card, suit at 1 + 2i
// and value at 2 + 2i. A list of 2, 1, 14, 4, 9 becomes "2: 1/14 4/9".
std::string DealListText(const uint8_t* list) {
    std::string s = std::to_string(list[0]) + ":";
    for (int i = 0; i < list[0]; ++i) s += " " + std::to_string(list[1 + 2 * i]) + "/" + std::to_string(list[2 + 2 * i]);
    return s;
}

GameExports::Table DealDesk() {
    GameExports::Table t;
    t.Card_SetDeskSeatCard = [](int32_t seat, uint8_t* list) {
        g_dealDesk.push_back("seat " + std::to_string(seat) + " " + DealListText(list));
        // The line is recorded before this point, so the log shows the cards as they came in, not
        // the ids written over them. Lists of other seats go back unchanged.
        if (seat != 0) return;
        for (int i = 0; i < list[0]; ++i) {
            const int32_t id = g_dealNextId++;
            // The id replaces suit and value in the caller's list, low byte first: 1000 becomes
            // 232 and 3, and 3 * 256 + 232 gives 1000 again. The client has to read the ids back
            // from the same buffer.
            list[1 + 2 * i] = static_cast<uint8_t>(id & 0xFF);
            list[2 + 2 * i] = static_cast<uint8_t>(id >> 8);
        }
    };
    t.Card_BeginDealCard = [](int32_t a, int32_t b, int32_t c) {
        g_dealDesk.push_back("deal " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    };
    t.Card_ShowFinalCard = [](uint8_t* list) { g_dealDesk.push_back("final " + DealListText(list)); };
    return t;
}

int16_t DealWindow(int buttons, int labels, int pictures, int animations, int textBoxes = 0, int bars = 0) {
    return qxclient::BareWindow({.labels = labels, .pictures = pictures, .animations = animations, .buttons = buttons,
                                 .textBoxes = textBoxes, .bars = bars, .visible = false});
}

// (8,1): the seat, the count and the pairs (zeros for another seat).
Fields DealMsg(int seat, const std::vector<std::pair<int, int>>& cards, int hiddenCount = -1) {
    Fields f = {platform::text::CStr(int64_t{seat})};
    // A count of 0 or more selects the hidden form, in which the cards argument is ignored and
    // each card is two zeros; 17 hidden cards make 2 + 34 = 36 fields.
    if (hiddenCount >= 0) {
        f.push_back(platform::text::CStr(int64_t{hiddenCount}));
        for (int i = 0; i < 2 * hiddenCount; ++i) f.push_back(u"0");
        return f;
    }
    f.push_back(platform::text::CStr(static_cast<int64_t>(cards.size())));
    for (const auto& [suit, value] : cards) {
        f.push_back(platform::text::CStr(int64_t{suit}));
        f.push_back(platform::text::CStr(int64_t{value}));
    }
    return f;
}

// Seventeen cards out of order: threes to aces of suit 1, then a 2 and the small joker.
std::vector<std::pair<int, int>> DealSeventeen() {
    std::vector<std::pair<int, int>> c;
    // Twelve cards come from this loop and five from the lines below. The 9, 3 and 12 added there
    // repeat values of suit 1, so the sorted hand also has to settle ties, which it does with the
    // higher suit number first: 2/12 before 1/12.
    for (int v = 3; v <= 14; ++v) c.push_back({1, v});
    c.push_back({2, 15});
    c.push_back({16, 17});
    c.push_back({4, 9});
    c.push_back({8, 3});
    c.push_back({2, 12});
    return c;
}

// Runs the handlers without an engine. Messages go in through Decoded, and the effects are read
// from three places: the desk calls in g_dealDesk, the probed client calls in calls_, and the
// error log in dir_. SetUp and TearDown can be called repeatedly, which the table-driven tests use
// to give each row a fresh state.
class DealAndCall : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: it clears the log folder, the trap sink, the desk bindings, the
        // window numbers and the forms table, which the lines below fill again.
        qxclient::ResetClient();
        NW_CmdTables::Clear();
        Mod_Game::initMSG();
        RoundRecord::Clear();
        TableRecords::DealtSeatCount = 0;
        Mod_EngineOper::FinalCardTime = 0;
        Mod_Game::IsInGame = false;
        dir_ = fs::temp_directory_path() / ("qx_tolmar_deal_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The error sink is installed once the log folder is set, so errors trapped in a handler
        // end up in the file that LogLines counts.
        Mod_Game::LogFolder = dir_.string();
        Mod_Game::InstallErrorSink();
        platform::sys::SetTrapsOn(true);
        g_dealDesk.clear();
        g_dealNextId = 1000;
        GameExports::SetExports(DealDesk());
        // Goods are numbered from 1 and entry 0 is a filler, so the vector is one longer than
        // MyGoodsCount. Ten pieces of goods 1 are enough to keep the cigarette reminder out of
        // tests that do not ask for it.
        Mod_Function::MyGoods.assign(2, {});
        Mod_Function::MyGoods[1] = {.id = 1, .count = 10};
        Mod_Function::MyGoodsCount = 1;
        calls_.clear();
        auto& n = Mod_CreateForm::FormNames;
        n.SelfInfo = DealWindow(0, 8, 9, 3);
        n.RightPlayerInfo = DealWindow(0, 8, 9, 3);
        n.LeftPlayerInfo = DealWindow(0, 8, 9, 3);
        n.GameInfo = DealWindow(0, 9, 0, 0);
        n.Main = DealWindow(9, 9, 0, 11, 1);
        n.Call = DealWindow(1, 0, 3, 0, 0, 1);
        // The score pictures are placed relative to this edge, which is where the expected
        // positions 390, 520 and 650 come from.
        Mod_Form::Forms(n.Call).DxForm().SetLeft(362);
        // The call window is missing from this list on purpose of the checks: it starts hidden, so
        // a test can see a message show it.
        for (int16_t form : {n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo, n.GameInfo, n.Main})
            Mod_Form::Forms(form).DxForm().SetVisible(toolkit::kTrue);
        // Only the sound call is taken from this probe, cut to its first five fields.
        Mod_RecMsg::Probe = [this](std::string_view name, const Fields& f) {
            if (name == "PlaySoundNew") calls_.push_back("PlaySoundNew " + Joined(f, 5));
        };
        Mod_Function::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& a) {
            // These two are dropped so that calls_ holds just the calls a message causes and can
            // be compared as a whole.
            if (name == "UpdateCallProgressBars" || name == "UpdateStepTimer") return;
            calls_.push_back(std::string(name) + " " + Joined(a, a.size()));
        };
    }
    void TearDown() override {
        // Both probes capture this fixture, so they have to be removed before it is destroyed; a
        // later call through them would use a dead object.
        Mod_RecMsg::Probe = nullptr;
        Mod_Function::CallProbe = nullptr;
        GameExports::ResetExports();
        NW_CmdTables::Clear();
        qxclient::ResetClient();
        Mod_Function::MyGoods.clear();
        Mod_Function::MyGoodsCount = 0;
        fs::remove_all(dir_);
    }
    static std::string Joined(const std::vector<std::u16string>& f, size_t n) {
        std::string s;
        for (size_t i = 0; i < n && i < f.size(); ++i) s += (i ? "," : "") + ToUtf8(f[i]);
        return s;
    }
    size_t LogLines() const {
        std::ifstream in(dir_ / "log.ostrallog");
        size_t n = 0;
        // A log that was never written counts as 0, so a test expecting no errors needs no file.
        // Empty lines are not counted.
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }
    size_t Count(const std::string& prefix) const {
        size_t n = 0;
        // rfind with position 0 matches only at the start, so this counts calls beginning with the
        // prefix. A short prefix also matches longer arguments: "X 1" counts "X 10" too.
        for (const auto& c : calls_) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // Goes through the client's dispatch, as a received message would. Tests that need fields the
    // dispatch rejects call the Mod_RecMsg handlers directly.
    void Decoded(int b, int s, const Fields& f) {
        frmMain::MsgRecv_ReceiveMessage(static_cast<int16_t>(b), static_cast<int16_t>(s), 1, f);
    }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    static Mod_Form::FormRecord& CallWindow() { return Form(Mod_CreateForm::FormNames.Call); }
    static Mod_Form::FormRecord& Panel(int seat) {
        // Seat 0 is the own seat, 1 sits to the right, and any other number falls through to the
        // left panel.
        const auto& n = Mod_CreateForm::FormNames;
        return Form(seat == 0 ? n.SelfInfo : seat == 1 ? n.RightPlayerInfo : n.LeftPlayerInfo);
    }
    static std::string Hand(const PlayerInfo& p) {
        std::string s;
        for (int i = 0; i < p.CardCount; ++i)
            s += (i ? " " : "") + std::to_string(p.Cards[static_cast<size_t>(i)].Color) + "/" +
                 std::to_string(p.Cards[static_cast<size_t>(i)].Value);
        return s;
    }

    // Starts well above zero, so a time stamped by a handler can be told from the 0 that SetUp
    // leaves in FinalCardTime.
    platform::sys::TestClock clock_{300000};
    fs::path dir_;
    std::vector<std::string> calls_;
};

// ---- (8,1) the deal ------------------------------------------------------------------------------

TEST_F(DealAndCall, ThirdDealStartsTheDealOnceAndTheFourthOnlyReLays) {
    TableInfo& t = TableRecords::MyTableInfo;
    // These marks and the ones below are set as if left from an earlier round; the first deal
    // message has to clear them, which the sum of 0 further down confirms.
    RoundRecord::ReportMade = RoundRecord::RoundEnded = RoundRecord::SeatsRefreshed = RoundRecord::RecordUploaded = 1;
    Mod_Game::IsRocket = Mod_Game::HoldTurnTip = true;
    Mod_Game::RocketTime = 5;
    Decoded(8, 1, DealMsg(1, {}, 17));
    EXPECT_EQ(t.Players[1].CardCount, 17);
    EXPECT_EQ(t.Players[1].Cards[0].Value, 0);  // another seat's faces are not known
    EXPECT_EQ(t.TableState, TableStateDealing);
    EXPECT_TRUE(Mod_Game::IsInGame);
    EXPECT_FALSE(Mod_Game::IsRocket || Mod_Game::HoldTurnTip || Mod_Game::RocketTime != 0);
    EXPECT_EQ(RoundRecord::ReportMade + RoundRecord::RoundEnded + RoundRecord::SeatsRefreshed + RoundRecord::RecordUploaded, 0);
    // The own seat comes third here, after both others. The desk's deal call follows the laying of
    // that third hand, and the fourth message lays its cards again without starting another deal.
    Decoded(8, 1, DealMsg(2, {}, 17));
    Decoded(8, 1, DealMsg(0, DealSeventeen()));
    Decoded(8, 1, DealMsg(2, {}, 17));  // a fourth in the same round
    std::string zeros17 = "17:";
    for (int i = 0; i < 17; ++i) zeros17 += " 0/0";
    // The hand sorted by value downwards, with equal values ordered by suit number downwards.
    const std::string own =
        "seat 0 17: 16/17 2/15 1/14 1/13 2/12 1/12 1/11 1/10 4/9 1/9 1/8 1/7 1/6 1/5 1/4 8/3 1/3";
    EXPECT_EQ(g_dealDesk, (std::vector<std::string>{"seat 1 " + zeros17, "seat 2 " + zeros17, own, "deal 17 54 5000",
                                                "seat 2 " + zeros17}));
    EXPECT_EQ(TableRecords::DealtSeatCount, 4);
    const PlayerInfo& me = t.Players[0];
    ASSERT_EQ(me.CardCount, 17);
    for (int i = 0; i < 17; ++i) {
        // The ids follow the sorted order, not the order of the message: the joker 16/17 is laid
        // first and gets 1000, the last 1/3 gets 1016.
        EXPECT_EQ(me.Cards[static_cast<size_t>(i)].CardId, 1000 + i) << i;
        EXPECT_EQ(me.Cards[static_cast<size_t>(i)].DealMark, 3) << i;
    }
    // The first call is made for each of the four deal messages, the second only for the one that
    // carries the own hand.
    EXPECT_EQ(Count("CleanUpFuPan"), 4u);
    EXPECT_EQ(Count("PrintMycard"), 1u);
    EXPECT_EQ(LogLines(), 0u);
    // The next round counts again from (1,7)'s reset.
    TableRecords::DealtSeatCount = 0;
    g_dealDesk.clear();
    // Here the own seat is dealt first and seat 2 last, which shows that the start depends on the
    // number of hands and not on which seat completes them.
    for (int seat : {0, 1, 2}) Decoded(8, 1, seat == 0 ? DealMsg(0, DealSeventeen()) : DealMsg(seat, {}, 17));
    EXPECT_EQ(g_dealDesk.back(), "deal 17 54 5000");
}

TEST_F(DealAndCall, CigaretteReminderAndTheCountToUse) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> props;  // entries 1..: goods id, count
        int32_t chipSetting;
        const char16_t* owned;  // label 9 of the function bar
        bool reminder;
        const char* toUse;
    };
    // Rows show two separate rules. The reminder comes with 3 or fewer in the first entry of goods
    // 1, or with no goods at all, and stays away at 4. The count to use is the player's setting
    // when it lies between 1 and the owned number in label 9, otherwise 1: setting 5 with 5 owned
    // gives 5, with 4 owned gives 1, and an unreadable "x" gives 1.
    const std::vector<Case> cases = {
        {{}, 5, u"7", true, "5"},
        {{{1, 3}}, 5, u"5", true, "5"},
        {{{1, 4}}, 5, u"4", false, "1"},
        {{{2, 1}, {3, 0}}, 0, u"9", false, "1"},      // no cigarettes at all: no reminder
        {{{2, 0}, {1, 4}, {1, 1}}, 2, u"2", false, "2"},  // the first cigarette entry decides
        {{{2, 0}, {1, 2}}, 2, u"x", true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.props.size()) + " " + ToUtf8(c.owned));
        // The framework has already called SetUp once, and after the last row it calls TearDown
        // again, so both must stand being repeated. Goods, probes and windows are made anew for
        // each row.
        SetUp();
        // Entry 0 is the filler, so the first pushed entry lands at index 1.
        Mod_Function::MyGoods.assign(1, {});
        for (const auto& [id, count] : c.props) Mod_Function::MyGoods.push_back({.id = id, .count = count});
        Mod_Function::MyGoodsCount = static_cast<int16_t>(c.props.size());
        Mod_Game::UserChipSetting = c.chipSetting;
        auto& bar = Form(Mod_CreateForm::FormNames.Main);
        bar.Labels(9).Setcaption(c.owned);
        // The button starts disabled and in state 2, so that the later checks prove the deal put
        // it back.
        bar.Buttons(9).SetEnabled(toolkit::kFalse);
        bar.Buttons(9).SetState(2);
        Decoded(8, 1, DealMsg(0, DealSeventeen()));
        // Compares only the beginning of the message; the remaining text is free to differ.
        EXPECT_EQ(Count("AddMsgToShowMessage 0,2,0,\xe6\x82\xa8\xe7\x9a\x84\xe9\xa6\x99\xe7\x83\x9f"), c.reminder ? 1u : 0u);
        EXPECT_EQ(bar.Animations(11).Visible() != 0, c.reminder);
        EXPECT_EQ(ToUtf8(bar.TextBoxes(1).text()), c.toUse);
        EXPECT_NE(bar.Buttons(9).Enabled(), 0);
        EXPECT_EQ(bar.Buttons(9).State(), 0);
        // Another seat's deal raises no reminder.
        calls_.clear();
        Decoded(8, 1, DealMsg(1, {}, 17));
        EXPECT_EQ(Count("AddMsgToShowMessage"), 0u);
        TearDown();
    }
}

// ---- (8,2) whose call, the call-score window ------------------------------------------------------

std::string CallOffered(Mod_Form::FormRecord& f) {
    // Lists the visible score pictures with their left edges, so one string comparison covers both
    // which are offered and where: "2@520 3@650 " means picture 1 is hidden.
    std::string s;
    for (int i = 1; i <= 3; ++i)
        if (f.Pictures(i).Visible()) s += std::to_string(i) + "@" + std::to_string(static_cast<int>(f.Pictures(i).Left())) + " ";
    return s;
}

TEST_F(DealAndCall, OwnCallOffersOnlyHigherScoresAndPass) {
    struct Case {
        const char16_t* highest;
        const char* offered;  // pictures 1..3 first all shown at 0,0
    };
    // Picture k sits at the window's left edge 362 plus 28, 158 or 288, giving 390, 520 and 650. A
    // highest call of 1 hides picture 1 and leaves the others in their own places. From 3 upwards
    // no higher score exists, and the pictures keep whatever state they had.
    const std::vector<Case> cases = {
        {u"0", "1@390 2@520 3@650 "},
        {u"1", "2@520 3@650 "},
        {u"2", "3@650 "},
        {u"3", "1@0 2@0 3@0 "},  // left as they were
        {u"9", "1@0 2@0 3@0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.highest));
        auto& call = CallWindow();
        call.DxForm().SetVisible(toolkit::kFalse);
        // Showing all three at 0 first makes an untouched picture visible in the result as "@0",
        // apart from one that was placed.
        for (int i = 1; i <= 3; ++i) {
            call.Pictures(i).SetVisible(toolkit::kTrue);
            call.Pictures(i).SetLeft(0);
        }
        Mod_EngineOper::NeedFlash = false;
        Mod_EngineOper::FlashStep = 2;
        // The last field is the call time in seconds, which the bar holds in milliseconds: 15
        // becomes 15000 for both its maximum and its value.
        Decoded(8, 2, {u"0", c.highest, u"0", u"15"});
        EXPECT_EQ(CallOffered(call), c.offered);
        EXPECT_NE(call.DxForm().Visible(), 0);
        EXPECT_EQ(call.ProgressBars(1).Max(), 15000);
        EXPECT_EQ(call.ProgressBars(1).Value(), 15000);
        EXPECT_TRUE(Mod_EngineOper::NeedFlash);
        EXPECT_EQ(Mod_EngineOper::FlashStep, 0);
        EXPECT_EQ(TableRecords::MyTableInfo.TableState, TableStateBidding);
        EXPECT_NE(Panel(0).Animations(1).Visible(), 0);
        EXPECT_EQ(Panel(1).Animations(1).Visible() + Panel(2).Animations(1).Visible(), 0);
    }
    // Across all rows the own call uses the bar in the call window, and the step timer is not
    // started.
    EXPECT_EQ(Count("ShowStepTimer"), 0u);
}

TEST_F(DealAndCall, AnotherSeatsCallHidesTheWindowAndRunsItsClock) {
    CallWindow().DxForm().SetVisible(toolkit::kTrue);
    // Set beforehand because the message has to withdraw an own call that was still open: window
    // hidden and flashing stopped.
    Mod_EngineOper::NeedFlash = true;
    Decoded(8, 2, {u"1", u"1", u"0", u"15"});
    EXPECT_EQ(CallWindow().DxForm().Visible(), 0);
    EXPECT_FALSE(Mod_EngineOper::NeedFlash);
    // Three closings are expected and then one start, so no clock of an earlier turn keeps running
    // beside the new one.
    EXPECT_EQ(Count("CloseStepTimer"), 3u);
    EXPECT_EQ(Count("ShowStepTimer 1,1"), 1u);
    EXPECT_EQ(ToUtf8(Panel(1).DxForm().Tag()), "1_1");
    EXPECT_EQ(Panel(0).Animations(1).Visible(), 0);
    EXPECT_NE(Panel(1).Animations(1).Visible(), 0);
    // Nothing happens before the own seat's panel is built.
    calls_.clear();
    // Window number 0 stands for a panel that is not built. The message is then dropped before it
    // changes the table, which is why CallSeat still holds 1 from the message above.
    Mod_CreateForm::FormNames.SelfInfo = 0;
    Decoded(8, 2, {u"0", u"2", u"0", u"9"});
    EXPECT_EQ(TableRecords::MyTableInfo.CallSeat, 1);
    EXPECT_TRUE(calls_.empty());
}

TEST_F(DealAndCall, OwnCallTimeCountsDownToZeroAndSendsNothing) {
    // An arbitrary mark that has to survive the whole count-down; the check at the end reads it as
    // proof that running out of time sends no pass by itself.
    Mod_Game::KeepAliveCurrTime = 7;
    Decoded(8, 2, {u"0", u"0", u"0", u"15"});
    auto& bar = CallWindow().ProgressBars(1);
    std::vector<int32_t> seen = {static_cast<int32_t>(bar.Value())};
    uint32_t zeroAt = 0;
    // Runs 200 steps of 100 ms, 5 seconds beyond the 15 allowed, so the bar also has to stay at 0
    // and not go negative. Entry i of seen is 15000 - 100 * i, hence 7500 at entry 75.
    for (int i = 0; i < 200; ++i) {
        clock_.Advance(100);
        Mod_Function::UpdateCallProgressBars();
        seen.push_back(static_cast<int32_t>(bar.Value()));
        if (zeroAt == 0 && bar.Value() == 0) zeroAt = static_cast<uint32_t>(i + 1) * 100;
    }
    EXPECT_EQ(seen[0], 15000);
    EXPECT_EQ(seen[1], 14900);
    EXPECT_EQ(seen[75], 7500);
    EXPECT_EQ(zeroAt, 15000u);
    EXPECT_EQ(TableRecords::MyTableInfo.CallTimeLeft, 0);
    EXPECT_EQ(Mod_Game::KeepAliveCurrTime, 7u);  // no request went out
    EXPECT_NE(CallWindow().DxForm().Visible(), 0);
    // Frozen once it is another seat's call or the bidding is over.
    Decoded(8, 2, {u"0", u"0", u"0", u"10"});
    clock_.Advance(1000);
    Mod_Function::UpdateCallProgressBars();
    EXPECT_EQ(bar.Value(), 9000);
    // Changing the state alone freezes the bar: the second passes, but the value stays at the 9000
    // reached while bidding was on.
    TableRecords::MyTableInfo.TableState = TableStateLandlordKnown;
    clock_.Advance(1000);
    Mod_Function::UpdateCallProgressBars();
    EXPECT_EQ(bar.Value(), 9000);
}

// ---- (8,3) a seat's call ------------------------------------------------------------------------------

TEST_F(DealAndCall, CallShowsItsBubbleAndVoice) {
    struct Case {
        const char16_t* seat;
        const char16_t* call;
        const char* bubble;
        bool hidesWindow;
    };
    // The window is hidden only by the own seat's call, a pass included. An unknown call such as 7
    // is not an error: it still closes the clock and plays the sound, with an empty bubble text.
    const std::vector<Case> cases = {
        {u"1", u"1", "\xe4\xb8\x80\xe5\x88\x86", false},   // 一分
        {u"2", u"2", "\xe4\xba\x8c\xe5\x88\x86", false},   // 二分
        {u"0", u"3", "\xe4\xb8\x89\xe5\x88\x86", true},    // 三分
        {u"0", u"0", "\xe4\xb8\x8d\xe5\x8f\xab", true},    // 不叫
        {u"2", u"7", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.seat) + " " + ToUtf8(c.call));
        calls_.clear();
        CallWindow().DxForm().SetVisible(toolkit::kTrue);
        Decoded(8, 3, {c.seat, c.call});
        const std::string seat = ToUtf8(c.seat);
        // The whole list is compared, so the order counts as well: clock closed, voice, bubble,
        // and no further probed call.
        EXPECT_EQ(calls_, (std::vector<std::string>{"CloseStepTimer " + seat, "PlaySoundNew " + seat + ",2,,0," + ToUtf8(c.call),
                                                    "ShowBubble " + seat + ",1," + c.bubble}));
        EXPECT_EQ(CallWindow().DxForm().Visible() == 0, c.hidesWindow);
    }
    EXPECT_EQ(LogLines(), 0u);
}

// ---- (8,4) the landlord and the bottom cards -------------------------------------------------------

TEST_F(DealAndCall, LandlordTakesTheBottomCards) {
    struct Case {
        Fields msg;
        int ownCards;  // dealt to the own seat before
        int16_t lordCount;  // the landlord's count after (-1: no landlord)
        std::string desk;   // the desk calls, "|" between
        const char* label5;
        uint8_t taskKind, bottomMultiple;
        size_t logLines;
    };
    // The 17 dealt cards with the three bottom cards sorted in: 1/15 follows 2/15, 4/7 precedes
    // 1/7, and 4/3 falls between 8/3 and 1/3.
    const std::string own20 =
        "seat 0 20: 16/17 2/15 1/15 1/14 1/13 2/12 1/12 1/11 1/10 4/9 1/9 1/8 4/7 1/7 1/6 1/5 1/4 8/3 4/3 1/3";
    std::string zeros20 = "20:";
    for (int i = 0; i < 20; ++i) zeros20 += " 0/0";
    // The message holds the seat, the number for label 5, the task kind, the multiple, the count
    // of bottom cards and then their suit and value pairs. The first row's 4,3,1,15,4,7 is thus
    // 4/3, 1/15 and 4/7, which the desk gets sorted as 1/15 4/7 4/3. In the row with 18 cards the
    // hand takes the first two of that sorted list, so 4/3 is the one left out.
    const std::vector<Case> cases = {
        {{u"0", u"8", u"3", u"4", u"3", u"4", u"3", u"1", u"15", u"4", u"7"}, 17, 20,
         "final 3: 1/15 4/7 4/3|" + own20, "8", 3, 4, 0},
        {{u"1", u"8", u"3", u"4", u"3", u"4", u"3", u"1", u"15", u"4", u"7"}, 17, 20,
         "final 3: 1/15 4/7 4/3|seat 1 " + zeros20, "8", 3, 4, 0},
        // No bottom cards: roles and label 5 only; the task and factor stay.
        {{u"2", u"6", u"3", u"4", u"0"}, 17, 17, "", "6", 9, 9, 0},
        // No seat: only the roles are reset.
        {{u"7", u"6", u"3", u"4", u"3", u"4", u"3", u"1", u"15", u"4", u"7"}, 17, -1, "", "-", 9, 9, 0},
        // A hand of 18 takes only two of the three: never more than 20 (logged).
        {{u"0", u"8", u"3", u"4", u"3", u"4", u"3", u"1", u"15", u"4", u"7"}, 18, 20,
         "final 3: 1/15 4/7 4/3|seat 0 20: 16/17 2/15 1/15 1/14 1/13 2/12 1/12 1/11 1/10 4/9 1/9 1/8 4/7 1/7 1/6 1/5 1/4 8/3 1/3 1/3",
         "8", 3, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.msg[0]) + " " + std::to_string(c.ownCards));
        SetUp();
        TableInfo& t = TableRecords::MyTableInfo;
        auto cards = DealSeventeen();
        // One extra 1/3 makes the hand of 18 that leaves room for just two bottom cards under the
        // limit of 20.
        if (c.ownCards == 18) cards.push_back({1, 3});
        Decoded(8, 1, DealMsg(0, cards));
        // The other seats get their counts directly, without deal messages, so a landlord at seat
        // 1 grows from 17 to 20.
        t.Players[1].CardCount = t.Players[2].CardCount = 17;
        // The 9 is a mark no row's message contains in these places; where a row expects 9, the
        // handler must have left both fields alone.
        t.BottomTaskKind = t.BottomMultiple = 9;
        t.CallSeat = 0;
        t.CallTimeLeft = 4000;
        Form(Mod_CreateForm::FormNames.GameInfo).Labels(5).Setcaption(u"-");
        // Cleared after the deal, so only what the landlord message itself causes is compared.
        g_dealDesk.clear();
        calls_.clear();
        Mod_RecMsg::Landowner(c.msg);  // past the dispatch, which drops a seat beyond 2
        std::string desk;
        for (const auto& d : g_dealDesk) desk += (desk.empty() ? "" : "|") + d;
        EXPECT_EQ(desk, c.desk);
        EXPECT_EQ(t.TableState, TableStateLandlordKnown);
        EXPECT_EQ(t.CallTimeLeft, 0);
        // With -1 no seat matches in the loop below, so the same check expects role 2 for all
        // three seats.
        const int lord = c.lordCount < 0 ? -1 : std::stoi(ToUtf8(c.msg[0]));
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(t.Players[static_cast<size_t>(s)].Role, s == lord ? 1 : 2) << s;
            EXPECT_EQ(RoundRecord::RecordRoles[static_cast<size_t>(s)], s == lord ? 1 : 2) << s;
        }
        if (lord >= 0) {
            EXPECT_EQ(t.Players[static_cast<size_t>(lord)].CardCount, c.lordCount);
        }
        EXPECT_EQ(t.BottomTaskKind, c.taskKind);
        EXPECT_EQ(t.BottomMultiple, c.bottomMultiple);
        EXPECT_EQ(ToUtf8(Form(Mod_CreateForm::FormNames.GameInfo).Labels(5).caption()), c.label5);
        EXPECT_EQ(Count("ShowPlayerInfo"), 3u);
        EXPECT_EQ(Count("CloseStepTimer"), 3u);
        EXPECT_EQ(LogLines(), c.logLines);
        const bool bottom = !c.desk.empty();
        // Cards are passed here as value * 256 + suit in sorted order: 15 * 256 + 1 = 3841, 7 *
        // 256 + 4 = 1796 and 3 * 256 + 4 = 772.
        EXPECT_EQ(Count("ShowLittleCard " + ToUtf8(c.msg[0]) + ",3,3841,1796,772"), bottom ? 1u : 0u);
        EXPECT_EQ(Mod_EngineOper::FinalCardTime, bottom ? platform::sys::timeGetTime() : 0u);
        if (bottom) {
            EXPECT_EQ(ToUtf8(Form(Mod_CreateForm::FormNames.GameInfo).Labels(9).caption()), "4");
            EXPECT_EQ(RoundRecord::RecordBottom.Count, 3);
            // The round record keeps the bottom cards in the order of the message, unlike the
            // sorted list given to ShowLittleCard.
            EXPECT_EQ(RoundRecord::RecordBottom.Cards, (std::array<int32_t, 3>{772, 3841, 1796}));
            EXPECT_EQ(RoundRecord::RecordHands[0].Count, t.Players[0].CardCount);
            // The recorded hand uses the same number form and starts with the highest card, the
            // joker 16/17, as 17 * 256 + 16 = 4368.
            EXPECT_EQ(RoundRecord::RecordHands[0].Cards[0], 17 * 256 + 16);
            EXPECT_EQ(Count("ResetMyCard"), 1u);
        }
        if (lord == 0) {
            // Each card carries its new desk id, the bottom cards among them.
            std::set<int32_t> ids;
            for (int i = 0; i < 20; ++i) ids.insert(t.Players[0].Cards[static_cast<size_t>(i)].CardId);
            EXPECT_EQ(ids.size(), 20u);
            // The deal used up one id for each own card, 1000 to 1016 for a hand of 17, so the
            // smallest id after laying the hand again has to be 1017 or more. A smaller one would
            // be left over from the deal.
            EXPECT_GE(*ids.begin(), 1000 + c.ownCards);
            EXPECT_EQ(Count("PrintMycard"), 1u);
        }
        TearDown();
    }
}

// ---- what does not fit -------------------------------------------------------------------------------

TEST_F(DealAndCall, FieldsThatDoNotFitAreLoggedAndTheOldValuesKept) {
    TableInfo& t = TableRecords::MyTableInfo;
    // Known old values, so that a field which cannot be taken over can be seen to leave them
    // standing.
    t.CallTimeTotal = t.CallTimeLeft = 4000;
    t.CallScoreNow = 1;
    // The seat is valid and is taken. 300 is refused as a score and "x" is no number, each giving
    // one log line, while the rest of the message is still handled.
    Decoded(8, 2, {u"1", u"300", u"0", u"x"});
    EXPECT_EQ(t.CallSeat, 1);
    EXPECT_EQ(t.CallScoreNow, 1);
    EXPECT_EQ(t.CallTimeTotal, 4000);
    EXPECT_EQ(LogLines(), 2u);
    // A deal of more than a hand holds gives the seat no cards, called directly past the dispatch.
    Mod_RecMsg::SendCard(DealMsg(1, {}, 25));
    EXPECT_EQ(t.Players[1].CardCount, 0);
    // The desk is still told about the seat, with an empty list, instead of keeping cards it
    // showed before.
    EXPECT_EQ(g_dealDesk.back(), "seat 1 0:");
    EXPECT_EQ(LogLines(), 3u);
    // No handler lets an error out, whatever its fields.
    const std::vector<Fields> junk = {{}, {u"x"}, {u"0", u"x", u"x", u"x", u"x", u"x", u"x"}, {u"0", u"99999999999"},
                                      {u"0", u"3", u"-1", u"2", u"300", u"4"}, {u"0", u"1", u"1", u"1", u"3"}};
    // Each handler gets each set, also those shaped for another message, so short lists, text,
    // overlong numbers and counts of -1 or 3 without enough cards are met in different fields.
    for (const Fields& f : junk) {
        EXPECT_NO_THROW(Mod_RecMsg::SendCard(f));
        EXPECT_NO_THROW(Mod_RecMsg::CallTip(f));
        EXPECT_NO_THROW(Mod_RecMsg::CallMsg(f));
        EXPECT_NO_THROW(Mod_RecMsg::Landowner(f));
    }
    // Whatever the fields above left behind, no seat may hold more than the hand's array, since
    // other code loops up to CardCount.
    for (const PlayerInfo& p : t.Players) EXPECT_LE(p.CardCount, kMaxHandCards);
}

// ---- the window's clicks ----------------------------------------------------------------------------

TEST_F(DealAndCall, ClicksRouteToTheCallAndWithoutAConnectionSendNothingHarmful) {
    const auto& n = Mod_CreateForm::FormNames;
    // There is no connection in this test, so only the routing can be checked: the key joins the
    // window's number and the control's name, such as "6_Picture2" for window 6.
    Mod_GameForm::PictureClick(n.Call, 2);
    EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey), std::to_string(n.Call) + "_Picture2");
    Mod_EngineOper::MouseButton = 1;  // a left click
    Mod_GameForm::ButtonClick(n.Call, 1);
    EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey), std::to_string(n.Call) + "_Button1");
}

// Connects the client to a peer inside the same process, so a test can read the bytes that a click
// sends. The engine client lives in the test body and is gone before TearDown runs, which then
// closes the client's side of the connection ahead of the peer.
class CallOnWire : public ::testing::Test {
protected:
    // The engine first (its start resets the session), then the connection to the peer.
    void Connect() {
        NW_CmdTables::Clear();
        Mod_Game::initMSG();
        frmMain::BindNetwork();
        ASSERT_TRUE(peer_.Start());
        Mod_Game::Net().Connect(u"127.0.0.1", peer_.Port(), 0);
        // The connection only makes progress while it is polled, so the loop drives it and gives
        // up after 1000 polls; the assertion behind it tells success from giving up.
        for (int i = 0; i < 1000 && Mod_Game::Net().GetConnectState() != 7; ++i) Mod_Game::Net().Poll(5);
        ASSERT_EQ(Mod_Game::Net().GetConnectState(), 7);
        ASSERT_TRUE(peer_.WaitConnections(1));
    }
    void TearDown() override {
        Mod_Game::Net().Disconnect();
        peer_.Stop();
        NW_CmdTables::Clear();
        GameExports::ResetExports();
        qxclient::ResetClient();
    }
    HallPeer peer_;
};

// The sample "叫分" window on the loaded engine: picture 3 clicked in the forms pass sends
// (8,3) with 3, the pass button 0; the window stays.
TEST_F(CallOnWire, SampleWindowSendsTheClickedScore) {
    platform::sys::TestClock clock(90000);
    qxclient::EngineClient client;
    ASSERT_TRUE(client.Started());
    // A failed ASSERT inside Connect leaves only Connect, so this wrapper is needed to stop the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto& n = Mod_CreateForm::FormNames;
    // Built after the client has started, because its constructor resets the window numbers and
    // the forms table.
    n.Call = client.Build(u"\u53eb\u5206");
    ASSERT_GT(n.Call, 0);
    auto& f = Mod_Form::Forms(n.Call);
    ASSERT_EQ(f.Pictures.UBound(), 3);
    ASSERT_EQ(f.Buttons.UBound(), 1);
    ASSERT_EQ(f.ProgressBars.UBound(), 1);
    TableInfo& t = TableRecords::MyTableInfo;
    // With 1 as the highest call, picture 1 has to disappear, while picture 3 stays clickable at
    // 288 from the window's edge.
    t.CallScoreNow = 1;
    t.CallTimeTotal = t.CallTimeLeft = 15000;
    Mod_Function::ShowCall();
    EXPECT_EQ(f.Pictures(1).Visible(), 0);
    EXPECT_EQ(static_cast<int>(f.Pictures(3).Left()), f.DxForm().Left() + 288);
    f.DxForm().SetActive(toolkit::kTrue);
    // Aims at the centre of picture 3, computed from its present place, since ShowCall has just
    // moved it.
    int32_t x = static_cast<int32_t>(f.Pictures(3).Left() + f.Pictures(3).width() / 2);
    int32_t y = static_cast<int32_t>(f.Pictures(3).Top() + f.Pictures(3).height() / 2);
    // The press names the picture it hit; the click of its release reaches that picture.
    Mod_EngineOper::PressedControlName = Mod_Function::TheSelect(static_cast<float>(x), static_cast<float>(y));
    EXPECT_EQ(ToUtf8(Mod_EngineOper::PressedControlName), std::to_string(n.Call) + "_Picture3");
    // Raised for a single pass and lowered again, so one click cannot be handled twice.
    Mod_EngineOper::UIClick = true;
    Mod_GameForm::FormsRender(x, y);
    Mod_EngineOper::UIClick = false;
    Mod_EngineOper::PressedControlName.clear();
    EXPECT_EQ(ToUtf8(Mod_GameForm::LastClickKey), std::to_string(n.Call) + "_Picture3");
    Mod_EngineOper::MouseButton = 1;  // a left click
    Mod_GameForm::ButtonClick(n.Call, 1);
    // The peer receives only while the client is polled. Waiting for two messages covers both the
    // picture's click and the pass button's.
    qxtest::StepUntil([&] { return peer_.Received().size() >= 2; }, [] { Mod_Game::Net().Poll(5); });
    ASSERT_EQ(peer_.Received().size(), 2u);
    const auto got = peer_.Received();
    EXPECT_EQ(got[0].header.cmdBType, 8);
    EXPECT_EQ(got[0].header.cmdSType, 3);
    // The body is a single byte holding the score: 03 for the third picture, and 00 for the pass.
    EXPECT_EQ(qxclient::HexOf(got[0].body), "03");
    EXPECT_EQ(qxclient::HexOf(got[1].body), "00");
    EXPECT_NE(f.DxForm().Visible(), 0);
}

// On the loaded engine: three deals start the desk's deal, and the own landlord's 20 cards
// each get a new object id of the desk.
TEST(DealOnEngine, DealThenLandlordHandWithTheDesksIds) {
    platform::sys::TestClock clock(80000);
    qxclient::ResetClient();
    NW_CmdTables::Clear();
    Mod_Game::initMSG();
    TableRecords::DealtSeatCount = 0;
    {
        // The inner block ends the engine client before the bindings are reset at the bottom of
        // the test.
        qxclient::EngineClient client;
        ASSERT_TRUE(client.Started());
        Mod_EngineOper::SetDeskLayout();
        const auto& ql = GameExports::Exports();
        ASSERT_TRUE(ql.Card_SetDeskSeatCard && ql.Card_BeginDealCard && ql.Card_GetGameStatus);
        // Two hands must not start the deal; the status leaves 0 only with the own hand sent after
        // them as the third.
        for (int seat : {1, 2}) Mod_RecMsg::SendCard(DealMsg(seat, {}, 17));
        EXPECT_EQ(ql.Card_GetGameStatus(), 0);
        Mod_RecMsg::SendCard(DealMsg(0, DealSeventeen()));
        EXPECT_NE(ql.Card_GetGameStatus(), 0);
        const PlayerInfo& me = TableRecords::MyTableInfo.Players[0];
        std::set<int32_t> dealt;
        // A set drops repeated ids, so a size of 17 proves them distinct. Id 0 is excluded
        // separately, as that is what a card without a desk object would show.
        for (int i = 0; i < 17; ++i) dealt.insert(me.Cards[static_cast<size_t>(i)].CardId);
        EXPECT_EQ(dealt.size(), 17u);
        EXPECT_EQ(dealt.count(0), 0u);
        Mod_RecMsg::Landowner({u"0", u"8", u"3", u"4", u"3", u"4", u"3", u"1", u"15", u"4", u"7"});
        ASSERT_EQ(me.CardCount, 20);
        std::set<int32_t> now;
        for (int i = 0; i < 20; ++i) now.insert(me.Cards[static_cast<size_t>(i)].CardId);
        EXPECT_EQ(now.size(), 20u);
        EXPECT_EQ(now.count(0), 0u);
        // The whole hand is laid again when the bottom cards arrive, so even the 17 cards held
        // before get new ids. An id remembered from the deal is of no use after this point.
        for (int32_t id : dealt) EXPECT_EQ(now.count(id), 0u) << id;
        // The sample bottom-card window and the card faces its small pictures load.
        const int16_t bottom = client.Build(u"\u5e95\u724c");
        ASSERT_GT(bottom, 0);
        EXPECT_EQ(Mod_Form::Forms(bottom).Pictures.UBound(), 5);
        EXPECT_EQ(Mod_Form::Forms(bottom).Labels.UBound(), 1);
        // Every card of the deck has its face, but the one whose number is goods 5's picture.
        std::vector<std::pair<int, int>> deck{{16, 17}, {16, 18}};
        // Four suits with thirteen values each, 3 to 15, and the two jokers make 4 * 13 + 2 = 54
        // cards.
        for (int suit : {1, 2, 4, 8})
            for (int value = 3; value <= 15; ++value) deck.emplace_back(suit, value);
        for (const auto& [suit, value] : deck) {
            const int16_t number = TableRecords::GetCardPicResid(suit, static_cast<int16_t>(value));
            if (number == 5) continue;
            const auto faces = mod_QuillonEx::GetPictureTextures(7, number);
            ASSERT_FALSE(faces.Width.empty()) << suit << "/" << value;
            EXPECT_EQ(faces.Width[0], 72) << suit << "/" << value;
        }
    }
    GameExports::ResetExports();
    qxclient::ResetClient();
}

// The fill's drawn run along the middle of the sample call window's bar, in pixels.
int CallBarRun(FIBITMAP* shot, int left, int top) {
    const int h = static_cast<int>(FreeImage_GetHeight(shot));
    const BYTE* row = FreeImage_GetScanLine(shot, h - 1 - (top + 6));
    int run = 0;
    for (int x = left; x < left + 420; ++x) {
        // Steps three bytes a pixel, so the picture has to be 24 bits deep.
        const BYTE* p = row + 3 * x;
        // A pixel belongs to the fill when green is at least 0x90, red at most 0x50 and blue at
        // most 0x60. The first one outside these bounds ends the run, so a gap is not skipped
        // over.
        if (p[FI_RGBA_GREEN] < 0x90 || p[FI_RGBA_RED] > 0x50 || p[FI_RGBA_BLUE] > 0x60) break;
        ++run;
    }
    return run;
}

// The sample call window's count-down on the loaded engine: at the start of the own call the bar
// is drawn full across the window under its score pictures and pass button, and half of it is
// left when half of the call time has passed.
TEST(CallOnEngine, SampleBarStartsFullAcrossTheWindowAndEmptiesWithTheTime) {
    platform::sys::TestClock clock(90000);
    qxclient::ResetClient();
    {
        qxclient::EngineClient client;
        ASSERT_TRUE(client.Started());
        auto& n = Mod_CreateForm::FormNames;
        n.Call = client.Build(u"\u53eb\u5206");
        ASSERT_GT(n.Call, 0);
        auto& f = Mod_Form::Forms(n.Call);
        ASSERT_TRUE(f.ProgressBars.Holds(1));
        TableInfo& t = TableRecords::MyTableInfo;
        // The call is set up by hand in place of an (8,2) message. The start time has to come from
        // the same test clock, because the time left is worked out from it.
        t.TableState = TableStateBidding;
        t.CallSeat = 0;
        t.CallScoreNow = 0;
        t.CallStartTime = static_cast<int32_t>(platform::sys::timeGetTime());
        t.CallTimeTotal = t.CallTimeLeft = 20000;
        Mod_Function::ShowCall();
        const auto& bar = f.ProgressBars(1);
        const int left = static_cast<int>(bar.Left()), top = static_cast<int>(bar.Top());
        EXPECT_EQ(left, f.DxForm().Left() + 28);
        EXPECT_GE(bar.Left() + bar.width(), f.Pictures(3).Left() + f.Pictures(3).width()) << "the bar ends before the last score";
        EXPECT_LE(bar.Left() + bar.width(), f.DxForm().Left() + f.DxForm().width());
        FIBITMAP* full = qxclient::FramesShot(clock, 1);
        ASSERT_NE(full, nullptr);
        const int fullRun = CallBarRun(full, left, top);
        FreeImage_Unload(full);
        // The frame has already moved the clock by 25 of 20000 ms, well under one pixel of the
        // bar, so one pixel of tolerance is enough.
        EXPECT_GE(fullRun, static_cast<int>(bar.width()) - 1);
        EXPECT_GE(fullRun, 330) << "the full bar is drawn short";
        // The first picture took 25 ms, so this step brings the elapsed time to exactly 10000,
        // half of the 20000 allowed.
        clock.Advance(10000 - 25);
        Mod_Function::UpdateCallProgressBars();
        EXPECT_EQ(t.CallTimeLeft, 10000);
        FIBITMAP* half = qxclient::FramesShot(clock, 1);
        ASSERT_NE(half, nullptr);
        // The second picture costs another 25 ms, and halving the width rounds, so two pixels
        // either way are accepted.
        EXPECT_NEAR(CallBarRun(half, left, top), fullRun / 2, 2);
        FreeImage_Unload(half);
        TableRecords::ClearMyTableInfo();
    }
    qxclient::ResetClient();
}

}  // namespace
