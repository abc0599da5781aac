// The goods at the table on the sample installation, headless: a frame of the table with the
// prize pool rolling all twelve digit places in the information area and the bet panel revealing
// a ten-digit amount (goal under 5 ms at 1024 x 728); and the bag's page of twelve filled slots,
// icons looked up and loaded (goal under 1 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"
#include "platform/window/Backend.h"

namespace {

// The gold table with no platform client (the pool goes nowhere), its layout and the round's
// break seconds.
bool GoodsBenchTable() {
    Mod_Function::ResetGoodsState();
    if (!qxbench::StartGoldTable()) return false;
    Mod_Game::HallExeName.clear();
    Mod_EngineOper::SetDeskLayout();
    frmMain::MsgRecv_ReceiveMessage(1, 11, 1, {u"15"});
    return Mod_CreateForm::FormNames.GameInfo > 0 && Mod_CreateForm::FormNames.Main > 0;
}

void GoodsBenchEnd() { qxbench::EndTable(); }

// Both rolling: the pool's twelve places and the bet panel's ten, started again whenever a
// reveal has run out, so that every measured frame draws them rolling.
void BM_FrameWithPoolAndBetPanelRolling(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!GoodsBenchTable()) {
        state.SkipWithError("the table was not built");
        return;
    }
    namespace eo = Mod_EngineOper;
    auto restart = [&] {
        frmMain::MsgRecv_ReceiveMessage(4, 1, 1, {u"123456789012"});
        eo::PrizePoolShowTime = platform::sys::timeGetTime() - 3001;
        clock.Advance(1001);
        eo::OneSecondsTimer();
        Mod_Function::ShowSmokePrize(1234567890, -1);
        Mod_Function::SmokePrizeIntroOver();
    };
    frmMain::MsgRecv_ReceiveMessage(4, 1, 1, {u"1"});  // the first amount, shown at once
    restart();
    for (auto _ : state) {
        state.PauseTiming();
        if (eo::PrizeRollStep == 0 || Mod_Function::SmokePrizeSlot < 0) restart();
        state.ResumeTiming();
        clock.Advance(25);
        eo::GameFrame();
    }
    state.counters["poolStep"] = eo::PrizeRollStep;
    state.counters["panelSlot"] = Mod_Function::SmokePrizeSlot;
    GoodsBenchEnd();
}
BENCHMARK(BM_FrameWithPoolAndBetPanelRolling)->Unit(benchmark::kMillisecond);

// A bag page of twelve slots: every slot's icon looked up in the engine and loaded.
void BM_BagPageOfTwelve(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!GoodsBenchTable()) {
        state.SkipWithError("the table was not built");
        return;
    }
    Mod_CreateForm::FormNames.Prop = Mod_CreateForm::BuildGameForm(u"\u9053\u5177\u5305");  // 道具包
    std::vector<std::u16string> goods = {u"12"};
    for (int32_t id : {1, 302, 303, 5, 1, 302, 303, 5, 1, 302, 303, 5}) {
        goods.push_back(platform::text::CStr(id));
        goods.push_back(u"7");
    }
    Mod_RecMsg::GoodsList(goods);
    for (auto _ : state) {
        int16_t page = 1;
        Mod_Function::ShowGoodsList(page);
        benchmark::DoNotOptimize(page);
    }
    state.counters["stacks"] = static_cast<double>(Mod_Function::MyGoodsStacks.size() - 1);
    GoodsBenchEnd();
}
BENCHMARK(BM_BagPageOfTwelve)->Unit(benchmark::kMicrosecond);

}  // namespace
