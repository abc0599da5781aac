// One pixel of a device's back buffer, as the toolkit tests compare it.
#pragma once

#include <cstdint>

#include "platform/gfx/Device.h"

namespace toolkit::test {

// The back buffer pixel (x, y) of `device` as 0x00RRGGBB.
inline uint32_t BackBufferPixel(platform::gfx::IDevice* device, int x, int y) {
    namespace gfx = platform::gfx;
    gfx::RefPtr<gfx::ISurface> back;
    device->GetBackBuffer(0, gfx::BackBufferType::Mono, back.put());
    gfx::LockedRect locked;
    const gfx::Rect r{x, y, x + 1, y + 1};
    back->LockRect(&locked, &r, 0);
    const uint32_t v = *static_cast<const uint32_t*>(locked.bits) & 0xFFFFFFu;
    back->UnlockRect();
    return v;
}

}  // namespace toolkit::test
