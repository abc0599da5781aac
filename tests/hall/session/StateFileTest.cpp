// The hall session against the peer answering from its accounts file: login results, the base
// record, a second login elsewhere, gold and notices from a changed file, the server's
// heartbeat and the dropping of silent sessions.
#include "SessionFixture.h"

#include <fstream>

#include "hall/Mod_Events.h"
#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "netclient/Mod_MD5.h"
#include "platform/text/TextCodec.h"
#include "tools/hallpeer/HallState.h"

namespace {

using namespace std::string_literals;

class StateFile : public HallSession {
protected:
    // Written whole under another name and renamed, as the tools write it: the peer looks at the
    // file on its own thread and never reads it half written.
    void WriteState(int gold, const std::vector<std::string>& notices = {}) {
        HallAccount a{"abcdef", "\xe5\xb0\x8f\xe6\x98\x8e", 123456, static_cast<double>(gold), 1, false, "s1", ""};
        HallAccount b{"banned1", "b", 7, 0, 0, true, "s2", ""};
        {
            std::ofstream out(dir_ / "state.txt.new", std::ios::trunc);
            out << "# accounts\n" << HallState::AccountLine(a, "pw9secret") << "\n" << HallState::AccountLine(b, "pw9secret") << "\n";
            for (const auto& n : notices) out << "notice " << n << "\n";
        }
        std::filesystem::rename(dir_ / "state.txt.new", dir_ / "state.txt");
    }
    void StartStatePeer() {
        WriteState(1500);
        ASSERT_TRUE(peer_.LoadState((dir_ / "state.txt").string()));
        StartPeer();
    }
};

TEST_F(StateFile, FileHoldsNoCredential) {
    WriteState(1500);
    const std::string text = ReadFile(dir_ / "state.txt");
    EXPECT_EQ(text.find("pw9secret"), std::string::npos);
    EXPECT_EQ(text.find(platform::text::ToUtf8(Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"pw9secret")))), std::string::npos);
}

TEST_F(StateFile, LoginResultsFollowTheAccounts) {
    const struct {
        std::u16string name, password;
        int result;
    } cases[] = {{u"abcdef", u"wrong1", 3}, {u"nobody1", u"pw9secret", 3}, {u"banned1", u"pw9secret", 5}};
    StartStatePeer();
    for (const auto& c : cases) {
        windows_.tips.clear();
        windows_.userName = c.name;
        windows_.userPwd = c.password;
        Mod_Room::HallMode = true;
        LoginThroughPeer();
        ASSERT_TRUE(PollUntil([&] { return !windows_.tips.empty(); }));
        EXPECT_EQ(windows_.tips[0].first, c.result == 3 ? u"\u7528\u6237\u540d\u6216\u8005\u5bc6\u7801\u9519\u8bef"
                                                        : u"\u767b\u9646\u5931\u8d25\uff0c\u60a8\u7684\u8d26\u53f7\u88ab\u5c01");
    }
    windows_.userName = u"abcdef";
    windows_.userPwd = u"pw9secret";
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([&] { return myinfo.gold == 1500; }));
    EXPECT_EQ(myinfo.userId, 123456);
    EXPECT_EQ(myinfo.token.size(), 32u);
    EXPECT_EQ(myinfo.nickname, u"\u5c0f\u660e");
    EXPECT_EQ(myinfo.headKind, 1);
    EXPECT_EQ(peer_.OnlineCount(), 1);
}

TEST_F(StateFile, ChangedFileSendsGoldAndNoticesToTheUserOnline) {
    StartStatePeer();
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([&] { return myinfo.gold == 1500; }));
    WriteState(250000, {"\xe7\xbb\xb4\xe6\x8a\xa4\xe9\x80\x9a\xe7\x9f\xa5"});  // 维护通知
    ASSERT_TRUE(PollUntil([&] { return !goldLabels_.empty() && !calls_.empty() && calls_.back() != u"PlaySound:\u80cc\u666f:1"; }));
    EXPECT_EQ(goldLabels_.back(), u"250000");
    EXPECT_EQ(calls_.back(), u"ShowRoomMsg:\u7ef4\u62a4\u901a\u77e5");
}

