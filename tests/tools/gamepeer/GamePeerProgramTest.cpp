// The qx-gamepeer program: started as a process, it prints "port N" and answers a login there
// with the seats and the first deal, then ends when its standard input ends.
#include "tests/tools/gamepeer/RawGameClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace {

TEST(GamePeerProgram, PrintsItsPortAndAnswersALogin) {
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const std::string program = std::string(QX_BIN_DIR) + "/qx-gamepeer";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        execl(program.c_str(), program.c_str(), "--stdin", "--seed", "3", "--user", "42", "--token", "tok3n", "--room",
              "101", "--deal-ms", "0", "--robot-delay", "0", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{fromChild[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[64];
        const ssize_t n = read(fromChild[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    ASSERT_EQ(line.rfind("port ", 0), 0u) << line;
    const int port = std::stoi(line.substr(5));
    RawGameClient c;
    ASSERT_TRUE(c.Connect(static_cast<uint16_t>(port)));
    c.Send(1, 1, LoginBody(42, "tok3n", 101, 0));
    c.Send(1, 3, std::string(9, '\0'));  // ready, carrying nothing
    RawMessage m;
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 101);
    EXPECT_EQ(m.body, std::string(1, '\0'));
    ASSERT_TRUE(c.NextOf(8, 2, m));  // seats, round start, deal, then the first call
    close(toChild[1]);                // standard input ends: the program ends
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(fromChild[0]);
}

}  // namespace
