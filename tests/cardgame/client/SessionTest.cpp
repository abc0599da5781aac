// The game client's session on the test clock: the connection poll and the login against the
// server test peer, the login replies, the timed slots (keep-alive, silence, reconnect, jump,
// port announcement, delayed ready, carried coins, flashing, the exit), and the datagrams to the
// platform client, received by a UDP socket standing in for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/mod_QuillonEx.h"
#include "client/LocalCmd.h"
#include "client/Mod_Form.h"
#include "netclient/NW_CmdTables.h"
#include "platform/net/SocketState.h"
#include "platform/net/TcpListener.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Folders.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/cardgame/client/SessionRig.h"
#include "tools/hallpeer/HallPeer.h"

namespace {

namespace fs = std::filesystem;
namespace eo = Mod_EngineOper;
using namespace std::string_literals;

using qxclient::HexOf;

// The system picks a free port and the listener gives it up at once, so a connection to it is
// refused quickly. The number can be listened on again later, which the third-attempt test does
// with its peer.
uint16_t ClosedPort() {
    platform::net::TcpListener l;
    EXPECT_TRUE(l.Listen(0));
    const uint16_t port = l.Port();
    l.Close();
    return port;
}

// The message window's title shared by the tests in which a reconnect fails or is not tried.
const std::u16string kReconnectFailed = u"\u91cd\u8fde\u5931\u8d25";

class GameSession : public qxclient::SessionRig {
protected:
    void SetUp() override { StartSession("qx_tolmar_session_"); }
    void TearDown() override { EndSession(); }
    // The attempt under way was refused (so that a later attempt is not ended by its error).
    bool Refused() {
        // True as soon as the socket has left the four states of an attempt in progress. A
        // connection that came up would also count, so callers must aim at a port where nobody
        // listens.
        return PollUntil([] {
            const int16_t s = Mod_Game::Net().GetConnectState();
            return s != platform::net::sckConnecting && s != platform::net::sckConnectionPending &&
                   s != platform::net::sckResolvingHost && s != platform::net::sckHostResolved;
        });
    }
    // Hands the code straight to the receive handler as a 1/1 reply, without the socket, so the
    // reply tests need no connected peer.
    void Login(const char16_t* code) { frmMain::MsgRecv_ReceiveMessage(1, 1, 1, {code}); }
    std::vector<PeerPacket> PeerGot(int big, int small, size_t atLeast = 0) { return Got(peer_, big, small, atLeast); }
    // Returns an empty string when nothing came within `waitMs`, which is real time and not the
    // test clock.
    std::string Datagram(int waitMs = 2000) {
        std::string d;
        if (!platform_.Receive(d, nullptr, waitMs)) d.clear();
        return d;
    }
};

// The Connect call here is the first attempt, hence ConnectCount 1 by hand. The poll makes the
// second after more than 1000 ms and the third 1001 ms later, and only the third finds a listener.
TEST_F(GameSession, ConnectionUpOnTheThirdAttemptLogsInOnce) {
    const uint16_t port = ClosedPort();
    Mod_Game::ServerIp = u"127.0.0.1";
    Mod_Game::ServerPort = port;
    Mod_Game::Net().Connect(Mod_Game::ServerIp, port, 0);
    Mod_Game::IsConnecting = true;
    Mod_Game::ConnectTime = platform::sys::timeGetTime();
    Mod_Game::ConnectCount = 1;
    ASSERT_TRUE(Refused());
    Frame(1000);  // exactly 1000 ms: no attempt yet
    EXPECT_EQ(Mod_Game::ConnectCount, 1);
    // 1001 ms since the first attempt: the limit has to be passed, not just reached.
    Frame(1);
    EXPECT_EQ(Mod_Game::ConnectCount, 2);
    // The second attempt must have failed before the peer takes the port, or it could connect and
    // there would be no third.
    ASSERT_TRUE(Refused());
    ASSERT_TRUE(peer_.Start(port));
    Frame(1001);
    EXPECT_EQ(Mod_Game::ConnectCount, 3);
    ASSERT_TRUE(PollUntil([] { return Mod_Game::Net().GetConnectState() == 7; }));
    // The socket is up, but the login goes out only when a frame's connection poll sees it; that
    // poll also ends the attempt and zeroes its count and time.
    Frame(25);
    EXPECT_FALSE(Mod_Game::IsConnecting);
    EXPECT_EQ(Mod_Game::ConnectCount, 0);
    EXPECT_EQ(Mod_Game::ConnectTime, 0u);
    const auto logins = PeerGot(1, 1, 1);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].body.back(), '\0');  // flag 0: a first login
    // The token starts at offset 4, behind the 4-byte number, and is closed by a zero.
    EXPECT_EQ(logins[0].body.substr(4, 6), "tok3n\0"s);
    // One more frame on the live connection must not log in a second time.
    Frame(25);
    EXPECT_EQ(PeerGot(1, 1).size(), 1u);
}

// Attempt 1 is the Connect call; ten rounds of 1001 ms bring the count from 1 to 11. Within each
// round the first 500 ms must change nothing and the next 501 ms must add exactly one.
TEST_F(GameSession, NoServerElevenAttemptsThenTheConnectionMessage) {
    Mod_Game::ServerIp = u"127.0.0.1";
    Mod_Game::ServerPort = ClosedPort();
    Mod_Game::Net().Connect(Mod_Game::ServerIp, Mod_Game::ServerPort, 0);
    Mod_Game::IsConnecting = true;
    Mod_Game::ConnectTime = platform::sys::timeGetTime();
    Mod_Game::ConnectCount = 1;
    for (int i = 0; i < 10; ++i) {
        Frame(500);
        EXPECT_EQ(Mod_Game::ConnectCount, i + 1);
        Frame(501);
        EXPECT_EQ(Mod_Game::ConnectCount, i + 2);
    }
    EXPECT_EQ(Mod_Function::GameMsgCount, 0);
    // With the count at 11 the next frame gives up at once, without another 1000 ms of waiting.
    Frame(25);
    EXPECT_FALSE(Mod_Game::IsConnecting);
    EXPECT_EQ(Mod_Function::GameMsgText,
              u"\u6e38\u620f\u6682\u65f6\u65e0\u6cd5\u767b\u9646\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01");
    EXPECT_EQ(Mod_Function::GameMsgTag, u"\u8fde\u63a5\u5931\u8d25");
    // Far more than one attempt's time: neither a further attempt nor a second message may follow.
    Frame(5000);
    EXPECT_EQ(Mod_Function::GameMsgCount, 1);
}

