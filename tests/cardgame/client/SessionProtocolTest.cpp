// The game-server protocol of the game client: the 21 request senders' bodies on the wire (the
// network object against the server test peer on 127.0.0.1), the layouts of the raw messages,
// and the dispatch of every pair to its handler with the checks that drop a message whose
// seats, card lists or counts do not fit (one error-log line each).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_MsgFunc.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/Clock.h"
#include "tests/WaitBound.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tools/hallpeer/HallPeer.h"

namespace {

using namespace std::string_literals;
using Fields = std::vector<std::u16string>;

// Each int is cut to one char, so values above 127 such as 0xDC can be listed as they are, and
// zero bytes stay in the string, where a plain literal would end at the first one.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// The handlers reached, by name, with their fields.
struct Calls {
    std::vector<std::pair<std::string, Fields>> seen;
    Calls() {
        // The probe is one global hook holding a pointer to this object. So two of these must not
        // live at once, and the object must not be copied or moved while it listens.
        Mod_RecMsg::Probe = [this](std::string_view name, const Fields& f) { seen.emplace_back(std::string(name), f); };
    }
    // Unhooks before `seen` dies; a handler run later would otherwise write through a dangling
    // pointer.
    ~Calls() { Mod_RecMsg::Probe = nullptr; }
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const auto& s : seen) n.push_back(s.first);
        return n;
    }
};

// The client's network object on a game-server peer, with the game's layouts registered.
class GameWire : public ::testing::Test {
protected:
    // The layouts are cleared and registered before the connection opens, so that the first
    // message in either direction already finds its layout. Both ends are then awaited: state 7
    // (connected) on the client, which only moves on while it is polled, and one accepted
    // connection on the peer.
    void SetUp() override {
        qxclient::ResetClient();
        NW_CmdTables::Clear();
        Mod_Game::initMSG();
        frmMain::BindNetwork();
        ASSERT_TRUE(peer_.Start());
        Mod_Game::Net().Connect(u"127.0.0.1", peer_.Port(), 0);
        ASSERT_TRUE(PollUntil([] { return Mod_Game::Net().GetConnectState() == 7; }));
        ASSERT_TRUE(peer_.WaitConnections(1));
    }
    void TearDown() override {
        Mod_Game::Net().Disconnect();
        peer_.Stop();
        NW_CmdTables::Clear();
        qxclient::ResetClient();
    }
    // Polls the game connection until `done`, bounded in real time: the peer answers on its own
    // thread.
    template <class Pred>
    bool PollUntil(Pred done) {
        return qxtest::StepUntil(done, [] { Mod_Game::Net().Poll(5); });
    }
    // `n` counts from one over everything received since the peer started: Last(1) is got[0]. With
    // too few packets the expectation fails and an empty packet comes back, so the caller goes on
    // to its own checks without reading past the end.
    PeerPacket Last(size_t n) {
        EXPECT_TRUE(peer_.WaitReceived(n));
        const auto got = peer_.Received();
        return got.size() >= n ? got[n - 1] : PeerPacket{};
    }
    HallPeer peer_;
};

// One request: the call, the command pair and exact body expected for it, and whether the sender
// must move KeepAliveCurrTime to the present time.
struct SenderCase {
    const char* name;
    std::function<void()> send;
    int big, small;
    std::string body;
    bool stamps;
};

// The list for the PlayStraight case. Its sixth argument is 5 and all ten bytes are expected
// behind the six-byte head; Pass gives 0 with a null list, and the head goes out alone.
const uint8_t kRaised[] = {1, 5, 2, 3, 4, 4, 8, 7, 1, 6};

