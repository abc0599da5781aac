// The network object against the hall-server test peer on 127.0.0.1.
#include "netclient/Mod_MsgFunc.h"
#include "netclient/NW_CmdTables.h"
#include "netclient/NW_clsNetWork.h"
#include "netclient/NetErrorLog.h"
#include "platform/net/TcpListener.h"
#include "platform/system/Clock.h"
#include "tests/WaitBound.h"
#include "tools/hallpeer/HallPeer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// One callback from the network object. A raw event fills body and leaves fields empty; a decoded
// event does the reverse.
struct Event {
    bool raw;
    int big, small, order;
    std::vector<std::u16string> fields;
    std::string body;
};

// Runs one network object against a peer in the same process and records its callbacks in arrival
// order. A test scripts the peer's answers before connecting, then polls until the expected events
// are there.
class NetWork : public ::testing::Test {
protected:
    void SetUp() override {
        // The command tables are static, so layouts registered by one test would otherwise still
        // be there in the next.
        NW_CmdTables::Clear();
        // The pid and the test name keep the log folders of test programs running side by side
        // apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("qx_network_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        NW_ErrorLog::SetFolder(dir_.string());
        net_ = std::make_unique<NW_clsNetWork>();
        net_->ReceiveMessage = [this](int16_t b, int16_t s, int32_t o, const std::vector<std::u16string>& f) {
            events_.push_back({false, b, s, o, f, {}});
        };
        net_->ReceiveMessageEx = [this](int16_t b, int16_t s, int32_t o, const std::string& m) {
            events_.push_back({true, b, s, o, {}, m});
        };
    }
    void TearDown() override {
        // The client goes first because its callbacks write into this fixture. The log folder is
        // unset before it is deleted, so the log no longer points at it.
        net_.reset();
        peer_.Stop();
        NW_ErrorLog::SetFolder("");
        std::filesystem::remove_all(dir_);
        NW_CmdTables::Clear();
    }
    // Polls the object (each poll waits at most 5 ms for the socket) until `done` holds, bounded
    // in real time: the peer answers on its own thread.
    template <class Pred>
    bool PollUntil(Pred done) {
        return qxtest::StepUntil(done, [this] { net_->Poll(5); });
    }
    // State 7 is the client's view of an open connection; waiting for the peer as well makes sure
    // that both ends have it before a test goes on.
    void ConnectToPeer() {
        ASSERT_TRUE(peer_.Start());
        net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
        ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
        ASSERT_TRUE(peer_.WaitConnections(1));
    }
    // A lost connection arrives as an ordinary decoded event with the command pair (1, 99), whose
    // single field is a state code.
    size_t Losses() const {
        size_t n = 0;
        for (const auto& e : events_) n += !e.raw && e.big == 1 && e.small == 99;
        return n;
    }

    HallPeer peer_;
    std::unique_ptr<NW_clsNetWork> net_;
    std::vector<Event> events_;
    std::filesystem::path dir_;
};

// Five fields parted by zero characters. The s suffix keeps those zeros, which a plain literal
// would end at. No zero follows the last field, so a test can append a separator and a sixth
// field.
const std::u16string kLogin = u"1\0"s u"1\0"s u"abcdef\0"s u"0123456789abcdef0123456789abcdef\0"s
                              u"fedcba9876543210fedcba9876543210"s;

TEST_F(NetWork, LoginRequestAndDecodedReply) {
    // The layout is read in pairs of kind and size: a 1-byte number, a 4-byte number and a 32-byte
    // text, 37 bytes in all.
    peer_.On(10, 1, {PeerAction::SendFields(10, 1, "1;1;1;4;2;32;", {"0", "123456", "tok"})});
    peer_.SetNextOrderNum(41);
    ConnectToPeer();

    EXPECT_EQ(net_->SendMessage(10, 1, 0, kLogin, 0), 7);
    ASSERT_TRUE(peer_.WaitReceived(1));
    PeerPacket p = peer_.Received()[0];
    EXPECT_EQ(p.header.orderNum, 0);  // first packet after the connect
    // 12 header bytes and a body of 1 + 1 + 16 + 32 + 32 = 82.
    EXPECT_EQ(p.header.totalLen, 94);
    // The text field is filled to 16 bytes: six letters, a zero, then nine blanks. The literal is
    // split because the letters a to f would otherwise be read as part of the hex escape.
    EXPECT_EQ(p.body.substr(0, 18), "\x01\x01" "abcdef\0"s "         ");
    EXPECT_EQ(p.body.substr(18, 32), "0123456789abcdef0123456789abcdef");

    ASSERT_TRUE(PollUntil([&] { return events_.size() == 1; }));
    EXPECT_FALSE(events_[0].raw);
    EXPECT_EQ(events_[0].big, 10);
    EXPECT_EQ(events_[0].order, 41);
    EXPECT_EQ(events_[0].fields, (std::vector<std::u16string>{u"0", u"123456", u"tok"}));

    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 7);
    ASSERT_TRUE(peer_.WaitReceived(2));
    EXPECT_EQ(peer_.Received()[1].header.orderNum, 42);  // the received number + 1
    EXPECT_EQ(peer_.Received()[1].body, "\0"s);
}

