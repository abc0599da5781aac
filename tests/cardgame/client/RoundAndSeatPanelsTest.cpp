// The frame of a round (round start, counters reset, ranking times, table seats) on bare windows
// and the test clock, through the game window's dispatch; the seat panels on the sample
// installation's own panels with the engine's pictures (each sample picture has its own size,
// so the size tells which one a slot shows), and the bottom-cards window on a bare one.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::u16string>;
using platform::text::ToUtf8;

// A window with the given numbers of controls, visible.
int16_t RoundWindow(int labels, int pictures = 0, int animations = 0, int buttons = 0, int lists = 0, int texts = 0) {
    // The designated initializers bind each count to its control kind by name, while callers pass
    // plain numbers in the order labels, pictures, animations, buttons, lists, text boxes.
    // RoundWindow(6, 0, 0, 0, 0, 1) therefore asks for six labels and one text box.
    return qxclient::BareWindow({.labels = labels, .pictures = pictures, .animations = animations, .buttons = buttons,
                                 .lists = lists, .textBoxes = texts});
}

// Fixture on bare windows. Some tests call SetUp() and TearDown() themselves around every case, on
// top of the calls gtest makes, so both must stand being run twice in a row: SetUp() starts by
// clearing what an earlier run left, and TearDown() may find the folder already gone.
class RoundFrame : public ::testing::Test {
protected:
    void SetUp() override {
        qxclient::ResetClient();
        NW_CmdTables::Clear();
        Mod_Game::initMSG();
        RoundRecord::Clear();
        RoundRecord::ReportEnabled = 0;
        // The process id keeps test processes that run at the same time out of each other's log.
        // Removing the folder before creating it gives each hand-made SetUp() an empty log, which
        // the exact LogLines() counts of the cases rely on.
        dir_ = fs::temp_directory_path() / ("qx_tolmar_round_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Mod_Game::LogFolder = dir_.string();
        Mod_Game::InstallErrorSink();
        platform::sys::SetTrapsOn(true);
        Mod_Game::UserChipSetting = 0;
        Mod_RecMsg::MainSortCount = 0;
        calls_.clear();
        auto& n = Mod_CreateForm::FormNames;
        // The label and picture counts of the three seat panels match those that
        // SampleWindowsHoldThePanelControls finds on the sample installation: 14 labels on the own
        // panel, 8 on the others, 11 pictures on each.
        n.SelfInfo = RoundWindow(14, 11, 4);
        n.RightPlayerInfo = RoundWindow(8, 11, 4);
        n.LeftPlayerInfo = RoundWindow(8, 11, 4);
        n.GameInfo = RoundWindow(9);
        n.Main = RoundWindow(12);
        n.Trusteeship = RoundWindow(0, 0, 0, 4);
        n.SmokeShop = RoundWindow(6, 0, 0, 0, 0, 1);
        n.ChatSort = RoundWindow(2, 0, 0, 0, 2);
        n.MidBreak = RoundWindow(1);
        n.Operate = RoundWindow(0, 0, 0, 3);
        // Bare windows start visible, so the shop is closed here; the table seats message treats
        // an open shop differently from a closed one.
        Mod_Form::Forms(n.SmokeShop).DxForm().SetVisible(toolkit::kFalse);
        // Turns a reported call into one line: the name, a space, then the arguments joined by
        // commas, such as "SetTrusteeship 1,0". A call without arguments is the bare name, such as
        // "ShowMidBreak". The lambda holds this, so TearDown() has to take the probe away before
        // the fixture is destroyed.
        Mod_Function::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& a) {
            std::string line(name);
            for (size_t i = 0; i < a.size(); ++i) line += (i ? "," : " ") + ToUtf8(a[i]);
            calls_.push_back(line);
        };
    }
    void TearDown() override {
        Mod_Function::CallProbe = nullptr;
        NW_CmdTables::Clear();
        qxclient::ResetClient();
        fs::remove_all(dir_);
    }
    // Counts non-empty lines. If nothing was logged and the file does not exist, the stream fails
    // at once, the loop does not run and the result is 0.
    size_t LogLines() const {
        std::ifstream in(dir_ / "log.ostrallog");
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }
    // Compares the whole line, arguments included, so "ShowPlayerInfo 0" does not count a call for
    // seat 1.
    size_t Calls(const std::string& line) const { return static_cast<size_t>(std::count(calls_.begin(), calls_.end(), line)); }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    // Seat 0 is the own panel and seat 1 the right one; any other number falls through to the left
    // panel, so callers must stay within 0 to 2.
    static Mod_Form::FormRecord& Panel(int seat) {
        const auto& n = Mod_CreateForm::FormNames;
        return Form(seat == 0 ? n.SelfInfo : seat == 1 ? n.RightPlayerInfo : n.LeftPlayerInfo);
    }
    // Enters the dispatch with the fields already split, bypassing the byte layout of the message.
    // RankingTimesAndThePrizeColumn covers that layout through MsgRecv_ReceiveMessageEx.
    void Decoded(int b, int s, const Fields& f) {
        frmMain::MsgRecv_ReceiveMessage(static_cast<int16_t>(b), static_cast<int16_t>(s), 1, f);
    }

    // No test of this fixture advances the clock, so a time stamp taken by the client is exactly
    // 200000.
    platform::sys::TestClock clock_{200000};
    fs::path dir_;
    std::vector<std::string> calls_;
};

