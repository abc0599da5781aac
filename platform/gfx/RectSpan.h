// The compact row loop of the rectangle road, for small rectangles (particles, glyphs, icons):
// one texture stage that selects or modulates texture, diffuse, current and texture factor;
// each of the two triangles affine, with u running along x only, v along y only and a flat
// diffuse; any depth test, alpha test and blend. The texel columns and rows of each triangle are
// worked out once per rectangle; then a whole row (both triangles' parts) is fetched, combined,
// tested and blended at once, with the arithmetic of the per-pixel routine, so the same pixels.
// Rows of a texel a pixel are read where they lie; rows of nearest texels off the pixel grid (a
// magnified particle) are gathered once per texel row; depths known to lie at or above a flat z (the
// depth floor a clear left) are not read. The state set is classified once per draw call.
#pragma once

#include <cstdint>

#include "platform/gfx/Interpolants.h"
#include "platform/gfx/BilinearRow.h"
#include "platform/gfx/PixelPipeline.h"
#include "platform/gfx/RectDiagonal.h"
#include "platform/gfx/SpanKernels.h"

namespace platform::gfx {

class RectSpan {
public:
    static constexpr int32_t kMaxWidth = 64;
    static constexpr int32_t kMaxHeight = 64;

    explicit RectSpan(const PixelPipeline& pixels);

    // True when the draw's states suit the loop (the rectangle may still not).
    bool eligible() const { return eligible_; }
    // The attribute planes the loop reads (diffuse, and u and v of a texture).
    uint64_t planes() const { return textured_ ? 0xFull | 0x3ull << kAttrTex : 0xFull; }

    // Fills rows [top, bottom) of columns [left, right) (inside the target and the scissor, at
    // most kMaxWidth x kMaxHeight): in each row the columns before the diagonal's split (the
    // diagonal started at row `top`) with the planes of `left`, the others with those of `right`.
    // False, with nothing drawn, when the planes do not suit (then the caller shades the parts
    // another way).
    bool Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, const RectDiagonal& diagonal,
              const PrimitiveSetup& leftPart, const PrimitiveSetup& rightPart);

    // Fills rows [top, bottom) of columns [left, right) (inside the target and the scissor, any
    // size) when every pixel the two triangles cover stores one value whatever lies below it: no
    // texture, one flat diffuse, the combined colour opaque over source-over blending (or
    // blending off, every channel written), and any depth test of one flat depth. False, with
    // nothing drawn, when the rectangle is not such a one.
    bool FillOpaque(int32_t left, int32_t top, int32_t right, int32_t bottom, const PrimitiveSetup& leftPart,
                    const PrimitiveSetup& rightPart);

    // True when the draw's states suit FillQuick: a texture, source-over blending, no alpha test,
    // and no depth test or one that a flat depth below the floor passes.
    bool quickEligible() const { return quick_; }
    // The common particle and sprite rectangle alone, drawn as Fill draws it: both triangles'
    // planes (`first` and `second`, only z, rhw, u and v read) affine, u along x and v along y,
    // point sampled inside the texture on texel columns and rows both share (one texel a pixel,
    // or magnified: each texel row then gathered once); each triangle of one
    // flat diffuse (`diffuse`, packed) that leaves the texel as it is, and of one flat depth
    // (`z`) that passes. False, with nothing drawn, for any other rectangle.
    bool FillQuick(int32_t left, int32_t top, int32_t right, int32_t bottom, const PrimitiveSetup& first,
                   const PrimitiveSetup& second, const uint32_t diffuse[2], const float z[2]);

    // Eight rectangles for FillQuick at once (particle quads matched eight at a time), by lane:
    // the covered pixels before the scissor (left, top, right, bottom), each triangle's x0, y0
    // and u and v planes (c, dx, dy) as PrepareSnappedTexture builds them, the flat diffuse of
    // both triangles and each triangle's flat depth (NaN when not flat).
    struct QuickLanes {
        const int32_t (*rect)[8];
        const float (*planes[2])[8];
        const uint32_t* diffuse;
        const float (*z)[8];
        uint32_t attrs;
    };
    // FillQuick's tests on the lanes `lanes` of rectangles up to 8 x 8 pixels at once (AVX2
    // only): answers the lanes FillQuick takes, whose texel columns and rows are now known, for
    // FillQuickLane to fill in the draw's order; the others are left to FillQuick.
    uint32_t PrepareQuickLanes(const QuickLanes& in, uint32_t lanes);
    // Fills lane `k` of the last PrepareQuickLanes as FillQuick fills it.
    void FillQuickLane(uint32_t k);
    // Asks for the target rows lane `k` will blend into (a hint: a spot lies anywhere).
    void PrefetchQuickLane(uint32_t k) const;

private:
    struct Part;
    bool Prepare(const PrimitiveSetup& setup, int32_t left, int32_t right, int32_t top, Part* out);
    void Sampling(const PrimitiveSetup& setup, TexelView* view, SamplerState* sampler);
    // Blends rows [top, top + rows) of columns [left, left + n) from the texels of `view` at the
    // texel columns `column` and texel rows `texelRow` (inside the texture), point sampled.
    void GatheredRows(const TexelView& view, const int32_t* column, const int32_t* texelRow, int32_t left, int32_t top,
                      int32_t n, int32_t rows, uint32_t force);
    void BlendRows(const uint32_t* const* from, uint32_t* const* to, int32_t rows, int32_t n, uint32_t force);

    const PixelPipeline& px_;
    bool eligible_ = false;
    bool textured_ = false;
    bool quick_ = false;
    bool avx2_ = false;
    uint32_t quickDepth_ = 0;
    uint32_t quickWhite_ = 0;  // channels of the diffuse colour that must be white for FillQuick  // 0: no depth work; else the test (less or less-equal) against the floor
    StageRecipe recipe_;
    RowKernel rowKernel_;
    RowsKernel rowsKernel_;
    FilterRow filterRow_;
    // The last sampling choice and the texture slopes it was made for: the level and filter of
    // an affine part follow from its slopes alone, and the parts of one draw (a particle group,
    // a line of glyphs) mostly share them.
    struct LastSampling {
        bool valid = false;
        uint32_t slopes[4] = {};
        TexelView view;
        SamplerState sampler;
    } last_;
    // What PrepareQuickLanes settled, by lane.
    struct QuickSettled {
        const uint32_t* texels = nullptr;
        uint32_t pitch = 0;
        alignas(32) int32_t left[8], top[8], n[8], rows[8], start[8];
        alignas(32) int32_t texelRow[8][8];  // [row][lane]
        PrimitiveSetup probe;  // a lane's planes, for the sampling choice
    } settled_;
};

}  // namespace platform::gfx
