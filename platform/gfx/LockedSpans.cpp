/*
 * Keeps one mutex-guarded map of locked memory, keyed by start address, so that a bare pointer can
 * be measured against its span. Add and Remove maintain it; BytesFrom reads it.
 */
#include "platform/gfx/LockedSpans.h"

#include <iterator>
#include <map>
#include <mutex>

namespace platform::gfx::LockedSpans {

namespace {

struct Spans {
    std::mutex lock;
    std::map<uintptr_t, uintptr_t> ends;  // span start -> one past its last byte
};

Spans& Registry() {
    static Spans* spans = new Spans;  // never destroyed: surfaces may unlock during exit
    return *spans;
}

}  // namespace

void Add(const uint8_t* begin, size_t bytes) {
    Spans& s = Registry();
    const auto start = reinterpret_cast<uintptr_t>(begin);
    std::lock_guard<std::mutex> hold(s.lock);
    s.ends[start] = start + bytes;
}

void Remove(const uint8_t* begin) {
    Spans& s = Registry();
    std::lock_guard<std::mutex> hold(s.lock);
    s.ends.erase(reinterpret_cast<uintptr_t>(begin));
}

size_t BytesFrom(const void* address) {
    Spans& s = Registry();
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::lock_guard<std::mutex> hold(s.lock);
    // Finds the first span starting beyond the address; its predecessor is the candidate. For a
    // span 1000..1100, address 1040 gives 60 and 1100 gives 0.
    auto next = s.ends.upper_bound(at);
    if (next == s.ends.begin()) return 0;
    const uintptr_t end = std::prev(next)->second;
    return at < end ? end - at : 0;
}

}  // namespace platform::gfx::LockedSpans
