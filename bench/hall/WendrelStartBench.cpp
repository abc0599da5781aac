// The platform client's start on the headless display in a fixture installation (the sample
// installation's data): from Main's first statement to the login window ready for input (goal
// under 300 ms) with the peak resident memory, and the login window's idle cost: the frame
// loop's login passes for three seconds with nothing to do, as the share of a core the process
// takes meanwhile (goal under 1 %; the engine's loader thread counts too).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "hall/HallServices.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Timer.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace {

namespace fs = std::filesystem;

double PeakResidentMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A fixture installation with the sample installation's data; the local-link ports must be free.
Mod_Game::ProgramPlace Fixture() {
    const fs::path dir = fs::temp_directory_path() / ("qx_bench_wendrel_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "launch") << "";
    std::ofstream(dir / "ver.ini") << "[ver]\r\nver=1.0.0.1\r\n";
    std::ofstream(dir / "setting.ini") << "[server]\r\nnum=1\r\nip1=127.0.0.1\r\n";
    fs::create_symlink(fs::path(QX_INSTALL_DIR) / "data", dir / "data");
    fs::create_symlink(fs::path(QX_INSTALL_DIR) / "ini", dir / "ini");
    return {dir.string(), "wendrel-bench"};
}

void BM_StartToLoginWindow(benchmark::State& state) {
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    const Mod_Game::ProgramPlace place = Fixture();
    for (auto _ : state) {
        Mod_Room::ResetSession();
        Mod_EngineOper::ResetLoopState();
        // The frame loop ends before its first pass: the login window is then ready.
        Services().ActivateMainWindow = [] { Mod_EngineOper::ExitRequested = true; };
        if (Mod_Game::MainAt(place, u"1.0.0.1") != 0) state.SkipWithError("the start failed");
    }
    ResetServices();
    state.counters["peak_rss_mb"] = PeakResidentMb();
    fs::remove_all(place.folder);
}
BENCHMARK(BM_StartToLoginWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoginWindowIdleCpu(benchmark::State& state) {
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    const Mod_Game::ProgramPlace place = Fixture();
    double share = 0, everyFrame = 0;
    // The loop with every pass a frame long, as before (QX_FRAME_REST=0), then the resting one.
    for (auto _ : state) {
        for (bool rest : {false, true}) {
            if (!rest) setenv("QX_FRAME_REST", "0", 1);
            else unsetenv("QX_FRAME_REST");
            Mod_Room::ResetSession();
            Mod_EngineOper::ResetLoopState();
            double cpuStart = 0, cpuEnd = 0;
            std::chrono::steady_clock::time_point wallStart, wallEnd;
            platform::window::HWND timerWindow = 0;
            // When the loop starts, a timer three seconds later ends it.
            Services().ActivateMainWindow = [&] {
                platform::window::CreateParams p;
                p.width = p.height = 1;
                p.style.remote = false;
                p.proc = [&](platform::window::HWND h, platform::window::UINT m, platform::window::WPARAM w,
                             platform::window::LPARAM l) {
                    if (m == 0x0113) {  // WM_TIMER: the end is taken here, before the shutdown
                        cpuEnd = CpuSeconds();
                        wallEnd = std::chrono::steady_clock::now();
                        Mod_EngineOper::ExitRequested = true;
                        return platform::window::LRESULT{0};
                    }
                    return platform::window::DefWindowProc(h, m, w, l);
                };
                timerWindow = platform::window::CreateWindow(p);
                platform::window::SetTimer(timerWindow, 1, 3000);
                cpuStart = CpuSeconds();
                wallStart = std::chrono::steady_clock::now();
            };
            const int code = Mod_Game::MainAt(place, u"1.0.0.1");
            if (code != 0) state.SkipWithError("the start failed");
            platform::window::DestroyWindow(timerWindow);
            const double wall = std::chrono::duration<double>(wallEnd - wallStart).count();
            (rest ? share : everyFrame) = wall > 0 ? 100.0 * (cpuEnd - cpuStart) / wall : 0;
        }
    }
    ResetServices();
    state.counters["idle_cpu_percent"] = share;
    state.counters["every_pass_a_frame_percent"] = everyFrame;
    state.SetLabel(std::string(share < 1.0 ? "goal < 1 %: met" : "goal < 1 %: missed") + "; every pass a frame " +
                   std::to_string(everyFrame).substr(0, 4) + " %");
    fs::remove_all(place.folder);
}
BENCHMARK(BM_LoginWindowIdleCpu)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
