// The game client's start and frame on the sample installation, headless: a whole start in-process
// (engine, toolkit, room list, the table's windows, one frame, shutdown; goal under 300 ms with the
// program's own loading), the program's loading alone (tolmar started and refusing at once), the
// peak resident memory of a start (goal under 150 MB) and one frame of the empty table with its
// windows (goal under 5 ms), and one frame of the dealt table with its three filled seat panels while
// the right seat bids (goal under 5 ms at 1024 x 728).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "bench/tolmar/BenchTable.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/window/Backend.h"
#include "platform/window/Headless.h"

namespace {

const std::string kGame = std::string(QX_INSTALL_DIR) + "/games/tolmar";
const std::u16string kLine = u"127.0.0.1-1-101-tok3n-42-50000-bench_tolmar-1-c-r-player1-11";

double PeakResidentMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void ResetRun() {
    Mod_Game::ResetSessionState();
    Mod_EngineOper::bExitLoop = false;
    Mod_Game::IsUnloading = false;
    mod_QuillonEx::ResetExports();
    // No window number of the run before is kept: its windows went with its forms table.
    Mod_CreateForm::FormNames = {};
}

// Main from its first statement to its return, the loop ending after its first frame.
void BM_StartToFirstFrameInProcess(benchmark::State& state) {
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    Mod_Game::SetProgramFolder(kGame);
    for (auto _ : state) {
        ResetRun();
        Mod_Game::IsExiting = true;
        Mod_Game::ExitTime = platform::sys::timeGetTime() - 5000;
        const int code = Mod_Game::Main(kLine);
        if (code != 0) state.SkipWithError("the start failed");
    }
    state.counters["peak_rss_mb"] = PeakResidentMb();
}
BENCHMARK(BM_StartToFirstFrameInProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program's loading and its refusal of an empty command line (no window but the box).
void BM_ProgramLoadAndRefusal(benchmark::State& state) {
    setenv("QX_HEADLESS", "1", 1);  // the refusal box answers at once
    for (auto _ : state) {
        const int pid = platform::sys::StartProcess(kGame + "/tolmar", {""});
        if (pid < 0 || platform::sys::WaitForProcessEnd(pid, 30000) != platform::sys::WaitResult::Ended)
            state.SkipWithError("tolmar did not run");
    }
}
BENCHMARK(BM_ProgramLoadAndRefusal)->Unit(benchmark::kMillisecond)->Iterations(5);

// One frame of the empty table: slots, the engine frame, the windows drawn and polled, the present.
void BM_EmptyTableFrame(benchmark::State& state) {
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    platform::sys::TestClock clock(100000);  // the frame budget's wait moves the test clock
    ResetRun();
    Mod_Game::IsExiting = false;
    Mod_Game::SetProgramFolder(kGame);
    Mod_Game::SetFolders();
    Mod_Game::LogPath = kGame;
    Mod_Game::CmdLine.clear();
    TableRecords::MyTableInfo.Roomid = 101;
    if (!Mod_EngineOper::EngineInit() || !mod_QuillonEx::EngineDevice()) {
        state.SkipWithError("no engine");
        return;
    }
    Mod_EngineOper::InitD3D();
    if (!Mod_Game::InitGame()) {
        state.SkipWithError("the table was not built");
        return;
    }
    Mod_EngineOper::SetDeskLayout();
    for (auto _ : state) Mod_EngineOper::GameFrame();
    Mod_Game::ReleaseObjects();
    frmMain::Unload();
    mod_QuillonEx::EndEngine();
}
BENCHMARK(BM_EmptyTableFrame)->Unit(benchmark::kMillisecond);

// One frame of the table once dealt: the seats filled, seventeen own cards face up, two piles of
// seventeen, the right seat's call running on its panel.
void BM_DealtTableFrame(benchmark::State& state) {
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    platform::sys::TestClock clock(100000);
    ResetRun();
    Mod_Game::IsExiting = false;
    Mod_Game::SetProgramFolder(kGame);
    Mod_Game::SetFolders();
    Mod_Game::LogPath = kGame;
    Mod_Game::CmdLine.clear();
    TableRecords::MyTableInfo.Roomid = 101;
    TableRecords::MyTableInfo.RoomType = 1;
    TableRecords::DealtSeatCount = 0;
    if (!Mod_EngineOper::EngineInit() || !mod_QuillonEx::EngineDevice()) {
        state.SkipWithError("no engine");
        return;
    }
    Mod_EngineOper::InitD3D();
    if (!Mod_Game::InitGame()) {
        state.SkipWithError("the table was not built");
        return;
    }
    Mod_EngineOper::SetDeskLayout();
    qxbench::SeatAndStartRound();
    for (int seat : {1, 2}) {
        std::vector<std::u16string> hidden = {platform::text::CStr(int64_t{seat}), u"17"};
        hidden.resize(2 + 34, u"0");
        qxbench::TableMessage(8, 1, hidden);
    }
    std::vector<std::u16string> own = {u"0", u"17"};
    for (int i = 0; i < 17; ++i) {
        own.push_back(platform::text::CStr(int64_t{1 << (i % 4)}));
        own.push_back(platform::text::CStr(int64_t{3 + i % 13}));
    }
    qxbench::TableMessage(8, 1, own);
    qxbench::TableMessage(8, 2, {u"1", u"0", u"0", u"15"});
    // The deal's five seconds pass on the test clock; the frames after it draw the settled table.
    clock.Advance(6000);
    for (int i = 0; i < 5; ++i) Mod_EngineOper::GameFrame();
    const auto& n = Mod_CreateForm::FormNames;
    int shownPanels = 0;
    for (int16_t form : {n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo})
        shownPanels += form > 0 && Mod_Form::Forms(form).DxForm().Visible() != 0;
    for (auto _ : state) Mod_EngineOper::GameFrame();
    state.counters["panels"] = shownPanels;
    state.counters["ownCards"] = TableRecords::MyTableInfo.Players[0].CardCount;
    Mod_Game::ReleaseObjects();
    frmMain::Unload();
    mod_QuillonEx::EndEngine();
}
BENCHMARK(BM_DealtTableFrame)->Unit(benchmark::kMillisecond);

}  // namespace
