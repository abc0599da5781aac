#include "platform/gfx/PrimitiveDrawer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/gfx/Clipper.h"
#include "platform/gfx/DrawWorkers.h"
#include "platform/gfx/Interpolants.h"
#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/RectangleFastPath.h"
#include "platform/gfx/Texture.h"

namespace platform::gfx {

uint32_t VerticesForPrimitives(PrimitiveType type, uint32_t n) {
    if (n == 0) return 0;
    switch (type) {
        case PrimitiveType::PointList: return n;
        case PrimitiveType::LineList: return 2 * n;
        case PrimitiveType::LineStrip: return n + 1;
        case PrimitiveType::TriangleList: return 3 * n;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan: return n + 2;
        default: return 0;
    }
}

PrimitiveDrawer::PrimitiveDrawer(const DeviceState& state, const PixelConfig& pixels, bool rectangleFastPath,
                                 DrawScratch& scratch, DrawWorkers* workers)
    : PrimitiveDrawer(state, pixels, rectangleFastPath, scratch, scratch.rectangle) {
    workers_ = workers && workers->threads() > 1 ? workers : nullptr;
}

PrimitiveDrawer::PrimitiveDrawer(const DeviceState& state, const PixelConfig& pixels, bool rectangleFastPath,
                                 DrawScratch& scratch, PreparedTriangle* rectangle)
    : st_(state),
      scratch_(scratch),
      workers_(nullptr),
      pixels_(pixels),
      rects_(pixels_, rectangle),
      cull_(state.rs(RenderState::CullMode)),
      fill_(state.rs(RenderState::FillMode)),
      flat_(state.rs(RenderState::ShadeMode) == ShadeMode::Flat),
      lastPixel_(state.rs(RenderState::LastPixel) != 0),
      rectangles_(rectangleFastPath),
      quick_(rects_.quickEligible()) {}

void PrimitiveDrawer::ScreenOf(const float* clip, RasterVertex& o) const {
    const Viewport& vp = st_.viewport;
    const float rhw = 1.0f / clip[3];
    o.x = float(vp.x) + (clip[0] * rhw + 1.0f) * float(vp.width) * 0.5f;
    o.y = float(vp.y) + (1.0f - clip[1] * rhw) * float(vp.height) * 0.5f;
    o.z = vp.minZ + clip[2] * rhw * (vp.maxZ - vp.minZ);
    o.rhw = rhw;
}

void PrimitiveDrawer::ToScreen(const ProcessedVertex& v, RasterVertex& o) const {
    if (pretransformed_) {
        o.x = v.x;
        o.y = v.y;
        o.z = v.z;
        o.rhw = v.w;
    } else {
        ScreenOf(&v.x, o);
    }
    // One stage's worth (the common case) as a fixed-size copy: no library call.
    if (attrs_ <= 16) std::memcpy(o.attr, v.attr, sizeof(float) * 16);
    else std::memcpy(o.attr, v.attr, sizeof(float) * attrs_);
}

void PrimitiveDrawer::Flatten(uint32_t lead, ProcessedVertex* v, uint32_t n) const {
    for (uint32_t i = 0; i < n; ++i)
        if (i != lead) std::memcpy(v[i].attr, v[lead].attr, sizeof(float) * 8);  // diffuse and specular
}

bool PrimitiveDrawer::Draw(const DrawInput& in) {
    const uint32_t need = VerticesForPrimitives(in.type, in.primitiveCount);
    if (need == 0) return true;
    const uint32_t fvf = st_.fvf;
    const uint32_t stages = pixels_.config().distortion ? 3 : std::max<uint32_t>(pixels_.config().activeStages, 1);
    VertexPipeline vp(st_, fvf, stages);
    pretransformed_ = vp.pretransformed();
    attrs_ = vp.attrCount();

    // Indices relative to firstVertex, and the range of vertices they use.
    // Scratch kept by the caller across draws: no allocation (or page faults) per draw once grown.
    const auto grow = [](auto& v, size_t n) {
        if (v.size() < n) v.resize(n);
        return v.data();
    };
    uint32_t* idx = grow(scratch_.indices, need);
    uint32_t lo = UINT32_MAX, hi = 0;
    if (in.indices && !in.indices32) {
        // 16-bit indices (particle and sprite buffers): all inside when the least and the
        // greatest are, then each relative to the least, in two plain loops.
        const uint16_t* from = static_cast<const uint16_t*>(in.indices);
        // Eight at a time: unsigned 16-bit order as signed order with the top bit flipped.
        const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
        __m128i low = _mm_set1_epi16(0x7FFF), high = _mm_set1_epi16(int16_t(0x8000));
        uint32_t i = 0;
        for (; i + 8 <= need; i += 8) {
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), flip);
            low = _mm_min_epi16(low, v);
            high = _mm_max_epi16(high, v);
        }
        alignas(16) int16_t lows[8], highs[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lows), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(highs), high);
        uint32_t least = 0xFFFF, greatest = 0;
        for (int k = 0; k < 8; ++k) {
            least = std::min<uint32_t>(least, uint16_t(lows[k] ^ int16_t(0x8000)));
            greatest = std::max<uint32_t>(greatest, uint16_t(highs[k] ^ int16_t(0x8000)));
        }
        for (; i < need; ++i) {
            least = std::min<uint32_t>(least, from[i]);
            greatest = std::max<uint32_t>(greatest, from[i]);
        }
        const int64_t shift = in.indexBias - int64_t(in.firstVertex);
        if (int64_t(least) + shift < 0 || int64_t(greatest) + shift >= int64_t(in.vertexCount)) return false;
        lo = uint32_t(int64_t(least) + shift);
        hi = uint32_t(int64_t(greatest) + shift);
        // Each relative to the least (none below it): widened and lowered eight at a time.
        const __m128i zero = _mm_setzero_si128(), base = _mm_set1_epi32(int32_t(least));
        for (i = 0; i + 8 <= need; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + i), _mm_sub_epi32(_mm_unpacklo_epi16(v, zero), base));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(idx + i + 4), _mm_sub_epi32(_mm_unpackhi_epi16(v, zero), base));
        }
        for (; i < need; ++i) idx[i] = uint32_t(from[i]) - least;
    } else {
        for (uint32_t i = 0; i < need; ++i) {
            int64_t n;
            if (!in.indices) n = int64_t(in.firstVertex) + i;
            else n = int64_t(static_cast<const uint32_t*>(in.indices)[i]) + in.indexBias;
            const int64_t rel = n - int64_t(in.firstVertex);
            if (rel < 0 || rel >= int64_t(in.vertexCount)) return false;
            idx[i] = uint32_t(rel);
            lo = std::min(lo, idx[i]);
            hi = std::max(hi, idx[i]);
        }
        for (uint32_t i = 0; i < need; ++i) idx[i] -= lo;
    }
    const size_t count = size_t(hi - lo) + 1;
    const uint8_t* first = in.vertices + size_t(lo) * in.stride;
    stream_ = Stream{&vp, first, in.stride, count, 0, 0, 0};
    // Triangle lists (particles, sprites, meshes) on one thread: each vertex processed and
    // mapped to the screen once, a chunk at a time as the triangles come to it. Many cheap
    // ones go round the ring.
    const bool ring = in.type == PrimitiveType::TriangleList && !flat_ && count >= kRingMinVertices && vp.plain();
    // Long lists of small quads the quick fill takes (particles) are drawn faster by one thread
    // than in bands (each band would work out every quad for its few rows): with threads they
    // start round the ring too, and what is left when the quick fill gives up goes to the bands.
    const bool ringFirst = ring && workers_ && quick_ && rectangles_ && vp.cornerReady() &&
                           fill_ != FillMode::Point && fill_ != FillMode::Wireframe;
    uint32_t n = in.primitiveCount;
    if (in.type == PrimitiveType::TriangleList && !flat_ && (!workers_ || ringFirst)) {
        if (ring) {
            verts_ = grow(scratch_.vertices, kRing + kSpare);
            codes_ = grow(scratch_.codes, kRing + kSpare);
            screen_ = grow(scratch_.screen, kRing + kSpare);
            stream_.tags = grow(scratch_.tags, kRing + kSpare);
            std::fill_n(stream_.tags, kRing + kSpare, UINT32_MAX);
            stream_.mask = kRing - 1;
            const uint32_t drawn = RingTriangles(n, idx, workers_ != nullptr);
            screen_ = nullptr;
            if (drawn == n) return true;
            // The rest as any draw on the threads (the ring's slots are given up).
            stream_ = Stream{&vp, first, in.stride, count, 0, 0, 0};
            idx += 3 * size_t(drawn);
            n -= drawn;
        } else {
            verts_ = grow(scratch_.vertices, count);
            codes_ = grow(scratch_.codes, count);
            screen_ = grow(scratch_.screen, count);
            Primitives(in.type, in.primitiveCount, idx);
            screen_ = nullptr;
            return true;
        }
    }
    verts_ = grow(scratch_.vertices, count);
    codes_ = grow(scratch_.codes, count);
    // The vertices a chunk at a time (on the workers when there are many).
    const auto process = [&](size_t from, size_t to) { ProcessVertices(from, to); };
    constexpr size_t kChunk = 1024;
    if (workers_ && count >= 2 * kChunk) {
        const std::function<void(uint32_t)> job = [&](uint32_t c) {
            process(c * kChunk, std::min(count, (c + 1) * kChunk));
        };
        workers_->Run(uint32_t((count + kChunk - 1) / kChunk), job);
    } else {
        process(0, count);
    }

    if (WorthBands(in.type, n, count)) DrawBands(in.type, n, idx, count);
    else Primitives(in.type, n, idx);
    return true;
}

