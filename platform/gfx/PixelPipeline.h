// Shading of the pixels a primitive covers: attribute evaluation, texture sampling per stage,
// the stage combiners (or the distortion program), specular add, alpha test, depth test and
// write, blending into the render target. A span routine with vector arithmetic serves the
// common 2D case (one textured stage, select or modulate, no depth, opaque or source-over
// blending); it gives exactly the pixels of the per-pixel routine. A second span routine serves
// the common 3D case (perspective, depth-tested, Gouraud-lit triangles whose one or two stages
// select or modulate texture, diffuse and current, any blending, no alpha test): it works out
// the same per-pixel values a run at a time and filters the texels in batches, with the same
// arithmetic as the per-pixel routine, so the same pixels. Its fused road (Span3dFused.h) takes
// the commonest 3D state set (one linear stage, "less or equal", source over) from the planes to
// the target row in registers; the state set is classified once per draw call.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/gfx/BilinearRow.h"
#include "platform/gfx/Interpolants.h"
#include "platform/gfx/OutputMerger.h"
#include "platform/gfx/Sampler.h"
#include "platform/gfx/Span3dFused.h"
#include "platform/gfx/SpanKernels.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/TextureStages.h"

namespace platform::gfx {

class Texture;

// The widest vectors of the 3D span routine's fused road, in bits: 512 (the default; the
// processor may allow less), 256, or less to leave the road unused. Tests narrow it to check
// each form against the per-pixel routine.
void SetSpanVectorLimit(uint32_t bits);
uint32_t SpanVectorLimit();

struct StageSampling {
    Texture* texture = nullptr;
    SamplerState minSampler;
    SamplerState magSampler;
    uint32_t mipFilter = TextureFilter::None;
    uint32_t maxMipLevel = 0;
    int32_t projectDivisor = -1;  // component (1..3) the coordinates are divided by, -1 for none
};

// How the 3D span routine combines one stage: colour = a x b on red, green and blue, alpha =
// c x d, each operand an index into {texture, diffuse, current, texture factor, white}.
struct StageRecipe {
    uint8_t colorA = 0, colorB = 4, alphaA = 2, alphaB = 4;
};

// How the vector span routine forms a colour: texel x multiplier on the channels of texMask,
// the constant on the others.
struct FastRecipe {
    uint32_t mul = 0xFFFFFFFFu;
    uint32_t texMask = 0;
    uint32_t constant = 0;
};

// The recipe of a stage whose colour and alpha operations select or modulate texture, diffuse,
// current and texture factor (a disabled or unknown alpha operation keeps the current alpha);
// false for other stages.
bool StageRecipeOf(const StageOps& stage, StageRecipe* out);

struct PixelConfig {
    Surface* target = nullptr;
    Surface* depth = nullptr;
    Rect scissor;  // pixels inside [left, right) x [top, bottom)
    StageOps stages[kMaxTextureStages];
    StageSampling sampling[kMaxTextureStages];
    uint32_t activeStages = 0;
    uint32_t tfactor = 0xFFFFFFFFu;
    MergerState merger;
    bool specularAdd = false;
    bool distortion = false;  // run the distortion program instead of the stages
    bool allowFastSpans = true;
    // No depth in `depth` lies below this (NaN: not known); set only for draws that do not
    // write depth.
    float depthFloor = std::numeric_limits<float>::quiet_NaN();
};

class PixelPipeline {
public:
    explicit PixelPipeline(const PixelConfig& config);

    // Chooses filters and mip levels for a primitive from its planes (point/line primitives
    // pass null: magnification, level 0).
    void BeginPrimitive(const PrimitiveSetup* setup);
    // The texture level and sampler state a primitive with these planes samples stage `stage`
    // with (BeginPrimitive's choice; no texture: an empty view, the sampler left as it is).
    void ChooseSampling(uint32_t stage, const PrimitiveSetup* setup, TexelView* view, SamplerState* sampler) const;
    // Shades pixels [x0, x1) of row y.
    void ShadeSpan(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup);
    // Spans of the current primitive, shaded in order as ShadeSpan shades each (the fused road
    // sets up the primitive's constants once for all of them).
    struct Span {
        int32_t y, x0, x1;
    };
    void ShadeSpans(const Span* spans, uint32_t count, const PrimitiveSetup& setup);
    // Two triangles of one draw, `a` before `b` (the halves of a quad): the fused road shades
    // their spans that meet on a row as one run, the others of the row a's first. BeginPair
    // makes `a` the current primitive; false when the pair does not suit (not both on the fused
    // road, or of different texture levels or diffuse forms): then each is drawn as usual.
    bool BeginPair(const PrimitiveSetup& a, const PrimitiveSetup& b);
    // Pixels [x0, split) of row y from triangle `first` (0: a, 1: b), [split, x1) from `second`.
    struct PairSpan {
        int32_t y, x0, split, x1;
        uint8_t first, second;
    };
    void ShadePairSpans(const PairSpan* spans, uint32_t count);
    // Shades one pixel with final (already divided) attributes.
    void ShadePixel(int32_t x, int32_t y, float z, const float* attrs);

