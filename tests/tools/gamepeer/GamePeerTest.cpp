// The game-server peer driven through its class by a bare client on 127.0.0.1: a whole seeded
// round, the restore after a cut in each phase, the faults, the time-out on the test clock.
#include "tests/WaitBound.h"
#include "tests/tools/gamepeer/RawGameClient.h"

#include "cardgame/rules/Mod_GameSDK.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tools/gamepeer/GameGoods.h"
#include "tools/gamepeer/GameMessages.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GameRooms.h"
#include "tools/hallpeer/HallLedger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr uint32_t kUser = 42;
constexpr uint32_t kRoom = 101;

std::string Bytes(std::initializer_list<int> v) {
    std::string b;
    for (int c : v) b.push_back(static_cast<char>(c));
    return b;
}

int64_t Le(const std::string& b, size_t at, int width) {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return static_cast<int64_t>(v);
}

std::vector<CardInfo> CardsOf(const std::string& body, size_t countAt) {
    std::vector<CardInfo> cards;
    const int n = static_cast<uint8_t>(body.at(countAt));
    for (int i = 0; i < n; ++i) {
        CardInfo c;
        c.Color = static_cast<uint8_t>(body.at(countAt + 1 + 2 * static_cast<size_t>(i)));
        c.Value = static_cast<uint8_t>(body.at(countAt + 2 + 2 * static_cast<size_t>(i)));
        cards.push_back(c);
    }
    return cards;
}

std::string PlayBody(const std::vector<CardInfo>& cards) {
    std::string b(5, '\0');
    b.push_back(static_cast<char>(cards.size()));
    for (const auto& c : cards) {
        b.push_back(static_cast<char>(c.Color));
        b.push_back(static_cast<char>(c.Value));
    }
    return b;
}

void Remove(std::vector<CardInfo>& hand, const std::vector<CardInfo>& cards) {
    for (const auto& c : cards) {
        auto it = std::find_if(hand.begin(), hand.end(), [&](const CardInfo& h) { return h.Color == c.Color && h.Value == c.Value; });
        if (it != hand.end()) hand.erase(it);
    }
}

// A peer on a test clock that stands still unless the test moves it, its robots answering at once.
struct PeerFixture {
    std::shared_ptr<std::atomic<int64_t>> now = std::make_shared<std::atomic<int64_t>>(0);
    GamePeer peer;
    GameTableOptions options;

    PeerFixture() {
        options.seed = 7;
        options.roomType = 1;
        options.firstCaller = 0;
        options.userId = kUser;
        options.nickname = "player1";
    }
    bool Start() {
        peer.SetOptions(options);
        peer.SetAccount(kUser, "tok3n", kRoom);
        auto clock = now;
        peer.SetClock([clock] { return clock->load(); });
        return peer.Start();
    }
};

// The ready request (1,3): a byte 0, then the carried coins as an 8-byte number.
std::string ReadyBody(int64_t coins) {
    std::string b(1, '\0');
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>((coins >> (8 * i)) & 0xFF));
    return b;
}

// The messages of an accepted login: (1,1) 0, the own score line (1,4), the goods (3,1), the
// shop (3,4), the pool (4,1).
void ReadLoginAnswers(RawGameClient& c) {
    RawMessage m;
    EXPECT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 101);
    EXPECT_EQ(m.body, Bytes({0}));
    // The room's base of 100 (the result panel's 底分), no points rate in a gold room.
    EXPECT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 104);
    EXPECT_EQ(m.body, Bytes({100, 0, 0, 0, 0, 0, 0, 0}));
    // Twenty cigarettes (goods 1).
    EXPECT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 301);
    EXPECT_EQ(m.body, Bytes({1, 1, 0, 0, 0, 20, 0, 0, 0}));
    // The shop: cigarettes at 100 gold; the room's pool of 50000.
    EXPECT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 304);
    EXPECT_EQ(m.body, Bytes({1, 1, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 401);
    EXPECT_EQ(m.body, Bytes({0x50, 0xC3, 0, 0, 0, 0, 0, 0}));
}

// Connects to the peer and logs in as the hall state's account alice (5001); the answers are left
// to read.
void LogInAsTheAccount(RawGameClient& c, uint16_t port) {
    ASSERT_TRUE(c.Connect(port));
    c.Send(1, 1, LoginBody(5001, std::string(32, 'a'), kRoom, 0));
}

// Connects to the peer, logs in as the test user and sits down with 20000 coins; the answers are
// left to read.
void SitDown(RawGameClient& c, uint16_t port) {
    ASSERT_TRUE(c.Connect(port));
    c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
    c.Send(1, 3, ReadyBody(20000));
}

// Logs in, answers with the ready request and reads up to the own deal: the login's answers,
// (1,6) x3, (1,7), (8,1) x3.
// The own hand.
std::vector<CardInfo> LoginAndDeal(RawGameClient& c, uint16_t port) {
    EXPECT_TRUE(c.Connect(port));
    c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
    c.Send(1, 3, ReadyBody(20000));
    ReadLoginAnswers(c);
    RawMessage m;
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(c.Next(m));
        EXPECT_EQ(m.big * 100 + m.small, 106);
        EXPECT_EQ(m.body.size(), 43u);
        EXPECT_EQ(m.At(4), s);
    }
    EXPECT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 107);
    std::vector<CardInfo> own;
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(c.Next(m));
        EXPECT_EQ(m.big * 100 + m.small, 801);
        EXPECT_EQ(m.At(0), s);
        EXPECT_EQ(m.At(1), 17);
        if (s == 0) own = CardsOf(m.body, 1);
    }
    return own;
}

