/*
 * Keeps the registration window's state and runs the handlers that change it. Leaving a box runs
 * its check, which records the result in the box's tag; Submit reads those tags and sends the
 * registration, refuses it, or waits for a pending answer. Label tags carry state too: 10 and 11
 * hold the chosen sex, and 12 marks a waiting submit. InitRegistFrm must run before first use,
 * because InitData, the reset used afterwards, does not set the length limits, the password
 * masking or the close and cancel pictures.
 */
#include "hall/RegistForm.h"

#include <algorithm>

#include "hall/LoginStageWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/RegistInputRules.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace frmRegist {

namespace {

const char16_t kRegistCheckInput[] = u"\u8bf7\u68c0\u67e5\u60a8\u7684\u8f93\u5165";  // 请检查您的输入
const char16_t kRegistAccountRule[] = u"\uff08\u5b57\u6bcd\u5f00\u5934\uff0c6-16\u4e2a\u5b57\u7b26\uff09";  // （字母开头，6-16个字符）

Form& RegistFormState() {
    static Form form;
    return form;
}

void RegistPicture(Image& image, int32_t id) { Mod_Function::SaveFileFromRes(id, u"GIF", image); }

// Submit tests this trimmed text, so a box holding only spaces counts as empty.
std::u16string RegistTrimmed(int16_t box) { return platform::text::Trim(TextBoxs(box).Text); }

}  // namespace

Form& Window() { return RegistFormState(); }

TextBox& TextBoxs(int16_t index) {
    // The arrays are indexed directly and have unused low slots, so this check stops both a wrong
    // slot and an access past the end.
    if (index < 1 || index > 5) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return RegistFormState().Boxes[index];
}

Label& Labels(int16_t index) {
    if (index < 10 || index > 14) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return RegistFormState().HintLabels[index];
}

Image& Pictures(int16_t index) {
    if (index < 1 || index > 6) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return RegistFormState().Marks[index];
}

Image& Buttons(int16_t index) {
    if (index < 1 || index > 4) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return RegistFormState().PictureButtons[index];
}

// Both queues go together; a text left over from the old connection would be paired with an answer
// to a newer one.
void ForgetSentChecks() { RegistFormState().SentForCheck = {}; }

void Notify() {
    Form& f = RegistFormState();
    // Raised before the callback so that a listener already sees the new number. `Changed` may be
    // unset, and calling an empty std::function throws.
    ++f.Revision;
    if (f.Changed) f.Changed();
}

int32_t TagValue(const std::u16string& tag) {
    int32_t v = 0;
    for (char16_t c : tag) {
        // "12a" reads 12. Stopping above 100000000 keeps the next step at 1000000009 at most,
        // within int32_t. An empty tag and "0" both read 0, so code that must tell them apart
        // tests for emptiness.
        if (c < u'0' || c > u'9' || v > 100000000) break;
        v = v * 10 + (c - u'0');
    }
    return v;
}

void SetSubmitButton(int32_t picture, bool enabled) {
    RegistPicture(Buttons(4), picture);
    Buttons(4).Enabled = enabled;
    Notify();
}

void OpenFromLoginLink() {
    LoginStageWindows& w = LoginWindows();
    if (w.RegistVisible()) {
        // Cleared directly rather than through SetFocus, so hiding the window does not run the
        // check of the box being left.
        RegistFormState().Focused = 0;
        w.SetRegistVisible(false);
        Notify();
        return;
    }
    w.SetRegistVisible(true);
    InitData();
    // Must follow InitData, which enables the submit button; here it is disabled again while the
    // connection is being made. The window tag set below keeps a later opening from connecting
    // again.
    if (w.RegistTag().empty()) {
        SetSubmitButton(403, false);
        // Answers owed by an earlier connection never come.
        ForgetSentChecks();
        Mod_Room::HallServerIp = Mod_Room::ServerIp;
        Mod_Room::HallServerPort = Mod_Room::ServerPort;
        // A failed connect is trapped, so the lines after it still run and give the retry loop its
        // start time and a count of 1.
        platform::sys::Trap("Lbl_Register_Click", "frmSplash",
                            [] { MsgRecvEx().ConnectEx(Mod_Room::HallServerIp, Mod_Room::HallServerPort, 0); });
        Mod_Room::RegistPending = -1;
        Mod_Room::RegistTryTime = platform::sys::timeGetTime();
        Mod_Room::RegistTries = 1;
        w.SetRegistTag(u"1");
        Mod_EngineOper::RegistRetryState = 0;
        Mod_Room::RegistConnected = false;
        Mod_Room::KeepAliveCurrTime = platform::sys::timeGetTime();
    }
    // With no box recorded, SetFocus(1) neither returns early nor runs the check of a box left
    // from before.
    RegistFormState().Focused = 0;
    SetFocus(1);
}

