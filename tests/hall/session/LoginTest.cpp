// The login: the account rule, the login request's bytes, the connection loop against a server
// that never answers, the login reply's results, the forced logout and leaving the hall.
#include "SessionFixture.h"

#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Room.h"
#include "hall/MyInfo.h"
#include "platform/net/TcpListener.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace {

using namespace std::string_literals;

// Lengths 6 to 16 pass and 5 and 17 fail: "a12345" has 6 characters, "abcdefghijklmnop" has 16.
// The first character must be a letter, so "1abcde" and "_abcde" are refused although digits and
// the underscore are allowed further on. "sys_email" is refused only in this spelling; with a
// capital S it passes, so the comparison minds the case.
TEST(HallAccountRule, AcceptsOnlyLetterFirstNamesOfTheAlphabet) {
    const struct {
        std::u16string account;
        bool ok;
    } cases[] = {
        {u"abcde", false},           {u"abcdefghijklmnopq", false}, {u"1abcde", false},
        {u"_abcde", false},          {u"sys_email", false},         {u"abc de", false},
        {u"abc-de", false},          {u"abc\u4e2d\u6587", false},   {u"", false},
        {u"a12345", true},           {u"a_b_c1", true},             {u"Sys_email", true},
        {u"abcdefghijklmnop", true},
    };
    for (const auto& c : cases) EXPECT_EQ(Mod_Room::check_id(c.account), c.ok) << std::string(c.account.begin(), c.account.end());
    // The alphabet is numbered in one run: capitals from 1, small letters up to 52, digits from
    // 53, the underscore last at 63. That leaves 53 to 62 for the ten digits. A character outside
    // the alphabet gives -1.
    EXPECT_EQ(Mod_Room::all_char('A'), 1);
    EXPECT_EQ(Mod_Room::all_char('z'), 52);
    EXPECT_EQ(Mod_Room::all_char('0'), 53);
    EXPECT_EQ(Mod_Room::all_char('_'), 63);
    EXPECT_EQ(Mod_Room::all_char('-'), -1);
}

