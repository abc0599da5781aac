// The particle quads of a triangle list eight at a time: the four corners of eight pairs of
// triangles (each pair on four vertices in a row, drawn as (0, 1, 3) and (2, 3, 1), as particle
// groups write them) are read, transformed, mapped to the screen, snapped and matched against an
// axis-aligned rectangle, and both triangles' texture planes set up, in the lanes of AVX2
// registers with the arithmetic of the one-pair road (VertexPipeline::ProcessCorners4,
// OutsideOf4, the screen mapping, MatchQuad, PrepareSnappedTexture), so the same values. The
// quick fill then tests the eight at once (RectSpan::PrepareQuickLanes) and blends the ones it
// takes in the list's order; the other matched pairs go to it one by one, the rest to the
// one-pair road. Without AVX2 nothing is batched.
#pragma once

#include <cstdint>
#include <cstddef>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/RectRoad.h"

namespace platform::gfx {

class RectBatch {
public:
    static constexpr uint32_t kLanes = 8;

    // Set for a draw of vertices of format `fvf` from `first` (`count` of `stride` bytes) whose
    // vertex pipeline is corner-ready: false when the draw does not suit (then Pair answers Other).
    bool Begin(const DeviceState& state, uint32_t fvf, bool cornerReady, const uint8_t* first, uint32_t stride,
               size_t count);

    enum class Answer { Other, Drawn, Missed };
    // The pair of triangles `i` and `i + 1` of the list `idx` (`n` triangles, indices relative
    // to `first`): Drawn when the batch matched it and `road` filled it, Missed when the batch
    // matched it but the quick fill did not take it (nothing drawn: as the one-pair road misses
    // it), Other when the batch leaves it to the one-pair road. When Drawn, `*pairs` tells how
    // many pairs from `i` on it drew (the pairs the quick fill had settled after it too), and
    // `*highest` is raised to the highest vertex they use.
    Answer Pair(uint32_t i, const uint32_t* idx, uint32_t n, RectRoad& road, uint32_t attrs, uint32_t cullMode,
                uint32_t* pairs, uint32_t* highest);

    // Whether the last pair Pair drew was one of the lanes the quick fill settled at once (at most
    // 8 x 8 pixels), not one filled on its own.
    bool lastSettled() const { return lastSettled_; }

private:
    // `ahead`: the triangles of the list past these eight pairs.
    void Prepare(const uint32_t* idx, uint32_t firstTriangle, uint32_t ahead);

    bool on_ = false;
    const uint8_t* first_ = nullptr;
    uint32_t stride_ = 0;
    Viewport viewport_;
    // A drawer (and its batch) is made for every draw call, hundreds a frame: the arrays below
    // are left unset here, as Begin writes the matrices and Prepare every lane of the others
    // before anything reads them (nothing is read while ok_ is 0).
    alignas(32) float worldView_[4][4];
    alignas(32) float projection_[4][4];
    // The last batch: lane k holds the pair from triangle start_ + 2k when bit k of ok_ is set.
    uint32_t start_ = 0;
    uint32_t ok_ = 0;
    bool prepared_ = false;
    alignas(32) int32_t sx_[4][kLanes], sy_[4][kLanes];
    alignas(32) float z_[4][kLanes], rhw_[4][kLanes], u_[4][kLanes], v_[4][kLanes];
    alignas(32) int32_t rect_[4][kLanes];  // left, top, right, bottom
    alignas(32) uint32_t diffuse_[kLanes];
    uint32_t base_[kLanes];  // each lane's first vertex
    uint32_t counterClockwise_ = 0;  // lanes whose first triangle winds counter-clockwise (area < 0)
    uint32_t flatRhw_ = 0;           // lanes whose four rhw are one number (affine texture planes)
    // Each triangle's reference point and texture planes, as PrepareSnappedTexture builds them:
    // x0, y0, then c, dx, dy of u and of v.
    enum { kX0, kY0, kUc, kUdx, kUdy, kVc, kVdx, kVdy, kPlaneValues };
    alignas(32) float planes_[2][kPlaneValues][kLanes];
    alignas(32) float depth_[2][kLanes];  // each triangle's flat depth (NaN when not flat)
    bool lastSettled_ = false;
    uint32_t settled_ = 0;     // lanes the quick fill has settled at once (RectSpan::PrepareQuickLanes)
    PrimitiveSetup setup_[2];  // the planes of the pair being filled (only those the quick fill reads)
};

}  // namespace platform::gfx
