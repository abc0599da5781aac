// Scan conversion in screen space. Triangles use integer edge functions on positions snapped
// to 1/256 pixel with the top-left fill rule: a pixel is covered when its centre (integer
// coordinates) lies inside, or exactly on a top or left edge. Two triangles sharing an edge
// therefore never both cover, nor both miss, a pixel on it. Lines step along their major axis;
// points cover the pixel whose centre is nearest.
#pragma once

#include <cstdint>

#include "platform/gfx/Interpolants.h"
#include "platform/gfx/PixelPipeline.h"

namespace platform::gfx {

constexpr int32_t kSubPixelBits = 8;
constexpr float kMaxScreenCoord = 2097152.0f;  // 2^21: larger positions are not drawn

// A triangle made ready for scan conversion: positions snapped to 1/256 pixel, vertices in
// clockwise order on the screen, planes built from the snapped positions.
struct PreparedTriangle {
    int64_t X[3], Y[3];
    PrimitiveSetup setup;
};

// Snaps, culls and orders a triangle and builds its planes, as Rasterizer::Triangle does before
// it scans (the attribute planes of the bits set in `planes`); false when nothing is drawn (not
// drawable, no area, culled).
bool PrepareTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, uint32_t attrs,
                     uint32_t cullMode, PreparedTriangle* out, uint64_t planes = ~uint64_t(0));
// The same for a drawable triangle whose positions are snapped already (`X`, `Y`, as
// PrepareTriangle snaps `v`) with their doubled signed area `area`.
bool PrepareSnappedTriangle(const RasterVertex* const v[3], const int64_t X[3], const int64_t Y[3], int64_t area,
                            uint32_t attrs, uint32_t cullMode, PreparedTriangle* out, uint64_t planes = ~uint64_t(0));
// The same building only the planes of an affine texture (SetupAffineTexture), given each
// vertex's rhw and its u and v (`uv[i]` points at the two): false also when they need
// perspective correction.
bool PrepareSnappedTexture(const float rhw[3], const float* const uv[3], const int64_t X[3], const int64_t Y[3],
                           int64_t area, uint32_t attrs, uint32_t cullMode, PrimitiveSetup* out);

// bound[i] lowered to floor((k + i * step) / d) for i in [0, n), for d > 0 and every
// k + i * step smaller than kRowQuotientLimit in size: the column bounds of a run of rows
// worked out at once rather than stepped. RowQuotientsAtOnce: when that is the faster.
constexpr int64_t kRowQuotientLimit = int64_t(1) << 50;
void LowerToRowQuotients(int64_t k, int64_t step, int64_t d, int32_t n, int64_t* bound);
bool RowQuotientsAtOnce();

class Rasterizer {
public:
    Rasterizer(PixelPipeline& pixels, const Rect& scissor) : px_(pixels), scissor_(scissor) {}

    // Draws a triangle; `cullMode` is a CullMode value (CW culls clockwise-on-screen triangles).
    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, uint32_t attrs,
                  uint32_t cullMode);
    // Fills a triangle that PrepareTriangle made ready.
    void Scan(const PreparedTriangle& t);
    // Fills two such triangles, `a` then `b` (every pixel of both gets a's shading first): where
    // they share an edge (lying on either side of it) and the fused road takes both, row by row,
    // their spans that meet go as one run.
    void Pair(const PreparedTriangle& a, const PreparedTriangle& b);
    // Draws an axis-aligned rectangle of pixel rows [top, bottom) and columns [left, right)
    // (already snapped by the top-left rule) with the planes of `setup`.
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom, const PrimitiveSetup& setup);
    void Line(const RasterVertex& a, const RasterVertex& b, uint32_t attrs, bool lastPixel);
    void Point(const RasterVertex& a, uint32_t attrs);

    // Pixel range [first, last) covered along one axis by [lo, hi) under the top-left rule, in
    // the same snapped arithmetic as Triangle (used by the rectangle fast path).
    static void CoveredRange(float lo, float hi, int32_t* first, int32_t* last);

private:
    PixelPipeline& px_;
    Rect scissor_;
};

}  // namespace platform::gfx
