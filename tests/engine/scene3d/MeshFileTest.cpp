// Mesh files made by the writer: geometry chunks A, B and C, versions "1.0" and "1.1", render
// operations and bounds, and malformed files refused cleanly.
#include <gtest/gtest.h>

#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/ModelManager.h"
#include "tests/engine/scene3d/ModelFixtures.h"
#include "tools/modelwriter/ChunkBytes.h"

namespace quillon {
namespace {

namespace mw = qx::modelwriter;

// Members are built in the order they are declared and destroyed in reverse, so the scene's device
// and 3D root exist before the ModelManager and outlive it. Both Load overloads end in
// LoadMeshFromBytes, so a spec is tested as bytes.
struct MeshFixture {
    test::Scene3D scene;
    ModelManager models;
    std::unique_ptr<Mesh> Load(const std::vector<uint8_t>& b) { return models.LoadMeshFromBytes(b.data(), b.size()); }
    std::unique_ptr<Mesh> Load(const mw::MeshSpec& spec) { return Load(mw::BuildMesh(spec)); }
};

// Geometry A with shared buffers (two sub-meshes over ranges) or own buffers per sub-mesh.
mw::MeshSpec GeometryA(bool shared, const std::string& version = "1.1") {
    mw::GeometrySpec g;
    g.chunkId = mw::kGeometryA;
    g.shared = shared ? 1 : 0;
    mw::SubMeshSpec a, b;
    a.name = "left";
    a.materialId = 1;
    b.name = "right";
    b.materialId = 2;
    if (shared) {
        // Both triangles sit in one block of six vertices. The right one starts at vertex 3 and
        // its stored indexes are 3, 4 and 5: they count from the start of the shared buffer, not
        // from vertexStart.
        g.vertices = test::PlainVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 1}, {4, 3, 1}, {3, 5, -2}});
        g.indexes = test::Indexes16({0, 1, 2, 3, 4, 5});
        a.vertexCount = 3;
        a.indexCount = 3;
        b.vertexStart = 3;
        b.vertexCount = 3;
        b.indexStart = 3;
        b.indexCount = 3;
    } else {
        a.vertices = test::PlainVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        a.indexes = test::Indexes16({0, 1, 2});
        // The right sub-mesh gets a fourth vertex and six indexes here, so its counts (4 and 6)
        // differ from the shared layout's (3 and 3). The extra point (3, 4, 0) lies inside the box
        // of the others, which lets one pair of bounds serve both layouts.
        b.vertices = test::PlainVertices({{3, 3, 1}, {4, 3, 1}, {3, 5, -2}, {3, 4, 0}});
        b.indexes = test::Indexes16({0, 1, 2, 0, 2, 3});
    }
    g.subMeshes = {a, b};
    mw::MeshSpec m;
    m.version = version;
    m.geometries.push_back(g);
    return m;
}

TEST(MeshFile, GeometryAWithSharedAndOwnBuffers) {
    MeshFixture f;
    for (bool shared : {true, false}) {
        auto mesh = f.Load(GeometryA(shared));
        ASSERT_NE(mesh, nullptr) << shared;
        EXPECT_TRUE(mesh->current);
        EXPECT_EQ(mesh->geometryKind, 1);
        ASSERT_EQ(mesh->GetNumSubMeshes(), 2u);
        EXPECT_EQ(mesh->GetSubMesh(0)->materialId, 1);
        RenderOperation op;
        mesh->GetSubMesh(1)->GetRenderOperation(op);
        EXPECT_TRUE(op.useIndexes);
        // A shared sub-mesh draws a range, so its start is 3; with own buffers the range begins at
        // 0.
        EXPECT_EQ(op.vertexStart, shared ? 3u : 0u);
        EXPECT_EQ(op.vertexCount, shared ? 3u : 4u);
        EXPECT_EQ(op.indexCount, shared ? 3u : 6u);
        ASSERT_NE(op.vertexDeclaration, nullptr);
        // 12 bytes of position, 12 of normal and 8 of texture coordinates.
        EXPECT_EQ(op.vertexDeclaration->GetVertexSize(), 32u);
        // The bound buffer is the whole shared one with 6 vertices, although the operation covers
        // 3 of them.
        EXPECT_EQ(op.vertexBinding->GetBindings().at(0)->GetVertexCount(), shared ? 6u : 4u);
        // A blend-set operation on a geometry-A mesh is the plain one.
        RenderOperation byIndex;
        mesh->GetSubMesh(1)->GetRenderOperation(0, byIndex);
        EXPECT_EQ(byIndex.vertexStart, op.vertexStart);
        EXPECT_EQ(byIndex.indexCount, op.indexCount);
        // Bounds from the vertex positions of every sub-mesh.
        const BoundingBox& box = mesh->GetBounds();
        // The corners come from different vertices: x and y 0 from the left triangle, 4 from (4,
        // 3, 1), 5 and -2 from (3, 5, -2). Bounds that left out either sub-mesh would differ.
        EXPECT_EQ(box.GetMinimum(), Vector3(0, 0, -2));
        EXPECT_EQ(box.GetMaximum(), Vector3(4, 5, 1));
    }
    // Version "1.0" names sub-meshes by text; it imports but is not current.
    auto old = f.Load(GeometryA(true, "1.0"));
    ASSERT_NE(old, nullptr);
    EXPECT_FALSE(old->current);
    EXPECT_EQ(old->GetSubMesh(1)->name, "right");
    // The spec still gives this sub-mesh material 2, but a "1.0" load leaves the id at -1.
    EXPECT_EQ(old->GetSubMesh(1)->materialId, -1);
}

