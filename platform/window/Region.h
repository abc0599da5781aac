// A window region: the part of a window that is shown and takes mouse input (shaped
// windows). Held as a list of rectangles in window coordinates, right and bottom edges
// exclusive.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>
#include <vector>

namespace platform::window {

class Region {
public:
    Region() = default;

    // The rectangle (left, top) - (right, bottom).
    static Region Rect(int left, int top, int right, int bottom);
    // A rectangle with rounded corners: each corner is a quarter of an ellipse of
    // `ellipseWidth` x `ellipseHeight` pixels. A pixel belongs to the region when its
    // centre lies inside the shape.
    static Region RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                            int ellipseHeight);
    // The pixels of a width x height mask (one byte a pixel, row after row) that are not 0.
    static Region FromMask(int width, int height, const uint8_t* mask);

    // Adds the pixels of `other`.
    void Union(const Region& other);
    // Moves the region by (dx, dy).
    void Offset(int dx, int dy);

    bool Contains(int x, int y) const;
    bool Empty() const { return rects_.empty(); }
    RECT Bounds() const;
    const std::vector<RECT>& Rects() const { return rects_; }

private:
    void AddSpan(int y, int left, int right);  // one row; merges with the band above
    std::vector<RECT> rects_;
};

}  // namespace platform::window
