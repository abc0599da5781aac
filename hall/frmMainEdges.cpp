/*
 * Resizes the main window by its frame strips and fits the layout once the button is released.
 * EdgeMouseMove shows the matching pointer and, while a Resize flag of Mod_Events is set and the
 * button is down, moves the window to the rectangle DragEdges computes. The size message this
 * causes sets bSizeChanged, and EdgeMouseUp then compares the size with LastWidth and LastHeight
 * to choose the kind for ResizeFormat. Rectangles are held in twips and turned into pixels only in
 * MoveMainWindow.
 */
#include "hall/frmMainEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "hall/HallWindows.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionFrame.h"
#include "hall/Mod_Game.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/window/Cursor.h"
#include "platform/window/Window.h"

namespace frmMain {

bool bSizeChanged = false;
int32_t LastWidth = 0, LastHeight = 0;

namespace {

namespace eo = Mod_EngineOper;
namespace win = platform::window;
constexpr int32_t kEdgeTw = Mod_Function::kTwipsPerPixel;

void EdgeStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "frmMain", f); }

struct EdgeBox {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool built = false;
};

EdgeBox EdgeStrip(int16_t form) {
    EdgeBox b;
    // A form index of 0 or past the form count returns a box with built false, which EdgeCursorAt
    // leaves out of its tests.
    if (form <= 0 || form > Mod_Form::FormCount()) return b;
    toolkit::UI_clsForm& f = Mod_Form::Forms(form).DxForm();
    return {f.Left(), f.Top(), f.width(), f.height(), true};
}

// Rounds to the nearest pixel: 15368 twips at 15 a pixel are 1024.53 and give 1025.
int32_t PixelsOf(int32_t twips) { return static_cast<int32_t>(std::nearbyint(double(twips) / kEdgeTw)); }

}  // namespace

TwipRect DragEdges(TwipRect r, int32_t cx, int32_t cy, bool top, bool left, bool right, bool bottom) {
    if (top && cy != r.top) {
        // The bottom edge stays in place: top 1500, height 12000 and a cursor at 1200 give height
        // 12300 and top 1200, so the bottom is still 13500. Below the least height the top is not
        // moved and the height becomes the minimum.
        const int32_t height = r.height + (r.top - cy);
        if (height >= kLeastHeightTwips) {
            r.top = cy;
            r.height = height;
        } else {
            r.height = kLeastHeightTwips;
        }
    }
    if (left && cx != r.left) {
        const int32_t width = r.width + (r.left - cx);
        if (width >= kLeastWidthTwips) {
            r.left = cx;
            r.width = width;
        } else {
            r.width = kLeastWidthTwips;
        }
    }
    // Measured from r.left as the left edge's step left it. With left 1500 and a cursor at 16000
    // the width would be 14500, so 15360 is used.
    if (right) r.width = std::max(cx - r.left, kLeastWidthTwips);
    if (bottom) r.height = std::max(cy - r.top, kLeastHeightTwips);
    return r;
}

int EdgeCursorAt(int32_t x, int32_t y) {
    const EdgeBox l = EdgeStrip(eo::BianKuangLeftForm), t = EdgeStrip(eo::BianKuangTopForm),
                  r = EdgeStrip(eo::BianKuangRightForm), b = EdgeStrip(eo::BianKuangBottomForm);
    // The top band is 5 pixels deep whatever the strip's height; the other bands use their strip's
    // own size. The near flags look at one axis only and turn a side's pointer into a diagonal one
    // at the corners.
    const bool nearTop = t.built && y <= t.top + 5, nearBottom = b.built && y >= b.top;
    const bool nearLeft = l.built && x <= l.left + l.width, nearRight = r.built && x >= r.left;
    // Later strips override earlier ones where bands overlap, in the order left, top, right,
    // bottom.
    int cursor = 0;
    if (l.built && x >= l.left && x <= l.left + l.width)
        cursor = nearTop ? win::IDC_SIZENWSE : nearBottom ? win::IDC_SIZENESW : win::IDC_SIZEWE;
    if (t.built && y >= t.top && y <= t.top + 5)
        cursor = nearLeft ? win::IDC_SIZENWSE : nearRight ? win::IDC_SIZENESW : win::IDC_SIZENS;
    if (r.built && x >= r.left && x <= r.left + r.width)
        cursor = nearTop ? win::IDC_SIZENESW : nearBottom ? win::IDC_SIZENWSE : win::IDC_SIZEWE;
    if (b.built && y >= b.top && y <= b.top + b.height)
        cursor = nearLeft ? win::IDC_SIZENESW : nearRight ? win::IDC_SIZENWSE : win::IDC_SIZENS;
    return cursor;
}

