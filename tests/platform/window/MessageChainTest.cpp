/*
 * Checks the order in which messages pass through the procedures stacked on a window, and what
 * happens when one answers, alters or swallows a message. A new procedure sees messages first and
 * reaches the one below through the PreviousProc it was given; the window's own procedure sits at
 * the bottom and ends in DefWindowProc. Tests compare what the upper handler saw with what got
 * through to base_. Injected input has to be pumped before it is checked, whereas SendMessage
 * returns the chain's answer at once.
 */
#include "HeadlessFixture.h"

#include "platform/window/Ime.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"

using namespace qxtest;

namespace {

// Repeats until a call reports nothing handled, so that messages queued by handlers along the way
// are drained too.
void PumpAll() {
    while (PumpMessages() > 0) {
    }
}

// Its members are used by the pushed handler, which is never taken off here. That works because
// TearDown destroys the windows before the fixture object and its members go.
class ChainTest : public HeadlessTest {
protected:
    // A second handler on the chain, shaped like the engine's and the toolkit's: it keeps
    // the wheel to itself, swallows the release of Alt, turns F10 into 1000 and passes
    // everything else on. It notes the input-method strings as it sees them.
    void Subclass(HWND h) {
        // The handler reads prev_ through this when a message arrives, not when the lambda is
        // made, so the assignment must be done before any message is delivered.
        prev_ = SetWindowProc(h, [this](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Recorded before any rewriting, so sub_ keeps the original wParam: VK_F10 here where
            // base_ gets 1000.
            sub_.push_back({m, w, l});
            if (m == WM_MOUSEWHEEL) return 0;
            if (m == WM_SYSKEYUP && w == VK_MENU) return 0;
            if (m == WM_SYSKEYUP && w == VK_F10) w = 1000;
            // The flags in lParam choose which string to fetch, composition or result. It must be
            // read while this message is being handled, since the next one carries different text.
            if (m == WM_IME_COMPOSITION)
                imeTexts_.push_back(ImmGetCompositionString(hw, l));
            return CallWindowProc(prev_, hw, m, w, l);
        });
        // A fatal assertion in a helper leaves only the helper; the calling test carries on.
        ASSERT_TRUE(prev_);
    }

    // The upper handler's counterpart of BaseSaw. A message found here but not there was swallowed
    // on the way down.
    std::vector<Seen> SubSaw(UINT msg) const {
        std::vector<Seen> out;
        for (const Seen& s : sub_)
            if (s.msg == msg) out.push_back(s);
        return out;
    }

