// Facts about the running process and the machine: the calling thread's id, the local time of
// day, the memory status and the loaded module that holds an address.
#pragma once

#include <cstdint>
#include <string>

namespace platform::sys {

int CurrentThreadId();

struct LocalTimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalTimeOfDay LocalTimeNow();

// Byte counts of the machine's memory (GlobalMemoryStatusEx-shaped): physical memory, and the
// process's address space as "virtual".
struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
};
bool GetMemoryStatus(MemoryStatus& status);

// The shared object or program that contains `address`: its file path, load address, the
// extent of its loaded segments in bytes and its entry point (0 when it has none).
struct ModuleInfo {
    std::string path;
    uintptr_t base = 0;
    uint64_t size = 0;
    uintptr_t entry = 0;
};
bool ModuleOfAddress(const void* address, ModuleInfo& info);

}  // namespace platform::sys