// Every field checked after the message is first given a value that differs from the expected one,
// so a reset that is left out shows up as a failure.
TEST_F(RoundFrame, RoundStartClearsTheLastRound) {
    TableInfo& t = TableRecords::MyTableInfo;
    t.TurnSeat = t.LeadSeat = 2;
    t.TableState = TableStateLandlordKnown;
    t.BreakTimeLeft = 900;
    t.CallScoreNow = 2;
    t.LastCardType = {5, 5, 49, 0, 3};
    for (PlayerInfo& p : t.Players) {
        p.OutCount = p.LastOutCount = 4;
        p.OutCards[0] = {4, 9};
        p.LeaveState = 1;
        p.AlarmOn = 1;
        p.PrizeKind = 3;
    }
    TableRecords::HandSortMode = 2;
    TableRecords::DealtSeatCount = 3;
    Form(Mod_CreateForm::FormNames.MidBreak).DxForm().SetVisible(toolkit::kTrue);
    Decoded(1, 7, {u"0"});
    EXPECT_EQ(t.TurnSeat, -1);
    EXPECT_EQ(t.LeadSeat, -1);
    EXPECT_EQ(t.TableState, TableStateStarted);
    EXPECT_EQ(t.StartTime, 200000);
    EXPECT_EQ(t.BreakTimeLeft, 0);
    EXPECT_EQ(t.CallScoreNow, 0);
    EXPECT_EQ(t.LastCardType.TypeCode, 0);
    for (const PlayerInfo& p : t.Players) {
        // The cleared value differs by field: the out counts and PrizeKind go to -1, while the
        // card values, LeaveState and AlarmOn go to 0.
        EXPECT_EQ(p.OutCount, -1);
        EXPECT_EQ(p.LastOutCount, -1);
        EXPECT_EQ(p.OutCards[0].Value, 0);
        EXPECT_EQ(p.LeaveState, 0);
        EXPECT_EQ(p.AlarmOn, 0);
        EXPECT_EQ(p.PrizeKind, -1);
    }
    for (int s = 0; s < 3; ++s) {
        const std::string seat = std::to_string(s);
        for (const char* proc : {"SetTrusteeship ", "SetPlayerSmoke ", "SetPlayerAlarm "})
            EXPECT_EQ(Calls(proc + seat + ",0"), 1u) << proc << seat;
        EXPECT_EQ(Calls("SetPlayerState " + seat + ",0"), 2u) << seat;  // also at the end of SetTrusteeship
        EXPECT_EQ(Calls("CloseStepTimer " + seat), 1u);
    }
    EXPECT_EQ(Calls("ShowSmokePrize 0,0"), 1u);
    EXPECT_EQ(TableRecords::HandSortMode, 1);
    EXPECT_EQ(TableRecords::DealtSeatCount, 0);
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.MidBreak).DxForm().Visible(), 0);
    EXPECT_EQ(ToUtf8(Form(Mod_CreateForm::FormNames.Main).Labels(11).caption()), "\xe6\x8a\x95\xe6\xb3\xa8\xe9\x87\x91\xe9\xa2\x9d:");
    // The counters reset: no round, the seats stay.
    calls_.clear();
    // Round start has just left this at 0, so it needs a new value before the counter reset can be
    // seen to clear it.
    TableRecords::DealtSeatCount = 2;
    t.Players[1].NickName = u"b";
    Decoded(1, 8, {u"0"});
    EXPECT_EQ(t.TableState, TableStateIdle);
    EXPECT_EQ(t.StartTime, 0);
    EXPECT_EQ(TableRecords::DealtSeatCount, 0);
    EXPECT_EQ(t.Players[1].NickName, u"b");
    // Comparing the whole list also proves that the per-seat procedures of a round start are not
    // reported here.
    EXPECT_EQ(calls_, std::vector<std::string>{"ShowPlayerInfo 0"});
    EXPECT_EQ(LogLines(), 0u);
}

