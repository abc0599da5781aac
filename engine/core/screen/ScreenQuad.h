// The full-screen dimming layer drawn behind the big player figure: a black gradient from
// 184/255 opacity at the top to clear at the bottom, and a soft additive glow (a hexagon fan)
// in the middle of the screen.
#pragma once

#include <cstdint>

#include "platform/gfx/Device.h"
#include "platform/gfx/GfxTypes.h"

namespace quillon {

class RenderDevice;

class ScreenQuad {
public:
    explicit ScreenQuad(RenderDevice* device);
    ~ScreenQuad();
    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    // Makes the buffers and fills them for the device size; on failure releases what it made.
    bool Create();
    // Refills the vertices for the current device size (after a reset).
    void Restore();
    void Render();
    bool IsCreated() const { return created_; }
    bool IsValid() const { return valid_; }

private:
    bool Fill();
    void Release();

    RenderDevice* renderDevice_ = nullptr;
    platform::gfx::IDevice* device_ = nullptr;
    platform::gfx::VertexRhwDiffuse quad_[4]{};
    platform::gfx::VertexRhwDiffuse fan_[8]{};
    platform::gfx::RefPtr<platform::gfx::IVertexBuffer> quadBuffer_;
    platform::gfx::RefPtr<platform::gfx::IIndexBuffer> indexBuffer_;
    platform::gfx::RefPtr<platform::gfx::IVertexBuffer> fanBuffer_;
    bool created_ = false;
    bool valid_ = false;
};

}  // namespace quillon
