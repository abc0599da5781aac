// The demo's chat window: a skinned window with a chat list and a one-line input box below it.
// The box takes typing (also the input method's characters), the caret keys, selection with the
// mouse, copy, cut and paste; Enter sends its line to the list and keeps it in the box's own-speech
// history, Up and Down bring the history back; a link clicked in the list is shown in a label.
#pragma once

#include <memory>

#include "tools/engine-demo/DemoWindow.h"

class ChatDemoWindow : public DemoWindow {
public:
    ChatDemoWindow();
    ~ChatDemoWindow() override;

    bool Start(platform::gfx::IDevice* device, platform::window::HWND hwnd, const std::string& installDir,
               bool shared) override;
    void OnMessage(platform::window::UINT msg, platform::window::WPARAM wParam,
                   platform::window::LPARAM lParam) override;
    void Frame(long frame) override;
    // text, caret, sel (start,end), focus, lines (list messages), last (the newest list line),
    // link (the last clicked link).
    std::string State() const override;
    void Stop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
