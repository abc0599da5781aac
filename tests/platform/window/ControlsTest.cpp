/*
 * Drives edit boxes, labels, images and lists without a display. Input is injected at a control,
 * PumpAll delivers the queued messages, and the test then compares the control's state and the
 * WM_COMMAND messages recorded for its parent window. That record keeps growing during a test, so
 * later checks compare with an earlier count or clear it first.
 */
#include "HeadlessFixture.h"

#include "platform/window/Controls.h"
#include "platform/window/Cursor.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"

using namespace qxtest;

namespace {

class ControlsTest : public HeadlessTest {
protected:
    // The position is relative to the parent's client area. The result is 0 when no control can be
    // made, as when the parent is itself a control.
    HWND Control(HWND parent, ControlKind kind, int id, int x, int y, int w, int h) {
        ControlParams p;
        p.kind = kind;
        p.parent = parent;
        p.id = id;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        return CreateControl(p);
    }

    // WM_COMMAND notifications the window got: (id, code, control).
    std::vector<std::tuple<int, int, HWND>> Commands() const {
        std::vector<std::tuple<int, int, HWND>> out;
        for (const Seen& s : BaseSaw({WM_COMMAND}))
            out.emplace_back(LOWORD(s.wParam), HIWORD(s.wParam), s.lParam);
        return out;
    }

    void PumpAll() {
        // Handling one message may queue others, so pumping goes on until a round reports none.
        while (PumpMessages() > 0) {
        }
    }
};

TEST_F(ControlsTest, EditTypingRespectsMaxLengthAndNotifiesEachChange) {
    HWND w = MakeWindow();
    ControlParams p;
    p.kind = ControlKind::Edit;
    p.parent = w;
    p.id = 5;
    p.width = 112;
    p.height = 16;
    p.maxLength = 4;
    HWND e = CreateControl(p);
    ASSERT_NE(e, 0);
    headless::InjectText(e, u"abcdef");  // two too many
    PumpAll();
    EXPECT_EQ(GetWindowText(e), u"abcd");
    // The two characters over the limit change nothing and so send no EN_CHANGE.
    EXPECT_EQ(Commands().size(), 4u);
    EXPECT_EQ(Commands()[0], std::make_tuple(5, EN_CHANGE, e));

    // With the caret after abcd, Left puts it before d, Backspace removes c, Home goes to the
    // front and Delete removes a, which leaves bd with the caret at 0.
    headless::InjectKey(e, VK_LEFT, true);
    headless::InjectKey(e, VK_BACK, true);  // Backspace types character 8
    headless::InjectKey(e, VK_HOME, true);
    headless::InjectKey(e, VK_DELETE, true);
    PumpAll();
    EXPECT_EQ(GetWindowText(e), u"bd");
    int a = -1, b = -1;
    GetEditSelection(e, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // Typing replaces the selection.
    SetEditSelection(e, 0, -1);
    // The range 0 to -1 covers the whole text, so this one character replaces bd.
    headless::InjectText(e, u"你");
    PumpAll();
    EXPECT_EQ(GetWindowText(e), u"你");

    // Text set by code notifies once, and not when it stays the same.
    const size_t before = Commands().size();
    SetWindowText(e, u"xyz");
    SetWindowText(e, u"xyz");
    PumpAll();
    EXPECT_EQ(Commands().size(), before + 1);
}

TEST_F(ControlsTest, KeyPreviewShowsTheWindowTheControlsKeysFirst) {
    CreateParams cp;
    cp.title = u"preview";
    cp.style.keyPreview = true;
    cp.style.remote = false;
    // This window has its own procedure, so it must record into base_ itself for BaseSaw to find
    // the messages.
    cp.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) {
        base_.push_back({m, w, l});
        return DefWindowProc(h, m, w, l);
    };
    HWND w = CreateWindow(cp);
    windows_.push_back(w);
    HWND e = Control(w, ControlKind::Edit, 1, 0, 0, 100, 16);
    headless::InjectKey(e, VK_RETURN, true);
    PumpAll();
    auto keys = BaseSaw({WM_KEYDOWN, WM_CHAR});
    // One press of Enter arrives as two messages, the key and then the character 13 it types.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_RETURN));
    EXPECT_EQ(keys[1].wParam, 13);

    HWND plain = MakeWindow(u"plain");
    HWND e2 = Control(plain, ControlKind::Edit, 1, 0, 0, 100, 16);
    // Drops what the first window recorded, so the check below sees only the plain window's
    // messages.
    base_.clear();
    headless::InjectKey(e2, VK_RETURN, true);
    PumpAll();
    EXPECT_TRUE(BaseSaw({WM_KEYDOWN, WM_CHAR}).empty());
}

TEST_F(ControlsTest, LabelsAndImagesNotifyAClickInsideOnly) {
    HWND w = MakeWindow();
    HWND label = Control(w, ControlKind::Label, 7, 273, 177, 58, 16);
    HWND image = Control(w, ControlKind::Image, 8, 363, 186, 73, 32);
    using headless::Button;
    // Mouse positions are relative to the control: 3, 3 lies inside the 58 x 16 label, while x 80
    // below is past the image's width of 73.
    headless::InjectMouseButton(label, Button::Left, true, 3, 3);
    headless::InjectMouseButton(label, Button::Left, false, 4, 4);
    headless::InjectMouseButton(image, Button::Left, true, 3, 3);
    headless::InjectMouseButton(image, Button::Left, false, 80, 4);  // released outside
    // The label's first click was injected before this and still counts, although nothing has been
    // pumped yet.
    EnableWindow(label, false);
    headless::InjectMouseButton(label, Button::Left, true, 3, 3);   // disabled: no input
    headless::InjectMouseButton(label, Button::Left, false, 3, 3);
    PumpAll();
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0], std::make_tuple(7, STN_CLICKED, label));

    ASSERT_TRUE(SetImageFile(image, "/tmp/pic 301.gif"));
    EXPECT_EQ(GetImageFile(image), "/tmp/pic 301.gif");
    EXPECT_FALSE(SetImageFile(label, "x.gif"));  // not an image
}

