// The package download of the update run over loopback from nginx: a 200 MB package (made in a
// temporary folder) fetched by the launcher's package step, against `curl` fetching the same file
// from the same server in the same run (counters launcher_MBps, curl_MBps and launcher_vs_curl,
// goal at least 0.9), and a resumed download with the bytes it fetched again of what was already
// on disk (counter refetched_bytes, goal 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "launcher/frmUpdate.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "tests/launcher/common/NginxServer.h"

namespace {

constexpr size_t kPackageSize = 200u << 20;

struct Setup {
    qxtest::TempDir dir{"qx-bench-dl"};
    std::string srv, inst, url;
    qxtest::NginxServer nginx;
    std::string error;
    bool ok = false;

    Setup() {
        srv = dir / "srv";
        inst = dir / "inst";
        std::filesystem::create_directories(srv + "/p");
        std::filesystem::create_directories(inst + "/patch");
        // 200 MB that no transfer layer could shrink: one random MiB repeated with a counter.
        std::mt19937 rng(99);
        std::string mib(1u << 20, '\0');
        for (auto& c : mib) c = static_cast<char>(rng());
        std::ofstream out(srv + "/p/big.pkg", std::ios::binary);
        for (size_t i = 0; i < kPackageSize / mib.size(); ++i) {
            mib[0] = static_cast<char>(i);
            out.write(mib.data(), static_cast<std::streamsize>(mib.size()));
        }
        out.close();
        ok = nginx.Start(srv, {"127.0.0.1"}, &error);
        url = "http://127.0.0.1:" + std::to_string(nginx.Port()) + "/p/big.pkg";
        Mod_Function::SetAppPath(inst);
        Mod_Main::HallID = Mod_Main::GameID = 16777217;
        Mod_Main::GameDir = u"/";
        Mod_Main::GameExe = u"wendrel";
        platform::window::SelectBackend(platform::window::BackendKind::Headless);
        frmUpdate::SetManualTicks(true);
        frmUpdate::Load();
        Mod_Main::OwnerHwnd = frmUpdate::hWnd;
        frmUpdate::TimerEnabled = true;
    }

    // Runs the package step until the package is complete; seconds taken.
    double LauncherFetch() {
        frmUpdate::PatchName = u"big.pkg";
        frmUpdate::PatchLength = static_cast<double>(kPackageSize);
        frmUpdate::UrlNum = 1;
        frmUpdate::UrlList = {platform::text::FromUtf8(url)};
        frmUpdate::HostStart.fill(0);
        frmUpdate::SelfCheckTick = 0;
        const auto t0 = std::chrono::steady_clock::now();
        frmUpdate::ChangeProcType(4);
        frmUpdate::ProcessDriver_Timer();
        while (frmUpdate::ProcType == 4 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(120))
            frmUpdate::PumpOnce(100);
        const auto t1 = std::chrono::steady_clock::now();
        frmUpdate::ProcPending = false;
        return std::chrono::duration<double>(t1 - t0).count();
    }

    double CurlFetch() {
        const auto t0 = std::chrono::steady_clock::now();
        const int pid = platform::sys::StartProcess("curl", {"-s", "-o", dir / "curl.pkg", url});
        if (pid <= 0 || platform::sys::WaitForProcessEnd(pid, 600000) != platform::sys::WaitResult::Ended) return -1;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    std::string Patch() const { return inst + "/patch/big.pkg"; }
};

Setup& S() {
    static Setup s;
    return s;
}

void BM_PackageDownloadVsCurl(benchmark::State& state) {
    Setup& s = S();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    double launcher = 0, curl = 0;
    for (auto _ : state) {
        std::filesystem::remove(s.Patch());
        launcher += s.LauncherFetch();
        if (std::filesystem::file_size(s.Patch()) != kPackageSize || frmUpdate::ProcType != 5)
            state.SkipWithError("the launcher did not fetch the whole package");
        const double c = s.CurlFetch();
        if (c < 0) state.SkipWithError("curl failed (is it installed?)");
        curl += c;
    }
    const double mb = kPackageSize / 1048576.0 * static_cast<double>(state.iterations());
    state.counters["launcher_MBps"] = mb / launcher;
    state.counters["curl_MBps"] = mb / curl;
    state.counters["launcher_vs_curl"] = curl / launcher;  // goal: at least 0.9
}
BENCHMARK(BM_PackageDownloadVsCurl)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResumedDownloadRefetch(benchmark::State& state) {
    Setup& s = S();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    double refetched = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::resize_file(s.Patch(), kPackageSize / 2 + 12345);
        const size_t before = s.nginx.AccessLog().size();
        state.ResumeTiming();
        s.LauncherFetch();
        state.PauseTiming();
        // Body bytes the server sent for the resumed request, beyond what was missing.
        const auto log = s.nginx.AccessLog();
        double sent = 0;
        for (size_t i = before; i < log.size(); ++i) sent += std::stod(log[i].substr(log[i].rfind('|') + 1));
        refetched += sent - static_cast<double>(kPackageSize - (kPackageSize / 2 + 12345));
        state.ResumeTiming();
    }
    state.counters["refetched_bytes"] = refetched / static_cast<double>(state.iterations());  // goal: 0
}
BENCHMARK(BM_ResumedDownloadRefetch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