// Codes 0 and 7 let the player in and the others show a text. Code 9 is expected to give the same
// text as code 1, which covers a code without a text of its own.
TEST_F(GameSession, LoginReplyCodes) {
    struct Case {
        const char16_t* code;
        const char16_t* text;  // null: logged in
    } cases[] = {
        {u"0", nullptr},
        {u"7", nullptr},
        {u"1", u"\u767b\u9646\u5931\u8d25\uff01"},
        {u"2", u"\u8be5\u623f\u95f4\u4eba\u6570\u5df2\u6ee1\u65e0\u6cd5\u8fdb\u5165\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01"},
        {u"3", u"\u8d26\u53f7\u6216\u5bc6\u7801\u9a8c\u8bc1\u5931\u8d25\uff01"},
        {u"4", u"\u60a8\u7684\u91d1\u5e01\u4e0d\u591f\u672c\u623f\u95f4\u95e8\u69db\uff0c\u8bf7\u53bb\u79ef\u5206\u623f\u8d5a\u53d6"
               u"\u91d1\u5e01\u6216\u5145\u503c\u91d1\u5e01\uff01"},
        {u"5", u"\u8bf7\u6c42\u8fdb\u5165\u7684\u623f\u95f4\u4e0d\u5b58\u5728\uff01"},
        {u"6", u"\u5df2\u7ecf\u5728\u6e38\u620f\u4e2d\uff01"},
        {u"9", u"\u767b\u9646\u5931\u8d25\uff01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.code));
        Mod_Function::GameMsgText.clear();
        Mod_Function::GameMsgTag.clear();
        Mod_Game::CheckConnect = false;
        // Neither outcome leaves a 5 here: a login accepted sets the present time and a refusal
        // sets 0, so both branches prove a write.
        Mod_Game::KeepAliveCurrTime = 5;
        Login(c.code);
        if (c.text == nullptr) {
            EXPECT_TRUE(Mod_Game::CheckConnect);
            EXPECT_EQ(Mod_Game::KeepAliveCurrTime, platform::sys::timeGetTime());
            EXPECT_EQ(Mod_Game::SortitionRounds, 10);
            EXPECT_TRUE(Mod_Function::GameMsgText.empty());
        } else {
            EXPECT_FALSE(Mod_Game::CheckConnect);
            EXPECT_EQ(Mod_Game::KeepAliveCurrTime, 0u);
            EXPECT_EQ(Mod_Function::GameMsgText, c.text);
            EXPECT_EQ(Mod_Function::GameMsgTag, u"\u767b\u9646\u5931\u8d25");
        }
    }
}

// A login in a room of type 0 sends the local port to the platform client and notes the time in
// LoginHallTime. The socket standing in for the platform never answers, so the warning has to
// appear once more than 3000 ms have passed, and the time is then cleared.
TEST_F(GameSession, PortAnnouncementAfterLoginAndItsWarning) {
    ConnectToPeer();
    TableRecords::MyTableInfo.RoomType = 0;
    Login(u"0");
    const std::string d = Datagram();
    EXPECT_EQ(HexOf(d), HexOf(LocalLink::EncodeLocalCmd(9, 9, LocalLink::Int32BE(Mod_Game::LocalPort))));
    // Ten bytes of header and the four of the port number.
    EXPECT_EQ(d.size(), 14u);
    const uint32_t sent = platform::sys::timeGetTime();
    EXPECT_EQ(Mod_Game::LoginHallTime, sent);
    uint32_t shown = 0;
    for (int i = 0; i < 200 && shown == 0; ++i) {
        Frame(25);
        if (!Mod_Function::GameMsgText.empty()) shown = platform::sys::timeGetTime() - sent;
    }
    EXPECT_GT(shown, 3000u);
    // 125 ms of slack: a slot that runs about every 100 ms, watched in frames of 25 ms.
    EXPECT_LE(shown, 3125u);
    EXPECT_EQ(Mod_Function::GameMsgText, u"\u8bf7\u5f00\u653e\u7aef\u53e3\uff01");
    EXPECT_EQ(Mod_Game::LoginHallTime, 0u);
}

// Nothing but the requests moves KeepAliveCurrTime once the login has set it, so each change marks
// one going out: the first is the ready request, the second the keep-alive. The eight seconds
// therefore count from the ready request and not from the login.
TEST_F(GameSession, PointsRoomReadyAfterASecondAndKeepAliveAfterEightSilentSeconds) {
    ConnectToPeer();
    TableRecords::MyTableInfo.RoomType = 2;
    Login(u"0");
    const uint32_t login = platform::sys::timeGetTime();
    uint32_t ready = 0, keepAlive = 0;
    for (int i = 0; i < 500 && keepAlive == 0; ++i) {
        const uint32_t before = Mod_Game::KeepAliveCurrTime;
        Frame(25);
        // Assigns through the conditional: `ready` while it is still 0, after that `keepAlive`,
        // which ends the loop. The 500 frames cover 12500 ms, more than the 9250 ms the two upper
        // bounds add up to.
        if (Mod_Game::KeepAliveCurrTime != before) (ready == 0 ? ready : keepAlive) = Mod_Game::KeepAliveCurrTime;
    }
    EXPECT_GT(ready - login, 1000u);
    EXPECT_LE(ready - login, 1125u);
    EXPECT_GT(keepAlive - ready, 8000u);
    EXPECT_LE(keepAlive - ready, 8125u);
    const auto readies = PeerGot(1, 3, 1);
    ASSERT_EQ(readies.size(), 1u);
    // One byte of id and eight of coins, all zero.
    EXPECT_EQ(HexOf(readies[0].body), HexOf(std::string(9, '\0')));  // id 0, no coins carried
    EXPECT_EQ(PeerGot(1, 30, 1).size(), 1u);
    // A code-7 login schedules no ready request.
    Login(u"7");
    EXPECT_EQ(Mod_Game::ReadyDelayTime, 0u);
    EXPECT_EQ(Mod_Game::CarryMoney, 0);
}

// The player owns 50000 and the room's figure is 20000, so 20000 are carried. CarryCountdown
// counts upwards and the number shown is 60 minus it, which gives sixty values from 59 down to 0.
// The ready request follows about a second after the 0.
TEST_F(GameSession, GoldRoomCountsTheCarriedCoinsDownThenGetsReady) {
    ConnectToPeer();
    TableInfo& t = TableRecords::MyTableInfo;
    t.RoomType = 1;
    t.Gold = 50000;
    t.RoomDbc = 20000;
    Login(u"0");
    EXPECT_TRUE(Mod_Game::IsCarryCountdown);
    EXPECT_EQ(Mod_Game::CarryMoney, 20000);
    std::vector<int> shown;
    uint32_t zeroAt = 0;
    for (int i = 0; i < 4000 && Mod_Game::IsCarryCountdown; ++i) {
        const uint8_t before = Mod_Game::CarryCountdown;
        Frame(25);
        // The flag is tested again after the frame so that the frame which ends the countdown adds
        // no value to the list.
        if (Mod_Game::IsCarryCountdown && Mod_Game::CarryCountdown != before) {
            shown.push_back(60 - Mod_Game::CarryCountdown);
            zeroAt = platform::sys::timeGetTime();
        }
    }
    ASSERT_EQ(shown.size(), 60u);
    EXPECT_EQ(shown.front(), 59);
    EXPECT_EQ(shown.back(), 0);
    const uint32_t readyAfterZero = platform::sys::timeGetTime() - zeroAt;  // the ready request went out now
    EXPECT_GT(readyAfterZero, 1000u);
    EXPECT_LE(readyAfterZero, 1025u);
    const auto readies = PeerGot(1, 3, 1);
    ASSERT_EQ(readies.size(), 1u);
    // 20000 is 0x4E20, sent low byte first in eight bytes behind the id.
    EXPECT_EQ(HexOf(readies[0].body), HexOf("\0"s + "\x20\x4e\0\0\0\0\0\0"s));  // 20000 coins
    // A code-7 login asks nothing and schedules no ready request.
    Login(u"7");
    EXPECT_FALSE(Mod_Game::IsCarryCountdown);
    EXPECT_EQ(Mod_Game::ReadyDelayTime, 0u);
}

// Silence in a round is borne for 33000 ms exactly; the next 100 ms take it over the limit. The
// client then connects again by itself and logs in with flag 1.
TEST_F(GameSession, SilenceInARoundReconnectsWithTheLoginFlagOne) {
    ConnectToPeer();
    Mod_Game::CheckConnect = true;
    Mod_Game::IsInGame = true;
    // No message has come from the peer yet, so the start of the silence is set by hand.
    Mod_Game::LastRecvTime = platform::sys::timeGetTime();
    Mod_Game::KeepAliveCurrTime = 0;
    for (int i = 0; i < 330; ++i) Frame(100);  // 33000 ms: still connected
    EXPECT_EQ(Mod_Game::Net().GetConnectState(), 7);
    Frame(100);
    // The stamp is cleared with the reconnect, so the same silence cannot set off another one.
    EXPECT_EQ(Mod_Game::LastRecvTime, 0u);
    EXPECT_TRUE(Mod_Game::IsReconnecting);
    ASSERT_TRUE(PollUntil([] { return Mod_Game::Net().GetConnectState() == 7; }));
    // The socket is connected, but the login is sent by the timed work, so one more frame long
    // enough for the 100 ms slot is needed.
    Frame(150);
    EXPECT_FALSE(Mod_Game::IsReconnecting);
    EXPECT_EQ(Mod_Game::ReLoginCount, 1);
    const auto logins = PeerGot(1, 1, 1);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].body.back(), '\x01');
}

