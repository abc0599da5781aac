// The seat information, leaving and score-line handlers and the turn timer on the seat panels,
// in-process on bare windows and the test clock: the handlers through the game window's
// dispatch, the timer through its three procedures and the 100 ms slot's updater.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_MsgFunc.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::u16string>;
using platform::text::ToUtf8;

// A visible window with `labels` labels, `pictures` pictures and `animations` animations.
int16_t PanelWindow(int labels, int pictures, int animations) {
    return qxclient::BareWindow({.labels = labels, .pictures = pictures, .animations = animations});
}

// Fixture for the seat handlers and the turn timer. Some tests call SetUp and TearDown themselves
// for each case, on top of the framework's own calls, so both must bear being run repeatedly and
// must leave no state that a second run would trip over.
class SeatsAndTimer : public ::testing::Test {
protected:
    void SetUp() override {
        qxclient::ResetClient();
        NW_CmdTables::Clear();
        Mod_Game::initMSG();
        RoundRecord::Clear();
        // The process id in the folder name keeps test processes running at the same time from
        // deleting each other's log. The folder is emptied first, so LogLines starts from zero.
        dir_ = fs::temp_directory_path() / ("qx_tolmar_seats_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Mod_Game::LogFolder = dir_.string();
        Mod_Game::InstallErrorSink();
        // With traps on, a statement that fails inside a handler ends as a line in the log instead
        // of an exception. The tests count those lines through LogLines.
        platform::sys::SetTrapsOn(true);
        Mod_Function::GameMsgText.clear();
        Mod_Function::GameMsgTag.clear();
        Mod_Function::GameMsgCount = 0;
        sounds_.clear();
        shown_.clear();
        auto& n = Mod_CreateForm::FormNames;
        // Each seat panel needs at least 8 labels, 9 pictures and 3 animations, because Shown
        // reads Labels(8), Pictures(9) and Animations(3).
        n.SelfInfo = PanelWindow(8, 9, 3);
        n.RightPlayerInfo = PanelWindow(8, 9, 3);
        n.LeftPlayerInfo = PanelWindow(8, 9, 3);
        n.GameInfo = PanelWindow(9, 0, 0);
        n.ChatSort = PanelWindow(2, 0, 0);
        auto& players = Mod_Form::Forms(n.ChatSort).ListBoxes.Grow();  // name and score columns
        players.SetColumn(1, 80, 0);
        players.SetColumn(2, 60, 0);
        n.TableMatch = PanelWindow(1, 0, 0);
        // Records each sound request with the test clock's time and at most its first three fields
        // joined by commas. The tick test subtracts its start time from these stamps.
        Mod_RecMsg::Probe = [this](std::string_view name, const Fields& f) {
            if (name != "PlaySoundNew") return;
            std::string line;
            for (size_t i = 0; i < 3 && i < f.size(); ++i) line += (i ? "," : "") + ToUtf8(f[i]);
            sounds_.push_back({platform::sys::timeGetTime(), line});
        };
        Mod_Function::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& a) {
            if (name == "ShowPlayerInfo") shown_.push_back(ToUtf8(a.at(0)));
        };
    }
    // Both probes capture this fixture's pointer, so they are removed here, before the object goes
    // away. Otherwise a later call would write into a destroyed object.
    void TearDown() override {
        Mod_RecMsg::Probe = nullptr;
        Mod_Function::CallProbe = nullptr;
        NW_CmdTables::Clear();
        qxclient::ResetClient();
        fs::remove_all(dir_);
    }
    // Counts the non-empty lines of the error log. A log that was never created cannot be opened,
    // so the loop does not run and the result is 0.
    size_t LogLines() const {
        std::ifstream in(dir_ / "log.ostrallog");
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }
    // Maps seat 0 to the own panel and seat 1 to the right one. Any other number falls through to
    // the left panel, so callers must pass 0 to 2.
    static Mod_Form::FormRecord& Panel(int seat) {
        const auto& n = Mod_CreateForm::FormNames;
        return Mod_Form::Forms(seat == 0 ? n.SelfInfo : seat == 1 ? n.RightPlayerInfo : n.LeftPlayerInfo);
    }
    static toolkit::UI_clsListBox& Ranking() { return Mod_Form::Forms(Mod_CreateForm::FormNames.ChatSort).ListBoxes(1); }
    // Enters the game window's dispatch with fields that are already split, b and s being the
    // command pair. It covers the routing to a handler as well as the handler itself, whereas a
    // direct Mod_RecMsg call skips the routing.
    void Decoded(int b, int s, const Fields& f) {
        frmMain::MsgRecv_ReceiveMessage(static_cast<int16_t>(b), static_cast<int16_t>(s), 1, f);
    }