// Processes vertices [from, to) of the draw (and maps them to the screen when the draw keeps
// them mapped).
void PrimitiveDrawer::ProcessVertices(size_t from, size_t to) {
    const Stream& s = stream_;
    if (s.mask != ~0u) {  // round the ring: the pieces between its wraps, each vertex tagged in its slot
        for (size_t at = from; at < to;) {
            const size_t slot = at & s.mask, piece = std::min(to - at, size_t(kRing) - slot);
            s.pipeline->Process(s.first + at * s.stride, s.stride, uint32_t(piece), verts_ + slot);
            for (size_t k = 0; k < piece; ++k) {
                codes_[slot + k] = pretransformed_ ? 0 : uint8_t(ClipCode(verts_[slot + k]));
                ToScreen(verts_[slot + k], screen_[slot + k]);
                s.tags[slot + k] = uint32_t(at + k);
            }
            at += piece;
        }
        return;
    }
    s.pipeline->Process(s.first + from * s.stride, s.stride, uint32_t(to - from), verts_ + from);
    if (!pretransformed_)
        for (size_t i = from; i < to; ++i) codes_[i] = uint8_t(ClipCode(verts_[i]));
    else
        std::fill(codes_ + from, codes_ + to, uint8_t(0));
    if (screen_)
        for (size_t i = from; i < to; ++i) ToScreen(verts_[i], screen_[i]);
}

