/*
 * Sends window messages between processes as single datagrams, each to a socket file named after
 * the target's handle, and looks up other processes' windows by caption. PostToWindow and
 * WindowAnswers both go through Send but read its result differently: a full queue fails a post,
 * yet still proves that the window lives. FindOtherProcessWindow scans the socket folder, matches
 * caption files and probes the matches. Files left by ended processes are removed both by Send and
 * by that scan. A static initialiser hands these functions to the window service as hooks.
 */
#include "platform/ipc/ProcessWindows.h"

#include "platform/ipc/RuntimeFolder.h"
#include "platform/ipc/WindowSockets.h"
#include "platform/ipc/WireMessage.h"
#include "platform/text/TextCodec.h"
#include "platform/window/RemoteWindows.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::ipc {
namespace {

// Busy means not delivered, though the window may well live; Gone means no owner could be reached.
enum class SendResult { Sent, Busy, Gone };

SendResult Send(const WireMessage& m) {
    if (m.target <= 0) return SendResult::Gone;
    const std::string path = WindowSocketPath(m.target);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the copy below also needs room for the
    // terminating zero.
    if (path.empty() || path.size() >= sizeof addr.sun_path) return SendResult::Gone;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Failing to create a socket here says nothing about the target, so it must not count as Gone.
    if (fd < 0) return SendResult::Busy;
    const auto bytes = Encode(m);
    // Without MSG_DONTWAIT a receiver that has stopped reading would block the sender once its
    // queue is full.
    const ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Saved at once, since close may overwrite errno; it has meaning only when the send failed.
    const int err = errno;
    ::close(fd);
    if (n == static_cast<ssize_t>(bytes.size())) return SendResult::Sent;
    if (err == ECONNREFUSED) {
        // The file is there but nobody reads it: its owner ended without removing it.
        ::unlink(path.c_str());
        ::unlink((path + ".title").c_str());
        return SendResult::Gone;
    }
    if (err == EAGAIN || err == EWOULDBLOCK || err == ENOBUFS) return SendResult::Busy;
    return SendResult::Gone;
}

// Whether a process has the socket at `path` bound (a connection to it is made and nothing sent);
// false when the file is gone or nobody reads it any more.
bool SocketBound(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The caller deletes files on false, so whatever leaves the question open answers true.
    if (path.size() >= sizeof addr.sun_path) return true;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    // Only these two errors prove that nobody is bound; others, such as a denied permission, count
    // as bound.
    const bool bound = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
                       (errno != ECONNREFUSED && errno != ENOENT);
    ::close(fd);
    return bound;
}

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Installs the hooks through which the window service reaches other processes.
const bool kHooksInstalled = [] {
    window::RemoteWindowHooks hooks;
    hooks.opened = &OpenWindowSocket;
    hooks.closed = &CloseWindowSocket;
    hooks.retitled = &WriteWindowTitle;
    hooks.post = &PostToWindow;
    hooks.alive = &WindowAnswers;
    hooks.find = &FindOtherProcessWindow;
    hooks.receive = &ReceiveOnWindowSockets;
    hooks.descriptors = &WindowSocketDescriptors;
    window::SetRemoteWindowHooks(hooks);
    return true;
}();

}  // namespace

std::string WindowSocketPath(window::HWND hwnd) {
    const std::string folder = WindowSocketFolder();
    return folder.empty() ? std::string() : folder + "/" + std::to_string(hwnd);
}

bool PostToWindow(window::HWND hwnd, window::UINT msg, window::WPARAM wParam,
                  window::LPARAM lParam) {
    WireMessage m;
    m.kind = WireKind::Post;
    m.target = hwnd;
    m.message = msg;
    m.senderPid = static_cast<int32_t>(getpid());
    m.wParam = wParam;
    m.lParam = lParam;
    return Send(m) == SendResult::Sent;
}

bool WindowAnswers(window::HWND hwnd) {
    WireMessage m;
    m.kind = WireKind::Probe;
    m.target = hwnd;
    m.senderPid = static_cast<int32_t>(getpid());
    // Busy counts as alive, since a full queue still has an owner.
    return Send(m) != SendResult::Gone;
}

std::string WindowDisplay() {
    if (const char* x = std::getenv("DISPLAY"); x && *x) {
        std::string name = x;
        const size_t colon = name.rfind(':');
        // The search starts at the last colon so that dots in a host name survive: "a.b:10.0"
        // becomes "a.b:10".
        const size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
        if (colon != std::string::npos && dot != std::string::npos) name.resize(dot);
        return name;
    }
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland ? wayland : "";
}

window::HWND FindOtherProcessWindow(std::u16string_view title) {
    (void)kHooksInstalled;
    const std::string folder = WindowSocketFolder();
    if (folder.empty()) return 0;
    const std::string wanted = text::ToUtf8(title);
    // A caption file holds the display, a newline and the caption; the whole content is compared,
    // so both must match exactly.
    const std::string display = WindowDisplay() + "\n";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    window::HWND found = 0;
    while (dirent* e = ::readdir(dir)) {
        // A window's socket ("HWND"), its caption file ("HWND.title") and one being written.
        const std::string name = e->d_name;
        char* end = nullptr;
        const long long value = std::strtoll(name.c_str(), &end, 10);
        const std::string rest = end ? end : "";
        // "42.title" gives 42 and ".title"; names without a leading positive number or with
        // another ending are left untouched.
        if (end == name.c_str() || value <= 0 || (!rest.empty() && rest != ".title" && rest != ".title.new")) continue;
        const auto hwnd = static_cast<window::HWND>(value);
        if (window::IsLocalHandle(hwnd)) continue;
        // Those of a window whose process ended without removing them (killed) count for nothing
        // and go.
        if (!SocketBound(folder + "/" + std::to_string(value))) {
            ::unlink((folder + "/" + name).c_str());
            continue;
        }
        // Socket and ".title.new" entries are visited only for the cleanup above, so each window
        // is matched once, through its caption file.
        if (rest != ".title") continue;
        std::string caption;
        if (!ReadFile(folder + "/" + name, &caption) || caption != display + wanted) continue;
        // readdir promises no order, so the lowest handle wins: of 12 and 7, 7 is returned either
        // way.
        if (WindowAnswers(hwnd) && (found == 0 || hwnd < found)) found = hwnd;
    }
    ::closedir(dir);
    return found;
}

}  // namespace platform::ipc
