// An index buffer of 16-bit or 32-bit indices.
#pragma once

#include "platform/gfx/BufferStorage.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceLink.h"

namespace platform::gfx {

// Puts the index buffer interface over a BufferStorage and a reference count. Lock and Unlock go
// to the storage, while GetDevice goes through the link held by the ticket. Usage, format and pool
// are fixed at construction, and the two const accessors let other code read the storage and index
// format without locking.
class IndexBuffer final : public IIndexBuffer {
public:
    IndexBuffer(DeviceLinkPtr link, uint32_t length, uint32_t usage, Format format, Pool pool);

    uint32_t AddRef() override { return refs_.Add(); }
    uint32_t Release() override;
    Result GetDevice(IDevice** device) override { return ticket_.link()->GetDevice(device); }
    ResourceType GetType() const override { return ResourceType::IndexBuffer; }
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
    Result Unlock() override { return storage_.Unlock(); }
    Result GetDesc(IndexBufferDesc* desc) override;

    const BufferStorage& storage() const { return storage_; }
    Format format() const { return format_; }

private:
    RefCount refs_;
    DefaultPoolTicket ticket_;
    BufferStorage storage_;
    uint32_t usage_;
    Format format_;
    Pool pool_;
};

}  // namespace platform::gfx
