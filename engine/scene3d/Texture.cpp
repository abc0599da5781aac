/*
 * Creates a device texture from picture bytes in memory, or takes over a finished one, and records
 * what its top level reports. Both ways end in Adopt, which refuses once an active texture is set.
 */
#include "engine/scene3d/Texture.h"

#include "platform/gfx/TextureLoader.h"

namespace quillon {

namespace gfx = platform::gfx;

Texture::~Texture() {
    // After Adopt both pointers name one texture with one reference; the comparison keeps it from
    // being released twice.
    if (active_ && active_ != texture_) active_->Release();
    if (texture_) texture_->Release();
}

void Texture::Adopt(gfx::ITexture* texture) {
    // On refusal nothing is stored or released, so the reference stays with the caller.
    if (!texture || active_) return;
    texture_ = active_ = texture;
    gfx::SurfaceDesc desc;
    texture->GetLevelDesc(0, &desc);
    format_ = desc.format;
    pool_ = desc.pool;
    width_ = desc.width;
    height_ = desc.height;
    levels_ = texture->GetLevelCount();
    loaded_ = true;
}

bool Texture::LoadFromMemory(const void* bytes, size_t size) {
    if (state != 2 || active_ || !device_) return false;
    gfx::ITexture* made = nullptr;
    if (gfx::Failed(gfx::CreateTextureFromFileInMemoryEx(
            device_, bytes, size, gfx::kDefaultValue, gfx::kDefaultValue, 1, 0, gfx::Format::Unknown,
            gfx::Pool::Managed, gfx::kDefaultValue, gfx::kDefaultValue, 0, nullptr, &made)) ||
        !made) {
        texture_ = active_ = nullptr;
        return false;
    }
    Adopt(made);
    return true;
}

}  // namespace quillon
