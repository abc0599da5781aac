// A drawable instance of a mesh: one sub-entity per sub-mesh bound to its material, the
// skeleton posed every frame from the entity's clock, the skinning matrices of every blend set
// (bone world x inverse binding pose) and nodes hung on bones.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/scene3d/Renderable.h"

namespace quillon {

class Entity;
class Mesh;
class SubMesh;
class Material;
class TransformNode;
class AnimationClock;

class SubEntity : public Renderable {
public:
    SubEntity(Entity* entity, SubMesh* subMesh) : entity_(entity), subMesh_(subMesh) {}

    Material* GetMaterial() override { return material_; }
    Technique* GetTechnique() override;
    void GetRenderOperation(uint32_t index, RenderOperation& op) override;
    void GetRenderOperation(RenderOperation& op) override;
    void GetWorldTransforms(uint32_t index, Matrix4* out) override;
    void GetWorldTransforms(Matrix4* out) override;
    uint16_t GetNumWorldTransforms() override { return 1; }
    uint16_t GetNumWorldTransforms(uint32_t index) override;
    Quaternion GetWorldOrientation() override { return Quaternion::IDENTITY; }
    Vector3 GetWorldPosition() override { return Vector3::ZERO; }
    float GetSquaredViewDepth() override { return 0.0f; }
    uint32_t GetNumRenderOperations() override;
    bool UsesIndexedRenderOperations() override;
    uint32_t GetVertexBlendWeightCount() override;

    void SetMaterial(Material* material) { material_ = material; }
    SubMesh* GetSubMesh() const { return subMesh_; }
    Entity* GetEntity() const { return entity_; }

private:
    Entity* entity_;
    Material* material_ = nullptr;
    SubMesh* subMesh_;
};

class Entity : public DrawableEntity {
public:
    Entity() = default;
    ~Entity() override;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Binds the mesh (a mesh already bound to an entity keeps its sub-entities) and gives every
    // sub-entity the material under its sub-mesh's id; false without a map or when one is missing.
    bool SetMesh(Mesh* mesh, const std::map<uint32_t, Material*>* materials);
    void BuildSubEntities(Mesh* mesh);
    void DeleteSubEntities();
    bool BindSkeleton(class Skeleton* skeleton);

    // Per frame before drawing: the skeleton posed on the clock and derived under the node, the
    // blend matrices refreshed and the attached nodes moved to their bones.
    void UpdateAnimation() override;
    void UpdateBlendMatrices();
    uint32_t GetNumSubEntities() override { return static_cast<uint32_t>(subEntities_.size()); }
    Renderable* GetSubEntity(uint32_t index) override {
        return index < subEntities_.size() ? subEntities_[index].get() : nullptr;
    }

    void AttachToBone(uint32_t boneIndex, TransformNode* node);
    void DetachNode(TransformNode* node);
    void ClearAttachments() { attachments_.clear(); }
    const std::map<uint32_t, TransformNode*>& GetAttachments() const { return attachments_; }

    Mesh* GetMesh() const { return mesh_; }
    void SetClock(AnimationClock* clock) { clock_ = clock; }
    AnimationClock* GetClock() const { return clock_; }
    void SetNode(TransformNode* node) { node_ = node; }
    TransformNode* GetNode() const { return node_; }

private:
    std::map<uint32_t, TransformNode*> attachments_;
    std::vector<std::unique_ptr<SubEntity>> subEntities_;
    Mesh* mesh_ = nullptr;
    AnimationClock* clock_ = nullptr;
    TransformNode* node_ = nullptr;
};

}  // namespace quillon
