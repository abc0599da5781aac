// Runs only with a display (under Xvfb in the test run).
#include "platform/window/Backend.h"
#include "platform/window/Controls.h"
#include "platform/window/GtkTesting.h"
#include "platform/window/Ime.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowProc.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"

#include <functional>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <gtest/gtest.h>
#include <vector>

using namespace platform::window;

// GTK, GLib and D-Bus keep allocations for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
           "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libfontconfig.so\n";
}

namespace {

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) return false;
    // Input sent through the display reaches core-event windows only.
    setenv("GDK_CORE_DEVICE_EVENTS", "1", 0);
    return true;
}

// 64 x 48: four quadrants of different colours.
std::vector<uint32_t> Quadrants(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = x < w / 2 ? (y < h / 2 ? 0xFF0000u : 0x00FF00u)
                                                           : (y < h / 2 ? 0x0000FFu : 0xFFFF00u);
    return px;
}

// A window without a caption at (x, y), 64 x 48 unless told, with `proc` as its procedure if given.
HWND PlainWindow(const char16_t* title, int x, int y, int width = 64, int height = 48,
                 decltype(CreateParams::proc) proc = {}) {
    CreateParams p;
    p.title = title;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.style.caption = false;
    p.style.remote = false;
    if (proc) p.proc = std::move(proc);
    return CreateWindow(p);
}

// A wait for messages or input on the program's own descriptors blocks until one of them has
// input: it does not come back again and again at once (the frame loops would spin a core).
TEST(GtkWindow, WaitForInputBlocksUntilADescriptorIsReady) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    PumpMessages();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        written = true;
        ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
    });
    int wakes = 0;
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 0) == 1) break;
        WaitMessageOrInput(10000, {pipeFds[0]});
        PumpMessages();
        ++wakes;
    }
    EXPECT_TRUE(written);
    writer.join();
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_LE(wakes, 5) << "the wait came back without input";
}

TEST(GtkWindow, PresentedFrameIsShownAndStretched) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    HWND h = PlainWindow(u"present test", 0, 0);
    ASSERT_NE(h, 0);
    ShowWindow(h, SW_SHOW);
    const auto px = Quadrants(64, 48);
    ASSERT_TRUE(PresentFrame(h, {64, 48, 64 * 4, px.data()}));
    Frame shown;
    ASSERT_TRUE(ReadBackFrame(h, &shown));
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 48);
    EXPECT_EQ(shown.pixels, px);  // same size: exact
    // The same picture again is counted as shown and drawn, without drawing it again.
    const unsigned long long presents = gtktest::PresentCount(h);
    const uint32_t changed = LastPictureChangeTime();
    ASSERT_TRUE(PresentFrame(h, {64, 48, 64 * 4, px.data()}));
    EXPECT_EQ(gtktest::PresentCount(h), presents + 1);
    EXPECT_EQ(LastPictureChangeTime(), changed);
    ASSERT_TRUE(ReadBackFrame(h, &shown));
    EXPECT_EQ(shown.pixels, px);

    // A larger client area stretches the frame.
    MoveWindow(h, 0, 0, 128, 96);
    for (int tries = 0; tries < 50 && shown.width != 128; ++tries) {
        WaitMessage(20);
        PumpMessages();
        PresentFrame(h, {64, 48, 64 * 4, px.data()});
        ASSERT_TRUE(ReadBackFrame(h, &shown));
    }
    ASSERT_EQ(shown.width, 128);
    ASSERT_EQ(shown.height, 96);
    EXPECT_EQ(shown.At(10, 10), 0xFF0000u);
    EXPECT_EQ(shown.At(117, 10), 0x0000FFu);
    EXPECT_EQ(shown.At(10, 85), 0x00FF00u);
    EXPECT_EQ(shown.At(117, 85), 0xFFFF00u);

    DestroyWindow(h);
    EXPECT_FALSE(IsWindow(h));
}