// Processes one vertex into a slot of the ring (or a spare one past it).
void PrimitiveDrawer::ProcessInto(uint32_t vertex, uint32_t slot) {
    const Stream& s = stream_;
    s.pipeline->Process(s.first + size_t(vertex) * s.stride, s.stride, 1, verts_ + slot);
    codes_[slot] = pretransformed_ ? 0 : uint8_t(ClipCode(verts_[slot]));
    ToScreen(verts_[slot], screen_[slot]);
    s.tags[slot] = slot < kRing ? vertex : UINT32_MAX;
}

// The slots holding the `n` vertices `q` (processed again where another took their slot); two
// of them that want one slot are processed into the spare slots, all `n`.
void PrimitiveDrawer::Resident(const uint32_t* q, int n, uint32_t* slots) {
    const Stream& s = stream_;
    for (int k = 0; k < n; ++k) {
        slots[k] = q[k] & s.mask;
        if (s.tags[slots[k]] != q[k]) ProcessInto(q[k], slots[k]);
    }
    for (int k = 0; k < n; ++k)
        if (s.tags[slots[k]] != q[k]) {
            for (int j = 0; j < n; ++j) {
                slots[j] = kRing + uint32_t(j);
                ProcessInto(q[j], slots[j]);
            }
            return;
        }
}

// A pair of triangles of plain vertices (VertexPipeline::cornerReady) drawn by the rectangle
// road's quick fill, its vertices worked out here as far as that fill reads them and not kept;
// false, with nothing drawn, for a pair that takes another road.
bool PrimitiveDrawer::QuickQuad(const uint32_t* q) {
    // Four different vertices (a particle's corners): worked out together. Particle groups
    // write theirs as four in a row drawn as (0, 1, 3) and (2, 3, 1).
    static constexpr uint8_t kParticle[6] = {0, 1, 3, 2, 3, 1};
    uint8_t corner[6];
    uint32_t vertex[4];
    uint32_t n = 0;
    const uint32_t b = q[0];
    const bool particle = q[1] == b + 1 && q[2] == b + 3 && q[3] == b + 2 && q[4] == b + 3 && q[5] == b + 1;
    if (particle) {
        std::copy_n(kParticle, 6, corner);
        for (uint32_t c = 0; c < 4; ++c) vertex[c] = b + c;
        n = 4;
    }
    for (int k = 0; k < 6 && !particle; ++k) {
        uint32_t j = 0;
        while (j < n && vertex[j] != q[k]) ++j;
        if (j == n) {
            if (n == 4) return QuickQuadCorners(q);
            vertex[n++] = q[k];
        }
        corner[k] = uint8_t(j);
    }
    if (n != 4) return QuickQuadCorners(q);
    const Stream& s = stream_;
    const uint8_t* data[4];
    for (int c = 0; c < 4; ++c) data[c] = s.first + size_t(vertex[c]) * s.stride;
    alignas(16) float clip[4][4];
    alignas(16) float u[4], v[4];
    Color diffuse[4];
    s.pipeline->ProcessCorners4(data, clip, diffuse, u, v);
    if (OutsideOf4(clip[0], clip[1], clip[2], clip[3]) != 0) return false;
    // ScreenOf in each lane.
    const Viewport& vp = st_.viewport;
    const __m128 rhw = _mm_div_ps(_mm_set1_ps(1.0f), _mm_load_ps(clip[3]));
    const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
    const __m128 sx = _mm_add_ps(
        _mm_set1_ps(float(vp.x)),
        _mm_mul_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(clip[0]), rhw), one), _mm_set1_ps(float(vp.width))), half));
    const __m128 sy = _mm_add_ps(
        _mm_set1_ps(float(vp.y)),
        _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(_mm_load_ps(clip[1]), rhw)), _mm_set1_ps(float(vp.height))), half));
    const __m128 sz = _mm_add_ps(_mm_set1_ps(vp.minZ),
                                 _mm_mul_ps(_mm_mul_ps(_mm_load_ps(clip[2]), rhw), _mm_set1_ps(vp.maxZ - vp.minZ)));
    alignas(16) float x[4], y[4], z[4], w[4];
    _mm_store_ps(x, sx);
    _mm_store_ps(y, sy);
    _mm_store_ps(z, sz);
    _mm_store_ps(w, rhw);
    uint32_t flat[2];
    float depth[2];
    for (int k = 0; k < 2; ++k) {
        const uint8_t* c = corner + 3 * k;
        if (diffuse[c[1]] != diffuse[c[0]] || diffuse[c[2]] != diffuse[c[0]]) return false;
        flat[k] = diffuse[c[0]];  // its channels are its bytes
        const float z0 = z[c[0]];
        depth[k] = z0 - z0 == 0.0f && z[c[1]] == z0 && z[c[2]] == z0 ? z0 : NAN;
    }
    RectangleMatch m;
    if (!MatchQuad(x, y, corner, &m)) return false;
    alignas(16) float uv[4][2];
    _mm_store_ps(uv[0], _mm_unpacklo_ps(_mm_load_ps(u), _mm_load_ps(v)));
    _mm_store_ps(uv[2], _mm_unpackhi_ps(_mm_load_ps(u), _mm_load_ps(v)));
    return rects_.DrawQuickCorners(m, corner, w, uv, attrs_, cull_, flat, depth);
}

