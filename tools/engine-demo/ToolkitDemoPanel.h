// The toolkit's window in the engine demo: a skinned window panel (skin "game" of the sample
// installation) with a marquee notice, an animated star, a progress bar that follows a scroll
// bar, two buttons and a fading notice on every click; beside it a chat list that takes a sample
// notice (faces, links) every 60 frames. The panel reacts to the demo window's
// mouse; in scripted mode it runs on a fixed 25 ms clock with a fixed mouse script, so a frame
// can be compared with a committed picture.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/window/Types.h"

class ToolkitDemoPanel {
public:
    ToolkitDemoPanel();
    ~ToolkitDemoPanel();
    ToolkitDemoPanel(const ToolkitDemoPanel&) = delete;
    ToolkitDemoPanel& operator=(const ToolkitDemoPanel&) = delete;

    // Starts the toolkit on the engine's device; false (said on stderr) when the skin is missing.
    bool Start(platform::gfx::IDevice* device, platform::window::HWND hwnd, const std::string& installDir,
               bool scripted);
    // The demo window's messages (mouse moves and left-button presses are used).
    void OnMessage(platform::window::UINT msg, platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    // The UI pass of frame `frame`, inside the engine's frame.
    void Frame(long frame);
    // Releases the toolkit; before the engine ends.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The panel of the running demo (null when none), for the window procedure.
ToolkitDemoPanel*& ActiveToolkitDemoPanel();