// A window drawn only by presents is mapped with its first frame: the display never shows its
// client area empty (black) while the program is still making that frame.
TEST(GtkWindow, WindowShownWithFirstFrameIsMappedWithIt) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    CreateParams p;
    p.title = u"first frame";
    p.x = 0;
    p.y = 0;
    p.width = 64;
    p.height = 48;
    p.style.caption = false;
    p.style.remote = false;
    p.style.showWithFirstFrame = true;
    HWND h = CreateWindow(p);
    ASSERT_NE(h, 0);
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    PumpMessages();
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(gtktest::Mapped(h)) << "mapped before its first frame";
    const auto px = Quadrants(64, 48);
    ASSERT_TRUE(PresentFrame(h, {64, 48, 64 * 4, px.data()}));
    EXPECT_TRUE(gtktest::Mapped(h));
    Frame shown;
    ASSERT_TRUE(ReadBackScreen(h, &shown));
    ASSERT_EQ(shown.width, 64);
    ASSERT_EQ(shown.height, 48);
    EXPECT_EQ(shown.pixels, px);
    DestroyWindow(h);
}

// A program's move and resize in one: GTK moves the window at once and resizes it in its next
// layout pass, so the display first reports the new place with the old size. The window's
// rectangle never goes back to that size on the way (a release read it and shrank the window).
TEST(GtkWindow, AMoveAndResizeNeverReportsTheOldSize) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    HWND h = PlainWindow(u"resize test", 10, 10);
    ASSERT_NE(h, 0);
    ShowWindow(h, SW_SHOW);
    for (int i = 0; i < 20; ++i) {
        gtktest::SyncDisplay();
        PumpMessages();
    }
    std::vector<RECT> seen;
    MoveWindow(h, 200, 150, 128, 96);
    RECT r{};
    for (int tries = 0; tries < 100 && (r.right - r.left != 128 || seen.size() < 20); ++tries) {
        gtktest::SyncDisplay();
        PumpMessages();
        GetWindowRect(h, &r);
        seen.push_back(r);
    }
    for (const RECT& s : seen) {
        EXPECT_EQ(s.right - s.left, 128);
        EXPECT_EQ(s.bottom - s.top, 96);
    }
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    DestroyWindow(h);
}

}  // namespace

namespace {

struct GtkSeen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string text;
};