// QuickQuad for pairs on other than four vertices, a corner at a time.
bool PrimitiveDrawer::QuickQuadCorners(const uint32_t* q) {
    const Stream& s = stream_;
    RasterVertex rv[6];  // only the position, z, rhw, u and v are set
    const RasterVertex* at[6];
    Color diffuse[6];
    for (int k = 0; k < 6; ++k) {
        int same = -1;
        for (int j = 0; j < k && same < 0; ++j)
            if (q[j] == q[k]) same = j;
        if (same >= 0) {
            at[k] = at[same];
            diffuse[k] = diffuse[same];
            continue;
        }
        float clip[4], uv[2];
        s.pipeline->ProcessCorner(s.first + size_t(q[k]) * s.stride, clip, &diffuse[k], uv);
        if (ClipCodeOf(clip) != 0) return false;
        ScreenOf(clip, rv[k]);
        rv[k].attr[kAttrTex] = uv[0];
        rv[k].attr[kAttrTex + 1] = uv[1];
        at[k] = &rv[k];
    }
    const RasterVertex* t1[3] = {at[0], at[1], at[2]};
    const RasterVertex* t2[3] = {at[3], at[4], at[5]};
    uint32_t flat[2];
    float z[2];
    for (int k = 0; k < 2; ++k) {
        const Color* d = diffuse + 3 * k;
        if (d[1] != d[0] || d[2] != d[0]) return false;
        flat[k] = d[0];  // its channels are its bytes
        const float z0 = at[3 * k]->z;
        z[k] = z0 - z0 == 0.0f && at[3 * k + 1]->z == z0 && at[3 * k + 2]->z == z0 ? z0 : NAN;
    }
    RectangleMatch m;
    return MatchRectangle(t1, t2, &m) && rects_.DrawQuickFlat(m, t1, t2, attrs_, cull_, flat, z);
}

// A triangle list round the ring: as the list loop, on the slots of each triangle's vertices.
// Pairs of plain vertices try the rectangle road's quick fill first, their vertices worked out
// there; until too many pairs miss it, the ring then takes only the vertices of those that do.
// With `handOver` (the draw has threads), it stops instead where the quick fill gives up, or
// where most pairs it takes are not the small ones it takes eight at a time (bands of rows fill
// larger ones faster). Answers the triangles drawn.
uint32_t PrimitiveDrawer::RingTriangles(uint32_t n, const uint32_t* idx, bool handOver) {
    const uint32_t mask = stream_.mask;
    bool quick = quick_ && stream_.pipeline->cornerReady() && rectangles_ && !flat_ && fill_ != FillMode::Point &&
                 fill_ != FillMode::Wireframe;
    uint32_t highest = 0;
    uint32_t alone = 0;  // pairs the quick fill took one at a time (larger than the batch's, or out of its order)
    // With threads, once most pairs are such ones the bands take the rest.
    const auto handOverAlone = [&] { return handOver && ++alone > kQuickMisses && 2 * alone > quickHits_; };
    if (quick) batch_.Begin(st_, st_.fvf, stream_.pipeline->cornerReady(), stream_.first, stream_.stride, stream_.count);
    for (uint32_t i = 0; i < n; ++i) {
        bool missed = false;
        if (quick) {
            const uint32_t* t = &idx[3 * i];
            const int count = i + 1 < n ? 6 : 3;
            for (int k = 0; k < count; ++k) highest = std::max(highest, t[k]);
            // Eight particle quads at a time where they come as such, else one by one.
            uint32_t pairs = 1;
            const RectBatch::Answer batched =
                count == 6 ? batch_.Pair(i, idx, n, rects_, attrs_, cull_, &pairs, &highest) : RectBatch::Answer::Other;
            if (batched == RectBatch::Answer::Drawn) {
                quickHits_ += pairs;
                i += 2 * pairs - 1;
                if (!batch_.lastSettled() && handOverAlone()) return i + 1;
                continue;
            }
            if (batched == RectBatch::Answer::Other && count == 6 && QuickQuad(t)) {
                ++quickHits_;
                ++i;
                if (handOverAlone()) return i + 1;
                continue;
            }
            // The pair at hand takes the ring's road (where the quick fill would miss it again).
            missed = true;
            if (++quickMisses_ > kQuickMisses && quickMisses_ > quickHits_) {
                if (handOver) return i;  // this pair and the rest to the caller
                // The ring from here on: the vertices up to the highest so far are taken as
                // triangles come to them (Resident), those past it a chunk at a time.
                quick = false;
                quick_ = false;
                stream_.reached = i;
                stream_.highest = highest;
                stream_.done = std::min(stream_.count, size_t(highest) + 1);
            }
        }
        if (!quick) Reach(idx, std::min(n, i + 3 * kFetchAhead + 2));
        // Hints only: the slots ahead hold those vertices unless another took them since.
        if (!quick && i + kFetchAhead < n) {
            const uint32_t* t = &idx[3 * (i + kFetchAhead)];
            const uint32_t ahead[3] = {t[0] & mask, t[1] & mask, t[2] & mask};
            FetchAhead(ahead);
        }
        uint32_t q[6];
        const bool pair = i + 1 < n;
        Resident(&idx[3 * i], pair ? 6 : 3, q);
        if (pair && TryRectangle(q, !missed)) {
            ++i;
            continue;
        }
        Triangle(q[0], q[1], q[2]);
    }
    return n;
}

