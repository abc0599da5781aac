#include "platform/net/SocketWait.h"
#include "platform/net/TcpListener.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using namespace platform::net;

namespace {

// Polls until `done` holds or the iteration budget runs out; each poll waits for I/O at most 10 ms.
template <class Pred>
bool PollUntil(Pred done, TcpSocket* a, TcpSocket* b = nullptr, int budget = 500) {
    for (int i = 0; i < budget && !done(); ++i) {
        if (a) a->Poll(b ? 0 : 10);
        if (b) b->Poll(10);
    }
    return done();
}

struct Events {
    int connects = 0, closes = 0, errors = 0, lastError = 0;
    size_t arrived = 0;
    void Attach(TcpSocket& s) {
        s.onConnect = [this] { ++connects; };
        s.onClose = [this] { ++closes; };
        s.onError = [this](int n, const std::string&) { ++errors; lastError = n; };
        s.onDataArrival = [this](size_t n) { arrived += n; };
    }
};

struct TcpPair {
    TcpListener listener;
    TcpSocket client;
    std::unique_ptr<TcpSocket> server;
    Events ev;
    void Open() {
        ASSERT_TRUE(listener.Listen(0));
        ASSERT_NE(listener.Port(), 0);
        ev.Attach(client);
        client.Connect("127.0.0.1", listener.Port());
        EXPECT_TRUE(client.State() == sckConnecting || client.State() == sckConnected);
        server = listener.Accept(2000);
        ASSERT_TRUE(server);
        ASSERT_TRUE(PollUntil([&] { return client.State() == sckConnected; }, &client));
    }
};

}  // namespace