// There is no connection from the start and the port refuses, so every attempt fails. Frames of
// 150 ms are longer than the 100 ms slot, which is thus due in each of them.
TEST_F(GameSession, ReconnectGivesUpAfterTwentyOneAttempts) {
    Mod_Game::ServerIp = u"127.0.0.1";
    Mod_Game::ServerPort = ClosedPort();
    Mod_Game::CheckConnect = true;
    Mod_Game::IsInGame = true;
    std::vector<uint32_t> attempts;
    for (int i = 0; i < 400 && Mod_Function::GameMsgCount == 0; ++i) {
        const int16_t before = Mod_Game::ReconnectCount;
        Frame(150);
        // Only a rise counts as an attempt; a reset of the count when the client gives up is
        // passed over.
        if (Mod_Game::ReconnectCount > before) attempts.push_back(eo::ReconnectTime);
    }
    ASSERT_EQ(attempts.size(), 21u);
    // In steps of 150 ms the first frame past 1000 ms is at 1050, so 21 attempts take about 21
    // seconds, well inside the 60 seconds of the loop.
    for (size_t i = 1; i < attempts.size(); ++i) EXPECT_GT(attempts[i] - attempts[i - 1], 1000u);
    EXPECT_EQ(Mod_Function::GameMsgText,
              u"\u91cd\u8fde\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u8fdb\u5165\u8bd5\u8bd5\uff01");
    EXPECT_EQ(Mod_Function::GameMsgTag, kReconnectFailed);
    EXPECT_FALSE(Mod_Game::IsReconnecting);
}

// The same loss of connection without a round: no reconnect is tried and the message comes with
// the first frame. With a jump in progress the client stays silent for 5000 ms and then shows the
// text for a failed jump, under a title of its own.
TEST_F(GameSession, LostOutsideARoundOrDuringAJump) {
    Mod_Game::CheckConnect = true;
    Frame(150);
    EXPECT_EQ(Mod_Function::GameMsgText,
              u"\u7f51\u7edc\u5df2\u65ad\u5f00,\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u8fdb\u5165\u623f\u95f4\uff01");
    EXPECT_EQ(Mod_Function::GameMsgTag, kReconnectFailed);
    EXPECT_FALSE(Mod_Game::IsReconnecting);
    // A jump under way: no message until its 5000 ms run out.
    Mod_Function::GameMsgText.clear();
    Mod_Game::CheckConnect = true;
    Mod_Game::JumpTime = platform::sys::timeGetTime();
    const uint32_t jump = Mod_Game::JumpTime;
    uint32_t shown = 0;
    for (int i = 0; i < 100 && shown == 0; ++i) {
        Frame(100);
        if (!Mod_Function::GameMsgText.empty()) shown = platform::sys::timeGetTime() - jump;
    }
    EXPECT_GT(shown, 5000u);
    // Up to two frames of 100 ms late, as the slot has to be due in the frame that passes the
    // limit.
    EXPECT_LE(shown, 5200u);
    EXPECT_EQ(Mod_Function::GameMsgText, u"\u8df3\u8f6c\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u9009\u62e9\u623f\u95f4");
    EXPECT_EQ(Mod_Function::GameMsgTag, u"\u8df3\u8f6c\u5931\u8d25");
}

