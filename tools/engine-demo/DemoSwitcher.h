// The default demo screen's window switcher: a row of buttons at the top right, "全部" for the
// whole screen (the toolkit panel with the chat window beside it) and one for each named demo
// window; F1 to F5 do the same. A named window brought to the front shows alone over the card
// table, as `--window NAME` shows it, and takes the mouse and the keys until another is chosen.
// The windows are built the first time they are chosen, on the toolkit the panel started, and
// each finds the image pack it draws from (the lists window its mini game's).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/window/Types.h"
#include "tools/engine-demo/DemoWindow.h"

class DemoSwitcher {
public:
    // `chat`: the chat window already shown beside the panel, brought to the front as "chat".
    DemoSwitcher(platform::gfx::IDevice* device, platform::window::HWND hwnd, std::string installDir, DemoWindow* chat);
    ~DemoSwitcher();
    DemoSwitcher(const DemoSwitcher&) = delete;
    DemoSwitcher& operator=(const DemoSwitcher&) = delete;

    // Sees every message of the demo window first. True when the message is taken: one of the
    // switch keys, or any input while a named window is in front (that window has it).
    bool OnMessage(platform::window::UINT msg, platform::window::WPARAM wParam, platform::window::LPARAM lParam);
    // The window in front, null for the whole screen.
    DemoWindow* Front() const { return front_; }
    // Brings the window `name` to the front ("" or "all": the whole screen); false when no such
    // window starts.
    bool Show(const std::string& name);
    // The front window's frame (when there is one), then the buttons, inside the engine's frame.
    void Frame(long frame);
    // front (the name in front, "all" for the whole screen), pick.NAME (x,y of each button's
    // middle), then the front window's fields.
    std::string State() const;
    // Releases the windows it built; before the toolkit goes.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    DemoWindow* front_ = nullptr;
};
