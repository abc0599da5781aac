// A vertex buffer: bytes in system memory, read by the draw calls through the stream sources.
#pragma once

#include "platform/gfx/BufferStorage.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceLink.h"

namespace platform::gfx {

// Lives on the heap and ends through Release, which deletes the object at the last reference, so
// it must come from new and have no other owner.
class VertexBuffer final : public IVertexBuffer {
public:
    VertexBuffer(DeviceLinkPtr link, uint32_t length, uint32_t usage, uint32_t fvf, Pool pool);

    uint32_t AddRef() override { return refs_.Add(); }
    uint32_t Release() override;
    Result GetDevice(IDevice** device) override { return ticket_.link()->GetDevice(device); }
    ResourceType GetType() const override { return ResourceType::VertexBuffer; }
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    Result Unlock() override { return storage_.Unlock(); }
    Result GetDesc(VertexBufferDesc* desc) override;

    // The reference points into this object and lasts only as long as the buffer does.
    const BufferStorage& storage() const { return storage_; }

private:
    RefCount refs_;
    // Told at construction whether the pool is Default; it also holds the link that GetDevice
    // asks.
    DefaultPoolTicket ticket_;
    BufferStorage storage_;
    uint32_t usage_;
    uint32_t fvf_;
    Pool pool_;
};

}  // namespace platform::gfx
