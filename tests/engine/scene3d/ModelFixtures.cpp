/*
 * Makes the surroundings and sample data that the 3D file tests share. Scene3D sets up a device
 * and a 3D root over it; the other functions fill the writer's spec structures, with vertex and
 * index data packed into bytes through ChunkBytes. The strip, its two bones and its animation
 * belong together by the numbers 0 and 1: a bone renumbered in one must be renumbered in the other
 * two.
 */
#include "tests/engine/scene3d/ModelFixtures.h"

#include <array>
#include <cmath>
#include <cstring>

#include "tools/modelwriter/ChunkBytes.h"

namespace quillon::test {

namespace gfx = platform::gfx;
namespace mw = qx::modelwriter;

Scene3D::Scene3D() {
    gfx::PresentParameters pp;
    pp.backBufferWidth = 64;
    pp.backBufferHeight = 64;
    gfx::CreateDevice(0, 0, &pp, device.put());
    root = std::make_unique<Root3D>(device.get(), gfx::Format::D24S8);
}

// The root was built on the raw device pointer, so it goes before the RefPtr releases the device.
Scene3D::~Scene3D() { root.reset(); }

mw::Block PlainVertices(const std::vector<std::array<float, 3>>& positions) {
    mw::ChunkBytes o;
    for (const auto& p : positions) {
        o.Floats(p.data(), 3);
        const float n[3] = {0, 0, -1}, uv[2] = {0.5f, 0.5f};
        o.Floats(n, 3);
        o.Floats(uv, 2);
    }
    return {static_cast<uint32_t>(positions.size()), std::move(o.b), -1};
}

mw::Block SkinnedVertices(const std::vector<std::array<float, 4>>& positionsAndWeights) {
    mw::ChunkBytes o;
    for (const auto& p : positionsAndWeights) {
        // The weight follows the position directly: 4 + 3 + 2 floats make 36 bytes.
        o.Floats(p.data(), 4);
        const float n[3] = {0, 0, -1}, uv[2] = {0.5f, 0.5f};
        o.Floats(n, 3);
        o.Floats(uv, 2);
    }
    return {static_cast<uint32_t>(positionsAndWeights.size()), std::move(o.b), -1};
}

mw::Block Indexes16(const std::vector<uint16_t>& indexes) {
    mw::ChunkBytes o;
    for (uint16_t i : indexes) o.U16(i);
    return {static_cast<uint32_t>(indexes.size()), std::move(o.b), -1};
}

mw::MeshSpec SkinnedStrip() {
    mw::GeometrySpec g;
    g.chunkId = mw::kGeometryB;
    g.name = "strip";
    g.shared = 1;
    g.vertexFormat = kSkinnedFvf;
    g.blendWeights = 2;
    g.skeletonName = "strip";
    // The weight of bone 0 falls from 1 at y = 0 to 0.5 at y = 1 and 0 at y = 2; bone 1 takes the
    // rest.
    g.vertices = SkinnedVertices({{-0.1f, 0, 0, 1}, {0.1f, 0, 0, 1}, {-0.1f, 1, 0, 0.5f}, {0.1f, 1, 0, 0.5f},
                                  {-0.1f, 2, 0, 0}, {0.1f, 2, 0, 0}});
    // Four triangles; each second one takes the edge it shares in reverse (0, 1, 2 then 2, 1, 3),
    // which keeps the winding the same.
    g.indexes = Indexes16({0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5});
    mw::SubMeshSpec s;
    s.materialId = 7;
    s.shared = 1;
    mw::BlendSetSpec set;
    set.bones = {0, 1};
    set.vertexStart = 0;
    set.vertexCount = 6;
    set.indexStart = 0;
    set.indexCount = 12;
    s.blendSets.push_back(set);
    g.subMeshes.push_back(s);
    mw::MeshSpec m;
    m.geometries.push_back(g);
    return m;
}

std::vector<mw::BoneSpec> StripBones() {
    mw::BoneSpec root;
    root.name = "root";
    root.handle = 0;
    mw::BoneSpec tip;
    tip.name = "tip";
    tip.handle = 1;
    tip.position[1] = 1.0f;
    tip.parent = 0;
    return {root, tip};
}

mw::AnimationSpec StripAnimation() {
    mw::AnimationSpec a;
    a.length = 1000;
    mw::BoneTrackSpec root, tip;
    root.handle = 0;
    tip.handle = 1;
    tip.translation[1] = 1.0f;  // the bone's own place: keyframes move from it
    for (int i = 0; i < 10; ++i) {
        mw::KeySpec r;
        r.time = static_cast<uint32_t>((i + 1) * 100);
        r.translation[0] = 0.1f * static_cast<float>(i);
        root.keys.push_back(r);
        mw::KeySpec t;
        t.time = r.time;
        // A quaternion takes half the angle: at i = 9 the turn is 90 degrees and half is about
        // 0.785, so w (index 0) and z (index 3) are both about 0.707.
        const float half = 0.5f * static_cast<float>(i) * 10.0f * 3.14159265f / 180.0f;
        t.rotation[0] = std::cos(half);
        t.rotation[3] = std::sin(half);
        tip.keys.push_back(t);
    }
    a.tracks = {root, tip};
    return a;
}

}  // namespace quillon::test
