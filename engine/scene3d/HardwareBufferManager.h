// Creates and owns the 3D side's buffers, surfaces, vertex declarations and bindings, and carries
// the surfaces across a device reset (buffers live in the managed pool and need nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene3d/HardwareBuffer.h"
#include "engine/scene3d/Surface.h"
#include "engine/scene3d/VertexBinding.h"
#include "engine/scene3d/VertexDeclaration.h"
#include "platform/gfx/Device.h"

namespace quillon {

class HardwareBufferManager {
public:
    // `depthFormat` is the render device's depth format, used by depth-stencil surfaces.
    HardwareBufferManager(platform::gfx::IDevice* device, platform::gfx::Format depthFormat);
    virtual ~HardwareBufferManager();
    HardwareBufferManager(const HardwareBufferManager&) = delete;
    HardwareBufferManager& operator=(const HardwareBufferManager&) = delete;
    static HardwareBufferManager* Instance();

    // Registered objects, owned by the manager until its end.
    HardwareVertexBuffer* CreateVertexBuffer(uint32_t vertexSize, uint32_t vertexCount, uint32_t usage,
                                             uint32_t flag);
    HardwareIndexBuffer* CreateIndexBuffer(int32_t indexType, uint32_t indexCount, uint32_t usage, uint32_t flag);
    Surface* CreateSurface();
    VertexDeclaration* CreateVertexDeclaration();
    VertexBinding* CreateVertexBinding();

    // The same objects owned by the caller.
    std::unique_ptr<HardwareVertexBuffer> NewVertexBuffer(uint32_t vertexSize, uint32_t vertexCount, uint32_t usage,
                                                          uint32_t flag);
    std::unique_ptr<HardwareIndexBuffer> NewIndexBuffer(int32_t indexType, uint32_t indexCount, uint32_t usage,
                                                        uint32_t flag);
    std::unique_ptr<VertexDeclaration> NewVertexDeclaration() { return std::make_unique<VertexDeclaration>(); }
    std::unique_ptr<VertexBinding> NewVertexBinding() { return std::make_unique<VertexBinding>(); }

    // Before a device reset: every restorable surface lets its device surface go.
    void ReleaseAll();
    // After a successful reset: every lost surface is made again.
    void RestoreAll();

    platform::gfx::IDevice* GetDevice() const { return device_; }

private:
    platform::gfx::IDevice* device_ = nullptr;
    platform::gfx::Format depthFormat_;
    std::vector<std::unique_ptr<HardwareVertexBuffer>> vertexBuffers_;
    std::vector<std::unique_ptr<HardwareIndexBuffer>> indexBuffers_;
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<VertexDeclaration>> declarations_;
    std::vector<std::unique_ptr<VertexBinding>> bindings_;
};

}  // namespace quillon
