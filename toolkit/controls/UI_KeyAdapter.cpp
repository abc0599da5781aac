/*
 * Turns a window's key messages into calls on a focused text box. Route lets Track update the
 * three modifier flags first, then passes their mask with the message to RouteKeyMessage, which
 * calls the box. The flags are only right if Track sees the messages in order.
 */
#include "toolkit/controls/UI_KeyAdapter.h"

#include <string>

#include "platform/text/TextCodec.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "toolkit/controls/UI_clsTextBox.h"

namespace win = platform::window;

namespace toolkit {

int16_t KeyShiftMask(bool shift, bool ctrl, bool alt) {
    return static_cast<int16_t>((shift ? 1 : 0) | (ctrl ? 2 : 0) | (alt ? 4 : 0));
}

int16_t KeyPressCode(char16_t unit) {
    if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF)) return 0;
    if (unit < 0x80) return static_cast<int16_t>(unit);
    const std::string gbk = platform::text::ToGbk(std::u16string(1, unit));
    if (gbk.size() != 2) return 0;  // "?" for a character GBK does not hold
    const auto lead = static_cast<uint8_t>(gbk[0]), trail = static_cast<uint8_t>(gbk[1]);
    // 啊 is B0 A1 in GBK, so its code 0xB0A1 (45217) comes out as -20319.
    return static_cast<int16_t>(static_cast<uint16_t>((lead << 8) | trail));
}

bool RouteKeyMessage(UI_clsTextBox& box, win::UINT msg, win::WPARAM wParam, int16_t mask) {
    switch (msg) {
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN:
            box.KeyDownChange(static_cast<int16_t>(wParam & 0xFFFF), mask);
            return true;
        case win::WM_CHAR:
            // Code 0 does not reach the box, yet the message still counts as handled.
            if (const int16_t code = KeyPressCode(static_cast<char16_t>(wParam))) box.KeyPressChange(code);
            return true;
        default:
            return false;
    }
}

void UI_KeyAdapter::Track(win::UINT msg, win::WPARAM wParam) {
    const bool down = msg == win::WM_KEYDOWN || msg == win::WM_SYSKEYDOWN;
    const bool up = msg == win::WM_KEYUP || msg == win::WM_SYSKEYUP;
    // Key-ups go elsewhere once the focus is lost, so a held Shift would otherwise stay set.
    if (msg == win::WM_KILLFOCUS || (msg == win::WM_ACTIVATE && (wParam & 0xFFFF) == win::WA_INACTIVE)) {
        shift_ = ctrl_ = alt_ = false;
        return;
    }
    if (!down && !up) return;
    switch (wParam) {
        case win::VK_SHIFT: shift_ = down; break;
        case win::VK_CONTROL: ctrl_ = down; break;
        case win::VK_MENU: alt_ = down; break;
        default: break;
    }
}

bool UI_KeyAdapter::Route(UI_clsTextBox& box, win::UINT msg, win::WPARAM wParam) {
    // Tracking first means Shift's own key-down already carries mask 1.
    Track(msg, wParam);
    return RouteKeyMessage(box, msg, wParam, Mask());
}

}  // namespace toolkit
