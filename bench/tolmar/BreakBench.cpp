// The break between rounds, headless on the sample installation: a frame with the break window
// counting down over the message area whose log holds 501 lines (goal under 5 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/text/StringOps.h"

namespace {

void BM_BreakFrameOverFullLog(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!ResultBenchTable(clock)) {
        state.SkipWithError("the table was not built");
        return;
    }
    for (int i = 0; i <= 500; ++i)
        Mod_Function::AddMsgToShowMessage(i % 3, u"\u7b2c" + platform::text::CStr(int64_t{i}) + u"\u884c", static_cast<int16_t>(i % 5), 0);  // 第 i 行
    TableRecords::MyTableInfo.BreakTimeTotal = 600000;
    Mod_Function::ShowMidBreak();
    for (auto _ : state) {
        clock.Advance(25);
        Mod_EngineOper::GameFrame();
    }
    const int16_t brk = Mod_CreateForm::FormNames.MidBreak;
    state.counters["breakShown"] = brk > 0 && Mod_Form::Forms(brk).DxForm().Visible() != 0 ? 1 : 0;
    ResultBenchEnd();
}
BENCHMARK(BM_BreakFrameOverFullLog)->Unit(benchmark::kMillisecond);

}  // namespace
