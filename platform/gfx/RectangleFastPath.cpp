#include "platform/gfx/RectangleFastPath.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/Rasterizer.h"

namespace platform::gfx {
namespace {

// As the rasterizer snaps: to nearest, ties to even.
inline int64_t SnapCoord(float v) { return _mm_cvtsd_si64(_mm_set_sd(double(v) * (1 << kSubPixelBits))); }

}  // namespace

bool MatchRectangle(const RasterVertex* const t1[3], const RasterVertex* const t2[3], RectangleMatch* out) {
    const RasterVertex* all[6] = {t1[0], t1[1], t1[2], t2[0], t2[1], t2[2]};
    int64_t sx[6], sy[6];
    for (int k = 0; k < 6; ++k) {
        if (!(std::fabs(all[k]->x) < kMaxScreenCoord && std::fabs(all[k]->y) < kMaxScreenCoord)) return false;
        sx[k] = SnapCoord(all[k]->x);
        sy[k] = SnapCoord(all[k]->y);
    }
    const auto winding = [&](int k) {
        return (sx[k + 1] - sx[k]) * (sy[k + 2] - sy[k]) - (sx[k + 2] - sx[k]) * (sy[k + 1] - sy[k]);
    };
    const int64_t w1 = winding(0), w2 = winding(3);
    if (w1 == 0 || w2 == 0 || (w1 > 0) != (w2 > 0)) return false;

    // The two x and the two y values (snapped).
    int64_t xs[2] = {sx[0], sx[0]}, ys[2] = {sy[0], sy[0]};
    for (int k = 1; k < 6; ++k) {
        if (sx[k] != xs[0]) {
            if (xs[1] != xs[0] && sx[k] != xs[1]) return false;
            xs[1] = sx[k];
        }
        if (sy[k] != ys[0]) {
            if (ys[1] != ys[0] && sy[k] != ys[1]) return false;
            ys[1] = sy[k];
        }
    }
    if (xs[0] == xs[1] || ys[0] == ys[1]) return false;
    if (xs[0] > xs[1]) std::swap(xs[0], xs[1]);
    if (ys[0] > ys[1]) std::swap(ys[0], ys[1]);
    // Each triangle uses three different corners and they leave out different corners: then
    // the two share the diagonal and tile the rectangle.
    int uses1[4] = {0, 0, 0, 0}, uses2[4] = {0, 0, 0, 0};
    for (int k = 0; k < 6; ++k) {
        const int c = int(sy[k] == ys[1]) * 2 + int(sx[k] == xs[1]);
        (k < 3 ? uses1 : uses2)[c]++;
    }
    int miss1 = -1, miss2 = -1;
    for (int c = 0; c < 4; ++c) {
        if (uses1[c] > 1 || uses2[c] > 1) return false;
        if (uses1[c] == 0) miss1 = c;
        if (uses2[c] == 0) miss2 = c;
    }
    if (miss1 < 0 || miss2 < 0 || miss1 + miss2 != 3) return false;

    const float one = float(1 << kSubPixelBits);
    Rasterizer::CoveredRange(float(xs[0]) / one, float(xs[1]) / one, &out->left, &out->right);
    Rasterizer::CoveredRange(float(ys[0]) / one, float(ys[1]) / one, &out->top, &out->bottom);
    out->winding = w1;
    std::copy_n(sx, 6, out->x);
    std::copy_n(sy, 6, out->y);
    out->area[0] = w1;
    out->area[1] = w2;
    return true;
}

namespace {

// Repeated corners of a screen quad carry the same data.


inline bool SameVertex(const RasterVertex& a, const RasterVertex& b, uint32_t attrs) {
    if (a.z != b.z || a.rhw != b.rhw) return false;
    return std::memcmp(a.attr, b.attr, sizeof(float) * attrs) == 0;
}

inline int64_t Winding(const RasterVertex* const t[3]) {
    const int64_t x0 = SnapCoord(t[0]->x), y0 = SnapCoord(t[0]->y);
    const int64_t x1 = SnapCoord(t[1]->x), y1 = SnapCoord(t[1]->y);
    const int64_t x2 = SnapCoord(t[2]->x), y2 = SnapCoord(t[2]->y);
    return (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
}

}  // namespace

bool MatchAffineRectangle(const RasterVertex* const t1[3], const RasterVertex* const t2[3], uint32_t attrs,
                          AffineRectangle* out) {
    const RasterVertex* all[6] = {t1[0], t1[1], t1[2], t2[0], t2[1], t2[2]};
    for (const RasterVertex* v : all)
        if (!(std::fabs(v->x) < kMaxScreenCoord && std::fabs(v->y) < kMaxScreenCoord)) return false;
    const int64_t w1 = Winding(t1), w2 = Winding(t2);
    if (w1 == 0 || w2 == 0 || (w1 > 0) != (w2 > 0)) return false;

    // The two x and the two y values (snapped), and the four corners.
    int64_t xs[2], ys[2];
    int nx = 0, ny = 0;
    for (const RasterVertex* v : all) {
        const int64_t x = SnapCoord(v->x), y = SnapCoord(v->y);
        bool found = false;
        for (int i = 0; i < nx; ++i) found |= xs[i] == x;
        if (!found) {
            if (nx == 2) return false;
            xs[nx++] = x;
        }
        found = false;
        for (int i = 0; i < ny; ++i) found |= ys[i] == y;
        if (!found) {
            if (ny == 2) return false;
            ys[ny++] = y;
        }
    }
    if (nx != 2 || ny != 2) return false;
    if (xs[0] > xs[1]) std::swap(xs[0], xs[1]);
    if (ys[0] > ys[1]) std::swap(ys[0], ys[1]);
    // corner[iy * 2 + ix]; every corner must appear, repeated corners must carry equal data.
    const RasterVertex* corner[4] = {nullptr, nullptr, nullptr, nullptr};
    int uses1[4] = {0, 0, 0, 0}, uses2[4] = {0, 0, 0, 0};
    for (int k = 0; k < 6; ++k) {
        const RasterVertex* v = all[k];
        const int ix = SnapCoord(v->x) == xs[1], iy = SnapCoord(v->y) == ys[1];
        const int c = iy * 2 + ix;
        if (!corner[c]) corner[c] = v;
        else if (corner[c] != v && !SameVertex(*corner[c], *v, attrs)) return false;
        (k < 3 ? uses1 : uses2)[c]++;
    }
    // Each triangle uses three different corners and they leave out different corners: then
    // the two share the diagonal and tile the rectangle.
    int miss1 = -1, miss2 = -1;
    for (int c = 0; c < 4; ++c) {
        if (!corner[c] || uses1[c] > 1 || uses2[c] > 1) return false;
        if (uses1[c] == 0) miss1 = c;
        if (uses2[c] == 0) miss2 = c;
    }
    if (miss1 < 0 || miss2 < 0 || miss1 == miss2 || miss1 + miss2 != 3) return false;

    // Affine attributes: TL + BR == TR + BL for every value, and equal rhw.
    const RasterVertex &tl = *corner[0], &tr = *corner[1], &bl = *corner[2], &br = *corner[3];
    if (!(tl.rhw == tr.rhw && tl.rhw == bl.rhw && tl.rhw == br.rhw)) return false;
    if (tl.z + br.z != tr.z + bl.z) return false;
    for (uint32_t i = 0; i < attrs; ++i)
        if (tl.attr[i] + br.attr[i] != tr.attr[i] + bl.attr[i]) return false;

    const float one = float(1 << kSubPixelBits);
    RasterVertex a = tl, b = tr, c = bl;
    a.x = c.x = float(xs[0]) / one;
    b.x = float(xs[1]) / one;
    a.y = b.y = float(ys[0]) / one;
    c.y = float(ys[1]) / one;
    SetupTriangle(a, b, c, attrs, out->setup);
    Rasterizer::CoveredRange(a.x, b.x, &out->left, &out->right);
    Rasterizer::CoveredRange(a.y, c.y, &out->top, &out->bottom);
    out->winding = w1;
    return true;
}

}  // namespace platform::gfx
