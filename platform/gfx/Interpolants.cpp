#include "platform/gfx/Interpolants.h"

#include <emmintrin.h>

#include <bit>
#include <cstdint>

namespace platform::gfx {
namespace {

inline Plane MakePlane(float f0, float f1, float f2, double ex1, double ey1, double ex2, double ey2, double inv) {
    Plane p;
    const double d1 = double(f1) - f0, d2 = double(f2) - f0;
    p.c = f0;
    p.dx = float((d1 * ey2 - d2 * ey1) * inv);
    p.dy = float((d2 * ex1 - d1 * ex2) * inv);
    return p;
}

// Two planes at a time, in the lanes of one register (the same operations as MakePlane): the
// values `f0`, `f1`, `f2` of the three vertices in the two low lanes.
struct PlaneEdges {
    __m128d ex1, ey1, ex2, ey2, inv;
};
inline void PlanePair(const PlaneEdges& e, __m128 f0, __m128 f1, __m128 f2, Plane* p, Plane* q) {
    const __m128d g0 = _mm_cvtps_pd(f0);
    const __m128d d1 = _mm_sub_pd(_mm_cvtps_pd(f1), g0), d2 = _mm_sub_pd(_mm_cvtps_pd(f2), g0);
    const __m128 dx = _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d1, e.ey2), _mm_mul_pd(d2, e.ey1)), e.inv));
    const __m128 dy = _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(_mm_mul_pd(d2, e.ex1), _mm_mul_pd(d1, e.ex2)), e.inv));
    alignas(16) float c4[4], dx4[4], dy4[4];
    _mm_store_ps(c4, f0);
    _mm_store_ps(dx4, dx);
    _mm_store_ps(dy4, dy);
    *p = Plane{c4[0], dx4[0], dy4[0]};
    *q = Plane{c4[1], dx4[1], dy4[1]};
}

inline __m128 TwoFloats(const float* f) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(f))); }

}  // namespace

void SetupTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, uint32_t attrs,
                   PrimitiveSetup& s, uint64_t planes) {
    const RasterVertex* const v[3] = {&a, &b, &c};
    const float x[3] = {a.x, b.x, c.x}, y[3] = {a.y, b.y, c.y};
    SetupTriangleAt(v, x, y, attrs, s, planes);
}

void SetupTriangleAt(const RasterVertex* const v[3], const float x[3], const float y[3], uint32_t attrs,
                     PrimitiveSetup& s, uint64_t planes) {
    const RasterVertex &a = *v[0], &b = *v[1], &c = *v[2];
    s.x0 = x[0];
    s.y0 = y[0];
    s.attrCount = attrs;
    const double ex1 = double(x[1]) - x[0], ey1 = double(y[1]) - y[0];
    const double ex2 = double(x[2]) - x[0], ey2 = double(y[2]) - y[0];
    const double area = ex1 * ey2 - ex2 * ey1;
    const double inv = area != 0.0 ? 1.0 / area : 0.0;
    // Perspective correction is the identity exactly when the three rhw are the same number
    // (pre-transformed screen quads): compared bit for bit, so that -0 and +0 never pass, and
    // not a NaN.
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    s.perspective = !(bits(a.rhw) == bits(b.rhw) && bits(a.rhw) == bits(c.rhw) && a.rhw == a.rhw);
    const PlaneEdges edges{_mm_set1_pd(ex1), _mm_set1_pd(ey1), _mm_set1_pd(ex2), _mm_set1_pd(ey2), _mm_set1_pd(inv)};
    const auto pair = [&](__m128 f0, __m128 f1, __m128 f2, Plane* p, Plane* q) { PlanePair(edges, f0, f1, f2, p, q); };
    const auto two = TwoFloats;
    pair(two(&a.z), two(&b.z), two(&c.z), &s.z, &s.rhw);  // z and rhw lie side by side
    // Only the planes asked for, by pairs of attributes (the other one of a pair is built too).
    const uint64_t below = attrs >= 64 ? ~uint64_t(0) : (uint64_t(1) << attrs) - 1;
    const __m128 ra = _mm_set1_ps(a.rhw), rb = _mm_set1_ps(b.rhw), rc = _mm_set1_ps(c.rhw);
    for (uint64_t todo = planes & below; todo != 0;) {
        const uint32_t i = uint32_t(std::countr_zero(todo)) & ~1u;
        todo &= ~(uint64_t(3) << i);
        if (i + 1 >= attrs) {  // an odd count's last one alone
            if (s.perspective)
                s.attr[i] = MakePlane(a.attr[i] * a.rhw, b.attr[i] * b.rhw, c.attr[i] * c.rhw, ex1, ey1, ex2, ey2, inv);
            else
                s.attr[i] = MakePlane(a.attr[i], b.attr[i], c.attr[i], ex1, ey1, ex2, ey2, inv);
            continue;
        }
        __m128 fa = two(a.attr + i), fb = two(b.attr + i), fc = two(c.attr + i);
        if (s.perspective) {
            fa = _mm_mul_ps(fa, ra);
            fb = _mm_mul_ps(fb, rb);
            fc = _mm_mul_ps(fc, rc);
        }
        pair(fa, fb, fc, &s.attr[i], &s.attr[i + 1]);
    }
}

bool SetupAffineTexture(const float rhw[3], const float* const uv[3], const float x[3], const float y[3],
                        uint32_t attrs, PrimitiveSetup& s) {
    // As SetupTriangleAt works them out.
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    if (attrs < kAttrTex + 2 || !(bits(rhw[0]) == bits(rhw[1]) && bits(rhw[0]) == bits(rhw[2]) && rhw[0] == rhw[0]))
        return false;
    s.x0 = x[0];
    s.y0 = y[0];
    s.attrCount = attrs;
    s.perspective = false;
    const double ex1 = double(x[1]) - x[0], ey1 = double(y[1]) - y[0];
    const double ex2 = double(x[2]) - x[0], ey2 = double(y[2]) - y[0];
    const double area = ex1 * ey2 - ex2 * ey1;
    const double inv = area != 0.0 ? 1.0 / area : 0.0;
    const PlaneEdges edges{_mm_set1_pd(ex1), _mm_set1_pd(ey1), _mm_set1_pd(ex2), _mm_set1_pd(ey2), _mm_set1_pd(inv)};
    PlanePair(edges, TwoFloats(uv[0]), TwoFloats(uv[1]), TwoFloats(uv[2]), &s.attr[kAttrTex], &s.attr[kAttrTex + 1]);
    return true;
}

}  // namespace platform::gfx
