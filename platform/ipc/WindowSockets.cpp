/*
 * Gives windows of this process a Unix datagram socket bound to a file, with a caption file beside
 * it, so that other processes can post messages to them. Opening a socket records its descriptor
 * and the opener's pid in one map guarded by a mutex, and the other functions work from that map.
 * Each compares the pid first, because a forked child inherits the map though the files belong to
 * its parent. ReceiveOnWindowSockets empties the sockets into the windows' message queues.
 */
#include "platform/ipc/WindowSockets.h"

#include "platform/ipc/ProcessWindows.h"
#include "platform/ipc/WireMessage.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::ipc {
namespace {

struct Owned {
    int fd;
    pid_t pid;  // the process that opened it (a forked child must not read or remove it)
};

class Sockets {
public:
    ~Sockets() {
        // Leave no socket files behind when the program ends with windows open.
        for (auto& [hwnd, s] : owned_)
            if (s.pid == getpid()) Remove(hwnd, s);
    }

    std::mutex mutex;
    std::map<window::HWND, Owned> owned_;

    static void Remove(window::HWND hwnd, const Owned& s) {
        ::close(s.fd);
        const std::string path = WindowSocketPath(hwnd);
        if (path.empty()) return;
        ::unlink(path.c_str());
        ::unlink((path + ".title").c_str());
    }
};

Sockets& S() {
    static Sockets sockets;
    return sockets;
}

}  // namespace

void OpenWindowSocket(window::HWND hwnd, std::u16string_view title) {
    const std::string path = WindowSocketPath(hwnd);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must fit with its closing zero byte: where sun_path has 108 bytes, as on Linux, 107
    // characters is the longest that passes.
    if (path.empty() || path.size() >= sizeof addr.sun_path) return;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    ::unlink(path.c_str());  // a file left by a process that ended without cleaning up
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return;
    }
    {
        // The lock ends with this block because WriteWindowTitle takes the same mutex, which is
        // not recursive.
        std::lock_guard lock(S().mutex);
        S().owned_[hwnd] = {fd, getpid()};
    }
    WriteWindowTitle(hwnd, title);
}

void CloseWindowSocket(window::HWND hwnd) {
    std::lock_guard lock(S().mutex);
    auto it = S().owned_.find(hwnd);
    if (it == S().owned_.end()) return;
    // In a forked child just the map entry goes; the files stay for the parent.
    if (it->second.pid == getpid()) Sockets::Remove(hwnd, it->second);
    S().owned_.erase(it);
}

void WriteWindowTitle(window::HWND hwnd, std::u16string_view title) {
    {
        std::lock_guard lock(S().mutex);
        auto it = S().owned_.find(hwnd);
        if (it == S().owned_.end() || it->second.pid != getpid()) return;
    }
    // Written beside and then renamed, so that a reader never sees half a caption. The first line
    // names the display the window shows on.
    const std::string socket = WindowSocketPath(hwnd);
    if (socket.empty()) return;
    const std::string path = socket + ".title";
    const std::string temp = path + ".new";
    const std::string utf8 = WindowDisplay() + "\n" + text::ToUtf8(title);
    if (FILE* f = std::fopen(temp.c_str(), "wb")) {
        const bool ok = std::fwrite(utf8.data(), 1, utf8.size(), f) == utf8.size();
        // fclose writes out what is still buffered, so its result counts too; after a failure the
        // old caption stays in place.
        if (std::fclose(f) == 0 && ok) std::rename(temp.c_str(), path.c_str());
        else ::unlink(temp.c_str());
    }
}

void ReceiveOnWindowSockets() {
    std::vector<std::pair<window::HWND, int>> fds;
    {
        // The list is copied so that messages are posted without the mutex held.
        std::lock_guard lock(S().mutex);
        for (auto& [hwnd, s] : S().owned_)
            if (s.pid == getpid()) fds.emplace_back(hwnd, s.fd);
    }
    // The extra byte exposes oversized datagrams: recv cuts one of 50 bytes to 41, which Decode
    // refuses, while a 40-byte buffer would make it look whole.
    uint8_t buffer[kWireSize + 1];
    for (auto [hwnd, fd] : fds) {
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            // An emptied socket ends the loop here. An empty datagram gives 0 instead and is
            // dropped by Decode.
            if (n < 0) break;
            auto m = Decode(buffer, static_cast<size_t>(n));
            if (!m || m->kind != WireKind::Post || m->target != hwnd) continue;
            window::PostMessage(hwnd, m->message, m->wParam, m->lParam);
        }
    }
}

std::vector<int> WindowSocketDescriptors() {
    std::vector<int> fds;
    std::lock_guard lock(S().mutex);
    for (auto& [hwnd, s] : S().owned_)
        if (s.pid == getpid()) fds.push_back(s.fd);
    return fds;
}

}  // namespace platform::ipc