// First 4000 ms in front without a flash, then 6000 ms behind. At a little over 500 ms a flash the
// second stretch has room for far more than three, so the three are a limit and not the end of the
// loop.
TEST_F(GameSession, FlashesThreeTimesOnlyWhenBehind) {
    const auto hwnd = frmMain::Handle();
    eo::NeedFlash = true;
    Mod_Game::IsInGame = true;
    eo::IsForeground = true;
    for (int i = 0; i < 40; ++i) Frame(100);
    EXPECT_EQ(platform::window::headless::FlashCount(hwnd), 0);
    eo::IsForeground = false;
    std::vector<uint32_t> flashes;
    for (int i = 0; i < 60; ++i) {
        const int before = platform::window::headless::FlashCount(hwnd);
        Frame(100);
        // FlashTime is read in the very frame the count rose, before a later flash can overwrite
        // it.
        if (platform::window::headless::FlashCount(hwnd) > before) flashes.push_back(eo::FlashTime);
    }
    ASSERT_EQ(flashes.size(), 3u);
    EXPECT_GT(flashes[1] - flashes[0], 500u);
    EXPECT_GT(flashes[2] - flashes[1], 500u);
}

// The leave request goes to the server at once. The program ends no sooner than 2000 ms later, and
// the platform client has been told by then.
TEST_F(GameSession, LeavingSendsTheLeaveThenTellsThePlatformAndEnds) {
    ConnectToPeer();
    Mod_Function::ExitGame();
    const uint32_t left = platform::sys::timeGetTime();
    EXPECT_EQ(PeerGot(1, 2, 1).size(), 1u);
    for (int i = 0; i < 200 && !eo::bExitLoop; ++i) Frame(25);
    ASSERT_TRUE(eo::bExitLoop);
    EXPECT_GE(platform::sys::timeGetTime() - left, 2000u);
    // Command 3/1, total length 0B (11), one payload byte 01.
    EXPECT_EQ(HexOf(Datagram()), "00 03 00 01 0F FF 00 0B 00 00 01");
    EXPECT_FALSE(Mod_Game::IsExiting);
}

// RelationIndex 1 stands for the room at roominfo[1]. Its grid, 201, is looked up among the rooms'
// Roomid values and finds the one with id 21. The payload carries both numbers, high byte first:
// C9 is 201 and 15 is 21.
TEST_F(GameSession, JumpRequestNamesTheLinkedRoom) {
    Mod_Room::ClearRooms();
    Mod_Room::RoomRecord from, to;
    from.id = 11;
    from.Roomid = 101;
    from.grid = 201;
    to.id = 21;
    to.Roomid = 201;
    Mod_Room::roominfo.push_back(from);
    Mod_Room::roominfo.push_back(to);
    TableRecords::MyTableInfo.RelationIndex = 1;
    Mod_Function::SendJump();
    EXPECT_EQ(HexOf(Datagram()), "00 04 00 01 0F FF 00 12 00 00 00 00 00 C9 00 00 00 15");
    // 999 is 03 E7. It is still sent although no room has that Roomid, with 0 in place of the
    // room's id.
    Mod_Room::roominfo[1].grid = 999;  // no room of that server id
    Mod_Function::SendJump();
    EXPECT_EQ(HexOf(Datagram()), "00 04 00 01 0F FF 00 12 00 00 00 00 03 E7 00 00 00 00");
}

// The senders look for a running program of the name in HallExeName and send nothing without one.
// LoginHallTime must stay 0 as well, or the port warning would follow for an announcement that
// never went out.
TEST_F(GameSession, NothingGoesToAPlatformThatIsNotRunning) {
    Mod_Game::HallExeName = u"no-such-platform.exe";
    Mod_Function::SendLoginHall();
    Mod_Function::SendJump();
    Mod_Game::TellHallExit();
    // A short wait, since silence is the expected result and the whole of it is spent in real
    // time.
    EXPECT_EQ(Datagram(100), "");
    EXPECT_EQ(Mod_Game::LoginHallTime, 0u);
}

// At file scope so that the export stubs can reach them without capturing anything.
int32_t g_deskStatus = 0;
std::vector<int32_t> g_deletedSounds;

// Feeds the desk status 1, 2, 2, 3, 3, 4 through the 100 ms slot. Status 2 starts the shuffle
// sound and 3 the deal sound; a repeated status must not start either again, and leaving a status
// deletes its sound by the number the engine gave.
TEST_F(GameSession, ShuffleAndDealSoundsFollowTheDesk) {
    GameExports::Table t;
    t.Card_GetGameStatus = [] { return g_deskStatus; };
    t.Card_DeleteGameSound = [](int32_t n) { g_deletedSounds.push_back(n); };
    GameExports::SetExports(t);
    // The engine numbers the game sounds it starts.
    mod_QuillonEx::QuillonExportTable sound;
    // Rising numbers from 1, so the two sounds can be told apart when they are deleted and neither
    // gets 0, the value that stands for no deal sound below.
    sound.Card_PlayGameSound = [](int32_t, const char*, int32_t) {
        static int32_t started = 0;
        return ++started;
    };
    mod_QuillonEx::SetExports(sound);
    g_deletedSounds.clear();
    std::vector<std::u16string> sounds;
    Mod_RecMsg::Probe = [&](std::string_view name, const std::vector<std::u16string>& f) {
        // Of the sound request only field 2, the sound's name, and field 8, its loop value, are
        // kept.
        if (name == "PlaySoundNew") sounds.push_back(f[2] + u" loop " + f[8]);
    };
    for (int32_t status : {1, 2, 2, 3, 3, 4}) {
        g_deskStatus = status;
        Frame(150);
    }
    // The probe refers to the local list, so it has to go before the test returns.
    Mod_RecMsg::Probe = nullptr;
    GameExports::ResetExports();
    mod_QuillonEx::ResetExports();
    EXPECT_EQ(sounds, (std::vector<std::u16string>{u"\u6d17\u724c loop 0", u"\u53d1\u724c loop -1"}));
    ASSERT_EQ(g_deletedSounds.size(), 2u);  // the shuffle when the deal began, the deal when it ended
    EXPECT_NE(g_deletedSounds[0], g_deletedSounds[1]);
    EXPECT_EQ(eo::DealSoundId, 0);
}