TEST(GamePeer, PlaysAWholeSeededRoundWithTheOwnSeatAndTwoRobots) {
    PeerFixture f;
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    std::vector<CardInfo> hand = LoginAndDeal(c, f.peer.Port());
    ASSERT_EQ(hand.size(), 17u);
    RawMessage m;
    // The own call of three makes this seat the landlord at once, with the three bottom cards.
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 802);
    EXPECT_EQ(m.body, Bytes({0, 0, 0, 15}));
    // A call not above the highest (here 4, no call at all) is refused: the call comes again.
    c.Send(8, 3, Bytes({4}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 802);
    c.Send(8, 3, Bytes({3}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 803);
    EXPECT_EQ(m.body, Bytes({0, 3}));
    ASSERT_TRUE(c.Next(m));
    ASSERT_EQ(m.big * 100 + m.small, 804);
    EXPECT_EQ(m.At(0), 0);
    EXPECT_EQ(m.At(1), 3);
    ASSERT_EQ(m.At(4), 3);
    const auto bottom = CardsOf(m.body, 4);
    hand.insert(hand.end(), bottom.begin(), bottom.end());
    // A gold room: the loot offers to the two robots and their answers, then the double offers,
    // the own one last.
    const int order[][2] = {{811, 1}, {809, 1}, {811, 2}, {809, 2}, {812, 1}, {810, 1}, {812, 2}, {810, 2}, {812, 0}};
    for (const auto& o : order) {
        ASSERT_TRUE(c.Next(m));
        EXPECT_EQ(m.big * 100 + m.small, o[0]);
        EXPECT_EQ(m.At(0), o[1]);
    }
    c.Send(8, 10, Bytes({1}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 810);
    EXPECT_EQ(m.body, Bytes({0, 1}));
    // The landlord leads.
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 805);
    EXPECT_EQ(m.body, Bytes({0, 1, 30, 20}));
    // A play the rules refuse (the lowest and the highest card together): the turn comes again.
    std::sort(hand.begin(), hand.end(), [](const CardInfo& a, const CardInfo& b) { return a.Value < b.Value; });
    c.Send(8, 6, PlayBody({hand.front(), hand.back()}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 805);
    EXPECT_EQ(m.body, Bytes({0, 1, 30, 20}));
    // Cards this seat does not hold are refused too.
    CardInfo foreign;
    for (int v = 3; v <= 15 && foreign.Value == 0; ++v)
        for (int color : {1, 2, 4, 8})
            if (std::none_of(hand.begin(), hand.end(), [&](const CardInfo& h) { return h.Value == v && h.Color == color; })) {
                foreign.Color = color;
                foreign.Value = static_cast<uint8_t>(v);
                break;
            }
    c.Send(8, 6, PlayBody({foreign}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 805);
    // The round: the own seat leads its lowest card and passes when it must beat; the robots
    // answer by the hints.
    int robotPlays = 0;
    std::array<int, 3> held = {20, 17, 17};
    for (;;) {
        if (m.big == 8 && m.small == 5 && m.At(0) == 0) {
            std::sort(hand.begin(), hand.end(), [](const CardInfo& a, const CardInfo& b) { return a.Value < b.Value; });
            c.Send(8, 6, m.At(1) == 1 ? PlayBody({hand.front()}) : PlayBody({}));
        } else if (m.big == 8 && m.small == 6) {
            const int seat = m.At(0);
            const auto cards = CardsOf(m.body, 6);
            held[static_cast<size_t>(seat)] -= static_cast<int>(cards.size());
            if (seat == 0) Remove(hand, cards);
            if (seat != 0 && !cards.empty()) ++robotPlays;
            if (!cards.empty()) {
                // The echo carries the rules' classification of the cards.
                CardList work{};
                std::copy(cards.begin(), cards.end(), work.begin());
                const CardType t = Mod_GameSDK::GetCardType(work, static_cast<int>(cards.size()));
                EXPECT_EQ(m.body.substr(1, 5), Bytes({t.CardNum, t.SeqLen, t.TypeCode, t.AttachCode, t.KeyValue}));
            }
        } else if (m.big == 8 && m.small == 7) {
            break;
        }
        ASSERT_TRUE(c.Next(m)) << "the round stopped";
    }
    EXPECT_GT(robotPlays, 0);
    EXPECT_TRUE(std::find(held.begin(), held.end(), 0) != held.end());
    // The settlement: three seat entries whose amounts even out, the winner's side by sign.
    ASSERT_EQ(m.body.size(), 61u);
    const bool landlordWon = m.At(0) == 1;
    EXPECT_EQ(landlordWon, held[0] == 0);
    EXPECT_EQ(m.At(12), 3);
    int64_t sum = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t at = 13 + 16 * static_cast<size_t>(k);
        EXPECT_EQ(m.At(at), k);
        const int64_t coins = Le(m.body, at + 2, 8) * (m.At(at + 1) == 1 ? -1 : 1);
        EXPECT_NE(coins, 0);
        EXPECT_EQ(coins % 100, 0);  // a base of 100 times the multiple
        EXPECT_EQ(coins > 0, (k == 0) == landlordWon);
        EXPECT_EQ(m.At(at + 10) == 2, k == 0 || m.At(at + 10) != 1);  // 2 doubled (the own seat), 1 not
        sum += coins;
    }
    EXPECT_EQ(sum, 0);
    // The cards left in each hand.
    for (int s = 0; s < 3; ++s) {
        ASSERT_TRUE(c.Next(m));
        EXPECT_EQ(m.big * 100 + m.small, 808);
        EXPECT_EQ(m.At(0), s);
        EXPECT_EQ(m.At(1), held[static_cast<size_t>(s)]);
    }
    // The pool's result per seat: nobody bet, nobody won.
    for (int s = 0; s < 3; ++s) {
        ASSERT_TRUE(c.Next(m));
        EXPECT_EQ(m.big * 100 + m.small, 402);
        EXPECT_EQ(m.body, Bytes({s, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    // The break request: the seats refreshed and a new round dealt (another shuffle).
    c.Send(1, 11, Bytes({0}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 111);
    EXPECT_EQ(m.body, Bytes({15, 0, 0, 0}));
    std::vector<RawMessage> skipped;
    ASSERT_TRUE(c.NextOf(1, 7, m, &skipped));
    EXPECT_EQ(skipped.size(), 3u);
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 801);
    EXPECT_TRUE(f.peer.WaitFor(true, 8, 1, 6));  // the log holds what was sent: two deals
}

TEST(GamePeer, TheSameSeedDealsTheSameCards) {
    std::vector<std::vector<CardInfo>> hands;
    for (uint32_t seed : {7u, 7u, 8u}) {
        PeerFixture f;
        f.options.seed = seed;
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        hands.push_back(LoginAndDeal(c, f.peer.Port()));
    }
    auto same = [](const std::vector<CardInfo>& a, const std::vector<CardInfo>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const CardInfo& x, const CardInfo& y) {
                   return x.Color == y.Color && x.Value == y.Value;
               });
    };
    EXPECT_TRUE(same(hands[0], hands[1]));
    EXPECT_FALSE(same(hands[0], hands[2]));
}

// A login answered with 0 is seated and dealt to only at its ready request (1,3), however long
// that takes (a gold room's player chooses the coins to carry first): until then no seat, no
// deal, no call whose time could run out. A login answered with 7 finds its place held: the
// round starts at once, and no break message (1,11) comes before a first deal. The coins the
// ready request carries are the own seat's.
TEST(GamePeer, TheFirstRoundWaitsForTheReadyRequestOfALoginAnsweredWithZero) {
    for (int accept : {0, 7}) {
        SCOPED_TRACE(accept);
        PeerFixture f;
        f.peer.SetAcceptCode(accept);
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        ASSERT_TRUE(c.Connect(f.peer.Port()));
        c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
        RawMessage m;
        ASSERT_TRUE(c.NextOf(4, 1, m));  // the pool ends the login's answers
        // The carried-coins question's whole count-down passes; a goods list asked for meanwhile
        // comes next, after whatever the table sent in that time.
        f.now->fetch_add(61000);
        c.Send(3, 1, std::string(4, '\0'));
        std::vector<RawMessage> before;
        ASSERT_TRUE(c.NextOf(3, 1, m, &before));
        std::vector<int> pairs;
        for (const auto& b : before) pairs.push_back(b.big * 100 + b.small);
        if (accept == 7) {
            ASSERT_GE(pairs.size(), 7u);
            EXPECT_EQ(std::vector<int>(pairs.begin(), pairs.begin() + 7), (std::vector<int>{106, 106, 106, 107, 801, 801, 801}));
            continue;
        }
        EXPECT_TRUE(pairs.empty()) << pairs.front();
        EXPECT_FALSE(f.peer.WaitFor(true, 1, 6, 1, 0));
        c.Send(1, 3, ReadyBody(30000));
        for (int expected : {106, 106, 106, 107, 801, 801, 801}) {
            ASSERT_TRUE(c.Next(m));
            EXPECT_EQ(m.big * 100 + m.small, expected);
            if (expected == 106 && m.At(4) == 0) {
                EXPECT_EQ(Le(m.body, 34, 8), 30000);  // the carried coins
            }
        }
        EXPECT_FALSE(f.peer.WaitFor(true, 1, 11, 1, 0));
    }
}

// One peer behind rooms of several types: each login plays the type of the room it names (a room
// it does not know keeps the last), so a client that jumps from a points room to its linked gold
// room logs in again on the same peer and plays a gold room's table.
TEST(GamePeer, EachLoginPlaysTheTypeOfTheRoomItNames) {
    PeerFixture f;
    ASSERT_TRUE(f.Start());
    f.peer.SetAccount(kUser, "tok3n", 0);
    f.peer.SetRoomTypes({{201, 2}, {101, 1}, {301, 3}});
    const std::pair<uint32_t, int> logins[] = {{201, 2}, {999, 2}, {101, 1}, {301, 3}};
    for (const auto& [room, type] : logins) {
        SCOPED_TRACE(room);
        RawGameClient c;
        ASSERT_TRUE(c.Connect(f.peer.Port()));
        c.Send(1, 1, LoginBody(kUser, "tok3n", room, 0));
        RawMessage m;
        ASSERT_TRUE(c.NextOf(1, 1, m));
        EXPECT_EQ(m.body, Bytes({0}));
        int played = 0;
        f.peer.WithTable([&](GameTable& t) { played = t.Options().roomType; });
        EXPECT_EQ(played, type);
    }
}

// With the break waiting for the ready request, the break (1,11) refreshes the seats alone and
// the next round starts at the ready request (1,3). Only the first ready request after the login
// carries the coins brought to the table: the one after the break keeps the seat's coins as the
// round's settlement left them, whatever amount it names.
TEST(GamePeer, AReadyAfterTheBreakKeepsTheCoinsTheRoundLeft) {
    PeerFixture f;
    f.options.breakWaitsForReady = true;
    f.peer.SetAcceptCode(0);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_TRUE(c.Connect(f.peer.Port()));
    c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(4, 1, m));
    c.Send(1, 3, ReadyBody(30000));
    // Every seat out of time: the table plays the round to its end.
    bool over = false;
    for (int i = 0; i < 400 && !(over = c.NextOf(8, 7, m, nullptr, 20)); ++i) f.now->fetch_add(31000);
    ASSERT_TRUE(over);
    size_t own = 13;
    while (own + 16 <= m.body.size() && m.At(own) != 0) own += 16;
    ASSERT_LE(own + 16, m.body.size());
    const int64_t left = 30000 + (m.At(own + 1) == 1 ? -1 : 1) * Le(m.body, own + 2, 8);
    c.Send(1, 11, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 11, m));
    EXPECT_FALSE(f.peer.WaitFor(true, 8, 1, 4, 200)) << "dealt before the ready request";
    c.Send(1, 3, ReadyBody(30000));
    bool ownSeat = false;
    for (int i = 0; i < 3 && !ownSeat; ++i) {
        ASSERT_TRUE(c.NextOf(1, 6, m));
        ownSeat = m.At(4) == 0;
    }
    ASSERT_TRUE(ownSeat);
    EXPECT_EQ(Le(m.body, 34, 8), left);
    EXPECT_TRUE(f.peer.WaitFor(true, 8, 1, 6));
}

// Reads until the own seat has to answer in the phase the case names, answering what comes
// before it (own calls pass, own doubles refused), and returns the pair of that offer.
struct PhaseCase {
    const char* name;
    int firstCaller;
    int dealMs;
    int offer;        // big*100+small of the own offer waited for (0: none, the deal)
    int gameState;
    int answerPair;   // the client's refusal the restore asks for (0: none)
};

void PrintTo(const PhaseCase& p, std::ostream* os) { *os << p.name; }

class GamePeerRestore : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(GamePeerRestore, ACutInThePhaseRestoresItOnTheLoginWithFlagOne) {
    const PhaseCase& p = GetParam();
    PeerFixture f;
    f.options.firstCaller = p.firstCaller;
    f.options.dealMs = p.dealMs;
    ASSERT_TRUE(f.Start());
    auto c = std::make_unique<RawGameClient>();
    std::vector<CardInfo> hand = LoginAndDeal(*c, f.peer.Port());
    RawMessage m;
    while (p.offer != 0) {
        ASSERT_TRUE(c->Next(m)) << "no own offer in the phase";
        const int pair = m.big * 100 + m.small;
        if (pair == 804 && m.At(0) == 0) {
            const auto bottom = CardsOf(m.body, 4);
            hand.insert(hand.end(), bottom.begin(), bottom.end());
        }
        if (pair == 806 && m.At(0) == 0) Remove(hand, CardsOf(m.body, 6));
        const bool own = m.At(0) == 0 && (pair == 802 || pair == 811 || pair == 812 || pair == 805);
        if (!own) continue;
        if (pair == p.offer) break;
        if (pair == 802) c->Send(8, 3, Bytes({p.offer == 811 ? 0 : 3}));  // the landlord, unless a robot must be
        if (pair == 811) c->Send(8, 9, Bytes({0}));
        if (pair == 812) c->Send(8, 10, Bytes({0}));
    }
    // The client's side of the cut, then a new connection and the login with flag 1.
    c->Close();
    c = std::make_unique<RawGameClient>();
    ASSERT_TRUE(c->Connect(f.peer.Port()));
    c->Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 1));
    ASSERT_TRUE(c->Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 101);
    EXPECT_EQ(m.body, Bytes({0}));
    ASSERT_TRUE(c->Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 301);  // the goods and the shop again (the pool stays)
    ASSERT_TRUE(c->Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 304);
    for (int seat = 0; seat < 3; ++seat) {  // the seats again, for the table the login emptied
        ASSERT_TRUE(c->Next(m));
        EXPECT_EQ(m.big * 100 + m.small, 106);
        EXPECT_EQ(m.At(4), seat);
    }
    ASSERT_TRUE(c->Next(m));
    ASSERT_EQ(m.big * 100 + m.small, 813);
    const std::string& b = m.body;
    ASSERT_EQ(m.At(0), 3);  // three seat entries
    const size_t h = static_cast<size_t>(m.At(10));
    EXPECT_EQ(h, hand.size());
    for (size_t j = 0; j < h; ++j) {
        const int64_t code = Le(b, 11 + 2 * j, 2);
        EXPECT_TRUE(std::any_of(hand.begin(), hand.end(), [&](const CardInfo& x) { return x.Value * 256 + x.Color == code; }));
    }
    const size_t k = 11 + 2 * h;  // the table multiple
    EXPECT_EQ(Le(b, k, 4), 1);
    ASSERT_EQ(m.At(k + 6), p.gameState);  // byte 3e + 2h + 8
    const size_t tail = k + 7;
    // The own answer of the phase (0: the client refuses at once); in play, the turn seat.
    const size_t n = static_cast<size_t>(std::max(m.At(tail + 3), 0));
    const size_t ownAt[] = {0, 0, 0, tail, tail + 3, tail + 4 + 2 * n, tail + 4 + 2 * n + 4 + 1};
    if (p.gameState >= 3) {
        EXPECT_EQ(m.At(ownAt[p.gameState]), 0);
    }
    if (p.answerPair != 0) {
        // The client refuses at once; the table takes the refusal and goes on.
        c->Send(p.answerPair / 100, p.answerPair % 100, Bytes({0}));
        ASSERT_TRUE(c->NextOf(p.answerPair / 100, p.answerPair % 100, m));
        EXPECT_EQ(m.body, Bytes({0, 0}));
    }
    if (p.gameState == 2) {
        f.now->store(p.dealMs);  // the deal's time passes: the calls begin
        ASSERT_TRUE(c->NextOf(8, 2, m));
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, GamePeerRestore,
                         ::testing::Values(PhaseCase{"deal", 0, 5000, 0, 2, 0}, PhaseCase{"call", 0, 0, 802, 3, 803},
                                           PhaseCase{"loot", 1, 0, 811, 4, 809}, PhaseCase{"double", 0, 0, 812, 5, 810},
                                           PhaseCase{"play", 0, 0, 805, 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The seat goes into trusteeship (1,10 with 1) and the table answers for it with `answer` (big *
// 100 + small, the own seat first); the trusteeship toggle takes the seat back.
void TrusteeshipAnswersForTheOwnSeatThenTheToggleTakesItBack(RawGameClient& c, int answer) {
    RawMessage m;
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 110);
    EXPECT_EQ(m.body, Bytes({0, 1}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, answer);
    EXPECT_EQ(m.At(0), 0);
    c.Send(1, 10, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 10, m));
    EXPECT_EQ(m.body, Bytes({0, 0}));
}

}  // namespace

// The own seat out of time: on the test clock, past the call time, the seat goes into
// trusteeship and the table calls for it.
// The tests' shortcut: the first answer out of time takes the seat into trusteeship.
TEST(GamePeer, PlaysForTheOwnSeatOutOfTime) {
    PeerFixture f;
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    LoginAndDeal(c, f.peer.Port());
    RawMessage m;
    ASSERT_TRUE(c.NextOf(8, 2, m));
    f.now->store(15001);
    TrusteeshipAnswersForTheOwnSeatThenTheToggleTakesItBack(c, 803);
}

// Out of time the own seat answers no to its call, loot and double (no trusteeship); a play
// waits for the step time and then the round-time reserve, and only when both are spent does the
// table take the seat into trusteeship and play for it. The toggle takes the seat back.
TEST(GamePeer, OutOfTimeAnswersNoAndTakesTheSeatIntoTrusteeshipOnlyWhenAPlaysTimeIsSpent) {
    PeerFixture f;
    f.options.trusteeOnAnyTimeOut = false;
    f.options.callSeconds = 15;
    f.options.answerSeconds = 10;
    f.options.stepSeconds = 20;
    f.options.reserveSeconds = 30;
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    LoginAndDeal(c, f.peer.Port());
    RawMessage m;
    ASSERT_TRUE(c.NextOf(8, 2, m));
    f.now->store(15001);
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 803);
    EXPECT_EQ(m.body, Bytes({0, 0}));
    // On to the own first play, every own loot and double offer left to run out.
    int refused = 0;
    bool ownTurn = false;
    for (int i = 0; i < 2000 && !ownTurn; ++i) {
        if (!c.Next(m, 20)) {
            f.now->fetch_add(1000);
            continue;
        }
        ASSERT_NE(m.big * 100 + m.small, 110) << "trusteeship before a play ran out of time";
        if ((m.big * 100 + m.small == 809 || m.big * 100 + m.small == 810) && m.At(0) == 0) {
            EXPECT_EQ(m.At(1), 0);
            ++refused;
        }
        ownTurn = m.big * 100 + m.small == 805 && m.At(0) == 0;
    }
    ASSERT_TRUE(ownTurn);
    EXPECT_GE(refused, 1);  // at least the own double in the gold room
    EXPECT_EQ(m.At(2), 30);  // the reserve
    EXPECT_EQ(m.At(3), 20);  // the step time
    const int64_t turn = f.now->load();
    // The step time runs out: the reserve goes on.
    f.now->store(turn + 20001);
    EXPECT_FALSE(c.Next(m, 200)) << m.big << "," << m.small;
    // The reserve too: trusteeship, and the table plays for the seat.
    f.now->store(turn + 50001);
    TrusteeshipAnswersForTheOwnSeatThenTheToggleTakesItBack(c, 806);
}

// A play after the step time takes what it used from the seat's reserve: the next turn tip
// carries what is left.
TEST(GamePeer, APlayAfterTheStepTimeTakesItFromTheReserve) {
    PeerFixture f;
    f.options.roomType = 3;  // no loot or double: the play follows the landlord
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    std::vector<CardInfo> hand = LoginAndDeal(c, f.peer.Port());
    RawMessage m;
    ASSERT_TRUE(c.NextOf(8, 2, m));
    c.Send(8, 3, Bytes({3}));  // the own seat calls three: the landlord, leading first
    ASSERT_TRUE(c.NextOf(8, 4, m));
    ASSERT_TRUE(c.NextOf(8, 5, m));
    ASSERT_EQ(m.At(0), 0);
    // The own hand with the bottom cards: the lowest card leads.
    bool answered = false;
    f.peer.WithTable([&](GameTable& t) { hand = t.Hand(0); });
    ASSERT_FALSE(hand.empty());
    const int64_t turn = f.now->load();
    f.now->store(turn + 20000 + 12400);  // 12.4 s into the reserve of 30
    c.Send(8, 6, PlayBody({hand.back()}));
    for (int i = 0; i < 200 && !answered; ++i) {
        if (!c.Next(m, 20)) {
            f.now->fetch_add(100);
            continue;
        }
        answered = m.big * 100 + m.small == 805 && m.At(0) == 0;
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(m.At(2), 17);  // 17.6 s left, whole seconds
}

// The bottom-card bonus the landlord message carries: kind and factor by the three cards.
TEST(GamePeer, BottomCardBonusByTheThreeCards) {
    struct Case {
        std::vector<std::pair<int, int>> cards;  // (suit, value)
        int kind;
    };
    const Case cases[] = {
        {{{1, 5}, {2, 9}, {4, 12}}, 0},     // nothing
        {{{1, 5}, {2, 5}, {4, 12}}, 1},     // a pair
        {{{1, 12}, {2, 13}, {4, 14}}, 2},   // Q K A, a straight
        {{{1, 13}, {2, 14}, {4, 15}}, 0},   // K A 2 is none
        {{{2, 3}, {2, 9}, {2, 12}}, 3},     // one suit
        {{{8, 6}, {8, 7}, {8, 8}}, 4},      // a straight in one suit
        {{{1, 9}, {2, 9}, {8, 9}}, 5},      // three of a kind
        {{{16, 17}, {16, 18}, {1, 3}}, 0},  // the jokers share a suit but make no flush
    };
    for (const auto& c : cases) {
        std::vector<CardInfo> bottom;
        for (const auto& [suit, value] : c.cards) {
            CardInfo card;
            card.Color = suit;
            card.Value = static_cast<uint8_t>(value);
            bottom.push_back(card);
        }
        EXPECT_EQ(GameTable::BottomKind(bottom), c.kind) << c.cards[0].second << " " << c.cards[1].second;
    }
    EXPECT_EQ(GameTable::BottomFactor(0), 1);
    EXPECT_EQ(GameTable::BottomFactor(5), 4);
    EXPECT_EQ(GameTable::BottomFactor(9), 1);
}

// The faults, each once.
TEST(GamePeerFaults, CutBeforeASentMessageKeepsTheRoundForTheReconnect) {
    PeerFixture f;
    f.peer.AddCut({true, 1, 7, 1, false});
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_NO_FATAL_FAILURE(SitDown(c, f.peer.Port()));
    std::vector<RawMessage> got;
    RawMessage m;
    while (c.Next(m)) got.push_back(m);
    ASSERT_EQ(got.size(), 8u);  // (1,1), the score line, the goods, shop and pool, the seats, then the cut
    EXPECT_EQ(got.back().big * 100 + got.back().small, 106);
    EXPECT_FALSE(f.peer.WaitFor(true, 1, 7, 1, 0));
    RawGameClient again;
    ASSERT_TRUE(again.Connect(f.peer.Port()));
    again.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 1));
    ASSERT_TRUE(again.NextOf(8, 13, m));
}

TEST(GamePeerFaults, CutAfterAReceivedMessage) {
    PeerFixture f;
    f.peer.AddCut({false, 8, 3, 1, true});
    f.peer.SetReconnectCode(7);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    LoginAndDeal(c, f.peer.Port());
    RawMessage m;
    ASSERT_TRUE(c.NextOf(8, 2, m));
    c.Send(8, 3, Bytes({3}));
    EXPECT_TRUE(c.WaitClosed());
    // The call was taken before the cut: the restore shows the loot phase or later.
    RawGameClient again;
    ASSERT_TRUE(again.Connect(f.peer.Port()));
    again.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 1));
    ASSERT_TRUE(again.Next(m));
    EXPECT_EQ(m.body, Bytes({7}));
    ASSERT_TRUE(again.NextOf(8, 13, m));
    EXPECT_GE(m.At(11 + 2 * 20 + 6), 4);  // the landlord's 20 cards
}

