/*
 * Computes window sizes and places from a screen description without touching a window.
 * CurrentScreen takes the description, UsableArea reduces it, ChangeFormSizeOn fits a size into
 * the result and ToggleFormPlace centres the fitted size. The size mode is kept by the caller and
 * passed in for each switch.
 */
#include "client/WindowFit.h"

#include <cmath>

#include "platform/window/SystemMetrics.h"

namespace WindowFit {

namespace {

namespace win = platform::window;
constexpr int32_t kTw = kTwipsPerPixel;

// A computed window value to a whole twip, halves to even.
int32_t WholeTwip(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

// 22 twips (1.47 pixels) give 1, 23 twips (1.53 pixels) give 2.
int32_t PixelsOf(int32_t twips) { return static_cast<int32_t>(std::nearbyint(double(twips) / kTw)); }

ScreenArea CurrentScreen() {
    ScreenArea s;
    s.width = win::GetSystemMetrics(win::SM_CXSCREEN);
    s.height = win::GetSystemMetrics(win::SM_CYSCREEN);
    s.work = win::GetWorkArea();
    return s;
}

void UsableArea(const ScreenArea& s, int32_t& width, int32_t& height) {
    width = s.width;
    height = s.height;
    // One side counts at most: on a 1920 wide screen a work area starting at 60 leaves 1860, and a
    // bar at the bottom as well would not reduce the height.
    if (s.work.left >= 1) width = s.width - s.work.left;
    else if (s.work.top >= 1) height = s.height - s.work.top;
    else if (s.work.right < s.width) width = s.work.right;
    else if (s.work.bottom < s.height) height = s.work.bottom;
}

void ChangeFormSizeOn(const ScreenArea& screen, int32_t& width, int32_t& height, uint8_t kind) {
    int32_t usableW = 0, usableH = 0;
    UsableArea(screen, usableW, usableH);
    const int64_t maxW = int64_t{usableW} * kTw, maxH = int64_t{usableH} * kTw;
    // One dimension below the base resets both, and this comes before the limits: the base size of
    // 15360 x 10920 twips is returned even when the usable area is smaller.
    if (width < kBaseWidth * kTw || height < kBaseHeight * kTw) {
        width = kBaseWidth * kTw;
        height = kBaseHeight * kTw;
        return;
    }
    auto heightOf = [](int32_t w) { return WholeTwip(double(w) * kBaseHeight / kBaseWidth); };
    auto widthOf = [](int32_t h) { return WholeTwip(double(h) * kBaseWidth / kBaseHeight); };
    if (kind == 1) {
        if (width > maxW) width = static_cast<int32_t>(maxW);
        height = heightOf(width);
        // On a usable 1920 x 1080 a width of 28800 twips asks for a height of 20475, above the
        // limit of 16200; the height becomes 16200 and the width 22787. This second cut only
        // shrinks the size, so the width limit still holds.
        if (height > maxH) {
            height = static_cast<int32_t>(maxH);
            width = widthOf(height);
        }
    } else {
        if (height > maxH) height = static_cast<int32_t>(maxH);
        width = widthOf(height);
        if (width > maxW) {
            width = static_cast<int32_t>(maxW);
            height = heightOf(width);
        }
    }
}

bool ToggleFormPlace(const ScreenArea& s, int32_t& mode, WindowPlace& place) {
    int32_t w = 0, h = 0;
    if (mode == 2) {
        mode = 1;
        w = kBaseWidth * kTw;
        h = kBaseHeight * kTw;
    } else if (mode == 0 || mode == 1) {
        mode = 2;
        // The whole screen is just the request; ChangeFormSizeOn below cuts it to the usable area
        // and the shape.
        w = s.width * kTw;
        h = s.height * kTw;
    } else {
        return false;
    }
    ChangeFormSizeOn(s, w, h, 1);
    const double ws = s.width, hs = s.height;
    const win::RECT& a = s.work;
    double x = 0, y = 0;
    if (a.left >= 1) {
        // Centred in what the left bar leaves, then moved past the bar: screen width 1920, left 60
        // and w 15360 give (27900 - 15360) / 2 + 900 = 7170 twips.
        x = (kTw * (ws - a.left) - w) / 2 + kTw * a.left;
        y = (kTw * hs - h) / 2;
    } else if (a.top >= 1) {
        x = (kTw * ws - w) / 2;
        y = (kTw * (hs - a.top) - h) / 2 + kTw * a.top;
    } else if (a.right < s.width) {
        x = (kTw * double(a.right) - w) / 2;
        y = (kTw * hs - h) / 2;
    } else if (a.bottom < s.height) {
        x = (kTw * ws - w) / 2;
        y = (kTw * double(a.bottom) - h) / 2 + kTw * a.top;
    } else {
        x = (kTw * ws - w) / 2;
        y = (kTw * hs - h) / 2;
    }
    place = {WholeTwip(x), WholeTwip(y), w, h};
    return true;
}

}  // namespace WindowFit
