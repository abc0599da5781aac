// One image of a model, made on the device from the picture bytes the model file carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/Device.h"

namespace quillon {

class Texture {
public:
    explicit Texture(platform::gfx::IDevice* device, const std::string& name = {}) : name_(name), device_(device) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Only in state 2 and without an active texture: one level, the picture's format, managed
    // pool. True when made.
    bool LoadFromMemory(const void* bytes, size_t size);

    const std::string& GetName() const { return name_; }
    int32_t state = 2;
    platform::gfx::ITexture* GetActiveTexture() const { return active_; }
    bool IsLoaded() const { return loaded_; }
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    uint32_t GetLevelCount() const { return levels_; }
    platform::gfx::Format GetFormat() const { return format_; }
    // Takes over a device texture made elsewhere (one reference), as the active texture.
    void Adopt(platform::gfx::ITexture* texture);

private:
    std::string name_;
    uint32_t levels_ = 0;
    platform::gfx::Format format_ = platform::gfx::Format::Unknown;
    platform::gfx::Pool pool_ = platform::gfx::Pool::Managed;
    uint32_t width_ = 0, height_ = 0;
    bool loaded_ = false;
    platform::gfx::IDevice* device_ = nullptr;
    platform::gfx::ITexture* texture_ = nullptr;
    platform::gfx::ITexture* active_ = nullptr;
};

}  // namespace quillon