TEST(GamePeerFaults, ResendsOneMessage) {
    PeerFixture f;
    f.peer.ResendOne(8, 1, 1);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_NO_FATAL_FAILURE(SitDown(c, f.peer.Port()));
    RawMessage first, second;
    ASSERT_TRUE(c.NextOf(8, 1, first));
    ASSERT_TRUE(c.Next(second));
    EXPECT_EQ(second.big * 100 + second.small, 801);
    EXPECT_EQ(first.body, second.body);
    EXPECT_EQ(first.At(0), 0);
}

// The goods: a cigarette bet is taken and heard by every seat (the robots bet one each), the
// goods and the pool follow; a bet beyond the owned count fails; a purchase the gold pays and a
// synthesis are answered, each followed by the goods.
TEST(GamePeer, GoodsBetsPurchaseAndSynthesis) {
    PeerFixture f;
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    LoginAndDeal(c, f.peer.Port());
    RawMessage m;
    std::vector<RawMessage> skipped;
    c.Send(3, 2, Bytes({kUser & 0xFF, (kUser >> 8) & 0xFF, (kUser >> 16) & 0xFF, kUser >> 24, 1, 0, 0, 0, 5, 0}));
    ASSERT_TRUE(c.NextOf(3, 2, m, &skipped));
    EXPECT_EQ(m.At(0), 0);
    EXPECT_EQ(m.body.substr(5), Bytes({1, 0, 0, 0, 5, 0}));
    for (int seat = 1; seat <= 2; ++seat) {
        ASSERT_TRUE(c.NextOf(3, 2, m, &skipped));
        EXPECT_EQ(m.body, Bytes({0, static_cast<uint8_t>(0xA0 + seat), 0xBB, 0x0D, 0, 1, 0, 0, 0, 1, 0}));  // 900000 + seat
    }
    ASSERT_TRUE(c.NextOf(3, 1, m, &skipped));
    EXPECT_EQ(m.body, Bytes({1, 1, 0, 0, 0, 15, 0, 0, 0}));
    ASSERT_TRUE(c.NextOf(4, 1, m, &skipped));
    EXPECT_EQ(m.body, Bytes({0xC8, 0xC8, 0, 0, 0, 0, 0, 0}));  // 51400: 50000 + 5 x 200 + 2 x 200
    c.Send(3, 2, Bytes({kUser & 0xFF, (kUser >> 8) & 0xFF, (kUser >> 16) & 0xFF, kUser >> 24, 1, 0, 0, 0, 16, 0}));
    ASSERT_TRUE(c.NextOf(3, 2, m, &skipped));
    EXPECT_EQ(m.At(0), 1);
    c.Send(3, 3, Bytes({1, 0, 0, 0, 2, 0, 0, 0}));
    ASSERT_TRUE(c.NextOf(3, 3, m, &skipped));
    EXPECT_EQ(m.body, Bytes({1, 0, 0, 0, 2, 0, 0, 0, 0}));
    ASSERT_TRUE(c.NextOf(3, 1, m, &skipped));
    EXPECT_EQ(m.body, Bytes({1, 1, 0, 0, 0, 17, 0, 0, 0}));
    c.Send(3, 3, Bytes({1, 0, 0, 0, 0x10, 0x27, 0, 0}));  // 10000 x 100 gold: refused
    ASSERT_TRUE(c.NextOf(3, 3, m, &skipped));
    EXPECT_EQ(m.At(8), 1);
    c.Send(3, 5, Bytes({7, 0, 0, 0, 1, 0, 0, 0}));  // recipe 7, one of it
    ASSERT_TRUE(c.NextOf(3, 5, m, &skipped));
    EXPECT_EQ(m.body, Bytes({0, 7, 0, 0, 0, 1, 0, 0, 0}));
    ASSERT_TRUE(c.NextOf(3, 1, m, &skipped));
}

TEST(GamePeerFaults, RefusesTheTokenUntilANewOneIsSet) {
    PeerFixture f;
    f.peer.RefuseToken();
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_TRUE(c.Connect(f.peer.Port()));
    RawMessage m;
    c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 1));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.body, Bytes({3}));
    f.peer.SetToken("fresh");
    c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 1));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.body, Bytes({3}));
    c.Send(1, 1, LoginBody(kUser, "fresh", kRoom, 1));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.body, Bytes({0}));
    // A wrong room and a wrong user are refused as well.
    c.Send(1, 1, LoginBody(kUser, "fresh", 7, 0));
    ASSERT_TRUE(c.NextOf(1, 1, m));
    EXPECT_EQ(m.body, Bytes({5}));
    c.Send(1, 1, LoginBody(43, "fresh", kRoom, 0));
    ASSERT_TRUE(c.NextOf(1, 1, m));
    EXPECT_EQ(m.body, Bytes({3}));
}

TEST(GamePeerFaults, AnswersLoginsWithTheCodesOfEachAttempt) {
    PeerFixture f;
    f.peer.SetLoginCodes({2, 6, -1});
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_TRUE(c.Connect(f.peer.Port()));
    RawMessage m;
    for (int expected : {2, 6, 0}) {
        c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
        ASSERT_TRUE(c.NextOf(1, 1, m));
        EXPECT_EQ(m.body, Bytes({expected}));
    }
    EXPECT_EQ(f.peer.Logins(), 3);
}

TEST(GamePeerFaults, RefusesTheFirstConnects) {
    PeerFixture f;
    f.peer.RefuseConnects(2);
    ASSERT_TRUE(f.Start());
    for (int i = 0; i < 2; ++i) {
        RawGameClient refused;
        refused.Connect(f.peer.Port());  // closed at once, maybe before the client saw it up
        EXPECT_TRUE(refused.WaitClosed());
    }
    RawGameClient c;
    ASSERT_TRUE(c.Connect(f.peer.Port()));
    c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
    RawMessage m;
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.body, Bytes({0}));
    EXPECT_EQ(f.peer.Connections(), 3);
}

// A logged-in client that heard nothing for the probe interval gets the keep-alive probe (1,30),
// as from a game server, however long the table waits for it (here for the own call); its answer
// gets no answer back. (A client drops its next request after 50 s without a message.)
TEST(GamePeer, ProbesALoggedInClientThatHeardNothingForAWhile) {
    PeerFixture f;
    f.peer.SetProbeInterval(300);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    LoginAndDeal(c, f.peer.Port());
    RawMessage m;
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 802);  // the own call, which the table now waits for
    for (int probe = 0; probe < 2; ++probe) {
        ASSERT_TRUE(c.Next(m)) << "no probe";
        EXPECT_EQ(m.big * 100 + m.small, 130);
        EXPECT_EQ(m.body, Bytes({0}));
        c.Send(1, 30, Bytes({0}));
    }
    ASSERT_TRUE(f.peer.WaitFor(false, 1, 30, 2));
    EXPECT_EQ(f.peer.Logins(), 1);
}

TEST(GamePeerFaults, FallsSilent) {
    PeerFixture f;
    f.peer.SetSilent(true);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_TRUE(c.Connect(f.peer.Port()));
    c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
    c.Send(1, 30, Bytes({0}));
    // Both received and handled in order: nothing was sent for the first.
    ASSERT_TRUE(f.peer.WaitFor(false, 1, 30));
    for (const auto& e : f.peer.Log()) EXPECT_FALSE(e.sent) << e.Line();
}

TEST(GamePeerFaults, AScriptedPairAnswersInPlaceOfTheTable) {
    PeerFixture f;
    f.peer.On(1, 1, {PeerAction::Send(1, 1, Bytes({7}))});
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_TRUE(c.Connect(f.peer.Port()));
    c.Send(1, 1, LoginBody(kUser, "wrong", kRoom, 0));
    c.Send(1, 30, Bytes({0}));
    RawMessage m;
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.body, Bytes({7}));
    ASSERT_TRUE(f.peer.WaitFor(false, 1, 30));
    EXPECT_EQ(f.peer.Log().size(), 3u);  // no seats, no round
}

}  // namespace

