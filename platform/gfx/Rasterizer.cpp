#include "platform/gfx/Rasterizer.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"  // GCC 12's AVX-512 headers (undefined vectors)
#endif

namespace platform::gfx {
namespace {

// Rounded to nearest, ties to even, as llrint rounds (the conversion instruction, not a library call).
inline int64_t Snap(float v) { return _mm_cvtsd_si64(_mm_set_sd(double(v) * (1 << kSubPixelBits))); }

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if ((a % b != 0) && (a < 0)) --q;
    return q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The AVX-512 form of LowerToRowQuotients (with its 64-bit integer forms).
bool RowQuotients512() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    }();
    return yes && SpanVectorLimit() >= 512;
}

// Eight rows a vector: each quotient from a double's estimate, put right by its remainder.
// k + i * step below 2^50 in size is exact in a double, and the estimate is off by one at most.
__attribute__((target("avx512f,avx512dq"))) void LowerToRowQuotients512(int64_t k, int64_t step, int64_t d,
                                                                       int32_t n, int64_t* bound) {
    const __m512i iota = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    __m512i kv = _mm512_add_epi64(_mm512_set1_epi64(k), _mm512_mullo_epi64(iota, _mm512_set1_epi64(step)));
    const __m512i step8 = _mm512_set1_epi64(step * 8), dv = _mm512_set1_epi64(d), one = _mm512_set1_epi64(1);
    const __m512d inverse = _mm512_set1_pd(1.0 / double(d));
    for (int32_t i = 0; i < n; i += 8, kv = _mm512_add_epi64(kv, step8)) {
        const __mmask8 lanes = n - i >= 8 ? __mmask8(0xFF) : __mmask8((1u << (n - i)) - 1);
        __m512i q = _mm512_cvt_roundpd_epi64(_mm512_mul_pd(_mm512_cvtepi64_pd(kv), inverse),
                                            _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512i r = _mm512_sub_epi64(kv, _mm512_mullo_epi64(q, dv));
        q = _mm512_mask_sub_epi64(q, _mm512_cmplt_epi64_mask(r, _mm512_setzero_si512()), q, one);
        q = _mm512_mask_add_epi64(q, _mm512_cmpge_epi64_mask(r, dv), q, one);
        const __m512i before = _mm512_maskz_loadu_epi64(lanes, bound + i);
        _mm512_mask_storeu_epi64(bound + i, lanes, _mm512_min_epi64(before, q));
    }
}

// floor(k / d) the same way, a row at a time.
inline int64_t QuotientNear(int64_t k, int64_t d) {
    int64_t q = int64_t(std::floor(double(k) * (1.0 / double(d))));
    const int64_t r = k - q * d;
    if (r < 0) --q;
    if (r >= d) ++q;
    return q;
}

inline bool Drawable(const RasterVertex& v) {
    return std::fabs(v.x) < kMaxScreenCoord && std::fabs(v.y) < kMaxScreenCoord;  // false for NaN too
}

}  // namespace

bool RowQuotientsAtOnce() { return RowQuotients512(); }

void LowerToRowQuotients(int64_t k, int64_t step, int64_t d, int32_t n, int64_t* bound) {
    if (RowQuotients512()) {
        LowerToRowQuotients512(k, step, d, n, bound);
        return;
    }
    for (int32_t i = 0; i < n; ++i) bound[i] = std::min(bound[i], QuotientNear(k + i * step, d));
}

void Rasterizer::CoveredRange(float lo, float hi, int32_t* first, int32_t* last) {
    // Pixel centre p is covered when lo <= p < hi (left/top edge included, right/bottom not).
    const int64_t one = 1 << kSubPixelBits;
    *first = int32_t(CeilDiv(Snap(lo), one));
    *last = int32_t(CeilDiv(Snap(hi), one));
}

bool PrepareTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, uint32_t attrs,
                     uint32_t cullMode, PreparedTriangle* out, uint64_t planes) {
    if (!Drawable(a) || !Drawable(b) || !Drawable(c)) return false;
    const int64_t x[3] = {Snap(a.x), Snap(b.x), Snap(c.x)};
    const int64_t y[3] = {Snap(a.y), Snap(b.y), Snap(c.y)};
    const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    const RasterVertex* v[3] = {&a, &b, &c};
    return PrepareSnappedTriangle(v, x, y, area, attrs, cullMode, out, planes);
}

