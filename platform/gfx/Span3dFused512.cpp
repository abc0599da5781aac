// The fused road of the 3D span routine sixteen pixels at a time, for processors with AVX-512
// (foundation and byte/word instructions). The same steps and the same arithmetic on every
// channel as the AVX2 form (Span3dFused.cpp), so the same pixels; lane masks take the place of
// the vector masks, and the filter and the blend keep each pixel's channels in its own 32-bit
// lane (two 16-bit lanes each) rather than unpacking them to 16 bits a half at a time.
#include <immintrin.h>

#include <algorithm>

#include "platform/gfx/Span3dFused.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // GCC 12's AVX-512 headers (undefined vectors)
#endif

namespace platform::gfx {
namespace {

constexpr uint8_t kOpTexture = 0, kOpDiffuse = 1, kOpCurrent = 2, kOpTFactor = 3, kOpWhite = 4;

#define QX_AVX512 __attribute__((target("avx512f,avx512bw"), always_inline)) inline

QX_AVX512 __m512 At(__m512 base, __m512 dx, __m512 d) { return _mm512_add_ps(base, _mm512_mul_ps(dx, d)); }

QX_AVX512 __m512 Value(__m512 base, __m512 dx, __m512 d, __m512 w, bool perspective) {
    const __m512 a = At(base, dx, d);
    return perspective ? _mm512_mul_ps(a, w) : a;
}

// AttrToByte (the maximum answers its second operand for NaN).
QX_AVX512 __m512i ToByte(__m512 v) {
    const __m512 c = _mm512_min_ps(_mm512_max_ps(v, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
    return _mm512_cvttps_epi32(_mm512_add_ps(c, _mm512_set1_ps(0.5f)));
}

// ToFixedTexel's saturation at +-1e9 (NaN to the low end).
QX_AVX512 __m512i ToFixedClamped(__m512 f) {
    const __mmask16 low = _mm512_cmp_ps_mask(f, _mm512_set1_ps(-1.0e9f), _CMP_GT_OQ);
    const __mmask16 high = _mm512_cmp_ps_mask(f, _mm512_set1_ps(1.0e9f), _CMP_GT_OQ);
    __m512i v = _mm512_mask_mov_epi32(_mm512_set1_epi32(-1000000000), low, _mm512_cvtps_epi32(f));
    return _mm512_mask_mov_epi32(v, high, _mm512_set1_epi32(1000000000));
}

// Each lane's i held to [0, last] (Clamp addressing).
QX_AVX512 __m512i ToEdge(__m512i i, __m512i last) {
    return _mm512_min_epi32(_mm512_max_epi32(i, _mm512_setzero_si512()), last);
}

QX_AVX512 __m512i MulChannels(__m512i x, __m512i y) {
    const __m512i zero = _mm512_setzero_si512(), k128 = _mm512_set1_epi16(128), k257 = _mm512_set1_epi16(257);
    const __m512i lo = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(y, zero)), k128), k257);
    const __m512i hi = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(y, zero)), k128), k257);
    return _mm512_packus_epi16(lo, hi);
}

// The constants of the integer steps, made once a call and kept in registers (or read from the
// stack): as plain constants the compiler builds them anew in the loop, a move and a broadcast
// each time.
struct Words {
    __m512i one, k128, k255, k256, k257, lowBytes;
};

QX_AVX512 Words MakeWords() {
    Words w{_mm512_set1_epi16(1),   _mm512_set1_epi16(128), _mm512_set1_epi16(255),
            _mm512_set1_epi16(256), _mm512_set1_epi16(257), _mm512_set1_epi32(0x00FF00FF)};
    __asm__("" : "+v"(w.one), "+v"(w.k128), "+v"(w.k255), "+v"(w.k256), "+v"(w.k257), "+v"(w.lowBytes));
    return w;
}

// Sixteen pixels' channels in 16-bit lanes, each pixel's in its own 32-bit lane: blue and red
// in `rb`, green and alpha in `ga` (no lanes move, so no shuffles).
struct Wide {
    __m512i rb, ga;
};

QX_AVX512 Wide Widen(__m512i x, const Words& k) {
    return {_mm512_and_si512(x, k.lowBytes), _mm512_srli_epi16(x, 8)};
}

