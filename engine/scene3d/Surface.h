// One device surface of the 3D side that survives a device reset: a render target (kind 1) or a
// depth-stencil surface (kind 2). A reset releases the device surface (lost); the restore makes
// it again with the recorded size and format; contents are not kept.
#pragma once

#include <cstdint>

#include "platform/gfx/Device.h"

namespace quillon {

class Surface {
public:
    enum Kind : int32_t { NONE = 0, RENDER_TARGET = 1, DEPTH_STENCIL = 2 };

    Surface(platform::gfx::IDevice* device, platform::gfx::Format depthFormat)
        : device_(device), depthFormat_(depthFormat) {}
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Makes the device surface; false when one exists already or the device refuses.
    // `formatCode` is an engine pixel format code (12 = 32-bit ARGB).
    bool MakeRenderTarget(uint32_t width, uint32_t height, int32_t formatCode, uint32_t lockable);
    bool MakeDepthStencil(uint32_t width, uint32_t height);

    // Before a reset: a restorable surface with a device surface lets it go and is lost.
    void Release();
    // After a reset: a lost surface is made again by kind; lost clears whatever the result.
    void Restore();

    platform::gfx::ISurface* GetDeviceSurface() const { return surface_; }
    uint32_t GetWidth() const { return width_; }
    uint32_t GetHeight() const { return height_; }
    int32_t GetKind() const { return kind_; }
    bool IsLost() const { return lost_; }
    bool IsRestorable() const { return restorable_; }

private:
    platform::gfx::IDevice* device_ = nullptr;
    platform::gfx::ISurface* surface_ = nullptr;
    uint32_t width_ = 0, height_ = 0;
    int32_t formatCode_ = 0;
    platform::gfx::Format depthFormat_;
    uint32_t lockable_ = 0;
    bool restorable_ = true;
    int32_t kind_ = NONE;
    bool lost_ = false;
};

}  // namespace quillon
