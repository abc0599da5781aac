// Waits on several sockets at once for a loop that serves them all on one thread, and lets
// another thread wake that wait. A server at rest thus sleeps in the system until a socket has
// something for it, one of its timers is due, or it is told to look again (a new setting, an
// end): it never polls on a short timeout.
#pragma once

#include <vector>

namespace platform::net {

class SocketWait {
public:
    SocketWait();
    ~SocketWait();
    SocketWait(const SocketWait&) = delete;
    SocketWait& operator=(const SocketWait&) = delete;

    // The descriptors of the next Wait: each one for input (bytes, a connection to accept, the
    // peer's end), and with `output` also for room to write. Clear() forgets them all.
    void Watch(int descriptor, bool output = false);
    void Clear();

    // Waits up to `timeoutMs` (-1: with no limit) until a watched descriptor is ready or Wake()
    // was called since the last Wait. True when either happened, false at the time limit.
    bool Wait(int timeoutMs);
    // Ends the current Wait of another thread, or makes the next one return at once. Safe to
    // call from any thread.
    void Wake();

private:
    struct Watched {
        int descriptor;
        bool output;
    };
    std::vector<Watched> watched_;
    int wakeFd_ = -1;
};

}  // namespace platform::net
