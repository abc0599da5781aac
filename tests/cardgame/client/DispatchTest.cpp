// The game window's dispatch in-process: every pair of the game server to its handler, the
// pairs handled by the dispatch itself, the layouts of the raw pairs with counts (the restore's
// at the offsets its counts give), the rocket pause's hold of a whose-turn message, and the
// checks that drop a message (one error-log line each) instead of reading past it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_MsgFunc.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::u16string>;

// Packs small integers into a message body, one byte each. The string carries its own length, so
// zero bytes inside a body survive, and 0xFF becomes one byte with all bits set. Numbers wider
// than a byte are written low byte first by the caller: B({0xE8, 3, 0, 0}) is 1000.
std::string B(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// A test feeds messages in through Raw or Decoded and reads the outcome in three places: calls_,
// filled by the probe with each reported handler name and its fields; the global DroppedMessages
// counter; and the lines of the error log in dir_. The client's state is global, so SetUp and
// TearDown both reset it to keep one test from colouring the next.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        qxclient::ResetClient();
        NW_CmdTables::Clear();
        Mod_Game::initMSG();
        RoundRecord::Clear();
        // The counter is a global, and the tests compare it with absolute numbers, so it has to
        // start at zero.
        frmMain::DroppedMessages = 0;
        // The process id in the name keeps test processes running side by side out of each other's
        // log. The folder is emptied first, as LogLines counts from the start of the file.
        dir_ = fs::temp_directory_path() / ("qx_tolmar_dispatch_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Mod_Game::LogFolder = dir_.string();
        Mod_Game::InstallErrorSink();
        platform::sys::SetTrapsOn(true);
        // The probe captures this fixture, so it must not outlive it. The fields are copied, which
        // lets a test look at them after the dispatch has returned.
        Mod_RecMsg::Probe = [this](std::string_view name, const Fields& f) { calls_.emplace_back(std::string(name), f); };
    }
    void TearDown() override {
        // Cleared first, as the probe points at this fixture: a handler reported after the fixture
        // is gone would write into a dead object.
        Mod_RecMsg::Probe = nullptr;
        NW_CmdTables::Clear();
        qxclient::ResetClient();
        fs::remove_all(dir_);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& c : calls_) n.push_back(c.first);
        return n;
    }
    // Reads the log afresh on each call and counts its non-empty lines. A log file that does not
    // exist yet counts as zero, because the first getline fails.
    size_t LogLines() const {
        std::ifstream in(dir_ / "log.ostrallog");
        size_t n = 0;
        for (std::string line; std::getline(in, line);) n += !line.empty();
        return n;
    }
    // A raw body as the network object hands it: with its extra zero byte.
    void Raw(int b, int s, const std::string& body) {
        frmMain::MsgRecv_ReceiveMessageEx(static_cast<int16_t>(b), static_cast<int16_t>(s), 1, body + '\0');
    }
    // Enters behind the cutting step: the fields are handed over as ready strings, so these cases
    // test the choice of handler and the checks on field values, not the byte layouts.
    void Decoded(int b, int s, const Fields& f) {
        frmMain::MsgRecv_ReceiveMessage(static_cast<int16_t>(b), static_cast<int16_t>(s), 1, f);
    }

    fs::path dir_;
    std::vector<std::pair<std::string, Fields>> calls_;
};

// One message and the handlers it must reach, in call order. An empty list means that the pair is
// taken without a handler being reported.
struct DecodedCase {
    int big, small;
    Fields fields;
    std::vector<std::string> handlers;
};