TEST(MeshFile, IndexFormatsAndGeometryC) {
    MeshFixture f;
    // 101 gives 16-bit indexes, anything else 32-bit.
    mw::MeshSpec wide = GeometryA(true);
    wide.geometries[0].indexFormat = 102;
    mw::ChunkBytes idx32;
    for (uint32_t i : {0u, 1u, 2u, 3u, 4u, 5u}) idx32.U32(i);
    // Six indexes of 4 bytes make 24 bytes of data. The data has to change together with the
    // format, since an index block whose length does not fit its count is refused.
    wide.geometries[0].indexes = {6, idx32.b, -1};
    auto mesh = f.Load(wide);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSharedIndexBuffer()->GetIndexSize(), 4);
    EXPECT_EQ(f.Load(GeometryA(true))->GetSharedIndexBuffer()->GetIndexSize(), 2);

    for (uint32_t id : {mw::kGeometryC, mw::kGeometryCOld}) {
        mw::MeshSpec c = GeometryA(true);
        c.geometries[0].chunkId = id;
        c.geometries[0].extraValue = 42;
        c.geometries[0].subMeshes[1].chunkId = 0x1234;  // another id: an empty sub-mesh
        auto m = f.Load(c);
        ASSERT_NE(m, nullptr) << std::hex << id;
        EXPECT_EQ(m->extraValue, 42u);
        ASSERT_EQ(m->GetNumSubMeshes(), 2u);
        EXPECT_EQ(m->GetSubMesh(0)->materialId, 1);
        // GeometryA set material 2 here; the value stays -1 because nothing is read from a
        // sub-mesh chunk with another id.
        EXPECT_EQ(m->GetSubMesh(1)->materialId, -1);
    }
}

TEST(MeshFile, SkinnedGeometryB) {
    MeshFixture f;
    mw::MeshSpec spec = test::SkinnedStrip();
    mw::SubMeshSpec stray;  // a sub-mesh chunk with another id is still a sub-mesh, with nothing read
    stray.chunkId = 0xFF030199;
    spec.geometries[0].subMeshes.push_back(stray);
    auto mesh = f.Load(spec);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->current);
    EXPECT_EQ(mesh->geometryKind, 2);
    EXPECT_EQ(mesh->skeletonName, "strip");
    EXPECT_EQ(mesh->blendWeightCount, 2u);
    EXPECT_EQ(mesh->usedBones, (std::set<uint32_t>{0, 1}));
    ASSERT_EQ(mesh->GetNumSubMeshes(), 2u);
    SubMesh& sub = *mesh->GetSubMesh(0);
    ASSERT_EQ(sub.blendSets.size(), 1u);
    EXPECT_EQ(sub.blendSets[0]->boneIndexes, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(sub.blendSets[0]->boneMatrices.size(), 2u);
    RenderOperation op;
    sub.GetRenderOperation(0, op);
    EXPECT_EQ(op.indexCount, 12u);
    EXPECT_EQ(op.vertexCount, 6u);
    RenderOperation untouched;
    // A count the strip cannot produce, so a write by the call below would be seen.
    untouched.indexCount = 99;
    sub.GetRenderOperation(5, untouched);  // past the blend sets: left as it was
    EXPECT_EQ(untouched.indexCount, 99u);
    EXPECT_EQ(mesh->GetSubMesh(1)->blendSets.size(), 0u);
}