// Field 2 is the seconds left, field 3 the seconds in all, field 4 the factor and field 5 whether
// labels 2 to 4 show. A cell becomes the row's key times the factor with the fraction dropped: 2 *
// 150 = 300, 0.5 * 150 = 75, 0.5 * 3 = 1.5 gives 1. The keys 9999, 0 and x give "--".
TEST_F(RoundFrame, RankingTimesAndThePrizeColumn) {
    struct Case {
        int16_t room;
        Fields msg;
        int32_t total, left;
        std::vector<std::string> cells;  // column 2 of the rows keyed 2, 9999, 0, 0.5, "x"
        bool labelsShown;
        size_t logLines;
    };
    // The times are stored in milliseconds in 32 bits: 1.5 seconds becomes 1500, but 3000000
    // seconds would be 3,000,000,000, above the limit of 2,147,483,647. In the last case both
    // times fail separately, which makes two log lines, and the prize column is still written.
    const std::vector<Case> cases = {
        {1, {u"", u"", u"12", u"30", u"150", u"1"}, 30000, 12000, {"300", "--", "--", "75", "--"}, true, 0},
        {1, {u"", u"", u"1.5", u"2.5", u"3", u"0"}, 2500, 1500, {"6", "--", "--", "1", "--"}, false, 0},
        // A points room only restarts the count-down.
        {2, {u"", u"", u"12", u"30", u"150", u"0"}, 30000, 12000, {"k", "k", "k", "k", "k"}, true, 0},
        // A factor beyond 32 bits fails its statement: the column stays, the rest goes on.
        {1, {u"", u"", u"12", u"30", u"9999999999", u"1"}, 30000, 12000, {"k", "k", "k", "k", "k"}, true, 1},
        // Seconds whose milliseconds do not fit: logged, the old count-down kept.
        {1, {u"", u"", u"3000000", u"1e12", u"1", u"1"}, 7, 7, {"2", "--", "--", "0", "--"}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.msg[4]));
        // Each case needs its own empty log and fresh windows. The first pass runs on top of the
        // SetUp() gtest has already made.
        SetUp();
        auto& n = Mod_CreateForm::FormNames;
        // The fixture does not build this window, and SetUp() resets the client, so it has to be
        // made after SetUp() in every pass.
        n.SortReward = RoundWindow(4, 0, 0, 0, 2);
        auto& reward = Form(n.SortReward);
        // The Zorder of list 1 is read as the number of the column to fill in list 2, here column
        // 2.
        reward.ListBoxes(1).SetZorder(2);
        for (const char16_t* key : {u"2", u"9999", u"0", u"0.5", u"x"}) {
            reward.ListBoxes(2).add(u"", 0, key, 0);
            // The text "k" marks a cell that was not touched, which tells a skipped column apart
            // from one filled with "--".
            reward.ListBoxes(2).AddColumnText(reward.ListBoxes(2).Count(), 2, u"k", 0);
        }
        TableInfo& t = TableRecords::MyTableInfo;
        t.RoomType = c.room;
        // The 7 is a marker for the old count-down; it survives only in the case where neither
        // time fits.
        t.SortTimeTotal = t.SortTimeLeft = 7;
        // Starting visible makes the "0" in field 5 matter: the gold room has to hide the labels,
        // while the points room, also given "0", leaves them as they are.
        for (int l : {2, 3, 4}) reward.Labels(l).SetVisible(toolkit::kTrue);
        Mod_RecMsg::GameStartTime(c.msg);
        EXPECT_EQ(t.SortTimeTotal, c.total);
        EXPECT_EQ(t.SortTimeLeft, c.left);
        EXPECT_EQ(t.SortTimeStamp, 200000);
        EXPECT_EQ(Calls("ShowSortTime"), 1u);
        std::vector<std::string> cells;
        for (int16_t r = 1; r <= 5; ++r) cells.push_back(ToUtf8(reward.ListBoxes(2).GetColumnText(r, 2)));
        EXPECT_EQ(cells, c.cells);
        for (int l : {2, 3, 4}) EXPECT_EQ(reward.Labels(l).Visible() != 0, c.labelsShown) << l;
        EXPECT_EQ(LogLines(), c.logLines);
        // Closes the pass by hand. The code after the loop calls SetUp() once more, and gtest's
        // own TearDown() ends that last run.
        TearDown();
    }
    // No column chosen (9999): nothing written.
    SetUp();
    auto& n = Mod_CreateForm::FormNames;
    n.SortReward = RoundWindow(4, 0, 0, 0, 2);
    // The row's key 2 and the factor 150 would give "300" if a column were chosen, so the empty
    // cell below shows that the write was skipped.
    Form(n.SortReward).ListBoxes(1).SetZorder(9999);
    Form(n.SortReward).ListBoxes(2).add(u"", 0, u"2", 0);
    TableRecords::MyTableInfo.RoomType = 1;
    Mod_RecMsg::GameStartTime({u"", u"", u"1", u"1", u"150", u"1"});
    EXPECT_EQ(ToUtf8(Form(n.SortReward).ListBoxes(2).GetColumnText(1, 2)), "");
    // Through the message's own layout: five 4-byte numbers (little-endian), two bytes.
    Form(n.SortReward).ListBoxes(1).SetZorder(2);
    // The explicit lengths are needed because the numbers contain zero bytes, at which a plain C
    // string would end. The body comes to 22 bytes: five numbers of 4 bytes and two single bytes.
    std::string body = std::string(8, '\0');         // fields 0, 1
    body += std::string("\x0c\0\0\0", 4);           // 2: 12 s left
    body += std::string("\x1e\0\0\0", 4);           // 3: 30 s in all
    body += std::string("\x96\0\0\0", 4);           // 4: factor 150
    body += std::string("\x01\0", 2);               // 5: labels shown; 6
    // The window and the row are those of the 9999 check above; only the column choice has
    // changed, so the same row now gets 2 * 150 = 300.
    frmMain::MsgRecv_ReceiveMessageEx(1, 9, 1, body);
    EXPECT_EQ(TableRecords::MyTableInfo.SortTimeTotal, 30000);
    EXPECT_EQ(TableRecords::MyTableInfo.SortTimeLeft, 12000);
    EXPECT_EQ(ToUtf8(Form(n.SortReward).ListBoxes(2).GetColumnText(1, 2)), "300");
}

// The only field is the length of the break in seconds. What is cleared depends on the room: the
// double icons go in rooms 1 and 2 but stay in room 3, and IsDouble is reset in room 1 only.
TEST_F(RoundFrame, TableSeatsStartTheBreakAndEmptyTheOtherSeats) {
    struct Case {
        int16_t room;
        const char16_t* seconds;
        int32_t breakMs;
        bool iconsHidden;
        size_t logLines;
    };
    // 99999999 seconds would be 99,999,999,000 ms, far beyond 32 bits. The old total of 1234 is
    // kept, the break then starts with that total, and the rest of the message is still carried
    // out.
    const std::vector<Case> cases = {
        {1, u"15", 15000, true, 0},
        {2, u"0.5", 500, true, 0},
        {3, u"15", 15000, false, 0},
        {1, u"99999999", 1234, true, 1},  // does not fit: logged, the old total kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.seconds));
        SetUp();
        TableInfo& t = TableRecords::MyTableInfo;
        t.RoomType = c.room;
        t.BreakTimeTotal = 1234;
        t.TableState = TableStateLandlordKnown;
        t.BombCount = 2;
        t.BottomTaskKind = 3;
        t.DoubleCount = 1;
        Mod_Game::IsInGame = true;
        for (int s = 0; s < 3; ++s) {
            PlayerInfo& p = t.Players[static_cast<size_t>(s)];
            p.NickName = u"n" + platform::text::CStr(int64_t{s});
            p.Sex = 2;
            p.IsDouble = -1;
            p.OutCount = 3;
            for (int pic : {7, 10}) {
                Panel(s).Pictures(pic).SetVisible(toolkit::kTrue);
                // This is the name StateIconsShareTwoSlots expects with the double picture, so
                // both slots look as if they hold a double icon.
                Panel(s).Pictures(pic).SetGoods_Name(u"\u52a0\u500d");
            }
        }
        auto& ranking = Form(Mod_CreateForm::FormNames.ChatSort).ListBoxes(1);
        // Row s + 1 of the ranking belongs to seat s. After the message rows 2 and 3 must be
        // blank, while row 1, the own seat, keeps its name.
        for (int r = 0; r < 3; ++r) {
            ranking.add(u"p", 0, u"", 0);
            ranking.AddColumnText(ranking.Count(), 1, u"name", 0);
        }
        Decoded(1, 11, {c.seconds});
        EXPECT_EQ(t.BreakTimeTotal, c.breakMs);
        EXPECT_EQ(t.BreakTimeLeft, c.breakMs);
        EXPECT_EQ(t.BreakTimeStart, 200000);
        EXPECT_EQ(t.TableState, TableStateIdle);
        EXPECT_EQ(t.TurnSeat, -1);
        EXPECT_EQ(t.BombCount + t.BottomTaskKind + t.DoubleCount, 0);
        EXPECT_FALSE(Mod_Game::IsInGame);
        EXPECT_EQ(RoundRecord::SeatsRefreshed, 1);
        EXPECT_EQ(t.Players[0].NickName, u"n0");
        EXPECT_EQ(t.Players[0].Sex, 2);
        for (int s : {1, 2}) {
            EXPECT_EQ(t.Players[static_cast<size_t>(s)].NickName, u"");
            EXPECT_EQ(t.Players[static_cast<size_t>(s)].Sex, 0);
            EXPECT_EQ(ToUtf8(ranking.GetColumnText(static_cast<int16_t>(s + 1), 1)), "");
        }
        EXPECT_EQ(ToUtf8(ranking.GetColumnText(1, 1)), "name");
        for (int s = 0; s < 3; ++s) {
            const PlayerInfo& p = t.Players[static_cast<size_t>(s)];
            EXPECT_EQ(p.OutCount, -1);
            EXPECT_EQ(p.IsDouble, c.room == 1 ? 0 : -1);
            EXPECT_EQ(Panel(s).Pictures(7).Visible() == 0, c.iconsHidden);
            // Picture 10 is also the landlord mark of the points rooms: emptied, then the own mark
            // (the empty picture) shown again.
            EXPECT_EQ(Panel(s).Pictures(10).Visible() == 0, s == 0 ? c.room == 1 : c.iconsHidden);
        }
        EXPECT_EQ(Calls("ShowMidBreak"), 1u);
        EXPECT_EQ(Calls("ShowPlayerInfo 0"), 1u);
        EXPECT_EQ(Form(Mod_CreateForm::FormNames.Operate).DxForm().Visible(), 0);
        EXPECT_EQ(LogLines(), c.logLines);
        TearDown();
    }
}