// Makes the vertices of the list's first `triangles` triangles ready: the vertices up to the
// highest index they use, a chunk past it at a time.
void PrimitiveDrawer::Reach(const uint32_t* idx, uint32_t triangles) {
    constexpr size_t kStreamChunk = 64;
    Stream& s = stream_;
    if (triangles <= s.reached) return;
    uint32_t highest = s.highest;
    for (size_t k = 3 * size_t(s.reached); k < 3 * size_t(triangles); ++k) highest = std::max(highest, idx[k]);
    s.reached = triangles;
    s.highest = highest;
    if (highest < s.done) return;
    const size_t to = std::min(s.count, std::max(size_t(highest) + 1, s.done + kStreamChunk));
    ProcessVertices(s.done, to);
    s.done = to;
}

void PrimitiveDrawer::Primitives(PrimitiveType type, uint32_t n, const uint32_t* idx) {
    switch (type) {
        case PrimitiveType::PointList:
            for (uint32_t i = 0; i < n; ++i) Point(idx[i]);
            break;
        case PrimitiveType::LineList:
            for (uint32_t i = 0; i < n; ++i) Line(idx[2 * i], idx[2 * i + 1]);
            break;
        case PrimitiveType::LineStrip:
            for (uint32_t i = 0; i < n; ++i) Line(idx[i], idx[i + 1]);
            break;
        case PrimitiveType::TriangleList:
            for (uint32_t i = 0; i < n; ++i) {
                if (screen_) Reach(idx, std::min(n, i + 3 * kFetchAhead + 2));
                if (i + kFetchAhead < n) FetchAhead(&idx[3 * (i + kFetchAhead)]);
                if (i + 3 * kFetchAhead < n)  // the positions FetchAhead will read later
                    for (int k = 0; k < 3; ++k) __builtin_prefetch(&verts_[idx[3 * (i + 3 * kFetchAhead) + k]]);
                if (i + 1 < n && (TryRectangle(&idx[3 * i]) || TrianglePair(&idx[3 * i]))) {
                    ++i;
                    continue;
                }
                Triangle(idx[3 * i], idx[3 * i + 1], idx[3 * i + 2]);
            }
            break;
        case PrimitiveType::TriangleStrip:
            if (n == 2) {
                const uint32_t q[6] = {idx[0], idx[1], idx[2], idx[2], idx[1], idx[3]};
                if (TryRectangle(q)) break;
            }
            for (uint32_t i = 0; i < n; ++i) {
                if (i & 1) Triangle(idx[i + 1], idx[i], idx[i + 2]);
                else Triangle(idx[i], idx[i + 1], idx[i + 2]);
            }
            break;
        case PrimitiveType::TriangleFan:
            if (n == 2) {
                const uint32_t q[6] = {idx[0], idx[1], idx[2], idx[0], idx[2], idx[3]};
                if (TryRectangle(q)) break;
            }
            for (uint32_t i = 0; i < n; ++i) Triangle(idx[0], idx[i + 1], idx[i + 2]);
            break;
    }
}

