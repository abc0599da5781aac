// The registration window frmRegist as state and handlers, without its drawing: the five
// text boxes (text, caret, selection, maximum length, state tag), the hint labels, the marks,
// the picture buttons and the window's own tags. The on-screen window keeps nothing of its own:
// it forwards its events to the handlers here and shows what the state holds (every change
// bumps `Revision` and calls `Changed`).
//
// Box states (the boxes' tags): "1" accepted, "2" refused, "0" empty or just focused, "" while
// a check is pending or after a reset. The account and nickname checks sent and not yet
// answered are queued per operation, so that each answer is filed under the text it answers.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace frmRegist {

// A colour as the windows take it: red in the low byte, then green, then blue.
constexpr uint32_t RGB(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
inline constexpr uint32_t kHintColour = RGB(255, 237, 206);
inline constexpr uint32_t kRefusalColour = RGB(255, 23, 0);
inline constexpr uint32_t kTextColour = RGB(255, 255, 255);

struct TextBox {
    std::u16string Text;
    int32_t SelStart = 0;   // the caret, in UTF-16 units from the start
    int32_t SelLength = 0;  // the selection after the caret
    int32_t MaxLength = 0;  // 0: no limit
    bool PasswordChar = false;
    std::u16string Tag;
};

struct Label {
    std::u16string Caption;
    uint32_t ForeColor = kHintColour;
    bool Visible = true;
    int FontSize = 9;
    std::u16string Tag;
};

struct Image {
    int32_t Picture = 0;  // the GIF resource shown, 0 none
    bool Visible = true;
    bool Enabled = true;
    std::u16string Tag;
};

struct Form {
    std::array<TextBox, 6> Boxes;      // 1 to 5
    std::array<Label, 15> HintLabels;  // 10 to 14
    std::array<Image, 7> Marks;        // 1 to 6
    std::array<Image, 5> PictureButtons;  // 1 to 4
    Image ImgCancel;
    bool LabTipVisible = false;  // "CapsLock大写键已开启"
    bool TimerEnabled = false;   // the 50 ms CapsLock watch
    int16_t Focused = 0;         // the box with the focus, 0 none
    // Texts sent for checking and not yet answered: [0] accounts (operation 2), [1] nicknames (3).
    std::array<std::deque<std::u16string>, 2> SentForCheck;

    uint64_t Revision = 0;
    std::function<void()> Changed;
};

// The window's state (one per program).
Form& Window();
TextBox& TextBoxs(int16_t index);  // 1 to 5
Label& Labels(int16_t index);      // 10 to 14
Image& Pictures(int16_t index);    // 1 to 6
Image& Buttons(int16_t index);     // 1 to 4
// Marks the state changed for the on-screen window.
void Notify();
// Forgets the checks sent and not yet answered: the connection that owed their answers is gone.
void ForgetSentChecks();

// A tag text read as a number by its leading digits ("" reads 0).
int32_t TagValue(const std::u16string& tag);

// The submit button's picture and whether it takes presses.
void SetSubmitButton(int32_t picture, bool enabled);

// ---- the window's own handlers
void InitRegistFrm();  // the layout, once
void InitData();       // the reset of every opening and closing
// The login window's register link (which acts only while the login button is enabled, and
// places the window): hides a shown window; otherwise shows it reset and, the first time (the
// window's tag in LoginStageWindows empty), opens the hall connection, whose loop
// Mod_Room::RegistConnectRoom then looks after; box 1 gets the focus.
void OpenFromLoginLink();
// Gives box `index` the focus: the box that had it is left (its check runs), then the rule of
// the new one shows. 0 takes the focus out of the boxes.
void SetFocus(int16_t index);
// Left button down on Buttons(1) close, (2) male, (3) female, (4) submit.
void Buttons_MouseDown(int16_t index);
void ImgCancel_Click();
// The submit (Buttons(4) or Enter anywhere in the window).
void Submit();
// The registration itself, once every box is accepted: the nickname filtered once more, the
// request (10,14) 1 with the chosen sex, and `registinfo` set to the trimmed account and password.
void SendRegistration();
// Key codes: 20 CapsLock flips the tip; 9 Tab in box `box` checks it and moves on.
void Form_KeyDown(int16_t keyCode, int16_t box);
// Character 13 (Enter) submits.
void Form_KeyPress(int16_t keyAscii);
// The 50 ms watch: the tip shows exactly while CapsLock reads on.
void Timer1_Timer(bool capsLockOn);
// Hover pictures: over the window, over Buttons(i), over ImgCancel.
void Form_MouseMove();
void Buttons_MouseMove(int16_t index);
void ImgCancel_MouseMove();

}  // namespace frmRegist

namespace Mod_Function {
// Puts the program's picture resource `id` of type `type` ("GIF") on an image of the
// registration window; 1. The on-screen window loads the picture the image names.
int32_t SaveFileFromRes(int32_t id, const std::u16string& type, frmRegist::Image& control);
}  // namespace Mod_Function
