// The game server's messages of a recorded round (about 150: seats, deal, bidding, plays,
// settlement, remaining cards) arriving as one burst, framed, decoded and dispatched to their
// handlers (goal under 1 ms for the round), and the two timed slots when they are not due
// (goal under 1 microsecond a frame).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "netclient/PacketHeader.h"
#include "platform/system/Clock.h"

namespace {

// Builds a synthetic round as one string of framed packets and times how long the session takes to
// consume it. RecordedRound lists each message as a command pair with a body, and Packet frames it
// with a running order number. The benchmark sets up the session and binds the handlers once, then
// passes the same bytes to OnArrival on every iteration, with no reset in between. The other
// benchmark calls the two timer slots under a test clock that it never advances.
std::string Packet(int big, int small, const std::string& body, int order) {
    PacketHeader h;
    h.cmdBType = static_cast<int16_t>(big);
    h.cmdSType = static_cast<int16_t>(small);
    h.orderNum = order;
    return NW_Packet::Build(h, body);
}

// Each value becomes exactly one byte, zeros included, so Bytes({42, 0, 0, 0}) has length 4.
// Values must fit in a byte, as the cast drops the higher bits.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// One round as the server sends it.
std::string RecordedRound(int* count) {
    std::vector<std::pair<std::pair<int, int>, std::string>> m;
    m.push_back({{1, 11}, Bytes({15, 0, 0, 0})});
    for (int seat = 0; seat < 3; ++seat)
        m.push_back({{1, 6}, Bytes({42, 0, 0, 0, seat}) + std::string("player") + std::string(10, '\0') + std::string(22, '\0')});
    m.push_back({{1, 7}, Bytes({0})});
    for (int seat = 0; seat < 3; ++seat) {
        std::string cards = Bytes({seat, 17});
        // The first byte cycles through 1, 2, 4, 8 and the second through 3 to 15, so i = 13 gives
        // (2, 3). As 4 and 13 share no factor, no pair repeats within the 17.
        for (int i = 0; i < 17; ++i) cards += Bytes({1 << (i % 4), 3 + i % 13});
        m.push_back({{8, 1}, cards});
    }
    for (int seat = 0; seat < 3; ++seat) {
        m.push_back({{8, 2}, Bytes({seat, 0, 0, 15})});
        m.push_back({{8, 3}, Bytes({seat, seat})});
    }
    m.push_back({{8, 4}, Bytes({2, 1, 0, 0, 3, 16, 17, 16, 18, 1, 14})});
    m.push_back({{8, 12}, Bytes({0, 0, 15})});
    for (int seat = 0; seat < 3; ++seat) m.push_back({{8, 10}, Bytes({seat, 0})});
    for (int turn = 0; turn < 54; ++turn) {
        const int seat = turn % 3;
        m.push_back({{8, 5}, Bytes({seat, 2, 30, 20})});
        m.push_back({{8, 6}, Bytes({seat, 2, 1, 34, 0, 5, 2, 1, 5, 2, 5})});
        if (turn % 9 == 0) m.push_back({{1, 13}, std::string(13, '\0')});
    }
    m.push_back({{1, 20}, Bytes({2, 0, 0, 0})});
    std::string result = std::string(12, '\0') + Bytes({3});
    for (int seat = 0; seat < 3; ++seat) result += Bytes({seat, 1}) + std::string(14, '\0');
    m.push_back({{8, 7}, result});
    for (int seat = 0; seat < 3; ++seat) m.push_back({{8, 8}, Bytes({seat, 2, 1, 3, 2, 4})});
    std::string burst;
    int order = 1;
    // The list comes to 138 messages, numbered 1 to 138 in sending order.
    for (const auto& [pair, body] : m) burst += Packet(pair.first, pair.second, body, order++);
    *count = static_cast<int>(m.size());
    return burst;
}

void BM_RecordedRoundDecodedAndDispatched(benchmark::State& state) {
    Mod_Game::initMSG();
    frmMain::BindNetwork();
    // /dev/null is not a directory, so no log file can be created below this path.
    Mod_Game::LogFolder = "/dev/null/none";
    int count = 0;
    const std::string burst = RecordedRound(&count);
    for (auto _ : state) {
        Mod_Game::Net().OnArrival(burst);
        benchmark::DoNotOptimize(Mod_Game::LastRecvTime);
    }
    state.counters["messages"] = count;
    state.counters["dropped"] = frmMain::DroppedMessages;  // 0: every message reached its handler
}
BENCHMARK(BM_RecordedRoundDecodedAndDispatched)->Unit(benchmark::kMicrosecond);

void BM_IdleSlots(benchmark::State& state) {
    platform::sys::TestClock clock(500000);
    // One untimed call of each slot, so that work due at the start is done before the loop.
    Mod_EngineOper::OneSecondsTimer();
    Mod_EngineOper::HundredMillisecondTimer();
    for (auto _ : state) {
        Mod_EngineOper::OneSecondsTimer();
        Mod_EngineOper::HundredMillisecondTimer();
    }
}
BENCHMARK(BM_IdleSlots)->Unit(benchmark::kNanosecond);

}  // namespace
