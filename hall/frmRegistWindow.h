// The registration window on screen: a borderless 333 x 346 picture window of ordinary controls
// (five text boxes, the hint labels under them, the tick and cross marks, the picture buttons
// and the CapsLock tip) over the state of frmRegist. It keeps nothing of its own: its events go
// to frmRegist's handlers and the input rules, and every change of that state is shown again
// (Refresh). Dragging its surface moves it; a 50 ms timer watches the CapsLock key.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/window/Types.h"

class frmRegistWindow {
public:
    frmRegistWindow() = default;
    ~frmRegistWindow();
    frmRegistWindow(const frmRegistWindow&) = delete;
    frmRegistWindow& operator=(const frmRegistWindow&) = delete;

    // Makes the window, hidden, owned by `owner` (the login window), and shows frmRegist's
    // state in it from now on.
    void Form_Load(platform::window::HWND owner);
    void Unload();

    // Whether the window may take the keyboard when the state moves the focus (false while a
    // modal box over it has it).
    void SetFocusAllowed(std::function<bool()> allowed) { focusAllowed_ = std::move(allowed); }

    // Shows the window with its bottom edge on the login window's and centred across it, or
    // hides it.
    void Show(platform::window::HWND login, bool visible);
    bool Visible() const;

    // Makes the controls follow frmRegist's state.
    void Refresh();

    platform::window::HWND hWnd() const { return hwnd_; }
    platform::window::HWND TextBoxs(int index) const { return boxes_[index]; }
    platform::window::HWND Labels(int index) const { return labels_[index - 10]; }
    platform::window::HWND Pictures(int index) const { return marks_[index]; }
    platform::window::HWND Buttons(int index) const { return buttons_[index]; }
    platform::window::HWND ImgCancel() const { return imgCancel_; }
    platform::window::HWND Lab_tip() const { return labTip_; }

private:
    platform::window::LRESULT WndProc(platform::window::HWND h, platform::window::UINT msg, platform::window::WPARAM w,
                                      platform::window::LPARAM l);
    platform::window::LRESULT ControlProc(platform::window::HWND control, platform::window::UINT msg,
                                          platform::window::WPARAM w, platform::window::LPARAM l);
    void Subclass(platform::window::HWND control);
    int BoxOf(platform::window::HWND control) const;
    void TextBoxs_Change(int index);
    void ShowPicture(platform::window::HWND image, int32_t picture, int32_t& shown);

    platform::window::HWND hwnd_ = 0, imgCancel_ = 0, labTip_ = 0;
    std::array<platform::window::HWND, 6> boxes_{};
    std::array<platform::window::HWND, 5> labels_{};
    std::array<platform::window::HWND, 7> marks_{};
    std::array<platform::window::HWND, 5> buttons_{};
    // The pictures on the images as last loaded (0 none).
    std::array<int32_t, 7> markShown_{};
    std::array<int32_t, 5> buttonShown_{};
    int32_t cancelShown_ = 0;
    // The state's caret and selection (start, length) and focus as last put on the boxes.
    std::array<std::pair<int32_t, int32_t>, 6> appliedSelection_{};
    int appliedFocus_ = 0;
    bool refreshing_ = false;
    bool timerRunning_ = false;
    std::function<bool()> focusAllowed_;
};
