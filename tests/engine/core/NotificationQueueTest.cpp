/*
 * Exercises a queue that carries notification records from the thread that posts them to the
 * handler that asked. A requester registers a handler, draws a ticket, maps it to its handle and
 * posts under it; nothing arrives until Dispatch runs. The ticket is resolved at delivery, so a
 * message whose ticket or handler has gone by then is dropped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/resources/NotificationQueue.h"

using namespace quillon;

namespace {
// Registers itself on construction and unregisters on destruction, so the queue must outlive it;
// each test declares the queue first. received and extras grow together, index for index.
class Recorder : public NotificationHandler {
public:
    explicit Recorder(NotificationQueue& q) : queue_(q) { handle_ = q.RegisterHandler(this); }
    ~Recorder() { queue_.UnregisterHandler(handle_); }
    void OnNotify(const NotificationMessage& m, uint32_t extra) override {
        received.push_back(m);
        extras.push_back(extra);
        if (onNotify) onNotify(m);
    }
    int32_t GetNotifyHandle() const override { return handle_; }

    std::vector<NotificationMessage> received;
    std::vector<uint32_t> extras;
    std::function<void(const NotificationMessage&)> onNotify;

private:
    NotificationQueue& queue_;
    int32_t handle_;
};

// A ticket leads nowhere until MapTicket ties it to a handle, so both calls must come before a
// post can reach the recorder.
uint64_t Request(NotificationQueue& q, const Recorder& r) {
    uint64_t t = q.NextTicket();
    q.MapTicket(t, r.GetNotifyHandle());
    return t;
}

NotificationRecord Record(int32_t state) {
    NotificationRecord r;
    r.state = state;
    return r;
}
}  // namespace

TEST(NotificationQueueTest, DeliversInPostingOrderAtDispatchOnly) {
    NotificationQueue q;
    Recorder r(q);
    std::vector<uint64_t> tickets;
    for (int i = 0; i < 10; ++i) {
        tickets.push_back(Request(q, r));
        q.Post(Record(i), tickets.back(), 100 + i);
    }
    EXPECT_TRUE(r.received.empty());
    q.Dispatch();
    ASSERT_EQ(r.received.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.received[i].state, i);
        EXPECT_EQ(r.received[i].ticket, tickets[i]);
        EXPECT_EQ(r.extras[i], 100u + i);
    }
}

TEST(NotificationQueueTest, DropsForGoneRequestersAndUnmappedTickets) {
    NotificationQueue q;
    Recorder keep(q);
    uint64_t released = Request(q, keep);
    uint64_t kept = Request(q, keep);
    uint64_t orphan;
    {
        // The closing brace unregisters this handler, while its ticket stays mapped.
        Recorder gone(q);
        orphan = Request(q, gone);
    }
    q.Post(Record(4), released, 0);
    q.Post(Record(4), orphan, 0);
    q.Post(Record(4), kept, 0);
    q.Post(Record(4), 999999, 0);  // never mapped
    // Unmapping after the post still stops delivery, because the ticket is looked up during
    // Dispatch.
    q.UnmapTicket(released);
    q.Dispatch();
    ASSERT_EQ(keep.received.size(), 1u);
    EXPECT_EQ(keep.received[0].ticket, kept);
    EXPECT_EQ(q.PendingCount(), 0u);
}

TEST(NotificationQueueTest, HandlesAndTickets) {
    NotificationQueue q;
    EXPECT_EQ(NotificationQueue::Instance(), &q);
    Recorder a(q), b(q);
    EXPECT_EQ(a.GetNotifyHandle(), 1);
    EXPECT_EQ(b.GetNotifyHandle(), 2);
    EXPECT_EQ(q.NextTicket(), 1u);
    q.SetTicketCounterForTest(UINT64_MAX - 1);
    EXPECT_EQ(q.NextTicket(), UINT64_MAX);
    EXPECT_EQ(q.NextTicket(), 1u);  // never 0
    q.MapTicket(7, 2);
    EXPECT_EQ(q.FindTicket(7), 2);
    // Handles start at 1, which leaves 0 free to mean that the ticket is not mapped.
    EXPECT_EQ(q.FindTicket(8), 0);
}

TEST(NotificationQueueTest, MessagesPostedByAHandlerArriveInTheSameDispatch) {
    NotificationQueue q;
    Recorder r(q);
    uint64_t second = Request(q, r);
    r.onNotify = [&](const NotificationMessage& m) {
        // Without this condition the message posted here would post another on arrival, and the
        // dispatch would keep feeding itself.
        if (m.ticket != second) q.Post(Record(9), second, 0);
    };
    q.Post(Record(1), Request(q, r), 0);
    q.Dispatch();
    ASSERT_EQ(r.received.size(), 2u);
    EXPECT_EQ(r.received[1].state, 9);
}

TEST(NotificationQueueTest, BusyListWaitsForTheNextFrame) {
    NotificationQueue q;
    Recorder r(q);
    q.Post(Record(4), Request(q, r), 0);
    std::timed_mutex& m = q.MessageMutexForTest();
    std::atomic<bool> held{false}, release{false};
    // Another thread has to hold the lock: trying a std::timed_mutex that the calling thread
    // already owns is undefined behaviour.
    std::thread holder([&] {
        m.lock();
        held = true;
        while (!release) std::this_thread::yield();
        m.unlock();
    });
    while (!held) std::this_thread::yield();
    q.Dispatch();  // gives up after about 1 ms
    EXPECT_TRUE(r.received.empty());
    release = true;
    holder.join();
    q.Dispatch();
    EXPECT_EQ(r.received.size(), 1u);
}

TEST(NotificationQueueTest, PostFromAnotherThread) {
    NotificationQueue q;
    Recorder r(q);
    std::vector<uint64_t> tickets;
    for (int i = 0; i < 100; ++i) tickets.push_back(Request(q, r));
    std::thread poster([&] {
        for (uint64_t t : tickets) q.Post(Record(4), t, 0);
    });
    // Joining first puts all 100 posts in the queue before the single Dispatch.
    poster.join();
    q.Dispatch();
    EXPECT_EQ(r.received.size(), 100u);
}
