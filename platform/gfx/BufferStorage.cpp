/*
 * Hands out pointers into one byte vector and counts the open locks, so each successful Lock needs
 * its own Unlock.
 */
#include "platform/gfx/BufferStorage.h"

namespace platform::gfx {

Result BufferStorage::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags, uint32_t usage) {
    if (!data) return kErrInvalidCall;
    *data = nullptr;
    const uint64_t len = bytes_.size();
    if (offset > len) return kErrInvalidCall;
    // Size 0 asks for the rest: offset 16 of 64 bytes gives 48.
    if (size == 0) size = uint32_t(len - offset);
    // Added in 64 bits, so the sum cannot wrap.
    if (uint64_t(offset) + size > len) return kErrInvalidCall;
    if (usage & Usage::Dynamic) {
        if (flags & LockFlags::Discard) ++discardLocks_;
        else if (flags & LockFlags::NoOverwrite) ++noOverwriteLocks_;
    }
    ++lockCount_;
    *data = bytes_.data() + offset;
    return kOk;
}

Result BufferStorage::Unlock() {
    if (lockCount_ == 0) return kErrInvalidCall;
    --lockCount_;
    return kOk;
}

}  // namespace platform::gfx
