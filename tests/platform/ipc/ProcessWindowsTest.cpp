/*
 * Checks window calls between processes by forking: the parent makes a headless window, a child
 * uses its handle or caption, and the child's exit code carries the verdict back. The parent waits
 * for the child before it pumps, so a message is judged only after PumpMessages has run the window
 * procedure, which records it in the fixture. Lookup is also tried by display, for a window that
 * opted out and for sockets left by an ended process. The wire format is tested alone, without
 * windows.
 */
#include "platform/ipc/ProcessWindows.h"
#include "platform/ipc/WireMessage.h"
#include "platform/window/Backend.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/RemoteWindows.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::window;
namespace ipc = platform::ipc;

namespace {

struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Runs `body` in a forked child and answers its exit code. In the child this process's
// windows belong to another process, so every call goes through their sockets.
template <class Body>
int InChild(Body body) {
    const pid_t child = fork();
    // _exit skips the exit handlers and static destructors copied from the parent, so the child
    // cannot tear down or report the test run.
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // 100 stands for a child ended by a signal; the bodies themselves return 0 to 6.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

class ProcessWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SelectBackend(BackendKind::Headless)); }

    HWND Make(std::u16string title, bool remote = true) {
        CreateParams p;
        p.title = std::move(title);
        p.style.remote = remote;
        // The procedure captures the fixture, so a window has to be destroyed before its test
        // ends.
        p.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) {
            // Lower messages, such as those from creating or showing a window, are left out so
            // that the counts cover posted ones only.
            if (m >= WM_USER) seen_.push_back({m, w, l});
            return DefWindowProc(h, m, w, l);
        };
        return CreateWindow(p);
    }

    std::vector<Seen> seen_;
};

TEST_F(ProcessWindowsTest, PostFromAnotherProcessReachesTheWindowProcedure) {
    HWND h = Make(u"ipc 目标");
    ASSERT_NE(h, 0);
    const int rc = InChild([h] {
        if (IsLocalHandle(h)) return 2;
        if (!IsWindow(h)) return 3;
        if (FindWindow(u"ipc 目标") != h) return 4;
        // The value needs 41 bits: cut to 32 it would arrive as 0x456789AB. The -4 below checks
        // that the sign survives too.
        if (!PostMessage(h, 0x509, 7, static_cast<LPARAM>(0x123456789AB))) return 5;
        if (!PostMessage(h, 0x600, 7, -4)) return 6;
        return 0;
    });
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(seen_.empty());  // delivered by the pump, not before
    PumpMessages();
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[0].msg, 0x509u);
    EXPECT_EQ(seen_[0].wParam, 7);
    EXPECT_EQ(seen_[0].lParam, static_cast<LPARAM>(0x123456789AB));
    EXPECT_EQ(seen_[1].msg, 0x600u);
    EXPECT_EQ(seen_[1].lParam, -4);

    // Renamed: found by its new caption only.
    SetWindowText(h, u"renamed");
    EXPECT_EQ(InChild([h] { return FindWindow(u"renamed") == h && FindWindow(u"ipc 目标") == 0 ? 0 : 1; }), 0);

    // Destroyed: gone for everybody, and its socket file with it.
    DestroyWindow(h);
    EXPECT_EQ(InChild([h] { return !IsWindow(h) && !PostMessage(h, WM_USER, 0, 0) ? 0 : 1; }), 0);
    EXPECT_NE(access(ipc::WindowSocketPath(h).c_str(), F_OK), 0);
}

TEST_F(ProcessWindowsTest, ForegroundRequestFromAnotherProcessRestoresTheWindow) {
    HWND h = Make(u"running copy");
    ShowWindow(h, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(h));
    ASSERT_EQ(InChild([] {
                  HWND other = FindWindow(u"running copy");
                  if (!other) return 1;
                  // The parent sits in waitpid until this child exits, so neither call may wait
                  // for the parent's pump; otherwise both processes would hang.
                  SendMessage(other, WM_SYSCOMMAND, SC_RESTORE, 0);
                  return SetForegroundWindow(other) ? 0 : 2;
              }),
              0);
    PumpMessages();
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(GetForegroundWindow(), h);
    DestroyWindow(h);
}

