// The game client at rest: the empty table's frame loop (a gold room's, no one seated), headless,
// on the real clock (each frame waits out the frame budget as the program does) for three seconds
// with nothing happening; the share of a core the process takes meanwhile with the program's
// resting loop (goal under 3 %; the engine's loader thread counts too), beside the share with
// every frame drawn as before and that share worked out from one frame's processor time at the
// loop's 40 frames a second. And the table in the break between rounds, waiting for 继续: three
// seats, the break window's count-down run out, the ranking period's count-down stepping once a
// second in the chat and ranking area (goal under 3 %), beside the same with every frame drawn.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/rules/TableRecords.h"
#include "client/FrameRest.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"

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

// Every frame drawn, as before; then the program's resting loop, once it has stood long enough
// to rest (a second, and two steps of a count-down that ticks).
void MeasureLoops(Share& everyFrame, Share& resting) {
    everyFrame = RunLoop();
    qxclient::EnableFrameRest(true);
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * qxclient::kRestAfterMs + 500);
    while (std::chrono::steady_clock::now() < settle) Mod_EngineOper::GameFrame();
    resting = RunLoop();
    qxclient::EnableFrameRest(false);
}

// The resting loop's share against the goal, beside the share of every frame drawn.
void Report(benchmark::State& state, const Share& everyFrame, const Share& resting) {
    state.counters["cpu_percent"] = resting.percent;
    state.counters["every_frame_cpu_percent"] = everyFrame.percent;
    state.SetLabel(std::string(resting.percent < kGoalPercent ? "goal < 3 %: met" : "goal < 3 %: missed") +
                   "; every frame drawn " + std::to_string(everyFrame.percent).substr(0, 4) + " %");
}

void BM_EmptyTableAtRestCpuShare(benchmark::State& state) {
    if (!qxbench::StartGoldTable()) {
        state.SkipWithError("the table was not built");
        return;
    }
    Mod_EngineOper::SetDeskLayout();
    for (int i = 0; i < 10; ++i) Mod_EngineOper::GameFrame();  // settled
    Share everyFrame, resting;
    for (auto _ : state) MeasureLoops(everyFrame, resting);
    Report(state, everyFrame, resting);
    state.counters["at_40_fps_percent"] = everyFrame.at40;
    qxbench::EndTable();
}
BENCHMARK(BM_EmptyTableAtRestCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BreakTableAtRestCpuShare(benchmark::State& state) {
    if (!qxbench::StartGoldTable()) {
        state.SkipWithError("the table was not built");
        return;
    }
    Mod_EngineOper::SetDeskLayout();
    qxbench::SeatAndStartRound();
    TableInfo& t = TableRecords::MyTableInfo;
    t.SortTimeLeft = 3600000;  // the ranking period ends in an hour
    t.SortTimeStamp = static_cast<int32_t>(platform::sys::timeGetTime());
    Mod_Function::ShowSortTime();
    t.BreakTimeTotal = 0;
    Mod_Function::ShowMidBreak();
    for (int i = 0; i < 10; ++i) Mod_EngineOper::GameFrame();  // settled
    Share everyFrame, resting;
    for (auto _ : state) MeasureLoops(everyFrame, resting);
    const int16_t brk = Mod_CreateForm::FormNames.MidBreak;
    state.counters["breakShown"] = brk > 0 && Mod_Form::Forms(brk).DxForm().Visible() != 0 ? 1 : 0;
    Report(state, everyFrame, resting);
    qxbench::EndTable();
}
BENCHMARK(BM_BreakTableAtRestCpuShare)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