TEST(GtkWindow, DisplayInputArrivesAsMessages) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    std::vector<GtkSeen> seen;
    HWND h = PlainWindow(u"input test", 20, 20, 80, 60, [&seen](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        switch (m) {
        case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR:
        case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN:
        case WM_IME_STARTCOMPOSITION: case WM_IME_ENDCOMPOSITION:
            seen.push_back({m, w, l, {}});
            break;
        case WM_IME_COMPOSITION:
            seen.push_back({m, w, l, ImmGetCompositionString(h, l)});
            break;
        default:
            break;
        }
        return DefWindowProc(h, m, w, l);
    });
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    auto settle = [&seen](size_t atLeast) {
        for (int i = 0; i < 100 && seen.size() < atLeast; ++i) {
            WaitMessage(10);
            PumpMessages();
        }
        for (int i = 0; i < 5; ++i) {  // and whatever follows at once
            WaitMessage(5);
            PumpMessages();
        }
    };
    // Wait for the window to be on the screen.
    const uint32_t black[1] = {0};
    PresentFrame(h, {1, 1, 4, black});
    Frame f;
    ASSERT_TRUE(ReadBackFrame(h, &f));

    ASSERT_TRUE(gtktest::SendKey(h, 'a', true));
    ASSERT_TRUE(gtktest::SendKey(h, 'a', false));
    ASSERT_TRUE(gtktest::SendKey(h, 0xff0d, true));  // Return
    ASSERT_TRUE(gtktest::SendKey(h, 0xff0d, false));
    ASSERT_TRUE(gtktest::SendKey(h, 0xffc7, true));  // F10
    ASSERT_TRUE(gtktest::SendKey(h, 0xffc7, false));
    settle(7);
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const GtkSeen& s : seen) keys.emplace_back(s.msg, s.wParam);
    const std::vector<std::pair<UINT, WPARAM>> want = {
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'},
        {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYUP, VK_RETURN},
        {WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}};
    EXPECT_EQ(keys, want);

    // A click goes where the pointer is: other programs' windows on the same display may
    // cover ours, so bring it forward and try again when the click went elsewhere.
    seen.clear();
    for (int attempt = 0; attempt < 10 && seen.size() < 2; ++attempt) {
        seen.clear();
        SetForegroundWindow(h);
        settle(0);
        ASSERT_TRUE(gtktest::SendButton(h, 10, 12, 1, true));
        ASSERT_TRUE(gtktest::SendButton(h, 10, 12, 1, false));
        settle(2);
    }
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(seen[0].lParam, MAKELPARAM(10, 12));
    EXPECT_EQ(seen[1].msg, static_cast<UINT>(WM_LBUTTONUP));

    // The input method's composition: GTK's own method takes Ctrl+Shift+U, hex digits and
    // a space as one character, composing on the way.
    seen.clear();
    gtktest::SendKey(h, 0xffe3, true);                // Control_L
    gtktest::SendKey(h, 0xffe1, true, false, true);   // Shift_L
    gtktest::SendKey(h, 'U', true, true, true);
    gtktest::SendKey(h, 'U', false, true, true);
    gtktest::SendKey(h, 0xffe1, false, true, true);
    gtktest::SendKey(h, 0xffe3, false, false, true);
    for (unsigned k : {'4', 'f', '6', '0', ' '}) {
        gtktest::SendKey(h, k, true);
        gtktest::SendKey(h, k, false);
    }
    settle(20);
    std::vector<std::u16string> compositions;
    std::u16string result, typed;
    bool started = false, ended = false;
    for (const GtkSeen& s : seen) {
        if (s.msg == WM_IME_STARTCOMPOSITION) started = true;
        if (s.msg == WM_IME_ENDCOMPOSITION) ended = true;
        if (s.msg == WM_IME_COMPOSITION && (s.lParam & GCS_COMPSTR)) compositions.push_back(s.text);
        if (s.msg == WM_IME_COMPOSITION && (s.lParam & GCS_RESULTSTR)) result = s.text;
        if (s.msg == WM_CHAR) typed += static_cast<char16_t>(s.wParam);
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(ended);
    ASSERT_FALSE(compositions.empty());
    EXPECT_EQ(compositions.back().back(), u'0');
    EXPECT_EQ(result, u"你");
    EXPECT_EQ(typed, u"你");

    DestroyWindow(h);
}

}  // namespace

namespace {

TEST(GtkWindow, EditControlTypesAndNotifies) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    std::vector<std::pair<int, int>> commands;  // (id, code)
    CreateParams p;
    p.title = u"controls test";
    p.width = 200;
    p.height = 100;
    p.style.caption = false;
    p.style.remote = false;
    p.style.keyPreview = true;
    std::vector<WPARAM> previewKeys;
    p.proc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND) commands.emplace_back(LOWORD(w), HIWORD(w));
        if (m == WM_KEYDOWN) previewKeys.push_back(w);
        return DefWindowProc(h, m, w, l);
    };
    HWND h = CreateWindow(p);
    ControlParams cp;
    cp.kind = ControlKind::Edit;
    cp.parent = h;
    cp.id = 4;
    cp.x = 10;
    cp.y = 10;
    cp.width = 112;
    cp.height = 24;
    cp.maxLength = 3;
    cp.textColor = 0xFFFFFF;
    cp.backColor = 0x000000;
    HWND edit = CreateControl(cp);
    ASSERT_NE(edit, 0);
    ShowWindow(h, SW_SHOW);
    const uint32_t black[1] = {0};
    PresentFrame(h, {1, 1, 4, black});
    Frame f;
    ASSERT_TRUE(ReadBackFrame(h, &f));  // on the screen
    SetFocus(edit);
    for (unsigned k : {'x', 'y', 'z', 'w'}) {
        gtktest::SendKey(h, k, true);
        gtktest::SendKey(h, k, false);
    }
    for (int i = 0; i < 100 && GetWindowText(edit).size() < 3; ++i) {
        WaitMessage(10);
        PumpMessages();
    }
    PumpMessages();
    EXPECT_EQ(GetWindowText(edit), u"xyz");  // the fourth is over the limit
    EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{4, EN_CHANGE}, {4, EN_CHANGE}, {4, EN_CHANGE}}));
    EXPECT_EQ(previewKeys, (std::vector<WPARAM>{'X', 'Y', 'Z', 'W'}));

    commands.clear();
    SetWindowText(edit, u"ab");
    PumpMessages();
    EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{4, EN_CHANGE}}));
    EXPECT_EQ(GetWindowText(edit), u"ab");
    DestroyWindow(h);
    EXPECT_FALSE(IsWindow(edit));
}

}  // namespace