QX_AVX512 __m512i Narrow(Wide x) { return _mm512_or_si512(x.rb, _mm512_slli_epi16(x.ga, 8)); }

// MulChannels of channels already widened.
QX_AVX512 Wide MulChannels(Wide x, __m512i y, const Words& k) {
    const Wide w = Widen(y, k);
    return {_mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(x.rb, w.rb), k.k128), k.k257),
            _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(x.ga, w.ga), k.k128), k.k257)};
}

// Filtered channels in 16-bit lanes: (top * wy0 + bottom * wy1 + 32768) >> 16 of the exact row
// sums, from the high and low halves of the products (the carries of the low halves and of the
// rounding added to the high ones).
QX_AVX512 __m512i FilterTwo(__m512i a, __m512i b, __m512i c, __m512i d, __m512i wx1, __m512i wy1, const Words& k) {
    const __m512i k256 = k.k256, one = k.one;
    const __m512i wx0 = _mm512_sub_epi16(k256, wx1), wy0 = _mm512_sub_epi16(k256, wy1);
    // Row sums reach at most 255 * 256 and stay exact in 16 bits.
    const __m512i top = _mm512_add_epi16(_mm512_mullo_epi16(a, wx0), _mm512_mullo_epi16(b, wx1));
    const __m512i bot = _mm512_add_epi16(_mm512_mullo_epi16(c, wx0), _mm512_mullo_epi16(d, wx1));
    const __m512i pl = _mm512_mullo_epi16(top, wy0), ph = _mm512_mulhi_epu16(top, wy0);
    const __m512i ql = _mm512_mullo_epi16(bot, wy1), qh = _mm512_mulhi_epu16(bot, wy1);
    const __m512i low = _mm512_add_epi16(pl, ql);
    const __mmask32 carry = _mm512_cmplt_epu16_mask(low, pl);  // pl + ql past 16 bits
    const __mmask32 round = _mm512_movepi16_mask(low);         // low + 32768 past 16 bits
    __m512i high = _mm512_add_epi16(ph, qh);
    high = _mm512_mask_add_epi16(high, carry, high, one);
    return _mm512_mask_add_epi16(high, round, high, one);
}

// The filtered texels, widened (the blend reads them so).
QX_AVX512 Wide Filter(__m512i c00, __m512i c10, __m512i c01, __m512i c11, __m512i u, __m512i v, const Words& k) {
    // The fractions (the low bytes of u and v) in both 16-bit lanes of their pixel.
    const __m512i pick = _mm512_set4_epi32(int32_t(0x800C800Cu), int32_t(0x80088008u), int32_t(0x80048004u),
                                           int32_t(0x80008000u));
    const __m512i wx1 = _mm512_shuffle_epi8(u, pick), wy1 = _mm512_shuffle_epi8(v, pick);
    const Wide a = Widen(c00, k), b = Widen(c10, k), c = Widen(c01, k), d = Widen(c11, k);
    return {FilterTwo(a.rb, b.rb, c.rb, d.rb, wx1, wy1, k), FilterTwo(a.ga, b.ga, c.ga, d.ga, wx1, wy1, k)};
}

QX_AVX512 __m512i SourceOver(Wide s, __m512i t, const Words& k) {
    const __m512i k128 = k.k128, k257 = k.k257, k255 = k.k255;
    const Wide d = Widen(t, k);
    // Each pixel's alpha in both its 16-bit lanes.
    const __m512i pick = _mm512_set4_epi32(0x0F0E0F0E, 0x0B0A0B0A, 0x07060706, 0x03020302);
    const __m512i a = _mm512_shuffle_epi8(s.ga, pick), ia = _mm512_sub_epi16(k255, a);
    const __m512i rb = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(s.rb, a), _mm512_mullo_epi16(d.rb, ia)), k128), k257);
    const __m512i ga = _mm512_mulhi_epu16(
        _mm512_add_epi16(_mm512_add_epi16(_mm512_mullo_epi16(s.ga, a), _mm512_mullo_epi16(d.ga, ia)), k128), k257);
    return Narrow({rb, ga});
}

