// The demo's lists window: a friends list of groups (Style 3: toggles, a link, an icon line), a
// tree of card friends with a row too long for it, a list view of pictures over a tall
// background, and the arrow-key mini game from the sample INI file and image pack, played with
// the arrow keys. A label shows what the mouse and the keys last did.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/window/Types.h"
#include "tools/engine-demo/DemoWindow.h"

class ListsDemoWindow : public DemoWindow {
public:
    ListsDemoWindow();
    ~ListsDemoWindow() override;
    ListsDemoWindow(const ListsDemoWindow&) = delete;
    ListsDemoWindow& operator=(const ListsDemoWindow&) = delete;

    // Builds the window on the engine's device; false (said on stderr) when a resource is missing.
    // `shared`: the toolkit already runs (started by the toolkit panel beside it); the window
    // then neither starts nor releases it, and keeps the image table it finds.
    bool Start(platform::gfx::IDevice* device, platform::window::HWND hwnd, const std::string& installDir,
               bool shared) override;
    // The demo window's messages (mouse moves, left button, arrow keys).
    void OnMessage(platform::window::UINT msg, platform::window::WPARAM wParam,
                   platform::window::LPARAM lParam) override;
    // The UI pass of frame `frame`, inside the engine's frame.
    void Frame(long frame) override;
    // friends (the list's last answer), group (g2's toggle: open or closed), toggle, mark and name
    // (x,y of g2's toggle, of r1's box mark and of b's name when shown), tree (selected key),
    // rows (the tree's shown nodes), view (RetValue), offset (the view's scroll offset), viewdown (x,y
    // of the view's down button), combo,
    // state (the game's picture state), goal (the arrow at the goal, 0 none), key (the arrow key
    // that hits it).
    std::string State() const override;
    // Releases the toolkit when the window started it; before the engine ends.
    void Stop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
