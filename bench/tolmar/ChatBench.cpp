// The message area's work, headless on the sample installation: a frame with 15 notice louvers
// gliding up, the notice strip scrolling and a message log of 501 lines (goal under 5 ms); and
// one block of 15 ranking places stored and its page filled into the ranking window (goal under
// 1 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionChat.h"
#include "cardgame/Mod_FunctionMessageArea.h"
#include "cardgame/Mod_FunctionRanking.h"
#include "cardgame/Mod_RecMsg.h"
#include "client/Mod_Form.h"
#include "platform/text/StringOps.h"

namespace {

int OpenLouvers() {
    int n = 0;
    for (int32_t t : Mod_EngineOper::FlapLouverOn) n += t != 0 ? 1 : 0;
    return n;
}

void BM_LouversStripAndLogFrame(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!ResultBenchTable(clock)) {
        state.SkipWithError("the table was not built");
        return;
    }
    for (int i = 0; i <= 500; ++i)
        Mod_Function::AddMsgToShowMessage(i % 3, u"\u7b2c" + platform::text::CStr(int64_t{i}) + u"\u884c", 3, 0);  // 第 i 行
    const std::u16string notice(15 * 50 - 10, u'\u516c');  // 公: fifteen lines
    Mod_Function::ShowServerMsg(std::u16string(120, u'\u544a'));  // 告
    Mod_Function::FlapLouversEx(notice);
    for (auto _ : state) {
        if (OpenLouvers() < 15) {
            state.PauseTiming();
            Mod_Function::FlapLouversEx(notice);
            Mod_Function::ShowServerMsg(std::u16string(120, u'\u544a'));
            state.ResumeTiming();
        }
        clock.Advance(25);
        Mod_EngineOper::GameFrame();
    }
    state.counters["louvers"] = OpenLouvers();
    ResultBenchEnd();
}
BENCHMARK(BM_LouversStripAndLogFrame)->Unit(benchmark::kMillisecond);

void BM_RankingPageFilled(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!ResultBenchTable(clock)) {
        state.SkipWithError("the table was not built");
        return;
    }
    std::vector<std::u16string> block = {u"100", u"1", u"15"};
    for (int place = 1; place <= 15; ++place)
        for (const std::u16string& f : {platform::text::CStr(int64_t{800000 + place}), u"\u9ad8\u624b" + platform::text::CStr(int64_t{place}),  // 高手
                                        platform::text::CStr(int64_t{10000 - 37 * place}), std::u16string(u"0")})
            block.push_back(f);
    Mod_CreateForm::Create_Sort();
    Mod_Form::Forms(Mod_CreateForm::FormNames.Sort).DxForm().SetVisible(toolkit::kTrue);
    for (auto _ : state) Mod_RecMsg::SortList(block);
    state.counters["rows"] = Mod_Form::Forms(Mod_CreateForm::FormNames.Sort).ListBoxes(1).Count();
    ResultBenchEnd();
}
BENCHMARK(BM_RankingPageFilled)->Unit(benchmark::kMicrosecond);

}  // namespace
