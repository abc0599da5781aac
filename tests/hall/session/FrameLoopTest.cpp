// The frame loop's work slots on the test clock: their boundaries, leaving the hall, the
// keep-alive, reconnection after a lost hall connection, and a frame on a lost device.
#include "SessionFixture.h"

#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/MyInfo.h"
#include "client/FrameRest.h"
#include "client/mod_QuillonEx.h"
#include "platform/net/SocketWait.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace {

using namespace std::string_literals;
namespace eo = Mod_EngineOper;

uint32_t Now() { return platform::sys::timeGetTime(); }

TEST_F(HallSession, WorkSlotsRunOnlyAfterTheirFullPeriod) {
    int seconds = 0, tenths = 0;
    Services().UpdateRoomPrizePool = [&] { ++seconds; };
    Services().UpdateCheckPrize = [&] { ++tenths; };
    eo::SecondSlotTime = Now();
    eo::TenthSlotTime = Now();
    clock_->Advance(100);
    eo::HundredMillisecondTimer();
    EXPECT_EQ(tenths, 0);
    clock_->Advance(1);
    eo::HundredMillisecondTimer();
    EXPECT_EQ(tenths, 1);
    EXPECT_EQ(eo::TenthSlotTime, Now());
    clock_->Advance(899);
    eo::OneSecondsTimer();
    EXPECT_EQ(seconds, 0);
    clock_->Advance(1);
    eo::OneSecondsTimer();
    EXPECT_EQ(seconds, 1);
    const uint32_t ran = Now();
    EXPECT_EQ(eo::SecondSlotTime, ran);
}

TEST_F(HallSession, LeavingTheHallActsTwoSecondsAfterTheRequest) {
    for (int choice : {1, 2}) {
        eo::ExitRequested = false;
        Mod_Room::HallMode = true;
        windows_.loginVisible = false;
        Mod_Room::RoomExiting = true;
        Mod_Room::RoomExitTime = Now();
        eo::ExitChoice = static_cast<int16_t>(choice);
        clock_->Advance(1999);
        eo::SecondSlotTime = Now() - 5000;
        eo::OneSecondsTimer();
        EXPECT_TRUE(Mod_Room::RoomExiting);
        clock_->Advance(1);
        eo::SecondSlotTime = Now() - 5000;
        eo::OneSecondsTimer();
        EXPECT_FALSE(Mod_Room::RoomExiting);
        EXPECT_EQ(eo::ExitChoice, 0);
        if (choice == 1) {
            EXPECT_TRUE(eo::ExitRequested);
            EXPECT_TRUE(Mod_Room::HallMode);
        } else {
            EXPECT_FALSE(eo::ExitRequested);
            EXPECT_FALSE(Mod_Room::HallMode);
            EXPECT_TRUE(windows_.loginVisible);
            EXPECT_EQ(windows_.caption, u" Wendrel");
        }
    }
}

TEST_F(HallSession, KeepAliveGoesOutAfterMoreThanEightSecondsOfSilence) {
    LoggedIn();
    ASSERT_TRUE(peer_.WaitReceived(1));
    const uint32_t stamp = Mod_Room::KeepAliveCurrTime;
    clock_->Set(stamp + 8000);
    eo::TenthSlotTime = Now() - 1000;
    eo::HundredMillisecondTimer();
    EXPECT_EQ(Mod_Room::KeepAliveCurrTime, stamp);
    clock_->Advance(1);
    eo::TenthSlotTime = Now() - 1000;
    eo::HundredMillisecondTimer();
    EXPECT_EQ(Mod_Room::KeepAliveCurrTime, Now());
    ASSERT_TRUE(peer_.WaitReceived(2));
    EXPECT_EQ(peer_.Received()[1].header.cmdSType, 30);
    EXPECT_EQ(peer_.Received()[1].body, "\0"s);
}