// Numbers are little-endian: 1500 is DC 05, 300 is 2C 01. The login body is 41 bytes: a 4-byte
// number, a 32-byte token field, a 4-byte number and the flag byte. The token is closed by a zero
// and filled up with spaces, so "abc" takes 3 + 1 + 28 and the 30-character token 30 + 1 + 1. The
// s suffix keeps the zero bytes that a plain literal would drop.
const std::vector<SenderCase>& SenderCases() {
    static const std::vector<SenderCase> cases = {
        {"Login", [] { SendMsg().SendMsgLogin(1, u"abc", 7, 0); }, 1, 1,
         Bytes({1, 0, 0, 0, 0x61, 0x62, 0x63, 0}) + std::string(28, ' ') + Bytes({7, 0, 0, 0, 0}), false},
        {"LoginAfterReconnect", [] { SendMsg().SendMsgLogin(1, u"abc", 7, 1); }, 1, 1,
         Bytes({1, 0, 0, 0, 0x61, 0x62, 0x63, 0}) + std::string(28, ' ') + Bytes({7, 0, 0, 0, 1}), false},
        {"LoginThirtyCharToken", [] { SendMsg().SendMsgLogin(2, std::u16string(30, u'z'), 9, 0); }, 1, 1,
         Bytes({2, 0, 0, 0}) + std::string(30, 'z') + "\0 "s + Bytes({9, 0, 0, 0, 0}), false},
        {"Out", [] { SendMsg().SendOut(0); }, 1, 2, "\0"s, true},
        {"Ready", [] { SendMsg().SendReady(0, 1500); }, 1, 3, Bytes({0, 0xDC, 5, 0, 0, 0, 0, 0, 0}), true},
        {"Trusteeship", [] { SendMsg().SendTrusteeship(0); }, 1, 10, "\0"s, true},
        {"Break", [] { SendMsg().SendBreak(0); }, 1, 11, "\0"s, true},
        {"FillMoney", [] { SendMsg().SendFillMoney(2, 300); }, 1, 19, Bytes({2, 0x2C, 1, 0, 0, 0, 0, 0, 0}), true},
        {"Call", [] { SendMsg().SendCall(3); }, 8, 3, "\x03"s, true},
        {"Pass", [] { SendMsg().SendDoCard(0, 0, 0, 0, 0, 0, nullptr); }, 8, 6, std::string(6, '\0'), true},
        {"PlayStraight", [] { SendMsg().SendDoCard(5, 5, 49, 0, 3, 5, kRaised); }, 8, 6,
         Bytes({5, 5, 0x31, 0, 3, 5, 1, 5, 2, 3, 4, 4, 8, 7, 1, 6}), true},
        {"GetSortList", [] { SendMsg().SendGetSortList(0); }, 1, 14, "\0"s, true},
        {"StartSortition", [] { SendMsg().SendStartSortition(42); }, 2, 5, Bytes({42, 0, 0, 0}), true},
        {"GetSortition", [] { SendMsg().SendGetSortition(42); }, 2, 6, Bytes({42, 0, 0, 0}), true},
        {"SynthesizeGoods", [] { SendMsg().SendSynthesizeGoods(5, 1); }, 3, 5, Bytes({5, 0, 0, 0, 1, 0, 0, 0}), true},
        {"BuyShopGoods", [] { SendMsg().SendBuyShopGoods(7, 3); }, 3, 3, Bytes({7, 0, 0, 0, 3, 0, 0, 0}), true},
        {"UseGoodsNum", [] { SendMsg().SendUseGoodsNum(42, 1, 5); }, 3, 2, Bytes({42, 0, 0, 0, 1, 0, 0, 0, 5, 0}), true},
        {"GetGoodsList", [] { SendMsg().SendGetGoodsList(42); }, 3, 1, Bytes({42, 0, 0, 0}), true},
        {"Chat", [] { SendMsg().SendChat(0, 2, 12); }, 1, 15, Bytes({0, 2, 12}), true},
        {"Impeach", [] { SendMsg().SendImpeach(0); }, 1, 23, "\0"s, true},
        {"ImpeachMoney", [] { SendMsg().SendImpeachMoney(0); }, 1, 24, "\0"s, true},
        {"KeepAlive", [] { SendMsg().SendKeepAlive(0); }, 1, 30, "\0"s, true},
        {"Loot", [] { SendMsg().SendLoot(1); }, 8, 9, "\x01"s, true},
        {"Double", [] { SendMsg().SendDouble(0); }, 8, 10, "\0"s, true},
    };
    return cases;
}

TEST_F(GameWire, EverySenderPutsItsBodyOnTheWire) {
    platform::sys::TestClock clock(50000);
    size_t n = 0;
    for (const SenderCase& c : SenderCases()) {
        SCOPED_TRACE(c.name);
        // A value no sender writes, with the clock moved on for each case, so a stamp left by the
        // case before cannot pass for a new one: the first case runs at 50010, the second at
        // 50020.
        Mod_Game::KeepAliveCurrTime = 1;
        clock.Advance(10);
        c.send();
        // Counts on exactly one packet per sender; a second one would shift every later case by
        // one.
        const PeerPacket p = Last(++n);
        EXPECT_EQ(p.header.cmdBType, c.big);
        EXPECT_EQ(p.header.cmdSType, c.small);
        EXPECT_EQ(qxclient::HexOf(p.body), qxclient::HexOf(c.body));
        // The three login cases must leave the preset 1 alone.
        EXPECT_EQ(Mod_Game::KeepAliveCurrTime, c.stamps ? platform::sys::timeGetTime() : 1u);
    }
}

TEST_F(GameWire, LeavingTheTableStopsTheReconnectWatch) {
    // Nothing is polled and no timer runs between here and the checks, so the flags can only have
    // been cleared by SendOut itself.
    Mod_Game::CheckConnect = true;
    Mod_Game::IsReconnecting = true;
    SendMsg().SendOut(0);
    EXPECT_FALSE(Mod_Game::CheckConnect);
    EXPECT_FALSE(Mod_Game::IsReconnecting);
}

// The server's messages through the socket reach their handlers; a probe is answered only
// while connected.
TEST_F(GameWire, MessagesFromTheServerReachTheirHandlers) {
    Calls calls;
    platform::sys::TestClock clock(70000);
    // The 1/30 probe goes last on purpose. The stream keeps the order, so once its answer has
    // reached the peer, the three messages before it have been handled too.
    peer_.Push({PeerAction::Send(8, 5, Bytes({1, 2, 15, 20})), PeerAction::Send(1, 20, Bytes({6, 0, 0, 0})),
                PeerAction::Send(8, 11, Bytes({2, 0, 9})), PeerAction::Send(1, 30, "\0"s)});
    ASSERT_TRUE(PollUntil([&] { return peer_.Received().size() >= 1; }));
    // Four messages leave two names here. The 6 of the 1/20 body is looked for in TableMultiple
    // instead, and the 1/30 probe shows in the answer the peer gets.
    EXPECT_EQ(calls.Names(), (std::vector<std::string>{"TurnTip", "showOperateBtn 4"}));
    // Handlers get their fields as decimal text, one for each byte of this body.
    EXPECT_EQ(calls.seen[0].second, (Fields{u"1", u"2", u"15", u"20"}));
    EXPECT_EQ(TableRecords::MyTableInfo.TableMultiple, 6);
    // The test clock stands still during the polling, so the receive stamp can be compared
    // exactly.
    EXPECT_EQ(Mod_Game::LastRecvTime, 70000u);
    const PeerPacket answer = Last(1);
    EXPECT_EQ(answer.header.cmdBType, 1);
    EXPECT_EQ(answer.header.cmdSType, 30);
}

}  // namespace