TEST(TcpSocket, RoundTripBothWays) {
    TcpPair p;
    p.Open();
    EXPECT_EQ(p.ev.connects, 1);

    std::string big(100000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(p.client.SendData(big));
    ASSERT_TRUE(PollUntil([&] { return p.server->BytesReceived() == big.size(); }, &p.client, p.server.get()));
    EXPECT_EQ(p.server->PeekData(3), big.substr(0, 3));
    EXPECT_EQ(p.server->GetData(), big);
    EXPECT_EQ(p.server->BytesReceived(), 0u);

    ASSERT_TRUE(p.server->SendData("hello"));
    ASSERT_TRUE(PollUntil([&] { return p.ev.arrived == 5; }, &p.client));
    EXPECT_EQ(p.client.GetData(2), "he");
    EXPECT_EQ(p.client.GetData(), "llo");
}

// A server loop's rest: the wait ends for a connection to take, for data, for a closed
// connection and for a wake from another thread, and a wait without a limit returns for each.
TEST(SocketWait, EndsForSocketsAndWakes) {
    SocketWait w;
    TcpListener listener;
    ASSERT_TRUE(listener.Listen(0));
    EXPECT_FALSE(w.Wait({listener.Descriptor(), -1}, 0));  // nothing yet, negative ones left out

    TcpSocket client;
    client.Connect("127.0.0.1", listener.Port());
    EXPECT_TRUE(w.Wait({listener.Descriptor()}, -1));  // the connection waits to be taken
    std::unique_ptr<TcpSocket> server = listener.Accept(0);
    ASSERT_TRUE(server);
    ASSERT_TRUE(PollUntil([&] { return client.State() == sckConnected; }, &client));
    EXPECT_FALSE(w.Wait({listener.Descriptor(), server->Descriptor()}, 0));

    w.Wake();  // a wake before the wait ends the next wait, once
    EXPECT_FALSE(w.Wait({server->Descriptor()}, -1));
    EXPECT_FALSE(w.Wait({server->Descriptor()}, 0));
    std::thread waker([&] { w.Wake(); });
    EXPECT_FALSE(w.Wait({server->Descriptor()}, -1));
    waker.join();

    ASSERT_TRUE(client.SendData("x"));
    EXPECT_TRUE(w.Wait({listener.Descriptor(), server->Descriptor()}, -1));
    server->Poll(0);
    EXPECT_EQ(server->GetData(), "x");
    client.Close();
    EXPECT_TRUE(w.Wait({server->Descriptor()}, -1));
}

TEST(TcpSocket, PeerCloseRaisesCloseAfterLastData) {
    TcpPair p;
    p.Open();
    p.server->SendData("bye");
    p.server->Poll(0);
    p.server.reset();
    ASSERT_TRUE(PollUntil([&] { return p.ev.closes == 1; }, &p.client));
    EXPECT_EQ(p.ev.arrived, 3u);
    EXPECT_EQ(p.client.GetData(), "bye");
    EXPECT_EQ(p.client.State(), sckClosing);
    EXPECT_TRUE(p.client.Ended());
    EXPECT_FALSE(p.client.SendData("x"));
    p.client.Close();
    EXPECT_EQ(p.client.State(), sckClosed);
    EXPECT_FALSE(p.client.Ended());
}

// A peer that drops the connection with a reset: the read or the send that meets it fails, the
// error event says so, no bytes stay queued, and the connection has ended as one the peer
// closed has.
TEST(TcpSocket, PeerResetRaisesErrorAndEndsTheConnection) {
    for (const bool bySend : {false, true}) {
        SCOPED_TRACE(bySend ? "met by a send" : "read by a poll");
        TcpPair p;
        p.Open();
        EXPECT_FALSE(p.client.Ended());
        p.server->Abort();
        if (bySend) {
            SocketWait arrival;
            ASSERT_TRUE(arrival.Wait({p.client.Descriptor()}, 5000)) << "no reset came";
            p.client.SendData(std::string(100, 'x'));
            EXPECT_EQ(p.client.State(), sckError);
            EXPECT_EQ(p.client.PendingSend(), 0u);
            EXPECT_FALSE(p.client.Ended());  // its event still owed
        }
        ASSERT_TRUE(PollUntil([&] { return p.ev.errors == 1; }, &p.client)) << "no error event after the reset";
        EXPECT_EQ(p.ev.lastError, sckConnectionReset);
        EXPECT_EQ(p.ev.closes, 0);
        EXPECT_EQ(p.client.State(), sckError);
        EXPECT_EQ(p.client.PendingSend(), 0u);
        EXPECT_TRUE(p.client.Ended());
        EXPECT_FALSE(p.client.Poll(0));
        EXPECT_EQ(p.ev.errors, 1);
    }
}

TEST(TcpSocket, ConnectToClosedPortRaisesError) {
    uint16_t port;
    {
        TcpListener l;
        ASSERT_TRUE(l.Listen(0));
        port = l.Port();
    }  // closed again: nothing listens there now
    TcpSocket s;
    Events ev;
    ev.Attach(s);
    s.Connect("127.0.0.1", port);
    ASSERT_TRUE(PollUntil([&] { return ev.errors == 1; }, &s));
    EXPECT_EQ(ev.lastError, sckConnectionRefused);
    EXPECT_EQ(s.State(), sckError);
    EXPECT_EQ(ev.connects, 0);
    EXPECT_FALSE(s.SendData("x"));
}

TEST(TcpSocket, BadArgumentsFailAtNextPoll) {
    TcpSocket s;
    Events ev;
    ev.Attach(s);
    s.Connect("127.0.0.1", 0);
    EXPECT_EQ(s.State(), sckError);
    EXPECT_FALSE(s.Ended());  // its event still owed
    EXPECT_TRUE(s.Poll());
    EXPECT_EQ(ev.errors, 1);
    EXPECT_EQ(ev.lastError, sckInvalidArg);
    EXPECT_TRUE(s.Ended());
}

TEST(UdpSocket, RoundTripAndPortInUse) {
    UdpSocket a, b;
    ASSERT_EQ(a.Bind(0), sckNoError);
    ASSERT_NE(a.LocalPort(), 0);
    EXPECT_EQ(b.Bind(a.LocalPort()), sckAddressInUse);
    EXPECT_FALSE(b.IsBound());
    ASSERT_EQ(b.Bind(0), sckNoError);

    ASSERT_TRUE(b.SendTo(a.LocalPort(), std::string("\x00\x01hi", 4)));
    std::string d;
    uint16_t from = 0;
    ASSERT_TRUE(a.Receive(d, &from, 2000));
    EXPECT_EQ(d, std::string("\x00\x01hi", 4));
    EXPECT_EQ(from, b.LocalPort());
    EXPECT_FALSE(a.Receive(d, nullptr, 0));
}
