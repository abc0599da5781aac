// The hall peer's gold ranking follows an account's gold after every kind of change: a shop
// trade and a lucky-draw prize the hall peer writes itself, the coins carried to the game's table
// and a top-up the game server stand-in writes into the shared state file. Each change brings the
// account's new gold (10,13) and a ranking (10,10) with the new figure to the account, and the
// same ranking to another user online. And the pool, whose (10,8) the platform client drops
// while its game client runs, is told once that game client has gone.
#include "tests/tools/gamepeer/RawGameClient.h"

#include "platform/system/Md5.h"
#include "platform/system/Process.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/hallpeer/HallLedger.h"
#include "tools/hallpeer/HallPeer.h"
#include "tools/hallpeer/HallState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Named: the test files of this program are compiled together, each with helpers of its own.
namespace hallpeer_ranking {

constexpr int32_t kActor = 4242;
constexpr uint32_t kRoom = 101;

int64_t Le(const std::string& b, size_t at, int width) {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return static_cast<int64_t>(v);
}

std::string IntLe(int64_t v, int width) {
    std::string b;
    for (int i = 0; i < width; ++i) b.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
    return b;
}

// The gold of the ranking's row of `nickname` (-1 when it has none).
int64_t RankedGold(const RawMessage& m, const std::string& nickname) {
    for (int r = 0; r < m.At(0); ++r) {
        const size_t at = 1 + static_cast<size_t>(r) * 24;
        if (at + 24 > m.body.size()) break;
        std::string name = m.body.substr(at, 16);
        name = name.substr(0, name.find('\0'));
        if (name == nickname) return Le(m.body, at + 16, 8);
    }
    return -1;
}

// Reads messages (B,S) until one says `want` (by `read`); the last figure read, or -1 when none
// came within the bound.
int64_t UntilItSays(RawGameClient& c, int big, int small, int64_t want, const std::function<int64_t(const RawMessage&)>& read) {
    RawMessage m;
    int64_t last = -1;
    while (last != want && c.NextOf(big, small, m)) last = read(m);
    return last;
}

// A state file of two accounts and a shop in a folder of its own; the hall peer on it with the
// pool set, one draw a day whose prize (seed 9) is 2000 gold and the figures kept; the game
// server stand-in on the same file, its clock standing still.
struct RankingWorld {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qx_peer_ranking_" + std::to_string(platform::sys::CurrentProcessId()));
    std::string file = (dir / "hall.state").string();
    HallPeer hall;
    GamePeer game;