QX_AVX512 __m512i Operand(uint8_t op, __m512i tex, __m512i diffuse, __m512i tfactor) {
    switch (op) {
        case kOpTexture: return tex;
        case kOpDiffuse:
        case kOpCurrent: return diffuse;
        case kOpTFactor: return tfactor;
        default: return _mm512_set1_epi32(-1);
    }
}

QX_AVX512 __m512i Product(uint8_t a, uint8_t b, __m512i tex, __m512i diffuse, __m512i tfactor) {
    if (b == kOpWhite) return Operand(a, tex, diffuse, tfactor);
    if (a == kOpWhite) return Operand(b, tex, diffuse, tfactor);
    return MulChannels(Operand(a, tex, diffuse, tfactor), Operand(b, tex, diffuse, tfactor));
}

// A primitive's x0 and its planes' steps along a row.
struct Steps {
    __m512 x0, z, rhw, u, v, d[4];
};

// The planes' values at x0 on one row.
struct Bases {
    __m512 z, rhw, u, v, d[4];
};

QX_AVX512 void StepsOf(const FusedPlanes& p, Steps* s) {
    s->x0 = _mm512_set1_ps(p.x0);
    s->z = _mm512_set1_ps(p.z.dx), s->rhw = _mm512_set1_ps(p.rhw.dx);
    s->u = _mm512_set1_ps(p.u.dx), s->v = _mm512_set1_ps(p.v.dx);
    for (int i = 0; i < 4; ++i) s->d[i] = _mm512_set1_ps(p.diffuse[i].dx);
}

QX_AVX512 void BasesOnRow(const FusedPlanes& p, int32_t y, int diffusePlanes, Bases* b) {
    const float dy = float(y) - p.y0;
#define base(q) _mm512_set1_ps((q).c + (q).dy * dy)
    b->z = base(p.z), b->rhw = base(p.rhw), b->u = base(p.u), b->v = base(p.v);
    for (int i = 0; i < diffusePlanes; ++i) b->d[i] = base(p.diffuse[i]);
#undef base
}

// The slot of `steps` that holds p's steps, worked out into a slot other than `keep` when
// neither does.
QX_AVX512 int StepsFor(const FusedPlanes* p, int keep, Steps* steps, const FusedPlanes** of) {
    for (int i = 0; i < 2; ++i)
        if (of[i] == p) return i;
    const int i = keep == 0 ? 1 : 0;
    StepsOf(*p, &steps[i]);
    of[i] = p;
    return i;
}

// Fetches texel row `row` into the cache from `column` over `count` texels and a line more
// (where it lies inside the texture); here rather than a call away, once a span.
QX_AVX512 void PrefetchTexelRow(const TexelView& view, int32_t column, int32_t row, int32_t count) {
    if (column < 0 || row < 0 || row >= int32_t(view.height) || column >= int32_t(view.width)) return;
    const int32_t end = std::min(count + 16, int32_t(view.width) - column);
    const uint32_t* first = view.texels + size_t(row) * view.pitch + uint32_t(column);
    for (int32_t c = 0; c < end; c += 16)  // 64-byte lines
        _mm_prefetch(reinterpret_cast<const char*>(first + c), _MM_HINT_T0);
}

// Whether the `use` lanes' left taps lie in the sixteen columns from bx (`column`: each lane's
// column less bx) on row by, with their right and lower taps inside the texture.
QX_AVX512 bool OneRun(__m512i column, __m512i ty, int32_t bx, int32_t by, int32_t lastRun, int32_t lastRow,
                      __mmask16 use, __m512i fifteen) {
    const __mmask16 apart = _mm512_cmpgt_epu32_mask(column, fifteen) |
                            _mm512_cmpneq_epi32_mask(ty, _mm512_set1_epi32(by));
    return bx >= 0 && bx <= lastRun && by >= 0 && by <= lastRow && (apart & use) == 0;
}

#undef QX_AVX512

}  // namespace

bool HasFused3dAvx512() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }();
    return yes;
}

