// The round's end on the sample installation, headless: the frame in which the settlement (8,7)
// arrives (its raw body decoded, the round record kept, the result panel rebuilt from its
// description, the win effect started) and the table drawn with the panel over it (goal under
// 5 ms); and the frames that follow, the panel shown and the win effect playing (goal under 5 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/window/Backend.h"

namespace {

void ResultLe(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The landlord (the own seat) won: 3000 coins from two farmers, one of whom doubled.
std::string ResultSettlementBody() {
    std::string b;
    for (int v : {1, 0, 1, 1, 2, 0, 3}) b.push_back(static_cast<char>(v));
    ResultLe(b, 5, 4);
    b.push_back(0);
    b.push_back(3);
    struct Entry {
        int seat, coinSign;
        uint64_t coins;
        int doubled, scoreSign;
        uint32_t score;
    };
    for (const Entry& e : {Entry{0, 0, 3000, 1, 0, 60}, Entry{1, 1, 1000, 1, 1, 20}, Entry{2, 1, 2000, 2, 1, 40}}) {
        b.push_back(static_cast<char>(e.seat));
        b.push_back(static_cast<char>(e.coinSign));
        ResultLe(b, e.coins, 8);
        b.push_back(static_cast<char>(e.doubled));
        b.push_back(static_cast<char>(e.scoreSign));
        ResultLe(b, e.score, 4);
    }
    b.push_back('\0');  // the receive ring's closing zero
    return b;
}

}  // namespace

bool ResultBenchTable(platform::sys::TestClock& clock) {
    if (!qxbench::StartGoldTable()) return false;
    Mod_EngineOper::SetDeskLayout();
    qxbench::SeatAndStartRound();
    TableInfo& t = TableRecords::MyTableInfo;
    t.Players[0].Role = 1;
    t.Players[1].Role = t.Players[2].Role = 2;
    clock.Advance(6000);
    for (int i = 0; i < 5; ++i) Mod_EngineOper::GameFrame();
    return true;
}

void ResultBenchEnd() { qxbench::EndTable(); }

namespace {

bool ResultPanelShown() {
    const int16_t form = Mod_CreateForm::FormNames.Result;
    return form > 0 && form <= Mod_Form::FormCount() && Mod_Form::Forms(form).DxForm().Visible() != 0;
}

// The settlement's frame: the message handled, then the frame that draws it. Each round's effect
// has ended (ten seconds on the test clock) before the next settlement arrives.
void BM_SettlementFrame(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!ResultBenchTable(clock)) {
        state.SkipWithError("the table was not built");
        return;
    }
    const std::string body = ResultSettlementBody();
    for (auto _ : state) {
        state.PauseTiming();
        clock.Advance(10000);
        Mod_EngineOper::GameFrame();
        state.ResumeTiming();
        frmMain::MsgRecv_ReceiveMessageEx(8, 7, 1, body);
        Mod_EngineOper::GameFrame();
    }
    state.counters["panelShown"] = ResultPanelShown() ? 1 : 0;
    state.counters["rounds"] = TableRecords::MyTableInfo.HistoryCount;
    ResultBenchEnd();
}
BENCHMARK(BM_SettlementFrame)->Unit(benchmark::kMillisecond);

// The frames after the settlement: the panel over the table, the win effect playing.
void BM_ResultPanelAndWinEffectFrame(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!ResultBenchTable(clock)) {
        state.SkipWithError("the table was not built");
        return;
    }
    frmMain::MsgRecv_ReceiveMessageEx(8, 7, 1, ResultSettlementBody());
    Mod_EngineOper::GameFrame();
    for (auto _ : state) Mod_EngineOper::GameFrame();
    state.counters["panelShown"] = ResultPanelShown() ? 1 : 0;
    state.counters["won"] = TableRecords::MyTableInfo.HistoryCount > 0 && TableRecords::MyTableInfo.History.back().Won != 0;
    ResultBenchEnd();
}
BENCHMARK(BM_ResultPanelAndWinEffectFrame)->Unit(benchmark::kMillisecond);

}  // namespace
