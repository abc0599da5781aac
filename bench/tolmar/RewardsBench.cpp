// The table's rewards on the sample installation, headless: a frame with the jade reward's
// window arrived and its three particle systems bursting over the lottery window whose wheel
// spins in its fast phase (goal under 5 ms at 1024 x 728).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_FunctionRewards.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/window/Backend.h"

namespace {

const std::string kRewardsGame = std::string(QX_INSTALL_DIR) + "/games/tolmar";

bool RewardsTable() {
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    Mod_Game::ResetSessionState();
    Mod_EngineOper::bExitLoop = false;
    Mod_Game::IsUnloading = false;
    Mod_Game::IsExiting = false;
    mod_QuillonEx::ResetExports();
    Mod_CreateForm::FormNames = {};
    Mod_Game::SetProgramFolder(kRewardsGame);
    Mod_Game::SetFolders();
    Mod_Game::LogPath = kRewardsGame;
    Mod_Game::CmdLine.clear();
    TableRecords::MyTableInfo.Roomid = 101;
    TableRecords::MyTableInfo.RoomType = 1;
    if (!Mod_EngineOper::EngineInit() || !mod_QuillonEx::EngineDevice()) return false;
    Mod_EngineOper::InitD3D();
    return Mod_Game::InitGame();
}

void BM_JadeRewardOverTheSpinningLottery(benchmark::State& state) {
    platform::sys::TestClock clock(100000);
    if (!RewardsTable()) {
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
    Mod_Game::ReleaseObjects();
    frmMain::Unload();
    mod_QuillonEx::EndEngine();
}
BENCHMARK(BM_JadeRewardOverTheSpinningLottery)->Unit(benchmark::kMillisecond);

}  // namespace