// Many primitives, or triangles over many pixels (full-screen layers), are worth the threads.
bool PrimitiveDrawer::WorthBands(PrimitiveType type, uint32_t n, size_t count) const {
    if (!workers_) return false;
    const Rect& sc = pixels_.config().scissor;
    if (sc.bottom - sc.top < 2 * kBandMinRows || sc.right <= sc.left) return false;
    // A texture that is also the target would be read while other bands write it.
    const PixelConfig& c = pixels_.config();
    for (uint32_t s = 0; s < kMaxTextureStages; ++s)
        if (c.sampling[s].texture && c.target && c.target->owner() == c.sampling[s].texture) return false;
    if (n >= kBandMinPrimitives) return true;
    if (type == PrimitiveType::PointList || type == PrimitiveType::LineList || type == PrimitiveType::LineStrip)
        return false;
    constexpr float kMinArea = 256.0f * 256.0f;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const Viewport& vp = st_.viewport;
    for (size_t i = 0; i < count; ++i) {
        const ProcessedVertex& v = verts_[i];
        float x = v.x, y = v.y;
        if (!pretransformed_) {
            if (codes_[i] != 0) return true;  // clipped: reaches the edge of the view
            const float rhw = 1.0f / v.w;
            x = float(vp.x) + (v.x * rhw + 1.0f) * float(vp.width) * 0.5f;
            y = float(vp.y) + (1.0f - v.y * rhw) * float(vp.height) * 0.5f;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    const float w = std::min(x1, float(sc.right)) - std::max(x0, float(sc.left));
    const float h = std::min(y1, float(sc.bottom)) - std::max(y0, float(sc.top));
    return w > 0 && h > 0 && w * h >= kMinArea;
}

// Whether TryRectangle takes the triangles `q` as a rectangle (the same tests on the same
// screen positions).
bool PrimitiveDrawer::Pairs(const uint32_t* q, const RasterVertex* screen) const {
    if (!rectangles_ || flat_ || fill_ == FillMode::Point || fill_ == FillMode::Wireframe) return false;
    if (!pretransformed_ && (codes_[q[0]] | codes_[q[1]] | codes_[q[2]] | codes_[q[3]] | codes_[q[4]] | codes_[q[5]]))
        return false;
    const RasterVertex* t1[3] = {&screen[q[0]], &screen[q[1]], &screen[q[2]]};
    const RasterVertex* t2[3] = {&screen[q[3]], &screen[q[4]], &screen[q[5]]};
    if (pretransformed_) {
        AffineRectangle m;
        return MatchAffineRectangle(t1, t2, attrs_, &m);
    }
    RectangleMatch m;
    return MatchRectangle(t1, t2, &m);
}

// The draw in bands of rows, each band on one thread with every primitive that may reach it, in
// the draw's order. Triangle lists first settle, on all threads, which triangles pair into
// rectangles (as the one-thread loop pairs them) and the rows each reaches.
void PrimitiveDrawer::DrawBands(PrimitiveType type, uint32_t n, const uint32_t* idx, size_t count) {
    const PixelConfig& cfg = pixels_.config();
    const int32_t top = cfg.scissor.top, rows = cfg.scissor.bottom - cfg.scissor.top;
    // Textures in other formats are converted on first use: here, not on the threads.
    for (uint32_t s = 0; s < kMaxTextureStages; ++s)
        if (Texture* t = cfg.sampling[s].texture)
            for (uint32_t l = 0; l < t->GetLevelCount(); ++l) t->View(l);

    const bool list = type == PrimitiveType::TriangleList;
    const DrawScratch::Item* items = nullptr;
    size_t itemCount = 0;
    if (list) {
        const auto grow = [](auto& v, size_t size) {
            if (v.size() < size) v.resize(size);
            return v.data();
        };
        RasterVertex* screen = grow(scratch_.screen, count);
        uint8_t* pairs = grow(scratch_.pairs, n);
        float* bounds = grow(scratch_.bounds, 2 * size_t(n));
        constexpr size_t kChunk = 512;
        const std::function<void(uint32_t)> map = [&](uint32_t c) {
            for (size_t i = c * kChunk, e = std::min(count, (c + 1) * kChunk); i < e; ++i) ToScreen(verts_[i], screen[i]);
        };
        workers_->Run(uint32_t((count + kChunk - 1) / kChunk), map);
        const std::function<void(uint32_t)> pair = [&](uint32_t c) {
            for (size_t i = c * kChunk, e = std::min<size_t>(n, (c + 1) * kChunk); i < e; ++i) {
                const uint32_t* t = &idx[3 * i];
                pairs[i] = i + 1 < n && Pairs(t, screen);
                float y0 = -INFINITY, y1 = INFINITY;
                if (pretransformed_ || (codes_[t[0]] | codes_[t[1]] | codes_[t[2]]) == 0) {
                    y0 = std::min({screen[t[0]].y, screen[t[1]].y, screen[t[2]].y});
                    y1 = std::max({screen[t[0]].y, screen[t[1]].y, screen[t[2]].y});
                    if (!(y0 == y0 && y1 == y1)) y0 = -INFINITY, y1 = INFINITY;
                }
                bounds[2 * i] = y0;
                bounds[2 * i + 1] = y1;
            }
        };
        workers_->Run(uint32_t((n + kChunk - 1) / kChunk), pair);
        // The pairing as the one-thread loop walks it.
        scratch_.items.clear();
        for (uint32_t i = 0; i < n; ++i) {
            DrawScratch::Item it{i, pairs[i] != 0, bounds[2 * i], bounds[2 * i + 1]};
            if (it.pair) {
                it.top = std::min(it.top, bounds[2 * i + 2]);
                it.bottom = std::max(it.bottom, bounds[2 * i + 3]);
                ++i;
            }
            scratch_.items.push_back(it);
        }
        items = scratch_.items.data();
        itemCount = scratch_.items.size();
    }

    const uint32_t bands = uint32_t(std::clamp<int32_t>(rows / kBandMinRows, 1, int32_t(workers_->threads() * 4)));
    const std::function<void(uint32_t)> band = [&](uint32_t b) {
        PixelConfig c = cfg;
        c.scissor.top = top + int32_t(int64_t(rows) * b / bands);
        c.scissor.bottom = top + int32_t(int64_t(rows) * (b + 1) / bands);
        PreparedTriangle rectangle[2];
        PrimitiveDrawer d(st_, c, rectangles_, scratch_, rectangle);
        d.pretransformed_ = pretransformed_;
        d.attrs_ = attrs_;
        d.verts_ = verts_;
        d.codes_ = codes_;
        if (list) d.BandItems(idx, items, itemCount);
        else d.Primitives(type, n, idx);
    };
    workers_->Run(bands, band);
}

// The items of a triangle list that may reach this drawer's band of rows.
void PrimitiveDrawer::BandItems(const uint32_t* idx, const DrawScratch::Item* items, size_t itemCount) {
    const Rect& sc = pixels_.config().scissor;
    const float top = float(sc.top) - 1.0f, bottom = float(sc.bottom) + 1.0f;
    size_t ahead = 0;  // the next item FetchAhead has not seen
    for (size_t k = 0; k < itemCount; ++k) {
        const DrawScratch::Item& it = items[k];
        if (it.bottom < top || it.top > bottom) continue;
        for (; ahead < itemCount && ahead < k + kFetchAhead; ++ahead)
            if (!(items[ahead].bottom < top || items[ahead].top > bottom)) FetchAhead(&idx[3 * items[ahead].first]);
        const uint32_t* t = &idx[3 * it.first];
        if (it.pair && TryRectangle(t)) continue;
        Triangle(t[0], t[1], t[2]);
        if (it.pair) Triangle(t[3], t[4], t[5]);
    }
}

// Small triangles scattered over the target (particles, sprites) spend most of their time
// waiting for target and depth rows from memory, one row after another: the rows a triangle a
// few places ahead will touch are asked for now, so their fetches overlap with this work.
// Only a hint to the cache; nothing drawn depends on it.
void PrimitiveDrawer::FetchAhead(const uint32_t* tri) const {
    constexpr float kMaxSide = 64.0f;  // larger triangles stream rows the processor foresees
    Surface* target = pixels_.config().target;
    if (!target) return;
    float x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        const ProcessedVertex& v = verts_[tri[k]];
        if (screen_) {
            if (!pretransformed_ && codes_[tri[k]] != 0) return;
            x[k] = screen_[tri[k]].x;
            y[k] = screen_[tri[k]].y;
        } else if (pretransformed_) {
            x[k] = v.x;
            y[k] = v.y;
        } else {
            if (codes_[tri[k]] != 0) return;  // clipped: drawn rarely, not worth the arithmetic
            const Viewport& vp = st_.viewport;
            const float rhw = 1.0f / v.w;
            x[k] = float(vp.x) + (v.x * rhw + 1.0f) * float(vp.width) * 0.5f;
            y[k] = float(vp.y) + (1.0f - v.y * rhw) * float(vp.height) * 0.5f;
        }
    }
    const float x0 = std::min({x[0], x[1], x[2]}), x1 = std::max({x[0], x[1], x[2]});
    const float y0 = std::min({y[0], y[1], y[2]}), y1 = std::max({y[0], y[1], y[2]});
    if (!(x1 - x0 <= kMaxSide && y1 - y0 <= kMaxSide)) return;  // also NaN
    const Rect& sc = pixels_.config().scissor;
    const int32_t left = std::max(int32_t(sc.left), int32_t(std::max(x0, -1.0f)));
    const int32_t right = std::min(int32_t(sc.right) - 1, int32_t(std::min(x1, 1.0e6f)));
    const int32_t top = std::max(int32_t(sc.top), int32_t(std::max(y0, -1.0f)));
    const int32_t bottom = std::min(int32_t(sc.bottom) - 1, int32_t(std::min(y1, 1.0e6f)));
    if (left > right || top > bottom || uint32_t(right) >= target->width() || uint32_t(bottom) >= target->height())
        return;
    // Depths under a known floor are mostly not read (RectSpan).
    const PixelConfig& c = pixels_.config();
    Surface* depth = c.merger.depthTest && c.depthFloor != c.depthFloor ? c.depth : nullptr;
    if (depth && (uint32_t(right) >= depth->width() || uint32_t(bottom) >= depth->height())) depth = nullptr;
    for (int32_t row = top; row <= bottom; ++row) {
        const uint32_t* line = target->row32(uint32_t(row));
        __builtin_prefetch(line + left, 1);
        __builtin_prefetch(line + right, 1);
        if (depth) {
            const float* d = depth->depth() + size_t(row) * depth->width();
            __builtin_prefetch(d + left, 1);
            __builtin_prefetch(d + right, 1);
        }
    }
}

// Two triangles of unclipped vertices that tile an axis-aligned rectangle on the screen:
// transformed ones take the rectangle road (the pixels of the triangle road), pre-transformed
// affine ones the 2D road of one set of planes.
bool PrimitiveDrawer::TryRectangle(const uint32_t* q, bool tryQuick) {
    if (!rectangles_ || flat_ || fill_ == FillMode::Point || fill_ == FillMode::Wireframe) return false;
    if (!pretransformed_ && (codes_[q[0]] | codes_[q[1]] | codes_[q[2]] | codes_[q[3]] | codes_[q[4]] | codes_[q[5]]))
        return false;
    // The second triangle mostly repeats two vertices of the first: each vertex is mapped once.
    RasterVertex rv[6];
    const RasterVertex* at[6];
    for (int k = 0; k < 6 && screen_; ++k) at[k] = &screen_[q[k]];
    for (int k = 0; k < 6 && !screen_; ++k) {
        at[k] = nullptr;
        for (int j = 0; j < 3 && k >= 3; ++j)
            if (q[j] == q[k]) at[k] = at[j];
        if (!at[k]) {
            ToScreen(verts_[q[k]], rv[k]);
            at[k] = &rv[k];
        }
    }
    const RasterVertex* t1[3] = {at[0], at[1], at[2]};
    const RasterVertex* t2[3] = {at[3], at[4], at[5]};
    if (pretransformed_) {  // screen quads of 2D drawing keep their road: one set of planes
        AffineRectangle m;
        if (!MatchAffineRectangle(t1, t2, attrs_, &m)) return false;
        if ((cull_ == CullMode::CW && m.winding > 0) || (cull_ == CullMode::CCW && m.winding < 0)) return true;
        rects_.DrawAffine(m);
        return true;
    }
    RectangleMatch m;
    if (!MatchRectangle(t1, t2, &m)) return false;
    if (quick_ && tryQuick) {
        if (rects_.DrawQuick(m, t1, t2, attrs_, cull_)) {
            ++quickHits_;
            return true;
        }
        // Draws whose rectangles mostly miss the quick fill (particles not drawn at their
        // texture's size) stop trying it.
        if (++quickMisses_ > kQuickMisses && quickMisses_ > quickHits_) quick_ = false;
    }
    rects_.Draw(m, t1, t2, attrs_, cull_);
    return true;
}

// Two triangles of a list with two corners at the same place on the screen (the halves of a
// quad of a mesh or grid), drawn together when the fused road takes them: their rows' spans
// meet on the shared edge. False when they do not suit (then each is drawn as any triangle).
bool PrimitiveDrawer::TrianglePair(const uint32_t* q) {
    if (!screen_ || flat_ || fill_ == FillMode::Point || fill_ == FillMode::Wireframe || !pixels_.fused3dEligible())
        return false;
    if (!pretransformed_ && (codes_[q[0]] | codes_[q[1]] | codes_[q[2]] | codes_[q[3]] | codes_[q[4]] | codes_[q[5]]))
        return false;
    int shared = 0;
    for (int k = 3; k < 6; ++k)
        for (int j = 0; j < 3; ++j)
            if (screen_[q[k]].x == screen_[q[j]].x && screen_[q[k]].y == screen_[q[j]].y) {
                ++shared;
                break;
            }
    if (shared < 2) return false;
    Rasterizer r(pixels_, pixels_.config().scissor);
    PreparedTriangle a, b;
    const bool hasA = PrepareTriangle(screen_[q[0]], screen_[q[1]], screen_[q[2]], attrs_, cull_, &a);
    const bool hasB = PrepareTriangle(screen_[q[3]], screen_[q[4]], screen_[q[5]], attrs_, cull_, &b);
    if (hasA && hasB) r.Pair(a, b);
    else if (hasA) r.Scan(a);
    else if (hasB) r.Scan(b);
    return true;
}

void PrimitiveDrawer::Triangle(uint32_t i0, uint32_t i1, uint32_t i2) {
    Rasterizer r(pixels_, pixels_.config().scissor);
    uint32_t count = 3;
    RasterVertex rv[kMaxClipVerts];
    const bool clip = !pretransformed_ && (codes_[i0] | codes_[i1] | codes_[i2]) != 0;
    if (!pretransformed_ && (codes_[i0] & codes_[i1] & codes_[i2])) return;
    if (!flat_ && !clip && screen_) {  // mapped once for the draw
        if (fill_ != FillMode::Point && fill_ != FillMode::Wireframe) {
            r.Triangle(screen_[i0], screen_[i1], screen_[i2], attrs_, cull_);
            return;
        }
        rv[0] = screen_[i0];
        rv[1] = screen_[i1];
        rv[2] = screen_[i2];
    } else if (!flat_ && !clip) {  // the common case maps the shared vertices without copies
        ToScreen(verts_[i0], rv[0]);
        ToScreen(verts_[i1], rv[1]);
        ToScreen(verts_[i2], rv[2]);
    } else {
        ProcessedVertex tri[3] = {verts_[i0], verts_[i1], verts_[i2]};
        if (flat_) Flatten(0, tri, 3);
        ProcessedVertex poly[kMaxClipVerts];
        const ProcessedVertex* src = tri;
        if (clip) {
            count = ClipPolygon(tri, 3, attrs_, poly);
            src = poly;
        }
        if (count < 3) return;
        for (uint32_t k = 0; k < count; ++k) ToScreen(src[k], rv[k]);
    }
    if (fill_ == FillMode::Point) {
        for (uint32_t k = 0; k < count; ++k) r.Point(rv[k], attrs_);
        return;
    }
    if (fill_ == FillMode::Wireframe) {
        for (uint32_t k = 0; k < count; ++k) r.Line(rv[k], rv[(k + 1) % count], attrs_, false);
        return;
    }
    for (uint32_t k = 1; k + 1 < count; ++k) r.Triangle(rv[0], rv[k], rv[k + 1], attrs_, cull_);
}

void PrimitiveDrawer::Line(uint32_t i0, uint32_t i1) {
    Rasterizer r(pixels_, pixels_.config().scissor);
    ProcessedVertex a = verts_[i0], b = verts_[i1];
    if (flat_) std::memcpy(b.attr, a.attr, sizeof(float) * 8);
    if (!pretransformed_) {
        if (codes_[i0] & codes_[i1]) return;
        if ((codes_[i0] | codes_[i1]) && !ClipLine(a, b, attrs_)) return;
    }
    RasterVertex ra, rb;
    ToScreen(a, ra);
    ToScreen(b, rb);
    r.Line(ra, rb, attrs_, lastPixel_);
}

void PrimitiveDrawer::Point(uint32_t i0) {
    if (!pretransformed_ && codes_[i0]) return;
    Rasterizer r(pixels_, pixels_.config().scissor);
    RasterVertex rv;
    ToScreen(verts_[i0], rv);
    r.Point(rv, attrs_);
}

}  // namespace platform::gfx
