// The tip box: a small borderless modal box (221 x 123) with a short text over a parent window
// and an OK button. `showTipMsg` returns once the box is closed (OK or Enter; no other key);
// meanwhile window messages and the hall connection's events go on, so a handler may show
// another text in it. Dragging its surface moves it; it keeps its place between showings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/Types.h"

class FrmShowTip {
public:
    FrmShowTip() = default;
    ~FrmShowTip();
    FrmShowTip(const FrmShowTip&) = delete;
    FrmShowTip& operator=(const FrmShowTip&) = delete;

    // Shows `text` of `type` (1 or 2) over `parent`; nothing for an empty text or a hidden parent.
    void showTipMsg(platform::window::HWND parent, int16_t type, const std::u16string& text);
    // Takes the box down (what Enter and OK do).
    void Close();

    platform::window::HWND hWnd() const { return hwnd_; }
    platform::window::HWND Lbl_tip() const { return lblTip_; }
    platform::window::HWND Img_ok() const { return imgOk_; }
    // The window's tag (the type last shown) and the OK button's (the picture shown).
    std::u16string Tag, OkTag;
    // How many times the text colour was set (tests).
    int ColourChanges = 0;
    // Called each time the box has come on screen (tests and the program's session log).
    std::function<void(const std::u16string& text)> OnShown;

private:
    void Form_Load(platform::window::HWND owner);
    platform::window::LRESULT WndProc(platform::window::HWND h, platform::window::UINT msg, platform::window::WPARAM w,
                                      platform::window::LPARAM l);

    platform::window::HWND hwnd_ = 0, lblTip_ = 0, imgOk_ = 0;
    int32_t colour1_ = 0, colour2_ = 0;
    int depth_ = 0;  // nested showings under way
};
