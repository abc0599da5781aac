// A wait on several sockets at once for a server loop that rests between events: it sleeps until
// one of the descriptors can be read, the time runs out, or another thread calls Wake().
#pragma once

#include <vector>

namespace platform::net {

class SocketWait {
public:
    SocketWait();
    ~SocketWait();
    SocketWait(const SocketWait&) = delete;
    SocketWait& operator=(const SocketWait&) = delete;

    // Ends the wait under way, or the next one when none is, at once. Any thread may call it.
    void Wake();

    // Waits up to `waitMs` (below 0: without a limit) until one of `fds` (negative ones are left
    // out) can be read or has been closed, or Wake() was called. True when a descriptor is ready;
    // a Wake() is used up by the wait it ends.
    bool Wait(const std::vector<int>& fds, int waitMs);

private:
    int wake_ = -1;
};

}  // namespace platform::net