namespace {

// The routine; `kPerspectiveShared` builds it for the most common state set (perspective, one
// diffuse plane for all four channels modulating the texture, source over, no wrapping) with
// those known to the compiler: no tests of them in the loop, and registers for more values.
template <bool kPerspectiveShared>
__attribute__((target("avx512f,avx512bw"))) void ShadeSpans(const Span3dFused& f, const FusedSpan* spans, uint32_t count) {
    const bool perspective = kPerspectiveShared || f.perspective;
    const bool flatDiffuseOn = !kPerspectiveShared && f.flatDiffuseOn;
    const bool sharedDiffuse = kPerspectiveShared || f.sharedDiffuse;
    const bool textureTimesDiffuse = kPerspectiveShared || f.textureTimesDiffuse;
    const bool sourceOver = kPerspectiveShared || f.sourceOver;
    // (u * width) * 256 rounds as u * (width * 256): a power of two scales a rounding exactly.
    const __m512 width = _mm512_set1_ps(float(f.view.width) * 256.0f);
    const __m512 height = _mm512_set1_ps(float(f.view.height) * 256.0f);
    const __m512 one = _mm512_set1_ps(1.0f), sixteen = _mm512_set1_ps(16.0f);
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const Words k = MakeWords();
    const __m512i k128 = _mm512_set1_epi32(128), none = _mm512_set1_epi32(-1), zeroI = _mm512_setzero_si512();
    const __m512i lastX = _mm512_set1_epi32(int32_t(f.view.width) - 1);
    const __m512i lastY = _mm512_set1_epi32(int32_t(f.view.height) - 1);
    const __m512i pitch = _mm512_set1_epi32(int32_t(f.view.pitch));
    const __m512i fifteen = _mm512_set1_epi32(15);
    // Sixteen-texel runs from column bx + 1 end inside the row; bottom rows exist.
    const int32_t lastRun = int32_t(f.view.width) - 17, lastRow = int32_t(f.view.height) - 2;
    const __m512i wrapU = _mm512_set1_epi32(f.wrapMaskU), wrapV = _mm512_set1_epi32(f.wrapMaskV);
    const bool wrapped = !kPerspectiveShared && (f.wrapMaskU != -1 || f.wrapMaskV != -1);
    const __m512i tfactor = _mm512_set1_epi32(int32_t(f.tfactor)), force = _mm512_set1_epi32(int32_t(f.force));
    const __m512 whiteFrom = _mm512_set1_ps(254.5f);
    const __m512i replicate = _mm512_set4_epi32(0x0C0C0C0C, 0x08080808, 0x04040404, 0x00000000);
    const __m512i rgbMask = _mm512_set1_epi32(0x00FFFFFF);
    const bool sameAlpha = f.colorA == f.alphaA && f.colorB == f.alphaB;
    const __m512i flatDiffuse = _mm512_set1_epi32(int32_t(f.flatDiffuse));
    const bool flatWhite = flatDiffuseOn && f.flatDiffuse == 0xFFFFFFFFu;
    const int diffusePlanes = flatDiffuseOn ? 0 : sharedDiffuse ? 1 : 4;  // the ones the passes read
    const int32_t* texels = reinterpret_cast<const int32_t*>(f.view.texels);
    // A texture clamped both ways: taps that leave it are moved to its edge here, as the
    // sampler's addressing moves them, rather than pixel by pixel through the sampler.
    const bool clamped = f.sampler.addressU == TextureAddress::Clamp && f.sampler.addressV == TextureAddress::Clamp;
    alignas(64) uint32_t rowTex[kAffineRowChunk];

    // The steps of the (at most two) primitives of the spans, worked out once.
    Steps steps[2];
    const FusedPlanes* stepsOf[2] = {nullptr, nullptr};

    for (const FusedSpan* span = spans; span != spans + count; ++span) {
    const int32_t y = span->y, x0 = span->x0, x1 = span->x1;
    uint32_t* const row = span->row;
    float* const depthRow = span->depthRow;
    for (int32_t x = x0 & ~15; x < x1; x += 16) {  // 64-byte lines
        if (span->rowAhead) _mm_prefetch(reinterpret_cast<const char*>(span->rowAhead + x), _MM_HINT_T0);
        if (span->depthAhead) _mm_prefetch(reinterpret_cast<const char*>(span->depthAhead + x), _MM_HINT_T0);
    }
    const FusedPlanes& first = *span->first;
    // The planes of the pixels at hand; from `split` on, those of the second primitive.
    const int32_t split = span->split;
    bool pending = split < x1;
    const int s0 = StepsFor(span->first, -1, steps, stepsOf);
    const int s1 = pending ? StepsFor(span->second, s0, steps, stepsOf) : s0;
    Bases bases[2];
    BasesOnRow(first, y, diffusePlanes, &bases[0]);
    if (pending) BasesOnRow(*span->second, y, diffusePlanes, &bases[1]);
    const Steps* cs = &steps[s0];
    const Bases* cb = &bases[0];
    // Rows of constant v: texels by the column blends, a chunk at a time.
    int32_t fvRow = 0, rowFrom = 0, rowTo = x0;
    bool rowOk = false;
    const bool rowRoad = !pending && !perspective && flatDiffuseOn && first.v.dx == 0.0f && !wrapped &&
                         AffineRowV(f, _mm512_cvtss_f32(cb->v), &fvRow);

    // The texel row four rows down from the first taps of the span is fetched ahead: one row a
    // span reaches every row where the rows step by one at most from span to span (magnified
    // triangles), with half the fetches of two rows a span.
    bool fetchAhead = true;
    // The pixels' columns as floats, stepped by 16 (exact: columns stay far below 2^24).
    __m512 columns = _mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(x0), iota));
    for (int32_t x = x0; x < x1; x += 16, columns = _mm512_add_ps(columns, sixteen)) {
        // In the group where the two meet, the lanes from `split` on take the second planes,
        // blended where they are read (one masked move a plane) rather than stored first.
        __mmask16 second = 0;
        if (pending && x + 16 > split) {
            if (x < split) {
                second = __mmask16(0xFFFFu << (split - x));
            } else {
                cs = &steps[s1];
                cb = &bases[1];
                pending = false;
            }
        }
#define step(m) (second ? _mm512_mask_blend_ps(second, cs->m, steps[s1].m) : cs->m)
#define base(m) (second ? _mm512_mask_blend_ps(second, cb->m, bases[1].m) : cb->m)
        const __mmask16 lanes = x1 - x >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (x1 - x)) - 1);
        __mmask16 live = lanes;
        const __m512 d = _mm512_sub_ps(columns, step(x0));
        const __m512 z = depthRow ? At(base(z), step(z), d) : _mm512_setzero_ps();  // read with a depth row only
        if (depthRow) {
            const __m512 old = _mm512_maskz_loadu_ps(lanes, depthRow + x);
            live = _mm512_mask_cmp_ps_mask(lanes, z, old, _CMP_LE_OQ);
            if (live == 0) continue;
        }
        __m512 w = one;
        if (perspective) {
            const __m512 rhw = At(base(rhw), step(rhw), d);
            w = _mm512_maskz_div_ps(_mm512_cmp_ps_mask(rhw, _mm512_setzero_ps(), _CMP_NEQ_UQ), one, rhw);
        }
