// Each program's start as a player feels it: from exec to its first frame (a picture presented
// in a window, or a message box), the whole process timed from outside. The programs run on the
// headless display with QX_EXIT_AT_FIRST_FRAME=1, so that each ends as soon as that frame is
// ready: `wendrel` to its login window (in a fixture installation beside the sample one, under a
// name of its own, as the launcher starts it), `launch` to its window, `tolmar` to the box that
// refuses a start without the platform client. Goal for each: under 300 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/Process.h"

namespace {

namespace fs = std::filesystem;
const fs::path kInstall = QX_INSTALL_DIR;
constexpr double kGoalMs = 300.0;

// The platform client in a folder of its own: its program under another name (a copy of the
// program's name running elsewhere would refuse the start), the installation's libraries and
// data beside it, and the files the launcher leaves (its own program, ver.ini, setting.ini).
fs::path WendrelFixture() {
    const fs::path dir = fs::temp_directory_path() / ("qx_bench_start_" + std::to_string(platform::sys::CurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(kInstall / "wendrel", dir / "wendrel-start");
    for (const auto& entry : fs::directory_iterator(kInstall)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".so" || name == "data" || name == "ini" || name == "UI" || name == "fonts" ||
            name == "site" || name == "Hall.ini")
            fs::create_symlink(entry.path(), dir / name);
    }
    std::ofstream(dir / "launch") << "";
    std::ofstream(dir / "ver.ini") << "[ver]\r\nver=1.0.0.1\r\n";
    std::ofstream(dir / "setting.ini") << "[server]\r\nnum=1\r\nip1=127.0.0.1\r\n";
    return dir;
}

// Runs `program` to its first frame once an iteration; the counters give the median and the
// goal.
void StartToFirstFrame(benchmark::State& state, const fs::path& program, const std::vector<std::string>& args) {
    setenv("QX_HEADLESS", "1", 1);
    setenv("QX_EXIT_AT_FIRST_FRAME", "1", 1);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int pid = platform::sys::StartProcess(program.string(), args, program.parent_path().string());
        if (pid < 0 || platform::sys::WaitForProcessEnd(pid, 30000) != platform::sys::WaitResult::Ended) {
            state.SkipWithError(("did not run: " + program.string()).c_str());
            break;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    unsetenv("QX_EXIT_AT_FIRST_FRAME");
    if (ms.empty()) return;
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    const double median = ms[ms.size() / 2];
    state.counters["median_ms"] = median;
    state.SetLabel(median < kGoalMs ? "goal < 300 ms: met" : "goal < 300 ms: missed");
}

void BM_WendrelExecToLoginWindow(benchmark::State& state) {
    const fs::path dir = WendrelFixture();
    StartToFirstFrame(state, dir / "wendrel-start", {"1.0.0.1"});
    fs::remove_all(dir);
}
BENCHMARK(BM_WendrelExecToLoginWindow)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_LaunchExecToWindow(benchmark::State& state) { StartToFirstFrame(state, kInstall / "launch", {""}); }
BENCHMARK(BM_LaunchExecToWindow)->Unit(benchmark::kMillisecond)->Iterations(9);

void BM_TolmarExecToRefusalBox(benchmark::State& state) {
    StartToFirstFrame(state, kInstall / "games" / "tolmar" / "tolmar", {""});
}
BENCHMARK(BM_TolmarExecToRefusalBox)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
