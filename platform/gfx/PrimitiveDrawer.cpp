#include "platform/gfx/PrimitiveDrawer.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/Clipper.h"
#include "platform/gfx/Interpolants.h"
#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/RectangleFastPath.h"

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
                                 DrawScratch& scratch)
    : st_(state),
      scratch_(scratch),
      pixels_(pixels),
      rects_(pixels_),
      cull_(state.rs(RenderState::CullMode)),
      fill_(state.rs(RenderState::FillMode)),
      flat_(state.rs(RenderState::ShadeMode) == ShadeMode::Flat),
      lastPixel_(state.rs(RenderState::LastPixel) != 0),
      rectangles_(rectangleFastPath) {}

void PrimitiveDrawer::ToScreen(const ProcessedVertex& v, RasterVertex& o) const {
    if (pretransformed_) {
        o.x = v.x;
        o.y = v.y;
        o.z = v.z;
        o.rhw = v.w;
    } else {
        const Viewport& vp = st_.viewport;
        const float rhw = 1.0f / v.w;
        o.x = float(vp.x) + (v.x * rhw + 1.0f) * float(vp.width) * 0.5f;
        o.y = float(vp.y) + (1.0f - v.y * rhw) * float(vp.height) * 0.5f;
        o.z = vp.minZ + v.z * rhw * (vp.maxZ - vp.minZ);
        o.rhw = rhw;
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
    for (uint32_t i = 0; i < need; ++i) {
        int64_t n;
        if (!in.indices) n = int64_t(in.firstVertex) + i;
        else if (in.indices32) n = int64_t(static_cast<const uint32_t*>(in.indices)[i]) + in.indexBias;
        else n = int64_t(static_cast<const uint16_t*>(in.indices)[i]) + in.indexBias;
        const int64_t rel = n - int64_t(in.firstVertex);
        if (rel < 0 || rel >= int64_t(in.vertexCount)) return false;
        idx[i] = uint32_t(rel);
        lo = std::min(lo, idx[i]);
        hi = std::max(hi, idx[i]);
    }
    const size_t count = size_t(hi - lo) + 1;
    verts_ = grow(scratch_.vertices, count);
    vp.Process(in.vertices + size_t(lo) * in.stride, in.stride, hi - lo + 1, verts_);
    for (uint32_t i = 0; i < need; ++i) idx[i] -= lo;
    codes_ = grow(scratch_.codes, count);
    if (!pretransformed_)
        for (size_t i = 0; i < count; ++i) codes_[i] = uint8_t(ClipCode(verts_[i]));
    else
        std::fill_n(codes_, count, uint8_t(0));

    const uint32_t n = in.primitiveCount;
    switch (in.type) {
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
                if (i + kFetchAhead < n) FetchAhead(&idx[3 * (i + kFetchAhead)]);
                if (i + 3 * kFetchAhead < n)  // the positions FetchAhead will read later
                    for (int k = 0; k < 3; ++k) __builtin_prefetch(&verts_[idx[3 * (i + 3 * kFetchAhead) + k]]);
                if (i + 1 < n && TryRectangle(&idx[3 * i])) {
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
    return true;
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
        if (pretransformed_) {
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
    Surface* depth = pixels_.config().merger.depthTest ? pixels_.config().depth : nullptr;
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
bool PrimitiveDrawer::TryRectangle(const uint32_t* q) {
    if (!rectangles_ || flat_ || fill_ == FillMode::Point || fill_ == FillMode::Wireframe) return false;
    if (!pretransformed_ && (codes_[q[0]] | codes_[q[1]] | codes_[q[2]] | codes_[q[3]] | codes_[q[4]] | codes_[q[5]]))
        return false;
    // The second triangle mostly repeats two vertices of the first: each vertex is mapped once.
    RasterVertex rv[6];
    const RasterVertex* at[6];
    for (int k = 0; k < 6; ++k) {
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
        Rasterizer r(pixels_, pixels_.config().scissor);
        r.Rectangle(m.left, m.top, m.right, m.bottom, m.setup);
        return true;
    }
    RectangleMatch m;
    if (!MatchRectangle(t1, t2, &m)) return false;
    rects_.Draw(m, t1, t2, attrs_, cull_);
    return true;
}

void PrimitiveDrawer::Triangle(uint32_t i0, uint32_t i1, uint32_t i2) {
    Rasterizer r(pixels_, pixels_.config().scissor);
    uint32_t count = 3;
    RasterVertex rv[kMaxClipVerts];
    const bool clip = !pretransformed_ && (codes_[i0] | codes_[i1] | codes_[i2]) != 0;
    if (!pretransformed_ && (codes_[i0] & codes_[i1] & codes_[i2])) return;
    if (!flat_ && !clip) {  // the common case maps the shared vertices without copies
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
