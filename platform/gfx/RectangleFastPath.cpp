#include "platform/gfx/RectangleFastPath.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gfx/Rasterizer.h"

namespace platform::gfx {
namespace {

// As the rasterizer snaps: to nearest, ties to even.
inline int64_t SnapCoord(float v) { return _mm_cvtsd_si64(_mm_set_sd(double(v) * (1 << kSubPixelBits))); }

// The match of a rectangle whose snapped edges are xs and ys (subpixels): the pixels it covers,
// its six snapped corners and the two triangles' doubled areas.
void FillMatch(const int64_t xs[2], const int64_t ys[2], const int64_t sx[6], const int64_t sy[6], int64_t w1,
               int64_t w2, RectangleMatch* out) {
    // Below 2^24 subpixels a snapped edge is exact as a float: CoveredRange snaps it back to
    // itself, and the first pixel centre at or past it is the edge rounded up to a pixel.
    constexpr int64_t kExact = int64_t(1) << 24;
    const auto exact = [&](int64_t v) { return v > -kExact && v < kExact; };
    if (exact(xs[0]) && exact(xs[1]) && exact(ys[0]) && exact(ys[1])) {
        constexpr int64_t round = (1 << kSubPixelBits) - 1;
        out->left = int32_t((xs[0] + round) >> kSubPixelBits);
        out->right = int32_t((xs[1] + round) >> kSubPixelBits);
        out->top = int32_t((ys[0] + round) >> kSubPixelBits);
        out->bottom = int32_t((ys[1] + round) >> kSubPixelBits);
    } else {
        const float one = float(1 << kSubPixelBits);
        Rasterizer::CoveredRange(float(xs[0]) / one, float(xs[1]) / one, &out->left, &out->right);
        Rasterizer::CoveredRange(float(ys[0]) / one, float(ys[1]) / one, &out->top, &out->bottom);
    }
    out->winding = w1;
    std::copy_n(sx, 6, out->x);
    std::copy_n(sy, 6, out->y);
    out->area[0] = w1;
    out->area[1] = w2;
}

}  // namespace

bool MatchRectangle(const RasterVertex* const t1[3], const RasterVertex* const t2[3], RectangleMatch* out) {
    const RasterVertex* all[6] = {t1[0], t1[1], t1[2], t2[0], t2[1], t2[2]};
    // The six positions four at a time: inside the drawable range (not NaN), then snapped. A
    // float times 2^8 is exact and, inside the range, below 2^29: its 32-bit conversion rounds it
    // as SnapCoord's 64-bit one does.
    const __m128 xa = _mm_setr_ps(all[0]->x, all[1]->x, all[2]->x, all[3]->x);
    const __m128 xb = _mm_setr_ps(all[4]->x, all[5]->x, 0.0f, 0.0f);
    const __m128 ya = _mm_setr_ps(all[0]->y, all[1]->y, all[2]->y, all[3]->y);
    const __m128 yb = _mm_setr_ps(all[4]->y, all[5]->y, 0.0f, 0.0f);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), limit = _mm_set1_ps(kMaxScreenCoord);
    const auto inside = [&](__m128 v) { return _mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(v, magnitude), limit)); };
    if ((inside(xa) & inside(xb) & inside(ya) & inside(yb)) != 0xF) return false;
    const __m128 scale = _mm_set1_ps(float(1 << kSubPixelBits));
    alignas(16) int32_t ix[8], iy[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_cvtps_epi32(_mm_mul_ps(xa, scale)));
    _mm_store_si128(reinterpret_cast<__m128i*>(ix + 4), _mm_cvtps_epi32(_mm_mul_ps(xb, scale)));
    _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_cvtps_epi32(_mm_mul_ps(ya, scale)));
    _mm_store_si128(reinterpret_cast<__m128i*>(iy + 4), _mm_cvtps_epi32(_mm_mul_ps(yb, scale)));
    int64_t sx[6], sy[6];
    for (int k = 0; k < 6; ++k) {
        sx[k] = ix[k];
        sy[k] = iy[k];
    }
    const auto winding = [&](int k) {
        return (sx[k + 1] - sx[k]) * (sy[k + 2] - sy[k]) - (sx[k + 2] - sx[k]) * (sy[k + 1] - sy[k]);
    };
    const int64_t w1 = winding(0), w2 = winding(3);
    if (w1 == 0 || w2 == 0 || (w1 > 0) != (w2 > 0)) return false;

    // Two x and two y values (snapped): the lanes equal to the first, and the others all equal
    // to one second value. `far` marks the lanes at the greater one.
    const auto twoValues = [](const int32_t* v, int64_t* values, int* far) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(v));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(v + 4));
        const auto lanes = [&](int32_t value) {
            const __m128i w = _mm_set1_epi32(value);
            return (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, w))) |
                    _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(b, w))) << 4) & 0x3F;
        };
        const int first = lanes(v[0]);
        if (first == 0x3F) return false;
        const int32_t other = v[std::countr_zero(uint32_t(~first))];
        const int second = lanes(other);
        if ((first | second) != 0x3F) return false;
        values[0] = std::min(v[0], other);
        values[1] = std::max(v[0], other);
        *far = other > v[0] ? second : first;
        return true;
    };
    int64_t xs[2], ys[2];
    int right = 0, below = 0;
    if (!twoValues(ix, xs, &right) || !twoValues(iy, ys, &below)) return false;
    // Each triangle uses three different corners and they leave out opposite ones: then the two
    // share the diagonal and tile the rectangle.
    int used[2] = {0, 0};
    for (int k = 0; k < 6; ++k) used[k / 3] |= 1 << ((below >> k & 1) * 2 + (right >> k & 1));
    if (std::popcount(uint32_t(used[0])) != 3 || std::popcount(uint32_t(used[1])) != 3) return false;
    const int miss1 = std::countr_zero(uint32_t(~used[0] & 0xF)), miss2 = std::countr_zero(uint32_t(~used[1] & 0xF));
    if (miss1 + miss2 != 3) return false;

    FillMatch(xs, ys, sx, sy, w1, w2, out);
    return true;
}

