/*
 * Exercises the window services on the headless platform, from show states and geometry through
 * message boxes and cursors to presented frames. A typical test calls the public function, then
 * checks the outcome through a getter, through the messages that reached the window (BaseSaw), or
 * through a headless:: probe that tells what a user would have seen. Injected mouse moves take
 * effect when PumpMessages runs, so the cursor checks pump first. Messages recorded by the fixture
 * add up over a test, so later counts include earlier steps.
 */
#include "HeadlessFixture.h"

#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/window/Ime.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Messages.h"
#include "platform/window/Present.h"
#include "platform/window/SystemMetrics.h"
#include "platform/system/Clock.h"

using namespace qxtest;

namespace {

using ServicesTest = HeadlessTest;

TEST_F(ServicesTest, ShowMinimiseRestoreAndMaximiseReportSizes) {
    HWND h = MakeWindow(u"w", 200, 100);
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded,
    // so the first show gives false.
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(BaseSaw({WM_GETMINMAXINFO}).size(), 1u);  // asked when first shown

    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);  // how a running copy is brought back
    EXPECT_FALSE(IsIconic(h));
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    RECT r;
    ASSERT_TRUE(GetWindowRect(h, &r));
    EXPECT_EQ(r, GetWorkArea());
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    ASSERT_TRUE(GetWindowRect(h, &r));
    // The normal rectangle survives both minimising and maximising: origin (100, 50) plus 200 x
    // 100 gives right 300 and bottom 150.
    EXPECT_EQ(r, (RECT{100, 50, 300, 150}));

    // Four entries for the whole sequence: the first plain show sends no WM_SIZE, and minimising
    // reports the normal 200 x 100 rather than zero.
    std::vector<std::pair<WPARAM, LPARAM>> sizes;
    for (const Seen& s : BaseSaw({WM_SIZE})) sizes.emplace_back(s.wParam, s.lParam);
    const RECT wa = GetWorkArea();
    const std::vector<std::pair<WPARAM, LPARAM>> want = {
        {SIZE_MINIMIZED, MAKELPARAM(200, 100)}, {SIZE_RESTORED, MAKELPARAM(200, 100)},
        {SIZE_MAXIMIZED, MAKELPARAM(wa.Width(), wa.Height())}, {SIZE_RESTORED, MAKELPARAM(200, 100)}};
    EXPECT_EQ(sizes, want);
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(ServicesTest, SizeLimitsFromTheWindowBoundMaximising) {
    HWND h = MakeWindow();
    PreviousProc prev;
    ScopedSubclass sub(h, prev, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The limits are written into the structure that l points to. Returning without calling
        // prev keeps the default handling from filling in its own values afterwards, and ptMaxSize
        // then replaces the work area as the maximised size.
        if (m == WM_GETMINMAXINFO) {
            auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
            mmi->ptMaxSize = {800, 600};
            mmi->ptMinTrackSize = {320, 240};
            return 0;
        }
        return prev(hw, m, w, l);
    });
    ShowWindow(h, SW_SHOWMAXIMIZED);
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r, (RECT{0, 0, 800, 600}));
}

TEST_F(ServicesTest, GeometryAndCoordinates) {
    HWND h = MakeWindow(u"w", 200, 100);
    POINT p{3, 4};
    // The client area starts at the window's own corner, with no frame between them, so (3, 4)
    // becomes (100 + 3, 50 + 4).
    ASSERT_TRUE(ClientToScreen(h, &p));
    EXPECT_EQ(p, (POINT{103, 54}));
    ASSERT_TRUE(ScreenToClient(h, &p));
    EXPECT_EQ(p, (POINT{3, 4}));

    // The last two arguments are width and height, not the far corner: 10 + 300 gives right 310,
    // and 20 + 200 gives bottom 220.
    ASSERT_TRUE(MoveWindow(h, 10, 20, 300, 200));
    RECT r;
    GetClientRect(h, &r);
    EXPECT_EQ(r, (RECT{0, 0, 300, 200}));
    GetWindowRect(h, &r);
    EXPECT_EQ(r, (RECT{10, 20, 310, 220}));
    auto sizes = BaseSaw({WM_SIZE});
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(300, 200));
    MoveWindow(h, 40, 20, 300, 200);  // a move alone sends no WM_SIZE
    EXPECT_EQ(BaseSaw({WM_SIZE}).size(), 1u);
    EXPECT_EQ(BaseSaw({WM_MOVE}).size(), 2u);

    // A default position centres the window on the work area.
    CreateParams cp;
    cp.width = 100;
    cp.height = 50;
    cp.style.remote = false;
    HWND c = CreateWindow(cp);
    // This window was not made by MakeWindow, so it is entered in the fixture's list by hand.
    windows_.push_back(c);
    GetWindowRect(c, &r);
    const RECT wa = GetWorkArea();
    EXPECT_EQ(r.left, wa.left + (wa.Width() - 100) / 2);
    EXPECT_EQ(r.top, wa.top + (wa.Height() - 50) / 2);
}