TEST_F(HallSession, DroppedServerIsReconnectedAndLoggedInAgain) {
    LoggedIn();
    // A game runs; the re-login brings a new token, which the game is handed.
    RunGameProgram("qxgame39c");
    myinfo.gameExe = u"qxgame39c";
    const std::string renewed = "RENEW0123456789RENEW0123456789cd";
    peer_.On(10, 1, {PeerAction::SendFields(10, 1, "1;1;1;4;2;32;", {"0", "123456", renewed})});
    peer_.Push({PeerAction::Close()});
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() != 7; }));
    eo::TenthSlotTime = Now() - 1000;
    eo::HundredMillisecondTimer();
    EXPECT_FALSE(Mod_Room::HallOnline);
    EXPECT_TRUE(Mod_Room::HallReconnecting);
    EXPECT_EQ(eo::ReconnectTries, 1);  // the first attempt in the detecting run
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    clock_->Advance(101);
    eo::HundredMillisecondTimer();
    EXPECT_TRUE(Mod_Room::ReLoginSent);
    ASSERT_TRUE(PollUntil([&] { return Mod_Room::HallOnline; }));
    EXPECT_FALSE(Mod_Room::ReLoginSent);
    EXPECT_EQ(myinfo.token, platform::text::FromUtf8(renewed));
    const std::string told = GameDatagram(2000);
    ASSERT_EQ(told.size(), 42u);
    EXPECT_EQ(told.substr(0, 8), "\x00\x01\x00\x03\x0F\xFF\x00\x2A"s);
    EXPECT_EQ(told.substr(10), renewed);
    EXPECT_EQ(GameDatagram(), "");  // told once
    EXPECT_EQ(peer_.Connections(), 2);
    const auto got = peer_.Received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].header.cmdSType, 1);
    EXPECT_EQ(got[1].body, got[0].body);
}

TEST_F(HallSession, FailedReloginKeepsTheHallAndTellsTheUser) {
    LoggedIn();
    peer_.On(10, 1, {PeerAction::SendFields(10, 1, "1;1;8;x;", {"3", ""})});
    peer_.Push({PeerAction::Close()});
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() != 7; }));
    eo::TenthSlotTime = Now() - 1000;
    eo::HundredMillisecondTimer();
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    clock_->Advance(101);
    calls_.clear();
    eo::HundredMillisecondTimer();
    ASSERT_TRUE(PollUntil([&] { return calls_.size() >= 2; }));
    EXPECT_EQ(calls_[0], u"ShowRoomMsg:\u7528\u6237\u540d\u6216\u8005\u5bc6\u7801\u9519\u8bef");
    EXPECT_EQ(calls_[1], u"Tag:\u91cd\u8fde\u5931\u8d25");
    EXPECT_TRUE(Mod_Room::HallMode);
    EXPECT_TRUE(windows_.tips.empty());
}

TEST_F(HallSession, ReconnectionGivesUpAfterTwentyOneAttempts) {
    LoggedIn();
    calls_.clear();
    peer_.Stop();  // nothing listens any more
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() != 7; }));
    int attempts = 0;
    int16_t tries = 0;
    for (int run = 0; run < 500 && calls_.empty(); ++run) {
        eo::TenthSlotTime = Now() - 1000;
        eo::HundredMillisecondTimer();
        if (eo::ReconnectTries > tries) ++attempts;
        tries = eo::ReconnectTries;
        net_->Poll(1);
        clock_->Advance(500);
    }
    EXPECT_EQ(attempts, 21);
    const std::u16string text = u"\u91cd\u8fde\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u5927\u5385\u91cd\u65b0\u767b\u9646\u8bd5\u8bd5\uff01";
    EXPECT_EQ(calls_, (std::vector<std::u16string>{u"ShowRoomMsg:" + text, u"Tag:\u91cd\u8fde\u5931\u8d25"}));
    EXPECT_FALSE(Mod_Room::HallReconnecting);
    EXPECT_FALSE(Mod_Room::HallOnline);
}

TEST_F(HallSession, LostDeviceFrameRunsTheSlotsButNoInterface) {
    int seconds = 0;
    Services().UpdateRoomPrizePool = [&] { ++seconds; };
    Mod_Room::HallMode = true;
    eo::SecondSlotTime = Now() - 5000;
    const uint32_t start = Now();
    eo::HallFrame();  // no device has been made: the frame counts as lost
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(uiRenders_, 0);
    EXPECT_GE(static_cast<int32_t>(Now() - start), 25);  // the frame budget still ran
}

