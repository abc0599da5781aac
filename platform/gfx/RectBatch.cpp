#include "platform/gfx/RectBatch.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "platform/gfx/Clipper.h"
#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/VertexPipeline.h"

namespace platform::gfx {

namespace {

// The vertex layout the batch reads: position, diffuse, one pair of texture coordinates.
constexpr uint32_t kBatchFvf = Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1;
constexpr int32_t kOffDiffuse = 12, kOffU = 16, kOffV = 20;
constexpr float kBatchMinW = 1e-6f;  // the clipper's near limit on w

// ((x * m0j + y * m1j) + z * m2j) + m3j: TransformPoint's order, eight points at once.
__attribute__((target("avx2"))) inline __m256 Column(const float (*m)[4], int j, __m256 x, __m256 y, __m256 z) {
    const __m256 a = _mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(m[0][j])), _mm256_mul_ps(y, _mm256_set1_ps(m[1][j])));
    return _mm256_add_ps(_mm256_add_ps(a, _mm256_mul_ps(z, _mm256_set1_ps(m[2][j]))), _mm256_set1_ps(m[3][j]));
}

#define QX_AVX2 __attribute__((target("avx2"), always_inline)) inline
QX_AVX2 __m256i Eq(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(a, b); }
QX_AVX2 __m256i Both(__m256i a, __m256i b) { return _mm256_and_si256(a, b); }
// Lanes strictly inside (-2^24, 2^24).
QX_AVX2 __m256i Exact(__m256i v) {
    return Both(_mm256_cmpgt_epi32(_mm256_set1_epi32(1 << 24), v), _mm256_cmpgt_epi32(v, _mm256_set1_epi32(-(1 << 24))));
}
// The first pixel centre at or past a snapped edge.
QX_AVX2 __m256i PixelOf(__m256i v) {
    return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32((1 << kSubPixelBits) - 1)), kSubPixelBits);
}
// MakePlane's c, dx and dy of the values `f` of a triangle's three vertices in four lanes.
QX_AVX2 void PlaneOf4(const __m128 f[3], __m256d ex1, __m256d ey1, __m256d ex2, __m256d ey2, __m256d inv, float* c,
                      float* dx, float* dy) {
    const __m256d g0 = _mm256_cvtps_pd(f[0]);
    const __m256d d1 = _mm256_sub_pd(_mm256_cvtps_pd(f[1]), g0), d2 = _mm256_sub_pd(_mm256_cvtps_pd(f[2]), g0);
    _mm_storeu_ps(c, f[0]);
    _mm_storeu_ps(dx, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d1, ey2), _mm256_mul_pd(d2, ey1)), inv)));
    _mm_storeu_ps(dy, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(d2, ex1), _mm256_mul_pd(d1, ex2)), inv)));
}

// Vertex a, then b and c (swapped in the lanes of `swap`), of four values by corner.
QX_AVX2 void Pick(const __m256* f, int a, int b, int c, __m256 swap, __m256* out) {
    out[0] = f[a];
    out[1] = _mm256_blendv_ps(f[b], f[c], swap);
    out[2] = _mm256_blendv_ps(f[c], f[b], swap);
}

// SetupAffineTexture's planes of one triangle (vertices a, b, c: float pixel positions, u and
// v) in four lanes, in doubles as it works them out.
QX_AVX2 void PlanesOf4(const __m128 x[3], const __m128 y[3], const __m128 u[3], const __m128 v[3], float* out,
                       size_t stride) {
    const __m256d x0 = _mm256_cvtps_pd(x[0]), y0 = _mm256_cvtps_pd(y[0]);
    const __m256d ex1 = _mm256_sub_pd(_mm256_cvtps_pd(x[1]), x0), ey1 = _mm256_sub_pd(_mm256_cvtps_pd(y[1]), y0);
    const __m256d ex2 = _mm256_sub_pd(_mm256_cvtps_pd(x[2]), x0), ey2 = _mm256_sub_pd(_mm256_cvtps_pd(y[2]), y0);
    const __m256d area = _mm256_sub_pd(_mm256_mul_pd(ex1, ey2), _mm256_mul_pd(ex2, ey1));
    const __m256d nonzero = _mm256_cmp_pd(area, _mm256_setzero_pd(), _CMP_NEQ_UQ);
    const __m256d inv = _mm256_and_pd(nonzero, _mm256_div_pd(_mm256_set1_pd(1.0), area));
    _mm_storeu_ps(out, x[0]);
    _mm_storeu_ps(out + stride, y[0]);
    PlaneOf4(u, ex1, ey1, ex2, ey2, inv, out + 2 * stride, out + 3 * stride, out + 4 * stride);
    PlaneOf4(v, ex1, ey1, ex2, ey2, inv, out + 5 * stride, out + 6 * stride, out + 7 * stride);
}
#undef QX_AVX2

}  // namespace