TEST_F(ServicesTest, ScreenMetricsFollowTheScreen) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    // The work area is given separately from the screen size, here 40 rows shorter, and both must
    // be reported as set.
    headless::SetScreen(1024, 768, {0, 0, 1024, 728});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetWorkArea(), (RECT{0, 0, 1024, 728}));
    // An index the function does not know gives 0 instead of failing.
    EXPECT_EQ(GetSystemMetrics(12345), 0);
}

TEST_F(ServicesTest, FindWindowByExactCaption) {
    HWND a = MakeWindow(u" Wendrel");
    HWND b = MakeWindow(u"大厅");
    EXPECT_EQ(FindWindow(u" Wendrel"), a);
    EXPECT_EQ(FindWindow(u"大厅"), b);
    // The whole caption must match, leading space included, so the same word without the space
    // finds nothing.
    EXPECT_EQ(FindWindow(u"Wendrel"), 0);
    SetWindowText(b, u" Wendrel 2");
    EXPECT_EQ(GetWindowText(b), u" Wendrel 2");
    EXPECT_EQ(FindWindow(u"大厅"), 0);
    DestroyWindow(a);
    EXPECT_EQ(FindWindow(u" Wendrel"), 0);
}

TEST_F(ServicesTest, MessageBoxesAreRecordedWithScriptedAnswers) {
    HWND h = MakeWindow();
    // One answer is scripted for three boxes. The other two fall back to the first button of their
    // type, which is Yes for MB_YESNO and Retry for MB_RETRYCANCEL.
    headless::ScriptMessageBoxAnswers({IDNO});
    EXPECT_EQ(MessageBox(h, u"确定退出？", u"提示", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(h, u"again", u"提示", MB_YESNO), IDYES);  // script used up: first button
    EXPECT_EQ(MessageBox(0, u"x", u"", MB_RETRYCANCEL), IDRETRY);
    auto boxes = headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, h);
    EXPECT_EQ(boxes[0].text, u"确定退出？");
    EXPECT_EQ(boxes[0].caption, u"提示");
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(boxes[2].owner, 0);
    // Taking the records also empties the list, so a second take shows only boxes opened since.
    EXPECT_TRUE(headless::TakeMessageBoxes().empty());
}

TEST_F(ServicesTest, ClipboardHoldsUtf16Text) {
    // U+1F600 takes two UTF-16 units, a surrogate pair, and both have to come back.
    ASSERT_TRUE(SetClipboardText(u"复制 text\U0001F600"));
    EXPECT_EQ(GetClipboardText(), u"复制 text\U0001F600");
    EmptyClipboard();
    EXPECT_EQ(GetClipboardText(), u"");
}

TEST_F(ServicesTest, CursorFollowsSetCursorShowCountAndWindowDefault) {
    HWND h = MakeWindow();
    EXPECT_EQ(headless::CursorIn(h), LoadCursor(IDC_ARROW));
    headless::InjectMouseMove(h, 5, 5);
    // The move is pumped before SetCursor because handling it sets the window's default cursor,
    // which would otherwise replace the hand.
    PumpMessages();
    SetCursor(LoadCursor(IDC_HAND));
    EXPECT_EQ(headless::CursorIn(h), IDC_HAND);
    // ShowCursor changes a counter and returns its new value; the cursor shows while that is 0 or
    // more. Going to -1 and back to 0 leaves the chosen shape alone, so the hand is still there.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_FALSE(headless::CursorVisibleIn(h));
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_EQ(headless::CursorIn(h), IDC_HAND);
    // The next move asks again; by default the window shows the arrow.
    headless::InjectMouseMove(h, 6, 5);
    PumpMessages();
    EXPECT_EQ(headless::CursorIn(h), IDC_ARROW);
    // A procedure that draws its own cursor answers WM_SETCURSOR itself and hides it.
    PreviousProc prev;
    ScopedSubclass sub(h, prev, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_SETCURSOR) {
            SetCursor(0);
            return 0;
        }
        return prev(hw, m, w, l);
    });
    headless::InjectMouseMove(h, 7, 5);
    PumpMessages();
    EXPECT_FALSE(headless::CursorVisibleIn(h));
    POINT p;
    GetCursorPos(&p);
    // The injected position is in client coordinates while GetCursorPos answers in screen
    // coordinates: (100 + 7, 50 + 5).
    EXPECT_EQ(p, (POINT{107, 55}));

    const uint32_t pixels[4] = {0xFF000000, 0xFFFFFFFF, 0, 0x80FF0000};
    HCURSOR image = CreateCursorFromImage(2, 2, pixels, 1, 1);
    ASSERT_NE(image, 0);
    SetCursor(image);
    EXPECT_EQ(headless::CursorIn(h), image);
    EXPECT_TRUE(DestroyCursor(image));
    // Destroying the cursor in use also clears the current cursor, so no handle to a destroyed
    // image remains set.
    EXPECT_EQ(GetCursor(), 0);
    // A stock cursor cannot be destroyed, and an unknown id loads as 0.
    EXPECT_FALSE(DestroyCursor(LoadCursor(IDC_ARROW)));
    EXPECT_EQ(LoadCursor(1), 0);
}