TEST(GamePeer, EchoesTheOwnChatAndSendsTheRankingInBlocksOfFifteen) {
    PeerFixture f;
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    LoginAndDeal(c, f.peer.Port());
    RawMessage m;
    c.Send(1, 15, Bytes({0, 1, 3}));
    ASSERT_TRUE(c.NextOf(1, 15, m));
    EXPECT_EQ(m.body, Bytes({0, 1, 3}));  // the own seat, phrase 3
    c.Send(1, 14, Bytes({0}));
    for (int start = 1; start <= GameTable::kRankedPlayers; start += 15) {
        ASSERT_TRUE(c.NextOf(1, 14, m)) << start;
        EXPECT_EQ(Le(m.body, 0, 4), GameTable::kRankedPlayers);
        EXPECT_EQ(Le(m.body, 4, 4), start);
        const int64_t count = std::min(15, GameTable::kRankedPlayers - start + 1);
        EXPECT_EQ(Le(m.body, 8, 4), count);
        EXPECT_EQ(m.body.size(), 12u + 29u * static_cast<size_t>(count));
    }
}

TEST(GamePeer, RoundExtrasChatFiguresTopListNoticesAndALeaveState) {
    std::vector<std::pair<int, std::string>> sent;
    GameTable table([&](int big, int small, const std::string& body) { sent.push_back({big * 100 + small, body}); });
    table.RoundExtras();
    std::vector<int> pairs;
    for (const auto& [pair, body] : sent) pairs.push_back(pair);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), 115), 2);  // a robot's phrase and a face
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), 113), 15);  // five figures of three seats
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), 118), 1);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), 117), 1);
    EXPECT_EQ(sent[0].second, Bytes({1, 1, 1}));
    EXPECT_EQ(sent[1].second, Bytes({2, 2, 1}));
    std::vector<int> kinds;
    for (const auto& [pair, body] : sent)
        if (pair == 116) kinds.push_back(static_cast<uint8_t>(body[0]));
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3}));  // round 0: the screen effect's turn too; no sliding notice
}

// One table score per seat: the seats (1,6) carry it for the seat rows of the ranking area, and
// with the extras the ranking points (1,13) kind 5 a gold room's seat panel shows follow at once
// with the same figure; after a round the figures' score (kind 1) and ranking points (kind 5)
// are again that one figure.
TEST(GamePeer, SeatsAndFiguresCarryOneTableScore) {
    std::vector<std::pair<int, std::string>> sent;
    GameTable table([&](int big, int small, const std::string& body) { sent.push_back({big * 100 + small, body}); });
    GameTableOptions o;
    o.extras = true;
    table.SetOptions(o);
    table.SetOwnFigures(20000, -26);
    auto signedAt = [](const std::string& b, size_t at, size_t signAt) {
        const int64_t v = Le(b, at, 8);
        return b.at(signAt) == 1 ? -v : v;
    };
    table.Seats();
    std::map<int, int64_t> seated, points;
    for (const auto& [pair, body] : sent) {
        if (pair == 106) seated[body.at(4)] = signedAt(body, 25, 33);
        if (pair == 113 && body.at(1) == 5) points[body.at(0)] = signedAt(body, 2, 10);
    }
    EXPECT_EQ(seated, (std::map<int, int64_t>{{0, -26}, {1, 0}, {2, 0}}));
    EXPECT_EQ(points, seated) << "the seat panels' ranking points";
    sent.clear();
    table.RoundExtras();
    std::map<int, int64_t> scores;
    points.clear();
    for (const auto& [pair, body] : sent) {
        if (pair != 113) continue;
        if (body.at(1) == 1) scores[body.at(0)] = signedAt(body, 2, 10);
        if (body.at(1) == 5) points[body.at(0)] = signedAt(body, 2, 10);
    }
    EXPECT_EQ(scores, seated);
    EXPECT_EQ(points, scores);
}

// The rewards' rounds per draw (2,10) by default: 10, the client's own count, from which its
// lottery window numbers the draws (the first draw 1, the next after 11 rounds).
TEST(GamePeer, RewardsTellTenRoundsPerDrawByDefault) {
    PeerFixture f;
    GameRewardsOptions r;
    r.on = true;
    f.peer.SetRewards(r);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_TRUE(c.Connect(f.peer.Port()));
    c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(2, 10, m));
    EXPECT_EQ(m.body, Bytes({10, 0}));
}

// The rewards: at the login the rounds per draw, the tasks and the gold room's schedule; the jade
// task with the landlord; jade earned before the settlement; after it the tasks' progress, the
// draw and its prizes; a draw request answered with a prize of the wheel and its claim with the
// same prize.
TEST(GamePeer, RewardsFollowTheLoginTheLandlordAndTheRoundsEnd) {
    PeerFixture f;
    GameRewardsOptions r;
    r.on = true;
    r.seed = 7;
    r.drawRounds = 1;
    r.jadeRounds = 1;
    f.peer.SetRewards(r);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_NO_FATAL_FAILURE(SitDown(c, f.peer.Port()));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(2, 10, m));
    EXPECT_EQ(m.body, Bytes({1, 0}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 201);
    EXPECT_EQ(m.body, Bytes({3, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 121);
    EXPECT_EQ(m.At(0), 3);
    // Every seat out of time: the table plays the round to its end.
    std::vector<RawMessage> seen;
    bool landlord = false;
    for (int i = 0; i < 400 && !c.NextOf(8, 7, m, &seen, 20); ++i) {
        f.now->fetch_add(31000);
        for (const auto& s : seen) landlord = landlord || (s.big == 2 && s.small == 8);
    }
    bool jade = false;
    for (const auto& s : seen) {
        landlord = landlord || (s.big == 2 && s.small == 8);
        if (s.big == 2 && s.small == 9) {
            jade = true;
            EXPECT_EQ(s.body, Bytes({0, 0, 3, 0, 0, 0}));  // three pieces, before the settlement
        }
    }
    EXPECT_TRUE(landlord);
    EXPECT_TRUE(jade) << "no jade before the settlement";
    ASSERT_TRUE(c.NextOf(2, 2, m));
    EXPECT_EQ(m.body, Bytes({1, 0, 0, 0, 1, 0, 0, 0, 0}));  // task 1 at 1, no step completed
    ASSERT_TRUE(c.NextOf(2, 3, m));
    EXPECT_EQ(m.body, Bytes({1, 1, 0, 0}));  // task 257: the rounds reached
    ASSERT_TRUE(c.NextOf(2, 4, m));
    EXPECT_EQ(m.body.substr(0, 2), Bytes({1, 8}));
    c.Send(2, 5, Bytes({1, 0, 0, 0}));
    ASSERT_TRUE(c.NextOf(2, 5, m));
    ASSERT_EQ(m.body.size(), 5u);
    EXPECT_EQ(m.At(0), 0);
    const int64_t prize = Le(m.body, 1, 4);
    EXPECT_TRUE(prize >= 1 && prize <= 8);
    c.Send(2, 6, Bytes({1, 0, 0, 0}));
    ASSERT_TRUE(c.NextOf(2, 6, m));
    EXPECT_EQ(m.body, Bytes({0}) + m.body.substr(1, 4));
    EXPECT_EQ(Le(m.body, 1, 4), prize);
    c.Send(2, 5, Bytes({1, 0, 0, 0}));  // no draw left
    ASSERT_TRUE(c.NextOf(2, 5, m));
    EXPECT_EQ(m.At(0), 1);
}

namespace {

// The hall peer's state file of two accounts in a folder of the test's own, each account handed
// a token as the hall peer's login does.
struct HallStateFixture {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qx_gamepeer_hall_" + std::to_string(platform::sys::CurrentProcessId()));
    std::string state = (dir / "hall.state").string();
    HallStateFixture() {
        std::filesystem::create_directories(dir);
        HallAccount a{"alice1", "牌友甲", 5001, 50000, 1, false, "s1", ""};
        HallAccount b{"bobby2", "牌友乙", 5002, 30000, 2, false, "s2", ""};
        std::ofstream(state) << HallState::AccountLine(a, "123456") << "\n"
                             << "notice hello\n"
                             << HallState::AccountLine(b, "123456") << "\n";
        HallLedger::IssueToken(state, 5001, std::string(32, 'a'));
        HallLedger::IssueToken(state, 5002, std::string(32, 'b'));
    }
    ~HallStateFixture() { std::filesystem::remove_all(dir); }
    int64_t Gold(int32_t id) const {
        HallAccount a;
        return HallLedger::FindAccount(state, id, &a) ? static_cast<int64_t>(a.gold) : -1;
    }
};

}  // namespace

// With the hall peer's state file the table takes every account by the token the hall handed it
// (not the one account of SetAccount), seats it with its nickname, takes the coins the user
// carries to the gold room's table out of the account's gold while the user sits there (the
// rounds settled on the table), and gives the table's coins back when the user leaves, leaving
// the rest of the file as it was.
TEST(GamePeer, TakesTheHallsTokensAndWritesTheSettlementToTheAccountsGold) {
    HallStateFixture hall;
    PeerFixture f;
    f.peer.SetHallState(hall.state);
    ASSERT_TRUE(f.Start());
    const struct {
        uint32_t user;
        std::string token;
    } refused[] = {
        {5002, std::string(32, 'a')},  // another account's token
        {5001, std::string(31, 'a')},  // not the token handed out
        {kUser, "tok3n"},              // the single account of SetAccount
        {5003, std::string(32, 'a')},  // no such account
    };
    RawMessage m;
    for (const auto& l : refused) {
        SCOPED_TRACE(l.user);
        RawGameClient attempt;
        ASSERT_TRUE(attempt.Connect(f.peer.Port()));
        attempt.Send(1, 1, LoginBody(l.user, l.token, kRoom, 0));
        ASSERT_TRUE(attempt.NextOf(1, 1, m));
        EXPECT_EQ(m.body, Bytes({3}));
    }
    RawGameClient c;
    ASSERT_NO_FATAL_FAILURE(LogInAsTheAccount(c, f.peer.Port()));
    ASSERT_TRUE(c.NextOf(1, 1, m));
    EXPECT_EQ(m.body, Bytes({0}));
    c.Send(1, 3, ReadyBody(20000));
    ASSERT_TRUE(c.NextOf(1, 6, m));
    EXPECT_EQ(Le(m.body, 0, 4), 5001);
    EXPECT_EQ(m.body.substr(5, 6), platform::text::Utf8ToGbk("牌友甲"));
    EXPECT_EQ(Le(m.body, 34, 8), 20000);  // the carried coins on the table
    qxtest::SleepUntil([&] { return hall.Gold(5001) != 50000; }, std::chrono::milliseconds(10));
    EXPECT_EQ(hall.Gold(5001), 30000) << "the carried coins leave the account";
    // Every seat out of time: the table plays the round to its end.
    bool over = false;
    for (int i = 0; i < 400 && !(over = c.NextOf(8, 7, m, nullptr, 20)); ++i) f.now->fetch_add(31000);
    ASSERT_TRUE(over);
    // The settlement: the own seat's entry after 13 bytes (seat, sign, coins in 8 bytes, ...).
    ASSERT_GE(m.body.size(), 29u);
    size_t own = 13;
    while (own + 16 <= m.body.size() && m.At(own) != 0) own += 16;
    ASSERT_LE(own + 16, m.body.size());
    const int64_t coins = (m.At(own + 1) == 1 ? -1 : 1) * Le(m.body, own + 2, 8);
    EXPECT_NE(coins, 0);
    EXPECT_EQ(hall.Gold(5001), 30000) << "the round is settled on the table";
    // The user leaves between rounds: the table's coins go back to the account.
    c.Close();
    qxtest::SleepUntil([&] { return hall.Gold(5001) != 30000; }, std::chrono::milliseconds(10));
    EXPECT_EQ(hall.Gold(5001), 50000 + coins);
    EXPECT_EQ(hall.Gold(5002), 30000);
    HallState after;
    ASSERT_TRUE(after.Load(hall.state));
    EXPECT_EQ(after.Notices(), std::vector<std::string>{"hello"});
    EXPECT_EQ(after.AccountCount(), 2u);
}

namespace {

// The (1,19) body: kind (1 top-up, 2 cash-out), the amount as an 8-byte number.
std::string FillBody(int kind, int64_t amount) {
    std::string b(1, static_cast<char>(kind));
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>((amount >> (8 * i)) & 0xFF));
    return b;
}

// Every seat out of time until the round's settlement (8,7), which `m` gets.
bool PlayOutOfTime(PeerFixture& f, RawGameClient& c, RawMessage& m) {
    for (int i = 0; i < 400; ++i) {
        if (c.NextOf(8, 7, m, nullptr, 20)) return true;
        f.now->fetch_add(31000);
    }
    return false;
}

// A peer whose 3-second break counts down, logged in to and dealt; the round played out of time
// and the break asked for: `m` gets the break's first table seats (1,11), the seats after it are
// left to read.
void OpenCountingBreak(PeerFixture& f, RawGameClient& c, RawMessage& m) {
    f.options.breakWaitsForReady = true;
    f.options.breakCountdown = true;
    f.options.breakSeconds = 3;
    ASSERT_TRUE(f.Start());
    LoginAndDeal(c, f.peer.Port());
    ASSERT_TRUE(PlayOutOfTime(f, c, m));
    c.Send(1, 11, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 11, m));
}

// The own seat's coins of a settlement (8,7).
int64_t OwnCoins(const RawMessage& m) {
    size_t own = 13;
    while (own + 16 <= m.body.size() && m.At(own) != 0) own += 16;
    if (own + 16 > m.body.size()) return 0;
    return (m.At(own + 1) == 1 ? -1 : 1) * Le(m.body, own + 2, 8);
}

// Logs in to a peer with the hall's state file as alice (5001) and sits down with 20000 coins.
void SitDownAsAlice(RawGameClient& c, uint16_t port) {
    ASSERT_NO_FATAL_FAILURE(LogInAsTheAccount(c, port));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(1, 1, m));
    ASSERT_EQ(m.body, Bytes({0}));
    c.Send(1, 3, ReadyBody(20000));
    ASSERT_TRUE(c.NextOf(8, 1, m));
}

