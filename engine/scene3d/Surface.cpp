/*
 * Creates one device surface, drops it before a device reset and makes it again afterwards. The
 * Make methods record size and kind once the device has succeeded, and Restore feeds these records
 * back to them.
 */
#include "engine/scene3d/Surface.h"

#include "engine/scene3d/RenderCodes.h"

namespace quillon {

namespace gfx = platform::gfx;

Surface::~Surface() {
    if (surface_) surface_->Release();
}

bool Surface::MakeRenderTarget(uint32_t width, uint32_t height, int32_t formatCode, uint32_t lockable) {
    if (surface_ || !device_) return false;
    if (gfx::Failed(device_->CreateRenderTarget(width, height, render_codes::PixelFormat(formatCode),
                                                gfx::MultiSampleType::None, lockable != 0, &surface_))) {
        // Null marks the surface as not made, so a later attempt is not refused and the destructor
        // has nothing to release.
        surface_ = nullptr;
        return false;
    }
    width_ = width;
    height_ = height;
    formatCode_ = formatCode;
    lockable_ = lockable;
    kind_ = RENDER_TARGET;
    restorable_ = true;
    return true;
}

bool Surface::MakeDepthStencil(uint32_t width, uint32_t height) {
    if (surface_ || !device_) return false;
    if (gfx::Failed(device_->CreateDepthStencilSurface(width, height, depthFormat_, gfx::MultiSampleType::None,
                                                       &surface_))) {
        surface_ = nullptr;
        return false;
    }
    width_ = width;
    height_ = height;
    kind_ = DEPTH_STENCIL;
    restorable_ = true;
    return true;
}

void Surface::Release() {
    // A surface that was not made is not marked lost, so Restore does not try to create one.
    if (!restorable_ || !surface_) return;
    surface_->Release();
    surface_ = nullptr;
    lost_ = true;
}

void Surface::Restore() {
    if (!lost_) return;
    // The Make methods refuse while a surface exists, so one made since Release has to go first.
    if (surface_) {
        surface_->Release();
        surface_ = nullptr;
    }
    if (kind_ == RENDER_TARGET)
        MakeRenderTarget(width_, height_, formatCode_, lockable_);
    else if (kind_ == DEPTH_STENCIL)
        MakeDepthStencil(width_, height_);
    lost_ = false;
}

}  // namespace quillon