TEST_F(ServicesTest, PresentedFrameIsStretchedToTheClientArea) {
    HWND h = MakeWindow(u"w", 8, 4);
    Frame shown;
    // Before the first present there is nothing to read back, and the call reports that instead of
    // giving a blank frame.
    EXPECT_FALSE(ReadBackFrame(h, &shown));
    // 4 x 2 pixels with a padded pitch; the alpha byte is ignored.
    const uint32_t buffer[] = {
        0xFF000001, 0x00000002, 0x00000003, 0x00000004, 0xDEADBEEF,
        0x00000005, 0x00000006, 0x00000007, 0x00000008, 0xDEADBEEF,
    };
    // The pitch is in bytes: four pixels plus one padding word make 5 * 4 = 20. The 0xDEADBEEF
    // words would appear in the picture if rows were stepped by width instead.
    ASSERT_TRUE(PresentFrame(h, {4, 2, 5 * 4, buffer}));
    ASSERT_TRUE(ReadBackFrame(h, &shown));
    ASSERT_EQ(shown.width, 8);
    ASSERT_EQ(shown.height, 4);
    EXPECT_EQ(shown.At(0, 0), 1u);
    EXPECT_EQ(shown.At(1, 1), 1u);
    EXPECT_EQ(shown.At(7, 0), 4u);
    // The picture doubles in both directions, so (2, 3) comes from source pixel (1, 1), which is
    // 6, and (7, 0) from (3, 0), which is 4.
    EXPECT_EQ(shown.At(2, 3), 6u);
    EXPECT_EQ(shown.At(7, 3), 8u);
    // Four pixels need 16 bytes to a row, so a pitch of 8 is refused.
    EXPECT_FALSE(PresentFrame(h, {4, 2, 8, buffer}));  // pitch shorter than a row
}

