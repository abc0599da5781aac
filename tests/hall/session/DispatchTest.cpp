// The dispatch of the hall's messages as they arrive from the peer, and the record updates with
// the gold notice to a running game client.
#include "SessionFixture.h"

#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"

namespace {

using namespace std::string_literals;

// The (10,4) body: room id, address (16 bytes), port, flag byte, then an unfinished game's.
std::string EnterReply(int flag) {
    // Numbers go low byte first: 87 D6 12 00 is 1234567 and 10 27 is 10000. The address is padded
    // to 16 bytes, so the flag lands at byte 22 (4 + 16 + 2), counted from 0. The s suffix keeps
    // the zero bytes that a plain literal would end at.
    std::string b = "\x87\xD6\x12\x00"s + "127.0.0.1\0      "s + "\x10\x27"s + std::string(1, static_cast<char>(flag));
    // Only flag 1 brings the second block: room id 1, its address and port 0x2711, which is 10001.
    if (flag == 1) b += "\x01\x00\x00\x00"s + "127.0.0.2\0      "s + "\x11\x27"s;
    return b;
}

TEST_F(HallSession, HeartbeatIsAnsweredBeforeTheNextMessageIsHandled) {
    StartPeer();
    peer_.OnConnect({PeerAction::Send(10, 30, "\x00"s), PeerAction::Send(10, 23, "notice")});
    net_->SetbTestNetFlux(true);
    int32_t sentAtNotice = -1;
    // The notice handler samples the bytes sent so far, so the order of answer and notice shows as
    // a number; -1 means the notice has not been handled yet.
    Services().ShowRoomMsg = [&](const std::u16string&) { sentAtNotice = net_->SendBytesTotal(); };
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    ASSERT_TRUE(PollUntil([&] { return sentAtNotice >= 0; }));
    // The answer's body is the single zero byte checked below, which leaves 12 of the 13 bytes for
    // the rest of the packet.
    EXPECT_EQ(sentAtNotice, 13);  // the keep-alive packet went out first
    ASSERT_TRUE(peer_.WaitReceived(1));
    EXPECT_EQ(peer_.Received()[0].header.cmdSType, 30);
    EXPECT_EQ(peer_.Received()[0].body, "\0"s);
}

TEST_F(HallSession, RawRepliesAreCutByTheirSelectorBytes) {
    // Flag 1 leads to chooseEnterGame with both addresses. Flags 0 and 2 lead to GetGameIp+check,
    // which passes the flag on as its last field.
    const struct {
        int small;
        std::string body;
        std::u16string call;
    } cases[] = {
        {4, EnterReply(1), u"chooseEnterGame:1234567|127.0.0.1|10000|1|1|127.0.0.2|10001|"},
        {4, EnterReply(0), u"GetGameIp+check:1234567|127.0.0.1|10000|0|"},
        {4, EnterReply(2), u"GetGameIp+check:1234567|127.0.0.1|10000|2|"},
        {4, "\x01\x00\x00\x00"s, u"GetGameIp+check:1||||"},  // too short for byte 22: flag 0
        {19, "\x05\x00\x00\x00"s + "10.0.0.1\0       "s + "\x10\x27"s, u"LastGameTip:5|10.0.0.1|10000|"},
    };
    StartPeer();
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    // State 7 is the socket's connected state; a push before it would have no settled connection
    // to travel on.
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    for (const auto& c : cases) {
        // Cleared before the push, so that the wait below ends on this case's call and not on the
        // previous one's.
        calls_.clear();
        peer_.Push({PeerAction::Send(10, c.small, c.body)});
        ASSERT_TRUE(PollUntil([&] { return !calls_.empty(); })) << c.small;
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0], c.call);
    }
}

TEST_F(HallSession, LoginReplyWithResultZeroIsCutAsIdAndToken) {
    LoggedIn();
    EXPECT_EQ(myinfo.userId, 123456);
    windows_.tips.clear();
    // With no re-login under way, a refusal is shown as a tip. After a re-login it goes to the
    // room messages instead, as FailedReloginKeepsTheHallAndTellsTheUser checks.
    Mod_Room::ReLoginSent = false;
    peer_.Push({PeerAction::SendFields(10, 1, "1;1;8;x;", {"3", ""})});
    ASSERT_TRUE(PollUntil([&] { return !windows_.tips.empty(); }));
    EXPECT_EQ(windows_.tips[0].first, u"\u7528\u6237\u540d\u6216\u8005\u5bc6\u7801\u9519\u8bef");
}

