// The render device's procedure on the client's window: it keeps the game cursor in device
// pixels, turns F10 into key code 1000, swallows the release of a bare Alt and hides the
// system cursor while the game draws its own. Everything else goes down the chain.
#pragma once

#include <cstdint>

#include "platform/window/Types.h"
#include "platform/window/WindowProc.h"

namespace platform::gfx {
class IDevice;
}

namespace quillon {

class GameCursorLink;

class DeviceWindowHook {
public:
    static constexpr platform::window::WPARAM kF10Code = 1000;

    DeviceWindowHook() = default;
    ~DeviceWindowHook() { Remove(); }
    DeviceWindowHook(const DeviceWindowHook&) = delete;
    DeviceWindowHook& operator=(const DeviceWindowHook&) = delete;

    // Pushes the procedure on the window's chain (once). False for an unknown window.
    bool Install(platform::window::HWND window, bool windowed);
    // Takes it out again, so that the window's messages reach the client's procedure.
    void Remove();
    bool IsInstalled() const { return static_cast<bool>(previous_); }

    void SetDeviceSize(float width, float height) {
        deviceWidth_ = width;
        deviceHeight_ = height;
    }
    void SetWindowed(bool windowed) { windowed_ = windowed; }
    void SetCursorLink(GameCursorLink* cursor) { cursor_ = cursor; }
    void SetDevice(platform::gfx::IDevice* device) { device_ = device; }

    platform::window::LRESULT Handle(platform::window::HWND hwnd, platform::window::UINT msg,
                                     platform::window::WPARAM wParam, platform::window::LPARAM lParam);

    // Client (or screen) coordinates to device pixels: device size / area size times the
    // coordinate, truncated. An empty area gives the coordinate unchanged.
    static int32_t ScaleToDevice(int32_t coordinate, float deviceSize, int32_t areaSize);

private:
    platform::window::LRESULT PassOn(platform::window::HWND hwnd, platform::window::UINT msg,
                                     platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    platform::window::LRESULT OnSetCursor(platform::window::HWND hwnd, platform::window::UINT msg,
                                          platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    void OnMouseMove(platform::window::HWND hwnd, platform::window::LPARAM lParam);

    platform::window::PreviousProc previous_;
    float deviceWidth_ = 0.0f, deviceHeight_ = 0.0f;
    bool windowed_ = true;
    GameCursorLink* cursor_ = nullptr;
    platform::gfx::IDevice* device_ = nullptr;
};

}  // namespace quillon
