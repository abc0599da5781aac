#include "platform/gfx/RectRoad.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/ColorMath.h"

#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/RectDiagonal.h"

namespace platform::gfx {

void RectRoad::DrawAffine(const AffineRectangle& m) {
    const Rect& sc = px_.config().scissor;
    const int32_t left = std::max(m.left, sc.left), right = std::min(m.right, sc.right);
    const int32_t top = std::max(m.top, sc.top), bottom = std::min(m.bottom, sc.bottom);
    if (left >= right || top >= bottom || span_.FillOpaque(left, top, right, bottom, m.setup, m.setup)) return;
    Rasterizer(px_, sc).Rectangle(left, top, right, bottom, m.setup);
}

namespace {

// The diffuse colour (packed) and depth of a triangle whose three vertices carry the same ones
// (then its planes are flat with that value); false when they differ or are not finite.
bool FlatTriangle(const RasterVertex* const t[3], uint32_t* diffuse, float* z) {
    float d[4];
    for (uint32_t i = 0; i < 4; ++i) {
        d[i] = t[0]->attr[kAttrDiffuse + i];
        if (!(d[i] - d[i] == 0.0f && t[1]->attr[kAttrDiffuse + i] == d[i] && t[2]->attr[kAttrDiffuse + i] == d[i]))
            return false;
    }
    *diffuse = Pack(AttrToByte(d[3]), AttrToByte(d[0]), AttrToByte(d[1]), AttrToByte(d[2]));
    // A depth that differs is left to the full road (a NaN fails every comparison).
    const float z0 = t[0]->z;
    *z = z0 - z0 == 0.0f && t[1]->z == z0 && t[2]->z == z0 ? z0 : NAN;
    return true;
}

}  // namespace

bool RectRoad::DrawQuick(const RectangleMatch& m, const RasterVertex* const t1[3], const RasterVertex* const t2[3],
                         uint32_t attrs, uint32_t cullMode) {
    const Rect& sc = px_.config().scissor;
    const int32_t left = std::max(m.left, sc.left), right = std::min(m.right, sc.right);
    const int32_t top = std::max(m.top, sc.top), bottom = std::min(m.bottom, sc.bottom);
    if (left >= right || top >= bottom || right - left > RectSpan::kMaxWidth || bottom - top > RectSpan::kMaxHeight)
        return false;
    uint32_t diffuse[2];
    float z[2];
    if (!FlatTriangle(t1, &diffuse[0], &z[0]) || !FlatTriangle(t2, &diffuse[1], &z[1])) return false;
    return DrawQuickFlat(m, t1, t2, attrs, cullMode, diffuse, z);
}

bool RectRoad::DrawQuickFlat(const RectangleMatch& m, const RasterVertex* const t1[3],
                             const RasterVertex* const t2[3], uint32_t attrs, uint32_t cullMode,
                             const uint32_t diffuse[2], const float z[2]) {
    const float rhw[2][3] = {{t1[0]->rhw, t1[1]->rhw, t1[2]->rhw}, {t2[0]->rhw, t2[1]->rhw, t2[2]->rhw}};
    const float* const uv[2][3] = {{t1[0]->attr + kAttrTex, t1[1]->attr + kAttrTex, t1[2]->attr + kAttrTex},
                                   {t2[0]->attr + kAttrTex, t2[1]->attr + kAttrTex, t2[2]->attr + kAttrTex}};
    return QuickFill(m, rhw, uv, attrs, cullMode, diffuse, z);
}

bool RectRoad::DrawQuickCorners(const RectangleMatch& m, const uint8_t corner[6], const float rhw[4],
                                const float uv[4][2], uint32_t attrs, uint32_t cullMode, const uint32_t diffuse[2],
                                const float z[2]) {
    const float r[2][3] = {{rhw[corner[0]], rhw[corner[1]], rhw[corner[2]]},
                           {rhw[corner[3]], rhw[corner[4]], rhw[corner[5]]}};
    const float* const t[2][3] = {{uv[corner[0]], uv[corner[1]], uv[corner[2]]},
                                  {uv[corner[3]], uv[corner[4]], uv[corner[5]]}};
    return QuickFill(m, r, t, attrs, cullMode, diffuse, z);
}

bool RectRoad::QuickFill(const RectangleMatch& m, const float rhw[2][3], const float* const uv[2][3], uint32_t attrs,
                         uint32_t cullMode, const uint32_t diffuse[2], const float z[2]) {
    const Rect& sc = px_.config().scissor;
    const int32_t left = std::max(m.left, sc.left), right = std::min(m.right, sc.right);
    const int32_t top = std::max(m.top, sc.top), bottom = std::min(m.bottom, sc.bottom);
    if (left >= right || top >= bottom || right - left > RectSpan::kMaxWidth || bottom - top > RectSpan::kMaxHeight)
        return false;
    // Only the texture's planes (FillQuick reads no other; it takes no perspective).
    if (!PrepareSnappedTexture(rhw[0], uv[0], m.x, m.y, m.area[0], attrs, cullMode, &tri_[0].setup) ||
        !PrepareSnappedTexture(rhw[1], uv[1], m.x + 3, m.y + 3, m.area[1], attrs, cullMode, &tri_[1].setup))
        return false;
    return span_.FillQuick(left, top, right, bottom, tri_[0].setup, tri_[1].setup, diffuse, z);
}

void RectRoad::Draw(const RectangleMatch& m, const RasterVertex* const t1[3], const RasterVertex* const t2[3],
                    uint32_t attrs, uint32_t cullMode) {
    const Rect& sc = px_.config().scissor;
    const int32_t left = std::max(m.left, sc.left), right = std::min(m.right, sc.right);
    const int32_t top = std::max(m.top, sc.top), bottom = std::min(m.bottom, sc.bottom);
    // Small rectangles of the compact loop's states build only the planes it reads.
    const bool compact = span_.eligible() && bottom - top <= RectSpan::kMaxHeight &&
                         right - left <= RectSpan::kMaxWidth;
    const uint64_t planes = compact ? span_.planes() : ~uint64_t(0);
    PreparedTriangle* tri = tri_;
    // The corners as the match snapped them.
    const auto prepare = [&](int k, uint64_t wanted) {
        return PrepareSnappedTriangle(k == 0 ? t1 : t2, m.x + 3 * k, m.y + 3 * k, m.area[k], attrs, cullMode, &tri[k],
                                      wanted);
    };
    bool ok1 = prepare(0, planes);
    bool ok2 = prepare(1, planes);
    RectDiagonal diagonal;
    const bool tiled = ok1 && ok2 && diagonal.Start(tri[0], top);
    if (!tiled || left >= right || top >= bottom) {
        if (tiled || (!ok1 && !ok2)) return;  // nothing inside the scissor, or both culled
        // Not a match after all: the triangle road (with every plane).
        ok1 = prepare(0, ~uint64_t(0));
        ok2 = prepare(1, ~uint64_t(0));
        Rasterizer r(px_, sc);
        if (ok1) r.Scan(tri[0]);
        if (ok2) r.Scan(tri[1]);
        return;
    }
    // One opaque colour: every pixel stores the same value, whichever triangle covers it.
    if (span_.FillOpaque(left, top, right, bottom, tri[0].setup, tri[1].setup)) return;
    const int first = diagonal.firstIsLeft ? 0 : 1;
    if (compact) {
        if (span_.Fill(left, top, right, bottom, diagonal, tri[first].setup, tri[1 - first].setup)) return;
        // Planes the loop does not take: the span routines, with every plane.
        prepare(0, ~uint64_t(0));
        prepare(1, ~uint64_t(0));
        diagonal.Start(tri[0], top);
    }
    // A triangle at a time through the span routines (their set-up is per primitive).
    for (int k = 0; k < 2; ++k) {
        const PrimitiveSetup& setup = tri[k == 0 ? first : 1 - first].setup;
        px_.BeginPrimitive(&setup);
        RectDiagonal walk = diagonal;
        for (int32_t y = top; y < bottom; ++y, walk.Next()) {
            const int32_t cut = int32_t(std::clamp<int64_t>(walk.Split(), left, right));
            if (k == 0 && left < cut) px_.ShadeSpan(y, left, cut, setup);
            if (k == 1 && cut < right) px_.ShadeSpan(y, cut, right, setup);
        }
    }
}

}  // namespace platform::gfx
