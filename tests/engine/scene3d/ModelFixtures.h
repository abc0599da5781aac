// Fixtures of the 3D file tests: a CPU device under a 3D root (so buffers and textures are made),
// and small files made with the writers: a two-bone skinned strip, its skeleton and animation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene3d/Root3D.h"
#include "platform/gfx/Device.h"
#include "tools/modelwriter/ModelWriter.h"

namespace quillon::test {

struct Scene3D {
    Scene3D();
    ~Scene3D();
    platform::gfx::RefPtr<platform::gfx::IDevice> device;
    std::unique_ptr<Root3D> root;
};

// Vertices of format XYZ | normal | one texture set (32 bytes each) at the given positions.
qx::modelwriter::Block PlainVertices(const std::vector<std::array<float, 3>>& positions);
// Vertices of format XYZB1 | normal | one texture set (36 bytes each): position and the weight
// of the blend set's first matrix.
qx::modelwriter::Block SkinnedVertices(const std::vector<std::array<float, 4>>& positionsAndWeights);
qx::modelwriter::Block Indexes16(const std::vector<uint16_t>& indexes);

constexpr uint32_t kPlainFvf = 0x112;
constexpr uint32_t kSkinnedFvf = 0x116;

// A strip of 6 vertices along y (0..2) skinned to bones 0 (lower) and 1 (upper): one sub-mesh
// of material 7, one blend set over all of it.
qx::modelwriter::MeshSpec SkinnedStrip();
// Bone 0 "root" at the origin, bone 1 "tip" 1 unit up under it.
std::vector<qx::modelwriter::BoneSpec> StripBones();
// Length 1000 ms, 10 keyframes per bone at 100..1000 ms; keyframe i turns the tip i x 10 degrees
// about z and moves the root i x 0.1 along x.
qx::modelwriter::AnimationSpec StripAnimation();

// Runs `load` on every proper prefix of `bytes` and on the whole: prefixes must all be refused.
template <typename Load>
int CountAcceptedPrefixes(const std::vector<uint8_t>& bytes, Load load) {
    int accepted = 0;
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        if (load(prefix)) ++accepted;
    }
    return accepted;
}

}  // namespace quillon::test
