#include "tests/tools/display/DisplayServer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/TestPaths.h"
#include "tests/platform/system/TempDir.h"

namespace qxtest {
namespace {

// Whether a client can connect to the display (its socket in the abstract namespace).
bool Accepts(const std::string& name) {
    const std::string path = "/tmp/.X11-unix/X" + name.substr(1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path + 1, path.size());
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address),
                            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0;
    close(s);
    return ok;
}

TEST(DisplayServer, TwoSideBySideAndEachGoneAfterItsStop) {
    DisplayServer a, b;
    ASSERT_TRUE(a.Start(640, 480, 120000)) << a.Error();
    ASSERT_TRUE(b.Start(320, 240, 120000)) << b.Error();
    EXPECT_NE(a.Name(), b.Name());
    const std::string first = a.Name();
    EXPECT_TRUE(Accepts(first));
    EXPECT_TRUE(Accepts(b.Name()));
    a.Stop();
    EXPECT_TRUE(a.Name().empty());
    EXPECT_FALSE(Accepts(first));
    EXPECT_TRUE(Accepts(b.Name()));
}

// A stand-in named Xvfb first on the path, so that a start fails the way a real server's would.
struct FailedStart {
    const char* what;
    const char* script;
    int boundMs;
    std::vector<std::string> told;     // in the error, in this order
    std::vector<std::string> notTold;  // nowhere in the error
    bool childrenCollected = false;    // the test process has its ended children collected for it
};

TEST(DisplayServer, AFailedStartSaysHowTheServerEndedAndWhatItWrote) {
    const FailedStart cases[] = {
        {"fatal error",
         "echo 'warning: keysym not resolved' >&2\n"
         "printf '(EE)\\n(EE) Fatal server error:\\n(EE) Cannot establish any listening sockets\\n(EE)\\n' >&2\n"
         "exit 1\n",
         120000,
         {"ended before naming its display: exit code 1", "warning: keysym not resolved", "Fatal server error:",
          "Cannot establish any listening sockets"},
         {"(EE)\n", "named no display"}},
        {"killed", "kill -9 $$\n", 120000, {"ended before naming its display: signal 9", "it wrote no errors"}, {}},
        {"names something else", "echo \"$$\" > \"$(dirname \"$0\")/pid\"\necho 'no display' >&3\nexec sleep 60\n",
         120000, {"named no display but \"no display\"", "it wrote no errors"}, {"ended before"}},
        {"collected elsewhere", "exit 1\n", 120000,
         {"ended before naming its display: collected by another part of the test"}, {"exit code"}, true},
        {"never names its display", "echo \"$$\" > \"$(dirname \"$0\")/pid\"\nexec sleep 60\n", 300,
         {"named no display within 300 ms"}, {"ended before"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir("qx-display");
        WriteFile(dir / "Xvfb", std::string("#!/bin/sh\n") + c.script);
        chmod((dir / "Xvfb").c_str(), 0755);
        ScopedEnv path("PATH", (dir.Path() + ":" + std::getenv("PATH")).c_str());
        DisplayServer server;
        const auto previous = signal(SIGCHLD, c.childrenCollected ? SIG_IGN : SIG_DFL);
        EXPECT_FALSE(server.Start(640, 480, c.boundMs));
        signal(SIGCHLD, previous);
        EXPECT_TRUE(server.Name().empty());
        size_t at = 0;
        for (const auto& t : c.told) {
            const size_t found = server.Error().find(t, at);
            EXPECT_NE(found, std::string::npos) << "\"" << t << "\" not after offset " << at << " in: " << server.Error();
            if (found != std::string::npos) at = found + t.size();
        }
        for (const auto& t : c.notTold) EXPECT_EQ(server.Error().find(t), std::string::npos) << server.Error();
        // A server still running after a failed start was ended with it.
        if (const auto pid = ReadFile(dir / "pid")) {
            const int p = std::atoi(pid->c_str());
            ASSERT_GT(p, 0);
            EXPECT_TRUE(kill(p, 0) != 0 && errno == ESRCH) << "the stand-in still runs";
        }
    }
}

// The real-input programs each run in a world of their own (tests/run-isolated.sh), where display
// numbers are counted from 0 again and process ids repeat: what a world's programs write, named by
// those, goes into folders of the world's own. A display server compiles its keymap into a file
// named by its number (into /var/lib/xkb when it runs as root), and the tests' temporary files
// are named by process ids, wherever the caller's TMPDIR points.
TEST(IsolatedWorld, WritesIntoFoldersOfItsOwn) {
#if !QX_TEST_WORLDS
    GTEST_SKIP() << "this machine runs the real-input programs on the shared display (no user namespaces)";
#endif
    const std::string script = std::string(::qx::test::SourceDir()) + "/tests/run-isolated.sh";
    TempDir callers("qx-callers-tmp");
    ScopedEnv tmp("TMPDIR", callers.Path().c_str());  // under the machine's /tmp: not in the world
    const std::string probe = "qx-world-probe-" + std::to_string(getpid());
    // Inside, the keymap folder holds only what the world wrote into it.
    const std::string inside = "test \"$TMPDIR\" = /tmp && touch /tmp/" + probe +
                               " && { test ! -d /var/lib/xkb || { touch /var/lib/xkb/" + probe +
                               " && test \"$(ls -A /var/lib/xkb)\" = " + probe + "; }; }";
    const std::string command = script + " sh -c '" + inside + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    for (const std::string& folder : {std::string("/tmp/"), std::string("/var/lib/xkb/"), callers.Path() + "/"}) {
        EXPECT_FALSE(std::filesystem::exists(folder + probe)) << "the world wrote into the machine's " << folder;
        std::error_code ec;
        std::filesystem::remove(folder + probe, ec);
    }
}

}  // namespace
}  // namespace qxtest