TEST_F(HallSession, PrizePoolIsDroppedWhileTheGameClientRuns) {
    StartPeer();
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    const std::string pool = "\x00\x00\x00\x00\x00\x00\x10\x00"s;
    peer_.Push({PeerAction::Send(10, 8, pool)});
    ASSERT_TRUE(PollUntil([&] { return !calls_.empty(); }));
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(calls_[0].rfind(u"GetRoomPrizePool:", 0), 0u);

    RunGameProgram("qxgame39b");
    myinfo.gameExe = u"qxgame39b";
    calls_.clear();
    // The notice is sent behind the prize pool as a marker: once it shows up, the pool message has
    // been handled, and its missing call proves the drop without waiting for a timeout.
    peer_.Push({PeerAction::Send(10, 8, pool), PeerAction::Send(10, 23, "after")});
    ASSERT_TRUE(PollUntil([&] { return !calls_.empty(); }));
    EXPECT_EQ(calls_, (std::vector<std::u16string>{u"ShowRoomMsg:after"}));
}

TEST_F(HallSession, GoodsListTellsTheChosenGameOnly) {
    StartPeer();
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    const std::string goods = "\x00"s;
    peer_.Push({PeerAction::Send(10, 7, goods)});
    ASSERT_TRUE(PollUntil([&] { return !calls_.empty(); }));
    EXPECT_EQ(calls_.size(), 1u);
    // Only the name is set and no program is started, so the second call depends on the chosen
    // game alone.
    myinfo.gameExe = u"qxgame39c";
    calls_.clear();
    peer_.Push({PeerAction::Send(10, 7, goods)});
    ASSERT_TRUE(PollUntil([&] { return calls_.size() == 2; }));
    EXPECT_EQ(calls_[1], u"TellGameAboutPropChang:qxgame39c");
}

TEST_F(HallSession, GoldUpdatesReachTheHallAndTheRunningGame) {
    StartPeer();
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    RunGameProgram("qxgame39d");
    myinfo.gameExe = u"qxgame39d";

    peer_.Push({PeerAction::SendFields(10, 13, "1;1;1;8;", {"1", "1500"})});
    ASSERT_TRUE(PollUntil([&] { return !goldLabels_.empty(); }));
    EXPECT_EQ(goldLabels_[0], u"1500");
    // The ten header bytes carry the total size, 0x0012 = 18, at offset 6. The gold follows as
    // eight bytes, high byte first: 0x05DC is 1500.
    EXPECT_EQ(GameDatagram(), "\x00\x01\x00\x01\x0F\xFF\x00\x12\x00\x00" "\x00\x00\x00\x00\x00\x00\x05\xDC"s);

    peer_.Push({PeerAction::SendFields(10, 13, "1;1;1;8;", {"1", "5000000000"})});
    ASSERT_TRUE(PollUntil([&] { return goldLabels_.size() == 2; }));
    EXPECT_EQ(goldLabels_[1], u"5000000000");
    // 5000000000 is 0x12A05F200, too large for 32 bits, so it shows that the upper four bytes are
    // filled as well. substr(10) skips the header.
    EXPECT_EQ(GameDatagram().substr(10), "\x00\x00\x00\x01\x2A\x05\xF2\x00"s);

    // Result 0 and an all-blank notice change nothing; then a base record without a game.
    peer_.Push({PeerAction::SendFields(10, 13, "1;1;1;8;", {"0", "7"}), PeerAction::Send(10, 23, "   "),
                PeerAction::Send(10, 23, " hi ")});
    ASSERT_TRUE(PollUntil([&] { return !calls_.empty(); }));
    // The notice keeps its outer blanks; only a text of nothing but blanks is dropped. As the last
    // of the three messages, it also shows that the two before it were handled.
    EXPECT_EQ(calls_, (std::vector<std::u16string>{u"ShowRoomMsg: hi "}));
    EXPECT_EQ(goldLabels_.size(), 2u);
    EXPECT_EQ(myinfo.gold, 5000000000.0);
    EXPECT_EQ(GameDatagram(), "");

    // Without a game name the new gold must stay in the hall, so no datagram is expected below.
    myinfo.gameExe.clear();
    bool shown = false;
    Services().ShowBaseInfo = [&] { shown = true; };
    // The ten numbers describe five fields, two numbers each. The fourth value, 42, becomes the
    // gold and the fifth the headKind.
    peer_.Push({PeerAction::SendFields(10, 3, "2;16;1;4;1;8;1;8;1;1;", {"nick", "0", "0", "42", "1"})});
    ASSERT_TRUE(PollUntil([&] { return shown; }));
    EXPECT_EQ(myinfo.nickname, u"nick");
    EXPECT_EQ(myinfo.gold, 42.0);
    EXPECT_EQ(myinfo.headKind, 1);
    EXPECT_EQ(GameDatagram(), "");
}

TEST_F(HallSession, ConnectionLostPairOnlyLeavesADebugRecord) {
    // Both entry points are called directly, without a peer: this one takes fields already split,
    // the next one the raw body.
    MsgRecvEx_ReceiveMessage(1, 99, 0, {u"0"});
    MsgRecvEx_ReceiveMessageEx(2, 7, 0, "\0"s);
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