namespace {

// The pointer going out of the window is reported once it is outside; passing over one of the
// window's own controls is no leave. Other programs on the display may move the pointer too, so
// each step waits for what it caused rather than counting everything.
TEST(GtkWindow, PointerLeavingTheWindowIsReportedButNotOverItsControls) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    std::vector<UINT> seen;
    HWND h = PlainWindow(u"leave test", 40, 40, 160, 100, [&seen](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_MOUSEMOVE || m == WM_MOUSELEAVE) seen.push_back(m);
        return DefWindowProc(h, m, w, l);
    });
    ControlParams cp;
    cp.kind = ControlKind::Edit;
    cp.parent = h;
    cp.id = 5;
    cp.x = 80;
    cp.y = 60;
    cp.width = 70;
    cp.height = 24;
    ASSERT_NE(CreateControl(cp), 0);
    ShowWindow(h, SW_SHOW);
    const uint32_t black[1] = {0};
    PresentFrame(h, {1, 1, 4, black});
    Frame f;
    ASSERT_TRUE(ReadBackFrame(h, &f));
    const auto count = [&seen](UINT m) { return std::count(seen.begin(), seen.end(), m); };
    // Moves the pointer to client (x, y) until `m` arrives (another window may cover ours).
    const auto moveUntil = [&](int x, int y, UINT m) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            seen.clear();
            SetForegroundWindow(h);
            if (!gtktest::MovePointer(h, x, y)) return false;
            for (int i = 0; i < 50 && count(m) == 0; ++i) {
                gtktest::SyncDisplay();
                WaitMessage(10);
                PumpMessages();
            }
            if (count(m) > 0) return true;
        }
        return false;
    };
    ASSERT_TRUE(moveUntil(20, 20, WM_MOUSEMOVE));
    // Over the edit box (inside the window): no leave comes, as long as nobody else took the
    // pointer away meanwhile.
    seen.clear();
    ASSERT_TRUE(gtktest::MovePointer(h, 100, 70));
    for (int i = 0; i < 20; ++i) {
        gtktest::SyncDisplay();
        WaitMessage(5);
        PumpMessages();
    }
    int px = 0, py = 0;
    ASSERT_TRUE(gtktest::PointerAt(h, &px, &py));
    if (px == 100 && py == 70) {
        EXPECT_EQ(count(WM_MOUSELEAVE), 0);
    }
    // Out of the window to its left: a leave.
    ASSERT_TRUE(moveUntil(20, 20, WM_MOUSEMOVE));
    seen.clear();
    EXPECT_TRUE(moveUntil(-30, 20, WM_MOUSELEAVE));
    // Back in: moves again.
    EXPECT_TRUE(moveUntil(30, 30, WM_MOUSEMOVE));
    DestroyWindow(h);
}