    // The time moves when a test calls Set or Advance, so every count-down below is exact and
    // needs no waiting.
    platform::sys::TestClock clock_{100000};
    fs::path dir_;
    std::vector<std::pair<uint32_t, std::string>> sounds_;
    std::vector<std::string> shown_;
};

// ---- seat information, leaving, score line ---------------------------------------------------

Fields Seat(const std::u16string& seat, const std::u16string& score, const std::u16string& sign,
            const std::u16string& userId = u"42") {
    // The order is user id, seat, nickname, a field no test here checks, score, sign, coins and
    // Sex. A sign of "1" makes the score negative: "30" with "1" is stored as -30.
    return {userId, seat, u"abc", u"7", score, sign, u"1500", u"2"};
}

// Feeds one message per case to the handler, then compares the seat's record, the round record and
// the ranking row. The failing cases show that an unfit score loses that one field, while the
// name, coins, Sex and row are still written.
TEST_F(SeatsAndTimer, SeatInformationStoresTheSeatAndWritesItsRow) {
    struct Case {
        Fields msg;
        int32_t seat, score;     // the stored score (77 before the message)
        const char* column2;     // the list row's score; "" when the row stays empty
        size_t logLines;
    };
    // The lowest 32-bit number is spelled -2147483647 - 1 because 2147483648 does not fit an int
    // literal. With sign "0" it is stored unchanged, so the full negative range is accepted.
    const std::vector<Case> cases = {
        {Seat(u"1", u"30", u"1"), 1, -30, "-30", 0},
        {Seat(u"2", u"30", u"0"), 2, 30, "30", 0},
        {Seat(u"0", u"-2147483648", u"0"), 0, -2147483647 - 1, "-2147483648", 0},
        // A score the seat's number cannot hold fails its statement: logged, the old score kept;
        // the other fields are still stored.
        {Seat(u"1", u"4294967296", u"1"), 1, 77, "77", 1},
        {Seat(u"2", u"-2147483648", u"1"), 2, 77, "77", 1},  // its negation does not fit either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.msg[1]) + " " + ToUtf8(c.msg[4]));
        // Each case starts on fresh windows, an empty list and an empty log, so the row count and
        // the log count belong to this case alone. It must come before the reference to the player
        // is taken and the old score is set.
        SetUp();
        PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(c.seat)];
        // 77 occurs in no message, so finding it afterwards proves that the old score was kept and
        // not replaced by 0 or a cut-off number.
        p.Score = 77;
        // The ranking row is written while this area is visible. The next test covers the hidden
        // area.
        Mod_Form::Forms(Mod_CreateForm::FormNames.ChatSort).DxForm().SetVisible(toolkit::kTrue);
        Mod_RecMsg::PlayInfo(c.msg);
        EXPECT_EQ(p.Score, c.score);
        EXPECT_EQ(p.UserId, 42);
        EXPECT_EQ(ToUtf8(p.NickName), "abc");
        EXPECT_EQ(p.Coin, 1500);
        EXPECT_EQ(p.Sex, 2);
        EXPECT_EQ(shown_, std::vector<std::string>{std::to_string(c.seat)});
        EXPECT_EQ(RoundRecord::RecordCoins[static_cast<size_t>(c.seat)], 1500);
        EXPECT_EQ(ToUtf8(RoundRecord::RecordSeats[static_cast<size_t>(c.seat)].Name), "abc");
        EXPECT_EQ(RoundRecord::RecordSeats[static_cast<size_t>(c.seat)].Sex, 2);
        // The list was empty, so the first message adds one row for each of the three seats. Rows
        // count from 1, which is why seat 0 is read from row 1.
        ASSERT_EQ(Ranking().Count(), 3);
        // The row takes its score from the stored record and not from the message: after a failed
        // score it shows the kept 77.
        EXPECT_EQ(ToUtf8(Ranking().GetColumnText(static_cast<int16_t>(c.seat + 1), 2)), c.column2);
        EXPECT_EQ(ToUtf8(Ranking().GetItemKey(static_cast<int16_t>(c.seat + 1))), "42");
        EXPECT_EQ(LogLines(), c.logLines);
        TearDown();
    }
}

