// The 100 ms slot's per-tick updaters while the round is being bid: the three seat panels' turn
// timers running and the own call's bar counting down (goal under 20 microseconds a tick).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"

namespace {

// Builds a bare visible window holding only the given numbers of controls and returns its index.
// The index is the form count read right after CreateForm, so no other form may be created in
// between.
int16_t BenchPanel(int labels, int pictures, int animations, int bars) {
    Mod_Form::CreateForm({}, 0);
    const int16_t n = Mod_Form::FormCount();
    auto& f = Mod_Form::Forms(n);
    for (int i = 0; i < labels; ++i) f.Labels.Grow();
    for (int i = 0; i < pictures; ++i) f.Pictures.Grow();
    for (int i = 0; i < animations; ++i) f.Animations.Grow();
    for (int i = 0; i < bars; ++i) f.ProgressBars.Grow();
    f.DxForm().SetVisible(toolkit::kTrue);
    return n;
}

void BM_HundredMsUpdatersThreeTimersAndCallBar(benchmark::State& state) {
    platform::sys::TestClock clock(400000);
    Mod_Form::InitFormTable();
    auto& names = Mod_CreateForm::FormNames;
    // Window indexes kept from an earlier run would point into the form table just emptied, so
    // they are cleared before the panels are built.
    names = {};
    names.SelfInfo = BenchPanel(8, 9, 3, 0);
    names.RightPlayerInfo = BenchPanel(8, 9, 3, 0);
    names.LeftPlayerInfo = BenchPanel(8, 9, 3, 0);
    names.Call = BenchPanel(0, 3, 0, 1);
    TableInfo& t = TableRecords::MyTableInfo;
    t = TableInfo{};
    // Start stamps come from the same clock that the loop advances, so elapsed time begins at
    // zero.
    const int32_t now = static_cast<int32_t>(platform::sys::timeGetTime());
    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        PlayerInfo& p = t.Players[static_cast<size_t>(seat)];
        // At 100 ms a pass, 2000000000 lasts 20 million passes and still fits a signed 32-bit
        // integer.
        p.StepTimeTotal = p.StepTimeLeft = 2000000000;  // never runs out while measured
        p.StepTimeStart = now;
        Mod_Function::ShowStepTimer(seat, 2);
    }
    t.TableState = TableStateBidding;
    t.CallSeat = 0;
    t.CallStartTime = now;
    t.CallTimeTotal = t.CallTimeLeft = 2000000000;
    Mod_Function::ShowCall();
    for (auto _ : state) {
        // One pass stands for one tick of the slot.
        clock.Advance(100);
        Mod_Function::UpdateCallProgressBars();
        Mod_Function::UpdataSortTime();
        Mod_Function::SortPrizeFormControl();
        Mod_Function::UpdateStepTimer();
        Mod_Function::UpdateMainSort();
        Mod_Function::UpdatePrizePoll();
        Mod_Function::UpdateSortition();
        Mod_Function::UpdateSmokePrize();
        benchmark::DoNotOptimize(t.CallTimeLeft);
    }
    state.counters["callLeftMs"] = t.CallTimeLeft;
    // The table and window names are globals shared with other benchmarks, so they are reset, but
    // only after the counter above has read the time left.
    names = {};
    Mod_Form::InitFormTable();
    t = TableInfo{};
}
BENCHMARK(BM_HundredMsUpdatersThreeTimersAndCallBar)->Unit(benchmark::kMicrosecond);

}  // namespace
