// The 3D side on the CPU device. Vertex throughput: a mesh placed beside the view is transformed
// and lit and then clipped away whole, so the time is the vertex work alone (vertices per second
// in the "vertices" counter). Frame: a lit, textured, depth-tested sphere of 2000 triangles
// filling most of a 1024 x 768 frame, drawn through the render system's pass application and
// entity drawing, with the clear of target and depth. Each runs on one thread (/1) and on the
// device's threads (/0: the processors the process may run on).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Renderable.h"
#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/Texture.h"
#include "platform/gfx/CpuDevice.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/gfx/Device.h"

namespace {

using namespace quillon;
namespace gfx = platform::gfx;

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr int kStacks = 20, kSlices = 50;  // 2 * 20 * 50 = 2000 triangles

// Plain pointers to objects made by the HardwareBufferManager. Copying a Mesh shares the buffers,
// and nothing here frees them.
struct Mesh {
    HardwareVertexBuffer* vertices = nullptr;
    HardwareIndexBuffer* indexes = nullptr;
    VertexBinding* binding = nullptr;
    VertexDeclaration* declaration = nullptr;
};

// A sphere of radius r; `inward` turns every triangle inside out.
Mesh MakeSphere(HardwareBufferManager& buffers, float r, bool inward) {
    Mesh m;
    m.declaration = buffers.CreateVertexDeclaration();
    m.declaration->SetFormat(gfx::VertexXyzNormalTex1::kFvf);
    std::vector<gfx::VertexXyzNormalTex1> v;
    // Both loops include their upper bound, giving 21 rings of 51 vertices, 1071 in all. The last
    // column lies where the first does but has u = 4 instead of 0; sharing one vertex would
    // squeeze the whole texture backwards into the last slice.
    for (int i = 0; i <= kStacks; ++i) {
        const float phi = 3.14159265f * float(i) / kStacks;
        for (int j = 0; j <= kSlices; ++j) {
            const float theta = 2.0f * 3.14159265f * float(j) / kSlices;
            gfx::VertexXyzNormalTex1 p{};
            // The sphere is centred on the origin, so the unit direction serves as the normal, and
            // the position is that direction times r. phi runs from 0 at the top to pi at the
            // bottom.
            p.nx = std::sin(phi) * std::cos(theta);
            p.ny = std::cos(phi);
            p.nz = std::sin(phi) * std::sin(theta);
            p.x = r * p.nx;
            p.y = r * p.ny;
            p.z = r * p.nz;
            p.u = float(j) / kSlices * 4.0f;
            p.v = float(i) / kStacks * 2.0f;
            v.push_back(p);
        }
    }
    std::vector<uint16_t> idx;
    for (int i = 0; i < kStacks; ++i)
        for (int j = 0; j < kSlices; ++j) {
            // a is the corner at ring i, column j, and b the one straight below it, 51 further on.
            // For i = 1, j = 2 they are 53 and 104, and the triangles are (53, 54, 104) and (54,
            // 105, 104). The highest index used is 1070, the last vertex, which fits 16 bits
            // easily.
            const uint16_t a = uint16_t(i * (kSlices + 1) + j), b = uint16_t(a + kSlices + 1);
            const uint16_t tri[6] = {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b};
            for (int k = 0; k < 6; k += 3) {
                idx.push_back(tri[k]);
                // Swapping the second and third corners reverses the winding; the normals stay as
                // they are.
                idx.push_back(inward ? tri[k + 2] : tri[k + 1]);
                idx.push_back(inward ? tri[k + 1] : tri[k + 2]);
            }
        }
    m.vertices = buffers.CreateVertexBuffer(sizeof(gfx::VertexXyzNormalTex1), uint32_t(v.size()), 6, 0);
    m.vertices->WriteData(0, uint32_t(v.size() * sizeof v[0]), v.data(), false);
    m.indexes = buffers.CreateIndexBuffer(0, uint32_t(idx.size()), 6, 0);
    // The size is in bytes, two for each of the 6000 indexes.
    m.indexes->WriteData(0, uint32_t(idx.size() * 2), idx.data(), false);
    m.binding = buffers.CreateVertexBinding();
    m.binding->SetBinding(0, m.vertices);
    return m;
}

// Presents a Mesh to the render system as one renderable placed by a single world matrix. It
// copies the Mesh's pointers and does not own the material, so both the buffers and the material
// must outlive it.
class MeshPart : public Renderable {
public:
    MeshPart(const Mesh& m, Material* mat) : mesh(m), material(mat) {}
    Material* GetMaterial() override { return material; }
    Technique* GetTechnique() override { return material->GetFirstTechnique(); }
    void GetRenderOperation(RenderOperation& op) override {
        op.vertexBinding = mesh.binding;
        op.vertexDeclaration = mesh.declaration;
        op.indexBuffer = mesh.indexes;
        op.useIndexes = true;
        // The counts cover the whole buffers: 6000 indexes and 1071 vertices.
        op.indexCount = mesh.indexes->GetIndexCount();
        op.vertexCount = mesh.vertices->GetVertexCount();
        op.operationType = RenderOperation::TRIANGLE_LIST;
    }
    // Writes exactly one matrix, matching the count that GetNumWorldTransforms returns; the two
    // must change together.
    void GetWorldTransforms(Matrix4* out) override { out[0] = world; }
    uint16_t GetNumWorldTransforms() override { return 1; }
    Quaternion GetWorldOrientation() override { return Quaternion::IDENTITY; }
    Vector3 GetWorldPosition() override { return Vector3::ZERO; }
    float GetSquaredViewDepth() override { return 0; }
    uint32_t GetNumRenderOperations() override { return 1; }
    Mesh mesh;
    Material* material;
    Matrix4 world = Matrix4::IDENTITY;
};

// The smallest entity DrawEntity can take: one part, whatever index is asked for, and no
// animation. The part is not owned and must outlive it.
class OnePart : public DrawableEntity {
public:
    explicit OnePart(Renderable* r) : part(r) {}
    void UpdateAnimation() override {}
    uint32_t GetNumSubEntities() override { return 1; }
    Renderable* GetSubEntity(uint32_t) override { return part; }
    Renderable* part;
};

// The members' order matters: they are destroyed in reverse, so the material goes before the
// texture it points to, and the texture and root before the device they were made with.
struct Scene {
    gfx::RefPtr<gfx::IDevice> device;
    std::unique_ptr<Root3D> root;
    std::unique_ptr<Texture> texture;
    Material material;
    Mesh outward;