// The steps share one set of windows on purpose, because the shop's Tag carries the last setting
// it was offered for from one step to the next. The shop opens when the stock is below the setting
// and the Tag does not already hold that setting.
TEST_F(RoundFrame, TableSeatsOfferTheCigaretteShopOncePerSetting) {
    struct Step {
        int32_t setting;
        const char16_t* stock;  // label 9 of the main bar
        bool opens;
        const char* tag;
    };
    // Traced: setting 0 counts as 1, and stock 0 is below it, so the shop opens and the Tag
    // becomes "1"; the repeat finds "1" and stays shut. Stock 3 meets setting 3 and leaves the Tag
    // alone, so stock 2 can still open the shop and set "3". Stock 9 covers setting 5, and the Tag
    // stays "3".
    const std::vector<Step> steps = {
        {0, u"0", true, "1"},    // no setting counts as one
        {0, u"0", false, "1"},   // the same setting: not again
        {3, u"3", false, "1"},   // enough cigarettes
        {3, u"2", true, "3"},    // a new setting with too few
        {3, u"0", false, "3"},
        {5, u"9", false, "3"},
    };
    auto& n = Mod_CreateForm::FormNames;
    auto& shop = Form(n.SmokeShop);
    TableRecords::MyTableInfo.Gold = 1500;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.setting) + " " + ToUtf8(s.stock));
        shop.DxForm().SetVisible(toolkit::kFalse);
        // The 7 marks an entry nobody wrote to; opening the shop replaces it with 1.
        shop.TextBoxes(1).Settext(u"7");
        // Emptied in each step so that a name found afterwards comes from this step's opening of
        // the shop.
        Mod_EngineOper::PressedControlName.clear();
        Mod_Game::UserChipSetting = s.setting;
        Form(n.Main).Labels(9).Setcaption(s.stock);
        Decoded(1, 11, {u"15"});
        EXPECT_EQ(shop.DxForm().Visible() != 0, s.opens);
        EXPECT_EQ(ToUtf8(shop.TextBoxes(1).text()), s.opens ? "1" : "7");
        EXPECT_EQ(ToUtf8(Mod_EngineOper::PressedControlName), s.opens ? "Form" + std::to_string(n.SmokeShop) : "");
        EXPECT_EQ(ToUtf8(shop.DxForm().Tag()), s.tag);
    }
    EXPECT_EQ(ToUtf8(shop.Labels(6).caption()), "1500");
    // An open shop keeps its entry.
    Form(n.Main).Labels(9).Setcaption(u"0");
    // The setting is still 5 from the last step, the stock is now 0 and the Tag is empty, so all
    // conditions for an offer hold except that the shop is already open. The Tag is then updated
    // to "5", but the entry keeps its 7.
    shop.DxForm().SetVisible(toolkit::kTrue);
    shop.DxForm().SetTag(u"");
    Decoded(1, 11, {u"15"});
    EXPECT_EQ(ToUtf8(shop.TextBoxes(1).text()), "7");
    EXPECT_EQ(ToUtf8(shop.DxForm().Tag()), "5");
}

