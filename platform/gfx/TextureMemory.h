// The pixel memory of texture levels. Texture images come and go by the hundred (a list's row
// images, text textures), and memory fresh from the system costs a page fault on every page it
// is first written to: for a row image of a list more than building its pixels. Levels up to
// kMaxBlock bytes therefore take their blocks from slabs of kSlabBytes, mapped at once and
// advised as huge pages (one fault a slab where the system gives them), and a released block
// waits on the free list of its size for the next level of that size. A helper thread keeps one
// spare slab mapped with its pages in, so the page clearing of fresh memory happens beside the
// frame rather than in it. A slab whose blocks are all free goes back to the system; free
// blocks beyond kMaxIdleBytes give their pages back (a later reuse of the block faults them in
// again). Blocks come zeroed. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gfx::TextureMemory {

constexpr size_t kSlabBytes = size_t{2} << 20;
constexpr size_t kMaxBlock = size_t{512} << 10;
constexpr size_t kMaxIdleBytes = size_t{32} << 20;

// A zeroed block of at least `bytes` (1 or more); null when the system has no memory.
uint8_t* Take(size_t bytes);
// Returns a block of Take(`bytes`).
void Give(uint8_t* block, size_t bytes);

struct Stats {
    size_t slabs = 0;       // slabs blocks are cut from now (the spare one not counted)
    size_t liveBlocks = 0;  // blocks taken and not given back (slab blocks only)
    size_t freeBlocks = 0;  // blocks waiting on the free lists
    size_t idleBytes = 0;   // their bytes, without those whose pages went back
    uint64_t reused = 0;    // blocks handed out again from a free list
};
Stats Statistics();
// Whether blocks come from slabs (not in sanitizer builds, whose allocator checks each block).
bool Pooled();

}  // namespace platform::gfx::TextureMemory
