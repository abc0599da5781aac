/*
 * Wraps device vertex and index buffers behind one locking interface. The base class copies data
 * in and out by calling the virtual Lock and Unlock, while each subclass creates its device object
 * in the constructor and releases it in the destructor. Sizes and offsets are in bytes throughout.
 */
#include "engine/scene3d/HardwareBuffer.h"

#include <cstring>

#include "engine/scene3d/RenderCodes.h"

namespace quillon {

namespace gfx = platform::gfx;

// The destination stays untouched when the lock fails. After the copy the answer is that of
// Unlock, so false can also come with data already copied.
bool HardwareBuffer::ReadData(uint32_t offset, uint32_t length, void* dest) {
    void* data = Lock(offset, length, 2);
    if (!data) return false;
    // The lock state is kept only around these copies; calling Lock directly does not make
    // IsLocked true.
    locked_ = true;
    lockStart_ = offset;
    lockLength_ = length;
    if (length) std::memcpy(dest, data, length);
    locked_ = false;
    return Unlock();
}

bool HardwareBuffer::WriteData(uint32_t offset, uint32_t length, const void* source, bool discard) {
    // Code 0 asks for no special lock. Partial writes need it when the bytes outside the range
    // must survive, because discarding gives up the old contents.
    void* data = Lock(offset, length, discard ? 1 : 0);
    if (!data) return false;
    locked_ = true;
    lockStart_ = offset;
    lockLength_ = length;
    if (length) std::memcpy(data, source, length);
    locked_ = false;
    return Unlock();
}

HardwareIndexBuffer::HardwareIndexBuffer(gfx::IDevice* device, int32_t indexType, uint32_t indexCount,
                                         uint32_t usage, uint32_t flag)
    : HardwareBuffer(usage, flag), device_(device), indexCount_(indexCount), indexType_(indexType) {
    // Sets the byte size: 300 indexes of type 0 take 600 bytes, of any other type 1200. The device
    // format chosen below must follow the same rule.
    indexSize_ = indexType == 0 ? 2 : 4;
    size_ = indexCount * indexSize_;
    if (device_) {
        const gfx::Format format = indexType == 0 ? gfx::Format::Index16 : gfx::Format::Index32;
        if (gfx::Failed(device_->CreateIndexBuffer(size_, render_codes::DeviceUsage(usage), format,
                                                   gfx::Pool::Managed, &buffer_)))
            buffer_ = nullptr;
    }
}

HardwareIndexBuffer::~HardwareIndexBuffer() {
    if (buffer_) buffer_->Release();
}

// A non-null answer must be matched by a call to Unlock.
void* HardwareIndexBuffer::Lock(uint32_t offset, uint32_t length, int32_t lockCode) {
    if (!buffer_) return nullptr;
    void* data = nullptr;
    if (gfx::Failed(buffer_->Lock(offset, length, &data, render_codes::LockFlags(lockCode, usage_)))) return nullptr;
    return data;
}

// False means either that there is no device buffer or that the device refused.
bool HardwareIndexBuffer::Unlock() { return buffer_ && gfx::Succeeded(buffer_->Unlock()); }

HardwareVertexBuffer::HardwareVertexBuffer(gfx::IDevice* device, uint32_t vertexSize, uint32_t vertexCount,
                                           uint32_t usage, uint32_t flag)
    : HardwareBuffer(usage, flag), device_(device), vertexCount_(vertexCount), vertexSize_(vertexSize) {
    // Holds the requested size even when no device object gets made: 100 vertices of 32 bytes give
    // 3200.
    size_ = vertexCount * vertexSize;
    if (device_) {
        if (gfx::Failed(device_->CreateVertexBuffer(size_, render_codes::DeviceUsage(usage), 0, gfx::Pool::Managed,
                                                    &buffer_)))
            buffer_ = nullptr;
    }
}

HardwareVertexBuffer::~HardwareVertexBuffer() {
    if (buffer_) buffer_->Release();
}

void* HardwareVertexBuffer::Lock(uint32_t offset, uint32_t length, int32_t lockCode) {
    if (!buffer_) return nullptr;
    void* data = nullptr;
    if (gfx::Failed(buffer_->Lock(offset, length, &data, render_codes::LockFlags(lockCode, usage_)))) return nullptr;
    return data;
}

bool HardwareVertexBuffer::Unlock() { return buffer_ && gfx::Succeeded(buffer_->Unlock()); }

}  // namespace quillon