// ReportMade decides the branch. When it is set, the bar stays hidden and the record is written
// unless RecordUploaded says it already was. When it is 0, the bar is shown and nothing is
// written. Either way ReportMade ends at 0.
TEST_F(RoundFrame, TableSeatsReportBarAndRoundRecord) {
    struct Case {
        uint8_t reportMade, uploaded;
        int16_t enabled;
        bool barShown, reportShown;
        size_t writes;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, false, false, 1},
        {1, 1, 0, false, false, 0},  // written already: not again
        {0, 0, 1, true, true, 0},
        {0, 0, 0, true, false, 0},  // switched off: the button keeps its hidden state
    };
    for (const Case& c : cases) {
        SetUp();
        auto& bar = Form(Mod_CreateForm::FormNames.Trusteeship);
        bar.DxForm().SetVisible(toolkit::kFalse);
        for (int b = 1; b <= 4; ++b) bar.Buttons(b).SetVisible(toolkit::kTrue);
        // Button 4 starts hidden and with State 1, so finding it visible and at State 0 proves
        // that the message changed both. With ReportEnabled at 0 only the State is reset.
        bar.Buttons(4).SetVisible(toolkit::kFalse);
        bar.Buttons(4).SetState(1);
        RoundRecord::ReportMade = c.reportMade;
        RoundRecord::RecordUploaded = c.uploaded;
        RoundRecord::ReportEnabled = c.enabled;
        // The window number is kept in a local variable because the expected call line contains
        // it. A click on its button 2 is expected in every case, whichever way the bar goes.
        const int16_t question = Mod_CreateForm::FormNames.ImpeachQuery = RoundWindow(1, 0, 0, 2);
        Decoded(1, 11, {u"15"});
        EXPECT_EQ(bar.DxForm().Visible() != 0, c.barShown);
        EXPECT_EQ(RoundRecord::ReportMade, 0);
        EXPECT_EQ(Calls("WriteFuPan"), c.writes);
        if (c.barShown) {
            for (int b = 1; b <= 3; ++b) EXPECT_EQ(bar.Buttons(b).Visible(), 0) << b;
            EXPECT_EQ(bar.Buttons(4).State(), 0);
            EXPECT_EQ(bar.Buttons(4).Visible() != 0, c.reportShown);
        }
        EXPECT_EQ(Calls("ImpeachQuery_ButtonClick " + std::to_string(question) + ",2"), 1u);
        TearDown();
    }
}

// The entry whose name equals the own nickname goes to list 1 as rank, name and score. The other
// named entries go to list 2, keyed by their last member, and the one with an empty name is
// skipped.
TEST_F(RoundFrame, TableSeatsRefillTheRankingFromTheTopTen) {
    auto& ranking = Form(Mod_CreateForm::FormNames.ChatSort);
    ranking.ListBoxes(1).add(u"", 0, u"", 0);
    // The stale row must be gone afterwards: the count of 2 below leaves room only for "top" and
    // "fourth".
    ranking.ListBoxes(2).add(u"stale", 0, u"", 0);
    TableRecords::MyTableInfo.Players[0].NickName = u"me";
    Mod_RecMsg::MainSortEntries[0] = {1, u"top", 900.5, 77};
    Mod_RecMsg::MainSortEntries[1] = {2, u"me", 800, 42};
    Mod_RecMsg::MainSortEntries[2] = {3, u"", 700, 43};
    Mod_RecMsg::MainSortEntries[3] = {4, u"fourth", 600, 44};
    Mod_RecMsg::MainSortCount = 40;  // more than the strip holds: only its ten are read
    Decoded(1, 11, {u"15"});
    auto& own = ranking.ListBoxes(1);
    auto& others = ranking.ListBoxes(2);
    EXPECT_EQ(ToUtf8(own.GetColumnText(1, 0)) + "|" + ToUtf8(own.GetColumnText(1, 1)) + "|" + ToUtf8(own.GetColumnText(1, 2)),
              "2|me|800");
    ASSERT_EQ(others.Count(), 2);
    EXPECT_EQ(ToUtf8(others.GetItemKey(1)), "77");
    EXPECT_EQ(ToUtf8(others.GetColumnText(1, 1)) + "|" + ToUtf8(others.GetColumnText(1, 2)), "top|900.5");
    EXPECT_EQ(ToUtf8(others.GetColumnText(2, 1)), "fourth");
    // With no windows built at all the table seats still run to the end.
    Mod_CreateForm::FormNames = {};
    // Entries remain to be placed although no window can take them, so the refill has to cope with
    // the missing lists without logging an error.
    Mod_RecMsg::MainSortCount = 3;
    Decoded(1, 11, {u"20"});
    EXPECT_EQ(TableRecords::MyTableInfo.BreakTimeTotal, 20000);
    EXPECT_EQ(LogLines(), 0u);
}

TEST_F(RoundFrame, SeatProceduresRefuseSeatsTheTableDoesNotHave) {
    // One past the last seat, one below the first, and a number too large for 16 bits, which would
    // change its value if it were narrowed before the range check.
    for (int32_t seat : {3, -1, 70000}) {
        Mod_Function::ShowPlayerInfo(seat);
        Mod_Function::SetPlayerState(seat, 1);
        Mod_Function::SetPlayerAlarm(seat, -1);
    }
    // Three refused seats times the two procedures that log make six lines.
    EXPECT_EQ(LogLines(), 6u);  // the first two log, the alarm ignores them
    for (const PlayerInfo& p : TableRecords::MyTableInfo.Players) EXPECT_EQ(p.AlarmOn, 0);
}

