/*
 * Builds and queries window shapes as plain lists of half-open rectangles. The builders produce
 * one-row spans and join equal spans of neighbouring rows into taller bands, which keeps the list
 * short. Union, Offset, Contains and Bounds then work on the list directly, in time proportional
 * to its length.
 */
#include "platform/window/Region.h"

#include <algorithm>
#include <cmath>

namespace platform::window {

Region Region::Rect(int left, int top, int right, int bottom) {
    Region r;
    if (right > left && bottom > top) r.rects_.push_back({left, top, right, bottom});
    return r;
}

Region Region::RoundRect(int left, int top, int right, int bottom, int ellipseWidth,
                         int ellipseHeight) {
    Region r;
    if (right <= left || bottom <= top) return r;
    // A corner ellipse larger than the rectangle is cut to its size, so opposite corners meet but
    // never overlap; a negative size counts as positive.
    const double rw = std::min(std::abs(ellipseWidth), right - left) / 2.0;
    const double rh = std::min(std::abs(ellipseHeight), bottom - top) / 2.0;
    if (rw <= 0 || rh <= 0) return Rect(left, top, right, bottom);
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        double dy = 0;  // distance of the row centre into a corner band
        if (yc < top + rh) dy = top + rh - yc;
        else if (yc > bottom - rh) dy = yc - (bottom - rh);
        double inset = 0;
        if (dy > 0) {
            const double t = dy / rh;
            inset = t >= 1 ? rw : rw - rw * std::sqrt(1 - t * t);
        }
        // The half-pixel shift keeps pixels whose centre is inside the curve. For RoundRect(0, 0,
        // 10, 10, 4, 4), row 0 has dy 1.5 and inset about 0.68, giving the span 1 to 9; rows 1 to
        // 8 give 0 to 10 and merge into one band.
        const int l = static_cast<int>(std::ceil(left + inset - 0.5));
        const int rgt = static_cast<int>(std::floor(right - inset - 0.5)) + 1;
        r.AddSpan(y, l, rgt);
    }
    return r;
}

Region Region::FromMask(int width, int height, const uint8_t* mask) {
    Region r;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = mask + static_cast<size_t>(y) * width;
        int x = 0;
        while (x < width) {
            while (x < width && row[x] == 0) ++x;
            const int start = x;
            while (x < width && row[x] != 0) ++x;
            if (x > start) r.rects_.push_back({start, y, x, y + 1});
        }
    }
    // Merge rows that repeat the span of the row above.
    std::vector<RECT> merged;
    // A row may hold several runs, so the match can lie further back than the last rectangle. Two
    // rows of 1 0 1 end as two rectangles, each one pixel wide and two high.
    for (const RECT& s : r.rects_) {
        auto it = std::find_if(merged.rbegin(), merged.rend(), [&](const RECT& m) {
            return m.bottom == s.top && m.left == s.left && m.right == s.right;
        });
        if (it != merged.rend()) it->bottom = s.bottom;
        else merged.push_back(s);
    }
    r.rects_ = std::move(merged);
    return r;
}

void Region::AddSpan(int y, int left, int right) {
    if (right <= left) return;
    if (!rects_.empty()) {
        RECT& last = rects_.back();
        if (last.bottom == y && last.left == left && last.right == right) {
            last.bottom = y + 1;
            return;
        }
    }
    rects_.push_back({left, y, right, y + 1});
}

void Region::Union(const Region& other) {
    // Overlaps are kept, so a pixel may lie in several rectangles of the list and summed areas can
    // count it twice.
    rects_.insert(rects_.end(), other.rects_.begin(), other.rects_.end());
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

bool Region::Contains(int x, int y) const {
    return std::any_of(rects_.begin(), rects_.end(), [&](const RECT& r) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
}

RECT Region::Bounds() const {
    if (rects_.empty()) return {};
    RECT b = rects_.front();
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

}  // namespace platform::window
