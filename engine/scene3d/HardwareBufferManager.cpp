/*
 * Creates buffers, surfaces, declarations and bindings for one device and publishes itself as the
 * global instance. The Create methods keep ownership in the manager's lists and hand out borrowed
 * pointers, while the New methods for buffers give ownership to the caller. ReleaseAll and
 * RestoreAll work on the listed surfaces alone.
 */
#include "engine/scene3d/HardwareBufferManager.h"

namespace quillon {

namespace {
HardwareBufferManager* g_buffers = nullptr;
}  // namespace

HardwareBufferManager* HardwareBufferManager::Instance() { return g_buffers; }

HardwareBufferManager::HardwareBufferManager(platform::gfx::IDevice* device, platform::gfx::Format depthFormat)
    : device_(device), depthFormat_(depthFormat) {
    // The manager constructed last becomes the global one.
    g_buffers = this;
}

HardwareBufferManager::~HardwareBufferManager() {
    // The lists are emptied while the global pointer is still set, so objects being destroyed can
    // still reach the instance.
    declarations_.clear();
    bindings_.clear();
    indexBuffers_.clear();
    vertexBuffers_.clear();
    surfaces_.clear();
    // Destroying an older manager must not clear the pointer to a newer one.
    if (g_buffers == this) g_buffers = nullptr;
}

HardwareVertexBuffer* HardwareBufferManager::CreateVertexBuffer(uint32_t vertexSize, uint32_t vertexCount,
                                                                uint32_t usage, uint32_t flag) {
    vertexBuffers_.push_back(NewVertexBuffer(vertexSize, vertexCount, usage, flag));
    // The pointer stays valid as the list grows, because only the owning smart pointer may move,
    // not the buffer. It is non-null even when the device object could not be made.
    return vertexBuffers_.back().get();
}

HardwareIndexBuffer* HardwareBufferManager::CreateIndexBuffer(int32_t indexType, uint32_t indexCount,
                                                              uint32_t usage, uint32_t flag) {
    indexBuffers_.push_back(NewIndexBuffer(indexType, indexCount, usage, flag));
    return indexBuffers_.back().get();
}

Surface* HardwareBufferManager::CreateSurface() {
    surfaces_.push_back(std::make_unique<Surface>(device_, depthFormat_));
    return surfaces_.back().get();
}

VertexDeclaration* HardwareBufferManager::CreateVertexDeclaration() {
    declarations_.push_back(NewVertexDeclaration());
    return declarations_.back().get();
}

VertexBinding* HardwareBufferManager::CreateVertexBinding() {
    bindings_.push_back(NewVertexBinding());
    return bindings_.back().get();
}

std::unique_ptr<HardwareVertexBuffer> HardwareBufferManager::NewVertexBuffer(uint32_t vertexSize,
                                                                             uint32_t vertexCount, uint32_t usage,
                                                                             uint32_t flag) {
    // The new buffer is in no list, so it lives exactly as long as the caller's pointer.
    return std::make_unique<HardwareVertexBuffer>(device_, vertexSize, vertexCount, usage, flag);
}

std::unique_ptr<HardwareIndexBuffer> HardwareBufferManager::NewIndexBuffer(int32_t indexType, uint32_t indexCount,
                                                                           uint32_t usage, uint32_t flag) {
    return std::make_unique<HardwareIndexBuffer>(device_, indexType, indexCount, usage, flag);
}

// Vertex and index buffers need no visit: they are in the managed pool, whose contents survive a
// device reset.
void HardwareBufferManager::ReleaseAll() {
    for (auto& s : surfaces_) s->Release();
}

void HardwareBufferManager::RestoreAll() {
    // Walks the list as it is now, so surfaces created since ReleaseAll are restored as well.
    for (auto& s : surfaces_) s->Restore();
}

}  // namespace quillon