namespace {

// Of the four vertices' masks (`below` << 4 | `right`, bit c for vertex c), the corner
// (below * 2 + right) of each, two bits a vertex; kNone when they do not lie on four corners.
struct QuadCorners {
    static constexpr uint8_t kNone = 0xFF;  // no four different corners give it (it repeats corner 3)
    uint8_t of[256];
    constexpr QuadCorners() : of() {
        for (int masks = 0; masks < 256; ++masks) {
            int seen = 0, packed = 0;
            for (int c = 0; c < 4; ++c) {
                const int at = (masks >> (4 + c) & 1) * 2 + (masks >> c & 1);
                seen |= 1 << at;
                packed |= at << (2 * c);
            }
            of[masks] = seen == 0xF ? uint8_t(packed) : kNone;
        }
    }
};
constexpr QuadCorners kQuadCorners;

}  // namespace

bool MatchQuad(const float x[4], const float y[4], const uint8_t corner[6], RectangleMatch* out) {
    const __m128 vx = _mm_loadu_ps(x), vy = _mm_loadu_ps(y);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), limit = _mm_set1_ps(kMaxScreenCoord);
    if ((_mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(vx, magnitude), limit)) &
         _mm_movemask_ps(_mm_cmplt_ps(_mm_and_ps(vy, magnitude), limit))) != 0xF)
        return false;
    const __m128 scale = _mm_set1_ps(float(1 << kSubPixelBits));
    alignas(16) int32_t ix[4], iy[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_cvtps_epi32(_mm_mul_ps(vx, scale)));
    _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_cvtps_epi32(_mm_mul_ps(vy, scale)));
    // Two values each way, at each vertex the lesser or the greater one.
    const __m128i sxv = _mm_load_si128(reinterpret_cast<const __m128i*>(ix));
    const __m128i syv = _mm_load_si128(reinterpret_cast<const __m128i*>(iy));
    // The least and greatest of the four, in every lane.
    const auto extremes = [](__m128i v, int32_t* lo, int32_t* hi) {
        const auto least = [](__m128i a, __m128i b) {
            const __m128i less = _mm_cmplt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(less, a), _mm_andnot_si128(less, b));
        };
        const auto greatest = [](__m128i a, __m128i b) {
            const __m128i more = _mm_cmpgt_epi32(a, b);
            return _mm_or_si128(_mm_and_si128(more, a), _mm_andnot_si128(more, b));
        };
        __m128i l = least(v, _mm_shuffle_epi32(v, 0xB1)), g = greatest(v, _mm_shuffle_epi32(v, 0xB1));
        l = least(l, _mm_shuffle_epi32(l, 0x4E));
        g = greatest(g, _mm_shuffle_epi32(g, 0x4E));
        *lo = _mm_cvtsi128_si32(l);
        *hi = _mm_cvtsi128_si32(g);
    };
    int32_t xlo, xhi, ylo, yhi;
    extremes(sxv, &xlo, &xhi);
    extremes(syv, &ylo, &yhi);
    const auto lanes = [](__m128i v, int32_t value) {
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, _mm_set1_epi32(value))));
    };
    const int right = lanes(sxv, xhi), below = lanes(syv, yhi);
    if (xlo == xhi || ylo == yhi || (lanes(sxv, xlo) | right) != 0xF || (lanes(syv, ylo) | below) != 0xF) return false;
    // The corner (below * 2 + right) of each vertex. Each triangle must use three different
    // corners and the two leave out opposite ones: then the four vertices lie on the four
    // corners (the two triangles use them all), and each triangle leaves out the corner of the
    // vertex it does not use.
    const uint8_t corners = kQuadCorners.of[below << 4 | right];
    if (corners == kQuadCorners.kNone) return false;
    const int cornerOf[4] = {corners & 3, corners >> 2 & 3, corners >> 4 & 3, corners >> 6};
    const auto distinct = [&](const uint8_t* t) { return t[0] != t[1] && t[1] != t[2] && t[0] != t[2]; };
    if (!distinct(corner) || !distinct(corner + 3)) return false;
    const int miss1 = cornerOf[6 - corner[0] - corner[1] - corner[2]];
    const int miss2 = cornerOf[6 - corner[3] - corner[4] - corner[5]];
    if (miss1 + miss2 != 3) return false;
    int64_t sx[6], sy[6];
    for (int k = 0; k < 6; ++k) {
        sx[k] = ix[corner[k]];
        sy[k] = iy[corner[k]];
    }
    const auto winding = [&](int k) {
        return (sx[k + 1] - sx[k]) * (sy[k + 2] - sy[k]) - (sx[k + 2] - sx[k]) * (sy[k + 1] - sy[k]);
    };
    const int64_t w1 = winding(0), w2 = winding(3);
    if (w1 == 0 || w2 == 0 || (w1 > 0) != (w2 > 0)) return false;
    const int64_t xs[2] = {xlo, xhi}, ys[2] = {ylo, yhi};

    FillMatch(xs, ys, sx, sy, w1, w2, out);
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
    // Every corner carries one rhw (checked below): perspective pairs are turned away first.
    for (const RasterVertex* v : all)
        if (v->rhw != all[0]->rhw) return false;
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
