// Fuzz target of a mesh file: imported, bound to an entity with a two-bone skeleton, posed and
// drawn on a small CPU device (every range and bone index the file names is used).
#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/scene3d/Entity.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "tests/engine/scene3d/fuzz/FuzzScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillon;
    Root3D& root = fuzz::FuzzRoot();
    static ModelManager models;
    static Material material = [] {
        Material m("fuzz");
        m.CreateTechnique("")->CreatePass("")->CreateTextureUnit("");
        return m;
    }();
    auto mesh = models.LoadMeshFromBytes(data, size);
    if (!mesh) return 0;
    mesh->GetBounds();
    std::map<uint32_t, Material*> materials;
    for (const auto& sub : mesh->GetSubMeshes()) materials[static_cast<uint32_t>(sub->materialId)] = &material;
    auto skeleton = fuzz::TwoBones();
    Entity entity;
    entity.SetMesh(mesh.get(), &materials);
    if (entity.BindSkeleton(skeleton.get())) entity.UpdateBlendMatrices();
    root.GetRenderSystem()->GetDevice()->BeginScene();
    root.GetRenderSystem()->DrawEntity(false, entity, nullptr, nullptr, nullptr);
    root.GetRenderSystem()->GetDevice()->EndScene();
    return 0;
}
