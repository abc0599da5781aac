/*
 * Draws antialiased shapes into an array of floating-point colours. A shape is a function that
 * tells whether a point lies inside, a paint is a function that gives a pixel its colour, and
 * Canvas::Fill joins the two: it samples the shape, then hands colour and coverage to Blend. Later
 * fills lie over earlier ones, so the order of calls matters. Values are rounded to bytes only in
 * Pixels.
 */
#include "tools/skinpaint/Painter.h"

#include <algorithm>
#include <cmath>

namespace qx::skinpaint {

Colour Hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Clamping t makes gradients hold their end colours beyond their range. Alpha is mixed like the
// other channels.
Colour Mix(const Colour& a, const Colour& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<size_t>(width) * height, Colour{0, 0, 0, 0}) {}

// Unlike Put and Blend this does no range check, so the caller must pass a pixel inside the
// canvas.
Colour Canvas::At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }

void Canvas::Put(int x, int y, const Colour& c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    px_[static_cast<size_t>(y) * w_ + x] = c;
}

// Colours are not premultiplied, so the weighted sum is divided by the resulting alpha. White at
// alpha 0.5 over opaque black gives grey 0.5 with alpha 1; over an empty pixel it stays white with
// alpha 0.5.
void Canvas::Blend(int x, int y, const Colour& c, double cover) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    Colour& d = px_[static_cast<size_t>(y) * w_ + x];
    const double sa = std::clamp(c.a * cover, 0.0, 1.0);
    const double oa = sa + d.a * (1 - sa);
    // With nothing visible in either layer the division below would be by zero.
    if (oa <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

void Canvas::Fill(int x0, int y0, int x1, int y1, const std::function<bool(double, double)>& inside,
                  const std::function<Colour(int, int)>& paint) {
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w_); ++x) {
            int hits = 0;
            // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel on each axis; 8 hits of 16 blend
            // the paint at half strength.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
            if (hits) Blend(x, y, paint(x, y), hits / 16.0);
        }
}

std::vector<uint32_t> Canvas::Pixels() const {
    std::vector<uint32_t> out(px_.size());
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (size_t i = 0; i < px_.size(); ++i) {
        const Colour& c = px_[i];
        out[i] = byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
    return out;
}

// Put drops what falls outside this canvas, but the source rectangle must lie wholly within
// `source`.
void Canvas::Copy(const Canvas& source, int sx, int sy, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) Put(x + i, y + j, source.At(sx + i, sy + j));
}

// The point is clamped to the rectangle shrunk by r and must lie within r of the result, which
// rounds just the corners. r must not exceed half the shorter side, or the clamp bounds cross.
std::function<bool(double, double)> RoundRect(double x, double y, double w, double h, double r) {
    return [=](double px, double py) {
        if (px < x || py < y || px > x + w || py > y + h) return false;
        const double cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    };
}

// Even-odd rule: each edge crossed to the right of the point flips the answer. The outline closes
// itself from last point to first, and horizontal edges fail the first test, so the division never
// meets zero.
std::function<bool(double, double)> Polygon(std::vector<std::pair<double, double>> pts) {
    return [pts = std::move(pts)](double px, double py) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto [xi, yi] = pts[i];
            const auto [xj, yj] = pts[j];
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}

std::function<bool(double, double)> Disc(double cx, double cy, double r) {
    return [=](double px, double py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; };
}

std::function<Colour(int, int)> Solid(const Colour& c) {
    return [c](int, int) { return c; };
}

// Measured at the pixel's centre; the lower limit of 1 on the span avoids dividing by zero when y0
// equals y1.
std::function<Colour(int, int)> VerticalGradient(double y0, double y1, const Colour& top, const Colour& bottom) {
    return [=](int, int y) { return Mix(top, bottom, (y + 0.5 - y0) / std::max(y1 - y0, 1.0)); };
}

std::function<Colour(int, int)> HorizontalGradient(double x0, double x1, const Colour& left, const Colour& right) {
    return [=](int x, int) { return Mix(left, right, (x + 0.5 - x0) / std::max(x1 - x0, 1.0)); };
}

}  // namespace qx::skinpaint