// A round trip of the goods list (3,1): the peer has done all it does for the requests and the
// table's steps before, its writes to the state file included.
void Synced(RawGameClient& c) {
    c.Send(3, 1, Bytes({0}));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(3, 1, m));
}

// What `read` reads once it reads `want` (bounded in real time), for writes no answer follows.
int64_t OnceItIs(const std::function<int64_t()>& read, int64_t want) {
    qxtest::SleepUntil([&] { return read() == want; }, std::chrono::milliseconds(10));
    return read();
}

// The account's gold once it reads `want`.
int64_t GoldOnceItIs(const HallStateFixture& hall, int32_t id, int64_t want) {
    return OnceItIs([&] { return hall.Gold(id); }, want);
}

// How many of goods `goods` the account's bag holds once it reads `want`.
int64_t BagOnceItIs(const HallStateFixture& hall, const std::string& account, int32_t goods, int64_t want) {
    return OnceItIs([&] { return HallLedger::BagCount(hall.state, account, goods, -1); }, want);
}

}  // namespace

// The three seats (1,6) that follow a break's table seats (1,11): the players still sit there.
void ExpectSeatsFollow(RawGameClient& c) {
    RawMessage m;
    for (int s = 0; s < 3; ++s) {
        ASSERT_TRUE(c.Next(m));
        EXPECT_EQ(m.big * 100 + m.small, 106);
        EXPECT_EQ(m.At(4), s);
    }
}

// The break counts down as a game server's: the table seats (1,11) with the seconds left once a
// second, each followed by the seats, down to 0. A seat that has not said it is ready is dealt no
// round when the count has run out: the table waits for the ready request, however long, and
// deals at once when it comes. A ready request within the break starts the round at once and
// stops the count.
TEST(GamePeer, TheBreakCountsDownOnceASecondAndTheNextRoundWaitsForTheReadyRequest) {
    PeerFixture f;
    RawGameClient c;
    RawMessage m;
    ASSERT_NO_FATAL_FAILURE(OpenCountingBreak(f, c, m));
    EXPECT_EQ(Le(m.body, 0, 4), 3);
    ASSERT_NO_FATAL_FAILURE(ExpectSeatsFollow(c));
    EXPECT_FALSE(c.Next(m, 200)) << "before a second passed: " << m.big << "," << m.small;
    for (int left : {2, 1, 0}) {
        f.now->fetch_add(1000);
        ASSERT_TRUE(c.Next(m));
        EXPECT_EQ(m.big * 100 + m.small, 111);
        EXPECT_EQ(Le(m.body, 0, 4), left);
        ASSERT_NO_FATAL_FAILURE(ExpectSeatsFollow(c));
    }
    for (int i = 0; i < 5; ++i) {
        f.now->fetch_add(1000);
        while (c.Next(m, 50)) ADD_FAILURE() << "after the break's end without a ready request: " << m.big << "," << m.small;
    }
    c.Send(1, 3, ReadyBody(0));
    ASSERT_TRUE(c.NextOf(1, 7, m));
    ASSERT_TRUE(c.NextOf(8, 1, m));
    // The next break, ended by the ready request: no count after it.
    ASSERT_TRUE(PlayOutOfTime(f, c, m));
    c.Send(1, 11, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 11, m));
    c.Send(1, 3, ReadyBody(0));
    ASSERT_TRUE(c.NextOf(1, 7, m));
    for (int i = 0; i < 5; ++i) {
        f.now->fetch_add(1000);
        while (c.Next(m, 50)) EXPECT_NE(m.big * 100 + m.small, 111) << "the break counted on into the round";
    }
}

namespace {

struct RankRow {
    uint32_t userId;
    std::string name;
    int64_t points;
};

// The entries of a ranking block (1,14) or top list (1,18): total, start, count, then per entry
// the user id, a 16-byte GBK name, the points and their sign.
std::vector<RankRow> RankRows(const std::string& body) {
    std::vector<RankRow> rows;
    for (size_t at = 12; at + 29 <= body.size(); at += 29) {
        std::string name = body.substr(at + 4, 16);
        name = platform::text::GbkToUtf8(name.substr(0, name.find('\0')));
        const int64_t points = (body.at(at + 28) == 1 ? -1 : 1) * Le(body, at + 20, 8);
        rows.push_back({static_cast<uint32_t>(Le(body, at, 4)), name, points});
    }
    return rows;
}

}  // namespace

// One ranking: after each round every seat's place (1,13 kind 3) is where its points (kind 5)
// stand in the ranking list (1,14), whose points fall from place to place, and the top list
// (1,18) is that list's first ten. The own seat stands at the place the table aims at (--first-place)
// unless robots with more points stand above it.
TEST(GamePeer, TheSeatsPlacesTheTopListAndTheRankingListAreOneRanking) {
    const struct {
        uint32_t seed;
        int32_t firstPlace;
        int rounds;
        int32_t ownPlace;
    } cases[] = {{3, 12, 1, 12}, {3, 1, 1, 1}, {7, 1, 1, 3}, {3, 130, 1, 130}, {7, 12, 2, 5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.seed) + " " + std::to_string(k.firstPlace) + " " + std::to_string(k.rounds));
        PeerFixture f;
        f.options.seed = k.seed;
        f.options.firstPlace = k.firstPlace;
        f.options.extras = true;
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        ASSERT_NO_FATAL_FAILURE(SitDown(c, f.peer.Port()));
        RawMessage m;
        for (int round = 0; round < k.rounds; ++round) {
            if (round > 0) c.Send(1, 11, Bytes({0}));
            ASSERT_TRUE(PlayOutOfTime(f, c, m));
        }
        std::vector<RawMessage> figures;
        ASSERT_TRUE(c.NextOf(1, 18, m, &figures));
        const std::vector<RankRow> top = RankRows(m.body);
        std::map<int, int64_t> place, points;
        for (const auto& e : figures) {
            if (e.big != 1 || e.small != 13) continue;
            const int64_t v = (e.At(10) == 1 ? -1 : 1) * Le(e.body, 2, 8);
            if (e.At(1) == 3) place[e.At(0)] = v;
            if (e.At(1) == 5) points[e.At(0)] = v;
        }
        ASSERT_EQ(place.size(), 3u);
        EXPECT_EQ(place[0], k.ownPlace);
        c.Send(1, 14, Bytes({0}));
        std::vector<RankRow> list;
        for (int block = 0; block < 7; ++block) {
            ASSERT_TRUE(c.NextOf(1, 14, m));
            const auto rows = RankRows(m.body);
            list.insert(list.end(), rows.begin(), rows.end());
        }
        ASSERT_EQ(list.size(), 100u);
        for (size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1].points, list[i].points) << "place " << i + 1;
        ASSERT_EQ(top.size(), 10u);
        for (size_t i = 0; i < top.size(); ++i) {
            EXPECT_EQ(top[i].userId, list[i].userId) << "top place " << i + 1;
            EXPECT_EQ(top[i].name, list[i].name);
            EXPECT_EQ(top[i].points, list[i].points);
        }
        const uint32_t ids[3] = {kUser, 900001u, 900002u};
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(s);
            const int64_t p = place[s];
            ASSERT_GE(p, 1);
            if (p > 100) {
                EXPECT_LE(points[s], list.back().points);
                continue;
            }
            EXPECT_EQ(list[static_cast<size_t>(p - 1)].userId, ids[s]);
            EXPECT_EQ(list[static_cast<size_t>(p - 1)].points, points[s]);
        }
    }
}

// The table seats (1,11) of a break or of the next round empty the others' seats, their rows of
// the ranking area and their names, and draw the top list again without them: after the seats
// (1,6) that follow, the others' places (1,13 kind 3) and the top list (1,18) come again as the
// round's end told them, the top list after the last seat, so that the client leaves the robots
// out of it again.
TEST(GamePeer, ThePlacesAndTheTopListFollowTheSeatsOfEachTableSeats) {
    const struct {
        bool waits;      // the break waits for the ready request and counts down
        int seconds;     // seconds passed in the break
        int tableSeats;  // the table seats (1,11) sent in all
    } cases[] = {{false, 0, 1}, {true, 0, 1}, {true, 2, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.waits) + " " + std::to_string(k.seconds));
        PeerFixture f;
        f.options.extras = true;
        f.options.breakWaitsForReady = k.waits;
        f.options.breakCountdown = k.waits;
        f.options.breakSeconds = 5;
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        ASSERT_NO_FATAL_FAILURE(SitDown(c, f.peer.Port()));
        RawMessage m;
        ASSERT_TRUE(PlayOutOfTime(f, c, m));
        std::vector<RawMessage> seen;
        ASSERT_TRUE(c.NextOf(1, 18, m, &seen));
        const std::string top = m.body;
        std::map<int, std::string> places;
        for (const auto& e : seen)
            if (e.big == 1 && e.small == 13 && e.At(1) == 3) places[e.At(0)] = e.body;
        ASSERT_EQ(places.size(), 3u);
        seen.clear();
        c.Send(1, 11, Bytes({0}));
        c.Send(3, 1, Bytes({0}));
        ASSERT_TRUE(c.NextOf(3, 1, m, &seen));
        for (int i = 0; i < k.seconds; ++i) {
            f.now->fetch_add(1000);
            ASSERT_TRUE(c.NextOf(1, 11, m, &seen));
            seen.push_back(m);
            c.Send(3, 1, Bytes({0}));
            ASSERT_TRUE(c.NextOf(3, 1, m, &seen));
        }
        // Each table seats' stretch: up to the next table seats or the round's start.
        int tableSeats = 0;
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].big != 1 || seen[i].small != 11) continue;
            ++tableSeats;
            SCOPED_TRACE(tableSeats);
            int seats = 0;
            std::map<int, std::string> placed;
            bool topAfterSeats = false;
            for (size_t j = i + 1; j < seen.size(); ++j) {
                const RawMessage& e = seen[j];
                const int pair = e.big * 100 + e.small;
                if (pair == 111 || pair == 107) break;
                if (pair == 106) ++seats;
                if (pair == 113 && e.At(1) == 3) placed[e.At(0)] = e.body;
                if (pair == 118) topAfterSeats = seats == 3 && e.body == top;
            }
            EXPECT_EQ(seats, 3);
            EXPECT_EQ(placed, (std::map<int, std::string>{{1, places[1]}, {2, places[2]}}));
            EXPECT_TRUE(topAfterSeats) << "the top list after the seats, as the round's end told it";
        }
        EXPECT_EQ(tableSeats, k.tableSeats);
    }
}

// A round has one break: a second break request (the result panel's continue, the panel shown
// anew from the results tab) neither restarts the count nor sends the table seats again, whether
// the count runs or has run out; the count goes on from where it was.
TEST(GamePeer, ASecondBreakRequestLeavesTheBreakAsItRuns) {
    const struct {
        int passed;  // seconds of the 3-second break passed before the second request
        int next;    // the count the next second sends (-1: none, the count has run out)
    } cases[] = {{0, 2}, {1, 1}, {3, -1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.passed);
        PeerFixture f;
        RawGameClient c;
        RawMessage m;
        ASSERT_NO_FATAL_FAILURE(OpenCountingBreak(f, c, m));
        ASSERT_NO_FATAL_FAILURE(ExpectSeatsFollow(c));
        for (int i = 0; i < k.passed; ++i) {
            f.now->fetch_add(1000);
            ASSERT_TRUE(c.NextOf(1, 11, m));
            EXPECT_EQ(Le(m.body, 0, 4), 2 - i);
            ASSERT_NO_FATAL_FAILURE(ExpectSeatsFollow(c));
        }
        c.Send(1, 11, Bytes({0}));
        c.Send(3, 1, Bytes({0}));
        std::vector<RawMessage> between;
        ASSERT_TRUE(c.NextOf(3, 1, m, &between));
        for (const auto& b : between) ADD_FAILURE() << "the second request was answered: " << b.big << "," << b.small;
        f.now->fetch_add(1000);
        if (k.next < 0) {
            EXPECT_FALSE(c.Next(m, 200)) << m.big << "," << m.small;
            continue;
        }
        ASSERT_TRUE(c.NextOf(1, 11, m));
        EXPECT_EQ(Le(m.body, 0, 4), k.next);
    }
}

