// The game client at rest: the empty table's frame loop (a gold room's, no one seated), headless,
// on the real clock (each frame waits out the frame budget as the program does) for three seconds
// with nothing happening; the share of a core the process takes meanwhile with the program's
// resting loop (goal under 3 %; the engine's loader thread counts too), beside the share with
// every frame drawn as before and that share worked out from one frame's processor time at the
// loop's 40 frames a second.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_EngineOper.h"
#include "client/FrameRest.h"

namespace {

constexpr double kGoalPercent = 3.0;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The share of a core over three seconds of the frame loop, and the share one frame's processor
// time would take at 40 frames a second.
struct Share {
    double percent = 0, at40 = 0;
};

Share RunLoop() {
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
    return {100.0 * cpu / wall, frames > 0 ? 100.0 * cpu / frames * 40.0 : 0};
}

void BM_EmptyTableAtRestCpuShare(benchmark::State& state) {
    if (!qxbench::StartGoldTable()) {
        state.SkipWithError("the table was not built");
        return;
    }
    Mod_EngineOper::SetDeskLayout();
    for (int i = 0; i < 10; ++i) Mod_EngineOper::GameFrame();  // settled
    Share everyFrame, resting;
    for (auto _ : state) {
        // Every frame drawn, as before; then the program's resting loop, once the picture has stood.
        everyFrame = RunLoop();
        qxclient::EnableFrameRest(true);
        const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(qxclient::kRestAfterMs + 200);
        while (std::chrono::steady_clock::now() < settle) Mod_EngineOper::GameFrame();
        resting = RunLoop();
        qxclient::EnableFrameRest(false);
    }
    state.counters["cpu_percent"] = resting.percent;
    state.counters["every_frame_cpu_percent"] = everyFrame.percent;
    state.counters["at_40_fps_percent"] = everyFrame.at40;
    state.SetLabel(std::string(resting.percent < kGoalPercent ? "goal < 3 %: met" : "goal < 3 %: missed") +
                   "; every frame drawn " + std::to_string(everyFrame.percent).substr(0, 4) + " %");
    qxbench::EndTable();
}
BENCHMARK(BM_EmptyTableAtRestCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
