// The qx-hallpeer program, started as a process with a script.
#include "netclient/NW_clsNetWork.h"
#include "platform/net/TcpListener.h"
#include "platform/system/Clock.h"
#include "platform/system/Process.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::string_literals;

TEST(HallPeerProgram, AnswersFromItsScript) {
    uint16_t port;
    {
        platform::net::TcpListener l;
        ASSERT_TRUE(l.Listen(0));
        port = l.Port();
    }
    int pid = platform::sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-hallpeer",
                                          {"--port", std::to_string(port), "--script",
                                           std::string(QX_TEST_DATA_DIR) + "/login.script"});
    ASSERT_GT(pid, 0);

    NW_clsNetWork net;
    std::vector<std::vector<std::u16string>> got;
    net.ReceiveMessage = [&](int16_t, int16_t, int32_t, const std::vector<std::u16string>& f) { got.push_back(f); };
    bool up = false;
    for (int attempt = 0; attempt < 100 && !up; ++attempt) {  // the program needs a moment to listen
        net.ConnectEx(u"127.0.0.1", port, 0);
        for (int i = 0; i < 50 && net.GetConnectState() != 7 && net.GetConnectState() != 9; ++i) net.Poll(10);
        up = net.GetConnectState() == 7;
        if (!up)
            platform::sys::Sleep(20);  // a new process: no clock of ours tells when it listens
    }
    ASSERT_TRUE(up);
    for (int i = 0; i < 500 && got.size() < 1; ++i) net.Poll(10);
    EXPECT_EQ(net.SendMessage(10, 1, 0, u"1\0"s u"1\0"s u"abcdef\0"s u"x\0"s u"y", 0), 7);
    for (int i = 0; i < 500 && got.size() < 2; ++i) net.Poll(10);
    platform::sys::TerminateProcess(pid);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::vector<std::u16string>{u"1"});
    EXPECT_EQ(got[1], (std::vector<std::u16string>{u"0", u"123456", u"tok"}));
}

}  // namespace
