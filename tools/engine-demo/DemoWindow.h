// A window of the demo that `--window NAME` shows on its own over the card table (the toolkit
// panel is then left out). Each lives in its own <Name>DemoWindow file and is listed in
// DemoWindows.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/window/Types.h"

class DemoWindow {
public:
    virtual ~DemoWindow() = default;
    // Builds the window on the engine's device; false (said on stderr) when a resource is missing.
    // `shared`: the toolkit already runs with the game skin and the faces loaded (the toolkit panel
    // beside it started it), so the window neither starts nor releases it.
    virtual bool Start(platform::gfx::IDevice* device, platform::window::HWND hwnd, const std::string& installDir,
                       bool shared) = 0;
    // The demo window's messages (mouse, keys, characters).
    virtual void OnMessage(platform::window::UINT msg, platform::window::WPARAM wParam,
                           platform::window::LPARAM lParam) = 0;
    // The UI pass of frame `frame`, inside the engine's frame.
    virtual void Frame(long frame) = 0;
    // What a session is told after each handled input batch: tab-separated name=value fields
    // (see SessionChannel's Field for the escaping).
    virtual std::string State() const { return {}; }
    // Releases the toolkit; before the engine ends.
    virtual void Stop() = 0;
};

// The window named `name`, or null.
std::unique_ptr<DemoWindow> MakeDemoWindow(std::string_view name);
// The names MakeDemoWindow knows.
std::vector<std::string> DemoWindowNames();