TEST_F(NetWork, SendWhileConnectingWaitsForTheConnection) {
    ASSERT_TRUE(peer_.Start());
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    // No poll comes between the connect and this call, so the send itself has to see the
    // connection through before it can return 7.
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 7);
    ASSERT_TRUE(peer_.WaitReceived(1));
    EXPECT_TRUE(events_.empty());
}

TEST_F(NetWork, RawRepliesAfterInitMSG) {
    // The request (10,21) is answered with a (10,1) packet, a command that would be decoded if
    // initMSG had not been called.
    peer_.On(10, 21, {PeerAction::SendFields(10, 1, "1;1;1;4;2;32;", {"0", "99", "tok"}),
                      PeerAction::Send(10, 16, "\x01\x02")});
    ConnectToPeer();
    Mod_MsgFunc::initMSG(*net_);

    EXPECT_EQ(net_->SendMessage(10, 21, 0, kLogin + u"\0"s u"7", 0), 7);
    ASSERT_TRUE(peer_.WaitReceived(1));
    std::string body = peer_.Received()[0].body;
    ASSERT_EQ(body.size(), 86u);
    // The sixth field follows the 82 login bytes as a 4-byte number, low byte first.
    EXPECT_EQ(body.substr(82), "\x07\0\0\0"s);

    ASSERT_TRUE(PollUntil([&] { return events_.size() == 2; }));
    EXPECT_TRUE(events_[0].raw);  // (10,1) has a built-in layout, but is marked raw
    EXPECT_EQ(events_[0].body.size(), 38u);  // 37 body bytes and the extra zero byte
    EXPECT_TRUE(events_[1].raw);
    EXPECT_EQ(events_[1].body, "\x01\x02\0"s);

    std::vector<std::u16string> fields;
    // A raw body is decoded afterwards, with a layout that the caller supplies.
    Mod_MsgFunc::Get_MsgStr(*net_, "1;1;1;4;2;32;", events_[0].body, fields);
    EXPECT_EQ(fields, (std::vector<std::u16string>{u"0", u"99", u"tok"}));
    Mod_MsgFunc::Get_MsgStr(*net_, "1;2;", events_[1].body, fields);
    // 01 02 is read low byte first: 1 + 2 * 256 = 513. The extra zero byte lies past the layout
    // and adds no field.
    EXPECT_EQ(fields, std::vector<std::u16string>{u"513"});
}

TEST_F(NetWork, ConnectionLostOncePerConnectWithTheStateCode) {
    // This clock moves only when told to, so equal times before and after a send show that it did
    // not wait.
    platform::sys::TestClock clock(1000);
    peer_.On(10, 30, {PeerAction::Close()});
    ConnectToPeer();
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 7);
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 8; }));  // the peer closed

    // The closed connection is known at once: the send neither waits nor yields.
    int pumped = 0;
    net_->SetMessagePump([&] { ++pumped; });
    const uint32_t before = platform::sys::timeGetTime();
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 8);
    EXPECT_EQ(pumped, 0);
    EXPECT_EQ(platform::sys::timeGetTime(), before);
    ASSERT_EQ(Losses(), 1u);
    // The field repeats the state that the send returned, here 8 for a connection closed by the
    // peer.
    EXPECT_EQ(events_.back().fields, std::vector<std::u16string>{u"8"});
    EXPECT_EQ(events_.back().order, 0);
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 8);  // dropped silently
    EXPECT_EQ(Losses(), 1u);

    // A new connect arms the event again.
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    net_->Disconnect();
    // After the client's own Disconnect the state is 0, and the loss event carries that code
    // instead of 8.
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 0);
    ASSERT_EQ(Losses(), 2u);
    EXPECT_EQ(events_.back().fields, std::vector<std::u16string>{u"0"});
}

