// The diagonal two triangles of a rectangle share, as the first triangle's edge, stepped down
// the rows as the triangle road steps its edges: in row y the first triangle covers the columns
// x <= q (when it lies left of the diagonal) or x >= -q (right of it), q = floor(K / |s|).
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gfx/Rasterizer.h"

namespace platform::gfx {

struct RectDiagonal {
    bool firstIsLeft = true;
    int64_t q = 0, r = 0, qs = 0, rs = 0, d = 1;

    // False when the triangle has no edge that is neither horizontal nor vertical.
    bool Start(const PreparedTriangle& t, int32_t y0) {
        const int64_t one = 1 << kSubPixelBits;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const int64_t dx = t.X[j] - t.X[i], dy = t.Y[j] - t.Y[i];
            if (dx == 0 || dy == 0) continue;
            const int64_t bias = dy < 0 ? 0 : 1;  // left edges are included
            const int64_t s = dy * one;
            const int64_t k = dx * (int64_t(y0) * one - t.Y[i]) + dy * t.X[i] - bias;
            const int64_t step = dx * one;
            firstIsLeft = s > 0;
            d = s > 0 ? s : -s;
            q = FloorQuotient(k, d);
            r = k - q * d;
            qs = FloorQuotient(step, d);
            rs = step - qs * d;
            return true;
        }
        return false;
    }
    // The first column of the right-hand triangle in the current row.
    int64_t Split() const { return firstIsLeft ? q + 1 : -q; }
    void Next() {
        q += qs;
        r += rs;
        if (r >= d) {
            ++q;
            r -= d;
        }
    }
    // The splits of the current row and the `rows - 1` below it, each inside [left, right].
    void Splits(int32_t rows, int32_t left, int32_t right, int32_t* out) const {
        RectDiagonal walk = *this;
        for (int32_t k = 0; k < rows; ++k, walk.Next()) out[k] = int32_t(std::clamp<int64_t>(walk.Split(), left, right));
    }

private:
    static int64_t FloorQuotient(int64_t a, int64_t b) {  // b > 0
        int64_t quotient = a / b;
        if ((a % b != 0) && (a < 0)) --quotient;
        return quotient;
    }
};

}  // namespace platform::gfx
