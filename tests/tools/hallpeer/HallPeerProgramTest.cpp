// The qx-hallpeer program, started as a process with a script.
#include "netclient/NW_clsNetWork.h"
#include "platform/net/TcpListener.h"
#include "platform/system/Clock.h"
#include "platform/system/Process.h"

#include "tests/WaitBound.h"
#include "tools/hallpeer/HallState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using namespace std::string_literals;

// Runs the hall peer as a separate process and talks to it over loopback through the network
// client class. Each test takes a free port, passes it on the command line, connects with retries
// while the process starts, then sends a login and polls until the receive callback has gathered
// two messages. The process handle outlives every assertion in the test body, so an early return
// still ends the child.
uint16_t FreePort() {
    platform::net::TcpListener l;
    // Port 0 leaves the choice to the system; the number is read while the listener still holds
    // it.
    EXPECT_TRUE(l.Listen(0));
    return l.Port();
}

// The peer program, ended with the test whatever its outcome.
struct PeerProcess {
    int pid = -1;
    // A failed ASSERT returns from the test body at once, so the ending of the process sits in the
    // destructor. The check keeps the default -1, or a failed start, from being passed on as a
    // process id.
    ~PeerProcess() {
        if (pid > 0) platform::sys::TerminateProcess(pid);
    }
};

// Connects `net` to the peer program `pid` once it listens: a new process loads its libraries
// first, which can take seconds on a busy machine. Gives up when the program has ended, or after
// a minute.
bool ConnectToProgram(NW_clsNetWork& net, uint16_t port, int pid) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (platform::sys::IsProcessAlive(pid) && std::chrono::steady_clock::now() < giveUp) {
        net.ConnectEx(u"127.0.0.1", port, 0);
        // One attempt lasts at most 50 polls. State 7 counts as connected and 9 cuts the attempt
        // short, after which the outer loop connects afresh.
        for (int i = 0; i < 50 && net.GetConnectState() != 7 && net.GetConnectState() != 9; ++i) net.Poll(10);
        if (net.GetConnectState() == 7) return true;
        platform::sys::Sleep(20);
    }
    return false;
}

TEST(HallPeerProgram, AnswersALoginFromItsStateFile) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("qx_hallpeer_state_" + std::to_string(platform::sys::CurrentProcessId()) + ".txt");
    HallAccount a{"abcdef", "nick", 4242, 777, 2, false, "salt", ""};
    std::ofstream(file) << HallState::AccountLine(a, "123456") << "\n";
    const uint16_t port = FreePort();
    PeerProcess peer{platform::sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-hallpeer",
                                                 {"--port", std::to_string(port), "--state", file.string()})};
    ASSERT_GT(peer.pid, 0);
    NW_clsNetWork net;
    std::vector<std::vector<std::u16string>> got;
    net.ReceiveMessage = [&](int16_t, int16_t, int32_t, const std::vector<std::u16string>& f) { got.push_back(f); };
    ASSERT_TRUE(ConnectToProgram(net, port, peer.pid));
    // The s suffix keeps each field's closing zero in the string; without it the literal would end
    // there and the fields would run together.
    EXPECT_EQ(net.SendMessage(10, 1, 0, u"1\0"s u"1\0"s u"abcdef\0"s u"14e1b600b1fd579f47433b88e8d85291\0"s u"m", 0), 7);
    qxtest::StepUntil([&] { return got.size() >= 2; }, [&] { net.Poll(10); });
    // Removed before the assertions below, so that a wrong answer does not leave the file behind.
    std::filesystem::remove(file);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][0], u"0");
    EXPECT_EQ(got[0][1], u"4242");
    EXPECT_EQ(got[1][0], u"nick");
    EXPECT_EQ(got[1][3], u"777");
    EXPECT_EQ(got[1][4], u"2");
}

TEST(HallPeerProgram, AnswersFromItsScript) {
    const uint16_t port = FreePort();
    PeerProcess peer{platform::sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-hallpeer",
                                                 {"--port", std::to_string(port), "--script",
                                                  std::string(QX_TEST_DATA_DIR) + "/login.script"})};
    ASSERT_GT(peer.pid, 0);

    NW_clsNetWork net;
    std::vector<std::vector<std::u16string>> got;
    net.ReceiveMessage = [&](int16_t, int16_t, int32_t, const std::vector<std::u16string>& f) { got.push_back(f); };
    ASSERT_TRUE(ConnectToProgram(net, port, peer.pid));
    // The script speaks first: waiting for its message before the login goes out fixes which
    // answer is got[0] and which is got[1].
    qxtest::StepUntil([&] { return !got.empty(); }, [&] { net.Poll(10); });
    EXPECT_EQ(net.SendMessage(10, 1, 0, u"1\0"s u"1\0"s u"abcdef\0"s u"x\0"s u"y", 0), 7);
    qxtest::StepUntil([&] { return got.size() >= 2; }, [&] { net.Poll(10); });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::vector<std::u16string>{u"1"});
    EXPECT_EQ(got[1], (std::vector<std::u16string>{u"0", u"123456", u"tok"}));
}

}  // namespace
