// The restore of a running round after a reconnect, in-process: (8,13) bodies of every phase
// through the game window's dispatch onto bare windows and a recording card desk, the refusals
// owed at once reaching a server peer; restores whose counts or seats do not fit dropped whole;
// and the reconnect login's episode: refused, waiting for a newer token from the platform
// client over the local link, the second login carrying it.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "cardgame/WinsockGoldReader.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/Mod_Prompt.h"
#include "cardgame/rules/TableRecords.h"
#include "client/LocalCmd.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/cardgame/client/SessionRig.h"

namespace {

using platform::text::ToUtf8;
using namespace std::string_literals;

std::vector<std::string> g_restoreDesk;

// Byte 0 of a desk list is the card count, then each card takes two bytes, colour before value.
// The text turns that round to value/colour, so the bytes 1, 1, 9 read "1: 9/1".
std::string RestoreCards(const uint8_t* l) {
    std::string s = std::to_string(l[0]) + ":";
    for (int i = 0; i < l[0]; ++i) s += " " + std::to_string(l[2 + 2 * i]) + "/" + std::to_string(l[1 + 2 * i]);
    return s;
}

// Fills in just the desk functions whose calls these tests observe, or that must do nothing
// without harm.
GameExports::Table RestoreDesk() {
    GameExports::Table t;
    t.Card_SetDeskSeatCard = [](int32_t seat, uint8_t* l) {
        // Recorded before the loop below overwrites the list, so the line shows the cards that
        // were passed in and not the ids handed back.
        g_restoreDesk.push_back("seat " + std::to_string(seat) + " " + RestoreCards(l));
        // The desk hands the own cards' object ids back in the list: 256 + position.
        if (seat == 0)
            for (int i = 0; i < l[0]; ++i) {
                // Low byte first, then a high byte of 1: position 0 becomes id 256 and position 4
                // becomes 260. The table has to read the list again after the call to learn these
                // ids.
                l[1 + 2 * i] = static_cast<uint8_t>(i);
                l[2 + 2 * i] = 1;
            }
    };
    // Clearing leaves no line, so the first line a restore records is the "final" one that the
    // tests expect at index 0.
    t.Card_ClearDesk = [] {};
    t.Card_ShowFinalCard = [](uint8_t* l) { g_restoreDesk.push_back("final " + std::to_string(l[0])); };
    t.Card_ShowCardOutByValue = [](int32_t seat, uint8_t* l, int32_t take) {
        g_restoreDesk.push_back("byvalue " + std::to_string(seat) + " " + std::to_string(take) + " " + RestoreCards(l));
    };
    t.Card_ClearShowOutCard = [](int32_t seat) { g_restoreDesk.push_back("clear " + std::to_string(seat)); };
    t.Card_PutDownCard = [](int32_t seat, const uint8_t* l) {
        g_restoreDesk.push_back("down " + std::to_string(seat) + " " + std::to_string(l[1]));
    };
    return t;
}

// An (8,13) body: little-endian numbers, a card as its suit byte then its value byte.
struct RestoreBytes {
    std::string s;
    // Keeps the low byte of the number and returns the builder, so a body reads as one chain in
    // the order of its bytes.
    RestoreBytes& B(int v) {
        s += static_cast<char>(v);
        return *this;
    }
    RestoreBytes& L(uint32_t v) {
        // Lowest byte first: 30 is appended as 1E 00 00 00.
        for (int i = 0; i < 4; ++i) B(static_cast<int>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // The arguments are value then colour, the bytes go out colour then value: Card(5, 1) appends
    // 1 and then 5.
    RestoreBytes& Card(int value, int colour) { return B(colour).B(value); }
};

// Seat entries (own 5 cards; right 17 in trusteeship; left 16), the own five cards unsorted,
// table multiple `tm`, then the state.
RestoreBytes RestoreHead(int state, uint32_t tm = 3) {
    // The first byte is the number of seat entries; each entry is card count, seat, trusteeship
    // flag. That puts the own count at offset 1 and the right seat's count at offset 4, an offset
    // the test of dropped restores overwrites. Changing this order means changing that offset too.
    RestoreBytes r;
    r.B(3).B(5).B(0).B(0).B(17).B(1).B(1).B(16).B(2).B(0);
    r.B(5).Card(5, 1).Card(14, 2).Card(3, 4).Card(17, 16).Card(10, 8);
    r.L(tm).B(0).B(0).B(state);
    return r;
}

// What varies between the bodies of the playing phase. The defaults give the own seat as landlord
// and on turn, having to beat a single nine from seat 1. Cases override fields with designated
// initialisers, which C++ accepts only in the order of declaration here.
struct DapaiTail {
    int landlord = 0, turn = 0, last = 1, mode = 2;
    std::vector<int> type = {1, 1, 17, 0, 9};  // a single nine
    std::vector<std::pair<int, int>> played = {{9, 1}};
    // Both are sent in seconds; the table holds milliseconds, so 30 and 20 come back as 30000 and
    // 20000.
    uint32_t reserve = 30, step = 20;
    int doubleFlag = 1, doubleSeat = 2;
};

std::string DapaiBody(const DapaiTail& d) {
    RestoreBytes r = RestoreHead(6);
    // The landlord's seat comes first. The 1 after the zero is the number of double entries, and
    // the one entry is its flag followed by its seat.
    r.B(d.landlord).B(3).B(0).B(1).B(d.doubleFlag).B(d.doubleSeat);
    r.L(1).B(0).B(d.turn).B(d.last);
    // The type numbers are written whatever was played, so a case with an empty play still sends
    // those of the single nine. The card count that follows is what tells an empty play from a
    // real one.
    for (int v : d.type) r.B(v);
    r.B(static_cast<int>(d.played.size()));
    for (auto [value, colour] : d.played) r.Card(value, colour);
    r.B(d.mode).L(d.reserve).L(d.step).B(0).B(1).B(3).Card(12, 1).Card(15, 2).Card(4, 4);
    return r.s;
}

// A session with a recording desk, bare windows and a probe on the named calls. Tests feed a body
// through Raw and then compare four things: the table record, the desk's lines, the calls and the
// window controls.
class Restore_ : public qxclient::SessionRig {
protected:
    void SetUp() override {
        StartSession("qx_tolmar_restore_");
        Mod_Form::InitFormTable();
        RoundRecord::Clear();
        frmMain::DroppedMessages = 0;
        g_restoreDesk.clear();
        GameExports::SetExports(RestoreDesk());
        auto& n = Mod_CreateForm::FormNames;
        // The arguments are buttons, labels, pictures, animations. The counts cover the controls a
        // restore and these tests address by number, such as label 9 of GameInfo and buttons 1 to
        // 3 of Operate.
        n.SelfInfo = Bare(0, 8, 11, 3);
        n.RightPlayerInfo = Bare(0, 8, 11, 3);
        n.LeftPlayerInfo = Bare(0, 8, 11, 3);
        n.GameInfo = Bare(0, 9, 16, 0);
        n.Operate = Bare(3, 0, 0, 0);
        n.Trusteeship = Bare(4, 0, 0, 0);
        TableRecords::HoverCardIndex = -1;
        // Each call becomes one line, its name and then its arguments separated by spaces, which
        // is the form the prefixes given to Calls are written in.
        Mod_Function::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& a) {
            std::string s(name);
            for (const auto& x : a) s += " " + ToUtf8(x);
            calls_.push_back(s);
        };
    }
    void TearDown() override {
        // The probe holds a pointer to this fixture, so it has to go before the fixture does; a
        // call made later would otherwise write into a destroyed object.
        Mod_Function::CallProbe = nullptr;
        Mod_RecMsg::Probe = nullptr;
        GameExports::ResetExports();
        EndSession();
    }
    static int16_t Bare(int buttons, int labels, int pictures, int animations) {
        // Windows start hidden, so one found visible afterwards was shown by the code under test.
        return qxclient::BareWindow({.labels = labels, .pictures = pictures, .animations = animations, .buttons = buttons,
                                     .visible = false});
    }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    static std::string Label(int i) { return ToUtf8(Form(Mod_CreateForm::FormNames.GameInfo).Labels(i).caption()); }
    // Sends the body as message (8,13) with a closing zero byte. The body is a std::string, so the
    // zero bytes inside it are kept.
    void Raw(const std::string& body) { frmMain::MsgRecv_ReceiveMessageEx(8, 13, 1, body + '\0'); }
    size_t Calls(const std::string& prefix) const {
        size_t n = 0;
        // A line counts only when the prefix stands at its very start. "ShowCall" therefore
        // matches whatever arguments follow, while "SetPlayerState 0 1" pins the first two.
        for (const auto& c : calls_) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    static std::string Hand() {
        const PlayerInfo& me = TableRecords::MyTableInfo.Players[0];
        std::string s;
        for (int i = 0; i < me.CardCount; ++i)
            s += (i ? " " : "") + std::to_string(me.Cards[static_cast<size_t>(i)].Value) + "/" +
                 std::to_string(me.Cards[static_cast<size_t>(i)].Color);
        return s;
    }
    // Counts the non-empty lines of the session's log, or 0 when it cannot be opened. The count
    // runs over the whole test, so callers compare it with a running total.
    size_t ErrorLines() const {
        std::ifstream in(dir_ / "log.ostrallog");
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }
    // The round's requests the peer got ("8,3 00"), once `atLeast` of them arrived.
    std::vector<std::string> Requests(size_t atLeast) {
        // The peer's list is cumulative, so the result is rebuilt on each pass and holds every
        // round request since the connection began. With enough of them there it returns without
        // polling; after 200 polls it returns what it has, and the caller's check on the size then
        // fails.
        std::vector<std::string> out;
        for (int i = 0; i < 200; ++i) {
            out.clear();
            for (const auto& p : peer_.Received())
                if (p.header.cmdBType == 8)
                    out.push_back("8," + std::to_string(p.header.cmdSType) + " " + qxclient::HexOf(p.body));
            if (out.size() >= atLeast) break;
            Mod_Game::Net().Poll(5);
        }
        return out;
    }

    std::vector<std::string> calls_;
};

// ---- every phase -------------------------------------------------------------------------------

TEST_F(Restore_, EveryStateLaysOutTheTableAndRefusesWhatIsOwed) {
    // In the calling, looting and doubling tails one byte says whether the own seat has answered:
    // 0 means its answer is still owed, and the restore then refuses at once. The two calling
    // cases differ in that byte alone, and only the one with 0 expects "8,3 00".
    struct Case {
        const char* name;
        std::string body;
        int tableState;
        bool afterLandlord;
        const char* request;  // the refusal owed at once, empty: none
    } cases[] = {
        {"dealing", RestoreHead(2).s, TableStateDealing, false, ""},
        {"calling, own call owed", (RestoreHead(3).B(0).B(2).L(0)).s, TableStateBidding, false, "8,3 00"},
        {"calling, answered", (RestoreHead(3).B(1).B(2).L(0)).s, TableStateBidding, false, ""},
        {"looting, own loot owed", (RestoreHead(4).B(0).B(3).B(1).B(0).L(0)).s, TableStateBidding, false, "8,9 00"},
        {"doubling, own double owed",
         (RestoreHead(5).B(2).B(3).B(1).B(2).B(1).B(0).B(0).B(1).B(0).L(0).B(1).B(2).B(3).Card(12, 1).Card(15, 2).Card(4, 4)).s,
         TableStateLandlordKnown, true, "8,10 00"},
        {"playing", DapaiBody({}), TableStateLandlordKnown, true, ""},
        {"unknown state 9 restored as dealing", RestoreHead(9).s, TableStateDealing, false, ""},
    };
    // One connection serves all the cases, so the requests add up and `sent` is the total expected
    // so far, not the number for one case.
    ConnectToPeer();
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table, the flag and both recordings start afresh for each case, so nothing a
        // previous phase left behind can satisfy the checks below.
        Mod_RecMsg::ResetTable();
        Mod_Game::IsInGame = false;
        g_restoreDesk.clear();
        calls_.clear();
        Raw(c.body);
        const TableInfo& t = TableRecords::MyTableInfo;
        EXPECT_EQ(frmMain::DroppedMessages, 0u);
        EXPECT_EQ(t.TableState, c.tableState);
        EXPECT_TRUE(Mod_Game::IsInGame);
        EXPECT_EQ(Mod_Game::bRestoredAfterLandlord, c.afterLandlord);
        // The others' cards face down, the own hand sorted (by value, downwards) with its desk ids.
        ASSERT_GE(g_restoreDesk.size(), 4u);
        // The desk's calls are checked by position: the final cards emptied, then the right seat,
        // the left seat and last the own hand.
        EXPECT_EQ(g_restoreDesk[0], "final 0");
        EXPECT_EQ(g_restoreDesk[1], "seat 1 17: 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0 0/0");
        EXPECT_EQ(g_restoreDesk[2].substr(0, 9), "seat 2 16");
        EXPECT_EQ(g_restoreDesk[3], "seat 0 5: 17/16 14/2 10/8 5/1 3/4");
        EXPECT_EQ(Hand(), "17/16 14/2 10/8 5/1 3/4");
        // The desk gave the first card low byte 0 and high byte 1, so its id is 1 * 256 + 0. After
        // the sort that card is the 17.
        EXPECT_EQ(t.Players[0].Cards[0].CardId, 256);
        EXPECT_EQ(t.Players[0].Cards[0].DealMark, 3);
        EXPECT_EQ(t.Players[1].CardCount, 17);
        // Trusteeship arrives as 1 and is held as -1, the all-bits-set form of true; the calls
        // carry the same -1.
        EXPECT_EQ(t.Players[1].IsTrusteeship, -1);
        EXPECT_EQ(t.Players[2].IsTrusteeship, 0);
        EXPECT_EQ(Calls("SetTrusteeship 1 -1"), 1u);
        EXPECT_EQ(t.TableMultiple, 3);
        EXPECT_EQ(Label(7), "3");
        // An empty request string adds nothing, so a phase that owes no answer must leave the
        // peer's total unchanged.
        if (*c.request) ++sent;
        const auto requests = Requests(sent);
        ASSERT_EQ(requests.size(), sent);
        if (*c.request) {
            EXPECT_EQ(requests.back(), c.request);
        }
        // No deal, no call panel, no timer outside the play.
        EXPECT_EQ(Calls("ShowCall"), 0u);
        EXPECT_EQ(Calls("ShowStepTimer"), std::string(c.name) == "playing" ? 1u : 0u);
    }
}

TEST_F(Restore_, DoublingShowsRolesDoublesBottomCardsAndMultiples) {
    TableInfo& t = TableRecords::MyTableInfo;
    // Landlord 2, label 5 "3", DoubleCount 1; the own seat doubled, the right one did not.
    Raw((RestoreHead(5).B(2).B(3).B(1).B(2).B(1).B(0).B(0).B(1).B(1).L(0).B(1).B(2).B(3).Card(12, 1).Card(15, 2).Card(4, 4)).s);
    // The landlord's seat gets role 1 and the others role 2.
    EXPECT_EQ(t.Players[2].Role, 1);
    EXPECT_EQ(t.Players[0].Role, 2);
    EXPECT_EQ(Label(5), "3");
    EXPECT_EQ(t.DoubleCount, 2);  // one more for the own double
    EXPECT_EQ(t.Players[0].IsDouble, -1);
    EXPECT_EQ(t.Players[1].IsDouble, 0);
    // Seat 0 was sent with flag 1 and seat 1 with flag 0; only a flag that is set leads to a
    // SetPlayerState call.
    EXPECT_EQ(Calls("SetPlayerState 0 1"), 1u);
    EXPECT_EQ(Calls("SetPlayerState 1 1"), 0u);
    // The two bytes after the four-byte number are the task kind and the bottom multiple, followed
    // by the three bottom cards. ShowLittleCard gets each card as value * 256 + colour: 15 * 256 +
    // 2 = 3842, 12 * 256 + 1 = 3073, 4 * 256 + 4 = 1028.
    EXPECT_EQ(t.BottomTaskKind, 1);
    EXPECT_EQ(t.BottomMultiple, 2);
    // By value, downwards: the two, the queen, the four.
    EXPECT_EQ(Calls("ShowLittleCard 2 3 3842 3073 1028"), 1u) << (calls_.empty() ? "" : calls_.back());
    EXPECT_EQ(Calls("ShowLittlePai"), 1u);
    // 2^2 x bottom 2 x table 3.
    EXPECT_EQ(Label(9), "24");
    EXPECT_EQ(Calls("ShowPlayerInfo"), 3u);
}

// Label 9 must read "2" with a table multiple of 4 as well as of 0. Had the table multiple been
// counted in, the first case would show 8.
TEST_F(Restore_, LootingShowsTheRoundMultipleBeforeTheTableMultiple) {
    struct Case {
        uint32_t tm;
        const char* label7;
        const char* label9;
    } cases[] = {{4, "4", "2"}, {0, "kept", "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tm);
        Mod_RecMsg::ResetTable();
        // A text no restore writes: finding it afterwards proves that a table multiple of 0 leaves
        // label 7 alone.
        Form(Mod_CreateForm::FormNames.GameInfo).Labels(7).Setcaption(u"kept");
        Raw((RestoreHead(4, c.tm).B(0).B(2).B(1).B(1).L(0)).s);
        EXPECT_EQ(TableRecords::MyTableInfo.TableMultiple, static_cast<int32_t>(c.tm));
        EXPECT_EQ(Label(7), c.label7);
        EXPECT_EQ(Label(9), c.label9);
        EXPECT_EQ(Label(5), "2");
    }
}

// Mode 2 means the last play has to be beaten, mode 1 is a free lead, and mode 3 shows no bar even
// though it is the own turn. The hint state is 0 for buttons in use, 1 for disabled ones and -1
// where the restore must not touch them.
TEST_F(Restore_, PlayingRestoresTheLastPlayTheTurnAndTheOwnBar) {
    struct Case {
        const char* name;
        DapaiTail tail;
        bool barShown;
        int hintState;  // state of buttons 2 and 3
        bool hints;
    } cases[] = {
        {"own turn, must beat", {}, true, 0, true},
        {"own turn, free lead", {.mode = 1, .played = {}}, true, 1, false},
        {"own turn, mode 3", {.mode = 3}, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mod_RecMsg::ResetTable();
        g_restoreDesk.clear();
        auto& op = Form(Mod_CreateForm::FormNames.Operate);
        // State 7 is a marker. The states expected from a restore are 0 and 1, so a 7 read back
        // means the button was left as it was.
        for (int i = 1; i <= 3; ++i) op.Buttons(i).SetState(7);
        // A card is left raised from before the restore. Taking over the own turn must put it
        // down, seen as "down 0 2", and reset the index to -1.
        TableRecords::HoverCardIndex = 2;
        // An empty search clears the prompts of the previous case, so the number checked below
        // comes from this restore.
        Mod_Prompt::FindPrompts({}, TableRecords::MyTableInfo.Players[0].PromptCards, 0);
        Raw(DapaiBody(c.tail));
        const TableInfo& t = TableRecords::MyTableInfo;
        const PlayerInfo& me = t.Players[0];
        EXPECT_EQ(t.TurnSeat, 0);
        EXPECT_EQ(t.LastSeat, 1);
        EXPECT_EQ(t.BombCount, 1);
        EXPECT_EQ(me.Role, 1);
        EXPECT_EQ(me.OutMode, c.tail.mode);
        EXPECT_EQ(me.GameTimeTotal, 30000);
        EXPECT_EQ(me.StepTimeLeft, 20000);
        // This equality needs a clock that stands still between the restore and the check.
        EXPECT_EQ(me.StepTimeStart, static_cast<int32_t>(platform::sys::timeGetTime()));
        // Only a free lead names a lead seat, the one that played last; in the other modes it
        // stays -1.
        EXPECT_EQ(t.LeadSeat, c.tail.mode == 1 ? 1 : -1);
        EXPECT_EQ(t.Players[1].OutCount, static_cast<int16_t>(c.tail.played.size()));
        const bool shownPlay = !c.tail.played.empty();
        // Seat 1, a take of 0, and one card of value 9 and colour 1. An empty play must not reach
        // the desk at all.
        EXPECT_EQ(std::count(g_restoreDesk.begin(), g_restoreDesk.end(), "byvalue 1 0 1: 9/1"), shownPlay ? 1 : 0);
        EXPECT_EQ(std::count(g_restoreDesk.begin(), g_restoreDesk.end(), "clear 0"), 1);
        EXPECT_EQ(std::count(g_restoreDesk.begin(), g_restoreDesk.end(), "down 0 2"), 1);
        EXPECT_EQ(TableRecords::HoverCardIndex, -1);
        EXPECT_EQ(TableRecords::bMyCardUp, -1);
        EXPECT_EQ(ToUtf8(op.DxForm().Tag()), "\u51fa\u724c");
        EXPECT_EQ(op.DxForm().Visible() != 0, c.barShown);
        EXPECT_EQ(op.Buttons(1).State(), c.hintState == 0 ? 0 : 7);  // a free lead keeps the play button's state
        EXPECT_EQ(op.Buttons(2).State(), c.hintState < 0 ? 7 : c.hintState);
        EXPECT_EQ(op.Buttons(3).Enabled() != 0, c.hintState == 0);
        // The ten, the ace and the joker beat the nine.
        EXPECT_EQ(Mod_Prompt::PromptNum(), c.hints ? 3 : 0);
        // The landlord is seat 0 by default, so animation 1 shows on the own panel and not on the
        // right one.
        EXPECT_NE(Form(Mod_CreateForm::FormNames.SelfInfo).Animations(1).Visible(), 0);
        EXPECT_EQ(Form(Mod_CreateForm::FormNames.RightPlayerInfo).Animations(1).Visible(), 0);
        EXPECT_NE(Form(Mod_CreateForm::FormNames.Trusteeship).DxForm().Visible(), 0);
    }
}

TEST_F(Restore_, AnotherSeatsTurnLeavesTheOwnBarAndHandAlone) {
    Mod_RecMsg::ResetTable();
    // Seat 2 is on turn and was also the last to play, so it leads freely and has no cards on the
    // desk.
    Raw(DapaiBody({.turn = 2, .last = 2, .mode = 1, .played = {}}));
    const TableInfo& t = TableRecords::MyTableInfo;
    EXPECT_EQ(t.TurnSeat, 2);
    EXPECT_EQ(t.LeadSeat, 2);
    EXPECT_EQ(t.Players[2].OutCount, 0);
    EXPECT_EQ(t.Players[2].StepTimeTotal, 20000);
    // The step timer runs for the seat on turn, and that seat gets the 20 seconds as its step
    // total.
    EXPECT_EQ(Calls("ShowStepTimer 2 2"), 1u);
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.Operate).DxForm().Visible(), 0) << ::testing::PrintToString(calls_);
    EXPECT_EQ(std::count(g_restoreDesk.begin(), g_restoreDesk.end(), "clear 0"), 0);
}

// ---- restores that do not fit ------------------------------------------------------------------

TEST_F(Restore_, RestoresThatBreakTheLimitsAreDroppedWholeAndTheTableStaysReset) {
    // Offset 4 is the card count of the second seat entry. Seventeen dealt cards and three bottom
    // cards make twenty the most a seat can hold, so 21 is just past the limit.
    std::string seatCards = RestoreHead(2).s;
    seatCards[4] = 21;  // the right seat holds 21 cards
    const std::string doubling =
        (RestoreHead(5).B(3).B(3).B(1).B(1).B(1).B(0).B(1).L(0).B(1).B(2).B(3).Card(12, 1).Card(15, 2).Card(4, 4)).s;
    const std::string doubleSeat =
        (RestoreHead(5).B(2).B(3).B(1).B(1).B(1).B(4).B(1).L(0).B(1).B(2).B(3).Card(12, 1).Card(15, 2).Card(4, 4)).s;
    // A whole calling tail is two single bytes and a four-byte number; here just the first byte is
    // there, followed by the closing zero that Raw adds.
    std::string shortCall = (RestoreHead(3).B(1)).s;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"21 cards in a seat entry", seatCards},
        {"landlord seat 3", doubling},
        {"double entry of seat 4", doubleSeat},
        {"turn seat 3", DapaiBody({.turn = 3})},
        {"last seat 5", DapaiBody({.last = 5})},
        {"a calling tail cut short", shortCall},
    };
    // Neither the drop counter nor the log is reset between cases, so each body must raise both by
    // exactly one.
    size_t dropped = 0;
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        Mod_RecMsg::ResetTable();
        Mod_Game::IsInGame = false;
        g_restoreDesk.clear();
        Raw(body);
        ++dropped;
        EXPECT_EQ(frmMain::DroppedMessages, dropped);
        EXPECT_EQ(ErrorLines(), dropped);
        // The heads of the landlord, double, turn and last seat cases are valid, and the bad
        // number comes later in the body. An empty recording therefore shows that the whole body
        // is checked before any seat is laid out.
        EXPECT_TRUE(g_restoreDesk.empty()) << g_restoreDesk.front();
        EXPECT_EQ(TableRecords::MyTableInfo.TableState, TableStateIdle);
        EXPECT_EQ(TableRecords::MyTableInfo.Players[0].CardCount, 0);
        EXPECT_FALSE(Mod_Game::IsInGame);
    }
    // Called directly the restore checks again: logged, nothing laid out.
    Mod_RecMsg::resumeGame_Dapai({u"1", u"17", u"3", u"0"});
    EXPECT_EQ(ErrorLines(), dropped + 1);
    EXPECT_TRUE(g_restoreDesk.empty());
}