// The settlement of a gold room charges no seat more than the coins it holds: the losers pay at
// most what they hold, the winners get what was paid (the amounts even out), and each seat's
// coins after the round are what it held and the settlement's amount, never below 0; each seat's
// table score moves by what it paid or was paid over the base, not by the round's multiple. A
// robot left with fewer than a fifth of its 5000 coins tops up to 5000 before the next deal,
// which the seats (1,6) show; the own seat left with none tops up by (1,19).
TEST(GamePeer, NoSeatLosesMoreThanItHoldsAndARobotShortOfCoinsTopsUp) {
    const struct {
        uint32_t seed;
        int64_t base, carried;
    } cases[] = {{7, 100, 20000}, {7, 2000, 20000}, {8, 5000, 3000}, {9, 100000, 20000}, {11, 3000, 900}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.seed) + " " + std::to_string(k.base));
        PeerFixture f;
        f.options.seed = k.seed;
        f.options.base = k.base;
        f.options.firstCaller = -1;
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        ASSERT_TRUE(c.Connect(f.peer.Port()));
        c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
        c.Send(1, 3, ReadyBody(k.carried));
        RawMessage m;
        std::array<int64_t, 3> held{};
        for (int round = 0; round < 3; ++round) {
            for (int s = 0; s < 3; ++s) {
                ASSERT_TRUE(c.NextOf(1, 6, m));
                const size_t seat = static_cast<size_t>(m.At(4));
                const int64_t coins = Le(m.body, 34, 8);
                if (round > 0 && seat > 0 && held[seat] < 1000)
                    EXPECT_EQ(coins, 5000) << "robot " << seat << " not topped up";
                else if (round > 0)
                    EXPECT_EQ(coins, held[seat]) << "seat " << seat;
                held[seat] = coins;
            }
            ASSERT_TRUE(PlayOutOfTime(f, c, m));
            int64_t sum = 0;
            for (size_t at = 13; at + 16 <= m.body.size(); at += 16) {
                const size_t seat = static_cast<size_t>(m.At(at));
                const int64_t coins = (m.At(at + 1) == 1 ? -1 : 1) * Le(m.body, at + 2, 8);
                const int64_t score = (m.At(at + 11) == 1 ? -1 : 1) * Le(m.body, at + 12, 4);
                EXPECT_GE(held[seat] + coins, 0) << "seat " << seat << " holding " << held[seat] << " settled " << coins;
                EXPECT_EQ(score, coins / k.base) << "seat " << seat << " settled " << coins;
                held[seat] += coins;
                sum += coins;
            }
            EXPECT_EQ(sum, 0);
            if (held[0] == 0) {
                c.Send(1, 19, FillBody(1, k.carried));
                ASSERT_TRUE(c.NextOf(1, 13, m));
                held[0] = k.carried;
            }
            c.Send(1, 11, Bytes({0}));
        }
    }
}

// A gold room deals no round to an own seat that holds no coins (it could win and not lose):
// asked for the next round, the table seats (1,11) show the break window again (the count as it
// runs, 0 when none runs), the seats follow, and a red line of the message log (1,16) kind 2 says
// why; asked again, the same. After a top-up (1,19) the next request deals. The seat lost the 100
// it carried in the first round; a points room deals a seat at 0 (emptied by the test) at once.
// The next round is asked for as the client does: the result panel's continue sends the break
// request (1,11), which deals where the break does not wait, else opens the break (counted down
// or not), whose continue sends the ready request (1,3); the break window a refusal showed
// again sends the ready request.
TEST(GamePeer, AGoldRoomsSeatWithoutCoinsIsDealtNoRoundUntilItTopsUp) {
    const struct {
        const char* name;
        int roomType;
        bool waits, countDown;
        int left;  // the seconds the table seats of a refusal carry
    } cases[] = {
        {"the break request deals", 1, false, false, 0},
        {"the ready request after the break deals", 1, true, false, 0},
        {"the ready request within a counted break", 1, true, true, 3},
        {"a points room", 2, true, false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        PeerFixture f;
        f.options.roomType = k.roomType;
        f.options.breakWaitsForReady = k.waits;
        f.options.breakCountdown = k.countDown;
        f.options.breakSeconds = 3;
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        ASSERT_TRUE(c.Connect(f.peer.Port()));
        c.Send(1, 1, LoginBody(kUser, "tok3n", kRoom, 0));
        c.Send(1, 3, ReadyBody(100));
        RawMessage m;
        ASSERT_TRUE(PlayOutOfTime(f, c, m));
        if (k.roomType == 1) EXPECT_EQ(OwnCoins(m), -100);
        Synced(c);  // the rest of the round's end read
        f.peer.WithTable([](GameTable& t) { t.SetOwnFigures(0, t.OwnScore()); });
        // Asks for the next round as the client does, the result panel's continue first, the
        // break window's after; what came before the goods list's round trip.
        bool breakAsked = false;
        auto askNextRound = [&] {
            if (!breakAsked) c.Send(1, 11, Bytes({0}));
            if (breakAsked || k.waits) {
                if (!breakAsked) {
                    EXPECT_TRUE(c.NextOf(1, 11, m));
                    ExpectSeatsFollow(c);
                }
                c.Send(1, 3, ReadyBody(0));
            }
            breakAsked = true;
            c.Send(3, 1, Bytes({0}));
            std::vector<RawMessage> got;
            EXPECT_TRUE(c.NextOf(3, 1, m, &got));
            return got;
        };
        for (int ask = 0; ask < 2 && k.roomType == 1; ++ask) {
            SCOPED_TRACE(ask);
            const auto got = askNextRound();
            ASSERT_EQ(got.size(), 5u);
            EXPECT_EQ(got[0].big * 100 + got[0].small, 111);
            EXPECT_EQ(Le(got[0].body, 0, 4), k.left);
            for (int s = 0; s < 3; ++s) {
                EXPECT_EQ(got[1 + s].big * 100 + got[1 + s].small, 106);
                EXPECT_EQ(got[1 + s].At(4), s);
            }
            EXPECT_EQ(Le(got[1].body, 34, 8), 0) << "the own seat's coins";
            EXPECT_EQ(got[4].big * 100 + got[4].small, 116);
            EXPECT_EQ(got[4].At(0), 2) << "not a line of the message log";
            EXPECT_EQ(got[4].body.substr(1, 4), Bytes({0, 0, 0xFF, 0xFF})) << "not red";
            EXPECT_EQ(got[4].body.substr(6), platform::text::Utf8ToGbk(GameTable::kNoCoinsNotice));
        }
        if (k.roomType == 1) {
            c.Send(1, 19, FillBody(1, 5000));
            ASSERT_TRUE(c.NextOf(1, 13, m));
            EXPECT_EQ(Le(m.body, 2, 8), 5000);
        }
        const auto got = askNextRound();
        int deals = 0;
        for (const auto& g : got) {
            EXPECT_NE(g.big * 100 + g.small, 116) << "a notice with the round";
            if (g.big == 1 && g.small == 6 && g.At(4) == 0) EXPECT_EQ(Le(g.body, 34, 8), k.roomType == 1 ? 5000 : 0);
            deals += g.big == 8 && g.small == 1 ? 1 : 0;
        }
        EXPECT_EQ(deals, 3) << "no round dealt";
    }
}

// Top-up (1,19) kind 1 adds to the carried coins what the account's gold (the carried coins out
// of it) allows, cash-out (kind 2) takes what the seat holds; the seat's new coins go out as its
// figure (1,13) kind 2; a larger amount moves nothing and sends nothing. The account's gold gives
// the top-up and takes the cash-out at once.
TEST(GamePeer, TopUpAndCashOutMoveTheCarriedCoins) {
    HallStateFixture hall;
    PeerFixture f;
    f.peer.SetHallState(hall.state);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    SitDownAsAlice(c, f.peer.Port());
    RawMessage m;
    c.Send(1, 19, FillBody(1, 5000));
    ASSERT_TRUE(c.NextOf(1, 13, m));
    EXPECT_EQ(m.body.substr(0, 2), Bytes({0, 2}));
    EXPECT_EQ(Le(m.body, 2, 8), 25000);
    Synced(c);
    EXPECT_EQ(hall.Gold(5001), 25000);
    c.Send(1, 19, FillBody(1, 25001));  // the account holds 25000 of its 50000
    c.Send(1, 19, FillBody(2, 25001));  // the seat holds 25000
    c.Send(1, 19, FillBody(3, 100));    // no such kind
    c.Send(1, 19, FillBody(2, 10000));
    ASSERT_TRUE(c.NextOf(1, 13, m));
    EXPECT_EQ(Le(m.body, 2, 8), 15000);
    Synced(c);
    EXPECT_EQ(hall.Gold(5001), 35000);
}

// The room list the clients read gives the peer each server room's type and carry threshold
// (a category without a server room id is left out; "grid" is no "rid").
TEST(GamePeer, ReadsTheRoomsTypesAndCarryThresholdsFromTheRoomList) {
    const auto rooms = GameRooms::Parse(
        "<rooms><room n=\"3\">\n"
        "<item id=\"1\" rid=\"0\" na=\"x\" rt=\"1\" dbc=\"0\"/>\n"
        "<item id=\"11\" rid=\"101\" na=\"y\" rt=\"1\" mins=\"1000\" grid=\"102\" dbc=\"1000\"/>\n"
        "<item id=\"21\" grid=\"101\" rid=\"201\" rt=\"2\" dbc=\"0\"/>\n"
        "<item id=\"12\" rid=\"102\" rt=\"1\" dbc=\"20000.5\"/></room></rooms>");
    const std::map<uint32_t, std::pair<int, int64_t>> want = {{101, {1, 1000}}, {201, {2, 0}}, {102, {1, 20000}}};
    std::map<uint32_t, std::pair<int, int64_t>> got;
    for (const auto& [rid, room] : rooms) got[rid] = {room.type, room.carryThreshold};
    EXPECT_EQ(got, want);
}

// The room's carry threshold rules the carried coins as the client's windows do: at least the
// threshold is carried (all the account's gold when it holds no more), at most the account's
// gold; a cash-out takes no more than what lies above the threshold on the table.
TEST(GamePeer, TheCarriedCoinsAndTheCashOutFollowTheRoomsThreshold) {
    const struct {
        int64_t gold, threshold, asked;
        int64_t carried;  // the coins on the table
    } cases[] = {
        {10000, 1000, 1000, 1000},    // a new account keeps most of its gold in the hall
        {10000, 1000, 10000, 10000},  // or carries it all
        {8100, 20000, 20000, 8100},   // no more than the threshold: all of it
        {50000, 20000, 5000, 20000},  // less than the threshold: the threshold
        {50000, 20000, 80000, 50000}, // more than the account: the account
        {16000, 1000, 10000, 10000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.gold) + " " + std::to_string(k.threshold) + " " + std::to_string(k.asked));
        HallStateFixture hall;
        ASSERT_TRUE(HallLedger::AddGold(hall.state, 5001, k.gold - 50000));
        PeerFixture f;
        f.peer.SetHallState(hall.state);
        f.peer.SetRooms({{kRoom, GameRoom{1, k.threshold}}});
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        ASSERT_NO_FATAL_FAILURE(LogInAsTheAccount(c, f.peer.Port()));
        c.Send(1, 3, ReadyBody(k.asked));
        RawMessage m;
        ASSERT_TRUE(c.NextOf(1, 6, m));
        EXPECT_EQ(Le(m.body, 34, 8), k.carried);
        Synced(c);
        EXPECT_EQ(hall.Gold(5001), k.gold - k.carried);
        const int64_t most = std::max<int64_t>(0, k.carried - k.threshold);
        c.Send(1, 19, FillBody(2, most + 1));  // more than lies above the threshold: nothing moves
        if (most > 0) {
            c.Send(1, 19, FillBody(2, most));
            ASSERT_TRUE(c.NextOf(1, 13, m));
            EXPECT_EQ(Le(m.body, 2, 8), k.threshold);
        }
        Synced(c);
        EXPECT_EQ(hall.Gold(5001), k.gold - k.carried + most);
    }
}

