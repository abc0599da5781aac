/*
 * Clips homogeneous positions against seven planes, each expressed as a signed distance that is
 * zero or more inside. The outcode functions compute the distances with SSE to tell whether a
 * vertex needs clipping, while ClipPolygon and ClipLine use the scalar Dist and make new vertices
 * with Lerp where an edge crosses a plane. The plane numbers of Dist are also the bit numbers of
 * the outcode, so both must change together.
 */
#include "platform/gfx/Clipper.h"

#include <xmmintrin.h>

#include <algorithm>
#include <utility>

namespace platform::gfx {
namespace {

constexpr int kPlanes = 7;
constexpr float kMinW = 1e-6f;

// Signed distance to plane p (>= 0 inside).
inline float Dist(const ProcessedVertex& v, int p) {
    switch (p) {
        case 0: return v.z;                        // near
        case 1: return v.w - v.z;                  // far
        case 2: return v.w - kMinW;                // in front of the eye
        case 3: return kGuardBand * v.w + v.x;     // left
        case 4: return kGuardBand * v.w - v.x;     // right
        case 5: return kGuardBand * v.w + v.y;     // bottom
        default: return kGuardBand * v.w - v.y;    // top
    }
}

inline void Lerp(const ProcessedVertex& a, const ProcessedVertex& b, float t, uint32_t attrs, ProcessedVertex& o) {
    o.x = a.x + (b.x - a.x) * t;
    o.y = a.y + (b.y - a.y) * t;
    o.z = a.z + (b.z - a.z) * t;
    o.w = a.w + (b.w - a.w) * t;
    for (uint32_t i = 0; i < attrs; ++i) o.attr[i] = a.attr[i] + (b.attr[i] - a.attr[i]) * t;
}

}  // namespace

uint32_t ClipCode(const ProcessedVertex& v) { return ClipCodeOf(&v.x); }

uint32_t ClipCodeOf(const float clip[4]) {
    // Dist of the seven planes four at a time (the same single operations, so the same signs).
    const float x = clip[0], y = clip[1], z = clip[2], w0 = clip[3];
    const __m128 w = _mm_set1_ps(w0), gw = _mm_mul_ps(_mm_set1_ps(kGuardBand), w);
    // The lanes are z, w - z, w - kMinW and an unused zero that the mask 0x7 drops.
    const __m128 d0 = _mm_sub_ps(_mm_setr_ps(z, w0, w0, 0.0f), _mm_setr_ps(0.0f, z, kMinW, 0.0f));
    const __m128 xy = _mm_setr_ps(x, -x, y, -y);
    const __m128 d1 = _mm_add_ps(gw, xy);
    const __m128 zero = _mm_setzero_ps();
    // Inverting "greater or equal" instead of testing "less" makes a NaN distance count as
    // outside.
    const int out0 = ~_mm_movemask_ps(_mm_cmpge_ps(d0, zero)) & 0x7;
    const int out1 = ~_mm_movemask_ps(_mm_cmpge_ps(d1, zero)) & 0xF;
    // With x = 300, y = 0, z = 0.5 and w = 1 only 256 - 300 is negative, which sets bit 4 (right).
    return uint32_t(out0 | out1 << 3);
}

uint32_t OutsideOf4(const float x[4], const float y[4], const float z[4], const float w[4]) {
    // ClipCodeOf's distances, one plane at a time over the four positions.
    const __m128 vx = _mm_loadu_ps(x), vy = _mm_loadu_ps(y), vz = _mm_loadu_ps(z), vw = _mm_loadu_ps(w);
    const __m128 zero = _mm_setzero_ps(), sign = _mm_set1_ps(-0.0f);
    const __m128 gw = _mm_mul_ps(_mm_set1_ps(kGuardBand), vw);
    __m128 inside = _mm_cmpge_ps(_mm_sub_ps(vz, zero), zero);
    inside = _mm_and_ps(inside, _mm_cmpge_ps(_mm_sub_ps(vw, vz), zero));
    inside = _mm_and_ps(inside, _mm_cmpge_ps(_mm_sub_ps(vw, _mm_set1_ps(kMinW)), zero));
    inside = _mm_and_ps(inside, _mm_cmpge_ps(_mm_add_ps(gw, vx), zero));
    inside = _mm_and_ps(inside, _mm_cmpge_ps(_mm_add_ps(gw, _mm_xor_ps(vx, sign)), zero));
    inside = _mm_and_ps(inside, _mm_cmpge_ps(_mm_add_ps(gw, vy), zero));
    inside = _mm_and_ps(inside, _mm_cmpge_ps(_mm_add_ps(gw, _mm_xor_ps(vy, sign)), zero));
    return uint32_t(~_mm_movemask_ps(inside) & 0xF);
}

// Cuts the polygon by one plane after another, each pass reading the result of the last and
// writing the other buffer, so `in` is not written by the passes.
uint32_t ClipPolygon(const ProcessedVertex* in, uint32_t n, uint32_t attrs, ProcessedVertex* out) {
    ProcessedVertex bufA[kMaxClipVerts], bufB[kMaxClipVerts];
    const ProcessedVertex* src = in;
    ProcessedVertex* dst = bufA;
    uint32_t count = n;
    for (int p = 0; p < kPlanes && count > 0; ++p) {
        bool anyOut = false;
        for (uint32_t i = 0; i < count; ++i)
            if (!(Dist(src[i], p) >= 0.0f)) anyOut = true;
        // A plane with every vertex inside costs no copy: src stays as it is.
        if (!anyOut) continue;
        uint32_t m = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const ProcessedVertex& a = src[i];
            const ProcessedVertex& b = src[(i + 1) % count];
            const float da = Dist(a, p), db = Dist(b, p);
            const bool ina = da >= 0.0f, inb = db >= 0.0f;
            if (ina && m < kMaxClipVerts) dst[m++] = a;
            if (ina != inb && m < kMaxClipVerts) {
                // The crossing point follows a, which keeps the vertex order; da = 1 and db = -3
                // give t = 0.25.
                const float t = da / (da - db);
                Lerp(a, b, t, attrs, dst[m++]);
            }
        }
        count = m;
        src = dst;
        dst = (dst == bufA) ? bufB : bufA;
    }
    if (count < 3) return 0;
    for (uint32_t i = 0; i < count; ++i) out[i] = src[i];
    return count;
}

// Narrows the part t0..t1 of the line that is inside, plane by plane, and moves the ends only
// after the last one.
bool ClipLine(ProcessedVertex& a, ProcessedVertex& b, uint32_t attrs) {
    float t0 = 0.0f, t1 = 1.0f;
    for (int p = 0; p < kPlanes; ++p) {
        const float da = Dist(a, p), db = Dist(b, p);
        if (da < 0.0f && db < 0.0f) return false;
        if (da < 0.0f) t0 = std::max(t0, da / (da - db));
        else if (db < 0.0f) t1 = std::min(t1, da / (da - db));
    }
    if (t0 > t1) return false;
    // Both new ends are interpolated from the unchanged a and b, because t0 and t1 are measured
    // along the original line.
    ProcessedVertex na = a, nb = b;
    if (t0 > 0.0f) Lerp(a, b, t0, attrs, na);
    if (t1 < 1.0f) Lerp(a, b, t1, attrs, nb);
    a = na;
    b = nb;
    return true;
}

}  // namespace platform::gfx
