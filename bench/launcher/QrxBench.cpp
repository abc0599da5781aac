// QRX expansion speed, file to file as the installer expands members, against `gzip -d` of the
// same content on this machine in the same run (counters qrx_MBps, gzip_MBps and the ratio
// qrx_vs_gzip), and the codec alone in memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "launcher/Cls_Zip.h"
#include "launcher/QrxCodec.h"
#include "platform/system/Process.h"

namespace {

// 8 MiB of game-file-like content: text runs, repeated records and some noise (fixed seed).
const std::string& Content() {
    // The lambda runs once, on the first call; later calls return the same string. Every benchmark
    // here therefore works on identical bytes, and the fixed seed repeats them from run to run.
    static const std::string data = [] {
        std::mt19937 rng(1234);
        std::string s;
        const char* words[] = {"card", "table", "player", "<item id=\"", "\"/>\r\n", "texture", "0000", "room"};
        while (s.size() < (8u << 20)) {
            switch (rng() % 4) {
                case 0: s += words[rng() % 8]; break;
                case 1: s += std::to_string(rng() % 100000); break;
                case 2: for (int i = 0; i < 16; ++i) s += static_cast<char>(rng()); break;
                // The copy starts 200 to 599 bytes before the end, so the 64 bytes taken lie
                // wholly inside the string. The size check keeps that start from going below zero;
                // while the string is shorter, the pass adds nothing.
                default: if (s.size() > 600) s += s.substr(s.size() - 200 - rng() % 400, 64); break;
            }
        }
        // The last append may overshoot, so the string is cut to exactly 8 MiB.
        s.resize(8u << 20);
        return s;
    }();
    return data;
}

// Holds the same content raw, QRX-packed and gzipped in a folder named after the process id, so
// parallel runs do not share files. The destructor deletes the folder.
struct Files {
    std::string dir, raw, qrx, gz;
    Files() {
        dir = (std::filesystem::temp_directory_path() / ("qx-bench-qrx-" + std::to_string(platform::sys::CurrentProcessId()))).string();
        std::filesystem::create_directories(dir);
        raw = dir + "/content.bin";
        qrx = dir + "/content.qrx";
        gz = raw + ".gz";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // gzip reads it.
        std::ofstream(raw, std::ios::binary) << Content();
        std::ofstream(qrx, std::ios::binary) << qrx::Compress(Content());
        RunGzip({"-kf", raw});
    }
    ~Files() { std::filesystem::remove_all(dir); }
    static bool RunGzip(const std::vector<std::string>& args) {
        const int pid = platform::sys::StartProcess("gzip", args);
        return pid > 0 && platform::sys::WaitForProcessEnd(pid, 600000) == platform::sys::WaitResult::Ended;
    }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_QrxVsGzipFileExpansion(benchmark::State& state) {
    // Static, so the packing is done once and stays out of the measured times.
    static Files files;
    const double mb = Content().size() / 1048576.0;
    double qrxTime = 0, gzipTime = 0;
    for (auto _ : state) {
        Cls_Zip zip;
        zip.SetInputFileName(files.qrx);
        zip.SetOutputFileName(files.dir + "/out.bin");
        const auto t0 = std::chrono::steady_clock::now();
        if (!zip.Decompress()) state.SkipWithError("QRX expansion failed");
        const auto t1 = std::chrono::steady_clock::now();
        // `-k` keeps the .gz for the next pass and `-f` lets gzip overwrite content.bin, which is
        // still there. The time taken includes starting the gzip process.
        if (!Files::RunGzip({"-dkf", files.gz})) state.SkipWithError("gzip -d failed");
        const auto t2 = std::chrono::steady_clock::now();
        qrxTime += Seconds(t0, t1);
        gzipTime += Seconds(t1, t2);
    }
    const double n = static_cast<double>(state.iterations());
    // Five passes over 8 MiB make 40 MiB: with 0.1 s in total for QRX and 0.2 s for gzip, the
    // counters read 400, 200 and a ratio of 2.
    state.counters["qrx_MBps"] = mb * n / qrxTime;
    state.counters["gzip_MBps"] = mb * n / gzipTime;
    state.counters["qrx_vs_gzip"] = gzipTime / qrxTime;  // above 1: QRX expands faster
    state.counters["qrx_size_pct"] = 100.0 * std::filesystem::file_size(files.qrx) / Content().size();
    state.counters["gzip_size_pct"] = 100.0 * std::filesystem::file_size(files.gz) / Content().size();
}
BENCHMARK(BM_QrxVsGzipFileExpansion)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_QrxExpandInMemory(benchmark::State& state) {
    static const std::string packed = qrx::Compress(Content());
    std::string out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qrx::Expand(packed, out));
    }
    // The rate counts expanded bytes, not packed ones, so it can be set beside the compression
    // rate below.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Content().size()));
}
BENCHMARK(BM_QrxExpandInMemory)->Unit(benchmark::kMillisecond);

void BM_QrxCompressInMemory(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(qrx::Compress(Content()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Content().size()));
}
BENCHMARK(BM_QrxCompressInMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