// The steps build on each other: the invalid seat fills the empty list, the hidden area then
// leaves those rows untouched, and the last message checks the prize and the notice. Reordering
// them changes what the row counts prove.
TEST_F(SeatsAndTimer, SeatInformationRowsPrizesAndTheMatchNotice) {
    const auto& n = Mod_CreateForm::FormNames;
    auto& match = Mod_Form::Forms(n.TableMatch).DxForm();
    TableInfo& t = TableRecords::MyTableInfo;
    // Every seat starts with a prize, so the checks can tell a cleared seat from one the message
    // left alone.
    for (PlayerInfo& p : t.Players) {
        p.PrizeKind = 3;
        p.PrizeValue = 9;
    }
    // A seat outside 0..2 only fills the empty list with its three empty rows.
    Mod_RecMsg::PlayInfo(Seat(u"5", u"1", u"0"));
    EXPECT_EQ(Ranking().Count(), 3);
    EXPECT_TRUE(shown_.empty());
    for (const PlayerInfo& p : t.Players) EXPECT_EQ(p.UserId, 0);
    // The area hidden: the seat is stored and shown, its row not written; no rows are added.
    Mod_Form::Forms(n.ChatSort).DxForm().SetVisible(toolkit::kFalse);
    Mod_RecMsg::PlayInfo(Seat(u"0", u"5", u"0"));
    EXPECT_EQ(t.Players[0].Score, 5);
    EXPECT_EQ(Ranking().Count(), 3);
    // An empty key shows that row 1 was not written, although the same message did store the score
    // 5.
    EXPECT_EQ(ToUtf8(Ranking().GetItemKey(1)), "");
    // The own seat keeps its prize and the notice; another seat clears its prize and hides it.
    EXPECT_EQ(t.Players[0].PrizeKind, 3);
    EXPECT_NE(match.Visible(), 0);
    Mod_RecMsg::PlayInfo(Seat(u"2", u"5", u"0", u"9"));
    EXPECT_EQ(t.Players[2].PrizeKind, -1);
    EXPECT_EQ(t.Players[2].PrizeValue, 0);
    // Seat 1 keeps its prize: the message for seat 2 clears the prize of the seat it names, not
    // those of all the other seats.
    EXPECT_EQ(t.Players[1].PrizeKind, 3);
    EXPECT_EQ(match.Visible(), 0);
    EXPECT_EQ(shown_, (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(LogLines(), 0u);
}

// Sends the same eight fields as packed bytes, so the dispatch has to split them itself. The
// numbers are little-endian: 2a 00 00 00 is user id 42, and 1e followed by seven zeros is score
// 30, which sign 1 turns into -30.
TEST_F(SeatsAndTimer, SeatInformationThroughTheRawLayout) {
    // The nickname takes 16 bytes, three letters and 13 zeros, and must be read back without the
    // padding. The explicit lengths on the literals below matter too: without them a string would
    // end at its first zero byte.
    const std::string nick = std::string("abc") + std::string(13, '\0');
    std::string body = std::string("\x2a\0\0\0", 4) + '\x01' + nick + std::string(4, '\0');
    body += std::string("\x1e\0\0\0\0\0\0\0", 8) + '\x01';    // score 30, sign 1
    body += std::string(8, '\0') + '\x01';                    // coins 0, Sex 1
    frmMain::MsgRecv_ReceiveMessageEx(1, 6, 1, body + '\0');
    const PlayerInfo& p = TableRecords::MyTableInfo.Players[1];
    EXPECT_EQ(p.UserId, 42);
    EXPECT_EQ(p.Score, -30);
    EXPECT_EQ(p.Sex, 1);
    EXPECT_EQ(ToUtf8(p.NickName), "abc");
}

// Whatever the code, leaving must end the connection watch. Code 3 alone of those tried also
// produces a message, and a code that is not a number, "x", behaves like the silent ones.
TEST_F(SeatsAndTimer, LeavingStopsWatchingAndExplainsTheThreshold) {
    struct Case {
        const char16_t* code;
        bool message;
    };
    for (const Case& c : {Case{u"3", true}, Case{u"0", false}, Case{u"1", false}, Case{u"4", false}, Case{u"x", false}}) {
        SCOPED_TRACE(ToUtf8(c.code));
        // This loop does not call SetUp again, so the message count and tag are emptied by hand.
        // Otherwise the message of the first case would still be seen in the following ones.
        Mod_Function::GameMsgCount = 0;
        Mod_Function::GameMsgTag.clear();
        // The watch is put into a running state first, with four attempts counted, so the checks
        // below can see it being cleared.
        Mod_Game::CheckConnect = Mod_Game::IsReconnecting = true;
        Mod_Game::ReconnectCount = 4;
        Decoded(1, 2, {c.code});
        EXPECT_FALSE(Mod_Game::CheckConnect);
        EXPECT_FALSE(Mod_Game::IsReconnecting);
        EXPECT_EQ(Mod_Game::ReconnectCount, 0);
        EXPECT_EQ(Mod_Function::GameMsgCount, c.message ? 1 : 0);
        EXPECT_EQ(ToUtf8(Mod_Function::GameMsgTag), c.message ? "1" : "");
        if (c.message) {
            EXPECT_EQ(ToUtf8(Mod_Function::GameMsgText),
                      "<c:255,255,255,0>\xe6\x82\xa8\xe6\x90\xba\xe5\xb8\xa6\xe7\x9a\x84\xe9\x87\x91\xe5\xb8\x81"
                      "\xe4\xb8\x8d\xe5\xa4\x9f\xe6\x88\xbf\xe9\x97\xb4\xe9\x97\xa8\xe6\xa7\x9b\xef\xbc\x8c\xe8\xaf\xb7"
                      "\xe9\x80\x80\xe5\x87\xba\xe9\x87\x8d\xe6\x96\xb0\xe8\xbf\x9b\xe5\x85\xa5\xe6\xb8\xb8\xe6\x88\x8f"
                      "\xe6\x88\xbf\xe9\x97\xb4\xef\xbc\x81</c>");
        }
    }
}

// Label 3 shows the stored value in both rooms, while label 7 is written in room type 2 alone: the
// rate with a percent sign when above zero, a fixed text for 0 or less. In the last case the first
// number overflows, so 8 stays stored and shown, yet the rate 15 is still taken.
TEST_F(SeatsAndTimer, ScoreLineByRoomType) {
    struct Case {
        int16_t room;
        Fields msg;
        const char* label3;
        const char* label7;
        int32_t value, rate;
        size_t logLines;
    };
    const std::vector<Case> cases = {
        {1, {u"5", u"2"}, "5", "-", 5, 2, 0},
        {2, {u"5", u"0"}, "5", "\xe6\x97\xa0\xe7\xa7\xaf\xe5\x88\x86", 5, 0, 0},  // 无积分
        {2, {u"6", u"-3"}, "6", "\xe6\x97\xa0\xe7\xa7\xaf\xe5\x88\x86", 6, -3, 0},
        {2, {u"7", u"15"}, "7", "15%", 7, 15, 0},
        // A number the table's fields cannot hold: logged, the old value kept.
        {2, {u"99999999999", u"15"}, "8", "15%", 8, 15, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.msg[0]) + " " + ToUtf8(c.msg[1]));
        SetUp();
        auto& info = Mod_Form::Forms(Mod_CreateForm::FormNames.GameInfo);
        // A marker the handler never writes itself. Finding it after the room type 1 case shows
        // that label 7 was left alone there.
        info.Labels(7).Setcaption(u"-");
        TableRecords::MyTableInfo.RoomType = c.room;
        // The old value, which must survive the case whose number does not fit.
        TableRecords::MyTableInfo.ScoreInfoValue = 8;
        Decoded(1, 4, c.msg);
        EXPECT_EQ(TableRecords::MyTableInfo.ScoreInfoValue, c.value);
        EXPECT_EQ(TableRecords::MyTableInfo.ScoreInfoRate, c.rate);
        EXPECT_EQ(ToUtf8(info.Labels(3).caption()), c.label3);
        EXPECT_EQ(ToUtf8(info.Labels(7).caption()), c.label7);
        EXPECT_EQ(LogLines(), c.logLines);
        TearDown();
    }
}

// ---- the turn timer -------------------------------------------------------------------------

constexpr const char* kStep = "\xe6\xad\xa5\xe6\x97\xb6";     // 步时
constexpr const char* kReserve = "\xe5\xb1\x80\xe6\x97\xb6";  // 局时
constexpr const char* kCall = "\xe5\x8f\xab\xe5\x88\x86";     // 叫分
constexpr const char* kLoot = "\xe6\x8a\xa2\xe5\x9c\xb0\xe4\xb8\xbb";  // 抢地主

// What a panel shows: count, caption ("" while hidden), colour; "stopped" when nothing runs.
std::string Shown(Mod_Form::FormRecord& f) {
    // An empty window tag means that no timer runs on the panel. The controls are then checked as
    // well, so a stop that leaves one visible, or leaves text in label 7, gives a different string
    // and fails the comparison.
    if (f.DxForm().Tag().empty()) {
        const bool clear = f.Labels(7).Visible() == 0 && f.Labels(8).Visible() == 0 && f.Pictures(9).Visible() == 0 &&
                           f.Animations(3).Visible() == 0 && f.Labels(7).caption().empty();
        return clear ? "stopped" : "stopped, controls left";
    }
    const char* colour = f.Labels(7).color() == Mod_Function::kStepTimerRed      ? "red"
                         : f.Labels(7).color() == Mod_Function::kStepTimerOrange ? "orange"
                                                                                 : "?";
    // While a timer runs, its picture, animation and count must be visible together. If one is
    // hidden the result gains a suffix that no expected display contains.
    std::string clock = f.Pictures(9).Visible() && f.Animations(3).Visible() && f.Labels(7).Visible() ? "" : " no clock";
    // A hidden caption leaves two spaces side by side, so a freshly shown timer reads "15  orange"
    // and a later one has the caption between them.
    return ToUtf8(f.Labels(7).caption()) + " " + (f.Labels(8).Visible() ? ToUtf8(f.Labels(8).caption()) : "") + " " +
           colour + clock;
}

// The displays from `from` down to `to` seconds.
void CountDown(std::vector<std::string>& v, int from, int to, const std::string& caption, const char* colour) {
    // Both ends are included: from 15 to 0 gives 16 entries. The text must match Shown's format
    // exactly.
    for (int s = from; s >= to; --s) v.push_back(std::to_string(s) + " " + caption + " " + colour);
}

// Runs a timer to its end in steps of 100 ms and compares the sequence of distinct displays, so a
// skipped, repeated or wrongly coloured second is noticed.
TEST_F(SeatsAndTimer, StepTimeThenReserveCountDownAndStop) {
    struct Case {
        int seat;
        int32_t stepMs, reserveMs;
        std::vector<std::string> shows;  // each distinct display in turn
        uint32_t clockAtStart = 100000;
    };
    std::vector<Case> cases;
    {
        // The first display has no caption, because ShowStepTimer sets the count and the caption
        // appears with the first update.
        Case c{1, 15000, 0, {"15  orange"}};
        CountDown(c.shows, 15, 0, kStep, "orange");
        c.shows.push_back("stopped");
        cases.push_back(c);
        Case d{2, 10000, 20000, {"10  orange"}};
        CountDown(d.shows, 10, 0, kStep, "orange");
        // When the step time is used up, the caption and colour change while the count still reads
        // 0. The next change shows the reserve at 20, so this display is expected between the two
        // count-downs.
        d.shows.push_back(std::string("0 ") + kReserve + " red");
        CountDown(d.shows, 20, 0, kReserve, "red");
        d.shows.push_back("stopped");
        cases.push_back(d);
        // 0xFFFFF000 lies 4096 ms before the wrap and is stored in the signed start field as
        // -4096. The elapsed time must be computed modulo 2^32, or the count would jump when the
        // clock returns to 0. The case pushed earlier is a copy and keeps its own start.
        c.clockAtStart = 0xFFFFF000u;  // the clock's 32 bits wrap four seconds in
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepMs);
        // The clock is set before the start time is read from it below. In the opposite order the
        // timer would seem to have been running for the difference.
        clock_.Set(c.clockAtStart);
        PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(c.seat)];
        p.StepTimeTotal = p.StepTimeLeft = c.stepMs;
        p.StepTimeStart = static_cast<int32_t>(platform::sys::timeGetTime());
        p.GameTimeTotal = p.GameTimeLeft = c.reserveMs;
        Mod_Function::ShowStepTimer(c.seat, 2);
        std::vector<std::string> got = {Shown(Panel(c.seat))};
        // 400 updates are 40 seconds, more than the longest case's 30, so a timer that fails to
        // stop ends the loop and fails the comparison instead of hanging the test.
        for (int i = 0; i < 400 && !Panel(c.seat).DxForm().Tag().empty(); ++i) {
            clock_.Advance(100);
            Mod_Function::UpdateStepTimer();
            if (Shown(Panel(c.seat)) != got.back()) got.push_back(Shown(Panel(c.seat)));
        }
        EXPECT_EQ(got, c.shows);
        EXPECT_TRUE(sounds_.empty());  // another seat's count-down is silent
    }
}

