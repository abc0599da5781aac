/*
 * Sleeps in poll() on the caller's descriptors and on an eventfd of its own, which Wake() makes
 * readable from another thread.
 */
#include "platform/net/SocketWait.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::net {

SocketWait::SocketWait() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SocketWait::~SocketWait() {
    if (wake_ >= 0) ::close(wake_);
}

void SocketWait::Wake() {
    if (wake_ < 0) return;
    const uint64_t one = 1;
    // Only an interrupted write is repeated. If the counter is full, the descriptor is readable
    // already and the wake still counts.
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool SocketWait::Wait(const std::vector<int>& fds, int waitMs) {
    std::vector<pollfd> p;
    p.reserve(fds.size() + 1);
    for (int fd : fds)
        if (fd >= 0) p.push_back(pollfd{fd, POLLIN, 0});
    if (wake_ >= 0) p.push_back(pollfd{wake_, POLLIN, 0});
    const int r = ::poll(p.data(), p.size(), waitMs < 0 ? -1 : waitMs);
    if (r <= 0) return false;
    bool ready = false;
    for (const pollfd& e : p) {
        if (e.revents == 0) continue;
        if (e.fd != wake_) {
            ready = true;
            continue;
        }
        // Reading sets the counter back to zero, so several wakes before one wait end just that
        // wait.
        uint64_t count = 0;
        while (::read(wake_, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    return ready;
}

}  // namespace platform::net
