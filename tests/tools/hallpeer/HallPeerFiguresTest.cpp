// The hall peer in one world with the game peer (SetKeepFigures): each account's lucky draw kept
// in the state file (the day's draws taken survive a new login, the days signed in a row are the
// account's own), a prize taken reaching the account's gold or bag, and the one prize pool of the
// file sent after a login and again when the game moved it.
#include "tests/tools/gamepeer/RawGameClient.h"

#include "platform/system/Md5.h"
#include "platform/system/Process.h"
#include "tools/hallpeer/HallGoods.h"
#include "tools/hallpeer/HallLedger.h"
#include "tools/hallpeer/HallPeer.h"
#include "tools/hallpeer/HallState.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int64_t Le(const std::string& b, size_t at, int width) {
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
    return static_cast<int64_t>(v);
}

int64_t Day(int offset) {
    const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(offset) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

class HallPeerFigures : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = (std::filesystem::temp_directory_path() /
                 ("qx_peer_figures_" + std::to_string(platform::sys::CurrentProcessId()) + ".state"))
                    .string();
        HallAccount a{"abcdef", "nick01", 4242, 1000, 2, false, "salt", ""};
        HallAccount b{"ghijkl", "nick02", 4243, 2000, 1, false, "salt", ""};
        std::ofstream(file_) << HallState::AccountLine(a, "123456") << "\n" << HallState::AccountLine(b, "123456") << "\n";
    }
    void TearDown() override {
        for (const char* end : {"", ".tokens", ".lock"}) std::filesystem::remove(file_ + end);
    }
    // A peer on the file with three draws a day, the pool and the figures kept.
    void StartPeer(HallPeer& peer) {
        ASSERT_TRUE(peer.LoadState(file_));
        peer.SetDraws(3, 1);
        peer.SetPrizePool(50000);
        peer.SetKeepFigures(true);
        ASSERT_TRUE(peer.Start());
    }
    static void LogIn(RawGameClient& c, uint16_t port, const std::string& name) {
        ASSERT_TRUE(c.Connect(port));
        std::string body(2, '\1');
        std::string n = name;
        n.resize(16, '\0');
        body += n + platform::sys::Md5::Hex(platform::sys::Md5::Hex("123456"));
        c.Send(10, 1, body);
    }
    std::string file_;
};

// The draw state (10,9): code, days in a row (4 bytes), draws left.
TEST_F(HallPeerFigures, TheDaysDrawsAreKeptAndAPrizeGoesToTheAccount) {
    HallPeer peer;
    StartPeer(peer);
    RawGameClient c;
    LogIn(c, peer.Port(), "abcdef");
    RawMessage m;
    ASSERT_TRUE(c.NextOf(10, 9, m));
    EXPECT_EQ(Le(m.body, 1, 4), 1);  // the first day signed in: one draw
    EXPECT_EQ(m.At(5), 1);
    ASSERT_TRUE(c.NextOf(10, 8, m));
    EXPECT_EQ(Le(m.body, 0, 8), 50000);
    EXPECT_EQ(HallLedger::Pool(file_), 50000);
    // A draw and its prize: gold 100, 500, 2000 for 1, 2, 7 to the account (the new gold
    // follows); goods 1, 302, 303, 5, 4 for 3, 4, 5, 6, 8 to the bag (the new bag follows).
    c.Send(10, 11, std::string(4, '\0'));
    ASSERT_TRUE(c.NextOf(10, 11, m));
    ASSERT_EQ(m.At(0), 0);
    const int64_t prize = Le(m.body, 1, 4);
    c.Send(10, 12, std::string(4, '\0'));
    ASSERT_TRUE(c.NextOf(10, 12, m));
    const int64_t gold = prize == 1 ? 100 : prize == 2 ? 500 : prize == 7 ? 2000 : 0;
    const int32_t goods[9] = {0, 0, 0, 1, 302, 303, 5, 0, 4};
    if (gold > 0) {
        ASSERT_TRUE(c.NextOf(10, 13, m));
        EXPECT_EQ(Le(m.body, 1, 8), 1000 + gold);
    } else {
        ASSERT_TRUE(c.NextOf(10, 7, m));
        EXPECT_EQ(HallLedger::BagCount(file_, "abcdef", goods[prize], -1), 1);
    }
    HallAccount a;
    ASSERT_TRUE(HallLedger::FindAccount(file_, 4242, &a));
    EXPECT_EQ(static_cast<int64_t>(a.gold), 1000 + gold);
    // The game's bets move the one pool: the user online hears it.
    ASSERT_TRUE(HallLedger::AddPool(file_, 800, 0));
    ASSERT_TRUE(c.NextOf(10, 8, m));
    EXPECT_EQ(Le(m.body, 0, 8), 50800);
    c.Close();
    peer.Stop();

    // The hall again (a restart): the day's draw taken stays taken, the pool stays.
    HallPeer again;
    StartPeer(again);
    RawGameClient d;
    LogIn(d, again.Port(), "abcdef");
    ASSERT_TRUE(d.NextOf(10, 9, m));
    EXPECT_EQ(Le(m.body, 1, 4), 1);
    EXPECT_EQ(m.At(5), 0);
    ASSERT_TRUE(d.NextOf(10, 8, m));
    EXPECT_EQ(Le(m.body, 0, 8), 50800);
    // Another account signed in yesterday after four days in a row: its fifth, two draws anew.
    ASSERT_TRUE(HallLedger::SetFigure(file_, "ghijkl", "signday", Day(-1)));
    ASSERT_TRUE(HallLedger::SetFigure(file_, "ghijkl", "streak", 4));
    ASSERT_TRUE(HallLedger::SetFigure(file_, "ghijkl", "drawn", 3));
    RawGameClient e;
    LogIn(e, again.Port(), "ghijkl");
    ASSERT_TRUE(e.NextOf(10, 9, m));
    EXPECT_EQ(Le(m.body, 1, 4), 5);
    EXPECT_EQ(m.At(5), 2);
}

}  // namespace
