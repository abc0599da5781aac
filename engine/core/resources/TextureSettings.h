// The engine's host window and its Direct3D failure counters: the render device counts its
// failures in the device group, texture creation in the texture group (only while a host
// window is set). Kind bits: 1 out of memory, 2 out of video memory, 8 not available.
#pragma once

#include <cstdint>

#include "platform/gfx/GfxTypes.h"

namespace quillon {

struct FailureCounters {
    int32_t count1 = 0;
    int32_t count2 = 0;
    uint32_t kinds = 0;
};

class TextureSettings {
public:
    static constexpr uint32_t KIND_OUT_OF_MEMORY = 1;
    static constexpr uint32_t KIND_OUT_OF_VIDEO_MEMORY = 2;
    static constexpr uint32_t KIND_NOT_AVAILABLE = 8;

    explicit TextureSettings(platform::gfx::WindowHandle hostWindow);
    ~TextureSettings();
    TextureSettings(const TextureSettings&) = delete;
    TextureSettings& operator=(const TextureSettings&) = delete;
    static TextureSettings* Instance();

    platform::gfx::WindowHandle HostWindow() const { return hostWindow_; }
    void SetHostWindow(platform::gfx::WindowHandle window) { hostWindow_ = window; }

    // The kind bit of a Direct3D result, 0 for results that are not counted.
    static uint32_t KindOf(platform::gfx::Result result);
    // Counts a failed device call (both counts grow; the kind bit is added when known).
    void CountDeviceFailure(platform::gfx::Result result);
    // Counts a failed texture creation of a known kind, only while a host window is set.
    void CountTextureFailure(platform::gfx::Result result);

    const FailureCounters& DeviceFailures() const { return device_; }
    const FailureCounters& TextureFailures() const { return texture_; }

private:
    platform::gfx::WindowHandle hostWindow_;
    FailureCounters device_;
    FailureCounters texture_;
};

}  // namespace quillon