#define value(b, s) Value(b, s, d, w, perspective)
        // A channel's byte is 255 exactly where its value is 254.5 or more (NaN neither): white
        // pixels need no bytes worked out.
        __m512i diffuse = none;
        bool white = flatWhite;
        if (flatDiffuseOn) {
            diffuse = flatDiffuse;
        } else if (sharedDiffuse) {
            const __m512 v = value(base(d[0]), step(d[0]));
            white = _mm512_cmp_ps_mask(v, whiteFrom, _CMP_GE_OQ) == 0xFFFF;
            if (!white) diffuse = _mm512_shuffle_epi8(ToByte(v), replicate);
        } else {
            const __m512 vr = value(base(d[0]), step(d[0])), vg = value(base(d[1]), step(d[1]));
            const __m512 vb = value(base(d[2]), step(d[2])), va = value(base(d[3]), step(d[3]));
            white = (_mm512_cmp_ps_mask(vr, whiteFrom, _CMP_GE_OQ) & _mm512_cmp_ps_mask(vg, whiteFrom, _CMP_GE_OQ) &
                     _mm512_cmp_ps_mask(vb, whiteFrom, _CMP_GE_OQ) & _mm512_cmp_ps_mask(va, whiteFrom, _CMP_GE_OQ)) ==
                    0xFFFF;
            if (!white) {
                const __m512i r = ToByte(vr), g = ToByte(vg), b = ToByte(vb), a = ToByte(va);
                diffuse = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(a, 24), _mm512_slli_epi32(r, 16)),
                                          _mm512_or_si512(_mm512_slli_epi32(g, 8), b));
            }
        }
        if (rowRoad && x >= rowTo) {
            rowFrom = x;
            rowTo = std::min(x + kAffineRowChunk, x1);
            rowOk = AffineRowTexels(f, first, _mm512_cvtss_f32(cb->u), fvRow, x, rowTo - x, rowTex);
        }
        Wide tex;
        if (rowOk) {
            tex = Widen(_mm512_load_si512(rowTex + (x - rowFrom)), k);
        } else {
        const __m512 fuF = _mm512_mul_ps(value(base(u), step(u)), width);
        const __m512 fvF = _mm512_mul_ps(value(base(v), step(v)), height);
#undef value
#undef base
#undef step
        __m512i fu, fv;
        if (wrapped) {
            fu = _mm512_and_si512(ToFixedClamped(fuF), wrapU);
            fv = _mm512_and_si512(ToFixedClamped(fvF), wrapV);
        } else {
            fu = _mm512_cvtps_epi32(fuF);
            fv = _mm512_cvtps_epi32(fvF);
        }
        const __m512i u = _mm512_sub_epi32(fu, k128), v = _mm512_sub_epi32(fv, k128);
        const __m512i tx = _mm512_srai_epi32(u, 8), ty = _mm512_srai_epi32(v, 8);
        // Most groups read one run of sixteen texels from each of two rows, from the first
        // pixel's taps: then every tap lies inside, and no lane needs its addressing.
        __mmask16 use = live, outside = 0;
        int32_t bx = _mm_cvtsi128_si32(_mm512_castsi512_si128(tx));
        int32_t by = _mm_cvtsi128_si32(_mm512_castsi512_si128(ty));
        __m512i column = _mm512_sub_epi32(tx, _mm512_set1_epi32(bx));
        bool run = (live & 1) && OneRun(column, ty, bx, by, lastRun, lastRow, use, fifteen);
        if (!run) {
            // 0 <= t < last, as unsigned comparisons.
            const __mmask16 inside = _mm512_mask_cmplt_epu32_mask(_mm512_cmplt_epu32_mask(tx, lastX), ty, lastY);
            use = inside & live;
            outside = live & ~inside;
            // The run starts at the first pixel's taps, or the first pixel's whose taps lie
            // inside when its own leave (the left column of a clamped texture).
            if ((use & 1) == 0 && use != 0) {
                const __m512i first = _mm512_set1_epi32(__builtin_ctz(use));
                bx = _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_permutexvar_epi32(first, tx)));
                by = _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_permutexvar_epi32(first, ty)));
                column = _mm512_sub_epi32(tx, _mm512_set1_epi32(bx));
            }
            run = OneRun(column, ty, bx, by, lastRun, lastRow, use, fifteen);
        }
        __m512i c00, c10, c01, c11;
        if (fetchAhead) {
            PrefetchTexelRow(f.view, bx, by + 4, x1 - x);
            fetchAhead = false;
        }
        if (run) {
            const uint32_t* top = f.view.texels + size_t(by) * f.view.pitch + uint32_t(bx);
            const uint32_t* bottom = top + f.view.pitch;
            c00 = _mm512_permutexvar_epi32(column, _mm512_loadu_si512(top));
            c10 = _mm512_permutexvar_epi32(column, _mm512_loadu_si512(top + 1));
            c01 = _mm512_permutexvar_epi32(column, _mm512_loadu_si512(bottom));
            c11 = _mm512_permutexvar_epi32(column, _mm512_loadu_si512(bottom + 1));
        } else {
            const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(ty, pitch), tx);
            const __m512i below = _mm512_add_epi32(at, pitch);
            c00 = _mm512_mask_i32gather_epi32(zeroI, use, at, texels, 4);
            c10 = _mm512_mask_i32gather_epi32(zeroI, use, _mm512_add_epi32(at, _mm512_set1_epi32(1)), texels, 4);
            c01 = _mm512_mask_i32gather_epi32(zeroI, use, below, texels, 4);
            c11 = _mm512_mask_i32gather_epi32(zeroI, use, _mm512_add_epi32(below, _mm512_set1_epi32(1)), texels, 4);
        }
        __m512i fracU = u, fracV = v;
        if (outside && clamped) {
            // SampleFixed's coordinates (saturated) and its taps' columns and rows, clamped.
            const __m512i cu = _mm512_sub_epi32(_mm512_and_si512(ToFixedClamped(fuF), wrapU), k128);
            const __m512i cv = _mm512_sub_epi32(_mm512_and_si512(ToFixedClamped(fvF), wrapV), k128);
            const __m512i cx = _mm512_srai_epi32(cu, 8), cy = _mm512_srai_epi32(cv, 8);
            const __m512i one = _mm512_set1_epi32(1);
            const __m512i left = ToEdge(cx, lastX), right = ToEdge(_mm512_add_epi32(cx, one), lastX);
            const __m512i upper = _mm512_mullo_epi32(ToEdge(cy, lastY), pitch);
            const __m512i lower = _mm512_mullo_epi32(ToEdge(_mm512_add_epi32(cy, one), lastY), pitch);
            c00 = _mm512_mask_i32gather_epi32(c00, outside, _mm512_add_epi32(upper, left), texels, 4);
            c10 = _mm512_mask_i32gather_epi32(c10, outside, _mm512_add_epi32(upper, right), texels, 4);
            c01 = _mm512_mask_i32gather_epi32(c01, outside, _mm512_add_epi32(lower, left), texels, 4);
            c11 = _mm512_mask_i32gather_epi32(c11, outside, _mm512_add_epi32(lower, right), texels, 4);
            fracU = _mm512_mask_mov_epi32(u, outside, cu);
            fracV = _mm512_mask_mov_epi32(v, outside, cv);
        }
        tex = Filter(c00, c10, c01, c11, fracU, fracV, k);
        if (outside && !clamped) {
            alignas(64) uint32_t t[16];
            alignas(64) int32_t cu[16], cv[16];
            _mm512_store_si512(t, Narrow(tex));
            _mm512_store_si512(cu, _mm512_and_si512(ToFixedClamped(fuF), wrapU));
            _mm512_store_si512(cv, _mm512_and_si512(ToFixedClamped(fvF), wrapV));
            for (int i = 0; i < 16; ++i)
                if (outside & (1u << i)) t[i] = SampleFixed(f.view, f.sampler, cu[i], cv[i]);
            tex = Widen(_mm512_load_si512(t), k);
        }
        }
        Wide color;
        if (textureTimesDiffuse) {
            color = white ? tex : MulChannels(tex, diffuse, k);
        } else {
            const __m512i texel = Narrow(tex);
            __m512i c = Product(f.colorA, f.colorB, texel, diffuse, tfactor);
            if (!sameAlpha) {
                const __m512i alpha = Product(f.alphaA, f.alphaB, texel, diffuse, tfactor);
                c = _mm512_or_si512(_mm512_and_si512(c, rgbMask), _mm512_andnot_si512(rgbMask, alpha));
            }
            color = Widen(c, k);
        }
        if (depthRow && f.depthWrite) _mm512_mask_storeu_ps(depthRow + x, live, z);
        __m512i out;
        if (sourceOver) {
            const __m512i dst = _mm512_maskz_loadu_epi32(lanes, row + x);
            // The forced alpha of the target's pixels would only set the alpha that `force` sets.
            out = _mm512_or_si512(SourceOver(color, dst, k), force);
        } else {
            out = _mm512_or_si512(Narrow(color), force);
        }
        _mm512_mask_storeu_epi32(row + x, live, out);
    }
    }
}

}  // namespace

__attribute__((target("avx512f,avx512bw"))) void ShadeSpans3dFusedAvx512(const Span3dFused& f,
                                                                       const FusedSpan* spans, uint32_t count) {
    if (f.perspective && !f.flatDiffuseOn && f.sharedDiffuse && f.textureTimesDiffuse && f.sourceOver &&
        f.wrapMaskU == -1 && f.wrapMaskV == -1)
        ShadeSpans<true>(f, spans, count);
    else
        ShadeSpans<false>(f, spans, count);
}

}  // namespace platform::gfx
