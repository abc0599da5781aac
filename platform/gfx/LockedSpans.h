// The pixel memory of the surfaces that are locked now. A routine handed only the address a
// lock returned (the engine's export that copies a bitmap into a locked texture level) asks how
// many bytes lie from that address to the end of the surface's memory, so that it never writes
// past it whatever size its caller assumed. Surfaces add their memory when locked and remove it
// when unlocked or destroyed. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gfx::LockedSpans {

// `bytes` of memory from `begin` are locked; a span already added at `begin` is replaced.
void Add(const uint8_t* begin, size_t bytes);
// The span added at `begin` is no longer locked; nothing when there is none.
void Remove(const uint8_t* begin);
// Bytes from `address` to the end of the locked span that holds it; 0 when none holds it.
size_t BytesFrom(const void* address);

}  // namespace platform::gfx::LockedSpans
