/*
 * Keeps the pixel shaders made on one device and hands them out by registry id. The constructor
 * publishes the object as the shared instance and reads the device's limits, which
 * CreateDistortionShader tests before it assembles anything. The destructor deletes the handles
 * through the same device, so the device must outlive the registry.
 */
#include "engine/scene3d/ShaderRegistry.h"

#include <vector>

#include "platform/gfx/DistortionShader.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {
ShaderRegistry* g_shaders = nullptr;
}  // namespace

ShaderRegistry* ShaderRegistry::Instance() { return g_shaders; }

ShaderRegistry::ShaderRegistry(gfx::IDevice* device) : device_(device) {
    g_shaders = this;
    gfx::Caps caps{};
    // When the query fails both limits stay 0, and CreateDistortionShader then answers 0.
    if (device_ && gfx::Succeeded(device_->GetDeviceCaps(&caps))) {
        pixelShaderVersion_ = caps.pixelShaderVersion;
        maxTextureRepeat_ = caps.maxTextureRepeat;
    }
}

ShaderRegistry::~ShaderRegistry() {
    // The device knows pixel shaders only; vertex shaders are plain vertex formats here.
    if (device_)
        for (const auto& [id, record] : pixelShaders_) device_->DeletePixelShader(record.handle);
    pixelShaders_.clear();
    vertexShaders_.clear();
    // A registry created later may have taken over the pointer, which must then stay.
    if (g_shaders == this) g_shaders = nullptr;
}

int32_t ShaderRegistry::CreateDistortionShader() {
    const uint32_t major = (pixelShaderVersion_ >> 8) & 0xFFu, minor = pixelShaderVersion_ & 0xFFu;
    if (!device_ || major < 1 || minor < 4 || maxTextureRepeat_ < 8) return 0;
    std::vector<uint32_t> tokens;
    if (gfx::Failed(gfx::AssembleShader(gfx::kDistortionShaderSource, 0, &tokens, nullptr)) || tokens.empty())
        return 0;
    uint32_t handle = 0;
    if (gfx::Failed(device_->CreatePixelShader(tokens.data(), &handle))) return 0;
    // Incremented before use, so the first id is 1 and 0 stays free to mean no shader.
    ShaderRecord record{++counter_, handle};
    pixelShaders_[record.id] = record;
    return record.id;
}

uint32_t ShaderRegistry::GetPixelShaderHandle(int32_t id) const {
    auto it = pixelShaders_.find(id);
    return it == pixelShaders_.end() ? 0u : it->second.handle;
}

}  // namespace quillon