TEST_F(HallSession, LoginWindowPassKeepsTheRegistrationConnectionAlive) {
    StartPeer();
    Mod_Room::HallServerIp = u"127.0.0.1";
    Mod_Room::HallServerPort = peer_.Port();
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    Mod_Room::RegistPending = 1;
    Mod_Room::RegistTries = 1;
    Mod_Room::RegistTryTime = Now();
    Mod_Room::KeepAliveCurrTime = Now();
    ASSERT_TRUE(PollUntil([&] {
        eo::LoginWindowPass();
        return Mod_Room::RegistConnected;
    }));
    EXPECT_EQ(windows_.submitPicture, 401);
    EXPECT_TRUE(windows_.submitEnabled);
    clock_->Advance(8001);
    eo::LoginWindowPass();
    ASSERT_TRUE(peer_.WaitReceived(1));
    EXPECT_EQ(peer_.Received()[0].header.cmdSType, 30);
}

// A login-window pass with nothing pending sleeps on the window layer for a window message or
// the hall connection's input instead of coming round again at once: at rest up to the rest
// wait, never past the registration connection's keep-alive, and at most one frame while a
// registration's connect is pending or the connection is not settled; with a message pending it
// does not wait.
TEST_F(HallSession, LoginWindowPassSleepsUntilInputOrItsNextDuty) {
    StartPeer();
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    std::vector<std::pair<uint32_t, std::vector<int>>> waits;
    eo::SetInputWait([&](uint32_t ms, const std::vector<int>& fds) { waits.emplace_back(ms, fds); });
    eo::LoginWindowPass();  // outside the program's loop: one frame
    qxclient::EnableFrameRest(true);
    eo::LoginWindowPass();
    platform::window::PostMessage(0, platform::window::WM_APP, 0, 0);
    eo::LoginWindowPass();
    eo::SetInputWait(nullptr);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].first, eo::kLoginPassWaitMs);
    EXPECT_EQ(waits[1].first, eo::kLoginRestWaitMs);
    EXPECT_EQ(waits[0].second, std::vector<int>{net_->Winsock2().Descriptor()});

    const struct {
        const char* what;
        int32_t keepAliveAgo;  // -1: none sent
        int16_t registPending;
        bool registConnected;  // the registration's connection, which the pass keeps alive
        uint32_t wait;
    } cases[] = {
        {"at rest, no keep-alive yet", -1, 0, true, eo::kLoginRestWaitMs},
        {"keep-alive due in 101 ms", 7900, 0, true, 101},
        {"keep-alive overdue", 9000, 0, true, 0},
        {"a registration's connect pending", -1, 1, false, eo::kLoginPassWaitMs},
        {"a connection the hall left, its last request long ago", 60000, 0, false, eo::kLoginRestWaitMs},
    };
    for (const auto& c : cases) {
        Mod_Room::KeepAliveCurrTime = c.keepAliveAgo < 0 ? 0 : Now() - static_cast<uint32_t>(c.keepAliveAgo);
        Mod_Room::RegistPending = c.registPending;
        Mod_Room::RegistConnected = c.registConnected;
        EXPECT_EQ(eo::LoginPassWaitMs(), c.wait) << c.what;
    }
    Mod_Room::RegistPending = 0;
    Mod_Room::RegistConnected = false;
    Mod_Room::KeepAliveCurrTime = 0;
    // A connection the server ended, in order or with a reset, has nothing more to raise.
    for (const bool reset : {false, true}) {
        const int connections = peer_.Connections();
        net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
        ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
        ASSERT_TRUE(peer_.WaitConnections(connections + 1)) << "the peer took no new connection";
        peer_.Push({reset ? PeerAction::Reset() : PeerAction::Close()});
        const int16_t ended = reset ? 9 : 8;
        ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == ended; }))
            << "the connection's state is " << net_->GetConnectState() << ", not " << ended;
        EXPECT_EQ(eo::LoginPassWaitMs(), eo::kLoginRestWaitMs) << (reset ? "reset" : "closed");
    }
    // A connection that is not settled (refused, or still connecting) is looked at every frame.
    net_->Disconnect();
    net_->ConnectEx(u"127.0.0.1", 1, 0);
    EXPECT_EQ(eo::LoginPassWaitMs(), eo::kLoginPassWaitMs);
    qxclient::EnableFrameRest(false);
}

