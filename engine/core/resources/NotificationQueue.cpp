/*
 * Carries notifications from whoever posts them to registered handlers, delivered on the thread
 * that calls Dispatch. A message holds a ticket, the ticket maps to a handle, and the handle to a
 * handler, so a message whose ticket or handle is gone by then is dropped. Messages and handlers
 * are guarded by separate mutexes.
 */
#include "engine/core/resources/NotificationQueue.h"

#include <chrono>
#include <cstring>

namespace quillon {

namespace {
NotificationQueue* g_queue = nullptr;
}

NotificationQueue::NotificationQueue() { g_queue = this; }

NotificationQueue::~NotificationQueue() {
    // Destroying an older queue leaves a newer one registered as the instance.
    if (g_queue == this) g_queue = nullptr;
}

NotificationQueue* NotificationQueue::Instance() { return g_queue; }

int32_t NotificationQueue::RegisterHandler(NotificationHandler* requester) {
    std::lock_guard<std::recursive_mutex> lock(registryMutex_);
    ++lastHandle_;
    handles_[lastHandle_] = requester;
    return lastHandle_;
}

void NotificationQueue::UnregisterHandler(int32_t handle) {
    std::lock_guard<std::recursive_mutex> lock(registryMutex_);
    handles_.erase(handle);
}

uint64_t NotificationQueue::NextTicket() {
    ++ticketCounter_;
    // Skips 0 on wrap-around, because Dispatch treats ticket 0 as the end of its work.
    if (ticketCounter_ == 0) ticketCounter_ = 1;
    return ticketCounter_;
}

void NotificationQueue::MapTicket(uint64_t ticket, int32_t handle) { tickets_[ticket] = handle; }

void NotificationQueue::UnmapTicket(uint64_t ticket) { tickets_.erase(ticket); }

int32_t NotificationQueue::FindTicket(uint64_t ticket) const {
    auto it = tickets_.find(ticket);
    return it == tickets_.end() ? 0 : it->second;
}

void NotificationQueue::Post(const NotificationRecord& record, uint64_t ticket, uint32_t extra) {
    NotificationMessage m;
    m.state = record.state;
    m.value = record.value;
    m.resource = record.resource;
    std::memcpy(m.fields, record.fields, sizeof m.fields);
    m.ticket = ticket;
    m.extra = extra;
    std::lock_guard<std::timed_mutex> lock(messageMutex_);
    messages_.push_back(m);
}

size_t NotificationQueue::PendingCount() {
    std::lock_guard<std::timed_mutex> lock(messageMutex_);
    return messages_.size();
}

void NotificationQueue::Dispatch() {
    for (;;) {
        NotificationMessage m;
        // If the lock stays busy for a millisecond, the pass ends and queued messages wait for the
        // next call.
        if (!messageMutex_.try_lock_for(std::chrono::milliseconds(1))) return;
        if (!messages_.empty()) {
            m = messages_.front();
            messages_.pop_front();
        }
        // Released before the handler runs, since this mutex is not recursive and a handler that
        // posts would otherwise block on itself.
        messageMutex_.unlock();
        if (m.ticket == 0) return;
        int32_t handle = FindTicket(m.ticket);
        // No handle is mapped to the ticket, so this message is discarded and the next one is
        // tried.
        if (handle == 0) continue;
        NotificationHandler* target = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(registryMutex_);
            auto it = handles_.find(handle);
            if (it != handles_.end()) target = it->second;
        }
        if (target) target->OnNotify(m, m.extra);
    }
}

}  // namespace quillon