bool RectBatch::Begin(const DeviceState& st, uint32_t fvf, bool cornerReady, const uint8_t* first, uint32_t stride,
                      size_t count) {
    prepared_ = false;
    ok_ = 0;
    on_ = cornerReady && fvf == kBatchFvf && stride >= 24 && count * stride < (size_t(1) << 31) &&
          __builtin_cpu_supports("avx2");
    if (!on_) return false;
    first_ = first;
    stride_ = stride;
    viewport_ = st.viewport;
    // The matrices the vertex pipeline works with (world times view, then projection).
    const Matrix wv = Multiply(st.world[0], st.view);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            worldView_[i][j] = wv.m[i][j];
            projection_[i][j] = st.projection.m[i][j];
        }
    return true;
}

__attribute__((target("avx2"))) void RectBatch::Prepare(const uint32_t* idx, uint32_t firstTriangle, uint32_t ahead) {
    start_ = firstTriangle;
    prepared_ = true;
    // The pairs of particle order: vertices b .. b + 3.
    alignas(32) int32_t base[kLanes];
    uint32_t pattern = 0;
    for (uint32_t k = 0; k < kLanes; ++k) {
        const uint32_t* q = idx + 6 * k;
        const uint32_t b = q[0];
        pattern |= uint32_t(q[1] == b + 1 && q[2] == b + 3 && q[3] == b + 2 && q[4] == b + 3 && q[5] == b + 1) << k;
        base_[k] = b;
        base[k] = int32_t(b * stride_);  // inside the draw's vertices (checked by the draw)
    }
    // The next batch's vertices (hints: particles' quads lie in a row, but the gathers below
    // would wait for them).
    if (ahead >= 2 * kLanes)
        for (uint32_t k = 0; k < kLanes; ++k) {
            const uint8_t* at = first_ + size_t(idx[6 * (kLanes + k)]) * stride_;
            __builtin_prefetch(at);
            __builtin_prefetch(at + 4 * stride_ - 1);
        }
    if (pattern == 0) {
        ok_ = 0;
        return;
    }
    const __m256i at0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(base));
    const float* from = reinterpret_cast<const float*>(first_);
    const __m256 zero = _mm256_setzero_ps(), sign = _mm256_set1_ps(-0.0f), one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f), guard = _mm256_set1_ps(kGuardBand);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)), limit = _mm256_set1_ps(kMaxScreenCoord);
    const __m256 scale = _mm256_set1_ps(float(1 << kSubPixelBits));
    const Viewport& vp = viewport_;
    const __m256 vpx = _mm256_set1_ps(float(vp.x)), vpy = _mm256_set1_ps(float(vp.y));
    const __m256 vpw = _mm256_set1_ps(float(vp.width)), vph = _mm256_set1_ps(float(vp.height));
    const __m256 minZ = _mm256_set1_ps(vp.minZ), depthRange = _mm256_set1_ps(vp.maxZ - vp.minZ);
    __m256 good = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    __m256i colour0 = _mm256_setzero_si256();
    for (int c = 0; c < 4; ++c) {
        const __m256i at = _mm256_add_epi32(at0, _mm256_set1_epi32(int32_t(c * stride_)));
        const __m256 px = _mm256_i32gather_ps(from, at, 1);
        const __m256 py = _mm256_i32gather_ps(from + 1, at, 1);
        const __m256 pz = _mm256_i32gather_ps(from + 2, at, 1);
        const __m256i colour = _mm256_i32gather_epi32(reinterpret_cast<const int*>(first_ + kOffDiffuse), at, 1);
        _mm256_store_ps(u_[c], _mm256_i32gather_ps(reinterpret_cast<const float*>(first_ + kOffU), at, 1));
        _mm256_store_ps(v_[c], _mm256_i32gather_ps(reinterpret_cast<const float*>(first_ + kOffV), at, 1));
        // Each triangle of one flat diffuse: in particle order, all four the same.
        if (c == 0) colour0 = colour;
        else good = _mm256_and_ps(good, _mm256_castsi256_ps(_mm256_cmpeq_epi32(colour, colour0)));
        // Camera space, then clip space.
        const __m256 cx = Column(worldView_, 0, px, py, pz), cy = Column(worldView_, 1, px, py, pz);
        const __m256 cz = Column(worldView_, 2, px, py, pz);
        const __m256 x = Column(projection_, 0, cx, cy, cz), y = Column(projection_, 1, cx, cy, cz);
        const __m256 z = Column(projection_, 2, cx, cy, cz), w = Column(projection_, 3, cx, cy, cz);
        // Inside every clip plane (OutsideOf4's distances).
        const __m256 gw = _mm256_mul_ps(guard, w);
        __m256 inside = _mm256_cmp_ps(_mm256_sub_ps(z, zero), zero, _CMP_GE_OQ);
        inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_sub_ps(w, z), zero, _CMP_GE_OQ));
        inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_sub_ps(w, _mm256_set1_ps(kBatchMinW)), zero, _CMP_GE_OQ));
        inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_add_ps(gw, x), zero, _CMP_GE_OQ));
        inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_add_ps(gw, _mm256_xor_ps(x, sign)), zero, _CMP_GE_OQ));
        inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_add_ps(gw, y), zero, _CMP_GE_OQ));
        inside = _mm256_and_ps(inside, _mm256_cmp_ps(_mm256_add_ps(gw, _mm256_xor_ps(y, sign)), zero, _CMP_GE_OQ));
        good = _mm256_and_ps(good, inside);
        // The screen (the one-pair road's mapping).
        const __m256 rhw = _mm256_div_ps(one, w);
        const __m256 sx = _mm256_add_ps(vpx, _mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(x, rhw), one), vpw), half));
        const __m256 sy = _mm256_add_ps(vpy, _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(one, _mm256_mul_ps(y, rhw)), vph), half));
        const __m256 sz = _mm256_add_ps(minZ, _mm256_mul_ps(_mm256_mul_ps(z, rhw), depthRange));
        _mm256_store_ps(z_[c], sz);
        _mm256_store_ps(rhw_[c], rhw);
        // Inside the drawable range (not NaN), then snapped.
        good = _mm256_and_ps(good, _mm256_cmp_ps(_mm256_and_ps(sx, magnitude), limit, _CMP_LT_OQ));
        good = _mm256_and_ps(good, _mm256_cmp_ps(_mm256_and_ps(sy, magnitude), limit, _CMP_LT_OQ));
        _mm256_store_si256(reinterpret_cast<__m256i*>(sx_[c]), _mm256_cvtps_epi32(_mm256_mul_ps(sx, scale)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(sy_[c]), _mm256_cvtps_epi32(_mm256_mul_ps(sy, scale)));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(diffuse_), colour0);
    // A rectangle with vertices 0 and 2 at opposite corners, 1 and 3 at the other two (what
    // MatchQuad takes for the particle order).
    __m256i x[4], y[4];
    for (int c = 0; c < 4; ++c) {
        x[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(sx_[c]));
        y[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(sy_[c]));
    }
    const __m256i across = _mm256_andnot_si256(_mm256_or_si256(Eq(x[0], x[2]), Eq(y[0], y[2])), _mm256_set1_epi32(-1));
    const __m256i first = Both(Both(Eq(x[1], x[0]), Eq(y[1], y[2])), Both(Eq(x[3], x[2]), Eq(y[3], y[0])));
    const __m256i second = Both(Both(Eq(x[1], x[2]), Eq(y[1], y[0])), Both(Eq(x[3], x[0]), Eq(y[3], y[2])));
    // Edges below 2^24 subpixels: the covered pixels in integers (FillMatch's exact case).
    const __m256i exactAll = Both(Both(Exact(x[0]), Exact(x[2])), Both(Exact(y[0]), Exact(y[2])));
    const __m256i matched = Both(Both(across, _mm256_or_si256(first, second)), exactAll);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rect_[0]), PixelOf(_mm256_min_epi32(x[0], x[2])));
    _mm256_store_si256(reinterpret_cast<__m256i*>(rect_[1]), PixelOf(_mm256_min_epi32(y[0], y[2])));
    _mm256_store_si256(reinterpret_cast<__m256i*>(rect_[2]), PixelOf(_mm256_max_epi32(x[0], x[2])));
    _mm256_store_si256(reinterpret_cast<__m256i*>(rect_[3]), PixelOf(_mm256_max_epi32(y[0], y[2])));
    // The first triangle's winding: in the first layout its area is -(x2 - x0)(y2 - y0), in the
    // second +(x2 - x0)(y2 - y0).
    const __m256i sameWay = _mm256_xor_si256(_mm256_cmpgt_epi32(x[2], x[0]), _mm256_cmpgt_epi32(y[2], y[0]));
    const __m256i negative = _mm256_or_si256(_mm256_andnot_si256(sameWay, first), _mm256_and_si256(sameWay, second));
    counterClockwise_ = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(negative)));
    // Affine planes when the four rhw are one number (bit for bit, not a NaN).
    const __m256i r0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(rhw_[0]));
    __m256i sameRhw = _mm256_castps_si256(_mm256_cmp_ps(_mm256_castsi256_ps(r0), _mm256_castsi256_ps(r0), _CMP_EQ_OQ));
    for (int c = 1; c < 4; ++c)
        sameRhw = Both(sameRhw, Eq(r0, _mm256_load_si256(reinterpret_cast<const __m256i*>(rhw_[c]))));
    flatRhw_ = uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(sameRhw)));
    // Each triangle's vertices as PrepareSnappedTexture orders them: (0, 1, 3) and (2, 3, 1),
    // the last two swapped when the area is negative.
    const __m256 pixel = _mm256_set1_ps(1.0f / float(1 << kSubPixelBits));
    __m256 fx[4], fy[4], fu[4], fv[4];
    for (int c = 0; c < 4; ++c) {
        fx[c] = _mm256_mul_ps(_mm256_cvtepi32_ps(x[c]), pixel);  // exact below 2^24
        fy[c] = _mm256_mul_ps(_mm256_cvtepi32_ps(y[c]), pixel);
        fu[c] = _mm256_load_ps(u_[c]);
        fv[c] = _mm256_load_ps(v_[c]);
    }
    const __m256 swap = _mm256_castsi256_ps(negative);
    for (int t = 0; t < 2; ++t) {
        const int a = t == 0 ? 0 : 2, b = t == 0 ? 1 : 3, c = t == 0 ? 3 : 1;
        __m256 tx[3], ty[3], tu[3], tv[3];
        Pick(fx, a, b, c, swap, tx);
        Pick(fy, a, b, c, swap, ty);
        Pick(fu, a, b, c, swap, tu);
        Pick(fv, a, b, c, swap, tv);
        for (int half = 0; half < 2; ++half) {
            __m128 hx[3], hy[3], hu[3], hv[3];
            for (int k = 0; k < 3; ++k) {
                hx[k] = half ? _mm256_extractf128_ps(tx[k], 1) : _mm256_castps256_ps128(tx[k]);
                hy[k] = half ? _mm256_extractf128_ps(ty[k], 1) : _mm256_castps256_ps128(ty[k]);
                hu[k] = half ? _mm256_extractf128_ps(tu[k], 1) : _mm256_castps256_ps128(tu[k]);
                hv[k] = half ? _mm256_extractf128_ps(tv[k], 1) : _mm256_castps256_ps128(tv[k]);
            }
            PlanesOf4(hx, hy, hu, hv, &planes_[t][0][4 * half], kLanes);
        }
    }
    // Each triangle's depth when flat, else a NaN: (0, 1, 3) and (2, 3, 1).
    for (int t = 0; t < 2; ++t) {
        const __m256 za = _mm256_load_ps(z_[t == 0 ? 0 : 2]), zb = _mm256_load_ps(z_[t == 0 ? 1 : 3]);
        const __m256 zc = _mm256_load_ps(z_[t == 0 ? 3 : 1]);
        const __m256 flatZ = _mm256_and_ps(_mm256_cmp_ps(_mm256_sub_ps(za, za), zero, _CMP_EQ_OQ),
                                           _mm256_and_ps(_mm256_cmp_ps(zb, za, _CMP_EQ_OQ), _mm256_cmp_ps(zc, za, _CMP_EQ_OQ)));
        _mm256_store_ps(depth_[t], _mm256_blendv_ps(_mm256_set1_ps(NAN), za, flatZ));
    }
    ok_ = pattern & uint32_t(_mm256_movemask_ps(_mm256_and_ps(good, _mm256_castsi256_ps(matched))));
}