// A present of the very picture the window shows is not handed over again and leaves the time
// of the last change; another pixel (the alpha byte too), another size or another window's first
// frame is a change.
TEST_F(ServicesTest, OnlyAPresentThatChangesThePictureCountsAsAChange) {
    platform::sys::TestClock clock(5000);
    HWND h = MakeWindow(u"w", 4, 2);
    HWND other = MakeWindow(u"other", 4, 2);
    uint32_t buffer[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const FrameView view{4, 2, 4 * 4, buffer};
    ASSERT_TRUE(PresentFrame(h, view));
    EXPECT_EQ(LastPictureChangeTime(), 5000u);
    // The cases depend on their order: buffer keeps the earlier edits, and a row is compared with
    // what its window last showed. The 2 x 2 frames keep the 16-byte pitch and so read words 0, 1,
    // 4 and 5 of the same buffer.
    const struct {
        const char* what;
        size_t pixel;
        uint32_t value;
        FrameView frame;
        HWND window;
        bool change;
    } cases[] = {
        {"the same picture", 0, 1, view, h, false},
        {"the last pixel", 7, 9, view, h, true},
        {"the same again", 7, 9, view, h, false},
        {"an alpha byte", 3, 0xFF000004u, view, h, true},
        {"another size", 0, 1, FrameView{2, 2, 4 * 4, buffer}, h, true},
        {"another window's first frame", 0, 1, FrameView{2, 2, 4 * 4, buffer}, other, true},
        {"its second", 0, 1, FrameView{2, 2, 4 * 4, buffer}, other, false},
    };
    for (const auto& c : cases) {
        // Time moves before every present, so the change time can equal the current time only if
        // this very present set it.
        clock.Advance(10);
        buffer[c.pixel] = c.value;
        ASSERT_TRUE(PresentFrame(c.window, c.frame)) << c.what;
        EXPECT_EQ(LastPictureChangeTime() == platform::sys::timeGetTime(), c.change) << c.what;
    }
    Frame shown;
    ASSERT_TRUE(ReadBackFrame(h, &shown));
    EXPECT_EQ(shown.At(0, 0), 1u);
}

// A window drawn only by presents is shown on the display with its first frame, never as an
// empty client area: a show (or a raise) before that frame marks it visible and waits, and the
// frame brings the show with the activation it asked for. Other windows show at once.
TEST_F(ServicesTest, WindowShownWithFirstFrameWaitsForIt) {
    const uint32_t pixel = 0x336699;
    const FrameView frame{1, 1, 4, &pixel};
    const struct {
        const char* what;
        bool withFirstFrame;
        int command;
        bool raised;      // SetForegroundWindow before the frame
        bool onDisplay;   // before the frame
        bool activated;   // once the frame has come
    } cases[] = {
        {"a plain window", false, SW_SHOW, false, true, true},
        {"shown and activated", true, SW_SHOW, false, false, true},
        {"shown without activation", true, SW_SHOWNOACTIVATE, false, false, false},
        {"raised while it waits", true, SW_SHOWNOACTIVATE, true, false, true},
    };
    for (const auto& c : cases) {
        CreateParams p;
        p.title = u"w";
        p.style.remote = false;
        p.style.showWithFirstFrame = c.withFirstFrame;
        const HWND h = CreateWindow(p);
        windows_.push_back(h);
        ShowWindow(h, c.command);
        // Raising a waiting window turns its show without activation into one with activation, but
        // the activation still waits for the frame.
        if (c.raised) SetForegroundWindow(h);
        EXPECT_TRUE(IsWindowVisible(h)) << c.what;
        EXPECT_EQ(headless::ShownOnDisplay(h), c.onDisplay) << c.what;
        // A window still waiting must not be in the foreground, or input would go to something the
        // user cannot see.
        if (!c.onDisplay) {
            EXPECT_NE(GetForegroundWindow(), h) << c.what;
        }
        ASSERT_TRUE(PresentFrame(h, frame)) << c.what;
        EXPECT_TRUE(headless::ShownOnDisplay(h)) << c.what;
        EXPECT_EQ(GetForegroundWindow() == h, c.activated) << c.what;
        // Hidden and shown again, it has a frame to show at once.
        ShowWindow(h, SW_HIDE);
        EXPECT_FALSE(headless::ShownOnDisplay(h)) << c.what;
        ShowWindow(h, SW_SHOW);
        EXPECT_TRUE(headless::ShownOnDisplay(h)) << c.what;
        ShowWindow(h, SW_HIDE);
    }
    // Hidden before its first frame, the frame does not show it.
    CreateParams p;
    p.style.remote = false;
    p.style.showWithFirstFrame = true;
    const HWND h = CreateWindow(p);
    windows_.push_back(h);
    ShowWindow(h, SW_SHOW);
    ShowWindow(h, SW_HIDE);
    // Hiding withdraws the waiting show altogether. The present itself still succeeds, but both
    // the display and the visible state stay off.
    ASSERT_TRUE(PresentFrame(h, frame));
    EXPECT_FALSE(headless::ShownOnDisplay(h));
    EXPECT_FALSE(IsWindowVisible(h));
}

TEST_F(ServicesTest, CaptionDragFlashRegionAndInputMethodPosition) {
    HWND h = MakeWindow();
    // Pressing the button on HTCAPTION is how a window without a system caption asks to be
    // dragged; the headless platform counts the request.
    SendMessage(h, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    EXPECT_EQ(headless::MoveDragCount(h), 1);
    FlashWindow(h, true);
    FlashWindow(h, false);
    // Only the call with true counts as a flash; the one with false does not add to it.
    EXPECT_EQ(headless::FlashCount(h), 1);

    Region got;
    EXPECT_FALSE(GetWindowRgn(h, &got));
    const Region shape = Region::RoundRect(0, 0, 200, 100, 25, 25);
    ASSERT_TRUE(SetWindowRgn(h, &shape, true));
    ASSERT_TRUE(GetWindowRgn(h, &got));
    EXPECT_FALSE(got.Contains(0, 0));
    EXPECT_TRUE(got.Contains(100, 50));
    // A null region takes the shape away, after which GetWindowRgn fails again as it did before
    // any region was set.
    SetWindowRgn(h, nullptr, true);
    EXPECT_FALSE(GetWindowRgn(h, &got));

    ImmSetCompositionPos(h, 40, 12);
    EXPECT_EQ(ImmGetCompositionPos(h), (POINT{40, 12}));
    EXPECT_TRUE(ImmIsEnabled(h));
    ImmEnable(h, false);
    EXPECT_FALSE(ImmIsEnabled(h));
}

}  // namespace
