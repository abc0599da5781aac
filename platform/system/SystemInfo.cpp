/*
 * Asks the kernel, procfs and the dynamic loader afresh on each call; nothing is cached. Memory
 * figures combine sysinfo, the address space limit and the process's page count. A module lookup
 * asks the loader which object holds an address, then walks the loaded objects' program headers to
 * measure it.
 */
#include "platform/system/SystemInfo.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>

namespace platform::sys {

int CurrentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

LocalTimeOfDay LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The fields start at zero, so a failed conversion gives 00:00:00.
    LocalTimeOfDay out;
    if (::localtime_r(&now, &parts)) {
        out.hour = parts.tm_hour;
        out.minute = parts.tm_min;
        out.second = parts.tm_sec;
    }
    return out;
}

namespace {

// Address space: the soft limit of the process's address space, or the whole user range of a
// 64-bit process when unlimited; what is left is the limit minus the current virtual size.
uint64_t CurrentVirtualSize() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    // When statm cannot be read, 0 makes the caller report the whole limit as available.
    if (!(statm >> pages)) return 0;
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

bool GetMemoryStatus(MemoryStatus& status) {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return false;
    const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    status.totalPhysical = static_cast<uint64_t>(info.totalram) * unit;
    status.availablePhysical = (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit;
    struct rlimit limit {};
    uint64_t total = 0x7FFFFFFFFFFFull;  // x86-64 user address range
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) total = limit.rlim_cur;
    const uint64_t used = CurrentVirtualSize();
    status.totalVirtual = total;
    // Unsigned subtraction would wrap if the size exceeded the limit.
    status.availableVirtual = used < total ? total - used : 0;
    return true;
}

namespace {

struct SegmentSearch {
    uintptr_t base = 0;
    uint64_t size = 0;
    bool found = false;
};

// Skips objects until the load bias matches, then measures from the lowest to the highest segment
// address, gaps included. Segments at 0 with 0x1000 bytes and at 0x2000 with 0x500 give 0x2500.
// Returning 1 ends the walk.
int SumSegments(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<SegmentSearch*>(data);
    if (info->dlpi_addr != search->base) return 0;
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        low = std::min<uintptr_t>(low, ph.p_vaddr);
        high = std::max<uintptr_t>(high, ph.p_vaddr + ph.p_memsz);
    }
    if (high > low) {
        search->size = high - low;
        search->found = true;
        return 1;
    }
    return 0;
}

}  // namespace

bool ModuleOfAddress(const void* address, ModuleInfo& info) {
    Dl_info dl{};
    if (::dladdr(address, &dl) == 0 || dl.dli_fbase == nullptr) return false;
    info.path = dl.dli_fname ? dl.dli_fname : "";
    info.base = reinterpret_cast<uintptr_t>(dl.dli_fbase);
    // The ELF header sits at the load address of the first segment.
    const auto* header = static_cast<const ElfW(Ehdr)*>(dl.dli_fbase);
    SegmentSearch search;
    struct link_map* map = nullptr;
    if (::dladdr1(address, &dl, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 && map) {
        // l_addr is the load bias, the same value as dlpi_addr; it is 0 for a program linked at
        // fixed addresses, unlike dli_fbase.
        search.base = map->l_addr;
    }
    ::dl_iterate_phdr(&SumSegments, &search);
    info.size = search.found ? search.size : 0;
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_entry != 0) {
        // An ET_DYN object stores its entry relative to the bias, a fixed-address program as an
        // absolute address.
        info.entry = (header->e_type == ET_DYN ? search.base : 0) + header->e_entry;
    }
    return true;
}

}  // namespace platform::sys
