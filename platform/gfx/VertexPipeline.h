// Vertex processing of the fixed-function pipeline: reads vertices of a flexible vertex format,
// transforms them (world or blended world matrices, view, projection) to clip space, lights
// them (lights, material, ambient), generates and transforms texture coordinates per stage.
// Pre-transformed vertices (XYZRHW) keep their screen position and colours.
#pragma once

#include <cstdint>

#include "platform/gfx/DeviceState.h"

namespace platform::gfx {

// Attribute slots of a processed vertex: diffuse RGBA (0..255), specular RGBA, then four
// texture coordinates (s, t, r, q) per stage.
constexpr uint32_t kAttrDiffuse = 0;
constexpr uint32_t kAttrSpecular = 4;
constexpr uint32_t kAttrTex = 8;
constexpr uint32_t kMaxAttrs = kAttrTex + 4 * kMaxTextureStages;

struct ProcessedVertex {
    // Transformed geometry: clip-space x, y, z, w. Pre-transformed: screen x, y, z and rhw in w.
    float x, y, z, w;
    float attr[kMaxAttrs];
};

class VertexPipeline {
public:
    // Prepares the matrices and lights of `state` for vertices of format `fvf`, producing
    // texture coordinates for the first `stages` stages.
    VertexPipeline(const DeviceState& state, uint32_t fvf, uint32_t stages);

    bool pretransformed() const { return pretransformed_; }
    // Whether the vertices take the short unlit loop (cheap to process again).
    bool plain() const { return plain_; }
    uint32_t attrCount() const { return kAttrTex + 4 * stages_; }

    // Whether ProcessCorner gives what Process gives: plain vertices of one stage that takes the
    // vertex's own two coordinates as they stand.
    bool cornerReady() const { return cornerReady_; }
    // Of such a vertex: its clip-space position, its diffuse colour as stored (Process's diffuse
    // channels are its bytes) and its u, v.
    void ProcessCorner(const uint8_t* v, float clip[4], Color* diffuse, float uv[2]) const;
    // The same for four such vertices at once, by component: `clip[c][k]` is component c of
    // vertex k (the same operations as ProcessCorner, so the same values).
    void ProcessCorners4(const uint8_t* const v[4], float clip[4][4], Color diffuse[4], float u[4], float t[4]) const;

    // Processes `count` vertices starting at `data` with `stride` bytes between them.
    void Process(const uint8_t* data, uint32_t stride, uint32_t count, ProcessedVertex* out) const;

private:
    struct PreparedLight {
        LightType type;
        float pos[3];  // camera space
        float dir[3];  // camera space, normalised, towards where the light shines
        ColorValue diffuse, specular, ambient;
        float range, att0, att1, att2, cosHalfTheta, cosHalfPhi, falloff;
    };
    void Light(const float* pos, const float* n, bool hasNormal, const float* vdiffuse, const float* vspecular,
               float* outDiffuse, float* outSpecular) const;

    const DeviceState& st_;
    uint32_t stages_;
    bool pretransformed_;
    uint32_t blendWeights_ = 0;  // weights used (matrices = weights + 1); 0 = world only
    Matrix worldView_[kMaxBlendMatrices];
    float normalMatrix_[kMaxBlendMatrices][9];
    bool lighting_;
    bool specularOn_;
    bool normalize_;
    bool localViewer_;
    bool normalsUsed_ = true;
    PreparedLight lights_[kMaxLights];
    uint32_t lightCount_ = 0;
    ColorValue ambient_;
    // Vertex layout
    uint32_t betas_ = 0, offNormal_ = 0, offDiffuse_ = 0, offSpecular_ = 0, offTex_[8] = {}, texSets_ = 0;
    // Per stage, read once: the coordinate source (generated, or a set of the vertex and its
    // number of floats) and whether the texture matrix applies.
    struct StageSource {
        uint32_t gen = 0, set = 0, floats = 0;
        bool transform = false;
    };
    StageSource stageSource_[kMaxTextureStages];
    // Transformed, unlit, no blending, coordinates from the vertex only (particles, sprites in
    // the scene, unlit meshes): the short loop.
    bool plain_ = false;
    bool cornerReady_ = false;
    alignas(16) float cornerSplat_[2][4][4][4];  // world-view and projection entries [i][j], four times each
    void ProcessPlain(const uint8_t* data, uint32_t stride, uint32_t count, ProcessedVertex* out) const;
    bool hasNormal_, hasDiffuse_, hasSpecular_;
};

// Matrix helpers used by the pipeline.
Matrix Multiply(const Matrix& a, const Matrix& b);
void TransformPoint(const Matrix& m, const float in[3], float out[4]);

}  // namespace platform::gfx