TEST_F(StateFile, SecondLoginElsewhereEndsTheFirstSession) {
    StartStatePeer();
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([&] { return Mod_Room::HallOnline; }));
    calls_.clear();
    // The same account from another computer.
    NW_clsNetWork other;
    bool otherIn = false;
    other.ReceiveMessageEx = [&](int16_t b, int16_t s, int32_t, const std::string& m) {
        otherIn = otherIn || (b == 10 && s == 1 && !m.empty() && m[0] == '\0');
    };
    other.ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    for (int i = 0; i < 1000 && other.GetConnectState() != 7; ++i) other.Poll(5);
    other.SendMessage(10, 1, 0,
                      u"1\0"s u"1\0"s u"abcdef\0"s + Mod_MD5::MD5Text(Mod_MD5::MD5Text(u"pw9secret")) + u"\0"s + kMachineCode, 0);
    // Once the first session is closed its polls return at once: the other connection's poll waits.
    ASSERT_TRUE(PollUntil([&] {
        other.Poll(5);
        return !calls_.empty() && otherIn;
    }));
    EXPECT_EQ(calls_[0], u"ShowRoomMsg:\u60a8\u7684\u8d26\u53f7\u5728\u5176\u5b83\u5730\u65b9\u767b\u9646\u4e86\uff01");
    EXPECT_FALSE(Mod_Room::HallOnline);
}

TEST_F(StateFile, HeartbeatIsAnsweredAndSilentSessionsAreDropped) {
    peer_.SetHeartbeat(20);
    StartStatePeer();
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([&] {
        for (const auto& p : peer_.Received())
            if (p.header.cmdSType == 30) return true;
        return false;
    }));
    peer_.SetHeartbeat(0);
    peer_.SetIdleLimit(50);
    // The client stays silent (no keep-alive on the frozen clock): the peer drops it.
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() != 7; }));
    EXPECT_EQ(peer_.OnlineCount(), 0);
}

TEST_F(StateFile, TheDrawStateFollowsTheLoginTheDrawAndTheRoseTaskAreAnsweredAndTheExitNamesTheToken) {
    peer_.SetDraws(1, 7);
    StartStatePeer();
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([&] { return myinfo.drawGoodsCount == 8; }));
    EXPECT_EQ(myinfo.drawsLeft, 1);
    EXPECT_EQ(myinfo.drawGoods[8], 8);
    // A draw, its prize taken, then a draw past the last: refused, nothing changes.
    Mod_Room::SendRoomStartCheck(myinfo.userId);
    ASSERT_TRUE(PollUntil([&] { return myinfo.drawsLeft == 0; }));
    Mod_Room::SendRoomGetCheckPrize(myinfo.userId);
    ASSERT_TRUE(PollUntil([&] { return !calls_.empty() && calls_.back() == u"Tag:\u62bd\u5956"; }));  // 抽奖
    Mod_Room::SendRoomStartCheck(myinfo.userId);
    Mod_Room::SendRoomRoseContribute(4, 10);
    ASSERT_TRUE(PollUntil([&] { return Mod_Events::RoseTotalNum == 10; }));
    EXPECT_EQ(myinfo.drawsLeft, 0);
    EXPECT_NE(std::find(calls_.begin(), calls_.end(), u"ShowRoomMsg:\u6350\u732e\u6210\u529f!"), calls_.end());  // 捐献成功!
    Mod_Room::ExitRoom(myinfo.token);
    PollUntil([&] { return peer_.ExitsWithToken() != 0; });
    EXPECT_EQ(peer_.ExitsWithToken(), 1);
    EXPECT_EQ(peer_.ExitsWithoutToken(), 0);
    Mod_Events::ResetEventState();
}

}  // namespace