bool PrepareSnappedTriangle(const RasterVertex* const v[3], const int64_t x[3], const int64_t y[3], int64_t area,
                            uint32_t attrs, uint32_t cullMode, PreparedTriangle* out, uint64_t planes) {
    if (area == 0) return false;
    // area > 0: clockwise as seen on the screen (y down).
    if (cullMode == CullMode::CW && area > 0) return false;
    if (cullMode == CullMode::CCW && area < 0) return false;

    int order[3] = {0, 1, 2};
    if (area < 0) std::swap(order[1], order[2]);

    // The planes from the snapped positions and the vertices' own values (not copied).
    const RasterVertex* ordered[3];
    float sx[3], sy[3];
    for (int i = 0; i < 3; ++i) {
        ordered[i] = v[order[i]];
        out->X[i] = x[order[i]];
        out->Y[i] = y[order[i]];
        sx[i] = float(double(out->X[i]) / (1 << kSubPixelBits));
        sy[i] = float(double(out->Y[i]) / (1 << kSubPixelBits));
    }
    SetupTriangleAt(ordered, sx, sy, attrs, out->setup, planes);
    return true;
}

bool PrepareSnappedTexture(const float rhw[3], const float* const uv[3], const int64_t x[3], const int64_t y[3],
                           int64_t area, uint32_t attrs, uint32_t cullMode, PrimitiveSetup* out) {
    // As PrepareSnappedTriangle orders and culls.
    if (area == 0) return false;
    if (cullMode == CullMode::CW && area > 0) return false;
    if (cullMode == CullMode::CCW && area < 0) return false;
    const int i1 = area < 0 ? 2 : 1, i2 = 3 - i1;
    const auto pixels = [](int64_t v) { return float(double(v) / (1 << kSubPixelBits)); };
    const float sx[3] = {pixels(x[0]), pixels(x[i1]), pixels(x[i2])};
    const float sy[3] = {pixels(y[0]), pixels(y[i1]), pixels(y[i2])};
    const float r[3] = {rhw[0], rhw[i1], rhw[i2]};
    const float* const t[3] = {uv[0], uv[i1], uv[i2]};
    return SetupAffineTexture(r, t, sx, sy, attrs, *out);
}

void Rasterizer::Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, uint32_t attrs,
                          uint32_t cullMode) {
    PreparedTriangle t;
    if (!PrepareTriangle(a, b, c, attrs, cullMode, &t)) return;
    Scan(t);
}