// A datagram is the two command numbers, the mark 0F FF, the total length and two zero bytes, then
// the payload. The first eight bytes are four 16-bit numbers, high byte first. Port 9000 is 23 28,
// and 10 + 4 bytes give the length 0E.
TEST(LocalCmdCodec, DatagramsOfTheLink) {
    EXPECT_EQ(HexOf(LocalLink::EncodeLocalCmd(9, 9, LocalLink::Int32BE(9000))), "00 09 00 09 0F FF 00 0E 00 00 00 00 23 28");
    EXPECT_EQ(HexOf(LocalLink::EncodeLocalCmd(3, 1, "\x01")), "00 03 00 01 0F FF 00 0B 00 00 01");
    EXPECT_EQ(HexOf(LocalLink::Int32BE(-1)), "FF FF FF FF");
    LocalLink::LocalCmd cmd;
    ASSERT_TRUE(LocalLink::DecodeLocalCmd(LocalLink::EncodeLocalCmd(4, 1, "abcdefgh"), cmd));
    EXPECT_EQ(cmd.big, 4);
    EXPECT_EQ(cmd.small, 1);
    EXPECT_EQ(cmd.payload, "abcdefgh");
    int32_t v = 0;
    EXPECT_TRUE(LocalLink::ReadInt32BE("\0\0\x23\x28"s, 0, v));
    EXPECT_EQ(v, 9000);
    // Three bytes are too few for a 32-bit number, so the read is refused.
    EXPECT_FALSE(LocalLink::ReadInt32BE("\0\0\x23"s, 0, v));
    std::string wrongLength = LocalLink::EncodeLocalCmd(9, 9, "1234");
    // The header still says 14 bytes while 13 are left.
    wrongLength.pop_back();
    EXPECT_FALSE(LocalLink::DecodeLocalCmd(wrongLength, cmd));
    std::string wrongMark = LocalLink::EncodeLocalCmd(9, 9, "");
    // Index 4 is the first byte of the mark.
    wrongMark[4] = 0;
    EXPECT_FALSE(LocalLink::DecodeLocalCmd(wrongMark, cmd));
    // Five bytes cannot even hold the ten-byte header.
    EXPECT_FALSE(LocalLink::DecodeLocalCmd("short", cmd));
}

}  // namespace

// ---- the slots' table-window steps and the reconnect reply -------------------------------------

