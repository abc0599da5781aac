// The rectangle road: two triangles that tile one axis-aligned rectangle (MatchRectangle) are
// filled row by row. Each row is cut where the shared diagonal crosses it (the one edge test
// left of the six), and each part is shaded with the planes of its own triangle, so every pixel
// gets the value the triangle road gives it. A rectangle of one opaque colour (a panel's
// background) is filled with the value its pixels store; small rectangles of the common states
// take the compact row loop (RectSpan); the others the pixel pipeline's span routines, a
// triangle at a time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gfx/Interpolants.h"
#include "platform/gfx/PixelPipeline.h"
#include "platform/gfx/Rasterizer.h"
#include "platform/gfx/RectSpan.h"
#include "platform/gfx/RectangleFastPath.h"

namespace platform::gfx {

class RectRoad {
public:
    // `triangles` (two) hold the planes of the rectangle being drawn; they outlive the road and
    // are kept across draws, so that a draw does not clear them (most planes are never read).
    RectRoad(PixelPipeline& pixels, PreparedTriangle* triangles) : px_(pixels), span_(pixels), tri_(triangles) {}

    // Fills the triangles `t1` and `t2` (vertices as the triangle road would take them) that
    // `m` matched, culled by `cullMode` as that road culls.
    void Draw(const RectangleMatch& m, const RasterVertex* const t1[3], const RasterVertex* const t2[3],
              uint32_t attrs, uint32_t cullMode);
    // The same for the common particle and sprite rectangle alone (RectSpan::FillQuick): true
    // when drawn so, false, with nothing drawn, when it takes Draw.
    bool DrawQuick(const RectangleMatch& m, const RasterVertex* const t1[3], const RasterVertex* const t2[3],
                   uint32_t attrs, uint32_t cullMode);
    // The same given each triangle's flat diffuse (packed) and depth (NaN when not flat): the
    // rectangle's vertices need only their positions, rhw, u and v.
    bool DrawQuickFlat(const RectangleMatch& m, const RasterVertex* const t1[3], const RasterVertex* const t2[3],
                       uint32_t attrs, uint32_t cullMode, const uint32_t diffuse[2], const float z[2]);
    // The same for a rectangle MatchQuad matched on four vertices (`corner` as it took them), given
    // each vertex's rhw and its u and v.
    bool DrawQuickCorners(const RectangleMatch& m, const uint8_t corner[6], const float rhw[4], const float uv[4][2],
                          uint32_t attrs, uint32_t cullMode, const uint32_t diffuse[2], const float z[2]);
    // The same given the covered pixels [left, right) x [top, bottom) before the scissor and
    // both triangles' planes as PrepareSnappedTexture builds them.
    bool DrawQuickPlanes(int32_t left, int32_t top, int32_t right, int32_t bottom, const PrimitiveSetup& first,
                         const PrimitiveSetup& second, const uint32_t diffuse[2], const float z[2]) {
        const Rect& sc = px_.config().scissor;
        left = std::max(left, sc.left);
        right = std::min(right, sc.right);
        top = std::max(top, sc.top);
        bottom = std::min(bottom, sc.bottom);
        if (left >= right || top >= bottom || right - left > RectSpan::kMaxWidth || bottom - top > RectSpan::kMaxHeight)
            return false;
        return span_.FillQuick(left, top, right, bottom, first, second, diffuse, z);
    }
    // RectSpan's quick fill of eight rectangles at once, then of one of them.
    uint32_t PrepareQuickLanes(const RectSpan::QuickLanes& in, uint32_t lanes) { return span_.PrepareQuickLanes(in, lanes); }
    void FillQuickLane(uint32_t k) { span_.FillQuickLane(k); }
    void PrefetchQuickLane(uint32_t k) const { span_.PrefetchQuickLane(k); }
    bool quickEligible() const { return span_.quickEligible(); }
    // The 2D road's rectangle of one set of planes (MatchAffineRectangle), inside the scissor.
    void DrawAffine(const AffineRectangle& m);

private:
    bool QuickFill(const RectangleMatch& m, const float rhw[2][3], const float* const uv[2][3], uint32_t attrs,
                   uint32_t cullMode, const uint32_t diffuse[2], const float z[2]);

    PixelPipeline& px_;
    RectSpan span_;
    PreparedTriangle* tri_;  // kept across rectangles: its planes are not cleared for each
};

}  // namespace platform::gfx
