// The qx-gamepeer program: started as a process, it prints "port N" and answers a login there
// with the seats and the first deal, then ends when its standard input ends; its options reach
// the table it plays.
#include "tests/tools/gamepeer/RawGameClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// qx-gamepeer started with `args` (after --stdin): its pid, its standard input and the port it
// printed (0 when it printed none within 10 s).
struct Program {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int port = 0;

    explicit Program(const std::vector<std::string>& args) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        const std::string program = std::string(QX_BIN_DIR) + "/qx-gamepeer";
        std::vector<std::string> all = {program, "--stdin"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        input = toChild[1];
        output = fromChild[0];
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{output, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[64];
            const ssize_t n = read(output, buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        if (line.rfind("port ", 0) == 0) port = std::stoi(line.substr(5));
    }
    // Ends its standard input; the exit status it ended with.
    int End() {
        close(input);
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        close(output);
        pid = -1;
        return status;
    }
    ~Program() {
        if (pid > 0) End();
    }
};

TEST(GamePeerProgram, PrintsItsPortAndAnswersALogin) {
    Program p({"--seed", "3", "--user", "42", "--token", "tok3n", "--room", "101", "--deal-ms", "0", "--robot-delay", "0"});
    ASSERT_GT(p.port, 0);
    RawGameClient c;
    ASSERT_TRUE(c.Connect(static_cast<uint16_t>(p.port)));
    c.Send(1, 1, LoginBody(42, "tok3n", 101, 0));
    c.Send(1, 3, std::string(9, '\0'));  // ready, carrying nothing
    RawMessage m;
    ASSERT_TRUE(c.Next(m));
    EXPECT_EQ(m.big * 100 + m.small, 101);
    EXPECT_EQ(m.body, std::string(1, '\0'));
    ASSERT_TRUE(c.NextOf(8, 2, m));  // seats, round start, deal, then the first call
    const int status = p.End();      // standard input ends: the program ends
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// --first-place sets the own seat's ranking place (1,13 kind 3) once the first round is settled:
// the user lets the call run out, the table plays the round for the seat, and the figures after
// the settlement carry the place asked for.
TEST(GamePeerProgram, FirstPlaceIsTheOwnPlaceAfterTheFirstRound) {
    Program p({"--seed", "3", "--user", "42", "--token", "tok3n", "--room", "101", "--deal-ms", "0", "--robot-delay",
               "0", "--call-seconds", "1", "--first-place", "5"});
    ASSERT_GT(p.port, 0);
    RawGameClient c;
    ASSERT_TRUE(c.Connect(static_cast<uint16_t>(p.port)));
    c.Send(1, 1, LoginBody(42, "tok3n", 101, 0));
    c.Send(1, 3, std::string(9, '\0'));
    RawMessage m;
    ASSERT_TRUE(c.NextOf(8, 7, m, nullptr, 20000));  // the settlement
    bool placed = false;
    while (!placed && c.NextOf(1, 13, m))
        placed = m.At(0) == 0 && m.At(1) == 3;
    ASSERT_TRUE(placed) << "no own place after the settlement";
    EXPECT_EQ(m.At(2), 5);
    EXPECT_EQ(m.body.substr(3, 7), std::string(7, '\0'));
}

}  // namespace