namespace {

// The columns a prepared triangle covers, row by row from its top row `y0` to its bottom row
// `y1` (inside the scissor): each edge's bound stepped a row at a time.
class RowWalk {
public:
    // False when the triangle covers no row or column of the scissor.
    bool Start(const PreparedTriangle& t, const Rect& scissor);
    // The covered columns [lo, hi] of the current row (lo > hi: none).
    void Row(int64_t* lo, int64_t* hi) const {
        *lo = bx0_;
        *hi = bx1_;
        for (int i = 0; i < n_; ++i) {
            const Walk& v = w_[i];
            if (v.s > 0) *hi = std::min(*hi, v.q);  // floor(K / s)
            else *lo = std::max(*lo, -v.q);         // ceil(-K / -s)
        }
    }
    // On to the next row.
    void Advance() {
        for (int i = 0; i < n_; ++i) {
            Walk& v = w_[i];
            v.q += v.qs;
            v.r += v.rs;
            const int64_t carry = v.r >= v.d ? 1 : 0;  // without a branch: it goes either way
            v.q += carry;
            v.r -= carry * v.d;
        }
    }
    // The covered columns [-negLo[i], hi[i]] of rows [from, from + n) (rows outside [y0, y1]
    // cover none), the walk going on past those inside: as Row and Advance row by row, but an
    // edge or two at a time, their quotients and remainders held in registers all the way.
    void Rows(int32_t from, int32_t n, int64_t* negLo, int64_t* hi);
    int32_t y0 = 0, y1 = -1;

private:
    // E(px) = dx * (Py - ay) - dy * (px * one - ax); covered when E - bias >= 0, that is
    // px <= K / s for s = dy * one > 0 and px >= K / s for s < 0, with
    // K = dx * (Py - ay) + dy * ax - bias. K grows by dx * one a row; the quotient
    // floor(K / |s|) is stepped row by row with its remainder (no division per row).
    // Horizontal edges (s == 0) only bound the rows: they are not walked.
    struct Walk {
        int64_t s, q, r, qs, rs, d;
    };
    Walk w_[3];
    int n_ = 0;
    int64_t bx0_ = 0, bx1_ = -1;
};

void RowWalk::Rows(int32_t from, int32_t n, int64_t* negLo, int64_t* hi) {
    const int32_t first = std::max(from, y0) - from, last = std::min(from + n - 1, y1) - from;
    for (int32_t i = 0; i < n; ++i) {
        const bool in = i >= first && i <= last;
        negLo[i] = in ? -bx0_ : -1;
        hi[i] = in ? bx1_ : 0;
    }
    // Each edge lowers hi (s > 0: floor(K / s)) or -lo (ceil(-K / -s) = -floor(K / -s)).
    if (last >= first && RowQuotientsAtOnce()) {
        // K of the first row inside and of the row after the last, for each edge: the walk
        // goes on from the latter.
        const int32_t count = last - first + 1;
        int64_t k[3], step[3], end[3];
        bool exact = true;
        for (int i = 0; i < n_; ++i) {
            const Walk& v = w_[i];
            k[i] = v.q * v.d + v.r;
            step[i] = v.qs * v.d + v.rs;
            end[i] = k[i] + count * step[i];
            exact = exact && k[i] > -kRowQuotientLimit && k[i] < kRowQuotientLimit &&
                    end[i] > -kRowQuotientLimit && end[i] < kRowQuotientLimit;
        }
        if (exact) {
            for (int i = 0; i < n_; ++i) {
                Walk& v = w_[i];
                LowerToRowQuotients(k[i], step[i], v.d, count, (v.s > 0 ? hi : negLo) + first);
                v.q = QuotientNear(end[i], v.d);
                v.r = end[i] - v.q * v.d;
            }
            return;
        }
    }
    // Otherwise stepped, two edges a pass (their steps overlap).
    struct Edge {
        int64_t q, r, qs, rs, d;
        int64_t* bound;
        // The remainder's carry as a select (one step of latency a row, not a multiply; not a
        // branch either: it goes either way).
        void Advance() {
            q += qs;
            r += rs;
            const int64_t past = r - d;
            const bool carry = __builtin_expect_with_probability(past >= 0, 1, 0.5);
            q += carry;
            r = carry ? past : r;
        }
    };
    Edge e[3];
    for (int k = 0; k < n_; ++k) {
        const Walk& v = w_[k];
        e[k] = {v.q, v.r, v.qs, v.rs, v.d, v.s > 0 ? hi : negLo};
    }
    int k = 0;
    for (; k + 1 < n_; k += 2) {
        Edge a = e[k], b = e[k + 1];
        for (int32_t i = first; i <= last; ++i) {
            a.bound[i] = std::min(a.bound[i], a.q);
            b.bound[i] = std::min(b.bound[i], b.q);
            a.Advance();
            b.Advance();
        }
        e[k] = a;
        e[k + 1] = b;
    }
    if (k < n_)
        for (int32_t i = first; i <= last; ++i, e[k].Advance()) e[k].bound[i] = std::min(e[k].bound[i], e[k].q);
    for (k = 0; k < n_; ++k) {
        w_[k].q = e[k].q;
        w_[k].r = e[k].r;
    }
}

bool RowWalk::Start(const PreparedTriangle& t, const Rect& scissor) {
    const int64_t* X = t.X;
    const int64_t* Y = t.Y;
    const int64_t one = 1 << kSubPixelBits;
    const int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    int64_t top = std::max<int64_t>(CeilDiv(minY, one), scissor.top);
    int64_t bottom = std::min<int64_t>(FloorDiv(maxY, one), scissor.bottom - 1);
    bx0_ = std::max<int64_t>(CeilDiv(minX, one), scissor.left);
    bx1_ = std::min<int64_t>(FloorDiv(maxX, one), scissor.right - 1);
    struct EdgeOf {
        int64_t ax, ay, dx, dy, bias;  // bias 0 on top/left edges, 1 elsewhere
    } e[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        e[i] = {X[i], Y[i], X[j] - X[i], Y[j] - Y[i], 0};
        const bool topEdge = e[i].dy == 0 && e[i].dx > 0;
        const bool left = e[i].dy < 0;
        e[i].bias = (topEdge || left) ? 0 : 1;
        // A horizontal edge: K = dx * (Py * one - ay) - bias >= 0 on the rows from (dx > 0) or
        // up to (dx < 0) the one on or next to it.
        if (e[i].dy != 0) continue;
        if (e[i].dx > 0) top = std::max(top, CeilDiv(e[i].ay * e[i].dx + e[i].bias, e[i].dx * one));
        else bottom = std::min(bottom, FloorDiv(e[i].ay * -e[i].dx - e[i].bias, -e[i].dx * one));
    }
    if (bx0_ > bx1_ || top > bottom) return false;
    y0 = int32_t(top);
    y1 = int32_t(bottom);
    n_ = 0;
    for (const EdgeOf& g : e) {
        if (g.dy == 0) continue;
        Walk& v = w_[n_++];
        v.s = g.dy * one;
        const int64_t k = g.dx * (top * one - g.ay) + g.dy * g.ax - g.bias;
        const int64_t step = g.dx * one;
        v.d = v.s > 0 ? v.s : -v.s;
        v.q = FloorDiv(k, v.d);
        v.r = k - v.q * v.d;
        v.qs = FloorDiv(step, v.d);
        v.rs = step - v.qs * v.d;
    }
    return true;
}

// True when `b` has the edge Q -> P for an edge P -> Q of `a`: both run clockwise, so they lie
// on either side of it and their spans meet on it row by row (the fill rule gives the edge's
// pixels to one of them).
bool ShareEdge(const PreparedTriangle& a, const PreparedTriangle& b) {
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            if (a.X[i] == b.X[j1] && a.Y[i] == b.Y[j1] && a.X[i1] == b.X[j] && a.Y[i1] == b.Y[j]) return true;
        }
    }
    return false;
}

}  // namespace

