// The notice window of the engine demo, top left, clear of the bottom cards: a skinned window with the lottery-rules message panel
// (a live countdown, a prize picture, a rules link), a goods slot and two buttons; the clients'
// shared tip, shown the way the hall's hover handlers show it while the pointer is over a button,
// the goods slot or a panel picture; and a speech bubble that pops over the card table when a chat
// line is said (the chat window beside it says its lines here; without one, a scripted line every
// kLineEvery frames). It runs beside the toolkit panel on the panel's toolkit, or alone as the
// demo window "notice".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tools/engine-demo/DemoWindow.h"

namespace toolkit {
class UI_clsInit;
}

class NoticeDemoWindow : public DemoWindow {
public:
    static constexpr int kLeft = 4, kTop = 2, kWidth = 372, kHeight = 166;
    static constexpr long kLineEvery = 120;

    NoticeDemoWindow();
    ~NoticeDemoWindow() override;

    // Alone: the toolkit started here unless `shared`, the mouse taken from the messages.
    bool Start(platform::gfx::IDevice* device, platform::window::HWND hwnd, const std::string& installDir,
               bool shared) override;
    void OnMessage(platform::window::UINT msg, platform::window::WPARAM wParam,
                   platform::window::LPARAM lParam) override;
    void Frame(long frame) override;
    // tip: "hidden" or "L,T,W,H,what,CL,CT,CW,CH" (the tip's box, what it is shown for: claim,
    // help, slot or picture, and that control's box); hit: the last hit text of a click in the
    // rules, NULs as blanks; claim, help, slot, link, picture: "L,T,W,H" of the buttons, the goods
    // slot and the rules' link and picture; bubble: the shown bubble's "L,T,W,H" or "hidden".
    std::string State() const override;
    void Stop() override;

    // Beside the toolkit panel: on its toolkit (skin `skin`, the image pack loaded) ...
    bool StartOn(toolkit::UI_clsInit& init, const std::string& installDir, std::u16string_view skin);
    // ... and in its UI pass, after every other window, with its pointer state: the window, the
    // bubble, the hover handlers and clicks, and last the shared tip.
    void Pass(long frame, float x, float y, int16_t click, int16_t down);
    // A chat line said at the table: the bubble pops over the right-hand seat.
    void Say(std::u16string_view line);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The running notice window (null when none): where a chat window says its lines.
NoticeDemoWindow*& ActiveNoticeDemoWindow();