    Scene() {
        gfx::PresentParameters pp;
        pp.backBufferWidth = kWidth;
        pp.backBufferHeight = kHeight;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = gfx::Format::D24S8;
        // Leaving early keeps root and the rest empty, which is why the benchmarks check the
        // device before they touch root.
        if (gfx::Failed(gfx::CreateDevice(0, 0, &pp, device.put()))) return;
        root = std::make_unique<Root3D>(device.get(), gfx::Format::D24S8);
        RenderSystem& rs = *root->GetRenderSystem();
        Light* light = root->CreateLight();
        light->type = Light::DIRECTIONAL;
        light->direction = Vector3(0.3f, -1.0f, 0.6f).NormalisedCopy();
        rs.SetAmbientLight(0.35f, 0.35f, 0.35f);
        rs.SetLight(light, 0);
        // The eye is 6 units from the centre of a sphere of radius 2.6, so the sphere spans depths
        // 3.4 to 8.6, well within the planes at 1 and 50. Its outline covers about 99 % of the
        // frame's height, since tan(asin(2.6 / 6)) is 0.481 against tan(0.45) = 0.483.
        const gfx::Matrix view = gfx::MatrixLookAtLH({0, 0, -6}, {0, 0, 0}, {0, 1, 0});
        const gfx::Matrix proj = gfx::MatrixPerspectiveFovLH(0.9f, float(kWidth) / kHeight, 1.0f, 50.0f);
        device->SetTransform(gfx::TransformState::View, &view);
        device->SetTransform(gfx::TransformState::Projection, &proj);

        gfx::ITexture* t = nullptr;
        device->CreateTexture(256, 256, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t);
        gfx::LockedRect locked;
        t->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < 256; ++y) {
            // Rows are found by the pitch, in bytes, because a locked row may be longer than the
            // 1024 bytes of its pixels.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            // An opaque pattern with red from x, green from y and blue from their exclusive or: x
            // = 3, y = 5 gives 0xFF030506.
            for (int x = 0; x < 256; ++x) row[x] = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y);
        }
        t->UnlockRect(0);
        texture = std::make_unique<Texture>(device.get(), "sphere");
        texture->Adopt(t);
        Pass* pass = material.CreateTechnique("")->CreatePass("");
        // Culling goes by winding, so this value belongs with the `false` passed to MakeSphere
        // below; changing one alone changes which side of the sphere is drawn.
        pass->cullMode = 2;
        pass->CreateTextureUnit("")->frames.push_back(texture.get());
        outward = MakeSphere(*root->GetHardwareBufferManager(), 2.6f, false);
    }
};