// A hall frame at rest sleeps at most a rest period and never past its one-second slot; with
// the hall window minimised (a game it started runs in front) or not yet shown (the login window
// in front, the login under way or come to nothing) nothing it draws is seen and the frame
// sleeps until the one-second slot or the keep-alive, unless the 100 ms slot or the login has
// work that steps on its own. A connection the server ended, closed or reset, lets the frame rest
// unless the hall watches it (a session, whose loss starts the reconnection) or re-opens it (the
// login tries).
TEST_F(HallSession, AMinimisedHallSleepsUntilItsNextDuty) {
    LoggedIn();
    platform::window::CreateParams p;
    p.title = u"hall";
    Mod_Game::MainWindow = platform::window::CreateWindow(p);
    ASSERT_NE(Mod_Game::MainWindow, 0);
    enum Hall { kShown, kMinimised, kNotShown };
    const int shows[] = {platform::window::SW_RESTORE, platform::window::SW_MINIMIZE, platform::window::SW_HIDE};
    // How the connection stands: open, or ended by the server in order or with a reset, the
    // reset read by the socket's poll or met by a request going out.
    enum Ending { kOpen, kClosed, kReset, kResetUnderARequest };
    const struct {
        const char* what;
        Hall hall;
        bool online, reconnecting, loginTries;
        Ending ending;
        int32_t keepAliveAgo;
        eo::HallRest rest;
    } cases[] = {
        {"shown", kShown, true, false, false, kOpen, 2000, {700, qxclient::kRestFramePeriodMs, true}},
        {"minimised", kMinimised, true, false, false, kOpen, 2000, {700, 700, true}},
        {"minimised, the keep-alive due in 101 ms", kMinimised, true, false, false, kOpen, 7900, {101, 700, true}},
        {"minimised, reconnecting", kMinimised, true, true, false, kOpen, 2000,
         {700, qxclient::kRestFramePeriodMs, true}},
        {"not yet shown, the login's reply awaited", kNotShown, false, false, false, kOpen, 2000, {700, 700, true}},
        {"not yet shown, a new press's login tries under way", kNotShown, false, false, true, kOpen, 2000,
         {700, qxclient::kRestFramePeriodMs, true}},
        {"not yet shown, the server ended the connection on the login request", kNotShown, false, false, false,
         kClosed, 2000, {700, 700, true}},
        {"not yet shown, the connection ended, a new press's login tries under way", kNotShown, false, false, true,
         kClosed, 2000, {700, qxclient::kRestFramePeriodMs, false}},
        {"shown, in the hall, the server ended the connection", kShown, true, false, false, kClosed, 2000,
         {700, qxclient::kRestFramePeriodMs, false}},
        {"not yet shown, the server reset the connection on the login request", kNotShown, false, false, false,
         kReset, 2000, {700, 700, true}},
        {"not yet shown, the connection reset, a new press's login tries under way", kNotShown, false, false, true,
         kReset, 2000, {700, qxclient::kRestFramePeriodMs, false}},
        {"minimised, reconnecting after a reset", kMinimised, false, true, false, kReset, 2000,
         {700, qxclient::kRestFramePeriodMs, false}},
        {"shown, in the hall, the server reset the connection", kShown, true, false, false, kReset, 2000,
         {700, qxclient::kRestFramePeriodMs, false}},
        {"not yet shown, the server reset the connection as a request went out", kNotShown, false, false, false,
         kResetUnderARequest, 2000, {700, 700, true}},
    };
    platform::window::ShowWindow(Mod_Game::MainWindow, platform::window::SW_SHOW);
    Ending now = kOpen;
    for (const auto& c : cases) {
        if (c.ending != now && now != kOpen) {
            const int connections = peer_.Connections();
            net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
            ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; })) << c.what;
            ASSERT_TRUE(peer_.WaitConnections(connections + 1)) << c.what << ": the peer took no new connection";
        }
        if (c.ending != now && c.ending != kOpen) {
            peer_.Push({c.ending == kClosed ? PeerAction::Close() : PeerAction::Reset()});
            if (c.ending == kResetUnderARequest) {
                // The reset has come, not yet read, when the keep-alive goes out; the next frame's
                // poll raises the failed send's error event.
                platform::net::SocketWait arrival;
                ASSERT_TRUE(arrival.Wait({net_->Winsock2().Descriptor()}, 5000)) << c.what << ": no reset came";
                Mod_Room::SendRoomKeepAlive(0);
                net_->Poll(0);
            }
            const int16_t ended = c.ending == kClosed ? 8 : 9;
            ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == ended; }))
                << c.what << ": the connection's state is " << net_->GetConnectState() << ", not " << ended;
        }
        now = c.ending;
        platform::window::ShowWindow(Mod_Game::MainWindow, shows[c.hall]);
        Mod_Room::HallOnline = c.online;
        Mod_Room::HallReconnecting = c.reconnecting;
        Mod_Room::LoginPending = c.loginTries ? -1 : 0;
        Mod_Room::KeepAliveCurrTime = Now() - static_cast<uint32_t>(c.keepAliveAgo);
        eo::SecondSlotTime = Now() - 301;
        eo::TenthSlotTime = Now() - 101;
        const eo::HallRest rest = eo::HallFrameRest();
        EXPECT_EQ(rest.dutyInMs, c.rest.dutyInMs) << c.what;
        EXPECT_EQ(rest.periodMs, c.rest.periodMs) << c.what;
        EXPECT_EQ(rest.settled, c.rest.settled) << c.what;
    }
    Mod_Room::HallOnline = false;
    Mod_Room::HallReconnecting = false;
    Mod_Room::LoginPending = 0;
    platform::window::DestroyWindow(Mod_Game::MainWindow);
    Mod_Game::MainWindow = 0;
}

