// The peer's room entry answers (10,4) naming its game server, and what it sends after a login
// when an unfinished game and a prize pool are set: (10,19), (10,8) and the ranking (10,10).
#include "netclient/Mod_MD5.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/WaitBound.h"
#include "tools/hallpeer/HallLedger.h"
#include "tools/hallpeer/HallPeer.h"
#include "tools/hallpeer/HallState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::string EntryHex(const std::string& bytes) { return HexText(bytes); }

// The room and the game server as the answers carry them: room id, address in 16 bytes, port.
std::string ServerHex(const std::string& roomLe) { return roomLe + EntryHex("127.0.0.1\0      "s) + "a05b"; }

class PeerRoomEntry : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("qx_peer_entry_" + std::to_string(platform::sys::CurrentProcessId()) + ".txt");
        HallAccount a{"abcdef", "nick01", 4242, 777, 2, false, "salt", ""};
        HallAccount b{"ghijkl", "nick02", 4243, 90000, 1, false, "salt", ""};
        std::ofstream(file_) << HallState::AccountLine(a, "123456") << "\n" << HallState::AccountLine(b, "123456") << "\n";
        ASSERT_TRUE(peer_.LoadState(file_.string()));
        peer_.SetGameServer("127.0.0.1", 23456);
        // The answers delivered raw, as the platform client takes them.
        for (int small : {1, 4, 8, 10, 19}) NW_CmdTables::SetRecvCmd(10, small, "1;1;");
        // A raw body arrives with the packet's closing zero byte; it is left off here.
        net_.ReceiveMessageEx = [this](int16_t b, int16_t s, int32_t, const std::string& body) {
            if (b == 10) got_.push_back(std::to_string(s) + ":" + EntryHex(body.substr(0, body.empty() ? 0 : body.size() - 1)));
        };
    }
    void TearDown() override {
        net_.Disconnect();
        peer_.Stop();
        NW_CmdTables::Clear();
        for (const char* end : {"", ".tokens", ".lock"}) std::filesystem::remove(file_.string() + end);
    }
    // Connected and logged in as abcdef; the `n` answers that came after the login reply.
    std::vector<std::string> LogIn(size_t n) {
        EXPECT_TRUE(peer_.Start());
        net_.ConnectEx(u"127.0.0.1", peer_.Port(), 0);
        for (int i = 0; i < 500 && net_.GetConnectState() != 7; ++i) net_.Poll(10);
        EXPECT_EQ(net_.GetConnectState(), 7);
        net_.SendMessage(10, 1, 0,
                         u"1\0"s u"1\0"s u"abcdef\0"s + Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"123456")) + u"\0"s +
                             u"fedcba9876543210fedcba9876543210",
                         0);
        return Until(n + 1);
    }
    // The answers once at least `n` more came (bounded), without the login reply and base record.
    std::vector<std::string> Until(size_t n) {
        const size_t before = got_.size();
        qxtest::StepUntil([&] { return got_.size() >= before + n; }, [this] { net_.Poll(10); });
        std::vector<std::string> out;
        for (size_t i = before; i < got_.size(); ++i)
            if (got_[i].rfind("1:", 0) != 0 && got_[i].rfind("3:", 0) != 0) out.push_back(got_[i]);
        return out;
    }
    std::vector<std::string> Enter(int32_t room) {
        net_.SendMessage(10, 4, 0, platform::text::FromUtf8(std::to_string(room)), 0);
        return Until(1);
    }

    std::filesystem::path file_;
    HallPeer peer_;
    NW_clsNetWork net_;
    std::vector<std::string> got_;
};

TEST_F(PeerRoomEntry, TheEntryNamesTheGameServerAndAnUnfinishedGameElsewhere) {
    peer_.SetUnfinishedRoom(102);
    peer_.SetLoginToken("0123456789abcdef0123456789abcdef");
    // After the login: the unfinished game's room and its game server.
    EXPECT_EQ(LogIn(1), std::vector<std::string>{"19:" + ServerHex("66000000")});
    // The login reply with the token set: result 0, user 4242, the token.
    ASSERT_FALSE(got_.empty());
    EXPECT_EQ(got_[0], "1:0092100000" + EntryHex("0123456789abcdef0123456789abcdef"));
    const struct {
        int32_t room;
        std::string answer;
    } cases[] = {
        {101, "4:" + ServerHex("65000000") + "01" + ServerHex("66000000")},
        {102, "4:" + ServerHex("66000000") + "00"},
    };
    for (const auto& c : cases) EXPECT_EQ(Enter(c.room), std::vector<std::string>{c.answer}) << c.room;
}

TEST_F(PeerRoomEntry, APoolIsSentWithTheRankingAfterTheLogin) {
    peer_.SetPrizePool(123456789);
    const std::string nick1 = EntryHex("nick01\0         "s), nick2 = EntryHex("nick02\0         "s);
    EXPECT_EQ(LogIn(2), (std::vector<std::string>{"8:15cd5b0700000000",
                                                 "10:02" + nick2 + "905f010000000000" + nick1 + "0903000000000000"}));
    // Without an unfinished game the entry's flag is 0.
    EXPECT_EQ(Enter(101), std::vector<std::string>{"4:" + ServerHex("65000000") + "00"});
}

}  // namespace

namespace {

// The login reply's token: after the result byte and the user id, in hexadecimal.
std::string TokenOf(const std::string& reply) { return reply.size() > 12 ? reply.substr(12) : std::string(); }

std::string Unhex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace

// The state file is the game server stand-in's too: each login's token is recorded for the
// account (a new login's replacing the one before), and gold the game writes to the file
// reaches the user online as the new gold (10,13) with the ranking (10,10) that follows it.
TEST_F(PeerRoomEntry, LoginTokensAreIssuedThroughTheStateAndTheGamesGoldComesBack) {
    peer_.SetPrizePool(0);
    NW_CmdTables::SetRecvCmd(10, 13, "1;1;");
    LogIn(2);
    ASSERT_FALSE(got_.empty());
    const std::string first = Unhex(TokenOf(got_[0]));
    ASSERT_EQ(first.size(), 32u) << got_[0];
    EXPECT_TRUE(HallLedger::TokenIssued(file_.string(), 4242, first));
    EXPECT_FALSE(HallLedger::TokenIssued(file_.string(), 4243, first));

    // A second login of the account: a token of its own, the first one no longer good.
    const size_t before = got_.size();
    net_.SendMessage(10, 1, 0,
                     u"1\0"s u"1\0"s u"abcdef\0"s + Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"123456")) + u"\0"s +
                         u"fedcba9876543210fedcba9876543210",
                     0);
    Until(3);
    ASSERT_GT(got_.size(), before);
    const std::string second = Unhex(TokenOf(got_[before]));
    EXPECT_NE(second, first);
    EXPECT_TRUE(HallLedger::TokenIssued(file_.string(), 4242, second));
    EXPECT_FALSE(HallLedger::TokenIssued(file_.string(), 4242, first));

    // A settlement of 90000 written to the file by the game: the new gold, then the ranking with
    // abcdef on top.
    int64_t gold = 0;
    ASSERT_TRUE(HallLedger::AddGold(file_.string(), 4242, 90000, &gold));
    EXPECT_EQ(gold, 90777);
    const std::string nick1 = EntryHex("nick01\0         "s), nick2 = EntryHex("nick02\0         "s);
    EXPECT_EQ(Until(2), (std::vector<std::string>{"13:019962010000000000",
                                                 "10:02" + nick1 + "9962010000000000" + nick2 + "905f010000000000"}));
}