RectBatch::Answer RectBatch::Pair(uint32_t i, const uint32_t* idx, uint32_t n, RectRoad& road, uint32_t attrs,
                                  uint32_t cullMode, uint32_t* pairs, uint32_t* highest) {
    *pairs = 1;
    lastSettled_ = false;
    if (!on_) return Answer::Other;
    if (!prepared_ || i < start_ || i >= start_ + 2 * kLanes) {
        if (n - i < 2 * kLanes) return Answer::Other;  // the last few pairs: one by one
        Prepare(idx + 3 * size_t(i), i, n - i - 2 * kLanes);
        // The lanes the quick fill may take (as PrepareSnappedTexture culls and builds planes),
        // its tests on them at once.
        const uint32_t culled = cullMode == CullMode::CW ? ~counterClockwise_ : cullMode == CullMode::CCW ? counterClockwise_ : 0;
        const uint32_t candidates = attrs >= kAttrTex + 2 ? ok_ & flatRhw_ & ~culled : 0;
        const RectSpan::QuickLanes lanes{rect_, {planes_[0], planes_[1]}, diffuse_, depth_, attrs};
        settled_ = candidates ? road.PrepareQuickLanes(lanes, candidates) : 0;
    }
    const uint32_t offset = i - start_;
    if (offset & 1) return Answer::Other;
    const uint32_t k = offset / 2;
    if (!(ok_ >> k & 1)) return Answer::Other;
    if (settled_ >> k & 1) {
        // This lane and the settled ones right after it, in order.
        // The target rows of a lane are asked for two lanes before it is blended.
        constexpr uint32_t kAhead = 2;
        for (uint32_t j = k; j < std::min(k + kAhead, kLanes); ++j)
            if (settled_ >> j & 1) road.PrefetchQuickLane(j);
        uint32_t last = k;
        for (;; ++last) {
            if (last + kAhead < kLanes && (settled_ >> (last + kAhead) & 1)) road.PrefetchQuickLane(last + kAhead);
            road.FillQuickLane(last);
            if (last + 1 >= kLanes || !(settled_ >> (last + 1) & 1)) break;
        }
        *pairs = last - k + 1;
        lastSettled_ = true;
        *highest = std::max(*highest, base_[last] + 3);
        for (uint32_t j = k; j < last; ++j) *highest = std::max(*highest, base_[j] + 3);
        return Answer::Drawn;
    }
    // As PrepareSnappedTexture culls and takes the planes (then QuickFill misses the pair).
    const bool counterClockwise = counterClockwise_ >> k & 1;
    if ((cullMode == CullMode::CW && !counterClockwise) || (cullMode == CullMode::CCW && counterClockwise) ||
        !(flatRhw_ >> k & 1) || attrs < kAttrTex + 2)
        return Answer::Missed;
    for (int t = 0; t < 2; ++t) {
        PrimitiveSetup& s = setup_[t];
        const float (*p)[kLanes] = planes_[t];
        s.x0 = p[kX0][k];
        s.y0 = p[kY0][k];
        s.attrCount = attrs;
        s.perspective = false;
        s.attr[kAttrTex] = Plane{p[kUc][k], p[kUdx][k], p[kUdy][k]};
        s.attr[kAttrTex + 1] = Plane{p[kVc][k], p[kVdx][k], p[kVdy][k]};
    }
    const uint32_t flat[2] = {diffuse_[k], diffuse_[k]};
    const float depth[2] = {depth_[0][k], depth_[1][k]};
    return road.DrawQuickPlanes(rect_[0][k], rect_[1][k], rect_[2][k], rect_[3][k], setup_[0], setup_[1], flat, depth)
               ? Answer::Drawn
               : Answer::Missed;
}

}  // namespace platform::gfx
