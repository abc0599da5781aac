// A lit, textured, depth-tested 3D object drawn through the 3D side (root, hardware buffers,
// material pass, entity drawing) into the back buffer, compared with a committed image.
// QX_UPDATE_GOLDEN=1 in the environment rewrites the image instead.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Renderable.h"
#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/Texture.h"
#include "engine/scene3d/TransformNode.h"
#include "platform/gfx/D3dxMath.h"
#include "tests/engine/scene3d/RecordingDevice.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;

// Builds two boxes in hardware buffers, draws them as one entity under a directional light and
// compares the frame byte for byte with a committed picture. MakeBox fills the buffers, a BoxPart
// joins one box to its material and node, and Figure hands the parts to the render system by
// index. The nodes, materials and texture are held by plain pointer, so they have to outlive the
// draw. The nodes are updated before drawing, and the picture is read only after the scene has
// ended. Broad colour counts run before the stored image is read or rewritten.
constexpr uint32_t kWidth = 320, kHeight = 240;

// One box of 24 vertices (four per face, own normals) and 36 indexes.
struct Box {
    HardwareVertexBuffer* vertices = nullptr;
    HardwareIndexBuffer* indexes = nullptr;
    VertexBinding* binding = nullptr;
    VertexDeclaration* declaration = nullptr;
};

// Each face is built from its normal f and two axes u and w lying in it. hx, hy and hz are half
// sizes, so 1, 1, 1 gives a cube with edges of 2. Faces share no vertices, since a shared corner
// could hold just one normal.
Box MakeBox(HardwareBufferManager& buffers, float hx, float hy, float hz) {
    Box box;
    box.declaration = buffers.CreateVertexDeclaration();
    box.declaration->SetFormat(gfx::VertexXyzNormalTex1::kFvf);
    std::vector<gfx::VertexXyzNormalTex1> v;
    std::vector<uint16_t> idx;
    const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& f : n) {
        // Two axes across the face.
        float u[3] = {f[1] != 0 || f[2] != 0 ? 1.0f : 0.0f, f[0] != 0 ? 1.0f : 0.0f, 0};
        if (f[2] != 0) {
            u[0] = 1;
            u[1] = 0;
        }
        // w is the cross product of f and u: for f = (1, 0, 0) and u = (0, 1, 0) it is (0, 0, 1).
        // Deriving it this way makes all six faces wind alike, so one cull mode suits the whole
        // box.
        const float w[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
        // Taken before the corners are added, so it is the face's first vertex: the second face
        // has base 4 and gets indexes 4, 5, 6, 4, 6, 7.
        const uint16_t base = static_cast<uint16_t>(v.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            gfx::VertexXyzNormalTex1 p{};
            // For f = (1, 0, 0) and corner (-1, -1) the point is (1, -1, -1) before scaling, or
            // (1.8, -0.15, -0.6) with the slab's half sizes. The normal needs no scaling, as
            // stretching along the axes does not turn it.
            p.x = (f[0] + c[0] * u[0] + c[1] * w[0]) * hx;
            p.y = (f[1] + c[0] * u[1] + c[1] * w[1]) * hy;
            p.z = (f[2] + c[0] * u[2] + c[1] * w[2]) * hz;
            p.nx = f[0];
            p.ny = f[1];
            p.nz = f[2];
            p.u = (c[0] + 1) * 0.5f;
            p.v = (c[1] + 1) * 0.5f;
            v.push_back(p);
        }
        for (uint16_t k : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<uint16_t>(base + k));
    }
    box.vertices = buffers.CreateVertexBuffer(sizeof(gfx::VertexXyzNormalTex1), static_cast<uint32_t>(v.size()), 6, 0);
    box.vertices->WriteData(0, static_cast<uint32_t>(v.size() * sizeof v[0]), v.data(), false);
    box.indexes = buffers.CreateIndexBuffer(0, static_cast<uint32_t>(idx.size()), 6, 0);
    // Two bytes an index to match type 0, the 16-bit kind: 36 indexes make 72 bytes.
    box.indexes->WriteData(0, static_cast<uint32_t>(idx.size() * 2), idx.data(), false);
    box.binding = buffers.CreateVertexBinding();
    box.binding->SetBinding(0, box.vertices);
    return box;
}