TEST_F(Dispatch, DecodedPairsReachTheirHandlers) {
    const std::vector<DecodedCase> cases = {
        {1, 2, {u"0"}, {"Gameout"}},
        {1, 4, {u"5", u"2"}, {"PlayerScoreInfo"}},
        {1, 7, {u"0"}, {"GameStart"}},
        {1, 8, {u"0"}, {"GameStartReset"}},
        {1, 10, {u"2", u"1"}, {"Trusteeship"}},
        {1, 11, {u"15"}, {"TableSeats"}},
        {1, 12, {u"1", u"2", u"3", u"4", u"5"}, {"SortPrize"}},
        {1, 15, {u"1", u"1", u"5"}, {"ChatMsg", "PlaySoundNew"}},  // the phrase and its voice
        {1, 17, {u"1", u"0"}, {"PlayerLeaveState"}},
        {2, 1, {u"2", u"7", u"8"}, {"TaskList"}},
        {2, 2, {u"1", u"2", u"0"}, {"ChangeTaskState"}},
        {2, 3, {u"4"}, {"TaskOver"}},
        {2, 4, {u"0", u"1", u"9"}, {"SortitionInfo"}},
        {2, 5, {u"0", u"1"}, {"StartSortitionMsg"}},
        {2, 6, {u"0", u"1"}, {"GetSortitionGood"}},
        {3, 1, {u"1", u"1", u"5"}, {"GoodsList"}},
        {3, 2, {u"0", u"1", u"1", u"5"}, {"UseGoods"}},
        {3, 3, {u"1", u"5", u"0"}, {"BugShopGoods"}},
        {3, 4, {u"1", u"3", u"500"}, {"ShopGoodsList"}},
        {3, 5, {u"0", u"1", u"1"}, {"SynthesizeGoods"}},
        {4, 1, {u"123456"}, {"GetRoomPrizePool", "ShowPrizePool", "TellAboutPrizePool"}},
        {4, 2, {u"0", u"1", u"500"}, {"GetPrizeResult"}},
        {8, 1, {u"0", u"2", u"1", u"3", u"2", u"4"}, {"SendCard"}},
        {8, 2, {u"1", u"0", u"0", u"15"}, {"CallTip"}},
        {8, 3, {u"2", u"3"}, {"CallMsg", "PlaySoundNew"}},  // the seat's voice for its call
        {8, 4, {u"0", u"1", u"0", u"0", u"1", u"16", u"18"}, {"Landowner"}},
        {8, 5, {u"0", u"1", u"15", u"20"}, {"TurnTip"}},
        {8, 6, {u"1", u"0", u"0", u"0", u"0", u"0", u"0"}, {"DoCard", "PlaySoundNew"}},  // a pass: "不要"
        {8, 8, {u"2", u"1", u"4", u"9"}, {"LeaveCard"}},
        {1, 99, {u"0"}, {}},
        {2, 11, {u"7"}, {}},
    };
    platform::sys::TestClock clock(9000);
    for (const DecodedCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.big) + "," + std::to_string(c.small));
        calls_.clear();
        // Zeroing the stamp and moving the clock on by 7 ms proves that this very message set it:
        // the first case must leave 9007, the second 9014. Pairs with no handler must stamp the
        // time too.
        Mod_Game::LastRecvTime = 0;
        clock.Advance(7);
        Decoded(c.big, c.small, c.fields);
        EXPECT_EQ(Names(), c.handlers);
        // Only the first handler is compared with the sent fields; the ones after it, such as
        // PlaySoundNew, are called with arguments of their own. The guard covers the pairs that
        // reach no handler.
        if (!calls_.empty()) {
            EXPECT_EQ(calls_[0].second, c.fields);
        }
        EXPECT_EQ(Mod_Game::LastRecvTime, platform::sys::timeGetTime());
    }
    EXPECT_EQ(frmMain::DroppedMessages, 0u);
}

// Two conditions must meet for GameRecon: a code other than 0 and a re-login count above zero.
// Code 3 with count 0 is an ordinary refused login, and code 0 with count 1 a re-login that
// succeeded; both go to GameLogin.
TEST_F(Dispatch, LoginReplyGoesToTheReconnectOnlyForARefusedReLogin) {
    struct Case {
        const char16_t* code;
        int16_t reLogins;
        const char* handler;
    } cases[] = {{u"0", 0, "GameLogin"}, {u"3", 0, "GameLogin"}, {u"3", 1, "GameRecon"}, {u"0", 1, "GameLogin"}};
    for (const Case& c : cases) {
        calls_.clear();
        Mod_Game::ReLoginCount = c.reLogins;
        Decoded(1, 1, {c.code});
        // Stops the test before calls_[0] is read from an empty list. Only the first name is
        // checked, so further calls made by the login handlers do not matter here.
        ASSERT_FALSE(calls_.empty());
        EXPECT_EQ(calls_[0].first, c.handler) << static_cast<int>(c.reLogins);
    }
}

// Here fields is the number of fields the first handler must receive, which shows how the body was
// cut. It is not compared where no handler is expected.
struct RawCase {
    int big, small;
    std::string body;
    std::vector<std::string> handlers;
    size_t fields;
};