// ---- the reconnect login -----------------------------------------------------------------------

TEST_F(Restore_, RefusedReconnectWaitsForATokenThenLogsInWithIt) {
    const std::u16string kFailed = u"\u91cd\u8fde \u8d26\u53f7\u6216\u5bc6\u7801\u9a8c\u8bc1\u5931\u8d25\uff01";  // 重连 账号或密码验证失败！
    const std::string kBack = "AddMsgToShowMessage 0 3 0 \xe9\x87\x8d\xe8\xbf\x9e\xe6\x88\x90\xe5\x8a\x9f\xef\xbc\x81\xef\xbc\x81";  // 重连成功！！
    // Three endings of one episode: no token comes and the wait runs out, the login with the new
    // token is refused as well, or that login is accepted.
    enum End { kNoToken, kRefusedAgain, kHeld };
    for (End end : {kNoToken, kRefusedAgain, kHeld}) {
        SCOPED_TRACE(static_cast<int>(end));
        // The refusal closes the connection, so each ending starts with a fresh one.
        peer_.Stop();
        ConnectToPeer();
        calls_.clear();
        Mod_Function::GameMsgText.clear();
        Mod_Function::GameMsgTag.clear();
        TableInfo& t = TableRecords::MyTableInfo;
        t.Token = u"tok3n";
        t.NewToken.clear();
        // A GetNewTokenTime of 0 means nobody is waiting for a token. The refusal below sets it to
        // the time the wait began, and the arrival of a token sets it back to 0.
        Mod_Game::NewTokenTime = Mod_Game::GetNewTokenTime = 0;
        Mod_Game::IsInGame = true;
        Mod_Game::IsReconnecting = Mod_Game::CheckConnect = false;
        // The count decides what a refusal means: at 1 it starts the wait for a newer token, while
        // at 2, after the second login, it ends the episode with the failure message.
        Mod_Game::ReLoginCount = 1;  // the first reconnect login went out
        frmMain::MsgRecv_ReceiveMessage(1, 1, 1, {u"3"});
        // Waiting: the refused connection closed, nothing shown yet.
        EXPECT_NE(Mod_Game::GetNewTokenTime, 0u);
        EXPECT_NE(Mod_Game::Net().GetConnectState(), 7);
        EXPECT_TRUE(Mod_Function::GameMsgText.empty());
        if (end == kNoToken) {
            const uint32_t waited = Mod_Game::GetNewTokenTime;
            // Runs frames until the message appears, at most 40 of them. The clock is read right
            // after the loop because the message ends with that same time.
            for (int i = 0; i < 40 && Mod_Function::GameMsgText.empty(); ++i) Frame(100);
            const uint32_t at = platform::sys::timeGetTime();
            EXPECT_GE(at - waited, 3000u);
            // 重连失败，请退出游戏重新进入试试！！ and the time
            EXPECT_EQ(Mod_Function::GameMsgText,
                      u"\u91cd\u8fde\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u8fdb\u5165\u8bd5\u8bd5\uff01\uff01" +
                          platform::text::CStr(int64_t{at}));
            EXPECT_FALSE(Mod_Game::CheckConnect);
            continue;
        }
        // The platform client's newer token: the watch reconnects and logs in with it.
        ASSERT_TRUE(platform_.SendTo(Mod_Game::LocalPort, LocalLink::EncodeLocalCmd(1, 3, "fr3sh\0"s)));
        frmMain::PollWinsockGold();
        EXPECT_EQ(Mod_Game::GetNewTokenTime, 0u);
        // Logins already received stay in the peer's list, so the second login is recognised by
        // the count growing by one.
        const size_t before = Got(peer_, 1, 1).size();
        for (int i = 0; i < 40 && Got(peer_, 1, 1).size() == before; ++i) Frame(150);
        const auto logins = Got(peer_, 1, 1, before + 1);
        ASSERT_EQ(logins.size(), before + 1);
        // The search includes the token's closing zero, so a longer token that merely begins the
        // same way would not match.
        EXPECT_NE(logins.back().body.find("fr3sh\0"s), std::string::npos);
        EXPECT_EQ(logins.back().body.back(), '\x01');
        EXPECT_EQ(Mod_Game::ReLoginCount, 2);
        // The same reply message carries both outcomes: 3 refuses the login and 7 accepts it.
        frmMain::MsgRecv_ReceiveMessage(1, 1, 1, {end == kHeld ? u"7" : u"3"});
        if (end == kRefusedAgain) {
            EXPECT_EQ(Mod_Function::GameMsgText, kFailed);
            EXPECT_EQ(Mod_Function::GameMsgTag, u"\u91cd\u8fde\u767b\u9646\u5931\u8d25");
            EXPECT_FALSE(Mod_Game::CheckConnect);
        } else {
            EXPECT_TRUE(Mod_Function::GameMsgText.empty());
            EXPECT_EQ(Calls(kBack), 1u);
            // Success returns the count to 0 and leaves the connection watch on, whereas both
            // failing endings leave the watch off.
            EXPECT_EQ(Mod_Game::ReLoginCount, 0);
            EXPECT_TRUE(Mod_Game::CheckConnect);
        }
    }
}

}  // namespace
