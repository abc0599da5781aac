/*
 * Holds the process's cursor shapes, the current cursor and the display count, and shows the
 * outcome over one window. SetCursor and ShowCursor change that state and then call Apply, which
 * finds the window and hands the backend the shape behind the handle, or null when nothing is to
 * be seen. The state has no lock, so the calls need to come from one thread.
 */
#include "platform/window/Cursor.h"

#include "platform/window/CursorShape.h"
#include "platform/window/InputTranslator.h"
#include "platform/window/NativeBackend.h"

#include <map>
#include <memory>

namespace platform::window {
namespace {

struct Cursors {
    std::map<HCURSOR, std::unique_ptr<detail::CursorShape>> shapes;
    HCURSOR nextImage = 0x10000;  // above the standard ids
    uint64_t nextSerial = 1;
    HCURSOR current = 0;
    int showCount = 0;
};

Cursors& C() {
    static auto* c = new Cursors();
    return *c;
}

bool IsStandard(int id) {
    switch (id) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_SIZEALL:
    case IDC_SIZENWSE: case IDC_SIZENESW: case IDC_SIZEWE: case IDC_SIZENS: case IDC_NO:
    case IDC_HAND:
        return true;
    default:
        return false;
    }
}

// Shows the current cursor (or none while the display count is negative) over the
// window that has the mouse.
void Apply() {
    HWND target = input::MouseWindow();
    auto state = detail::Find(target);
    if (state && state->control) state = detail::Find(state->parent);  // the window shows it
    if (!state) state = detail::Find(input::Foreground());
    if (!state) return;
    // A count of -1 hides even a valid current cursor; C().current stays as it is, so counting
    // back to 0 shows it again.
    state->cursor = C().showCount < 0 ? 0 : C().current;
    detail::Native().ApplyCursor(*state, detail::FindCursor(state->cursor));
}

}  // namespace

const detail::CursorShape* detail::FindCursor(HCURSOR cursor) {
    auto it = C().shapes.find(cursor);
    return it == C().shapes.end() ? nullptr : it->second.get();
}

HCURSOR LoadCursor(int id) {
    if (!IsStandard(id)) return 0;
    // The first load finds an empty slot and fills it; later loads keep the shape and its serial,
    // so the backend can reuse the cursor it made for it.
    auto& slot = C().shapes[id];
    if (!slot) {
        slot = std::make_unique<detail::CursorShape>();
        slot->standardId = id;
        slot->serial = C().nextSerial++;
    }
    return id;
}

HCURSOR CreateCursorFromImage(int width, int height, const uint32_t* argb, int hotX, int hotY) {
    if (width <= 0 || height <= 0 || !argb) return 0;
    auto shape = std::make_unique<detail::CursorShape>();
    shape->width = width;
    shape->height = height;
    shape->argb.assign(argb, argb + static_cast<size_t>(width) * height);
    shape->hotX = hotX;
    shape->hotY = hotY;
    shape->serial = C().nextSerial++;
    const HCURSOR h = C().nextImage++;
    C().shapes[h] = std::move(shape);
    return h;
}

bool DestroyCursor(HCURSOR cursor) {
    if (cursor < 0x10000) return false;  // standard cursors stay
    // Has to come before the erase, or the current handle would outlive its shape.
    if (C().current == cursor) SetCursor(0);
    return C().shapes.erase(cursor) > 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR old = C().current;
    // An unknown handle turns into 0 and so hides the pointer.
    C().current = detail::FindCursor(cursor) ? cursor : 0;
    Apply();
    return old;
}

HCURSOR GetCursor() {
    return C().current;
}

int ShowCursor(bool show) {
    C().showCount += show ? 1 : -1;
    Apply();
    return C().showCount;
}

bool GetCursorPos(POINT* point) {
    if (!point) return false;
    *point = detail::Native().CursorPos();
    return true;
}

bool SetCursorPos(int x, int y) {
    detail::Native().SetCursorPos(x, y);
    return true;
}

}  // namespace platform::window