void Rasterizer::Scan(const PreparedTriangle& t) {
    const PrimitiveSetup& setup = t.setup;
    px_.BeginPrimitive(&setup);
    RowWalk walk;
    if (!walk.Start(t, scissor_)) return;
    // The fused road takes the spans a batch at a time (its set-up once per batch).
    constexpr uint32_t kBatch = 64;
    PixelPipeline::Span batch[kBatch];
    uint32_t batched = 0;
    const bool batching = px_.fused3dActive();
    for (int32_t py = walk.y0;; ++py) {
        int64_t lo, hi;
        walk.Row(&lo, &hi);
        if (lo <= hi) {
            if (!batching) {
                px_.ShadeSpan(py, int32_t(lo), int32_t(hi + 1), setup);
            } else {
                batch[batched++] = {py, int32_t(lo), int32_t(hi + 1)};
                if (batched == kBatch) {
                    px_.ShadeSpans(batch, batched, setup);
                    batched = 0;
                }
            }
        }
        if (py == walk.y1) {
            if (batched) px_.ShadeSpans(batch, batched, setup);
            break;
        }
        walk.Advance();
    }
}

void Rasterizer::Pair(const PreparedTriangle& a, const PreparedTriangle& b) {
    if (!ShareEdge(a, b) || !px_.BeginPair(a.setup, b.setup)) {
        Scan(a);
        Scan(b);
        return;
    }
    RowWalk wa, wb;
    const bool hasA = wa.Start(a, scissor_), hasB = wb.Start(b, scissor_);
    if (!hasA && !hasB) return;
    const int32_t top = !hasA ? wb.y0 : !hasB ? wa.y0 : std::min(wa.y0, wb.y0);
    const int32_t bottom = !hasA ? wb.y1 : !hasB ? wa.y1 : std::max(wa.y1, wb.y1);
    // On each row the two spans, as one run where they meet; the rows' columns worked out
    // kRows rows at a time.
    constexpr uint32_t kBatch = 128;
    constexpr int32_t kRows = 32;
    PixelPipeline::PairSpan batch[kBatch];
    uint32_t batched = 0;
    int64_t rowsA[2][kRows], rowsB[2][kRows];
    for (int32_t py = top; py <= bottom; ++py) {
        const int32_t i = (py - top) % kRows;
        if (i == 0) {
            const int32_t n = std::min(kRows, bottom - py + 1);
            if (hasA) wa.Rows(py, n, rowsA[0], rowsA[1]);
            if (hasB) wb.Rows(py, n, rowsB[0], rowsB[1]);
        }
        const int64_t loA = hasA ? -rowsA[0][i] : 1, hiA = hasA ? rowsA[1][i] : 0;
        const int64_t loB = hasB ? -rowsB[0][i] : 1, hiB = hasB ? rowsB[1][i] : 0;
        const bool inA = loA <= hiA, inB = loB <= hiB;
        const int32_t a0 = int32_t(loA), a1 = int32_t(hiA + 1), b0 = int32_t(loB), b1 = int32_t(hiB + 1);
        if (inA && inB && a1 == b0) {
            batch[batched++] = {py, a0, b0, b1, 0, 1};
        } else if (inA && inB && b1 == a0) {
            batch[batched++] = {py, b0, a0, a1, 1, 0};
        } else {
            if (inA) batch[batched++] = {py, a0, a1, a1, 0, 0};
            if (inB) batch[batched++] = {py, b0, b1, b1, 1, 1};
        }
        if (batched + 2 > kBatch) {
            px_.ShadePairSpans(batch, batched);
            batched = 0;
        }
    }
    if (batched) px_.ShadePairSpans(batch, batched);
}