// A sub-entity: one box under a transform node with a material.
class BoxPart : public Renderable {
public:
    BoxPart(const Box& b, Material* m, TransformNode* n) : box(b), material(m), node(n) {}
    Material* GetMaterial() override { return material; }
    Technique* GetTechnique() override { return material->GetFirstTechnique(); }
    void GetRenderOperation(RenderOperation& op) override {
        op.vertexBinding = box.binding;
        op.vertexDeclaration = box.declaration;
        op.indexBuffer = box.indexes;
        op.useIndexes = true;
        op.indexStart = 0;
        op.indexCount = box.indexes->GetIndexCount();
        op.vertexStart = 0;
        op.vertexCount = box.vertices->GetVertexCount();
        op.operationType = RenderOperation::TRIANGLE_LIST;
    }
    // One matrix is written, the count that GetNumWorldTransforms reports; the two must change
    // together.
    void GetWorldTransforms(Matrix4* out) override { out[0] = node->GetWorldMatrix(); }
    uint16_t GetNumWorldTransforms() override { return 1; }
    Quaternion GetWorldOrientation() override { return node->GetDerivedOrientation(); }
    Vector3 GetWorldPosition() override { return node->GetDerivedPosition(); }
    float GetSquaredViewDepth() override { return 0; }
    uint32_t GetNumRenderOperations() override { return 1; }
    Box box;
    Material* material;
    TransformNode* node;
};

// Owns its parts, and their position in the vector is the sub-entity index. GetSubEntity does not
// check that index, so it must stay below GetNumSubEntities. The boxes are rigid, which leaves
// UpdateAnimation nothing to do.
class Figure : public DrawableEntity {
public:
    void UpdateAnimation() override {}
    uint32_t GetNumSubEntities() override { return static_cast<uint32_t>(parts.size()); }
    Renderable* GetSubEntity(uint32_t i) override { return parts[i].get(); }
    std::vector<std::unique_ptr<BoxPart>> parts;
};

// A 16 x 16 picture: a checker of orange and pale blue, 4-pixel squares.
gfx::ITexture* Checker(gfx::IDevice* device) {
    gfx::ITexture* t = nullptr;
    if (gfx::Failed(device->CreateTexture(16, 16, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t))) return nullptr;
    gfx::LockedRect locked;
    t->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 16; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
        // The parity of the square's column plus row picks the colour: (0, 0) gives 0 and pale
        // blue, (4, 0) gives 1 and orange, (4, 4) gives 2 and pale blue again.
        for (int x = 0; x < 16; ++x) row[x] = ((x / 4 + y / 4) & 1) ? 0xFFE08020u : 0xFFA0C0F0u;
    }
    t->UnlockRect(0);
    return t;
}

uint32_t At(FIBITMAP* b, int x, int y) {
    const auto* row = reinterpret_cast<const uint8_t*>(FreeImage_GetScanLine(b, static_cast<int>(kHeight) - 1 - y));
    uint32_t p = 0;
    // Only three bytes belong to a pixel here. On a little-endian machine blue, green and red land
    // in the low bytes of the zeroed p, giving 0xRRGGBB.
    std::memcpy(&p, row + x * 3, 3);
    return p;
}

