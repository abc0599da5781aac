// A headless client window with a recording procedure, a render device on it, and helpers to
// make solid textures and read back-buffer pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/cursor/GameCursorLink.h"
#include "engine/core/device/RenderDevice.h"
#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "platform/window/Types.h"

namespace quillon::test {

struct SeenMessage {
    platform::window::UINT msg;
    platform::window::WPARAM wParam;
    platform::window::LPARAM lParam;
};

class FakeCursor : public GameCursorLink {
public:
    void GetPosition(int32_t& px, int32_t& py) const override {
        px = x;
        py = y;
    }
    void MoveTo(int32_t px, int32_t py) override {
        x = px;
        y = py;
        ++moves;
    }
    void PointerLeft() override { ++leaves; }
    bool IsShown() const override { return shown; }
    bool DrawsOwnCursor() const override { return ownCursor; }
    bool UsesDeviceCursor() const override { return deviceCursor; }
    int32_t x = -1, y = -1;
    int moves = 0, leaves = 0;
    bool shown = true, ownCursor = true, deviceCursor = false;
};

class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A client window of the given client size whose procedure records every message.
    platform::window::HWND MakeWindow(int width, int height);
    // A texture of w x h in one ARGB colour (managed pool).
    platform::gfx::RefPtr<platform::gfx::ITexture> SolidTexture(uint32_t w, uint32_t h, uint32_t argb);
    // The back buffer pixel (0x00RRGGBB).
    uint32_t Pixel(int x, int y);
    // Opens the device on a 1024 x 768 window looking at pixel (0, 0) in the top-left corner.
    void OpenDevice();

    platform::sys::TestClock clock{1000};
    std::vector<SeenMessage> seen;
    std::vector<platform::window::HWND> windows;
    std::unique_ptr<RenderDevice> device;
};

}  // namespace quillon::test