TEST_F(Dispatch, RawPairsAreCutByTheirLayouts) {
    // A name takes 16 bytes whatever its length: three letters and 13 zeros. The PlayInfo body is
    // then 5 + 16 + 22 = 43 bytes, cut into 8 fields.
    const std::string nick = std::string("abc") + std::string(13, '\0');
    // Where a body has a count, the field total follows from it. In the second SortList case the
    // third number is 2, so two entries of 29 bytes follow the 12-byte head; each entry gives four
    // fields, hence 3 + 2 * 4 = 11.
    const std::vector<RawCase> cases = {
        {1, 6, B({42, 0, 0, 0, 1}) + nick + std::string(4 + 8 + 1 + 8 + 1, '\0'), {"PlayInfo"}, 8},
        {1, 9, std::string(22, '\1'), {"GameStartTime"}, 7},
        {1, 13, std::string(13, '\0'), {"UpdateSeatValue"}, 4},
        {1, 14, std::string(12, '\0'), {"SortList"}, 3},  // a page of no entries: three fields
        {1, 14, B({1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}) + std::string(2 * 29, '\0'), {"SortList"}, 11},
        {1, 16, std::string(12, '\0') + "hi", {"ServerMsg"}, 7},
        {1, 18, std::string(12, '\0'), {"MainSortList"}, 3},
        {1, 21, B({0}), {"ShowPracticality"}, 1},  // the handler builds the schedule window when missing
        {1, 23, B({1}) + "ok", {"RevImpeachMsg"}, 2},
        {1, 24, B({1}) + std::string(8, '\0') + "x", {"RevImpeachMoney"}, 3},
        {1, 25, B({1, 1, 0, 0, 0}), {"RevImpeachKaiGuan"}, 2},
        {1, 29, B({1}), {}, 0},
        {2, 7, B({1}), {}, 0},
        {2, 8, std::string(6, '\0'), {"RevJadeMsg"}, 3},
        {2, 9, std::string(6, '\0'), {"JadePrizeRev"}, 2},
        {3, 6, std::string(11, '\0'), {"ReconnectUseGoods"}, 4},
        // The settlement plays the round's win or lose sound; a loot or double answer the seat's voice.
        {8, 7, std::string(12, '\0') + B({1}) + B({2, 1}) + std::string(14, '\0'), {"Result", "PlaySoundNew"}, 16},
        {8, 9, B({1, 1}), {"showLootResult", "PlaySoundNew"}, 2},
        {8, 10, B({2, 0}), {"showDoubleResult", "PlaySoundNew"}, 2},
        {8, 11, B({0, 0, 15}), {"showOperateBtn 4"}, 3},
        {8, 12, B({1, 0, 15}), {"showOperateBtn 5"}, 3},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.big) + "," + std::to_string(c.small));
        calls_.clear();
        Raw(c.big, c.small, c.body);
        EXPECT_EQ(Names(), c.handlers);
        if (!calls_.empty()) {
            EXPECT_EQ(calls_[0].second.size(), c.fields);
        }
    }
    // The list is cleared before each case, so this sees only the last one, which must report a
    // single call.
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_EQ(frmMain::DroppedMessages, 0u);
}

TEST_F(Dispatch, UnconnectedProbeAndUnhandledPairsOnlyStampTheTime) {
    platform::sys::TestClock clock(7000);
    // A marker value: if it is still 5 after the probe message, no keep-alive answer was stamped.
    Mod_Game::KeepAliveCurrTime = 5;
    Raw(1, 30, B({0}));  // not connected: no keep-alive answer
    EXPECT_EQ(Mod_Game::KeepAliveCurrTime, 5u);
    EXPECT_EQ(Mod_Game::LastRecvTime, 7000u);
    for (const auto& [b, s] : {std::pair{1, 29}, std::pair{2, 7}}) {
        // Moves the clock so that each message has a stamp of its own, 7010 and then 7020; without
        // it an old stamp would pass.
        clock.Advance(10);
        Raw(b, s, B({1, 2, 3}));
        EXPECT_EQ(Mod_Game::LastRecvTime, platform::sys::timeGetTime());
    }
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(frmMain::DroppedMessages, 0u);
}

