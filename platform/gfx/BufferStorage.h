// The bytes of a vertex or index buffer and its lock rules: ranges are checked, locks may nest,
// a discard lock on a dynamic buffer starts the buffer over and a no-overwrite lock appends
// (both keep the bytes in place here, since drawing finishes before the call returns).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

class BufferStorage {
public:
    explicit BufferStorage(uint32_t length) : bytes_(length, 0) {}

    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags, uint32_t usage);
    Result Unlock();

    const uint8_t* data() const { return bytes_.data(); }
    uint32_t length() const { return uint32_t(bytes_.size()); }
    uint32_t lockCount() const { return lockCount_; }
    // Statistics of the lock kinds (for tests and diagnostics).
    uint32_t discardLocks() const { return discardLocks_; }
    uint32_t noOverwriteLocks() const { return noOverwriteLocks_; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t lockCount_ = 0;
    uint32_t discardLocks_ = 0;
    uint32_t noOverwriteLocks_ = 0;
};

}  // namespace platform::gfx
