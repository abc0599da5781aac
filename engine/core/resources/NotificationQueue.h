// Hands the answers of resource requests, by ticket, to their requesters once per frame.
// A requester registers for a handle; each request gets a ticket bound to that handle; a
// message whose ticket or handle is gone by the time of the dispatch is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace quillon {

// One message: the resource's state and notification fields, the ticket and the extra value.
struct NotificationMessage {
    int32_t state = 0;       // 4 = ready
    uint32_t value = 0;      // from the resource's notification record
    uint64_t ticket = 0;
    void* resource = nullptr;
    uint8_t fields[12] = {};  // from the resource's notification record
    uint32_t extra = 0;
    uint32_t unused = 0;
};

// The resource's part of a message (everything but ticket and extra value).
struct NotificationRecord {
    int32_t state = 0;
    uint32_t value = 0;
    void* resource = nullptr;
    uint8_t fields[12] = {};
};

// A requester: first operation receives a message, second gives its handle.
class NotificationHandler {
public:
    virtual void OnNotify(const NotificationMessage& message, uint32_t extra) = 0;
    virtual int32_t GetNotifyHandle() const = 0;

protected:
    ~NotificationHandler() = default;
};

class NotificationQueue {
public:
    NotificationQueue();
    ~NotificationQueue();
    static NotificationQueue* Instance();

    int32_t RegisterHandler(NotificationHandler* requester);
    void UnregisterHandler(int32_t handle);

    uint64_t NextTicket();
    void MapTicket(uint64_t ticket, int32_t handle);
    void UnmapTicket(uint64_t ticket);
    int32_t FindTicket(uint64_t ticket) const;

    // Any thread.
    void Post(const NotificationRecord& record, uint64_t ticket, uint32_t extra);
    // Frame thread: delivers every queued message (and those posted meanwhile).
    void Dispatch();

    // For tests: the ticket counter and the message mutex.
    void SetTicketCounterForTest(uint64_t v) { ticketCounter_ = v; }
    std::timed_mutex& MessageMutexForTest() { return messageMutex_; }
    size_t PendingCount();

private:
    std::unordered_map<int32_t, NotificationHandler*> handles_;
    std::recursive_mutex registryMutex_;
    int32_t lastHandle_ = 0;
    std::unordered_map<uint64_t, int32_t> tickets_;
    uint64_t ticketCounter_ = 0;
    std::deque<NotificationMessage> messages_;
    std::timed_mutex messageMutex_;
};

}  // namespace quillon