    PreviousProc prev_;
    std::vector<Seen> sub_;
    std::vector<std::u16string> imeTexts_;
};

TEST_F(ChainTest, MouseMessagesCarryClientPointAndButtonsAndWheelStaysWithSubclass) {
    HWND h = MakeWindow();
    Subclass(h);
    headless::InjectMouseMove(h, 10, 20);
    headless::InjectMouseButton(h, headless::Button::Left, true, 10, 20, {.shift = true});
    headless::InjectMouseButton(h, headless::Button::Left, false, 11, 21);
    headless::InjectWheel(h, -WHEEL_DELTA, 5, 6, {.ctrl = true});
    PumpAll();

    // The cursor is asked for before each move and press.
    auto mouse = BaseSaw({WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
    // Move and press bring a WM_SETCURSOR each, the release none: 2 + 2 + 1 = 5.
    ASSERT_EQ(mouse.size(), 5u);
    EXPECT_EQ(mouse[0].msg, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(mouse[0].wParam, h);
    EXPECT_EQ(mouse[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(mouse[1].msg, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(mouse[1].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(mouse[2].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(mouse[3].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(mouse[3].wParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(mouse[4].msg, static_cast<UINT>(WM_LBUTTONUP));
    // The button being released no longer counts as down, and Shift was not passed this time.
    EXPECT_EQ(mouse[4].wParam, 0);
    EXPECT_EQ(mouse[4].lParam, MAKELPARAM(11, 21));

    // The wheel: delta in the high word, keys in the low word, screen point in lParam.
    auto wheel = SubSaw(WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheel[0].wParam), MK_CONTROL);
    // The window stands at (100, 50), so client point (5, 6) becomes screen point (105, 56).
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 105);
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), 56);
    EXPECT_TRUE(BaseSaw({WM_MOUSEWHEEL}).empty());
}

TEST_F(ChainTest, KeysCharactersAndSystemKeysPassThroughTheSubclass) {
    HWND h = MakeWindow();
    Subclass(h);
    headless::InjectKey(h, 'A', true);
    headless::InjectKey(h, 'A', false);
    headless::InjectText(h, u"好");
    headless::InjectKey(h, VK_F10, true);
    headless::InjectKey(h, VK_F10, false);
    headless::InjectKey(h, VK_MENU, true, {.alt = true});
    headless::InjectKey(h, VK_MENU, false, {.alt = true});
    PumpAll();

    struct Want { UINT msg; WPARAM w; };
    // WM_CHAR comes between press and release although both were queued before pumping. F10 is a
    // system key even without Alt.
    const std::vector<Want> want = {
        {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}, {WM_CHAR, u'好'},
        {WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, 1000},  // F10 rewritten by the subclass
        {WM_SYSKEYDOWN, VK_MENU},                      // the Alt release never arrives
    };
    auto got = BaseSaw({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP});
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].msg, want[i].msg) << i;
        EXPECT_EQ(got[i].wParam, want[i].w) << i;
    }
    // The upper handler saw both releases, F10 and Alt; only the first was passed down.
    EXPECT_EQ(SubSaw(WM_SYSKEYUP).size(), 2u);
}

TEST_F(ChainTest, CompositionAndResultReachBothHandlersAndResultTypesCharacters) {
    HWND h = MakeWindow();
    Subclass(h);
    headless::InjectComposition(h, u"ni");
    headless::InjectComposition(h, u"nih");
    PumpAll();
    headless::InjectResult(h, u"你好\U0001F600");
    PumpAll();

    auto ime = BaseSaw({WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION});
    // One start covers both compositions; the result message comes before the end.
    ASSERT_EQ(ime.size(), 5u);
    EXPECT_EQ(ime[0].msg, static_cast<UINT>(WM_IME_STARTCOMPOSITION));
    EXPECT_EQ(ime[1].lParam, GCS_COMPSTR | GCS_CURSORPOS);
    EXPECT_EQ(ime[2].lParam, GCS_COMPSTR | GCS_CURSORPOS);
    EXPECT_EQ(ime[3].lParam, GCS_RESULTSTR);
    EXPECT_EQ(ime[4].msg, static_cast<UINT>(WM_IME_ENDCOMPOSITION));
    // Each message's own text, even though all were queued before the first was handled.
    EXPECT_EQ(imeTexts_, (std::vector<std::u16string>{u"ni", u"nih", u"你好\U0001F600"}));

    // The result becomes one WM_CHAR per UTF-16 unit (a surrogate pair gives two).
    std::u16string typed;
    // Two characters plus a surrogate pair make four WM_CHAR messages, joined here unit by unit.
    for (const Seen& s : BaseSaw({WM_CHAR})) typed += static_cast<char16_t>(s.wParam);
    EXPECT_EQ(typed, u"你好\U0001F600");
}

TEST_F(ChainTest, SubclassesComeOffInAnyOrder) {
    HWND h = MakeWindow();
    std::string trail;
    PreviousProc p1, p2;
    ScopedSubclass s1(h, p1, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) trail += "1";
        return CallWindowProc(p1, hw, m, w, l);
    });
    ScopedSubclass s2(h, p2, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) trail += "2";
        // A PreviousProc can be called directly as well as through CallWindowProc.
        return p2(hw, m, w, l);
    });
    SendMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(trail, "21");
    EXPECT_EQ(BaseSaw({WM_USER}).size(), 1u);

    // The second handler was pushed on top of this one, so its p2 led here. After the removal p2
    // must lead on to the window's own procedure, which the trail "2" and the base count of 2
    // confirm.
    ASSERT_TRUE(RestoreWindowProc(p1));  // the lower one first
    // Restoring twice just returns false, which the ScopedSubclass destructors rely on when they
    // restore again at the end of the scope.
    EXPECT_FALSE(RestoreWindowProc(p1));
    trail.clear();
    SendMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(trail, "2");
    EXPECT_EQ(BaseSaw({WM_USER}).size(), 2u);

    ASSERT_TRUE(RestoreWindowProc(p2));
    trail.clear();
    SendMessage(h, WM_USER, 0, 0);
    EXPECT_EQ(trail, "");
    EXPECT_EQ(BaseSaw({WM_USER}).size(), 3u);
}

TEST_F(ChainTest, SendAnswersFromTheChainAndCloseDestroysByDefault) {
    HWND h = MakeWindow();
    PreviousProc prev;
    ScopedSubclass sub(h, prev, [&](HWND hw, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Answers without calling prev, so the sender gets 21 * 2 = 42 and the window's own
        // procedure sees nothing.
        if (m == WM_USER + 1) return w * 2;
        return prev(hw, m, w, l);
    });
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 21, 0), 42);
    EXPECT_EQ(SendMessage(h, WM_USER + 2, 21, 0), 0);  // DefWindowProc

    // No handler here deals with WM_CLOSE, so it falls through to DefWindowProc, which destroys
    // the window.
    headless::InjectClose(h);
    PumpAll();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(BaseSaw({WM_CLOSE}).size(), 1u);
    EXPECT_EQ(BaseSaw({WM_DESTROY}).size(), 1u);
    // The handler would have answered 42; 0 shows that a destroyed window's chain is no longer
    // called. Posting and pushing a procedure are refused as well.
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 21, 0), 0);
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
    EXPECT_FALSE(SetWindowProc(h, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }));
}

}  // namespace