void Rasterizer::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom, const PrimitiveSetup& setup) {
    left = std::max(left, scissor_.left);
    top = std::max(top, scissor_.top);
    right = std::min(right, scissor_.right);
    bottom = std::min(bottom, scissor_.bottom);
    if (left >= right || top >= bottom) return;
    px_.BeginPrimitive(&setup);
    for (int32_t y = top; y < bottom; ++y) px_.ShadeSpan(y, left, right, setup);
}

void Rasterizer::Line(const RasterVertex& a, const RasterVertex& b, uint32_t attrs, bool lastPixel) {
    if (!Drawable(a) || !Drawable(b)) return;
    px_.BeginPrimitive(nullptr);
    const float dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float start = xMajor ? a.x : a.y, end = xMajor ? b.x : b.y;
    const float len = end - start;
    if (len == 0.0f && (xMajor ? dy : dx) == 0.0f) {
        if (lastPixel) Point(a, attrs);
        return;
    }
    const int32_t dir = len >= 0 ? 1 : -1;
    const int32_t p0 = int32_t(std::floor(start + 0.5f));
    const int32_t p1 = int32_t(std::floor(end + 0.5f));
    float attr[kMaxAttrs];
    for (int32_t p = p0;; p += dir) {
        const bool atEnd = p == p1;
        if (atEnd && !lastPixel) break;
        float t = len != 0.0f ? (float(p) - start) / len : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float minorV = xMajor ? a.y + dy * t : a.x + dx * t;
        const int32_t q = int32_t(std::floor(minorV + 0.5f));
        const int32_t px = xMajor ? p : q, py = xMajor ? q : p;
        if (px >= scissor_.left && px < scissor_.right && py >= scissor_.top && py < scissor_.bottom) {
            const float rhw = a.rhw + (b.rhw - a.rhw) * t;
            const float w = rhw != 0.0f ? 1.0f / rhw : 0.0f;
            for (uint32_t i = 0; i < attrs; ++i)
                attr[i] = (a.attr[i] * a.rhw + (b.attr[i] * b.rhw - a.attr[i] * a.rhw) * t) * w;
            px_.ShadePixel(px, py, a.z + (b.z - a.z) * t, attr);
        }
        if (atEnd) break;
    }
}

void Rasterizer::Point(const RasterVertex& a, uint32_t attrs) {
    if (!Drawable(a)) return;
    const int32_t px = int32_t(std::floor(a.x + 0.5f)), py = int32_t(std::floor(a.y + 0.5f));
    if (px < scissor_.left || px >= scissor_.right || py < scissor_.top || py >= scissor_.bottom) return;
    px_.BeginPrimitive(nullptr);
    px_.ShadePixel(px, py, a.z, a.attr);
    (void)attrs;
}

}  // namespace platform::gfx