// A tick needs a displayed count of 5 or less and at least a second since the last tick, which is
// remembered in the tag of the own panel's Animations(1).
TEST_F(SeatsAndTimer, OwnSeatTicksFromFiveSecondsAtMostOncePerSecond) {
    struct Case {
        uint8_t kind;
        uint32_t updateMs;
        int updates;
        std::vector<uint32_t> ticks;  // ms after the start
    };
    // With 10000 ms and steps of 100, 5500 ms remain at 4500 and round to 6, so the first tick
    // comes at 4600. With steps of 130 it comes at 4550, where 5450 ms remain. Seven more steps
    // are 910 ms, too few, so the eighth ticks at 5590.
    const std::vector<Case> cases = {
        {2, 100, 200, {4600, 5600, 6600, 7600, 8600, 9600}},
        {2, 130, 200, {4550, 5590, 6630, 7670, 8710, 9750}},
        // Loot: it keeps showing 0 and ticking once a second until a message stops it.
        {4, 100, 130, {4600, 5600, 6600, 7600, 8600, 9600, 10600, 11600, 12600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " every " + std::to_string(c.updateMs));
        // The clock runs on between cases, so the previous timer and its tick stamp are cleared
        // first. A stamp left behind could hold back the first tick of this case.
        Mod_Function::CloseStepTimer(0);
        sounds_.clear();
        PlayerInfo& p = TableRecords::MyTableInfo.Players[0];
        const uint32_t start = platform::sys::timeGetTime();
        p.StepTimeTotal = p.StepTimeLeft = 10000;
        p.StepTimeStart = static_cast<int32_t>(start);
        p.GameTimeTotal = p.GameTimeLeft = 0;
        Mod_Function::ShowStepTimer(0, c.kind);
        for (int i = 0; i < c.updates; ++i) {
            clock_.Advance(c.updateMs);
            Mod_Function::UpdateStepTimer();
        }
        std::vector<uint32_t> ticks;
        for (const auto& s : sounds_) {
            EXPECT_EQ(s.second, "0,3,\xe8\xaf\xbb\xe7\xa7\x92");  // 读秒 at the own seat
            ticks.push_back(s.first - start);
        }
        EXPECT_EQ(ticks, c.ticks);
        // Kind 2 without a reserve stops by itself once the 10 seconds are over. Kind 4 stays on
        // screen at 0, so the last case leaves a running timer for the checks after the loop.
        if (c.kind == 4) EXPECT_EQ(Shown(Panel(0)), std::string("0 ") + kLoot + " orange");
        else EXPECT_EQ(Shown(Panel(0)), "stopped");
    }
    // A stop empties the stamp: the next count-down ticks at its first 5 at once.
    EXPECT_TRUE(Panel(0).Animations(1).Tag().size() > 0);
    Mod_Function::CloseStepTimer(0);
    EXPECT_EQ(Panel(0).Animations(1).Tag(), u"");
}

// The call timer takes its times from the table record and not from the player's step fields, and
// it depends on the table state: the same panel is shown, frozen, resumed and finally run out.
TEST_F(SeatsAndTimer, CallTimerOnAnotherSeatOnlyWhileBidding) {
    TableInfo& t = TableRecords::MyTableInfo;
    t.TableState = TableStateBidding;
    t.CallTimeTotal = t.CallTimeLeft = 15000;
    t.CallStartTime = static_cast<int32_t>(platform::sys::timeGetTime());
    t.CallSeat = 0;  // the own call counts in the call panel: no seat timer
    Mod_Function::ShowStepTimer(0, 1);
    EXPECT_EQ(Shown(Panel(0)), "stopped");
    t.CallSeat = 1;
    Mod_Function::ShowStepTimer(1, 1);
    EXPECT_EQ(Shown(Panel(1)), "15  orange");
    clock_.Advance(2600);
    Mod_Function::UpdateStepTimer();
    // 15000 - 2600 leaves 12400 ms, shown as 12.
    EXPECT_EQ(Shown(Panel(1)), std::string("12 ") + kCall + " orange");
    t.TableState = TableStateLandlordKnown;  // frozen once the bidding is over
    clock_.Advance(3000);
    Mod_Function::UpdateStepTimer();
    // The display does not move although the clock went on 3000 ms. The timer is neither advanced
    // nor closed outside the bidding state.
    EXPECT_EQ(Shown(Panel(1)), std::string("12 ") + kCall + " orange");
    t.TableState = TableStateBidding;
    // Twenty more seconds exceed what is left of the 15, so the timer must end by itself in this
    // loop.
    for (int i = 0; i < 200; ++i) {
        clock_.Advance(100);
        Mod_Function::UpdateStepTimer();
    }
    EXPECT_EQ(Shown(Panel(1)), "stopped");
    EXPECT_TRUE(sounds_.empty());
}

// Covers the text of a count, then the cases the updater must leave alone: a hidden panel, a tag
// with an unknown seat and windows that are not built yet.
TEST_F(SeatsAndTimer, TimerTextsAndWhatItDoesNotTouch) {
    // Halves round to the even second: 4500 gives 4 but 5500 gives 6. Rounding comes before the
    // split into minutes, so 59500 becomes 60 seconds and reads "1:0". The seconds are not padded,
    // as in "1:5".
    const std::vector<std::pair<int32_t, const char*>> texts = {
        {0, "0"}, {4500, "4"}, {5500, "6"}, {5499, "5"}, {59499, "59"}, {59500, "1:0"}, {65000, "1:5"}, {-300, "0"}};
    for (const auto& [ms, shown] : texts) EXPECT_EQ(ToUtf8(Mod_Function::SecondToBreakTime(ms)), shown) << ms;
    // A hidden panel is not advanced; a tag naming no seat is logged and skipped.
    PlayerInfo& p = TableRecords::MyTableInfo.Players[1];
    p.StepTimeTotal = p.StepTimeLeft = 9000;
    p.StepTimeStart = static_cast<int32_t>(platform::sys::timeGetTime());
    Mod_Function::ShowStepTimer(1, 2);
    Panel(1).DxForm().SetVisible(toolkit::kFalse);
    clock_.Advance(3000);
    Mod_Function::UpdateStepTimer();
    // The remaining time itself is untouched while the panel is hidden, not just its display.
    EXPECT_EQ(p.StepTimeLeft, 9000);
    Panel(1).DxForm().SetVisible(toolkit::kTrue);
    Mod_Function::UpdateStepTimer();
    // Time spent hidden still counts. The remaining time is worked out from the start stamp, so
    // the first update after showing jumps from 9 to 6.
    EXPECT_EQ(Shown(Panel(1)), std::string("6 ") + kStep + " orange");
    // The tag holds the seat and the timer kind, joined by an underscore. Seat 7 does not exist,
    // so the updater logs one line and goes on without an exception.
    Panel(2).DxForm().SetTag(u"7_2");
    Mod_Function::UpdateStepTimer();
    EXPECT_EQ(LogLines(), 1u);
    // Before the game windows are built nothing happens.
    Mod_CreateForm::FormNames.SelfInfo = 0;
    Mod_Function::CloseStepTimer(1);
    // The tag is still there, so CloseStepTimer returned without touching even a panel that does
    // exist: an own panel number of 0 counts as no windows at all.
    EXPECT_EQ(Panel(1).DxForm().Tag(), u"1_2");
}

}  // namespace
