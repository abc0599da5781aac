// Reading keys of a large INI file (an items list of a few thousand keys), as the clients do
// key by key: a file that has not changed for a while is parsed once, a file changed just now
// is parsed on every read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/system/Profile.h"

namespace {

std::string MakeItemsFile(bool settled) {
    std::string dir = "/tmp/qx-bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    const std::string path = dir + "/items.ini";
    std::ofstream out(path, std::ios::binary);
    for (int s = 0; s < 50; ++s) {
        out << "[item" << s << "]\r\n";
        for (int k = 0; k < 60; ++k) out << "key" << k << " = value of item " << s << "\r\n";
    }
    out.close();
    if (settled) {
        timespec old[2];
        clock_gettime(CLOCK_REALTIME, &old[0]);
        old[0].tv_sec -= 3600;
        old[1] = old[0];
        ::utimensat(AT_FDCWD, path.c_str(), old, 0);
    }
    return path;
}

void ReadKeys(benchmark::State& state, bool settled) {
    const std::string path = MakeItemsFile(settled);
    // ctime cannot be set back, so the settled case waits until the file has aged.
    if (settled) ::sleep(3);
    int i = 0;
    for (auto _ : state) {
        const std::string section = "item" + std::to_string(i % 50);
        const std::string key = "key" + std::to_string(i % 60);
        benchmark::DoNotOptimize(
            platform::sys::GetPrivateProfileString(section, key, "", 2048, path));
        ++i;
    }
    ::unlink(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
}

void BM_ReadKeySettledFile(benchmark::State& state) { ReadKeys(state, true); }
void BM_ReadKeyRecentFile(benchmark::State& state) { ReadKeys(state, false); }

BENCHMARK(BM_ReadKeySettledFile);
BENCHMARK(BM_ReadKeyRecentFile);

}  // namespace
