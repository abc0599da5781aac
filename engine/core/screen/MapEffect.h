// The map-change transition: the last picture of the old map, copied from the back buffer,
// zooms in and fades out over the effect's duration before the new world shows. Each frame
// draws the capture, scaled, into an accumulation texture that is never cleared (so earlier,
// smaller copies stay under the growing one) and shows that texture, fading, on the screen.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gfx/Device.h"

namespace quillon {

class RenderDevice;

class MapEffect {
public:
    static constexpr float kQuadDepth = -100.0f;

    MapEffect(RenderDevice* device, std::function<int32_t()> clock, int32_t durationMs);
    ~MapEffect();
    MapEffect(const MapEffect&) = delete;
    MapEffect& operator=(const MapEffect&) = delete;

    // Captures the screen and starts; nothing when already running. The running state.
    bool Start();
    // Draws one frame of the effect (inside a scene, after a clear) and advances it.
    void Render();
    // Ends the effect when its time is up without drawing (used when nothing can be drawn).
    void Advance();
    bool IsRunning() const { return running_; }
    // After a device loss or reset: the two textures go and are made again at the next start.
    void ReleaseTextures();

    float GetZoomX() const { return zoomX_; }
    float GetZoomY() const { return zoomY_; }
    float GetUShare() const { return uShare_; }
    float GetVShare() const { return vShare_; }
    uint32_t GetFadeColour() const { return fadeColour_; }
    int32_t GetDuration() const { return duration_; }

private:
    bool Capture();
    bool BuildQuad();

    RenderDevice* renderDevice_ = nullptr;
    platform::gfx::IDevice* device_ = nullptr;
    std::function<int32_t()> clock_;
    platform::gfx::RefPtr<platform::gfx::IVertexBuffer> quad_;
    platform::gfx::RefPtr<platform::gfx::ITexture> capture_;
    platform::gfx::RefPtr<platform::gfx::ITexture> accumulation_;
    uint32_t captureWidth_ = 0;
    uint32_t captureHeight_ = 0;
    float zoomX_ = 0.86f, zoomY_ = 0.86f;
    float growthX_ = 0.2f, growthY_ = 0.2f;
    int32_t duration_ = 3000;
    int32_t fadeTime_ = 2400;
    int32_t startTime_ = 0;
    int32_t lastTime_ = 0;
    bool running_ = false;
    bool firstFrame_ = false;
    uint32_t fadeColour_ = 0xFF000000u;
    float uShare_ = 1.0f, vShare_ = 1.0f;
};

}  // namespace quillon
