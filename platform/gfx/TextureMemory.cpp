#include "platform/gfx/TextureMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QX_TEXTURE_MEMORY_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_TEXTURE_MEMORY_PLAIN 1
#endif
#endif

namespace platform::gfx::TextureMemory {

namespace {

constexpr size_t kGrain = 64;  // block sizes are multiples of this (and blocks aligned to it)
constexpr size_t kPage = 4096;
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14; older kernels refuse it and the pages are touched
#endif

size_t BlockBytes(size_t bytes) { return (std::max<size_t>(bytes, 1) + kGrain - 1) & ~(kGrain - 1); }
uintptr_t SlabOf(const uint8_t* block) { return reinterpret_cast<uintptr_t>(block) & ~(uintptr_t{kSlabBytes} - 1); }

struct FreeBlock {
    uint8_t* block;
    bool paged;  // its pages are still the process's (counted in idleBytes)
};

struct Pool {
    std::mutex lock;
    std::condition_variable wake;    // the filler thread's
    uint8_t* spare = nullptr;        // a slab mapped with its pages in, ready to cut from
    bool wantSpare = false, fillerStarted = false;
    std::unordered_map<uintptr_t, size_t> slabs;  // slab address -> blocks taken from it and not given back
    std::unordered_map<size_t, std::vector<FreeBlock>> free;  // by block size
    uint8_t* bump = nullptr;  // the slab new blocks are cut from
    size_t bumpLeft = 0;
    uintptr_t bumpSlab = 0;
    Stats stats;

    // A slab of kSlabBytes aligned to its size (huge pages need that alignment).
    static uint8_t* MapSlab() {
        void* p = mmap(nullptr, 2 * kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return nullptr;
        const uintptr_t start = reinterpret_cast<uintptr_t>(p);
        const uintptr_t aligned = (start + kSlabBytes - 1) & ~(uintptr_t{kSlabBytes} - 1);
        if (aligned > start) munmap(p, aligned - start);
        const uintptr_t end = start + 2 * kSlabBytes;
        if (end > aligned + kSlabBytes) munmap(reinterpret_cast<void*>(aligned + kSlabBytes), end - aligned - kSlabBytes);
#ifdef MADV_HUGEPAGE
        madvise(reinterpret_cast<void*>(aligned), kSlabBytes, MADV_HUGEPAGE);  // a hint: failure is fine
#endif
        return reinterpret_cast<uint8_t*>(aligned);
    }

    // A slab whose pages are already the process's: the kernel's page clearing, the bulk of the
    // cost of fresh memory, is done before the slab is needed.
    static uint8_t* MapPopulatedSlab() {
        uint8_t* slab = MapSlab();
        if (slab && madvise(slab, kSlabBytes, kPopulateWrite) != 0)
            for (size_t i = 0; i < kSlabBytes; i += kPage) reinterpret_cast<volatile uint8_t*>(slab)[i] = 0;
        return slab;
    }

    // Asks the filler thread for a spare slab (the lock held). Without the thread, slabs are
    // mapped when needed.
    void RequestSpare() {
        if (spare || wantSpare) return;
        wantSpare = true;
        if (fillerStarted) {
            wake.notify_one();
            return;
        }
        try {
            std::thread([this] { Filler(); }).detach();
            fillerStarted = true;
        } catch (const std::system_error&) {
            wantSpare = false;
        }
    }

    void Filler() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [this] { return wantSpare; });
            hold.unlock();
            uint8_t* slab = MapPopulatedSlab();
            hold.lock();
            wantSpare = false;
            spare = slab;
        }
    }

    // Unmaps a slab without blocks in use, with its free blocks.
    void DropSlab(uintptr_t slab) {
        for (auto& [size, list] : free) {
            auto gone = std::remove_if(list.begin(), list.end(), [&, s = size](const FreeBlock& f) {
                if (SlabOf(f.block) != slab) return false;
                --stats.freeBlocks;
                if (f.paged) stats.idleBytes -= s;
                return true;
            });
            list.erase(gone, list.end());
        }
        slabs.erase(slab);
        --stats.slabs;
        munmap(reinterpret_cast<void*>(slab), kSlabBytes);
    }

    uint8_t* Take(size_t size, bool& reused) {
        std::lock_guard<std::mutex> hold(lock);
        auto it = free.find(size);
        if (it != free.end() && !it->second.empty()) {
            FreeBlock f = it->second.back();
            it->second.pop_back();
            ++slabs[SlabOf(f.block)];
            --stats.freeBlocks;
            if (f.paged) stats.idleBytes -= size;
            ++stats.reused;
            ++stats.liveBlocks;
            reused = true;
            return f.block;
        }
        if (bumpLeft < size) {
            uint8_t* slab = spare ? spare : MapSlab();
            spare = nullptr;
            RequestSpare();
            if (!slab) return nullptr;
            const uintptr_t old = bumpSlab;
            bump = slab;
            bumpLeft = kSlabBytes;
            bumpSlab = reinterpret_cast<uintptr_t>(slab);
            slabs[bumpSlab] = 0;
            ++stats.slabs;
            if (old != 0 && slabs[old] == 0) DropSlab(old);
        }
        uint8_t* block = bump;
        bump += size;
        bumpLeft -= size;
        ++slabs[bumpSlab];
        ++stats.liveBlocks;
        reused = false;  // fresh mapped memory: already zero
        return block;
    }

    void Give(uint8_t* block, size_t size) {
        std::lock_guard<std::mutex> hold(lock);
        const uintptr_t slab = SlabOf(block);
        --stats.liveBlocks;
        if (--slabs[slab] == 0 && slab != bumpSlab) {
            DropSlab(slab);
            return;
        }
        bool paged = true;
        if (stats.idleBytes + size > kMaxIdleBytes) {
            // Too much held idle: the block's whole pages go back (they read as zero after).
            const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(uintptr_t{kPage} - 1);
            const uintptr_t last = (reinterpret_cast<uintptr_t>(block) + size) & ~(uintptr_t{kPage} - 1);
            if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
            paged = false;
        }
        free[size].push_back({block, paged});
        ++stats.freeBlocks;
        if (paged) stats.idleBytes += size;
    }
};

Pool& ThePool() {
    static Pool* pool = new Pool;  // never destroyed: textures may be released during exit
    return *pool;
}

}  // namespace

bool Pooled() {
#ifdef QX_TEXTURE_MEMORY_PLAIN
    return false;
#else
    return true;
#endif
}

uint8_t* Take(size_t bytes) {
    if (!Pooled() || bytes > kMaxBlock) return static_cast<uint8_t*>(std::calloc(std::max<size_t>(bytes, 1), 1));
    bool reused = false;
    uint8_t* block = ThePool().Take(BlockBytes(bytes), reused);
    if (block && reused) std::memset(block, 0, bytes);
    return block;
}

void Give(uint8_t* block, size_t bytes) {
    if (!block) return;
    if (!Pooled() || bytes > kMaxBlock) {
        std::free(block);
        return;
    }
    ThePool().Give(block, BlockBytes(bytes));
}

Stats Statistics() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    return pool.stats;
}

}  // namespace platform::gfx::TextureMemory
