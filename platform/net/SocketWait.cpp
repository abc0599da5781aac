#include "platform/net/SocketWait.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::net {

SocketWait::SocketWait() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SocketWait::~SocketWait() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void SocketWait::Watch(int descriptor, bool output) {
    if (descriptor >= 0) watched_.push_back({descriptor, output});
}

void SocketWait::Clear() { watched_.clear(); }

bool SocketWait::Wait(int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(watched_.size() + 1);
    if (wakeFd_ >= 0) fds.push_back({wakeFd_, POLLIN, 0});
    for (const auto& w : watched_)
        fds.push_back({w.descriptor, static_cast<short>(POLLIN | (w.output ? POLLOUT : 0)), 0});
    int ready;
    do {
        ready = ::poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    if (wakeFd_ >= 0 && fds[0].revents != 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);  // back to unsignalled
    }
    return true;
}

void SocketWait::Wake() {
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace platform::net