// One account's gold at each step of a stay at a gold room's table, no gold made or lost: the
// login takes nothing, the coins carried in leave the account, the round is settled on the
// table, a top-up takes from the account (no more than it holds) and a cash-out gives back to it,
// leaving gives the table's coins back at once, and a login again finds them in the account,
// given back once; a carry of more than the account holds takes what it holds, and the peer's
// end gives it back.
TEST(GamePeer, AnAccountsGoldThroughCarryRoundTopUpCashOutLeaveAndLoginAgain) {
    HallStateFixture hall;
    PeerFixture f;
    f.peer.SetHallState(hall.state);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_NO_FATAL_FAILURE(LogInAsTheAccount(c, f.peer.Port()));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(1, 1, m));
    ASSERT_EQ(m.body, Bytes({0}));
    ASSERT_TRUE(c.NextOf(3, 1, m));  // the login's goods list, after all it wrote
    EXPECT_EQ(hall.Gold(5001), 50000) << "the login";
    c.Send(1, 3, ReadyBody(20000));
    ASSERT_TRUE(c.NextOf(1, 6, m));
    EXPECT_EQ(Le(m.body, 34, 8), 20000);
    Synced(c);
    EXPECT_EQ(hall.Gold(5001), 30000) << "the carry-in";
    ASSERT_TRUE(PlayOutOfTime(f, c, m));
    const int64_t settled = OwnCoins(m);
    ASSERT_NE(settled, 0);
    int64_t table = 20000 + settled;
    Synced(c);
    EXPECT_EQ(hall.Gold(5001), 30000) << "the round";
    c.Send(1, 19, FillBody(1, 30001));  // more than the account holds: nothing moves
    c.Send(1, 19, FillBody(1, 12000));
    ASSERT_TRUE(c.NextOf(1, 13, m));
    table += 12000;
    EXPECT_EQ(Le(m.body, 2, 8), table);
    Synced(c);
    EXPECT_EQ(hall.Gold(5001), 18000) << "the top-up";
    c.Send(1, 19, FillBody(2, 7000));
    ASSERT_TRUE(c.NextOf(1, 13, m));
    table -= 7000;
    EXPECT_EQ(Le(m.body, 2, 8), table);
    Synced(c);
    EXPECT_EQ(hall.Gold(5001), 25000) << "the cash-out";
    c.Send(1, 2, Bytes({0}));
    EXPECT_EQ(GoldOnceItIs(hall, 5001, 25000 + table), 50000 + settled) << "the leave";
    c.Close();
    RawGameClient again;
    ASSERT_NO_FATAL_FAILURE(LogInAsTheAccount(again, f.peer.Port()));
    ASSERT_TRUE(again.NextOf(1, 1, m));
    ASSERT_EQ(m.body, Bytes({0}));
    ASSERT_TRUE(again.NextOf(3, 1, m));
    EXPECT_EQ(hall.Gold(5001), 50000 + settled) << "the login again";
    again.Send(1, 3, ReadyBody(1000000));
    ASSERT_TRUE(again.NextOf(1, 6, m));
    EXPECT_EQ(Le(m.body, 34, 8), 50000 + settled) << "a carry of more than the account holds";
    Synced(again);
    EXPECT_EQ(hall.Gold(5001), 0);
    f.peer.Stop();
    EXPECT_EQ(hall.Gold(5001), 50000 + settled) << "the peer ended with the user at the table";
    EXPECT_EQ(hall.Gold(5002), 30000);
}

// After a login with the table's extras: the ranking period (1,9) and the report switch (1,25).
// The report's cost (1,24) and the report (1,23): refused (3) before the first deal, taken (0)
// in a round at 100 gold paid from the account (not from the 20000 carried to the table),
// refused (1) a second time in the round, and taken again in the next round.
TEST(GamePeer, TheRankingPeriodTheReportSwitchAndAReportPaidFromTheAccount) {
    HallStateFixture hall;
    PeerFixture f;
    f.options.extras = true;
    f.now->store(1000 * 100);  // 100 s into a ranking period
    f.peer.SetHallState(hall.state);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_NO_FATAL_FAILURE(LogInAsTheAccount(c, f.peer.Port()));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(1, 9, m));
    ASSERT_EQ(m.body.size(), 22u);
    EXPECT_EQ(Le(m.body, 8, 4), 1700);   // seconds left
    EXPECT_EQ(Le(m.body, 12, 4), 1800);  // the period
    EXPECT_EQ(Le(m.body, 16, 4), 10000);
    EXPECT_EQ(m.At(20), 1);  // a gold room shows the prize labels
    ASSERT_TRUE(c.NextOf(1, 25, m));
    EXPECT_EQ(m.At(0), 1);
    c.Send(1, 24, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 24, m));
    EXPECT_EQ(m.At(0), 3);
    c.Send(1, 3, ReadyBody(20000));
    ASSERT_TRUE(c.NextOf(8, 1, m));
    c.Send(1, 24, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 24, m));
    EXPECT_EQ(m.At(0), 0);
    EXPECT_EQ(Le(m.body, 1, 8), 100);
    c.Send(1, 23, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 23, m));
    EXPECT_EQ(m.body, Bytes({0}));
    EXPECT_EQ(GoldOnceItIs(hall, 5001, 29900), 29900);
    c.Send(1, 24, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 24, m));
    EXPECT_EQ(m.At(0), 1);
    c.Send(1, 23, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 23, m));
    EXPECT_EQ(m.body, Bytes({1}));
    ASSERT_TRUE(PlayOutOfTime(f, c, m));
    c.Send(1, 11, Bytes({0}));
    ASSERT_TRUE(c.NextOf(8, 1, m));
    c.Send(1, 23, Bytes({0}));
    ASSERT_TRUE(c.NextOf(1, 23, m));
    EXPECT_EQ(m.body, Bytes({0}));
    Synced(c);
    EXPECT_EQ(hall.Gold(5001), 29800) << "the round is settled on the table";
}

// Leaving a round in play (1,2): the table takes the seat into trusteeship and plays the round
// out at once, and the table's coins with its settlement, and the bet made on it (one cigarette:
// 400), reach the account's gold without the clock moving on; the next account at the table is
// paid no bet of it.
TEST(GamePeer, LeavingARoundInPlaySettlesItAtOnce) {
    HallStateFixture hall;
    PeerFixture f;
    f.peer.SetHallState(hall.state);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    SitDownAsAlice(c, f.peer.Port());
    RawMessage m;
    c.Send(3, 2, Bytes({0x89, 0x13, 0, 0, 1, 0, 0, 0, 1, 0}));
    ASSERT_TRUE(c.NextOf(4, 1, m));
    c.Send(1, 2, Bytes({0}));
    GameTable::Phase phase = GameTable::Phase::Deal;
    int64_t coins = 0;
    qxtest::SleepUntil([&] {
        f.peer.WithTable([&](GameTable& t) {
            phase = t.CurrentPhase();
            coins = t.LastOwnCoins();
        });
        return phase == GameTable::Phase::Over;
    }, std::chrono::milliseconds(10));
    ASSERT_EQ(phase, GameTable::Phase::Over);
    EXPECT_NE(coins, 0);
    EXPECT_EQ(GoldOnceItIs(hall, 5001, 50000 + coins + 400), 50000 + coins + 400);
    EXPECT_EQ(f.now->load(), 0);
    // Bobby plays the next round out of time: his settlement alone.
    RawGameClient b;
    ASSERT_TRUE(b.Connect(f.peer.Port()));
    b.Send(1, 1, LoginBody(5002, std::string(32, 'b'), kRoom, 0));
    b.Send(1, 3, ReadyBody(20000));
    ASSERT_TRUE(b.NextOf(8, 1, m));
    ASSERT_TRUE(PlayOutOfTime(f, b, m));
    const int64_t settled = OwnCoins(m);
    ASSERT_TRUE(b.NextOf(4, 2, m));
    EXPECT_EQ(Le(m.body, 5, 8), 0);
    Synced(b);
    EXPECT_EQ(hall.Gold(5002), 10000) << "bobby's round is settled on his table";
    b.Close();
    EXPECT_EQ(GoldOnceItIs(hall, 5002, 30000 + settled), 30000 + settled);
    EXPECT_EQ(hall.Gold(5001), 50000 + coins + 400);
}

// A bet no round's end settled goes back when the user leaves the table: the client bets its
// remembered cigarettes at the login (two here: the bag keeps 18, the pool grows by the three
// seats' bets), or the player bets in the break after a round, and leaves by (1,2), by a cut, or
// another account's login takes the table; the bag holds its 20 again and the pool what it held
// before the bet. A bet that its round's end settled stays spent.
TEST(GamePeer, ABetNoRoundSettledGoesBackWhenTheUserLeaves) {
    enum Leave { kLeave, kCut, kOtherLogin };
    const struct {
        const char* name;
        bool roundBefore;  // a round is played out before the bet (the bet is made in its break)
        bool betsRound;    // the bet's round is played out before the user leaves
        Leave leave;
    } cases[] = {
        {"bet at the login, left by (1,2)", false, false, kLeave},
        {"bet at the login, cut", false, false, kCut},
        {"bet at the login, another account's login", false, false, kOtherLogin},
        {"bet in the break, left by (1,2)", true, false, kLeave},
        {"bet settled by its round, left by (1,2)", false, true, kLeave},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        HallStateFixture hall;
        PeerFixture f;
        f.peer.SetHallState(hall.state);
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        ASSERT_NO_FATAL_FAILURE(LogInAsTheAccount(c, f.peer.Port()));
        RawMessage m;
        ASSERT_TRUE(c.NextOf(4, 1, m));  // the login's pool, after the bag was given its 20
        if (k.roundBefore) {
            c.Send(1, 3, ReadyBody(20000));
            ASSERT_TRUE(PlayOutOfTime(f, c, m));
        }
        const int64_t pool = HallLedger::Pool(hall.state) < 0 ? 50000 : HallLedger::Pool(hall.state);
        c.Send(3, 2, Bytes({0x89, 0x13, 0, 0, 1, 0, 0, 0, 2, 0}));
        ASSERT_TRUE(c.NextOf(4, 1, m));
        EXPECT_EQ(BagOnceItIs(hall, "alice1", 1, 18), 18);
        EXPECT_EQ(OnceItIs([&] { return HallLedger::Pool(hall.state); }, pool + 4 * 200), pool + 4 * 200);
        if (k.betsRound) {
            c.Send(1, 3, ReadyBody(20000));
            ASSERT_TRUE(PlayOutOfTime(f, c, m));
            Synced(c);
        }
        RawGameClient b;
        switch (k.leave) {
        case kLeave: c.Send(1, 2, Bytes({0})); break;
        case kCut: c.Close(); break;
        case kOtherLogin:
            ASSERT_TRUE(b.Connect(f.peer.Port()));
            b.Send(1, 1, LoginBody(5002, std::string(32, 'b'), kRoom, 0));
            ASSERT_TRUE(b.NextOf(1, 1, m));
            break;
        }
        const int64_t bag = k.betsRound ? 18 : 20, after = k.betsRound ? pool + 4 * 200 : pool;
        EXPECT_EQ(BagOnceItIs(hall, "alice1", 1, bag), bag);
        EXPECT_EQ(OnceItIs([&] { return HallLedger::Pool(hall.state); }, after), after);
        if (k.leave != kOtherLogin) {  // another login takes the table: nothing given back twice
            c.Close();
            ASSERT_TRUE(b.Connect(f.peer.Port()));
            b.Send(1, 1, LoginBody(5002, std::string(32, 'b'), kRoom, 0));
            ASSERT_TRUE(b.NextOf(1, 1, m));
        }
        Synced(b);
        EXPECT_EQ(HallLedger::BagCount(hall.state, "alice1", 1, -1), bag) << "given back twice";
    }
}

// Leaving a round in play (1,2) at the deal or at the own call: the table plays the round out for
// the seat at the least (no call, loot or double, its lowest card led, no play beaten), so that
// the seat loses; the loss reaches the account's gold and its table score together, the score
// by the loss over the base.
TEST(GamePeer, LeavingARoundInPlayLosesItInScoreAndGold) {
    const struct {
        uint32_t seed;
        int leaveAt;  // the own deal (801) or the own call (802)
    } cases[] = {{2, 801}, {3, 802}, {4, 801}, {6, 802}, {10, 801}, {11, 802}, {12, 802}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.seed) + " " + std::to_string(k.leaveAt));
        HallStateFixture hall;
        PeerFixture f;
        f.options.seed = k.seed;
        f.options.firstCaller = 0;
        f.options.dealMs = k.leaveAt == 801 ? 60000 : 0;
        f.peer.SetHallState(hall.state);
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        SitDownAsAlice(c, f.peer.Port());
        RawMessage m;
        if (k.leaveAt == 802) ASSERT_TRUE(c.NextOf(8, 2, m));
        c.Send(1, 2, Bytes({0}));
        GameTable::Phase phase = GameTable::Phase::Deal;
        int64_t coins = 0, score = 0;
        qxtest::SleepUntil([&] {
            f.peer.WithTable([&](GameTable& t) {
                phase = t.CurrentPhase();
                coins = t.LastOwnCoins();
                score = t.OwnScore();
            });
            return phase == GameTable::Phase::Over;
        }, std::chrono::milliseconds(10));
        ASSERT_EQ(phase, GameTable::Phase::Over);
        EXPECT_LT(coins, 0) << "the seat that left won";
        EXPECT_EQ(GoldOnceItIs(hall, 5001, 50000 + coins), 50000 + coins);
        EXPECT_EQ(score * 100, coins);
        EXPECT_EQ(OnceItIs([&] { return HallLedger::Figure(hall.state, "alice1", "score", 0); }, score), score);
    }
}