// Slots 2 to 4 take the cards in order. A slot counts as loaded when its canmove has been switched
// off; a slot without a card, or with the card {0, 0}, keeps the state given to it before the
// call.
TEST_F(RoundFrame, BottomCardsWindowAndTheTask) {
    const std::string prefix = "\xe6\x9c\xac\xe5\xb1\x80\xe5\xba\x95\xe7\x89\x8c\xe4\xbb\xbb\xe5\x8a\xa1\xef\xbc\x9a";  // 本局底牌任务：
    struct Case {
        uint8_t kind;
        std::vector<CardInfo> cards;
        uint8_t count;
        std::string loaded;  // pictures 2..4: "x" loaded (fixed), "-" kept
        std::string task;    // "" nothing opened
    };
    // Kinds 1, 3 and 5 open the task text, while 0 and 6 open nothing. In the third case the empty
    // middle card leaves slot 3 alone but does not shift the card after it, hence "x-x".
    const std::vector<Case> cases = {
        {3, {{1, 3}, {2, 14}, {16, 18}}, 3, "xxx", prefix + "\xe5\x90\x8c\xe8\x8a\xb1" "4\xe5\x80\x8d"},  // 同花4倍
        {1, {{1, 3}, {2, 14}}, 2, "xx-", prefix + "\xe5\xaf\xb9\xe5\xad\x90" "2\xe5\x80\x8d"},        // 对子2倍
        {5, {{1, 3}, {0, 0}, {4, 9}}, 3, "x-x", prefix + "\xe4\xb8\x89\xe6\x9d\xa1" "8\xe5\x80\x8d"},  // 三条8倍
        {0, {{1, 3}}, 3, "x--", ""},  // a count beyond the cards passed reads only those
        {6, {{1, 3}, {2, 4}, {4, 5}, {8, 6}}, 4, "xxx", ""},  // no fourth picture slot to fill
    };
    auto& n = Mod_CreateForm::FormNames;
    // Five pictures are one more than the back in slot 1 and the three faces use, so picture 5 can
    // show that ShowLittleCard leaves it alone.
    n.BottomCards = RoundWindow(1, 5);
    auto& f = Form(n.BottomCards);
    auto& louver = Form(n.GameInfo).Louvers.Grow();
    louver.Fade(100, 100, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        f.DxForm().SetVisible(toolkit::kTrue);
        f.DxForm().SetTag(u"t");
        for (int pic = 1; pic <= 5; ++pic) {
            f.Pictures(pic).SetVisible(toolkit::kTrue);
            f.Pictures(pic).Setcanmove(toolkit::kTrue);
            f.Pictures(pic).Setwidth(32);
            f.Pictures(pic).Setheight(48);
        }
        louver.SetVisible(toolkit::kFalse);
        louver.OpenLouver(u"earlier");
        // Hidden again after "earlier" has been put in, so a louver seen visible later was opened
        // by ShowLittleCard, and the text "earlier" means that it was not.
        louver.SetVisible(toolkit::kFalse);
        TableInfo& t = TableRecords::MyTableInfo;
        t.BottomTaskKind = c.kind;
        t.BottomMultiple = 4;
        // The count is passed apart from the cards and may disagree with them. The call has to
        // keep within the count, the number of cards and the three slots: one card with a count of
        // 3 loads one slot, four cards load three.
        Mod_Function::ShowLittleCard(1, c.cards, c.count);
        EXPECT_EQ(f.DxForm().Visible(), 0);
        EXPECT_EQ(f.DxForm().Tag(), u"");
        EXPECT_EQ(f.Pictures(1).Visible(), 0);
        // The multiple is written even though the label and the window stay hidden, so the caption
        // is ready before anything is shown.
        EXPECT_EQ(ToUtf8(f.Labels(1).caption()), "4");
        EXPECT_EQ(f.Labels(1).Visible(), 0);
        std::string loaded;
        for (int pic = 2; pic <= 4; ++pic) {
            const bool fixed = f.Pictures(pic).canmove() == 0;
            loaded += fixed ? "x" : "-";
            // A loaded face is also hidden by the call, while a slot that was skipped stays
            // visible as it was set up.
            EXPECT_EQ(f.Pictures(pic).Visible() == 0, fixed) << pic;
            // A loaded face is drawn at the slot's size, whatever the picture's own size.
            EXPECT_EQ(f.Pictures(pic).width(), 32.0f) << pic;
            EXPECT_EQ(f.Pictures(pic).height(), 48.0f) << pic;
        }
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_NE(f.Pictures(5).Visible(), 0);
        EXPECT_EQ(louver.Visible() != 0, !c.task.empty());
        EXPECT_EQ(ToUtf8(louver.PieceTexts().at(0)), c.task.empty() ? "earlier" : c.task);
    }
    // Cleared: pictures 1 to 4, label 1, the highlight and the window hidden; the task stays.
    f.DxForm().SetVisible(toolkit::kTrue);
    f.Labels(1).SetVisible(toolkit::kTrue);
    Mod_Function::ClearLittleCard();
    for (int pic = 1; pic <= 5; ++pic) EXPECT_EQ(f.Pictures(pic).Visible(), 0) << pic;
    EXPECT_EQ(f.Labels(1).Visible(), 0);
    EXPECT_EQ(f.DxForm().Visible(), 0);
    // Without the window both do nothing.
    n.BottomCards = 0;
    Mod_Function::ShowLittleCard(0, {}, 3);
    Mod_Function::ClearLittleCard();
    EXPECT_EQ(LogLines(), 0u);
}

// ---- the seat panels -------------------------------------------------------------------------

// The sample pictures by size: heads 94 (40 x 40) and 95 (38 x 40), marks 87 (28 x 28) and 171
// (26 x 28), icons 59 (22 x 22), 60 (22 x 20) and 61 (20 x 22); "-" the empty picture.
std::string Which(const toolkit::UI_clsPicture& pic) {
    // The empty picture has no texture and measures 1 x 1. Any other size without a texture gives
    // "?", so a picture that failed to load is not mistaken for an emptied slot.
    if (!pic.Texture()) return pic.width() == 1 && pic.height() == 1 ? "-" : "?";
    const int w = static_cast<int>(pic.width()), h = static_cast<int>(pic.height());
    const std::array<std::tuple<int, int, const char*>, 7> known = {
        {{40, 40, "94"}, {38, 40, "95"}, {28, 28, "87"}, {26, 28, "171"}, {22, 22, "59"}, {22, 20, "60"}, {20, 22, "61"}}};
    // Width and height must both match: 60 and 61 have the same two sides swapped, and 94 and 95
    // share their height.
    for (const auto& [kw, kh, name] : known)
        if (kw == w && kh == h) return name;
    // An unknown size is returned as text such as "30x20", so the failed comparison shows what the
    // slot really held.
    return std::to_string(w) + "x" + std::to_string(h);
}