TEST_F(ControlsTest, ListRowsChosenByTheUserNotifyChosenByCodeDoNot) {
    HWND w = MakeWindow();
    HWND list = Control(w, ControlKind::ListBox, 3, 155, 200, 113, 80);
    EXPECT_EQ(ListAddItem(list, u"alice01", 1), 0);
    EXPECT_EQ(ListAddItem(list, u"bob_02", 2), 1);
    EXPECT_EQ(ListAddItem(list, u"carol", 9), 2);
    EXPECT_EQ(ListCount(list), 3);
    EXPECT_EQ(ListGetSelection(list), -1);
    ASSERT_TRUE(ListSetSelection(list, 0));
    PumpAll();
    EXPECT_TRUE(Commands().empty());

    // The last argument is the event's time. The press at 1200 follows the one at 1000 on the same
    // spot closely enough to be a double click; the one at 5000 does not. With three rows, y 75 is
    // below the last, so that press leaves row 1 selected and sends nothing.
    headless::InjectMouseButton(list, headless::Button::Left, true, 10, 20, {}, 1000);  // row 1
    headless::InjectMouseButton(list, headless::Button::Left, false, 10, 20, {}, 1050);
    headless::InjectMouseButton(list, headless::Button::Left, true, 10, 20, {}, 1200);  // double
    headless::InjectMouseButton(list, headless::Button::Left, true, 10, 75, {}, 5000);  // no row
    PumpAll();
    EXPECT_EQ(ListGetSelection(list), 1);
    EXPECT_EQ(ListItemText(list, 1), u"bob_02");
    EXPECT_EQ(ListItemData(list, 2), 9);
    const std::vector<std::tuple<int, int, HWND>> want = {{3, LBN_SELCHANGE, list},
                                                          {3, LBN_DBLCLK, list}};
    EXPECT_EQ(Commands(), want);
    // Three rows have the indexes 0 to 2, so 3 is refused.
    EXPECT_FALSE(ListSetSelection(list, 3));
    ListClear(list);
    EXPECT_EQ(ListCount(list), 0);
    EXPECT_EQ(ListGetSelection(list), -1);
}

TEST_F(ControlsTest, ControlsAreChildWindowsOfTheirParent) {
    HWND w = MakeWindow(u" Wendrel", 457, 294);
    HWND e = Control(w, ControlKind::Edit, 2, 158, 179, 112, 16);
    // The edit box gets the window's own title, so a search that also looked at controls could
    // return the wrong handle.
    SetWindowText(e, u" Wendrel");
    EXPECT_EQ(FindWindow(u" Wendrel"), w);  // only top-level windows are found
    EXPECT_EQ(GetParent(e), w);
    EXPECT_EQ(GetControlId(e), 2);
    EXPECT_TRUE(IsControl(e));
    EXPECT_FALSE(IsControl(w));
    EXPECT_EQ(Control(e, ControlKind::Label, 1, 0, 0, 1, 1), 0);  // no controls in controls

    POINT p{2, 3};
    ClientToScreen(e, &p);
    // The window's origin (100, 50), the control's place in it and the point add up to (260, 232).
    EXPECT_EQ(p, (POINT{100 + 158 + 2, 50 + 179 + 3}));
    MoveWindow(e, 10, 20, 50, 16);
    RECT r;
    GetWindowRect(e, &r);
    // A control's rectangle is relative to its parent, so the window's origin is not in it: 10 +
    // 50 = 60 and 20 + 16 = 36.
    EXPECT_EQ(r, (RECT{10, 20, 60, 36}));

    // SetFocus returns the previous holder of the focus, here none.
    EXPECT_EQ(SetFocus(e), 0);
    EXPECT_EQ(GetFocus(), e);
    EnableWindow(e, false);
    // Disabling the control that has the focus also takes the focus from it.
    EXPECT_EQ(GetFocus(), 0);
    SetFocus(e);
    EXPECT_EQ(GetFocus(), 0);  // a disabled control takes no focus
    ShowWindow(e, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(e));

    // Over an edit box the cursor is the text beam unless the window chooses.
    ShowWindow(e, SW_SHOW);
    EnableWindow(e, true);
    headless::InjectMouseMove(e, 3, 3);
    PumpAll();
    EXPECT_EQ(headless::CursorIn(w), IDC_IBEAM);
    // The lambda holds prev by reference and hands it the messages it does not answer, so prev is
    // declared before the subclass and outlives it.
    PreviousProc prev;
    ScopedSubclass sub(w, prev, [&](HWND hw, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_SETCURSOR) {
            SetCursor(LoadCursor(IDC_HAND));
            // A nonzero answer means the window has chosen the cursor, so the text beam is not set
            // over it.
            return 1;
        }
        return prev(hw, m, wp, lp);
    });
    // The cursor is chosen again when the pointer moves, so the new procedure needs another move
    // to take effect.
    headless::InjectMouseMove(e, 4, 3);
    PumpAll();
    EXPECT_EQ(headless::CursorIn(w), IDC_HAND);

    // Destroying the window destroys the controls in it too.
    DestroyWindow(w);
    EXPECT_FALSE(IsWindow(e));
}

}  // namespace