    RankingWorld() {
        std::filesystem::create_directories(dir);
        HallAccount a{"abcdef", "nick01", kActor, 50000, 2, false, "salt", ""};
        HallAccount b{"ghijkl", "nick02", 4243, 30000, 1, false, "salt", ""};
        std::ofstream(file) << HallState::AccountLine(a, "123456") << "\n"
                            << HallState::AccountLine(b, "123456") << "\n"
                            << "shop 302:200\n";
    }
    ~RankingWorld() {
        game.Stop();
        hall.Stop();
        std::filesystem::remove_all(dir);
    }
    bool Start() {
        if (!hall.LoadState(file)) return false;
        hall.SetDraws(1, 9);
        hall.SetPrizePool(50000);
        hall.SetKeepFigures(true);
        GameTableOptions options;
        options.roomType = 1;
        game.SetOptions(options);
        game.SetAccount(1, "unused", kRoom);
        game.SetHallState(file);
        game.SetClock([] { return int64_t{0}; });
        return hall.Start() && game.Start();
    }
    // Logs `name` in to the hall and reads up to the login's ranking; the login's token.
    std::string LogIn(RawGameClient& c, const std::string& name) {
        EXPECT_TRUE(c.Connect(hall.Port()));
        std::string n = name;
        n.resize(16, '\0');
        c.Send(10, 1, std::string(2, '\1') + n + platform::sys::Md5::Hex(platform::sys::Md5::Hex("123456")));
        RawMessage m;
        EXPECT_TRUE(c.NextOf(10, 1, m));
        EXPECT_EQ(m.At(0), 0);
        const std::string token = m.body.size() >= 37 ? m.body.substr(5, 32) : "";
        EXPECT_TRUE(c.NextOf(10, 10, m));
        return token;
    }
    // Waits (bounded) until the state file's pool is `pool`.
    bool PoolBecomes(int64_t pool) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (HallLedger::Pool(file) != pool && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return HallLedger::Pool(file) == pool;
    }
    // A notice `label` written into the state file and read by `c` as the hall's (10,23): the
    // hall has looked at the file since the call began. The pools (10,8) read before it.
    std::vector<int64_t> Looked(RawGameClient& c, const std::string& label) {
        {
            HallLedger::Lock lock(file);
            std::vector<std::string> lines = HallLedger::Lines(file);
            lines.push_back("notice " + label);
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            EXPECT_TRUE(HallLedger::Replace(file, text));
        }
        std::vector<int64_t> pools;
        RawMessage m;
        std::vector<RawMessage> before;
        while (c.NextOf(10, 23, m, &before) && m.body.substr(0, m.body.find('\0')) != label) {}
        EXPECT_EQ(m.body.substr(0, m.body.find('\0')), label) << "the hall did not tell the notice";
        for (const RawMessage& b : before)
            if (b.big == 10 && b.small == 8) pools.push_back(Le(b.body, 0, 8));
        return pools;
    }
    // The actor at the game's gold-room table with 20000 coins carried.
    void SitDown(RawGameClient& table, const std::string& token) {
        ASSERT_TRUE(table.Connect(game.Port()));
        table.Send(1, 1, LoginBody(kActor, token, kRoom, 0));
        RawMessage m;
        ASSERT_TRUE(table.NextOf(1, 1, m));
        ASSERT_EQ(m.At(0), 0);
        table.Send(1, 3, std::string(1, '\0') + IntLe(20000, 8));
        ASSERT_TRUE(table.NextOf(8, 1, m));
    }
};

int64_t ActorsRankedGold(const RawMessage& m) { return RankedGold(m, "nick01"); }

TEST(HallPeerRanking, FollowsTheAccountsGoldAfterEveryKindOfChange) {
    using Change = std::function<void(RankingWorld&, RawGameClient& hall, RawGameClient& table, const std::string& token)>;
    const struct {
        const char* kind;
        int64_t gold;  // the actor's gold after the change
        Change change;
    } rows[] = {
        {"shop: two of goods 302 at 200", 49600,
         [](RankingWorld&, RawGameClient& hall, RawGameClient&, const std::string&) {
             hall.Send(10, 5, std::string(1, '\1') + IntLe(302, 4) + IntLe(2, 4));
         }},
        {"draw: the prize of 2000 taken", 52000,
         [](RankingWorld&, RawGameClient& hall, RawGameClient&, const std::string&) {
             hall.Send(10, 11, IntLe(kActor, 4));
             RawMessage m;
             ASSERT_TRUE(hall.NextOf(10, 11, m));
             ASSERT_EQ(m.At(0), 0);
             ASSERT_EQ(Le(m.body, 1, 4), 7);
             hall.Send(10, 12, IntLe(kActor, 4));
         }},
        {"table: 20000 carried to a gold room's table", 30000,
         [](RankingWorld& w, RawGameClient&, RawGameClient& table, const std::string& token) { w.SitDown(table, token); }},
        {"top-up: 5000 more to the table", 25000,
         [](RankingWorld& w, RawGameClient& hall, RawGameClient& table, const std::string& token) {
             w.SitDown(table, token);
             ASSERT_EQ(UntilItSays(hall, 10, 10, 30000, ActorsRankedGold), 30000);
             table.Send(1, 19, std::string(1, '\1') + IntLe(5000, 8));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        RankingWorld w;
        ASSERT_TRUE(w.Start());
        RawGameClient onlooker, actor, table;
        w.LogIn(onlooker, "ghijkl");
        const std::string token = w.LogIn(actor, "abcdef");
        row.change(w, actor, table, token);
        EXPECT_EQ(UntilItSays(actor, 10, 13, row.gold, [](const RawMessage& m) { return Le(m.body, 1, 8); }), row.gold);
        EXPECT_EQ(UntilItSays(actor, 10, 10, row.gold, ActorsRankedGold), row.gold);
        EXPECT_EQ(UntilItSays(onlooker, 10, 10, row.gold, ActorsRankedGold), row.gold);
    }
}

// A change another writer (the game server) made to the file is told at the next look even when
// the peer has written the file itself since (a registration): its own write does not pass for
// the look.
TEST(HallPeerRanking, AChangeBesideTheHallsOwnWriteIsToldAtTheNextLook) {
    RankingWorld w;
    HallState state;
    ASSERT_TRUE(state.Load(w.file));
    ASSERT_TRUE(HallLedger::AddGold(w.file, 4243, -1000));
    HallAccount fresh{"mnopqr", "nick03", 4244, 10000, 1, false, "salt", HallState::Digest("salt", "credential")};
    ASSERT_TRUE(state.AddAccount(fresh));
    std::vector<std::string> gold, notices;
    ASSERT_TRUE(state.ReloadIfChanged(&gold, &notices));
    EXPECT_EQ(gold, std::vector<std::string>{"ghijkl"});
    ASSERT_NE(state.Find("ghijkl"), nullptr);
    EXPECT_EQ(state.Find("ghijkl")->gold, 29000);
    EXPECT_NE(state.Find("mnopqr"), nullptr);
}

// The pool the hall tells the platform client once the user's game client has gone. While it
// runs the platform client drops every (10,8) and shows the pool the game client reports, which
// misses what moved the pool after that game client's last report (the bet given back at the
// leave) and what another writer moved. Each row seats the actor at the game's table without a
// round (the game peer records its game client as connected), changes the pool or not, ends the
// game client's connection and reads the hall's (10,8)s: none while the game client was there,
// and the state file's pool once after it has gone (the grace set to 0).
TEST(HallPeerRanking, ThePoolIsToldAgainOnceTheGameClientHasGone) {
    using Change = std::function<void(RankingWorld&, std::unique_ptr<RawGameClient>& hall, RawGameClient& table)>;
    const std::string bet = IntLe(kActor, 4) + IntLe(1, 4) + IntLe(1, 2);  // (3,2): one cigarette
    const struct {
        const char* kind;
        Change change;
        bool leaves;    // the game client leaves (1,2) before its connection ends
        int64_t after;  // the pool (10,8) told once the game client has gone
    } rows[] = {
        {"a bet, given back at the leave", [&](RankingWorld& w, std::unique_ptr<RawGameClient>&, RawGameClient& table) {
             table.Send(3, 2, bet);
             ASSERT_TRUE(w.PoolBecomes(50600));  // one cigarette and the two robots' one each, 200 a cigarette
         }, true, 50000},
        {"a bet, given back when the connection is cut", [&](RankingWorld& w, std::unique_ptr<RawGameClient>&, RawGameClient& table) {
             table.Send(3, 2, bet);
             ASSERT_TRUE(w.PoolBecomes(50600));
         }, false, 50000},
        {"another writer's change", [](RankingWorld& w, std::unique_ptr<RawGameClient>&, RawGameClient&) {
             ASSERT_TRUE(HallLedger::AddPool(w.file, 800, 0));
         }, false, 50800},
        {"the hall's login while the game client runs", [](RankingWorld& w, std::unique_ptr<RawGameClient>& hall, RawGameClient&) {
             hall = std::make_unique<RawGameClient>();
             w.LogIn(*hall, "abcdef");
         }, false, 50000},
        {"nothing moved the pool", [](RankingWorld&, std::unique_ptr<RawGameClient>&, RawGameClient&) {}, true, 50000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        RankingWorld w;
        w.hall.SetGameEndGrace(0);
        ASSERT_TRUE(w.Start());
        auto hall = std::make_unique<RawGameClient>();
        const std::string token = w.LogIn(*hall, "abcdef");
        RawGameClient table;
        ASSERT_TRUE(table.Connect(w.game.Port()));
        table.Send(1, 1, LoginBody(kActor, token, kRoom, 0));
        RawMessage m;
        ASSERT_TRUE(table.NextOf(1, 1, m));
        ASSERT_EQ(m.At(0), 0);
        ASSERT_EQ(HallLedger::Figure(w.file, "abcdef", "ingame", 0), 1);
        // The hall has looked at the file since the game client came.
        ASSERT_TRUE(w.Looked(*hall, "seated").empty());
        row.change(w, hall, table);
        if (row.leaves) {
            table.Send(1, 2, "");
            ASSERT_TRUE(w.PoolBecomes(50000));
        }
        // Two looks after the change: whatever the hall told about it has come.
        std::vector<int64_t> during = w.Looked(*hall, "changed");
        for (int64_t p : w.Looked(*hall, "changed again")) during.push_back(p);
        EXPECT_EQ(during, std::vector<int64_t>{}) << "pools told while the game client was there";
        table.Close();
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (HallLedger::Figure(w.file, "abcdef", "ingame", 1) != 0 && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(HallLedger::Figure(w.file, "abcdef", "ingame", 1), 0) << "the game peer did not record the game client gone";
        // The look that sees it gone, the next one, which tells an owed pool, and one more.
        std::vector<int64_t> after;
        for (const char* label : {"gone", "gone 2", "gone 3"})
            for (int64_t p : w.Looked(*hall, label)) after.push_back(p);
        EXPECT_EQ(after, std::vector<int64_t>{row.after});
        EXPECT_EQ(row.after, HallLedger::Pool(w.file));
    }
}

}  // namespace hallpeer_ranking
