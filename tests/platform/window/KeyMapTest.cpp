#include "platform/window/KeyMap.h"
#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace platform::window;

TEST(KeyMap, KeySymbolsBecomeVirtualKeys) {
    // X key symbols by number: letters and digits are their ASCII codes, the others 0xffxx.
    struct Case { unsigned keysym; unsigned vk; };
    const Case cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'Q', 'Q'}, {'0', '0'}, {'9', '9'}, {' ', VK_SPACE},
        {0xff0d, VK_RETURN}, {0xff8d, VK_RETURN},      // Return, keypad Enter
        {0xff08, VK_BACK}, {0xff09, VK_TAB}, {0xfe20, VK_TAB}, {0xff1b, VK_ESCAPE},
        {0xff51, VK_LEFT}, {0xff52, VK_UP}, {0xff53, VK_RIGHT}, {0xff54, VK_DOWN},
        {0xff55, VK_PRIOR}, {0xff56, VK_NEXT}, {0xff50, VK_HOME}, {0xff57, VK_END},
        {0xff63, VK_INSERT}, {0xffff, VK_DELETE},
        {0xffbe, VK_F1}, {0xffc7, VK_F10}, {0xffc9, VK_F12},
        {0xffe1, VK_SHIFT}, {0xffe2, VK_SHIFT}, {0xffe3, VK_CONTROL}, {0xffe4, VK_CONTROL},
        {0xffe9, VK_MENU}, {0xffea, VK_MENU},
        {0xffb0, VK_NUMPAD0}, {0xffb7, VK_NUMPAD0 + 7}, {0xff95, VK_HOME},  // keypad 7, Num Lock off
        {0xffab, VK_ADD}, {0xffaf, VK_DIVIDE},
        {';', VK_OEM_1}, {'=', VK_OEM_PLUS}, {',', VK_OEM_COMMA}, {'-', VK_OEM_MINUS},
        {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2}, {'`', VK_OEM_3}, {'[', VK_OEM_4},
        {'\\', VK_OEM_5}, {']', VK_OEM_6}, {'\'', VK_OEM_7},
        {0x1008ff13, 0}, {'!', 0},  // a media key; a shifted symbol is never a key's base symbol
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST(KeyMap, ExtendedKeys) {
    EXPECT_TRUE(IsExtendedKey(0xff51));   // Left
    EXPECT_TRUE(IsExtendedKey(0xffe4));   // right Ctrl
    EXPECT_TRUE(IsExtendedKey(0xff8d));   // keypad Enter
    EXPECT_FALSE(IsExtendedKey(0xff96));  // keypad Left
    EXPECT_FALSE(IsExtendedKey(0xffe3));  // left Ctrl
    EXPECT_FALSE(IsExtendedKey('a'));
}