TEST_F(ProcessWindowsTest, OnlyWindowsOnTheSameDisplayAreFound) {
    // The same account in a second session (another display): its running copy is no copy here.
    const char* before = std::getenv("DISPLAY");
    // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer only
    // tells whether the variable was set.
    const std::string saved = before ? before : "";
    ::setenv("DISPLAY", ":71", 1);
    HWND h = Make(u"display copy");
    const struct {
        // ":71.0" names screen 0 of display :71 and must match; an empty string means that the
        // child has no display variable at all.
        const char* display;
        bool found;
    } cases[] = {{":71", true}, {":71.0", true}, {":72", false}, {"", false}};
    for (const auto& c : cases) {
        const int rc = InChild([&c, h] {
            if (*c.display) ::setenv("DISPLAY", c.display, 1);
            else ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            return FindWindow(u"display copy") == (c.found ? h : 0) ? 0 : 1;
        });
        EXPECT_EQ(rc, 0) << c.display;
    }
    DestroyWindow(h);
    if (before) ::setenv("DISPLAY", saved.c_str(), 1);
    else ::unsetenv("DISPLAY");
}

TEST_F(ProcessWindowsTest, WindowsThatOptOutOrEndedAreNotReachable) {
    HWND local = Make(u"private", false);
    EXPECT_EQ(InChild([local] { return IsWindow(local) || FindWindow(u"private") ? 1 : 0; }), 0);
    DestroyWindow(local);

    // A process that ends without destroying its windows (killed) leaves sockets nobody reads.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        // No DestroyWindow follows, so _exit leaves both socket files behind.
        HWND h[2] = {Make(u"ended"), Make(u"ended, another caption")};
        const bool ok = write(fds[1], h, sizeof h) == sizeof h;
        _exit(ok ? 0 : 1);
    }
    HWND orphans[2] = {};
    // Two handles are far smaller than PIPE_BUF, so they are written in one piece and one read
    // gets both.
    ASSERT_EQ(read(fds[0], orphans, sizeof orphans), static_cast<ssize_t>(sizeof orphans));
    const HWND orphan = orphans[0];
    close(fds[0]);
    close(fds[1]);
    int status = 0;
    // Reaped before the checks, since an ended child keeps its pid until then and could still look
    // alive.
    waitpid(child, &status, 0);
    // The file must exist here, or its absence below would prove no cleanup.
    ASSERT_EQ(access(ipc::WindowSocketPath(orphan).c_str(), F_OK), 0);
    EXPECT_FALSE(IsWindow(orphan));
    EXPECT_EQ(FindWindow(u"ended"), 0);
    // A search removes every registration of an ended process, whatever its caption.
    EXPECT_NE(access(ipc::WindowSocketPath(orphans[1]).c_str(), F_OK), 0);
    EXPECT_NE(access((ipc::WindowSocketPath(orphans[1]) + ".title").c_str(), F_OK), 0);
    EXPECT_FALSE(PostMessage(orphan, WM_USER, 0, 0));
    EXPECT_NE(access(ipc::WindowSocketPath(orphan).c_str(), F_OK), 0);  // cleaned up
}

TEST(WireMessage, RoundTripAndRejects) {
    ipc::WireMessage m;
    m.kind = ipc::WireKind::Post;
    // The handle fills 42 bits, so a 32-bit field would lose its top.
    m.target = (static_cast<HWND>(4194303) << 20) | 5;
    m.message = 0x507;
    m.senderPid = 42;
    m.wParam = -1;
    m.lParam = INT64_MIN;
    auto bytes = ipc::Encode(m);
    auto back = ipc::Decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->target, m.target);
    EXPECT_EQ(back->message, m.message);
    EXPECT_EQ(back->senderPid, 42);
    EXPECT_EQ(back->wParam, -1);
    EXPECT_EQ(back->lParam, INT64_MIN);
    EXPECT_FALSE(ipc::Decode(bytes.data(), bytes.size() - 1));
    bytes[0] = 'X';
    EXPECT_FALSE(ipc::Decode(bytes.data(), bytes.size()));
    // Byte 0 becomes 'Q' before the kind is spoiled, so that the refusal is down to byte 4 alone.
    bytes[0] = 'Q';
    bytes[4] = 9;  // unknown kind
    EXPECT_FALSE(ipc::Decode(bytes.data(), bytes.size()));
}

}  // namespace