// GTK holds the display's events from a frame's start to its end, which waits for the frame's
// time. A press that comes meanwhile is taken in by its sync all the same, not by the next one:
// a press and its release taken in together look like no click at all to a program that reads
// the button once a frame.
TEST(GtkWindow, ASyncTakesInInputThatCameDuringAFrame) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    std::vector<UINT> seen;
    HWND h = PlainWindow(u"frame input test", 30, 30, 160, 100, [&seen](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_LBUTTONUP) seen.push_back(m);
        return DefWindowProc(h, m, w, l);
    });
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    const uint32_t black[1] = {0}, white[1] = {0xFFFFFF};
    Frame f;
    ASSERT_TRUE(PresentFrame(h, {1, 1, 4, black}));
    ASSERT_TRUE(ReadBackFrame(h, &f));
    gtktest::SyncDisplay();
    PumpMessages();
    const auto count = [&seen](UINT m) { return std::count(seen.begin(), seen.end(), m); };
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const int x = 10 + (round % 5) * 30, y = 20 + (round / 5) * 40;  // never a double click
        // A frame drawn just now, so that the next one waits for its time; the next begun.
        ASSERT_TRUE(PresentFrame(h, {1, 1, 4, round % 2 ? black : white}));
        ASSERT_TRUE(ReadBackFrame(h, &f));
        seen.clear();
        ASSERT_TRUE(PresentFrame(h, {1, 1, 4, round % 2 ? white : black}));
        ASSERT_TRUE(gtktest::BeginFrame(h));
        ASSERT_TRUE(gtktest::SendButton(h, x, y, 1, true));
        gtktest::SyncDisplay();
        PumpMessages();
        EXPECT_EQ(count(WM_LBUTTONDOWN) + count(WM_LBUTTONDBLCLK), 1) << "the press was not taken in by its sync";
        EXPECT_EQ(count(WM_LBUTTONUP), 0);
        ASSERT_TRUE(gtktest::SendButton(h, x, y, 1, false));
        gtktest::SyncDisplay();
        PumpMessages();
        EXPECT_EQ(count(WM_LBUTTONUP), 1);
    }
    DestroyWindow(h);
}

// A window that covered the resting pointer goes away: the window under it hears of the pointer
// where it rests (as a move), though the pointer never moved, and no longer takes it for where
// it was before the cover came.
TEST(GtkWindow, UncoveredWindowHearsWhereThePointerRests) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    ASSERT_TRUE(SelectBackend(BackendKind::Gtk));
    std::vector<std::pair<int, int>> moves;
    HWND h = PlainWindow(u"under", 40, 40, 200, 120, [&moves](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_MOUSEMOVE) moves.emplace_back(static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l)));
        return DefWindowProc(h, m, w, l);
    });
    ShowWindow(h, SW_SHOW);
    const uint32_t black[1] = {0};
    PresentFrame(h, {1, 1, 4, black});
    Frame f;
    ASSERT_TRUE(ReadBackFrame(h, &f));
    const auto pump = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            gtktest::SyncDisplay();
            WaitMessage(10);
            PumpMessages();
        }
        return done();
    };
    ASSERT_TRUE(gtktest::MovePointer(h, 30, 40));
    ASSERT_TRUE(pump([&] { return !moves.empty() && moves.back() == std::make_pair(30, 40); }));
    // A window over the pointer, then gone; the pointer stays where it was.
    bool coverMoved = false;
    HWND cover = PlainWindow(u"cover", 40, 40, 200, 120, [&coverMoved](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_MOUSEMOVE && LOWORD(l) == 120 && HIWORD(l) == 90) coverMoved = true;
        return DefWindowProc(h, m, w, l);
    });
    ShowWindow(cover, SW_SHOW);
    PresentFrame(cover, {1, 1, 4, black});
    ASSERT_TRUE(ReadBackFrame(cover, &f));
    ASSERT_TRUE(gtktest::MovePointer(cover, 120, 90));  // the cover hears this move, the window under it not
    ASSERT_TRUE(pump([&] { return coverMoved; }));
    moves.clear();
    DestroyWindow(cover);
    EXPECT_TRUE(pump([&] { return !moves.empty(); })) << "no move after the cover went";
    if (!moves.empty()) {
        EXPECT_EQ(moves.back(), std::make_pair(120, 90));
    }
    DestroyWindow(h);
}

}  // namespace
