// Vertex and index buffers of the 3D side in the device's managed pool. Usage bits: 2 dynamic,
// 4 write-only, 8 discardable. Lock codes: 1 discard, 2 read, 3 no-overwrite (each mapped to the
// device's lock flags by the usage bits, see RenderCodes.h). A buffer whose device object could
// not be made exists without one: lock answers null and reading or writing answers false.
#pragma once

#include <cstdint>

#include "platform/gfx/Device.h"

namespace quillon {

class HardwareBuffer {
public:
    virtual void* Lock(uint32_t offset, uint32_t length, int32_t lockCode) = 0;
    virtual bool Unlock() = 0;
    virtual ~HardwareBuffer() = default;
    // Copies `length` bytes from `offset` to `dest` under a read lock.
    virtual bool ReadData(uint32_t offset, uint32_t length, void* dest);
    // Copies `length` bytes from `source` to `offset`, discarding the old contents when asked.
    virtual bool WriteData(uint32_t offset, uint32_t length, const void* source, bool discard);

    uint32_t GetSize() const { return size_; }
    uint32_t GetUsage() const { return usage_; }
    bool IsLocked() const { return locked_; }
    uint32_t GetFlag() const { return flag_; }

protected:
    HardwareBuffer(uint32_t usage, uint32_t flag) : usage_(usage), flag_(flag) {}

    uint32_t size_ = 0;
    uint32_t usage_ = 0;
    bool locked_ = false;
    uint32_t lockStart_ = 0;
    uint32_t lockLength_ = 0;
    uint32_t flag_ = 0;
};

class HardwareIndexBuffer : public HardwareBuffer {
public:
    // Index type 0: 16-bit indexes; any other type: 32-bit.
    HardwareIndexBuffer(platform::gfx::IDevice* device, int32_t indexType, uint32_t indexCount, uint32_t usage,
                        uint32_t flag);
    ~HardwareIndexBuffer() override;
    void* Lock(uint32_t offset, uint32_t length, int32_t lockCode) override;
    bool Unlock() override;

    platform::gfx::IIndexBuffer* GetDeviceBuffer() const { return buffer_; }
    uint32_t GetIndexCount() const { return indexCount_; }
    uint16_t GetIndexSize() const { return indexSize_; }
    int32_t GetIndexType() const { return indexType_; }

private:
    platform::gfx::IIndexBuffer* buffer_ = nullptr;
    platform::gfx::IDevice* device_ = nullptr;
    uint32_t indexCount_ = 0;
    uint16_t indexSize_ = 2;
    int32_t indexType_ = 0;
};

class HardwareVertexBuffer : public HardwareBuffer {
public:
    HardwareVertexBuffer(platform::gfx::IDevice* device, uint32_t vertexSize, uint32_t vertexCount, uint32_t usage,
                         uint32_t flag);
    ~HardwareVertexBuffer() override;
    void* Lock(uint32_t offset, uint32_t length, int32_t lockCode) override;
    bool Unlock() override;

    platform::gfx::IVertexBuffer* GetDeviceBuffer() const { return buffer_; }
    uint32_t GetVertexCount() const { return vertexCount_; }
    uint32_t GetVertexSize() const { return vertexSize_; }

private:
    platform::gfx::IDevice* device_ = nullptr;
    platform::gfx::IVertexBuffer* buffer_ = nullptr;
    uint32_t vertexCount_ = 0;
    uint32_t vertexSize_ = 0;
};

}  // namespace quillon