// Every packet the hall sends over the connection carries the next sequence number: the login
// 0, then the server's number plus one from its login reply on (also for the room request that
// the reply's handler sends, as the hall's first category does when it names a server room),
// counting up without a gap through two minutes of keep-alives against a server that sends
// nothing more: the keep-alive that meets the silence alarm is not sent and takes no number.
// The hall frame's budget sleeps to the frame's end in one wait: the engine clock is read before
// and after it, not every millisecond in between.
TEST_F(HallSession, FrameBudgetSleepsToTheFramesEndInOneWait) {
    static int reads = 0;
    mod_QuillonEx::QuillonExportTable table = mod_QuillonEx::Exports();
    table.GetEngineTime = [] {
        ++reads;
        return static_cast<double>(platform::sys::timeGetTime());
    };
    mod_QuillonEx::SetExports(table);
    const struct {
        uint32_t work, end;
        int reads;
    } cases[] = {{3, 25, 2}, {24, 25, 2}, {25, 25, 1}, {40, 40, 1}};
    for (const auto& c : cases) {
        const uint32_t start = Now();
        clock_->Advance(c.work);
        reads = 0;
        eo::LimitFPS(static_cast<int32_t>(start));
        EXPECT_EQ(Now() - start, c.end) << c.work;
        EXPECT_EQ(reads, c.reads) << c.work;
    }
}

TEST_F(HallSession, EveryPacketSentCarriesTheNextSequenceNumberThroughTwoMinutes) {
    StartPeer();
    peer_.SetNextOrderNum(500);
    peer_.On(10, 1, {PeerAction::SendFields(10, 1, "1;1;1;4;2;32;", {"0", "123456", "TOKEN0123456789TOKEN0123456789ab"})});
    Services().Room_ButtonClick = [](int16_t) { Mod_Room::SendRoomEnter(7); };
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([&] { return Mod_Room::HallOnline; }));
    const uint32_t login = Now();
    for (uint32_t t = 101; t <= 120000; t += 101) {
        clock_->Set(login + t);
        eo::HundredMillisecondTimer();
        if (t / 101 == 300) Mod_Room::SendRoomEnter(8);  // the user enters a room after half a minute
        net_->Poll(0);
    }
    Mod_Room::SendRoomEnter(9);  // the last packet
    auto last = [&] {
        const std::vector<PeerPacket> got = peer_.Received();
        return !got.empty() && got.back().header.cmdSType == 4 && got.back().body == "\x09\0\0\0"s;
    };
    qxtest::StepUntil(last, [&] { peer_.WaitReceived(peer_.Received().size() + 1, 10); });
    ASSERT_TRUE(last());

    const std::vector<PeerPacket> got = peer_.Received();
    std::vector<int> order, expected;
    int keepAlives = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        order.push_back(got[i].header.orderNum);
        expected.push_back(i == 0 ? 0 : 500 + static_cast<int>(i));
        keepAlives += got[i].header.cmdSType == 30;
    }
    EXPECT_EQ(order, expected);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[1].header.cmdSType, 4);
    EXPECT_GE(keepAlives, 12) << "two minutes of keep-alives, one of them met by the silence alarm";
}

}  // namespace