void InitRegistFrm() {
    // Indexed by box, slot 0 unused. Box 3 has no limit; boxes 4 and 5 are the password boxes.
    const int32_t maxLength[6] = {0, 16, 16, 0, 32, 32};
    for (int16_t i = 1; i <= 5; ++i) {
        TextBox& b = TextBoxs(i);
        b.Text.clear();
        b.SelStart = b.SelLength = 0;
        b.MaxLength = maxLength[i];
        b.PasswordChar = i >= 4;
    }
    for (int16_t i = 1; i <= 4; ++i) {
        Buttons(i).Enabled = true;
        Buttons(i).Visible = true;
    }
    RegistPicture(Buttons(1), 416);
    RegistPicture(Buttons(2), 405);
    RegistPicture(Buttons(3), 404);
    RegistPicture(Buttons(4), 401);
    Form& f = RegistFormState();
    f.ImgCancel.Tag = u"1";
    RegistPicture(f.ImgCancel, 414);
    for (int16_t i = 1; i <= 6; ++i) Pictures(i).Visible = false;
    for (int16_t i = 10; i <= 14; ++i) {
        Labels(i).Caption.clear();
        Labels(i).Visible = true;
    }
    f.LabTipVisible = false;
    Notify();
}

// Leaves `SentForCheck` alone, since answers to checks already sent may still arrive and each must
// find its entry.
void InitData() {
    for (int16_t i = 1; i <= 5; ++i) {
        TextBox& b = TextBoxs(i);
        b.Text.clear();
        b.SelStart = b.SelLength = 0;
        b.Tag.clear();
    }
    RegistPicture(Buttons(2), 405);
    RegistPicture(Buttons(3), 404);
    RegistPicture(Buttons(4), 401);
    Buttons(4).Enabled = true;
    for (int16_t i = 1; i <= 6; ++i) {
        Pictures(i).Visible = false;
        Pictures(i).Tag.clear();
    }
    for (int16_t i = 10; i <= 14; ++i) {
        Label& l = Labels(i);
        l.Caption.clear();
        l.ForeColor = kHintColour;
        l.Visible = true;
        // Also clears the waiting mark on label 12, so a submit from before the reset is not
        // finished by a late answer.
        l.Tag.clear();
        l.FontSize = 9;
    }
    // Male is the default. The tags must agree with the pictures set above: 405 is the chosen
    // look, 404 the other.
    Labels(10).Tag = u"1";
    Labels(11).Tag.clear();
    Form& f = RegistFormState();
    f.LabTipVisible = false;
    // Turned on even when the reset belongs to closing; the timer switches itself off at its first
    // tick with the window hidden.
    f.TimerEnabled = true;
    Notify();
}

void SetFocus(int16_t index) {
    Form& f = RegistFormState();
    if (f.Focused == index) return;
    const int16_t left = f.Focused;
    // Recorded before the leaving check runs, so any code that check reaches sees the new focus.
    f.Focused = index;
    if (left >= 1 && left <= 5) TextBoxs_LostFocus(left);
    if (index >= 1 && index <= 5) {
        TextBox& b = TextBoxs(index);
        // The text may have become shorter since the caret was placed: a caret at 8 in a text of 3
        // units moves to 3.
        b.SelStart = std::min<int32_t>(b.SelStart, static_cast<int32_t>(b.Text.size()));
        TextBoxs_GotFocus(index);
    }
    Notify();
}

void Buttons_MouseDown(int16_t index) {
    switch (index) {
    case 1:
        InitData();
        RegistFormState().Focused = 0;
        LoginWindows().SetRegistVisible(false);
        LoginWindows().FocusLogin();
        break;
    case 2:
        if (TagValue(Labels(10).Tag) == 1 && TagValue(Labels(11).Tag) == 0) return;
        Labels(10).Tag = u"1";
        Labels(11).Tag.clear();
        RegistPicture(Buttons(2), 405);
        RegistPicture(Buttons(3), 404);
        break;
    case 3:
        if (TagValue(Labels(10).Tag) == 0 && TagValue(Labels(11).Tag) == 1) return;
        Labels(10).Tag.clear();
        Labels(11).Tag = u"1";
        RegistPicture(Buttons(2), 404);
        RegistPicture(Buttons(3), 405);
        break;
    case 4: Submit(); return;
    default: return;
    }
    Notify();
}

void ImgCancel_Click() {
    for (int16_t i = 1; i <= 5; ++i) TextBoxs(i).Text.clear();
    InitData();
    // If box 1 already has the focus this returns at once and shows no rule, so the hint, mark and
    // tag of box 1 are set by hand below.
    SetFocus(1);
    Labels(10).Caption = kRegistAccountRule;
    Labels(10).ForeColor = kHintColour;
    Pictures(1).Visible = false;
    TextBoxs(1).Tag = u"0";
    Notify();
}

// The submit button usable again and the caret at the end of `box`, which gets the focus.
static void RegistRefuseSubmitAt(int16_t box) {
    TextBox& b = TextBoxs(box);
    b.SelStart = static_cast<int32_t>(b.Text.size());
    b.SelLength = 0;
    SetFocus(box);
    RegistPicture(Buttons(4), 401);
    Buttons(4).Enabled = true;
}

