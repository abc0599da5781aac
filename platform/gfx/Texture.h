// A texture: a chain of levels, each a Surface in the texture's format. For drawing, every level
// is seen as A8R8G8B8 texels (converted on demand and kept until the level changes again).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceLink.h"
#include "platform/gfx/Surface.h"

namespace platform::gfx {

// A8R8G8B8 texels of one texture level as the sampler reads them.
struct TexelView {
    const uint32_t* texels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;  // texels per row
};

class Texture final : public ITexture {
public:
    // `levels` 0 makes the whole chain down to 1 x 1.
    Texture(DeviceLinkPtr link, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
            Pool pool);
    ~Texture() override;

    uint32_t AddRef() override { return refs_.Add(); }
    uint32_t Release() override;
    Result GetDevice(IDevice** device) override { return ticket_.link()->GetDevice(device); }
    ResourceType GetType() const override { return ResourceType::Texture; }
    uint32_t GetLevelCount() override { return uint32_t(levels_.size()); }
    Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) override;
    Result GetSurfaceLevel(uint32_t level, ISurface** surface) override;
    Result LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags) override;
    Result UnlockRect(uint32_t level) override;

    Surface* level(uint32_t i) { return levels_[i].get(); }
    Format format() const { return format_; }
    // The texels of `level` for sampling (frame thread only).
    TexelView View(uint32_t level);

private:
    struct Cache {
        uint64_t version = 0;
        std::vector<uint32_t> texels;
    };
    RefCount refs_;
    DefaultPoolTicket ticket_;
    Format format_;
    std::vector<std::unique_ptr<Surface>> levels_;
    std::vector<Cache> caches_;
};

}  // namespace platform::gfx