    const PixelConfig& config() const { return cfg_; }
    // True when the vector span routine may serve the current primitive.
    bool fastSpanActive() const { return fastActive_; }
    // True when the 3D span routine serves the pipeline's triangles.
    bool span3dActive() const { return span3dEligible_; }
    // True when the draw's states allow the fused road of the 3D span routine.
    bool fused3dEligible() const { return fusedEligible_; }
    // True when the fused road of the 3D span routine serves the current primitive.
    bool fused3dActive() const { return fusedActive_; }

private:
    void ShadeSpanGeneric(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup);
    void ShadeSpanFast(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup);
    void ShadeSpan3d(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup);
    void ShadeFused3d(int32_t y, int32_t x0, int32_t x1);
    // What the fused road's spans take from the target and depth surfaces, looked up once a batch.
    struct FusedRows {
        uint8_t* target = nullptr;
        size_t targetPitch = 0;
        uint32_t targetHeight = 0;
        float* depth = nullptr;  // null without the depth test
        size_t depthPitch = 0;
        uint32_t depthHeight = 0;
        float floor = 0;
        bool floorKnown = false;  // the depths are at or above `floor` and the draw does not write them
        bool allPass = false;     // ... and the batch's spans lie at or below it
    };
    FusedRows FusedRowsNow() const;
    void FillFusedSpan(const FusedRows& rows, const Span& span, FusedSpan* out) const;
    void FillFusedSpan(const FusedRows& rows, const PairSpan& span, FusedSpan* out) const;
    template <typename S>
    void ShadeFusedBatches(const S* spans, uint32_t count, bool pair);
    // The fused routine of the processor's widest instructions.
    void ShadeFusedSpans(const FusedSpan* spans, uint32_t count);
    bool BeginFlat(const PrimitiveSetup& setup);
    void ShadeSpanFlat(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup);
    void BlendFlatRun(int32_t y, int32_t x0, int32_t x1, const PrimitiveSetup& setup);
    void GouraudColours(int32_t y, int32_t x, int32_t n, const PrimitiveSetup& setup, uint32_t* out) const;
    bool Classify3d();
    void ClassifyFused3d();
    void BeginFused3d(const PrimitiveSetup& setup);
    uint32_t SampleStage(uint32_t stage, const float* tc) const;
    uint32_t RunDistortion(const float* attrs, bool* discard) const;

    PixelConfig cfg_;
    TexelView views_[kMaxTextureStages];
    SamplerState samplers_[kMaxTextureStages];
    uint32_t levelSizes_[kMaxTextureStages][3] = {};  // width and height of level 0, level count
    uint32_t sampledStages_ = 0;
    bool fastEligible_ = false;  // states allow the vector span routine
    bool fastActive_ = false;    // ... and so does the current primitive
    FastRecipe recipe_;
    bool span3dEligible_ = false;  // states allow the 3D span routine
    StageRecipe stageRecipes_[2];
    bool usesTFactor_ = false;
    bool avx2_ = false;  // the processor runs the eight-pixel value pass
    bool fusedEligible_ = false;  // states allow the fused road
    bool fusedActive_ = false;    // ... and so does the current primitive
    bool fused512_ = false;       // sixteen pixels at a time
    bool flatActive_ = false;     // the current primitive is untextured, without perspective
    bool gouraud_ = false;        // ... and its colour changes over it (else flatColor_)
    uint32_t flatColor_ = 0;
    Span3dFused fused_;
    FusedPlanes pairPlanes_;  // the second triangle of a pair
    RowKernel rowKernel_;
    FilterRow filterRow_;
    RowKernelArgs kernelArgs_;
    struct RowCheck {  // the column part of the unscaled-copy test, per primitive
        bool valid = false, ok = false;
        int32_t x0 = 0, x1 = 0, fu0 = 0;
    } rowCheck_;
    // The fixed texel columns of a span whose u does not change down the primitive (a scaled
    // sprite), with the texel columns they read: worked out for its first row, then reused for
    // the others of the same columns. One for each run of kColumns pixels of a row (a
    // screen-wide layer's rows are filtered a run at a time).
    struct ColumnCache {
        static constexpr int32_t kColumns = 128;
        bool valid = false, ok = false;
        int32_t cx = 0, count = 0;  // the run's first column and its pixels
        uint32_t rowBase = 0;  // the bits of u's row base it was made for
        alignas(32) int32_t cu[kColumns];
        ConstantVColumns plan;  // the texel columns they read
    };
    static constexpr int32_t kColumnRuns = 16;
    ColumnCache columns_[kColumnRuns];
};

}  // namespace platform::gfx