TEST(GoldenMesh, LitTexturedDepthTestedFigure) {
    test::RecordingDevice recorder(kWidth, kHeight);
    recorder.recording = false;
    gfx::IDevice* device = recorder.Inner();
    Root3D root(device, gfx::Format::D24S8);
    RenderSystem& system = *root.GetRenderSystem();
    HardwareBufferManager& buffers = *root.GetHardwareBufferManager();

    // The scene's light: a directional light and ambient 0.35.
    Light* light = root.CreateLight();
    light->type = Light::DIRECTIONAL;
    light->diffuse = {0.6f, 0.6f, 0.6f, 1.0f};
    light->direction = Vector3(0.3f, -1.0f, 0.6f).NormalisedCopy();
    system.SetAmbientLight(0.35f, 0.35f, 0.35f);
    system.SetLight(light, 0);

    const gfx::Matrix view = gfx::MatrixLookAtLH({0, 2.5f, -6}, {0, 0, 0}, {0, 1, 0});
    const gfx::Matrix projection = gfx::MatrixPerspectiveFovLH(0.9f, float(kWidth) / kHeight, 1.0f, 50.0f);
    device->SetTransform(gfx::TransformState::View, &view);
    device->SetTransform(gfx::TransformState::Projection, &projection);

    Texture checker(device, "checker");
    checker.Adopt(Checker(device));
    ASSERT_TRUE(checker.IsLoaded());

    // The textured lit box and a plain lit slab crossing it: the depth test cuts them.
    Material textured("box");
    Pass* pass = textured.CreateTechnique("")->CreatePass("");
    pass->cullMode = 2;  // counter-clockwise: the box's outside faces wind clockwise
    TextureUnit* unit = pass->CreateTextureUnit("");
    unit->frames.push_back(&checker);
    unit->scaleU = 0.5f;  // two repeats across a face, through the texture matrix
    unit->scaleV = 0.5f;
    // A scale of 0.5 becomes a factor of 2 about the centre, so 0 to 1 maps to -0.5 to 1.5. The
    // flag asks for that rebuild.
    unit->rebuildTextureMatrix = true;

    Material slabMaterial("slab");
    Pass* slabPass = slabMaterial.CreateTechnique("")->CreatePass("");
    slabPass->diffuse = {0.4f, 0.8f, 0.4f, 1.0f};
    slabPass->cullMode = 1;
    TextureUnit* slabUnit = slabPass->CreateTextureUnit("");
    // The manual colour through the texture factor, times the lit colour.
    slabUnit->colourBlend.operation = 3;
    slabUnit->colourBlend.source1 = 5;
    slabUnit->colourBlend.colourArg1 = {0.4f, 0.8f, 0.4f, 1.0f};
    slabUnit->alphaBlend.operation = 2;

    TransformNode figureNode, boxNode, slabNode;
    figureNode.SetOrientation(Quaternion::FromAngleAxis(0.6f, Vector3(0, 1, 0)));
    boxNode.SetOrientation(Quaternion::FromAngleAxis(0.35f, Vector3(1, 0, 0)));
    slabNode.SetPosition({0.4f, -0.2f, 0.0f});
    figureNode.AddChild(&boxNode);
    figureNode.AddChild(&slabNode);
    // Has to follow the attaching and placing of the children, so that their world matrices
    // include the figure's turn.
    figureNode.Update(false);

    Figure figure;
    figure.parts.push_back(std::make_unique<BoxPart>(MakeBox(buffers, 1, 1, 1), &textured, &boxNode));
    // In the figure's space the slab runs from x = -1.4 to 2.2 and the box from -1 to 1, so the
    // slab sticks out on both sides and passes through the middle.
    figure.parts.push_back(std::make_unique<BoxPart>(MakeBox(buffers, 1.8f, 0.15f, 0.6f), &slabMaterial, &slabNode));

    ASSERT_EQ(device->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, 0xFF203040u, 1.0f, 0),
              gfx::kOk);
    device->BeginScene();
    system.DrawEntity(true, figure, nullptr, nullptr, nullptr);
    device->EndScene();

    // Read the back buffer into a picture.
    gfx::RefPtr<gfx::ISurface> back;
    ASSERT_EQ(device->GetBackBuffer(0, gfx::BackBufferType::Mono, back.put()), gfx::kOk);
    gfx::LockedRect locked;
    ASSERT_EQ(back->LockRect(&locked, nullptr, gfx::LockFlags::ReadOnly), gfx::kOk);
    // The deleter unloads the picture on each way out, including a failed ASSERT, which returns
    // from the test.
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> shot(FreeImage_Allocate(kWidth, kHeight, 24),
                                                                &FreeImage_Unload);
    for (uint32_t y = 0; y < kHeight; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
        uint8_t* dst = FreeImage_GetScanLine(shot.get(), static_cast<int>(kHeight - 1 - y));
        for (uint32_t x = 0; x < kWidth; ++x) std::memcpy(dst + x * 3, &src[x], 3);
    }
    back->UnlockRect();

    // Sanity, whatever the committed image: the background stays at the corners, the box and
    // the slab are both on screen.
    EXPECT_EQ(At(shot.get(), 2, 2), 0x203040u);
    int orange = 0, green = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = At(shot.get(), static_cast<int>(x), static_cast<int>(y));
            // Orange starts from red 0xE0 and green 0x80, while the pale blue squares start from
            // red 0xA0, below the limit, and so stay out.
            if (((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0xA0) ++orange;
            if (((p >> 8) & 0xFF) > ((p >> 16) & 0xFF) + 0x30 && ((p >> 8) & 0xFF) > (p & 0xFF) + 0x30) ++green;
        }
    EXPECT_GT(orange, 1000);
    EXPECT_GT(green, 500);

    const std::string path = std::string(QX_TEST_DATA_DIR) + "/mesh.png";
    const char* update = std::getenv("QX_UPDATE_GOLDEN");
    if (update && *update == '1') {
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, shot.get(), path.c_str(), 0)) << path;
        return;
    }
    std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> golden(FreeImage_Load(FIF_PNG, path.c_str(), 0),
                                                                  &FreeImage_Unload);
    ASSERT_TRUE(golden) << path;
    ASSERT_EQ(FreeImage_GetBPP(golden.get()), 24u);
    int differing = 0, firstX = -1, firstY = -1;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint8_t* a = FreeImage_GetScanLine(shot.get(), static_cast<int>(y)) + x * 3;
            const uint8_t* b = FreeImage_GetScanLine(golden.get(), static_cast<int>(y)) + x * 3;
            // The second condition runs only for a differing pixel and is true just for the first
            // one. Both pictures are scanned from the bottom, so first means lowest on screen, and
            // firstY is turned to count from the top.
            if (std::memcmp(a, b, 3) != 0 && differing++ == 0) {
                firstX = static_cast<int>(x);
                firstY = static_cast<int>(kHeight - 1 - y);
            }
        }
    if (differing) FreeImage_Save(FIF_PNG, shot.get(), "mesh_actual.png", 0);
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "); this frame is in mesh_actual.png";
}

}  // namespace
}  // namespace quillon