TEST(MeshFile, MalformedFilesAreRefused) {
    MeshFixture f;
    const std::vector<uint8_t> good = mw::BuildMesh(test::SkinnedStrip());
    ASSERT_NE(f.Load(good), nullptr);
    // Only the header chunk alone is a whole (empty) mesh file.
    EXPECT_EQ(test::CountAcceptedPrefixes(good, [&](const std::vector<uint8_t>& b) { return f.Load(b) != nullptr; }),
              1);

    // Each entry makes one change to a fresh strip of 6 vertices of 36 bytes and 12 indexes of 2.
    // The vertex block is 216 bytes, so a length of 400 is too long, while a count of 7 would need
    // 252; 5 indexes would need 10 bytes, not the 24 present. The lambdas capture nothing, which
    // lets them convert to plain function pointers.
    struct Case {
        const char* what;
        void (*change)(mw::MeshSpec&);
    } cases[] = {
        {"unknown version", [](mw::MeshSpec& m) { m.version = "2.0"; }},
        {"unknown body chunk", [](mw::MeshSpec& m) { m.extraChunks = {0xFF090000}; }},
        {"vertex block longer than its vertices", [](mw::MeshSpec& m) { m.geometries[0].vertices.lengthOverride = 400; }},
        {"vertex block shorter than its vertices", [](mw::MeshSpec& m) { m.geometries[0].vertices.count = 7; }},
        {"index block length not its count", [](mw::MeshSpec& m) { m.geometries[0].indexes.count = 5; }},
        {"invalid vertex format", [](mw::MeshSpec& m) { m.geometries[0].vertexFormat = 0x110; }},
        {"blend set past the vertices", [](mw::MeshSpec& m) { m.geometries[0].subMeshes[0].blendSets[0].vertexCount = 7; }},
        {"blend set past the indexes",
         [](mw::MeshSpec& m) { m.geometries[0].subMeshes[0].blendSets[0].indexStart = 0xFFFFFFF0u; }},
        {"bone count past the file",
         [](mw::MeshSpec& m) { m.geometries[0].subMeshes[0].blendSets[0].bones.assign(1, 0); }},
    };
    for (const Case& c : cases) {
        mw::MeshSpec s = test::SkinnedStrip();
        c.change(s);
        std::vector<uint8_t> bytes = mw::BuildMesh(s);
        // This case also patches the finished bytes. It is found by its text, so the two strings
        // must stay equal. Its change leaves one bone, which puts the count word 4 + 4 + 16 = 24
        // bytes before the end; the byte at offset 3 is the high one, and the count becomes
        // 0x7F000001.
        if (std::string(c.what) == "bone count past the file") {
            // The blend set's bone count word: 4 + 4 x bones + 16 bytes before the chunk end.
            bytes[bytes.size() - 24 + 3] = 0x7F;
        }
        EXPECT_EQ(f.Load(bytes), nullptr) << c.what;
    }
    // Shared ranges of geometry A outside the shared buffers.
    mw::MeshSpec a = GeometryA(true);
    // Start 3 plus 4 vertices ends at 7, one past the six shared vertices.
    a.geometries[0].subMeshes[1].vertexCount = 4;
    EXPECT_EQ(f.Load(a), nullptr);
    EXPECT_EQ(f.Load(std::vector<uint8_t>{}), nullptr);
    // Two geometry chunks with shared buffers each: the second would replace the first's.
    mw::MeshSpec twice = GeometryA(true);
    twice.geometries.push_back(twice.geometries[0]);
    EXPECT_EQ(f.Load(twice), nullptr);
    // Own buffers belong to the sub-meshes, so two such chunks do not collide and their sub-meshes
    // add up: 2 + 2 = 4.
    mw::MeshSpec ownTwice = GeometryA(false);
    ownTwice.geometries.push_back(ownTwice.geometries[0]);
    auto both = f.Load(ownTwice);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetNumSubMeshes(), 4u);
}

}  // namespace
}  // namespace quillon