// One world with the hall: the task awards, the bet result and a drawn prize go to the account's
// gold and bag at once, the round's coins to the table (back to the account when bobby's login
// takes the table); the table score is the account's own, kept for its next login; the
// cigarettes come from the account's bag and the pool from the file's one figure.
TEST(GamePeer, RewardsBetsAndFiguresSettleIntoTheAccount) {
    HallStateFixture hall;
    {
        std::ofstream(hall.state, std::ios::app) << "goods alice1 1:7\npool 77000\n";
    }
    PeerFixture f;
    f.peer.SetHallState(hall.state);
    GameRewardsOptions r;
    r.on = true;
    r.seed = 1;  // the wheel's first prize drawn: 6, fifty cigarettes
    r.drawRounds = 1;
    r.jadeRounds = 0;
    f.peer.SetRewards(r);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    ASSERT_NO_FATAL_FAILURE(LogInAsTheAccount(c, f.peer.Port()));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(3, 1, m));
    EXPECT_EQ(Le(m.body, 5, 4), 7);  // the bag's cigarettes
    ASSERT_TRUE(c.NextOf(4, 1, m));
    EXPECT_EQ(Le(m.body, 0, 8), 77000);
    c.Send(1, 3, ReadyBody(20000));
    ASSERT_TRUE(c.NextOf(8, 1, m));
    // Two cigarettes bet: the bag keeps 5, the pool grows by the three seats' bets.
    c.Send(3, 2, Bytes({0x89, 0x13, 0, 0, 1, 0, 0, 0, 2, 0}));
    ASSERT_TRUE(c.NextOf(4, 1, m));
    qxtest::SleepUntil([&] { return HallLedger::Pool(hall.state) != 77000; }, std::chrono::milliseconds(10));
    EXPECT_EQ(HallLedger::BagCount(hall.state, "alice1", 1, -1), 5);
    EXPECT_EQ(HallLedger::Pool(hall.state), 77000 + 4 * 200);
    ASSERT_TRUE(PlayOutOfTime(f, c, m));
    const int64_t settled = OwnCoins(m);
    // The first round: task 1 at 1 of 3, no award; the draw is due; the own bet won 2 x 200 + 200.
    ASSERT_TRUE(c.NextOf(2, 4, m));
    ASSERT_TRUE(c.NextOf(4, 2, m));
    EXPECT_EQ(Le(m.body, 5, 8), 600);
    c.Send(2, 5, Bytes({1, 0, 0, 0}));
    ASSERT_TRUE(c.NextOf(2, 5, m));
    const int64_t prize = Le(m.body, 1, 4);
    EXPECT_EQ(prize, 6);
    c.Send(2, 6, Bytes({1, 0, 0, 0}));
    ASSERT_TRUE(c.NextOf(2, 6, m));
    // The wheel's prizes: gold 100, 500, 1000 for 2, 4, 7; goods for the others.
    const int64_t prizeGold = prize == 2 ? 100 : prize == 4 ? 500 : prize == 7 ? 1000 : 0;
    const struct {
        int32_t goods;
        int64_t count;
    } prizeGoods[9] = {{0, 0}, {1, 10}, {0, 0}, {16, 1}, {0, 0}, {6, 1}, {1, 50}, {0, 0}, {21, 1}};
    const int64_t expected = 30000 + 600 + prizeGold;  // 20000 carried to the table
    EXPECT_EQ(GoldOnceItIs(hall, 5001, expected), expected);
    const auto& pg = prizeGoods[prize];
    if (pg.goods == 1) {  // cigarettes won come to the table's goods list at once
        ASSERT_TRUE(c.NextOf(3, 1, m));
        EXPECT_EQ(Le(m.body, 5, 4), 5 + pg.count);
    }
    if (pg.goods > 0) {
        const int64_t bag = (pg.goods == 1 ? 5 : 0) + pg.count;
        EXPECT_EQ(BagOnceItIs(hall, "alice1", pg.goods, bag), bag);
    }
    // The table score is alice's; bobby sits down with his own.
    const int64_t score = HallLedger::Figure(hall.state, "alice1", "score", 0);
    EXPECT_NE(score, 0);
    RawGameClient b;
    ASSERT_TRUE(b.Connect(f.peer.Port()));
    b.Send(1, 1, LoginBody(5002, std::string(32, 'b'), kRoom, 0));
    b.Send(1, 3, ReadyBody(20000));
    ASSERT_TRUE(b.NextOf(1, 6, m));
    EXPECT_EQ(Le(m.body, 0, 4), 5002);
    EXPECT_EQ(Le(m.body, 26, 8), 0);  // the score
    EXPECT_EQ(hall.Gold(5001), expected + 20000 + settled);
}

// The task awards reach the account at once, the rounds' coins staying on the table: after three
// rounds task 1 completes its first step (200 gold and a prize ticket, goods 5, in the gold room)
// and task 3 its only one (1000 gold, 2 cigarettes).
TEST(GamePeer, TaskAwardsReachTheAccountsGoldAndBag) {
    HallStateFixture hall;
    PeerFixture f;
    f.peer.SetHallState(hall.state);
    GameRewardsOptions r;
    r.on = true;
    r.drawRounds = 99;
    r.jadeRounds = 0;
    f.peer.SetRewards(r);
    ASSERT_TRUE(f.Start());
    RawGameClient c;
    SitDownAsAlice(c, f.peer.Port());
    RawMessage m;
    int64_t settled = 0;
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(PlayOutOfTime(f, c, m));
        settled += OwnCoins(m);
        if (round < 3) c.Send(1, 11, Bytes({0}));
    }
    const int64_t expected = 30000 + 200 + 1000;  // 20000 carried to the table
    EXPECT_EQ(GoldOnceItIs(hall, 5001, expected), expected);
    const int64_t cigarettes = BagOnceItIs(hall, "alice1", 1, 22);
    EXPECT_EQ(HallLedger::BagCount(hall.state, "alice1", 5, -1), 1);
    EXPECT_EQ(cigarettes, 20 + 2);
    // Leaving between rounds gives the table's coins, the three rounds settled, back.
    c.Close();
    EXPECT_EQ(GoldOnceItIs(hall, 5001, expected + 20000 + settled), expected + 20000 + settled);
}

// The own seat's player (1,6) carries the account's sex from the hall's head value (1 male, 2
// female), so that the table shows the face the hall shows.
TEST(GamePeer, SeatsTheOwnPlayerWithTheAccountsSex) {
    HallStateFixture hall;
    const struct {
        uint32_t user;
        char token;
        int sex;
    } cases[] = {{5001, 'a', 1}, {5002, 'b', 2}};
    for (const auto& l : cases) {
        SCOPED_TRACE(l.user);
        PeerFixture f;
        f.peer.SetHallState(hall.state);
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        ASSERT_TRUE(c.Connect(f.peer.Port()));
        RawMessage m;
        c.Send(1, 1, LoginBody(l.user, std::string(32, l.token), kRoom, 0));
        ASSERT_TRUE(c.NextOf(1, 1, m));
        ASSERT_EQ(m.body, Bytes({0}));
        c.Send(1, 3, ReadyBody(20000));
        ASSERT_TRUE(c.NextOf(1, 6, m));
        // User id 4, seat 1, nickname 16, 4, score 8 and its sign 1, coins 8, then the sex.
        ASSERT_EQ(m.body.size(), 43u);
        EXPECT_EQ(Le(m.body, 0, 4), l.user);
        EXPECT_EQ(m.At(42), l.sex);
    }
}

// A ranking period's end with the user at the table: the certificate (1,12) of the own place of
// 350, the grade the place earns in the room's prize table, and that prize in the account's gold
// and bag at once. A period that ends before the first settlement ranks no one; a place beyond
// the prize rows and the arena certify without a prize. Jade earned goes to the bag.
TEST(GamePeer, APeriodsEndCertifiesTheOwnPlaceAndPaysItsPrize) {
    const struct Case {
        int roomType;
        int32_t firstPlace;
        int grade;
        int64_t gold, tickets, cigarettes, drawTickets;
    } cases[] = {
        {1, 1, 1, 500, 500, 3, 0},    // 金币500, 奖券 0.05 of 10000, 香烟3
        {1, 4, 3, 100, 250, 1, 0},    // places 3 to 5: 奖券 0.025 of 10000, 香烟1
        {1, 130, 0, 0, 0, 0, 0},      // beyond the table's rows
        {2, 2, 2, 200, 0, 0, 3},      // the points room: 金币200, 抽奖券3张
        {3, 1, 0, 0, 0, 0, 0},        // the arena gives no prize
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.roomType) + " " + std::to_string(k.firstPlace));
        HallStateFixture hall;
        PeerFixture f;
        f.options.seed = 3;  // the own seat ends the first round ahead of both robots: its place is the aimed one
        f.options.roomType = k.roomType;
        f.options.firstPlace = k.firstPlace;
        f.peer.SetHallState(hall.state);
        GameRewardsOptions r;
        r.on = true;
        r.roomType = k.roomType;
        r.drawRounds = 99;
        r.jadeRounds = 1;
        f.peer.SetRewards(r);
        ASSERT_TRUE(f.Start());
        RawGameClient c;
        SitDownAsAlice(c, f.peer.Port());
        RawMessage m;
        // A period ends in the first round, before its settlement ranks the seat.
        const int64_t period = int64_t{GameTable::kRankingPeriodSeconds} * 1000;
        f.now->store(period);
        Synced(c);
        ASSERT_TRUE(PlayOutOfTime(f, c, m));
        EXPECT_EQ(BagOnceItIs(hall, "alice1", GameRewards::kJade, 3), 3) << "the jade shown is not in the bag";
        Synced(c);
        const int64_t gold = hall.Gold(5001);
        f.now->store((f.now->load() / period + 1) * period);
        ASSERT_TRUE(c.NextOf(1, 12, m));
        const int32_t place = std::max(1, k.firstPlace);
        EXPECT_EQ(m.body, GameMessages::Numbers("1;4;1;4;1;4;1;4;1;4;", {place, 350, k.grade, place, 1}));
        Synced(c);
        EXPECT_EQ(GoldOnceItIs(hall, 5001, gold + k.gold), gold + k.gold);
        EXPECT_EQ(HallLedger::BagCount(hall.state, "alice1", GameRewards::kTicket, 0), k.tickets);
        EXPECT_EQ(HallLedger::BagCount(hall.state, "alice1", GameGoods::kCigarette, 0), 20 + k.cigarettes);
        EXPECT_EQ(HallLedger::BagCount(hall.state, "alice1", GameRewards::kDrawTicket, 0), k.drawTickets);
    }
}

// The table's notice "第N局结束" counts the rounds of the user's sitting: a new login starts
// again at 1, as the rounds lottery's count does. The sliding notice (kind 6), which rises through
// the table's middle, greets each sitting once, with the first call of its first round, and never
// comes with a round's end, where it would run over the last plays, the shown cards and a falling
// jade.
TEST(GamePeer, TheRoundEndNoticeCountsTheRoundsOfTheSitting) {
    PeerFixture f;
    f.options.extras = true;
    ASSERT_TRUE(f.Start());
    // The notices (1,16) up to the next message of a pair: their kinds, and the strip's text
    // (kind 1).
    struct Notices {
        std::vector<int> kinds;
        std::string strip;
    };
    auto until = [](RawGameClient& c, int big, int small) {
        std::vector<RawMessage> skipped;
        Notices n;
        RawMessage m;
        EXPECT_TRUE(c.NextOf(big, small, m, &skipped));
        for (const RawMessage& s : skipped) {
            if (s.big != 1 || s.small != 16) continue;
            n.kinds.push_back(s.At(0));
            if (s.At(0) == 1) n.strip = s.body.substr(6);
        }
        return n;
    };
    auto count = [](const std::vector<int>& kinds, int kind) { return std::count(kinds.begin(), kinds.end(), kind); };
    for (int sitting = 0; sitting < 2; ++sitting) {
        SCOPED_TRACE(sitting);
        RawGameClient c;
        ASSERT_NO_FATAL_FAILURE(SitDown(c, f.peer.Port()));
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            if (round > 1) c.Send(1, 11, Bytes({0}));
            EXPECT_EQ(count(until(c, 8, 2).kinds, 6), round == 1 ? 1 : 0) << "the sitting's welcome";
            RawMessage m;
            ASSERT_TRUE(PlayOutOfTime(f, c, m));
            // The round's extras end with a leave state (1,17).
            const Notices after = until(c, 1, 17);
            EXPECT_EQ(after.strip, platform::text::Utf8ToGbk("第" + std::to_string(round) + "局结束"));
            EXPECT_EQ(count(after.kinds, 6), 0) << "a sliding notice at the round's end";
        }
        c.Close();
    }
}