TEST_F(NetWork, ConnectFailureIsSeenAtTheNextSend) {
    platform::sys::TestClock clock(1000);
    uint16_t port;
    {
        // Port 0 lets the system choose a free port. The listener closes at the end of this block,
        // which leaves a port where nobody answers and the connect is refused.
        platform::net::TcpListener l;
        ASSERT_TRUE(l.Listen(0));
        port = l.Port();
    }
    net_->ConnectEx(u"127.0.0.1", port, 0);
    uint32_t before = platform::sys::timeGetTime();
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 9);
    EXPECT_LE(platform::sys::timeGetTime() - before, 1000u);  // waited only until the refusal came
    ASSERT_EQ(Losses(), 1u);
    EXPECT_EQ(events_.back().fields, std::vector<std::u16string>{u"9"});
}

TEST_F(NetWork, SilenceAlarm) {
    platform::sys::TestClock clock(1000);
    // The silence is counted from an arrival, so the peer has to send something first.
    peer_.OnConnect({PeerAction::Send(10, 2, "\x01")});
    ConnectToPeer();
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 1; }));
    EXPECT_EQ(net_->LastRecvTime(), 1000u);

    clock.Advance(49999);
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 7);
    ASSERT_TRUE(peer_.WaitReceived(1));

    clock.Advance(1);  // 50000 ms since the last arrival: not sent, connection lost
    // The refused send returns 0, while the loss event carries 7, because the socket itself was
    // still connected.
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 0);
    ASSERT_EQ(Losses(), 1u);
    EXPECT_EQ(events_.back().fields, std::vector<std::u16string>{u"7"});
    EXPECT_EQ(net_->LastRecvTime(), 0u);

    // The clock stands at 51000 and the last arrival at 0. Counted plainly that would be over the
    // limit again, so a time of 0 has to mean that there is no silence to measure.
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 7);  // the next one goes out
    ASSERT_TRUE(peer_.WaitReceived(2));
    EXPECT_EQ(peer_.Received().size(), 2u);
    EXPECT_EQ(Losses(), 1u);
}

// A connection made after a long silence of the one before sends its first message.
TEST_F(NetWork, NewConnectionStartsWithoutSilence) {
    platform::sys::TestClock clock(1000);
    peer_.OnConnect({PeerAction::Send(10, 2, "\x01")});
    ConnectToPeer();
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 1; }));
    // The last arrival was at 1000 and the clock is now at 61000, past the limit of 50000 ms. The
    // new connection must not inherit that arrival time.
    clock.Advance(60000);
    net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
    ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 7);
    ASSERT_TRUE(peer_.WaitReceived(1));
    EXPECT_EQ(Losses(), 0u);
}

TEST_F(NetWork, GarbageAndABurstOverTheLargestPacket) {
    // The 50 stray bytes must give no event. The burst is 1000 packets of 13 bytes, 13000 bytes in
    // all, with one decoded reply behind it.
    peer_.OnConnect({PeerAction::Garbage(50), PeerAction::Burst(10, 2, "\x05", 1000),
                     PeerAction::SendFields(10, 1, "1;1;1;4;2;32;", {"0", "5", "last"})});
    ConnectToPeer();
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 1001; }));
    // Index 999 is the end of the burst and 1000 the reply after it, so these two lines also check
    // that the order is kept.
    EXPECT_EQ(events_[999].fields, std::vector<std::u16string>{u"5"});
    EXPECT_EQ(events_[1000].fields, (std::vector<std::u16string>{u"0", u"5", u"last"}));
}

TEST_F(NetWork, PacketsBehindSkippedBytesEndingInFF) {
    // Skipped bytes end in FF; the packet behind them comes in the same write or in a later one.
    PacketHeader h;
    h.cmdBType = 10;
    h.cmdSType = 2;
    h.orderNum = 7;
    const std::string first = NW_Packet::Build(h, "\x01");
    peer_.OnConnect({PeerAction::Raw(first + "junk\xFF" + first)});
    ConnectToPeer();
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 2; }));

    peer_.Push({PeerAction::Raw("more junk\xFF"), PeerAction::Send(10, 2, "\x03")});
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 3; }));
    peer_.Push({PeerAction::Raw("x\xFF\xFF"), PeerAction::Send(10, 2, "\x04")});
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 4; }));
    // Skipped bytes must not turn up as events, so each event has to carry the command pair that
    // was really sent.
    for (size_t i = 0; i < events_.size(); ++i) {
        EXPECT_EQ(events_[i].big, 10) << i;
        EXPECT_EQ(events_[i].small, 2) << i;
    }
    EXPECT_EQ(events_[2].fields, std::vector<std::u16string>{u"3"});
    EXPECT_EQ(events_[3].fields, std::vector<std::u16string>{u"4"});
}

