// The platform client's datagrams to the game client over real UDP on 127.0.0.1: a socket of
// this test program stands in for the platform client (the test program is named as the
// platform client's program), the game client's socket reads them as its frame does, and the
// server test peer takes the requests that follow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/WinsockGoldReader.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/LocalCmd.h"
#include "netclient/NW_CmdTables.h"
#include "platform/net/UdpPortOwner.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Folders.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/cardgame/client/SessionRig.h"
#include "tools/hallpeer/HallPeer.h"

namespace {

namespace fs = std::filesystem;
namespace eo = Mod_EngineOper;
using namespace std::string_literals;

// Sends datagrams to the game client and checks what they change in its static state, in the
// messages it shows and in the requests that reach the server peer. Link encodes a command pair
// with its payload, and LocalLink_::Send passes the result through a real socket and lets the
// client read it at once. Displays are observed through Mod_RecMsg::Probe, which fills probes_,
// and server requests through Got on a peer. StartSession comes before everything else, and a test
// that expects server traffic calls ConnectToPeer before it sends.
std::string Link(uint16_t big, uint16_t small, const std::string& payload) {
    return LocalLink::EncodeLocalCmd(big, small, payload);
}

// Writes the number with its highest byte first, filling from the last byte backwards: 2500 is
// 0x09C4, so the last two bytes are 09 and C4 and the six before them are 0.
std::string Amount(uint64_t v) {
    std::string out(8, '\0');
    for (int i = 7; i >= 0; --i, v >>= 8) out[static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
    return out;
}

// Expected for the kick datagram "\x02", which brings no text of its own.
const std::u16string kLoggedElsewhere = u"\u60a8\u7684\u8d26\u53f7\u5728\u5176\u5b83\u5730\u65b9\u767b\u9646\u4e86\uff01";
// Expected as the message's tag for both kinds of kick, whichever text is shown.
const std::u16string kPushedOut = u"\u88ab\u6324\u4e0b\u7ebf";

class LocalLink_ : public qxclient::SessionRig {
protected:
    void SetUp() override {
        StartSession("qx_tolmar_link_");
        frmMain::SetLocalLinkSenderCheck(nullptr);
        // Element 0 is a placeholder: goods are held from index 1 on, so an empty list has size 1
        // and count 0.
        Mod_Function::MyGoods.assign(1, {});
        Mod_Function::MyGoodsCount = 0;
        probes_.clear();
        // Three names are recorded and the rest dropped, so that probes_[0] is the first message a
        // test cares about. The lambda holds this fixture's address.
        Mod_RecMsg::Probe = [this](std::string_view name, const Mod_RecMsg::Fields& f) {
            if (name == "RefreshGameInfo" || name == "ShowPrizePool" || name == "HallTalkServerMsg")
                probes_.push_back({std::string(name), f});
        };
    }
    void TearDown() override {
        // The probe must go before the fixture does, or a later message would call into a
        // destroyed object.
        Mod_RecMsg::Probe = nullptr;
        second_.Stop();
        frmMain::SetLocalLinkSenderCheck(nullptr);
        Mod_Game::CloseTraceLog();
        Mod_Game::LogOn = false;
        EndSession();
    }
    // The platform client sends one datagram; the game client's frame reads what waits.
    void Send(const std::string& datagram, platform::net::UdpSocket* from = nullptr) {
        // A failed ASSERT leaves this helper, not the calling test. Polling directly after the
        // send, without running a frame, lets the caller check the datagram's effect on the next
        // line.
        ASSERT_TRUE((from ? *from : platform_).SendTo(Mod_Game::LocalPort, datagram));
        frmMain::PollWinsockGold();
    }
    size_t ProbeCount(const std::string& name) const {
        size_t n = 0;
        for (const auto& p : probes_) n += p.first == name;
        return n;
    }

    std::vector<std::pair<std::string, Mod_RecMsg::Fields>> probes_;
    HallPeer second_;
};

TEST_F(LocalLink_, GoldAndPrizePool) {
    // The bytes 0F 42 40 are 1000000. The s suffix is needed because a plain literal would end at
    // the first zero byte.
    Send(Link(1, 1, "\0\0\0\0\0\x0F\x42\x40"s));
    EXPECT_EQ(TableRecords::MyTableInfo.Gold, 1000000.0);
    ASSERT_EQ(ProbeCount("RefreshGameInfo"), 1u);
    EXPECT_EQ(probes_[0].second, Mod_RecMsg::Fields{u"1000000"});
    // The eight bytes as one unsigned number: the top byte set is no negative amount.
    Send(Link(1, 1, "\x80\0\0\0\0\0\0\0"s));
    // 0x80 followed by seven zero bytes is 2 to the power of 63, which a double holds exactly, so
    // the equality is not a matter of rounding.
    EXPECT_EQ(TableRecords::MyTableInfo.Gold, 9223372036854775808.0);

    Send(Link(1, 2, Amount(2500)));
    EXPECT_EQ(TableRecords::MyTableInfo.PrizePool, 2500.0);
    EXPECT_EQ(ProbeCount("ShowPrizePool"), 1u);
    Send(Link(1, 2, Amount(2500)));  // the same amount: no redraw
    EXPECT_EQ(ProbeCount("ShowPrizePool"), 1u);
    Send(Link(1, 2, Amount(2501)));
    EXPECT_EQ(ProbeCount("ShowPrizePool"), 2u);
}

// Datagrams that must change nothing: each would set the gold if it were taken.
TEST_F(LocalLink_, RefusedDatagramsChangeNothing) {
    platform::net::UdpSocket other;
    ASSERT_EQ(other.Bind(0), platform::net::sckNoError);
    // A valid datagram, from which the refused ones are derived by one change each. 777 differs
    // from the 5 set before each case, so a datagram taken by mistake would show.
    const std::string gold = Link(1, 1, Amount(777));
    std::string wrongLength = gold;
    // The datagram has 18 bytes, a header of ten and the amount's eight. Byte 7 carries the
    // length, so 17 disagrees with the real size by one.
    wrongLength[7] = 17;
    std::string wrongMarker = gold;
    wrongMarker[5] = '\xFE';
    struct Case {
        const char* name;
        std::string datagram;
        bool fromOther;
        std::u16string platformName;
    } cases[] = {
        {"another port", gold, true, u""},
        {"under ten bytes", gold.substr(0, 9), false, u""},
        {"wrong length field", wrongLength, false, u""},
        {"wrong marker", wrongMarker, false, u""},
        {"gold of 17 bytes", Link(1, 1, Amount(777).substr(0, 7)), false, u""},
        {"port held by another program", gold, false, u"wendrel.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableRecords::MyTableInfo.Gold = 5;
        // Except in the last case the expected program is this test program itself, so a datagram
        // is refused for the reason under test and not for the owner of its port.
        Mod_Game::HallExeName =
            c.platformName.empty()
                ? platform::text::FromUtf8(fs::path(platform::sys::ProgramFile()).filename().string()) + u".exe"
                : c.platformName;
        Send(c.datagram, c.fromOther ? &other : nullptr);
        EXPECT_EQ(TableRecords::MyTableInfo.Gold, 5.0);
        EXPECT_EQ(ProbeCount("RefreshGameInfo"), 0u);
    }
}

TEST_F(LocalLink_, PortOwnerFromTheSocketTable) {
    // Ports are in hexadecimal: 2328 is 9000 and 2329 is 9001. Rows 1 (loopback) and 2 (all
    // interfaces) can receive on loopback; row 3 is bound to another interface and is left out,
    // and the malformed row is skipped.
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        "  1: 0100007F:2328 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 111 2 0 0\n"
        "  2: 00000000:2328 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 222 2 0 0\n"
        "  3: 0200A8C0:2328 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 333 2 0 0\n"
        "  4: 0100007F:2329 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 444 2 0 0\n"
        "  5: garbage\n";
    EXPECT_EQ(platform::net::LoopbackUdpInodes(table, 9000), (std::vector<uint64_t>{111, 222}));
    EXPECT_EQ(platform::net::LoopbackUdpInodes(table, 9001), (std::vector<uint64_t>{444}));
    EXPECT_TRUE(platform::net::LoopbackUdpInodes(table, 9002).empty());
    // The real table: this program holds the stand-in's port, no other program does.
    const std::string self = fs::path(platform::sys::ProgramFile()).filename().string();
    EXPECT_TRUE(platform::net::IsUdpPortHeldBy(platform_.LocalPort(), self));
    EXPECT_FALSE(platform::net::IsUdpPortHeldBy(platform_.LocalPort(), "wendrel"));
    // The name must be the bare file name; a path in front of it does not match.
    EXPECT_FALSE(platform::net::IsUdpPortHeldBy(platform_.LocalPort(), "/bin/" + self));
}

TEST_F(LocalLink_, TokenIsStoredAndStartsAReconnectOnlyWhenCut) {
    TableInfo& t = TableRecords::MyTableInfo;
    // Logging is turned on before the first datagram, since the end of the test searches the log
    // for the tokens.
    Mod_Game::LogOn = true;
    Mod_Game::InitLogFolderAt(dir_.string(), {2013, 2, 22, 10, 27, 26}, 7);
    ConnectToPeer();
    // A nonzero time stands for a token request still open; the arriving token sets it back to 0.
    Mod_Game::GetNewTokenTime = platform::sys::timeGetTime();
    // The closing zero byte is not part of the stored token. Further down a token without one is
    // accepted too.
    Send(Link(1, 3, "n3wt0k\0"s));
    EXPECT_EQ(t.NewToken, u"n3wt0k");
    EXPECT_EQ(Mod_Game::NewTokenTime, platform::sys::timeGetTime());
    EXPECT_EQ(Mod_Game::GetNewTokenTime, 0u);
    EXPECT_FALSE(Mod_Game::CheckConnect);  // connected: stored only

    Send(Link(1, 3, ""));  // empty: the token stays
    EXPECT_EQ(t.NewToken, u"n3wt0k");

    // After a cut the token starts the reconnect, whose login carries it.
    peer_.Stop();
    // The client must have noticed the cut first. While its state is still 7, connected, the next
    // token would merely be stored.
    ASSERT_TRUE(PollUntil([] { return Mod_Game::Net().GetConnectState() != 7; }));
    // The peer returns on the port the client already knows, so the reconnect can reach it.
    ASSERT_TRUE(peer_.Start(Mod_Game::ServerPort));
    Mod_Game::IsInGame = true;
    Send(Link(1, 3, "fr3sh"));
    EXPECT_EQ(t.NewToken, u"fr3sh");
    EXPECT_TRUE(Mod_Game::CheckConnect);
    for (int i = 0; i < 40 && Got(peer_, 1, 1).empty(); ++i) Frame(150);
    const auto logins = Got(peer_, 1, 1, 1);
    ASSERT_EQ(logins.size(), 1u);
    // The login carries the token with a closing zero byte, although this datagram had none.
    EXPECT_NE(logins[0].body.find("fr3sh\0"s), std::string::npos);

    // The log shows the datagrams, never a token.
    Mod_Game::CloseTraceLog();
    std::string logText;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        if (e.path().filename() == "Room.log") {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            logText += s.str();
        }
    EXPECT_NE(logText.find("token=***"), std::string::npos);
    EXPECT_EQ(logText.find("n3wt0k"), std::string::npos);
    EXPECT_EQ(logText.find("fr3sh"), std::string::npos);
    EXPECT_EQ(logText.find("102 114 51"), std::string::npos);  // "fr3" as dumped bytes
}

TEST_F(LocalLink_, GoodsRefreshAsksOnceForAMismatch) {
    ConnectToPeer();
    // Two goods behind the placeholder at index 0, hence the count of 2.
    Mod_Function::MyGoods = {{}, {.id = 7, .count = 3}, {.id = 9, .count = 1}};
    Mod_Function::MyGoodsCount = 2;
    // The payload is one byte for the number of items, then four bytes of id and four of count for
    // each, highest byte first. Two items give 17 bytes of payload.
    auto goods = [](std::vector<std::pair<int32_t, int32_t>> items) {
        std::string p(1, static_cast<char>(items.size()));
        for (auto [id, n] : items) p += LocalLink::Int32BE(id) + LocalLink::Int32BE(n);
        return Link(2, 1, p);
    };
    // The same goods in another order are no mismatch, and an empty list asks for nothing either.
    Send(goods({{9, 1}, {7, 3}}));
    Send(goods({}));
    EXPECT_TRUE(Got(peer_, 3, 1).empty());
    // Goods 9 differs in count and goods 5 is not held: two differences, yet one request.
    Send(goods({{7, 3}, {9, 2}, {5, 1}}));
    EXPECT_EQ(Got(peer_, 3, 1, 1).size(), 1u);
    // One item makes 10 + 1 + 8 = 19 bytes, and the extra byte makes 20. The length field is
    // corrected to match, so the refusal can come from the item count alone. Goods 7 with count 4
    // would otherwise cause a second request.
    std::string wrongCount = goods({{7, 4}});
    wrongCount += "x";  // the length no longer matches the item count
    wrongCount[7] = static_cast<char>(wrongCount.size());
    Send(wrongCount);
    EXPECT_EQ(Got(peer_, 3, 1).size(), 1u);
}

TEST_F(LocalLink_, ExitAndLoginElsewhere) {
    ConnectToPeer();
    Send(Link(3, 1, "\x01"));
    EXPECT_TRUE(Mod_Game::IsExiting);
    EXPECT_EQ(Got(peer_, 1, 2, 1).size(), 1u);
    Send(Link(3, 1, "\x01"));  // during the exit: nothing more
    // The frames run until the exit loop is reached, at most 100 of them, so that a second logout
    // request would have had time to appear.
    for (int i = 0; i < 100 && !eo::bExitLoop; ++i) Frame(25);
    EXPECT_EQ(Got(peer_, 1, 2).size(), 1u);
    std::string told;
    ASSERT_TRUE(platform_.Receive(told, nullptr, 2000));
    // The client tells the platform client of its exit with the same datagram that asked for it.
    EXPECT_EQ(told, Link(3, 1, "\x01"));
}

TEST_F(LocalLink_, KickedShowsTheTextAndDoesNotReconnect) {
    const std::string platformText = platform::text::ToGbk(u"\u8bf7\u91cd\u65b0\u767b\u5f55");  // 请重新登录
    // "\x02" shows the client's own text, "\x03" the GBK text that follows it. The ten header
    // bytes and two more make the last case 12 bytes long, one too many for "\x02", and the
    // connection stays up.
    const struct {
        std::string datagram;
        std::u16string shown;  // "" = ignored
    } cases[] = {
        {Link(3, 1, "\x02"), kLoggedElsewhere},
        {Link(3, 1, "\x03" + platformText), u"\u8bf7\u91cd\u65b0\u767b\u5f55"},
        {Link(3, 1, "\x02\x00"s), u""},  // 12 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.shown));
        ConnectToPeer();
        Mod_Game::IsInGame = true;
        // Both values are set so that the kick has something to clear; left at false and 0 the
        // checks below would prove nothing.
        Mod_Game::CheckConnect = true;
        Mod_Game::KeepAliveCurrTime = platform::sys::timeGetTime();
        Mod_Function::GameMsgText.clear();
        Mod_Function::GameMsgTag.clear();
        Send(c.datagram);
        EXPECT_EQ(Mod_Function::GameMsgText, c.shown);
        if (!c.shown.empty()) {
            EXPECT_EQ(Mod_Function::GameMsgTag, kPushedOut);
            EXPECT_EQ(Mod_Game::KeepAliveCurrTime, 0u);
            EXPECT_FALSE(Mod_Game::CheckConnect);
            EXPECT_NE(Mod_Game::Net().GetConnectState(), 7);
            // These frames give a reconnect the chance to start; checking directly after the
            // datagram could miss one that begins later.
            for (int i = 0; i < 30; ++i) Frame(150);
            EXPECT_FALSE(Mod_Game::IsReconnecting);
            EXPECT_NE(Mod_Game::Net().GetConnectState(), 7);
        } else {
            EXPECT_EQ(Mod_Game::Net().GetConnectState(), 7);
        }
        // The connection and the peer are ended here because each case connects afresh.
        Mod_Game::Net().Disconnect();
        peer_.Stop();
    }
}

TEST_F(LocalLink_, RoomJumpToAHighPortReconnectsAndLogsIn) {
    ConnectToPeer();
    ASSERT_TRUE(second_.Start());
    const uint16_t port = second_.Port();
    // Such a port has its top bit set and would turn negative as a signed 16-bit number. It
    // travels as two bytes, the high one first: 50000 would be C3 50.
    ASSERT_GE(port, 32768);  // a port of the system's dynamic range
    // A nonzero time marks the jump as pending: the ignored datagram leaves it, the accepted one
    // sets it to 0.
    Mod_Game::JumpTime = platform::sys::timeGetTime();
    // Without an address the jump is ignored.
    Send(Link(4, 1, std::string{static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)}));
    EXPECT_NE(Mod_Game::JumpTime, 0u);
    Send(Link(4, 1, std::string{static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)} + "127.0.0.1"));
    EXPECT_EQ(Mod_Game::JumpTime, 0u);
    EXPECT_EQ(Mod_Game::ServerPort, port);
    EXPECT_EQ(Mod_Game::ServerIp, u"127.0.0.1");
    EXPECT_TRUE(Mod_Game::IsJumpLogin);
    EXPECT_EQ(Mod_Game::ConnectCount, 1);
    ASSERT_TRUE(second_.WaitConnections(1));
    for (int i = 0; i < 40 && Got(second_, 1, 1).empty(); ++i) Frame(25);
    EXPECT_EQ(Got(second_, 1, 1, 1).size(), 1u);
    // The login goes to the new server alone; the first peer receives none.
    EXPECT_TRUE(Got(peer_, 1, 1).empty());
}

TEST_F(LocalLink_, AnswerAndNotices) {
    // The answer clears this waiting time. The frames that follow then check that the message
    // asking to open the port does not appear.
    Mod_Game::LoginHallTime = platform::sys::timeGetTime();
    Send(Link(9, 9, ""));
    EXPECT_EQ(Mod_Game::LoginHallTime, 0u);
    for (int i = 0; i < 40; ++i) Frame(100);
    EXPECT_NE(Mod_Function::GameMsgText, u"\u8bf7\u5f00\u653e\u7aef\u53e3\uff01");

    const std::string text = platform::text::ToGbk(u"\u516c\u544a");  // 公告
    // The five leading bytes are shown as unsigned numbers, so FF becomes 255 and not -1. The
    // incomplete last character is dropped from the text.
    Send(Link(10, 1, "\x01\x02\x03\x04\xFF" + text + "\xB0"));  // a lead byte without its second byte
    // Ten header bytes and four of payload make 14, one short of the minimum.
    Send(Link(10, 1, "\x01\x02\x03\x04"));                       // under 15 bytes: ignored
    ASSERT_EQ(ProbeCount("HallTalkServerMsg"), 1u);
    EXPECT_EQ(probes_[0].second, (Mod_RecMsg::Fields{u"1", u"2", u"3", u"4", u"255", u"\u516c\u544a"}));
}

}  // namespace