TEST_F(HallSession, LoginRequestCarriesTheDoubleDigestAndTheMachineCode) {
    windows_.userPwd = u"123456";
    StartPeer();
    LoginThroughPeer();
    // Checked with ASSERT because the next line indexes the first packet, which must exist.
    ASSERT_TRUE(peer_.WaitReceived(1));
    const PeerPacket p = peer_.Received()[0];
    EXPECT_EQ(p.header.cmdBType, 10);
    EXPECT_EQ(p.header.cmdSType, 1);
    // The body is 82 bytes: two bytes of 1, the account in a field of 16 (six letters, a zero,
    // nine spaces), 32 characters of password digest and 32 of machine code. The literal is split
    // after the second \x01 because the "abcdef" that follows would otherwise be read as part of
    // the hexadecimal escape. The s suffix applies to the whole joined literal and keeps the zero
    // byte from ending it.
    EXPECT_EQ(p.body, "\x01\x01" "abcdef\0"s "         " "14e1b600b1fd579f47433b88e8d85291"
                      "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(myinfo.account, u"abcdef");
    EXPECT_TRUE(windows_.inputEnabled);  // unlocked while the reply is awaited
    // Locking the form loads picture 303 and unlocking it loads 301, so this order shows one lock
    // followed by one unlock.
    EXPECT_EQ(windows_.pictures, (std::vector<int>{303, 301}));
    EXPECT_EQ(windows_.registTag, u"1");
}

TEST_F(HallSession, RemarkNumberSelectsTheLoginWithRemark) {
    StartPeer();
    // A remark number other than the default changes the request from subtype 1 to 21.
    myinfo.remarkSeq = 7;
    LoginThroughPeer();
    ASSERT_TRUE(peer_.WaitReceived(1));
    const PeerPacket p = peer_.Received()[0];
    EXPECT_EQ(p.header.cmdSType, 21);
    // The 82 bytes of the plain login plus four for the remark number, low byte first. The size is
    // asserted because substr(82) throws on a shorter body.
    ASSERT_EQ(p.body.size(), 86u);
    EXPECT_EQ(p.body.substr(82), "\x07\0\0\0"s);
}

TEST_F(HallSession, UnreachableServerGetsElevenAttemptsThenTheTip) {
    platform::net::TcpListener gone;
    // Port 0 lets the system choose a free port. The number has to be read before Close, and it
    // then belongs to nobody.
    ASSERT_TRUE(gone.Listen(0));
    Mod_Room::ServerPort = gone.Port();
    gone.Close();  // nothing listens there any more: every attempt is refused

    Mod_Room::BeginLoginRoom();
    // The list starts with the attempt made by BeginLoginRoom itself, so the eleven entries are
    // that one and ten retries.
    std::vector<uint32_t> attempts{platform::sys::timeGetTime()};
    int16_t tries = Mod_Room::LoginTries;
    // The frame limit only keeps a broken loop from running for ever: 2000 frames of 25 ms are 50
    // seconds on the test clock, while ten retries a little over a second apart need far less.
    for (int frame = 0; frame < 2000 && Mod_Room::LoginPending != 0; ++frame) {
        clock_->Advance(25);
        net_->Poll(0);
        Mod_Room::ConnectRoom();
        // A rise of LoginTries across the call is how a new attempt is recognised.
        if (Mod_Room::LoginTries > tries) attempts.push_back(platform::sys::timeGetTime());
        if (Mod_Room::LoginPending != 0) tries = Mod_Room::LoginTries;
    }
    ASSERT_EQ(attempts.size(), 11u);
    // The gap must be more than 1000 ms, so with frames of 25 ms a retry comes 1025 ms after the
    // last one at the earliest. The unsigned difference is taken first, which stays right even if
    // the clock wraps between two attempts.
    for (size_t i = 1; i < attempts.size(); ++i) EXPECT_GT(static_cast<int32_t>(attempts[i] - attempts[i - 1]), 1000);
    ASSERT_EQ(windows_.tips.size(), 1u);
    EXPECT_EQ(windows_.tips[0].first, u"\u5927\u5385\u6682\u65f6\u65e0\u6cd5\u767b\u9646\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01");
    EXPECT_EQ(windows_.tips[0].second, 1);
    EXPECT_TRUE(windows_.inputEnabled);
}

TEST_F(HallSession, SuccessfulLoginFillsTheRecordAndShowsTheHall) {
    LoggedIn();
    EXPECT_EQ(myinfo.userId, 123456);
    EXPECT_EQ(myinfo.token, u"TOKEN0123456789TOKEN0123456789ab");
    EXPECT_EQ(Mod_Room::ClientState, 2);
    EXPECT_FALSE(windows_.loginVisible);
    // The whole list is compared, so an additional call or a different order fails as well.
    EXPECT_EQ(calls_, (std::vector<std::u16string>{u"Caption: Wendrel", u"ShowRoom", u"Room_ButtonClick:1",
                                                   u"PlaySound:\u80cc\u666f:1"}));
    const std::string ini = ReadFile(dir_ / "userinfo.ini");
    EXPECT_NE(ini.find("username1=abcdef"), std::string::npos) << ini;
}

// A user id past 32 bits fails on its own: the token beside it is kept and the hall opens.
TEST_F(HallSession, AUserIdPastThirtyTwoBitsKeepsTheToken) {
    std::vector<std::string> traps;
    platform::sys::SetTrapSink([&](const std::string& proc, const std::string& module, int number, const std::string&) {
        traps.push_back(proc + "/" + module + "/" + std::to_string(number));
    });
    StartPeer();
    // A value set beforehand tells "left alone" from "set to zero" when the id cannot be stored.
    myinfo.userId = 77;
    // Result 0, user id 2^31 (four bytes, low first), the token.
    peer_.On(10, 1, {PeerAction::Send(10, 1, "\0\0\0\0\x80"s + "TOKEN0123456789TOKEN0123456789ab")});
    LoginThroughPeer();
    ASSERT_TRUE(PollUntil([&] { return Mod_Room::HallOnline; }));
    platform::sys::SetTrapSink(nullptr);
    EXPECT_EQ(myinfo.token, u"TOKEN0123456789TOKEN0123456789ab");
    // 2^31 is 2147483648, one more than the largest signed 32-bit number, so the assignment fails
    // and the earlier id remains.
    EXPECT_EQ(myinfo.userId, 77);
    EXPECT_EQ(traps, (std::vector<std::string>{"RoomLogin/Mod_Room/6"}));
    EXPECT_EQ(Mod_Room::ClientState, 2);
}

TEST_F(HallSession, FailedLoginResultsShowTheirTipAndReturnToTheLoginWindow) {
    const struct {
        std::string result, text;
        std::u16string tip;
    } cases[] = {
        {"1", "", u"\u767b\u9646\u5931\u8d25\uff0c\u670d\u52a1\u5668\u4eba\u6ee1"},
        {"2", "", u"\u767b\u9646\u5931\u8d25\uff0c\u670d\u52a1\u5668\u5fd9"},
        {"3", "", u"\u7528\u6237\u540d\u6216\u8005\u5bc6\u7801\u9519\u8bef"},
        {"4", "", u"\u767b\u9646\u5931\u8d25\uff0c\u7528\u6237\u5df2\u767b\u9646"},
        {"5", "", u"\u767b\u9646\u5931\u8d25\uff0c\u60a8\u7684\u8d26\u53f7\u88ab\u5c01"},
        {"7", "", u"\u5927\u5385\u6682\u65f6\u65e0\u6cd5\u767b\u9646\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01"},
        {"99", "\xe7\xbb\xb4\xe6\x8a\xa4\xe4\xb8\xad", u"\u7ef4\u62a4\u4e2d"},  // the server's own text
    };
    StartPeer();
    LoginThroughPeer();
    // Counts the requests the server has had; the login above was the first. Each case adds one,
    // so the first case waits for 2 and the seventh for 8.
    int received = 1;
    for (const auto& c : cases) {
        // Without this the wait below would end at once on the tip of the previous case.
        windows_.tips.clear();
        // Set by hand so that the reply can be seen to clear it.
        Mod_Room::HallMode = true;
        peer_.Push({PeerAction::SendFields(10, 1, "1;1;8;x;", {c.result, platform::text::Utf8ToGbk(c.text)})});
        ASSERT_TRUE(PollUntil([&] { return !windows_.tips.empty(); })) << c.result;
        EXPECT_EQ(windows_.tips[0].first, c.tip) << c.result;
        EXPECT_FALSE(Mod_Room::HallMode);
        EXPECT_TRUE(windows_.caretAtEnd);
        EXPECT_EQ(Mod_Room::ClientState, 0);
        // The next press sends again on the open connection.
        Mod_Room::BeginLoginRoom();
        // ConnectRoom has to be called on every turn, as the frame loop would do; LoginPending
        // falls to 0 once the request is out.
        ASSERT_TRUE(PollUntil([&] {
            Mod_Room::ConnectRoom();
            return Mod_Room::LoginPending == 0;
        }));
        ASSERT_TRUE(peer_.WaitReceived(++received));
    }
    EXPECT_EQ(peer_.Connections(), 1);
}

TEST_F(HallSession, PushedOutWithAGameRunningTellsTheGameFirstAndStaysOffline) {
    LoggedIn();
    RunGameProgram("qxgame39a");
    myinfo.gameExe = u"qxgame39a";
    std::string datagramAtNotice;
    // The hook looks for the game's datagram at the moment the notice appears, which proves the
    // order of the two and not just that both happened.
    Services().ShowRoomMsg = [&](const std::u16string& t) {
        datagramAtNotice = GameDatagram();
        calls_.push_back(u"ShowRoomMsg:" + t);
    };
    calls_.clear();
    peer_.Push({PeerAction::SendFields(10, 2, "1;1;8;x;", {"1", ""})});
    ASSERT_TRUE(PollUntil([&] { return !calls_.empty(); }));
    // Eleven bytes, the last one being the flag: 2 here, 3 when the server gives its own reason.
    EXPECT_EQ(datagramAtNotice, "\x00\x03\x00\x01\x0F\xFF\x00\x0B\x00\x00\x02"s);
    EXPECT_EQ(calls_, (std::vector<std::u16string>{u"ShowRoomMsg:\u60a8\u7684\u8d26\u53f7\u5728\u5176\u5b83\u5730\u65b9\u767b\u9646\u4e86\uff01",
                                                   u"Tag:\u88ab\u6324\u4e0b\u7ebf"}));
    EXPECT_FALSE(Mod_Room::HallOnline);
    EXPECT_EQ(Mod_Room::KeepAliveCurrTime, 0u);
    // No reconnection follows: the 100 ms slot finds nothing to do.
    for (int i = 0; i < 30; ++i) {
        clock_->Advance(1000);
        Mod_EngineOper::HundredMillisecondTimer();
    }
    EXPECT_FALSE(Mod_Room::HallReconnecting);
    EXPECT_EQ(peer_.Connections(), 1);
}

// The server's own reason (99): the notice shows its text unchanged, the running game is told
// right after it (flag 3, with the text), and the hall stays offline.
TEST_F(HallSession, ForcedLogoutWithTheServersReasonTellsTheGameAfterTheNotice) {
    const std::u16string reason = u"\u7cfb\u7edf\u7ef4\u62a4\uff0c\u8bf7\u7a0d\u540e\u767b\u9646";  // 系统维护，请稍后登陆
    LoggedIn();
    RunGameProgram("qxgame39b");
    myinfo.gameExe = u"qxgame39b";
    // Starts as "none" so that an empty string afterwards proves the hook ran and found no
    // datagram yet.
    std::string datagramAtNotice = "none";
    Services().ShowRoomMsg = [&](const std::u16string& t) {
        datagramAtNotice = GameDatagram();
        calls_.push_back(u"ShowRoomMsg:" + t);
    };
    calls_.clear();
    peer_.Push({PeerAction::SendFields(10, 2, "1;1;8;x;", {"99", platform::text::ToGbk(reason)})});
    ASSERT_TRUE(PollUntil([&] { return calls_.size() >= 2; }));
    EXPECT_EQ(datagramAtNotice, "");
    EXPECT_EQ(calls_, (std::vector<std::u16string>{u"ShowRoomMsg:" + reason, u"Tag:\u88ab\u6324\u4e0b\u7ebf"}));
    const std::string told = GameDatagram(2000);
    const std::string text = platform::text::ToGbk(reason);
    // Guards the indexing below: eleven bytes up to and including the flag, then the text in GBK.
    ASSERT_GE(told.size(), 11 + text.size());
    EXPECT_EQ(told.substr(0, 6), "\x00\x03\x00\x01\x0F\xFF"s);
    EXPECT_EQ(told[10], '\x03');
    EXPECT_EQ(told.substr(11, text.size()), text);
    EXPECT_FALSE(Mod_Room::HallOnline);
    EXPECT_FALSE(Mod_Room::HallReconnecting);
    EXPECT_EQ(Mod_Room::KeepAliveCurrTime, 0u);
    EXPECT_NE(net_->GetConnectState(), 7);
}

TEST_F(HallSession, OtherForcedLogoutResultsChangeNothing) {
    LoggedIn();
    calls_.clear();
    // Result 2 has no visible effect to wait for, so a second packet that does show a notice
    // follows it. Once "x" has arrived the first packet has been handled, and anything it had
    // caused would stand before "x" in the list.
    peer_.Push({PeerAction::SendFields(10, 2, "1;1;8;x;", {"2", ""}), PeerAction::Send(10, 23, "x")});
    ASSERT_TRUE(PollUntil([&] { return !calls_.empty(); }));
    EXPECT_EQ(calls_, (std::vector<std::u16string>{u"ShowRoomMsg:x"}));
    EXPECT_TRUE(Mod_Room::HallOnline);
}

TEST_F(HallSession, LeavingTwiceSendsOneExitRequest) {
    LoggedIn();
    Mod_Room::ExitRoom();
    Mod_Room::ExitRoom();
    Mod_Room::SendRoomKeepAlive(0);  // a marker after whatever the exits sent
    ASSERT_TRUE(peer_.WaitReceived(3));
    const auto got = peer_.Received();
    // Login, one exit, then the marker. A second exit request would take the third place, and the
    // subtype check for 30 would fail.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].header.cmdSType, 2);
    EXPECT_EQ(got[1].body, "TOKEN0123456789TOKEN0123456789ab");
    EXPECT_EQ(got[2].header.cmdSType, 30);
}

TEST_F(HallSession, ExitLoginEndsTheLoop) {
    Mod_Room::ExitLogin();
    // GameLoop depends on this flag to return; without it the test would not come back from the
    // call below.
    EXPECT_TRUE(Mod_EngineOper::ExitRequested);
    Mod_EngineOper::GameLoop();  // returns at once
    EXPECT_EQ(windows_.loginTag, u"1");
}

}  // namespace

