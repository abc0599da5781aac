// The game client at rest: the empty table's frame loop (a gold room's, no one seated), headless,
// on the real clock (each frame waits out the frame budget as the program does) for three seconds
// with nothing happening; the share of a core the process takes meanwhile (goal under 3 %; the
// engine's loader thread counts too), and the same share worked out from one frame's processor
// time at the loop's 40 frames a second.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_EngineOper.h"

namespace {

constexpr double kGoalPercent = 3.0;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_EmptyTableAtRestCpuShare(benchmark::State& state) {
    if (!qxbench::StartGoldTable()) {
        state.SkipWithError("the table was not built");
        return;
    }
    Mod_EngineOper::SetDeskLayout();
    for (int i = 0; i < 10; ++i) Mod_EngineOper::GameFrame();  // settled
    double share = 0, frameShare = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const double cpu0 = CpuSeconds();
        const auto wall0 = Clock::now();
        int frames = 0;
        while (Clock::now() - wall0 < std::chrono::seconds(3)) {
            Mod_EngineOper::GameFrame();
            ++frames;
        }
        const double cpu = CpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        share = 100.0 * cpu / wall;
        frameShare = frames > 0 ? 100.0 * cpu / frames * 40.0 : 0;
    }
    state.counters["cpu_percent"] = share;
    state.counters["at_40_fps_percent"] = frameShare;
    state.SetLabel(share < kGoalPercent ? "goal < 3 %: met" : "goal < 3 %: missed");
    qxbench::EndTable();
}
BENCHMARK(BM_EmptyTableAtRestCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