TEST_F(NetWork, SplitWrites) {
    // With split writes, a packet's 12-byte header and its body can arrive apart, so a partial
    // packet has to be kept until a later poll completes it.
    peer_.SetSplitWrites(5);
    peer_.OnConnect({PeerAction::SendFields(10, 1, "1;1;1;4;2;32;", {"0", "5", "split"}),
                     PeerAction::Send(10, 2, "\x03")});
    ConnectToPeer();
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 2; }));
    EXPECT_EQ(events_[0].fields, (std::vector<std::u16string>{u"0", u"5", u"split"}));
    EXPECT_EQ(events_[1].fields, std::vector<std::u16string>{u"3"});
}

TEST_F(NetWork, BurstLargerThanTheSendRingInOneWrite) {
    // Each packet is 12 + 502 = 514 bytes, so the burst comes to 51400. The length is given for
    // the two zero bytes because a plain literal would end at the first.
    peer_.OnConnect({PeerAction::Burst(10, 6, std::string("\x00\x00", 2) + std::string(500, 'z'), 100)});
    ConnectToPeer();
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 100; }));
}

TEST_F(NetWork, WhatIsNotSent) {
    ConnectToPeer();
    struct Case {
        const char* name;
        int big, small;
        std::u16string msg;
        int nextNum;
    };
    // Each row breaks one rule while the connection is up, and must return 0 without a loss event.
    // A value of 256, for instance, does not fit a 1-byte field.
    const Case cases[] = {
        {"no layout", 10, 3, u"1", 0},
        {"small command over 255", 10, 256, u"1", 0},
        {"big command 0", 0, 1, u"1", 0},
        {"nextNum over 255", 10, 30, u"1", 256},
        {"field out of range", 10, 5, u"256\0"s u"1\0"s u"1", 0},
        {"missing field", 10, 5, u"1", 0},
        {"too few fields for its layout", 11, 2, u"1", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net_->SendMessage(static_cast<int16_t>(c.big), static_cast<int16_t>(c.small), 0, c.msg,
                                    static_cast<int16_t>(c.nextNum)),
                  0)
            << c.name;
    // Switching this off stops sends even on an open connection, again with 0 and no event.
    net_->SetisReConnect(false);
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 0);
    net_->SetisReConnect(true);
    EXPECT_EQ(net_->SendMessage(10, 30, 0, u"0", 0), 7);  // marks the end of the stream
    ASSERT_TRUE(peer_.WaitReceived(1));
    // The stream keeps its order, so anything sent by the calls above would have arrived before
    // this packet.
    EXPECT_EQ(peer_.Received().size(), 1u);
    EXPECT_EQ(peer_.Received()[0].header.cmdSType, 30);
    EXPECT_TRUE(events_.empty());
}

TEST_F(NetWork, AnEmptyTextIsSentAsOneEmptyField) {
    ConnectToPeer();
    net_->AddSendCmd(10, 40, "8;2;8;");  // a request whose only field is a text, e.g. an account
    // An empty message counts as one empty field, not as a missing one, so it meets a layout that
    // asks for one.
    EXPECT_EQ(net_->SendMessage(10, 40, 0, u"", 0), 7);
    ASSERT_TRUE(peer_.WaitReceived(1));
    EXPECT_EQ(peer_.Received()[0].header.cmdSType, 40);
    // The 8-byte text field holds the closing zero and seven blanks.
    EXPECT_EQ(peer_.Received()[0].body, "\0       "s);
}

TEST_F(NetWork, CountersRegistrationAndReplay) {
    net_->SetbTestNetFlux(true);
    peer_.OnConnect({PeerAction::Send(10, 2, "\x01")});
    ConnectToPeer();
    ASSERT_TRUE(PollUntil([&] { return events_.size() == 1; }));
    // 12 header bytes and 1 body byte; the zero added to a received body is not counted.
    EXPECT_EQ(net_->RecBytesTotal(), 13);
    net_->SendMessage(10, 30, 0, u"0", 0);
    EXPECT_EQ(net_->SendBytesTotal(), 13);

    net_->AddRecvCmd(0, 2, "1;1;");
    net_->AddRecvCmd(10, 256, "1;1;");
    EXPECT_TRUE(NW_CmdTables::RecvCmdTable(0, 2).empty());
    // 256 cut down to one byte would be 0, so slot 0 is looked at to show that the number was
    // refused, not wrapped.
    EXPECT_TRUE(NW_CmdTables::RecvCmdTable(10, 0).empty());

    net_->Disconnect();
    // State 0 is checked first, so the 7 below can come only from replay mode, which reports a
    // connection without having one.
    EXPECT_EQ(net_->GetConnectState(), 0);
    net_->SetIsReplay(true);
    EXPECT_EQ(net_->GetConnectState(), 7);
}

}  // namespace