// Fixture on the engine itself, with panels built from the sample installation. The table record
// and the window numbers are global, so they are reset around each test.
class SeatPanels : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, but TearDown() still runs and
        // therefore must not depend on the panels having been built.
        ASSERT_TRUE(client_.Started());
        auto& n = Mod_CreateForm::FormNames;
        n.SelfInfo = client_.Build(u"自己信息");
        n.RightPlayerInfo = client_.Build(u"右玩家信息");
        n.LeftPlayerInfo = client_.Build(u"左玩家信息");
        ASSERT_GT(n.SelfInfo, 0);
        ASSERT_GT(n.LeftPlayerInfo, 0);
        // As the table's creator leaves them: every marker hidden until the round needs it.
        for (int16_t form : {n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo}) {
            auto& animations = Mod_Form::Forms(form).Animations;
            for (int32_t i = 1; i <= animations.UBound(); ++i) animations(i).SetVisible(toolkit::kFalse);
        }
        TableRecords::ClearMyTableInfo();
    }
    void TearDown() override {
        Mod_Function::CallProbe = nullptr;
        // AlarmShowsAndSoundsOnceASecondLater installs a lambda that refers to a local variable of
        // the test, so the probe must not outlive that test.
        Mod_RecMsg::Probe = nullptr;
        Mod_CreateForm::FormNames = {};
        TableRecords::ClearMyTableInfo();
    }
    static Mod_Form::FormRecord& Panel(int seat) {
        const auto& n = Mod_CreateForm::FormNames;
        return Mod_Form::Forms(seat == 0 ? n.SelfInfo : seat == 1 ? n.RightPlayerInfo : n.LeftPlayerInfo);
    }
    // An icon slot as "<picture>:<name>", "" while hidden.
    static std::string Slot(int seat, int pic) {
        // The picture part comes from the size and the name part from the slot itself, so a right
        // picture under a wrong name also fails.
        const auto& p = Panel(seat).Pictures(pic);
        return p.Visible() ? Which(p) + ":" + ToUtf8(p.Goods_Name()) : "";
    }

    // The panels shown; the back buffer after a few frames.
    FIBITMAP* Shot() {
        for (int seat = 0; seat < 3; ++seat) Panel(seat).DxForm().SetVisible(toolkit::kTrue);
        return qxclient::FramesShot(clock_, 3);
    }

    // Declared before the client, so it is constructed first and destroyed last: the client starts
    // and stops while the test clock is in place.
    platform::sys::TestClock clock_{300000};
    qxclient::EngineClient client_;
};

TEST_F(SeatPanels, SampleWindowsHoldThePanelControls) {
    for (int seat = 0; seat < 3; ++seat) {
        auto& f = Panel(seat);
        EXPECT_EQ(f.Labels.UBound(), seat == 0 ? 14 : 8) << seat;
        EXPECT_EQ(f.Pictures.UBound(), 11) << seat;
        // The own panel's two more: the task indicator and the lottery's gift icon.
        EXPECT_EQ(f.Animations.UBound(), seat == 0 ? 6 : 4) << seat;
    }
}

// SeatValue5, Score and Coin get different values so that a label shows where its text came from.
// Label 2 takes SeatValue5 (12) in room 1 and Score (-30) in room 2, and is left alone in room 3.
// Label 3 takes Coin.
TEST_F(SeatPanels, PlayerInfoByRoomPhaseSexAndSeat) {
    struct Case {
        int16_t room;
        int32_t state;
        int seat, sex, role;
        const char16_t* nick;
        std::vector<std::string> labels;  // 1, 2, 3 (and 14 on the own panel)
        std::string head, mark10, mark11;  // "" hidden
    };
    // Sex 1 gives head 94, 2 gives 95 and 0 the empty picture. The landlord's mark is 87 for Sex 1
    // and 171 otherwise, and it is the empty picture for a farmer or before the landlord is known.
    // Room 1 uses picture 11 for it, room 2 picture 10.
    const std::vector<Case> cases = {
        {1, 4, 1, 0, 1, u"ann", {"ann", "12", "1500"}, "-", "", "171"},  // no head; landlord with Sex 0 -> 171
        {1, 4, 2, 1, 1, u"bob", {"bob", "12", "1500"}, "94", "", "87"},
        {2, 4, 0, 2, 1, u"me", {"me", "-30", "1500", "2500.5"}, "95", "171", ""},
        {2, 3, 0, 1, 1, u"me", {"me", "-30", "1500", "2500.5"}, "94", "-", ""},  // before the landlord is known
        {1, 4, 1, 2, 2, u"ann", {"ann", "12", "1500"}, "95", "", "-"},          // a farmer
        {3, 4, 1, 1, 1, u"ann", {"ann", "old", "1500"}, "94", "", ""},          // arena: label 2 kept, no mark
        {1, 4, 2, 1, 1, u"", {"", "", ""}, "", "", ""},                         // an empty chair
        {1, 0, 0, 1, 0, u"", {"", "12", "1500"}, "94", "", "-"},                // the own panel is always filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + "/" + std::to_string(c.state) + " seat " + std::to_string(c.seat) + " sex " +
                     std::to_string(c.sex));
        auto& f = Panel(c.seat);
        // The old text tells a label that was skipped from one that was cleared: the arena case
        // keeps "old" in label 2, the empty chair must blank all three.
        for (int l : {1, 2, 3}) f.Labels(l).Setcaption(u"old");
        f.Labels(1).Setcaption(u"ann");
        for (int pic : {5, 10, 11}) f.Pictures(pic).SetVisible(toolkit::kFalse);
        TableInfo& t = TableRecords::MyTableInfo;
        t.RoomType = c.room;
        t.TableState = c.state;
        t.Gold = 2500.5;
        PlayerInfo& p = t.Players[static_cast<size_t>(c.seat)];
        p.NickName = c.nick;
        p.Sex = c.sex;
        p.Role = c.role;
        p.SeatValue5 = 12;
        p.Score = -30;
        p.Coin = 1500;
        Mod_Function::ShowPlayerInfo(c.seat);
        std::vector<std::string> labels;
        for (int l : {1, 2, 3}) labels.push_back(ToUtf8(f.Labels(l).caption()));
        // Label 14 is compared only where a case lists a fourth text. The last case is also on the
        // own panel but lists three, so the label is not checked there.
        if (c.labels.size() > 3) labels.push_back(ToUtf8(f.Labels(14).caption()));
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(f.Pictures(5).Visible() ? Which(f.Pictures(5)) : "", c.head);
        EXPECT_EQ(f.Pictures(10).Visible() ? Which(f.Pictures(10)) : "", c.mark10);
        EXPECT_EQ(f.Pictures(11).Visible() ? Which(f.Pictures(11)) : "", c.mark11);
        if (!c.head.empty()) {
            EXPECT_EQ(f.Pictures(5).canmove(), 0);
        }
    }
}

