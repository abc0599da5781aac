/*
 * Checks how raw key, mouse and activation input turns into window messages. The first two tests
 * call the translator's functions directly, with no window. The others inject events into headless
 * windows: key state and the foreground window can be read straight after the injection, while
 * message checks wait for PumpMessages and then look at what the windows' own procedures left in
 * base_. That record is shared by the windows of a test and holds no window handle, so order and
 * wParam have to tell them apart.
 */
#include "HeadlessFixture.h"

#include "platform/window/InputTranslator.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"

using namespace qxtest;

namespace {

using InputTest = HeadlessTest;

TEST(KeyMessageParameters, LParamPacksScanExtendedAltAndTransition) {
    struct Case { unsigned scan; bool ext, alt, was, up; uint32_t want; };
    // Bit 24 marks an extended key, 29 Alt, 30 already down, 31 release. Scan 0x4B with extended
    // and Alt is 0x004B0000 + 0x01000000 + 0x20000000 + a repeat count of 1 = 0x214B0001. A
    // release sets bit 30 too, even when was is false. The ninth bit of 0x1FF must be dropped, or
    // it would land on bit 24.
    const Case cases[] = {
        {0x1E, false, false, false, false, 0x001E0001u},  // first press
        {0x1E, false, false, true, false, 0x401E0001u},   // auto-repeat
        {0x1E, false, false, false, true, 0xC01E0001u},   // release
        {0x4B, true, true, false, false, 0x214B0001u},    // extended key with Alt
        {0x1FF, false, false, false, false, 0x00FF0001u}, // scan code kept to 8 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(input::KeyLParam(c.scan, c.ext, c.alt, c.was, c.up)), c.want)
            << std::hex << c.want;
}

TEST(KeyMessageParameters, ControlCharactersOfKeys) {
    struct Case { unsigned vk; input::KeyMods mods; char16_t want; };
    // Ctrl with a letter gives its place in the alphabet, so V is 22, and adding Shift changes
    // nothing.
    const Case cases[] = {
        {VK_BACK, {}, 8}, {VK_TAB, {}, 9}, {VK_RETURN, {}, 13}, {VK_ESCAPE, {}, 27},
        {'V', {.ctrl = true}, 22}, {'A', {.shift = true, .ctrl = true}, 1},
        {'1', {.ctrl = true}, 0}, {'A', {.alt = true}, 0}, {'A', {}, 0}, {VK_F10, {}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(input::ControlChar(c.vk, c.mods), c.want) << c.vk;
}

// A lock key is on from one press to the next; auto-repeat does not flip it.
TEST_F(InputTest, LockKeyStateFlipsOnEachFreshPress) {
    HWND h = MakeWindow();
    struct LockStep { bool down; int16_t want; };
    // The high bit means held, the low bit toggled on: 0x8001 stays through the repeat, drops to 1
    // on release, and the second fresh press gives 0x8000, held but off.
    const LockStep locks[] = {{true, int16_t(0x8001)}, {true, int16_t(0x8001)}, {false, 1}, {true, int16_t(0x8000)}, {false, 0}};
    for (const LockStep& l : locks) {
        headless::InjectKey(h, VK_CAPITAL, l.down);
        EXPECT_EQ(GetKeyState(VK_CAPITAL), l.want) << l.down;
    }
    EXPECT_EQ(GetKeyState(VK_NUMLOCK), 0);
}

TEST_F(InputTest, RepeatAltCombinationsAndKeyState) {
    HWND h = MakeWindow();
    headless::InjectKey(h, 'B', true);
    // Held is the sign bit of the 16-bit state, so a pressed key reads as negative.
    EXPECT_LT(GetKeyState('B'), 0);
    headless::InjectKey(h, 'B', true);  // held: auto-repeat
    headless::InjectKey(h, 'B', false);
    EXPECT_EQ(GetKeyState('B'), 0);
    headless::InjectKey(h, 'X', true, {.alt = true});
    headless::InjectKey(h, 'X', true, {.ctrl = true, .alt = true});  // AltGr: an ordinary key
    PumpMessages();
    auto keys = BaseSaw({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN});
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_FALSE(keys[0].lParam & (1 << 30));
    EXPECT_TRUE(keys[1].lParam & (1 << 30));
    EXPECT_EQ(keys[2].msg, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(keys[3].msg, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_TRUE(keys[3].lParam & (1 << 29));
    EXPECT_EQ(keys[4].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_FALSE(keys[4].lParam & (1 << 29));
    // Alt combinations type nothing; the two plain presses typed 'b' twice.
    auto chars = BaseSaw({WM_CHAR});
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, u'b');
}

TEST_F(InputTest, DoubleClickNeedsSameButtonPlaceAndTime) {
    HWND h = MakeWindow();
    using headless::Button;
    // Explicit times keep the outcome independent of how fast the test runs.
    auto click = [&](Button b, int x, uint32_t t) {
        headless::InjectMouseButton(h, b, true, x, 10, {}, t);
        headless::InjectMouseButton(h, b, false, x, 10, {}, t + 50);
    };
    click(Button::Left, 10, 1000);
    click(Button::Left, 11, 1300);   // double click
    click(Button::Left, 11, 1400);   // a third press starts over
    click(Button::Left, 11, 1950);   // 550 ms after: too late
    click(Button::Left, 15, 2000);   // moved 4 pixels: too far
    click(Button::Right, 15, 2100);  // other button
    click(Button::Right, 15, 2200);  // its double click
    PumpMessages();
    std::vector<UINT> downs;
    for (const Seen& s : BaseSaw({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}))
        downs.push_back(s.msg);
    EXPECT_EQ(downs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN,
                                        WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                                        WM_RBUTTONDBLCLK}));
}

TEST_F(InputTest, ActivationMovesBetweenWindows) {
    HWND a = MakeWindow(u"a");
    HWND b = MakeWindow(u"b");
    headless::InjectActivate(a, true);
    EXPECT_EQ(GetForegroundWindow(), a);
    SetForegroundWindow(b);
    EXPECT_EQ(GetForegroundWindow(), b);
    PumpMessages();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Seen& s : BaseSaw({WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}))
        got.emplace_back(s.msg, s.wParam);
    // WM_ACTIVATEAPP comes once, as the move to b stays inside the application. The focus messages
    // name the other window, or 0 when there was none.
    const std::vector<std::pair<UINT, WPARAM>> want = {
        {WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, 0},   // a comes forward
        {WM_ACTIVATE, WA_INACTIVE}, {WM_KILLFOCUS, b},                     // a loses to b
        {WM_ACTIVATE, WA_ACTIVE}, {WM_SETFOCUS, a},                        // b comes forward
    };
    EXPECT_EQ(got, want);
    // The foreground does not fall back to a. The handle stays in windows_, so TearDown calls
    // DestroyWindow on it again.
    DestroyWindow(b);
    EXPECT_EQ(GetForegroundWindow(), 0);
}

}  // namespace