TwipRect MainWindowRect() {
    // Without a main window the rectangle stays all zero.
    win::RECT r{};
    if (Mod_Game::MainWindow) win::GetWindowRect(Mod_Game::MainWindow, &r);
    return {r.left * kEdgeTw, r.top * kEdgeTw, (r.right - r.left) * kEdgeTw, (r.bottom - r.top) * kEdgeTw};
}

void MainWindowSize(int32_t& width, int32_t& height) {
    const TwipRect r = MainWindowRect();
    width = r.width;
    height = r.height;
}

void MoveMainWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!Mod_Game::MainWindow) return;
    win::MoveWindow(Mod_Game::MainWindow, PixelsOf(x), PixelsOf(y), PixelsOf(width), PixelsOf(height));
}

void ResizeFormat(uint8_t kind) {
    const win::HWND h = Mod_Game::MainWindow;
    if (!h || win::IsIconic(h) || win::IsZoomed(h)) return;
    const TwipRect r = MainWindowRect();
    int32_t w = r.width, ht = r.height;
    Mod_Function::ChangeFormSize(w, ht, kind);
    MoveMainWindow(r.left, r.top, w, ht);
    // The size is read back from the window, because the system may not grant exactly what was
    // asked for.
    MainWindowSize(LastWidth, LastHeight);
    // Cleared after the move, since the move itself brings a size message that sets the flag
    // again.
    bSizeChanged = false;
}

void EdgeMouseMove(int32_t x, int32_t y) {
    EdgeStep("Form_MouseMove", [&] {
        const int cursor = EdgeCursorAt(x, y);
        // Cursor 0 leaves the pointer as Form_MouseMove has just set it.
        if (cursor != 0) win::SetCursor(win::LoadCursor(cursor));
    });
    using namespace Mod_Events;
    if (!eo::MouseIsDown || !(ResizeTop || ResizeLeft || ResizeRight || ResizeBottom) || !Mod_Game::MainWindow) return;
    EdgeStep("Form_MouseMove", [] {
        // The drag uses the screen position rather than x and y: the window rectangle is in screen
        // coordinates, and x and y are scaled and relative to a window that is itself moving.
        win::POINT p{};
        win::GetCursorPos(&p);
        const TwipRect now = MainWindowRect();
        const TwipRect next = DragEdges(now, p.x * kEdgeTw, p.y * kEdgeTw, ResizeTop, ResizeLeft, ResizeRight, ResizeBottom);
        if (next != now) MoveMainWindow(next.left, next.top, next.width, next.height);
    });
}

void EdgeMouseUp() {
    // The held edges are let go before the window check, so a drag ends even when there is no
    // window.
    Mod_Events::ResizeLeft = Mod_Events::ResizeTop = Mod_Events::ResizeRight = Mod_Events::ResizeBottom = false;
    if (!Mod_Game::MainWindow) return;
    int32_t w = 0, h = 0;
    MainWindowSize(w, h);
    // The first release only records the size, so a change pending at that moment is measured as 0
    // by 0.
    if (LastWidth == 0) {
        LastWidth = w;
        LastHeight = h;
    }
    if (!bSizeChanged) return;
    const int32_t dw = std::abs(LastWidth - w), dh = std::abs(LastHeight - h);
    bSizeChanged = false;
    // The greater change decides: 1500 twips in width against 600 in height gives kind 1, and a
    // tie gives kind 2.
    ResizeFormat(dw - dh > 0 ? 1 : 2);
    // Needed because ResizeFormat returns early for a minimised or maximised window without
    // recording the size.
    MainWindowSize(LastWidth, LastHeight);
}

void ResetEdges() {
    bSizeChanged = false;
    LastWidth = LastHeight = 0;
    Mod_Function::FormSizeMode = 0;
}

}  // namespace frmMain