void Submit() {
    // Disabled before the checks; the button stays so while a submit waits or is sent, and only a
    // refusal here enables it again.
    RegistPicture(Buttons(4), 403);
    Buttons(4).Enabled = false;
    Notify();
    // Every box is checked, including the one that still has the focus and has not been left yet.
    for (int16_t i = 1; i <= 5; ++i) TextBoxs_LostFocus(i);
    // Box 3 is not required and does not block the submit. Empty boxes are looked for first: with
    // the account refused and box 4 empty, box 4 is the one reported.
    const int16_t order[4] = {1, 2, 4, 5};
    int16_t found = 0;
    for (int16_t i : order)
        if (RegistTrimmed(i).empty()) {
            found = i;
            break;
        }
    if (found == 0)
        for (int16_t i : order)
            if (TagValue(TextBoxs(i).Tag) != 1) {
                found = i;
                break;
            }
    if (found != 0) {
        // Only a box still waiting for its availability answer makes the submit wait; the
        // answer then finishes or refuses it (the registration reply).
        const bool waitAccount = found == 1 && TextBoxs(1).Tag.empty();
        const bool waitNickname = found == 2 && TextBoxs(2).Tag.empty();
        if (waitAccount || waitNickname) {
            Labels(12).Tag = waitAccount ? u"1" : u"2";
            Notify();
            return;
        }
        // A refused submit leaves no waiting mark behind: no later check answer may send a
        // registration nobody asked for.
        Labels(12).Tag.clear();
        LoginWindows().ShowTipMsg(kRegistCheckInput, 2);
        RegistRefuseSubmitAt(found);
        Notify();
        return;
    }
    // Cleared before sending, so that a later check answer cannot send the registration a second
    // time.
    Labels(12).Tag.clear();
    SendRegistration();
    Notify();
}

void Form_KeyDown(int16_t keyCode, int16_t box) {
    if (keyCode == 20) {
        RegistFormState().LabTipVisible = !RegistFormState().LabTipVisible;
        Notify();
    } else if (keyCode == 9 && box >= 1 && box <= 5) {
        TextBoxs_LostFocus(box);
        // The box just checked is not checked a second time on the way out.
        RegistFormState().Focused = 0;
        // Wraps around: box 2 leads to 3, and box 5 back to 1.
        SetFocus(static_cast<int16_t>(box % 5 + 1));
    }
}

void Form_KeyPress(int16_t keyAscii) {
    if (keyAscii == 13) Submit();
}

void Timer1_Timer(bool capsLockOn) {
    Form& f = RegistFormState();
    if (!f.TimerEnabled) return;
    if (!LoginWindows().RegistVisible()) {
        f.TimerEnabled = false;
        Notify();
        return;
    }
    if (f.LabTipVisible != capsLockOn) {
        f.LabTipVisible = capsLockOn;
        Notify();
    }
}

void Form_MouseMove() {
    bool changed = false;
    // Pictures are compared first, so that mouse movement causes a redraw only when something
    // changes. A disabled submit button keeps its picture 403.
    if (Buttons(1).Picture != 416) RegistPicture(Buttons(1), 416), changed = true;
    if (Buttons(4).Enabled && Buttons(4).Picture != 401) RegistPicture(Buttons(4), 401), changed = true;
    Form& f = RegistFormState();
    if (f.ImgCancel.Tag != u"1") {
        f.ImgCancel.Tag = u"1";
        RegistPicture(f.ImgCancel, 414);
        changed = true;
    }
    if (changed) Notify();
}

void Buttons_MouseMove(int16_t index) {
    // A disabled image passes the mouse to the window.
    if (index >= 1 && index <= 4 && !Buttons(index).Enabled) return Form_MouseMove();
    // Only close and submit have a hover picture; on buttons 2 and 3 the picture shows the chosen
    // sex.
    if (index == 1 && Buttons(1).Picture != 417) {
        RegistPicture(Buttons(1), 417);
        Notify();
    } else if (index == 4 && Buttons(4).Picture != 402) {
        RegistPicture(Buttons(4), 402);
        Notify();
    }
}

void ImgCancel_MouseMove() {
    Form& f = RegistFormState();
    // The tag is "2" while hovered and "1" at rest, so repeated moves over the image do nothing.
    if (f.ImgCancel.Tag == u"2") return;
    f.ImgCancel.Tag = u"2";
    RegistPicture(f.ImgCancel, 415);
    Notify();
}

}  // namespace frmRegist

namespace Mod_Function {

// Chosen by overload for this window's images. It only stores the id and ignores the type; callers
// must call Notify themselves.
int32_t SaveFileFromRes(int32_t id, const std::u16string&, frmRegist::Image& control) {
    control.Picture = id;
    return 1;
}

}  // namespace Mod_Function