// Covers the drawn result, which the property checks of the other tests do not: three seats with
// different sexes, roles and coins, plus two state icons and an alarm.
TEST_F(SeatPanels, FilledPanelsOfAGoldRoom) {
    TableInfo& t = TableRecords::MyTableInfo;
    t.RoomType = 1;
    t.TableState = TableStateLandlordKnown;
    const std::array<std::tuple<const char16_t*, int, int, int>, 3> seats = {
        {{u"\u6211\u81ea\u5df1", 1, 2, 1200}, {u"\u53f3\u8fb9\u73a9\u5bb6", 0, 1, 880}, {u"left", 2, 2, 5}}};  // 我自己, 右边玩家
    for (int s = 0; s < 3; ++s) {
        PlayerInfo& p = t.Players[static_cast<size_t>(s)];
        std::tie(std::ignore, p.Sex, p.Role, p.SeatValue5) = seats[static_cast<size_t>(s)];
        p.NickName = std::get<0>(seats[static_cast<size_t>(s)]);
        p.Coin = 1500 + s;
        Mod_Function::ShowPlayerInfo(s);
    }
    PlayerInfo& left = t.Players[2];
    left.IsTrusteeship = -1;
    // State 0 shows the trusteeship icon set just before and takes the first slot; state 1 then
    // adds the double icon in the second. The order of the two calls decides where each icon
    // stands in the golden image.
    Mod_Function::SetPlayerState(2, 0);
    Mod_Function::SetPlayerState(2, 1);
    Mod_Function::SetPlayerAlarm(1, -1);
    toolkit::test::ExpectGolden(Shot(), std::string(QX_TEST_DATA_DIR) + "/seat_panels_gold.png");
}

// State 0 brings the trusteeship and away icons in line with the player's fields, state 1 adds the
// double icon, and state 2 does nothing. A new icon takes picture 7 if that is free and otherwise
// picture 10.
TEST_F(SeatPanels, StateIconsShareTwoSlots) {
    const std::string trustee = "59:\xe6\x89\x98\xe7\xae\xa1", dbl = "60:\xe5\x8a\xa0\xe5\x80\x8d",
                      away = "61:\xe7\xa6\xbb\xe5\xbc\x80";
    struct Step {
        int16_t trusteeship, leave, state;
        std::string seven, ten;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // An icon that goes leaves a gap and the other one does not move up: with trusteeship in 7 and
    // double in 10, switching trusteeship off empties 7, and switching it on again fills 7. Asking
    // for double a second time adds no second icon, and LeaveState 2 does not count as away.
    const std::vector<Case> cases = {
        {"trusteeship, double, trusteeship off",
         {{-1, 0, 0, trustee, ""}, {-1, 0, 1, trustee, dbl}, {0, 0, 0, "", dbl}, {-1, 0, 0, trustee, dbl}}},
        {"double first", {{0, 0, 1, dbl, ""}, {-1, 0, 0, dbl, trustee}, {-1, 0, 1, dbl, trustee}, {0, 0, 0, dbl, ""}}},
        {"away and back", {{0, 1, 0, away, ""}, {0, 1, 1, away, dbl}, {0, 0, 0, "", dbl}, {-1, 0, 0, trustee, dbl}}},
        {"other states do nothing", {{-1, 0, 0, trustee, ""}, {-1, 0, 2, trustee, ""}, {-1, 2, 0, trustee, ""}}},
    };
    int seat = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run on seats 1, 2, 0 and 1, so each panel is used at least once.
        seat = (seat + 1) % 3;
        for (int pic : {7, 10}) {
            Panel(seat).Pictures(pic).SetVisible(toolkit::kFalse);
            // Seat 1 is used twice, so both the visibility and the name left by the earlier case
            // have to be removed.
            Panel(seat).Pictures(pic).SetGoods_Name(u"");
        }
        PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            p.IsTrusteeship = s.trusteeship;
            p.LeaveState = s.leave;
            Mod_Function::SetPlayerState(seat, s.state);
            EXPECT_EQ(Slot(seat, 7), s.seven) << i;
            EXPECT_EQ(Slot(seat, 10), s.ten) << i;
        }
    }
}

TEST_F(SeatPanels, AlarmShowsAndSoundsOnceASecondLater) {
    std::vector<std::string> sounds;
    Mod_RecMsg::Probe = [&](std::string_view name, const Fields& f) {
        if (name == "PlaySoundNew") sounds.push_back(ToUtf8(f.at(0)) + "," + ToUtf8(f.at(2)));
    };
    auto slot = [] {
        // Setting the counter back to 0 before the timer makes every call run the same slot of the
        // timer, so only the test clock decides whether the sound is due.
        Mod_EngineOper::HundredMillisecondTick = 0;
        Mod_EngineOper::HundredMillisecondTimer();
    };
    Mod_Function::SetPlayerAlarm(2, -1);
    EXPECT_NE(Panel(2).Animations(2).Visible(), 0);
    clock_.Advance(400);
    Mod_Function::SetPlayerAlarm(2, 0);  // off within the second: the sound still comes, once
    EXPECT_EQ(Panel(2).Animations(2).Visible(), 0);
    // 400 + 599 = 999 ms after the alarm was set, one short of the second, so nothing may sound
    // yet. The next single millisecond makes it due.
    clock_.Advance(599);
    slot();
    EXPECT_TRUE(sounds.empty());
    clock_.Advance(1);
    slot();
    // Three more seconds and another timer run show that the sound is not repeated.
    clock_.Advance(3000);
    slot();
    EXPECT_EQ(sounds, std::vector<std::string>{"2,\xe6\x8a\xa5\xe8\xad\xa6"});  // 报警
    // Seats outside the table are ignored.
    for (int32_t seat : {-1, 3}) Mod_Function::SetPlayerAlarm(seat, -1);
    // Seat 2 was switched off above and the two refused seats must not have written to a
    // neighbour, so the flag is 0 for all players.
    for (const PlayerInfo& p : TableRecords::MyTableInfo.Players) EXPECT_EQ(p.AlarmOn, 0);
}

}  // namespace
