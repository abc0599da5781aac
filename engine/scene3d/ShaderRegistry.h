// The device's shaders of the engine, by registry id, and the one assembled pixel shader: the
// distortion program of the particle renderer, made only on a device with pixel shader 1.4 and a
// texture repeat of at least 8.
#pragma once

#include <cstdint>
#include <map>

#include "platform/gfx/Device.h"

namespace quillon {

class ShaderRegistry {
public:
    struct ShaderRecord {
        int32_t id = 0;
        uint32_t handle = 0;
    };

    explicit ShaderRegistry(platform::gfx::IDevice* device);
    ~ShaderRegistry();
    ShaderRegistry(const ShaderRegistry&) = delete;
    ShaderRegistry& operator=(const ShaderRegistry&) = delete;
    static ShaderRegistry* Instance();

    // The registry id of the new distortion shader, or 0 when none was made.
    int32_t CreateDistortionShader();
    // The device handle of a pixel shader by registry id, 0 when unknown.
    uint32_t GetPixelShaderHandle(int32_t id) const;
    size_t PixelShaderCount() const { return pixelShaders_.size(); }

private:
    platform::gfx::IDevice* device_ = nullptr;
    std::map<int32_t, ShaderRecord> vertexShaders_;
    std::map<int32_t, ShaderRecord> pixelShaders_;
    int32_t counter_ = 0;
    uint32_t pixelShaderVersion_ = 0;
    uint32_t maxTextureRepeat_ = 0;
};

}  // namespace quillon