Scene& TheScene() {
    // Built on first use and shared by both benchmarks and all their thread settings, so the
    // set-up is not repeated.
    static Scene scene;
    return scene;
}

// The sphere far beside the view: its vertices are transformed and lit, nothing is filled.
void BM_VerticesTransformedAndLit(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.device) {
        state.SkipWithError("no device");
        return;
    }
    // The device is shared and keeps the setting of the run before, so each benchmark sets its own
    // thread count first. The cast is unchecked and holds only while CreateDevice returns a
    // CpuDevice.
    static_cast<gfx::CpuDevice*>(s.device.get())->SetDrawThreads(uint32_t(state.range(0)));
    MeshPart part(s.outward, &s.material);
    // At the sphere's far side the view reaches only about 5.5 units to the right, while the
    // sphere lies between x = 97.4 and 102.6. Every triangle is thus outside the same edge of the
    // view.
    part.world.MakeTransform(Vector3(100.0f, 0.0f, 0.0f), Vector3::UNIT_SCALE, Quaternion::IDENTITY);
    OnePart entity(&part);
    RenderSystem& rs = *s.root->GetRenderSystem();
    for (auto _ : state) rs.DrawEntity(false, entity, nullptr, nullptr, nullptr);
    // The counter is given the vertices of one pass, 1071; the library multiplies by the
    // iterations and divides by the time.
    state.counters["vertices"] = benchmark::Counter(double(part.mesh.vertices->GetVertexCount()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LitTexturedMesh2000Triangles(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.device) {
        state.SkipWithError("no device");
        return;
    }
    static_cast<gfx::CpuDevice*>(s.device.get())->SetDrawThreads(uint32_t(state.range(0)));
    MeshPart part(s.outward, &s.material);
    // The turn is about the sphere's own vertical axis, so it stays centred and keeps its outline
    // in the frame.
    part.world.MakeTransform(Vector3::ZERO, Vector3::UNIT_SCALE, Quaternion::FromAngleAxis(0.4f, Vector3(0, 1, 0)));
    OnePart entity(&part);
    RenderSystem& rs = *s.root->GetRenderSystem();
    for (auto _ : state) {
        // Depth must be cleared in each pass: otherwise the sphere would be tested against its own
        // depths from the pass before, and the fill work would no longer be that of a fresh frame.
        s.device->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, 0xFF203040u, 1.0f, 0);
        s.device->BeginScene();
        rs.DrawEntity(false, entity, nullptr, nullptr, nullptr);
        s.device->EndScene();
    }
    state.counters["triangles"] =
        benchmark::Counter(2.0 * kStacks * kSlices, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_VerticesTransformedAndLit)->Unit(benchmark::kMicrosecond)->ArgName("threads")->Arg(1)->Arg(0);
BENCHMARK(BM_LitTexturedMesh2000Triangles)->Unit(benchmark::kMillisecond)->ArgName("threads")->Arg(1)->Arg(0);

}  // namespace