namespace {

TEST_F(HallSession, LockPictureIsLoadedOnceForTwoLocks) {
    Mod_Room::LockLoginForm();
    Mod_Room::LockLoginForm();
    // The second lock changes nothing because the form is locked already; the same holds for the
    // second unlock.
    EXPECT_EQ(windows_.pictures, (std::vector<int>{303}));
    EXPECT_FALSE(windows_.inputEnabled);
    Mod_Room::UnLockLoginForm();
    Mod_Room::UnLockLoginForm();
    EXPECT_EQ(windows_.pictures, (std::vector<int>{303, 301}));
    EXPECT_TRUE(windows_.inputEnabled);
}

TEST_F(HallSession, RegistrationConnectionGivesUpAfterTenRetries) {
    platform::net::TcpListener gone;
    ASSERT_TRUE(gone.Listen(0));
    Mod_Room::HallServerIp = u"127.0.0.1";
    Mod_Room::HallServerPort = gone.Port();
    gone.Close();
    windows_.registVisible = true;
    // The first connection is opened here and the registration state set to match it, with one try
    // already counted, so that RegistConnectRoom only has the retries left to do.
    net_->ConnectEx(Mod_Room::HallServerIp, Mod_Room::HallServerPort, 0);
    Mod_Room::RegistPending = 1;
    Mod_Room::RegistTries = 1;
    Mod_Room::RegistTryTime = platform::sys::timeGetTime();
    int attempts = 1;
    for (int i = 0; i < 200 && Mod_Room::RegistPending != 0; ++i) {
        clock_->Advance(300);
        net_->Poll(0);
        // Read before the call, since RegistConnectRoom raises the counter itself when it tries
        // again.
        int16_t before = Mod_Room::RegistTries;
        Mod_Room::RegistConnectRoom();
        if (Mod_Room::RegistTries > before) ++attempts;
    }
    // The connection opened by the test plus ten retries.
    EXPECT_EQ(attempts, 11);
    ASSERT_EQ(windows_.tips.size(), 1u);
    EXPECT_EQ(windows_.tips[0].first, u"\u6682\u65f6\u65e0\u6cd5\u8fde\u63a5\u670d\u52a1\u5668\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01");
    // The tip carries 2 here, where the login's tip carries 1.
    EXPECT_EQ(windows_.tips[0].second, 2);
    EXPECT_EQ(windows_.submitPicture, 401);
    EXPECT_TRUE(windows_.submitEnabled);
    EXPECT_FALSE(Mod_Room::RegistConnected);
}

}  // namespace