TEST_F(Dispatch, TableMultipleAndSortitionRounds) {
    // Starting from 4 shows that a multiple of zero leaves the old value alone, while 6 replaces
    // it.
    TableRecords::MyTableInfo.TableMultiple = 4;
    Raw(1, 20, B({0, 0, 0, 0}));
    EXPECT_EQ(TableRecords::MyTableInfo.TableMultiple, 4);
    Raw(1, 20, B({6, 0, 0, 0}));
    EXPECT_EQ(TableRecords::MyTableInfo.TableMultiple, 6);
    // A multiple the table's number cannot hold fails its statement: logged, the old value kept.
    Raw(1, 20, B({0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(TableRecords::MyTableInfo.TableMultiple, 6);
    EXPECT_EQ(LogLines(), 1u);
    // Zero rounds is not taken as it stands but gives 10. The start value 3 differs from both
    // results, so neither can be a leftover.
    Mod_Game::SortitionRounds = 3;
    Raw(2, 10, B({0, 0}));
    EXPECT_EQ(Mod_Game::SortitionRounds, 10);
    Raw(2, 10, B({7, 0}));
    EXPECT_EQ(Mod_Game::SortitionRounds, 7);
    // 65535 is refused as the multiple was: 7 stays, and the log, which runs on through the test,
    // grows to two lines.
    Raw(2, 10, B({0xFF, 0xFF}));
    EXPECT_EQ(Mod_Game::SortitionRounds, 7);
    EXPECT_EQ(LogLines(), 2u);
}

// A restore body of the given state: a seat entries, b own cards; c double entries, m played
// cards and k bottom cards where the state has them. Counts sit where the message puts them.
std::string RestoreBody(int state, int a, int b, int c, int m, int k) {
    // The seat count is byte 0 and each seat entry takes 3 bytes, so the own-card count lies at 1
    // + 3a and the state byte at 8 + 3a + 2b. With three seats and two cards that is byte 10 and
    // byte 21. Tests that patch a body by index rely on these places.
    std::string s = B({a});
    for (int i = 0; i < a; ++i) s += B({17, i, 0});
    s += B({b});
    // A card is its suit byte and then its value byte, read as one number with the low byte first:
    // {1, 3} is 3 * 256 + 1 = 769.
    for (int i = 0; i < b; ++i) s += B({1, 3 + i});
    s += B({2, 0, 0, 0}) + B({0, 0}) + B({state});
    // From here the body depends on the state. States 2 and 9 match no branch, so their body ends
    // with the state byte.
    if (state == 3) s += B({0, 0, 0, 0, 0, 0});
    if (state == 4) s += B({0, 0, 0, 0, 0, 0, 0, 0});
    if (state == 5 || state == 6) {
        // The count c is the last of these four bytes. Each double entry is two bytes and is cut
        // into two fields, unlike a card, whose two bytes make one field.
        s += B({0, 0, 0, c});
        for (int i = 0; i < c; ++i) s += B({1, i});
    }
    if (state == 5) {
        s += B({0, 0, 0, 0, 0, 0, 0, k});
        for (int i = 0; i < k; ++i) s += B({4, 10 + i});
    }
    if (state == 6) {
        // The played-card count m closes this 13-byte run and the bottom count k the 12-byte run
        // after the played cards, so the place of k moves with both c and m.
        s += B({0, 0, 0, 0}) + B({0, 0, 0, 0, 0, 0, 0, 0, m});
        for (int i = 0; i < m; ++i) s += B({8, 5 + i});
        s += B({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, k});
        for (int i = 0; i < k; ++i) s += B({4, 10 + i});
    }
    return s;
}

// The expected field counts are written as sums in the order of the body. For state 6 with a 3, b
// 2, c 1, m 2 and k 3: 9 for the seats, 2 cards, 5 for the two counts and the fixed part, 4 + 2
// for the doubles, 10 + 2 for the played cards and 6 + 3 for the bottom, 43 in all.
TEST_F(Dispatch, RestoreLayoutFollowsItsCounts) {
    struct Case {
        int state, a, b, c, m, k;
        const char* handler;
        size_t fields;
    } cases[] = {
        {2, 3, 2, 0, 0, 0, "resumeGame_Card", 3 * 3 + 2 + 5},
        {3, 3, 17, 0, 0, 0, "resumeGame_Call", 3 * 3 + 17 + 5 + 3},
        {4, 2, 20, 0, 0, 0, "resumeGame_Loot", 3 * 2 + 20 + 5 + 5},
        {5, 3, 2, 1, 0, 3, "resumeGame_Double", 3 * 3 + 2 + 5 + 4 + 2 * 1 + 5 + 3},
        {6, 3, 2, 1, 2, 3, "resumeGame_Dapai", 3 * 3 + 2 + 5 + 4 + 2 * 1 + 10 + 2 + 6 + 3},
        {6, 3, 0, 3, 0, 0, "resumeGame_Dapai", 3 * 3 + 0 + 5 + 4 + 2 * 3 + 10 + 0 + 6 + 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        calls_.clear();
        RoundRecord::Clear();
        // Set to 1 beforehand so that the 0 expected below can only come from the restore.
        RoundRecord::RoundEnded = 1;
        Raw(8, 13, RestoreBody(c.state, c.a, c.b, c.c, c.m, c.k));
        ASSERT_EQ(Names(), std::vector<std::string>{c.handler});
        const Fields& f = calls_[0].second;
        EXPECT_EQ(f.size(), c.fields);
        EXPECT_EQ(RoundRecord::RoundEnded, 0);
        // The restored own hand, sorted (values 3 up, suit 1: the three last).
        EXPECT_EQ(RoundRecord::RecordHands[0].Count, c.b);
        // The body sends the cards lowest first, so finding the three at the end shows that the
        // hand was sorted high to low. An empty hand is skipped, as b - 1 would be no valid index.
        if (c.b > 0) {
            EXPECT_EQ(RoundRecord::RecordHands[0].Cards[static_cast<size_t>(c.b - 1)], 3 * 256 + 1);
        }
        EXPECT_EQ(Mod_Game::bRestoredAfterLandlord, c.state >= 5);
        // The second state 6 case has no bottom cards and is left out. The others send 2564, 2820
        // and 3076, and the record must hold them in reverse.
        if (c.state >= 5 && c.k == 3) {
            // The bottom cards: the last field first.
            EXPECT_EQ(f.back(), std::u16string(u"3076"));  // value 12, suit 4
            EXPECT_EQ(RoundRecord::RecordBottom.Count, 3);
            EXPECT_EQ(RoundRecord::RecordBottom.Cards[0], 12 * 256 + 4);
            EXPECT_EQ(RoundRecord::RecordBottom.Cards[2], 10 * 256 + 4);
        }
    }
    EXPECT_EQ(frmMain::DroppedMessages, 0u);
}

// State 9 with the same body shape as state 2 reaches the same handler, but the round stays ended
// and no hand is recorded, which is what tells the two apart.
TEST_F(Dispatch, UnknownRestoreStateIsRestoredAsDealingWithoutRecordSteps) {
    RoundRecord::RoundEnded = 1;
    Raw(8, 13, RestoreBody(9, 3, 2, 0, 0, 0));
    EXPECT_EQ(Names(), std::vector<std::string>{"resumeGame_Card"});
    EXPECT_EQ(RoundRecord::RoundEnded, 1);
    EXPECT_EQ(RoundRecord::RecordHands[0].Count, 0);
    EXPECT_FALSE(Mod_Game::bRestoredAfterLandlord);
}

// Each of these is dropped with one line in the error log; no handler sees it.
TEST_F(Dispatch, MessagesThatDoNotFitAreDroppedWithALogLine) {
    Mod_CreateForm::FormNames.SessionList = 1;  // the schedule would be handled
    std::string longRestore = RestoreBody(2, 3, 20, 0, 0, 0);
    // With three seat entries the own-card count is byte 1 + 3 * 3 = 10. The body itself still
    // holds only 20 cards.
    longRestore[10] = 21;  // 21 own cards
    std::string shortDapai = RestoreBody(6, 3, 2, 1, 2, 3);
    // Two bytes are cut because Raw appends a zero byte, which would bring a body shortened by one
    // back to its full length.
    shortDapai.resize(shortDapai.size() - 2);  // the bottom count runs past the body
    std::string pastPlayed = RestoreBody(6, 3, 2, 1, 2, 0);
    // Byte 40 is the played-card count: the state is at 21, the double count at 25, its one entry
    // at 26 and 27, and the 13-byte run from 28 ends at 40.
    pastPlayed[40] = 20;  // twenty played cards the body does not hold
    const std::vector<std::function<void()>> cases = {
        [&] { Decoded(8, 1, {u"3", u"1", u"1", u"3"}); },           // seat 3
        [&] { Decoded(8, 5, {u"7", u"1", u"15", u"20"}); },         // seat 7
        [&] { Decoded(1, 10, {u"", u"1"}); },                         // no seat
        [&] { Decoded(8, 1, {u"0", u"21"}); },                       // 21 cards
        [&] { Decoded(8, 6, {u"1", u"0", u"0", u"0", u"0", u"0", u"3", u"1", u"3"}); },  // 3 cards, one sent
        [&] { Decoded(8, 8, {u"1", u"2", u"1", u"3", u"", u""}); },  // the body ended early
        [&] { Decoded(3, 1, {u"9", u"1", u"2"}); },                  // 9 goods, one sent
        [&] { Raw(8, 13, longRestore); },
        [&] { Raw(8, 13, shortDapai); },
        [&] { Raw(8, 13, pastPlayed); },
        [&] { Raw(8, 13, B({4})); },                                  // four seat entries
        [&] { Raw(1, 14, B({0, 0, 0, 0, 0, 0, 0, 0, 0xE8, 3, 0, 0})); },  // 1000 entries, none sent
        [&] { Raw(1, 21, B({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9})); },    // a's entries run past the body
        [&] { Raw(8, 7, std::string(12, '\0') + B({1, 5}) + std::string(15, '\0')); },  // seat 5
        [&] { Raw(8, 7, std::string(12, '\0') + B({4}) + std::string(64, '\0')); },  // four seats
        [&] { Raw(8, 9, B({3, 1})); },                                // seat 3
        [&] { Raw(1, 6, B({42, 0, 0, 0, 9}) + std::string(38, '\0')); },  // seat 9
    };
    // Counter and log are never reset in the loop, so i + 1 after each case demands exactly one
    // drop and one line per message.
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i]();
        // calls_[0] is read only when the check fails, and then the list has an entry.
        EXPECT_TRUE(calls_.empty()) << i << " reached " << calls_[0].first;
        // Keeps one message that wrongly got through from failing all the cases after it.
        calls_.clear();
        EXPECT_EQ(frmMain::DroppedMessages, i + 1) << i;
        EXPECT_EQ(LogLines(), i + 1) << i;
    }
}

// Held messages are not queued: a later one takes the place of the earlier, and the timer hands
// over the last once 2800 ms have passed since RocketTime. The test looks on both sides of that
// limit, at 102799 and at 102800.
TEST_F(Dispatch, TurnTipWaitsForTheRocketPause) {
    platform::sys::TestClock clock(100000);
    Mod_Game::IsRocket = true;
    Mod_Game::RocketTime = 100000;
    clock.Advance(100);
    Decoded(8, 5, {u"1", u"2", u"15", u"20"});
    clock.Advance(2699);  // 2799 ms after the rocket
    Decoded(8, 5, {u"2", u"2", u"14", u"20"});  // replaces the first
    EXPECT_TRUE(calls_.empty());
    // Put back to 0 before each timer call so that both calls start from the same tick and differ
    // only in the clock.
    Mod_EngineOper::HundredMillisecondTick = 0;
    Mod_EngineOper::HundredMillisecondTimer();
    EXPECT_TRUE(calls_.empty());
    clock.Advance(1);
    Mod_EngineOper::HundredMillisecondTick = 0;
    Mod_EngineOper::HundredMillisecondTimer();
    ASSERT_EQ(Names(), std::vector<std::string>{"TurnTip"});
    EXPECT_EQ(calls_[0].second, (Fields{u"2", u"2", u"14", u"20"}));
    // Handing the message over must also end the pause; otherwise the next whose-turn message
    // would be held again.
    EXPECT_FALSE(Mod_Game::IsRocket);
    EXPECT_FALSE(Mod_Game::HoldTurnTip);
    // Without a rocket the next one is handled at once.
    Decoded(8, 5, {u"0", u"1", u"15", u"20"});
    EXPECT_EQ(calls_.size(), 2u);
}

// Creat_Cmd puts the repeated part behind the head as often as the count says, and a count of zero
// or less leaves the head alone. LayoutBytes adds the second number of each pair: 4 + 16 + 8 + 1 =
// 29. A pair whose size is not a number adds nothing, and a pair cut off in the middle gives -1.
TEST(GameLayouts, CreatCmdAndLayoutSizes) {
    EXPECT_EQ(Mod_MsgFunc::Creat_Cmd(0, "1;4;", "1;2;"), "1;4;");
    EXPECT_EQ(Mod_MsgFunc::Creat_Cmd(-2, "1;4;", "1;2;"), "1;4;");
    EXPECT_EQ(Mod_MsgFunc::Creat_Cmd(3, "1;4;", "1;2;"), "1;4;1;2;1;2;1;2;");
    EXPECT_EQ(Mod_MsgFunc::LayoutBytes("1;4;2;16;1;8;1;1;"), 29);
    EXPECT_EQ(Mod_MsgFunc::LayoutBytes("1;1;8;x;"), 1);
    EXPECT_EQ(Mod_MsgFunc::LayoutBytes("1;"), -1);
}

}  // namespace
