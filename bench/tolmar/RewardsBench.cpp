// The table's rewards on the sample installation, headless: a frame with the jade reward's
// window arrived and its three particle systems bursting over the lottery window whose wheel
// spins in its fast phase (goal under 5 ms at 1024 x 728).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"

namespace {

void BM_JadeRewardOverTheSpinningLottery(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!qxbench::StartGoldTable()) {
        state.SkipWithError("the table was not built");
        return;
    }
    frmMain::MsgRecv_ReceiveMessage(2, 4, 1, {u"1", u"8", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"});
    Mod_Function::OpenSortition();
    frmMain::MsgRecv_ReceiveMessage(2, 5, 1, {u"0", u"6"});
    frmMain::MsgRecv_ReceiveMessageEx(2, 9, 1, std::string("\0\0\x07\0\0\0", 6) + '\0');
    for (int i = 0; i < 20; ++i) {
        clock.Advance(25);
        Mod_EngineOper::GameFrame();
    }
    for (auto _ : state) {
        clock.Advance(25);
        Mod_Function::SortitionStart = static_cast<int32_t>(platform::sys::timeGetTime());  // the fast phase
        Mod_EngineOper::GameFrame();
    }
    const int16_t jade = Mod_CreateForm::FormNames.jadePrize;
    state.counters["jadeArrived"] = jade > 0 && Mod_Form::Forms(jade).Labels(0).Zorder() == 0 ? 1 : 0;
    state.counters["spinning"] = Mod_Function::SortitionRunning ? 1 : 0;
    qxbench::EndTable();
}
BENCHMARK(BM_JadeRewardOverTheSpinningLottery)->Unit(benchmark::kMillisecond);

}  // namespace
