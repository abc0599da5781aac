// A render device on a headless 1024 x 768 client window, the engine clock on a test clock, and
// a 2D render queue; helpers to run the two overlay passes and read back-buffer pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/clock/HighResTimer.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/screen/RenderQueue2D.h"
#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "platform/window/Types.h"

namespace quillon::test {

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Engine milliseconds.
    int32_t Now() { return timer->NowMs(); }
    void Advance(uint32_t ms) { clock.Advance(ms); }
    // Clears to black and runs both overlay passes (lower then upper) in their own scenes.
    void Frame();
    // The back-buffer pixel as 0x00RRGGBB.
    uint32_t Pixel(int x, int y);
    platform::gfx::RefPtr<platform::gfx::ITexture> SolidTexture(uint32_t w, uint32_t h, uint32_t argb);
    platform::gfx::IDevice* Gfx() { return device->GetDevice(); }

    platform::sys::TestClock clock{5000};
    std::unique_ptr<HighResTimer> timer;
    platform::window::HWND window = 0;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderQueue2D> queue;
};

}  // namespace quillon::test