namespace {

// A bare window record (no frame pictures) with the given numbers of controls, visible.
int16_t BareWindow(int pictures, int labels, int animations, int buttons = 0) {
    // The new record is taken to be the last one, so its number is the form count right after the
    // call. The buttons are added without being made visible.
    Mod_Form::CreateForm({}, 0);
    const int16_t n = Mod_Form::FormCount();
    auto& f = Mod_Form::Forms(n);
    for (int i = 0; i < pictures; ++i) f.Pictures.Grow().SetVisible(toolkit::kTrue);
    for (int i = 0; i < labels; ++i) f.Labels.Grow().SetVisible(toolkit::kTrue);
    for (int i = 0; i < animations; ++i) f.Animations.Grow().SetVisible(toolkit::kTrue);
    for (int i = 0; i < buttons; ++i) f.Buttons.Grow();
    f.DxForm().SetVisible(toolkit::kTrue);
    return n;
}

int g_finalCardClears = 0;

// What the table procedures were asked, as "name a,b,c" lines.
struct TableCalls {
    // Listens to both probes at once: everything the table procedures report, but only
    // PlaySoundNew and ResetTable from the message handlers. The lines stand in the order of the
    // calls.
    std::vector<std::string> lines;
    TableCalls() {
        Mod_Function::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& args) { Add(name, args); };
        Mod_RecMsg::Probe = [this](std::string_view name, const Mod_RecMsg::Fields& args) {
            if (name == "PlaySoundNew" || name == "ResetTable") Add(name, args);
        };
    }
    // Both hooks hold a pointer to this object and must go before it does.
    ~TableCalls() {
        Mod_Function::CallProbe = nullptr;
        Mod_RecMsg::Probe = nullptr;
    }
    void Add(std::string_view name, const std::vector<std::u16string>& args) {
        std::string line(name);
        for (size_t i = 0; i < args.size(); ++i) line += (i == 0 ? " " : ",") + platform::text::ToUtf8(args[i]);
        lines.push_back(line);
    }
    // Matches the start of a line: a bare name counts its calls with whatever arguments, and a
    // name with arguments narrows them down.
    size_t Count(std::string_view prefix) const {
        size_t n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace

// Runs the one-second slot against bare windows that have just enough controls for the numbers
// used: picture 6 and labels 4 and 5 of a seat panel, pictures 1 to 12 and animation 14 of the
// game window. The cases share these windows and one call list, so their order matters.
TEST_F(GameSession, OneSecondSlotEndsWhatItTimes) {
    Mod_Form::InitFormTable();
    auto& n = Mod_CreateForm::FormNames;
    n.SelfInfo = BareWindow(6, 5, 0);
    n.LeftPlayerInfo = BareWindow(6, 5, 0);
    n.FaceSelf = BareWindow(0, 0, 1);
    n.FaceLeft = BareWindow(0, 0, 1);
    n.GameInfo = BareWindow(12, 0, 14);
    n.jadePrize = BareWindow(5, 1, 0);
    n.Result = BareWindow(0, 0, 0, 1);
    n.JadeTask = BareWindow(0, 0, 0);
    Mod_Form::Forms(n.JadeTask).DxForm().SetVisible(toolkit::kFalse);
    TableRecords::MyTableInfo.Players[0].NickName = u"me";  // the left seat is empty
    // Three results in the history make the waiting one show up as ShowResultByindex 2.
    TableRecords::MyTableInfo.HistoryCount = 3;
    GameExports::Table ql;
    ql.ClearFinalCard = [] { ++g_finalCardClears; };
    GameExports::SetExports(ql);
    g_finalCardClears = 0;
    TableCalls calls;
    auto pic = [](int16_t form, int i) -> toolkit::UI_clsPicture& { return Mod_Form::Forms(form).Pictures(i); };
    auto anim = [](int16_t form, int i) -> toolkit::UI_clsAnimation& { return Mod_Form::Forms(form).Animations(i); };
    struct Case {
        // `arm` starts the thing with the given time stamp; `ended` tells whether everything that
        // belongs to it has been closed or cleared.
        const char* name;
        uint32_t limit;  // the thing ends once more than this has passed
        std::function<void(uint32_t start)> arm;
        std::function<bool()> ended;
    } cases[] = {
        {"own bubble", 3000, [&](uint32_t t) { pic(n.SelfInfo, 6).SetGoods_ID(static_cast<int32_t>(t)); },
         [&] {
             auto& l = Mod_Form::Forms(n.SelfInfo).Labels;
             return !pic(n.SelfInfo, 6).Visible() && pic(n.SelfInfo, 6).Goods_ID() == 0 && !l(4).Visible() && !l(5).Visible();
         }},
        {"own face", 4000, [&](uint32_t t) { eo::FaceShowTime[0] = t; },
         [&] {
             return !Mod_Form::Forms(n.FaceSelf).DxForm().Visible() && !anim(n.FaceSelf, 1).Visible() &&
                    anim(n.FaceSelf, 1).Pause() != 0 && eo::FaceShowTime[0] == 0;
         }},
        {"prize pool animation", 3000,
         [&](uint32_t t) {
             eo::PrizePoolShowTime = t;
             eo::PrizeRollFirstDigit = 10;
             for (int i = 1; i <= 12; ++i) anim(n.GameInfo, i).SetVisible(toolkit::kFalse);
         },
         [&] {
             // With the first digit at 10, the still pictures of all twelve places must be gone
             // and only the animations 10, 11 and 12 running; places 1 to 9 stay blank.
             bool digits = true;
             for (int i = 1; i <= 12; ++i)
                 digits = digits && !pic(n.GameInfo, i).Visible() && (anim(n.GameInfo, i).Visible() != 0) == (i >= 10);
             return digits && !anim(n.GameInfo, 14).Visible() && eo::PrizePoolShowTime == 0 && eo::PrizeRollStep == 1;
         }},
        {"jade reward, then the waiting result", 4000,
         [&](uint32_t t) {
             // The window keeps its start time as decimal text in its own tag; the "1" on the
             // result's button marks a result that waits for the reward to end.
             Mod_Form::Forms(n.jadePrize).DxForm().SetTag(platform::text::CStr(int64_t{t}));
             Mod_Form::Forms(n.Result).Buttons(0).SetTag(u"1");
         },
         [&] {
             return !Mod_Form::Forms(n.jadePrize).DxForm().Visible() && Mod_Form::Forms(n.jadePrize).DxForm().Tag().empty() &&
                    !pic(n.jadePrize, 2).Visible() && !pic(n.jadePrize, 5).Visible() && calls.Count("ShowResultByindex 2") == 1;
         }},
        {"jade reward after the result was closed: the result stays closed", 4000,
         [&](uint32_t t) {
             // The case before closed the window, so it is opened and stamped again. CloseResult
             // then has to withdraw the waiting mark: the count stays at the 1 left by that case.
             Mod_Form::Forms(n.jadePrize).DxForm().SetVisible(toolkit::kTrue);
             Mod_Form::Forms(n.jadePrize).DxForm().SetTag(platform::text::CStr(int64_t{t}));
             Mod_Form::Forms(n.Result).Buttons(0).SetTag(u"1");
             Mod_Function::CloseResult();
         },
         [&] {
             return !Mod_Form::Forms(n.jadePrize).DxForm().Visible() && calls.Count("ShowResultByindex 2") == 1 &&
                    !Mod_Form::Forms(n.Result).DxForm().Visible();
         }},
        {"face-up bottom cards, then the strip and the jade task", 2000,
         [&](uint32_t t) {
             eo::FinalCardTime = t;
             Mod_Form::Forms(n.JadeTask).DxForm().SetTag(u"2");
         },
         [&] {
             // One expiry has several effects: the cards are cleared through the export, the strip
             // is drawn once, and the task window, hidden until now, opens.
             return eo::FinalCardTime == 0 && g_finalCardClears == 1 && calls.Count("ShowLittlePai") == 1 &&
                    Mod_Form::Forms(n.JadeTask).DxForm().Visible();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t start = platform::sys::timeGetTime();
        c.arm(start);
        // Exactly the limit must not end it yet; the single millisecond added further down must.
        clock_.Advance(c.limit);
        // Makes the slot due whatever the time since its last run. Without this the second call, 1
        // ms after the first, would do nothing.
        eo::OneSecondsTick = 0;
        eo::OneSecondsTimer();
        EXPECT_FALSE(c.ended());
        clock_.Advance(1);
        eo::OneSecondsTick = 0;
        eo::OneSecondsTimer();
        EXPECT_TRUE(c.ended());
    }
    // Nobody sits on the left: its bubble stays; a hidden face keeps its stamp.
    EXPECT_TRUE(pic(n.LeftPlayerInfo, 6).Visible());
    Mod_Form::Forms(n.FaceLeft).DxForm().SetVisible(toolkit::kFalse);
    // Index 2 is the left seat. A stamp this old is long overdue, so it survives only because the
    // face window is hidden.
    eo::FaceShowTime[2] = 1;
    clock_.Advance(5000);
    eo::OneSecondsTick = 0;
    eo::OneSecondsTimer();
    EXPECT_EQ(eo::FaceShowTime[2], 1u);
    // A leave without its time never ends the program.
    Mod_Game::IsExiting = true;
    Mod_Game::ExitTime = 0;
    for (int i = 0; i < 5; ++i) Frame(1001);
    EXPECT_FALSE(eo::bExitLoop);
    GameExports::ResetExports();
}

// The first part pins the eight updaters and their order in one due slot. The second part shows
// that the alarm sound, once ordered, comes 1000 ms later and only once, even if the alarm was
// turned off in between.
TEST_F(GameSession, HundredMillisecondSlotRunsTheUpdatersAndSoundsTheAlarmOnce) {
    TableCalls calls;
    Frame(101);
    const std::vector<std::string> updaters = {"UpdateCallProgressBars", "UpdataSortTime", "SortPrizeFormControl",
                                               "UpdateStepTimer", "UpdateMainSort", "UpdatePrizePoll",
                                               "UpdateSortition", "UpdateSmokePrize"};
    std::vector<std::string> got(calls.lines.begin(), calls.lines.end());
    EXPECT_EQ(got, updaters);
    Frame(50);  // not due: nothing runs
    EXPECT_EQ(calls.lines.size(), updaters.size());
    // The counts below are for the alarm alone, so the first run's lines are dropped.
    calls.lines.clear();
    Mod_Form::InitFormTable();
    Mod_CreateForm::FormNames.SelfInfo = BareWindow(0, 0, 2);  // the alarm needs the seat panels
    Mod_CreateForm::FormNames.RightPlayerInfo = BareWindow(0, 0, 2);
    Mod_Function::SetPlayerAlarm(1, -1);
    Mod_Function::SetPlayerAlarm(1, 0);  // turned off again: the sound still comes
    const std::string alarm = "PlaySoundNew 1,2,\xe6\x8a\xa5\xe8\xad\xa6,0,-1,0,0,0,0,0";  // 报警 in seat 1's voice
    // 9 x 111 = 999 ms, each step long enough for the slot to run: one millisecond short of the
    // sound.
    for (int i = 0; i < 9; ++i) Frame(111);  // 999 ms
    EXPECT_EQ(calls.Count("PlaySoundNew"), 0u);
    clock_.Advance(1);  // exactly 1000 ms
    // Only 1 ms has passed since the last run, so the slot must be made due by hand to be tested
    // at exactly 1000 ms.
    eo::HundredMillisecondTick = 0;
    eo::HundredMillisecondTimer();
    EXPECT_EQ(calls.Count(alarm), 1u);
    // Another 2020 ms would be time enough for two repeats.
    for (int i = 0; i < 20; ++i) Frame(101);
    EXPECT_EQ(calls.Count("PlaySoundNew"), 1u);
    EXPECT_EQ(TableRecords::MyTableInfo.Players[1].AlarmOn, 0);
}

// Runs a plain login (ReLoginCount 0) and one after a reconnect (1) over the same table. Both
// clear the seats and the round's record marks and close an open report question; only the second
// resets the table and reports the reconnect.
TEST_F(GameSession, LoginAfterAReconnectKeepsTheTableAndClearsTheSeats) {
    Mod_Form::InitFormTable();
    Mod_CreateForm::FormNames.Main = BareWindow(0, 9, 0, 9);
    Mod_Form::Forms(Mod_CreateForm::FormNames.Main).Labels(9).Setcaption(u"30");  // own stock of goods 1
    const int16_t report = Mod_CreateForm::FormNames.ImpeachQuery = BareWindow(0, 0, 0, 2);  // the open report question
    TableInfo& t = TableRecords::MyTableInfo;
    // The user id set by StartSession, which makes seat 0 the player's own.
    t.Players[0].UserId = 42;
    // Values a login must wipe, so that the checks below cannot pass on a fresh table.
    for (PlayerInfo& p : t.Players) {
        p.OutCount = 3;
        p.AlarmOn = 1;
    }
    RoundRecord::ReportMade = RoundRecord::RoundEnded = RoundRecord::SeatsRefreshed = RoundRecord::RecordUploaded = 1;
    RoundRecord::RecordCount = 4;
    Mod_Game::ChipCount = 5;
    for (int reLogins : {0, 1}) {
        SCOPED_TRACE(reLogins);
        TableCalls calls;
        Mod_Game::ReLoginCount = static_cast<int16_t>(reLogins);
        // The first pass closed the question, so it is opened again for the second.
        Mod_Form::Forms(report).DxForm().SetVisible(toolkit::kTrue);
        Login(u"0");
        EXPECT_EQ(Mod_Form::Forms(report).DxForm().Visible(), 0);  // the question closed
        EXPECT_EQ(calls.Count("ResetTable"), static_cast<size_t>(reLogins));
        EXPECT_EQ(calls.Count("AddMsgToShowMessage 0,3,0,\xe9\x87\x8d\xe8\xbf\x9e\xe6\x88\x90\xe5\x8a\x9f\xef\xbc\x81"),
                  static_cast<size_t>(reLogins));  // 重连成功！
        // The reset after a lost connection clears the seats once more.
        EXPECT_EQ(calls.Count("SetTrusteeship"), 3u + 3u * static_cast<size_t>(reLogins));
        EXPECT_EQ(calls.Count("SetPlayerAlarm"), 3u + 3u * static_cast<size_t>(reLogins));
        EXPECT_EQ(calls.Count("CloseStepTimer"), 3u);
        EXPECT_EQ(calls.Count("ShowSmokePrize 0,0"), 1u);
        EXPECT_EQ(calls.Count("CleanUpFuPan"), 1u);
        // The question is closed as if its button 2 had been pressed.
        EXPECT_EQ(calls.Count("ImpeachQuery_ButtonClick " + std::to_string(report) + ",2"), 1u);
        EXPECT_EQ(Mod_Game::ReLoginCount, 0);
        for (const PlayerInfo& p : t.Players) {
            EXPECT_EQ(p.OutCount, -1);
            EXPECT_EQ(p.LastOutCount, -1);
            EXPECT_EQ(p.AlarmOn, 0);
        }
        EXPECT_EQ(RoundRecord::ReportMade + RoundRecord::RoundEnded + RoundRecord::SeatsRefreshed + RoundRecord::RecordUploaded, 0);
        EXPECT_EQ(RoundRecord::RecordCount, 0);
    }
}

// What a reply means when it answers a reconnect. Code 7 gives the place back. A refusal is tried
// once more if a different token is at hand, waits if none has come yet, and otherwise gives up.
TEST_F(GameSession, RefusedReconnectRetriesWithANewerTokenWaitsForOneOrGivesUp) {
    enum Outcome { kBack, kRetry, kWait, kGiveUp };
    struct Case {
        const char16_t* code;
        // Together with the two fields below this decides a refusal. "newer" on the first login
        // again is a retry, but on the second a failure; "tok3n" is the token just refused and no
        // help. A blank token, spaces included, means waiting as long as its time is 0; with a
        // time such as 7 the client gives up.
        int16_t reLogins;
        const char16_t* newToken;
        uint32_t newTokenTime;
        Outcome outcome;
        const char16_t* text;
        uint8_t reported = 1, written = 0;  // the round's report and its record
    } cases[] = {
        {u"7", 1, u"", 0, kBack, nullptr},
        {u"7", 1, u"", 0, kBack, nullptr, 1, 1},
        {u"7", 1, u"", 0, kBack, nullptr, 0, 0},
        {u"2", 1, u"newer", 0, kRetry, nullptr},
        {u"6", 1, u"   ", 0, kWait, nullptr},
        {u"3", 1, u"tok3n", 5, kGiveUp, u"\u91cd\u8fde \u8d26\u53f7\u6216\u5bc6\u7801\u9a8c\u8bc1\u5931\u8d25\uff01"},
        {u"1", 2, u"newer", 0, kGiveUp, u"\u91cd\u8fde \u767b\u9646\u5931\u8d25\uff01"},
        {u"9", 2, u"", 0, kGiveUp, u"\u91cd\u8fde \u767b\u9646\u5931\u8d25\uff01"},
        {u"5", 1, u"", 7, kGiveUp, u"\u91cd\u8fde \u8bf7\u6c42\u8fdb\u5165\u7684\u623f\u95f4\u4e0d\u5b58\u5728\uff01"},
    };
    TableInfo& t = TableRecords::MyTableInfo;
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.code) + " after " + std::to_string(c.reLogins));
        // Made anew for each case, so the counts below start at zero every time.
        TableCalls calls;
        Mod_Function::GameMsgText.clear();
        Mod_Function::GameMsgTag.clear();
        t.Token = u"tok3n";
        t.NewToken = c.newToken;
        Mod_Game::NewTokenTime = c.newTokenTime;
        Mod_Game::GetNewTokenTime = 0;
        Mod_Game::ReLoginCount = c.reLogins;
        Mod_Game::CheckConnect = false;
        Mod_Game::IsReconnecting = true;
        Mod_Game::IsInGame = true;
        // A value that giving up must replace with 0.
        Mod_Game::KeepAliveCurrTime = 5;
        RoundRecord::ReportMade = c.reported;
        RoundRecord::RecordUploaded = c.written;
        Login(c.code);
        EXPECT_EQ(Mod_Function::GameMsgText, c.text ? c.text : u"");
        EXPECT_EQ(Mod_Function::GameMsgTag, c.text ? u"\u91cd\u8fde\u767b\u9646\u5931\u8d25" : u"");
        // The watch on the connection goes on only where the session does: with the place back or
        // with a retry under way.
        EXPECT_EQ(Mod_Game::CheckConnect, c.outcome == kBack || c.outcome == kRetry);
        // A retry takes over the new token; every other outcome keeps the old one.
        EXPECT_EQ(t.Token, c.outcome == kRetry ? u"newer" : u"tok3n");
        EXPECT_EQ(Mod_Game::GetNewTokenTime, c.outcome == kWait ? platform::sys::timeGetTime() : 0u);
        EXPECT_EQ(calls.Count("ResetTable"), c.outcome == kBack ? 1u : 0u);
        // The place held: the record goes up when reported and not yet sent, else it is
        // deleted; a refusal leaves it for the next login.
        const bool writes = c.outcome == kBack && c.reported == 1 && c.written == 0;
        // Of the three code-7 cases only the one with a report made and no record sent yet
        // uploads; all three delete the record afterwards.
        EXPECT_EQ(calls.Count("WriteFuPan"), writes ? 1u : 0u);
        EXPECT_EQ(calls.Count("CleanUpFuPan"), c.outcome == kBack ? 1u : 0u);
        EXPECT_EQ(RoundRecord::ReportMade, c.outcome == kBack ? 0 : c.reported);
        if (c.outcome == kBack) {
            EXPECT_EQ(Mod_Game::ReLoginCount, 0);
            EXPECT_FALSE(Mod_Game::IsInGame);
            EXPECT_EQ(t.Players[2].PromptCount, -1);
            EXPECT_EQ(calls.Count("AddMsgToShowMessage 0,3,0,\xe9\x87\x8d\xe8\xbf\x9e\xe6\x88\x90\xe5\x8a\x9f\xef\xbc\x81\xef\xbc\x81"), 1u);
        }
        if (c.outcome == kGiveUp) {
            EXPECT_FALSE(Mod_Game::IsReconnecting);
            EXPECT_EQ(Mod_Game::KeepAliveCurrTime, 0u);
        }
        if (c.outcome == kWait) {
            // No token within 3000 ms: the slot gives up with the time.
            const uint32_t waited = Mod_Game::GetNewTokenTime;
            // This case has no connection at all. With both flags off, the frames below cannot
            // bring up a message about the lost connection before the wait runs out.
            Mod_Game::CheckConnect = false;
            Mod_Game::IsReconnecting = false;
            for (int i = 0; i < 40 && Mod_Function::GameMsgText.empty(); ++i) Frame(100);
            EXPECT_GE(platform::sys::timeGetTime() - waited, 3000u);
            EXPECT_LT(platform::sys::timeGetTime() - waited, 3200u);
            // Only the start is compared, since more text follows it.
            EXPECT_EQ(Mod_Function::GameMsgText.rfind(
                          u"\u91cd\u8fde\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u8fdb\u5165\u8bd5\u8bd5\uff01\uff01", 0),
                      0u);
            EXPECT_EQ(Mod_Function::GameMsgTag, kReconnectFailed);
            EXPECT_EQ(Mod_Game::GetNewTokenTime, 0u);
        }
    }
    // Only a place given back clears the report mark, so the later cases leave these globals set
    // for whatever test runs next.
    RoundRecord::ReportMade = RoundRecord::RecordUploaded = 0;
}
