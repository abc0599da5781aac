/*
 * Maps a keysym to a virtual-key code, first by range for letters, digits, keypad digits and
 * function keys, then by a switch for the rest. Several keysyms fold into one code, such as both
 * Ctrl keys into VK_CONTROL, and IsExtendedKey recovers part of that difference. It therefore has
 * to be asked with the original keysym, not with the code VirtualKeyFromKeysym returned. Both are
 * pure functions with no shared state, so their order doesn't matter.
 */
#include "platform/window/KeyMap.h"

#include "platform/window/VirtualKeys.h"

namespace platform::window {
namespace {

// X key symbols used below (the X protocol's keysym numbers).
constexpr unsigned XK_BackSpace = 0xff08, XK_Tab = 0xff09, XK_Clear = 0xff0b, XK_Return = 0xff0d;
constexpr unsigned XK_Pause = 0xff13, XK_Scroll_Lock = 0xff14, XK_Escape = 0xff1b;
constexpr unsigned XK_Home = 0xff50, XK_Left = 0xff51, XK_Up = 0xff52, XK_Right = 0xff53;
constexpr unsigned XK_Down = 0xff54, XK_Prior = 0xff55, XK_Next = 0xff56, XK_End = 0xff57;
constexpr unsigned XK_Print = 0xff61, XK_Insert = 0xff63, XK_Menu = 0xff67, XK_Num_Lock = 0xff7f;
constexpr unsigned XK_ISO_Left_Tab = 0xfe20, XK_ISO_Level3_Shift = 0xfe03;
constexpr unsigned XK_KP_Enter = 0xff8d, XK_KP_Home = 0xff95, XK_KP_Left = 0xff96, XK_KP_Up = 0xff97;
constexpr unsigned XK_KP_Right = 0xff98, XK_KP_Down = 0xff99, XK_KP_Prior = 0xff9a;
constexpr unsigned XK_KP_Next = 0xff9b, XK_KP_End = 0xff9c, XK_KP_Begin = 0xff9d;
constexpr unsigned XK_KP_Insert = 0xff9e, XK_KP_Delete = 0xff9f;
constexpr unsigned XK_KP_Multiply = 0xffaa, XK_KP_Add = 0xffab, XK_KP_Separator = 0xffac;
constexpr unsigned XK_KP_Subtract = 0xffad, XK_KP_Decimal = 0xffae, XK_KP_Divide = 0xffaf;
// The digit and function keys are named only by the ends of their runs, which the range tests rely
// on being unbroken: 0xffd5 - 0xffbe is 23, so F1 to F24.
constexpr unsigned XK_KP_0 = 0xffb0, XK_KP_9 = 0xffb9, XK_F1 = 0xffbe, XK_F24 = 0xffd5;
constexpr unsigned XK_Shift_L = 0xffe1, XK_Shift_R = 0xffe2, XK_Control_L = 0xffe3;
constexpr unsigned XK_Control_R = 0xffe4, XK_Caps_Lock = 0xffe5, XK_Meta_L = 0xffe7;
constexpr unsigned XK_Meta_R = 0xffe8, XK_Alt_L = 0xffe9, XK_Alt_R = 0xffea;
constexpr unsigned XK_Super_L = 0xffeb, XK_Super_R = 0xffec, XK_Delete = 0xffff;

}  // namespace

unsigned VirtualKeyFromKeysym(unsigned keysym) {
    // Letters take the code of their capital, whichever case comes in: 'q' is 0x71 - 0x61 + 0x41 =
    // 0x51, the same as 'Q'.
    if (keysym >= 'a' && keysym <= 'z') return keysym - 'a' + 'A';
    if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) return keysym;
    // Keypad digits get codes of their own, apart from the main row: 0xffb7 gives VK_NUMPAD0 + 7.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return VK_NUMPAD0 + (keysym - XK_KP_0);
    // 0xffc2 is four past XK_F1, so it gives VK_F1 + 4, the code of F5.
    if (keysym >= XK_F1 && keysym <= XK_F24) return VK_F1 + (keysym - XK_F1);
    switch (keysym) {
    case ' ': return VK_SPACE;
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    // X reports Shift+Tab as this separate symbol; without the case, back-tabbing would give 0.
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Clear:
    // The keypad's 5 with NumLock off.
    case XK_KP_Begin: return VK_CLEAR;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Pause: return VK_PAUSE;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_Escape: return VK_ESCAPE;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Menu: return VK_APPS;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Separator: return VK_SEPARATOR;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    // AltGr counts as Alt here, as do the Meta keys.
    case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Super_L: return VK_LWIN;
    case XK_Super_R: return VK_RWIN;
    // Shifted symbols such as '!' end here too, so the caller must pass the key's first-level
    // symbol.
    default: return 0;
    }
}

// Tells apart keys that share a virtual-key code: XK_Home is extended while XK_KP_Home is not,
// though both map to VK_HOME. The same holds for XK_KP_Enter against XK_Return, and for the right
// Ctrl and Alt against the left ones.
bool IsExtendedKey(unsigned keysym) {
    switch (keysym) {
    case XK_Home: case XK_Left: case XK_Up: case XK_Right: case XK_Down:
    case XK_Prior: case XK_Next: case XK_End: case XK_Insert: case XK_Delete:
    case XK_Control_R: case XK_Alt_R: case XK_ISO_Level3_Shift:
    case XK_KP_Enter: case XK_KP_Divide: case XK_Num_Lock:
    case XK_Super_L: case XK_Super_R: case XK_Menu: case XK_Print:
        return true;
    default:
        return false;
    }
}

}  // namespace platform::window
