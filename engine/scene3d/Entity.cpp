/*
 * Turns a mesh into renderables and refreshes its skinning each frame. SetMesh creates the
 * sub-entities, BindSkeleton passes the skeleton to the mesh, and UpdateAnimation then advances
 * the pose, computes the blend matrices and moves the attached nodes. The matrices are written
 * into the mesh's own blend sets, so entities that share a mesh also share its last computed pose.
 * Mesh, clock, node and materials are borrowed pointers that must outlive their use here.
 */
#include "engine/scene3d/Entity.h"

#include <algorithm>

#include "engine/scene3d/Material.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Skeleton.h"
#include "engine/scene3d/AnimationPlayer.h"
#include "engine/scene3d/TransformNode.h"

namespace quillon {

Technique* SubEntity::GetTechnique() { return material_ ? material_->GetFirstTechnique() : nullptr; }

void SubEntity::GetRenderOperation(uint32_t index, RenderOperation& op) {
    if (subMesh_) subMesh_->GetRenderOperation(index, op);
}

void SubEntity::GetRenderOperation(RenderOperation& op) {
    if (subMesh_) subMesh_->GetRenderOperation(op);
}

void SubEntity::GetWorldTransforms(uint32_t index, Matrix4* out) {
    if (subMesh_) subMesh_->GetBlendMatrices(index, out, RenderSystem::kWorldMatrices);
}

void SubEntity::GetWorldTransforms(Matrix4* out) {
    TransformNode* node = entity_ ? entity_->GetNode() : nullptr;
    out[0] = node ? node->GetWorldMatrix() : Matrix4::IDENTITY;
}

// Capped at the same limit GetWorldTransforms passes on, so the reported count does not exceed
// what is asked for there.
uint16_t SubEntity::GetNumWorldTransforms(uint32_t index) {
    if (!subMesh_ || index >= subMesh_->blendSets.size()) return 0;
    return static_cast<uint16_t>(
        std::min<size_t>(subMesh_->blendSets[index]->boneIndexes.size(), RenderSystem::kWorldMatrices));
}

// Geometry kind 2 draws once per blend set, so three sets give three operations.
// UsesIndexedRenderOperations tests the same condition, and the two must change together.
uint32_t SubEntity::GetNumRenderOperations() {
    if (subMesh_ && subMesh_->GetParent() && subMesh_->GetParent()->geometryKind == 2)
        return static_cast<uint32_t>(subMesh_->blendSets.size());
    return 1;
}

bool SubEntity::UsesIndexedRenderOperations() {
    return subMesh_ && subMesh_->GetParent() && subMesh_->GetParent()->geometryKind == 2;
}

uint32_t SubEntity::GetVertexBlendWeightCount() {
    if (!subMesh_) return 0;
    const Mesh* mesh = subMesh_->GetParent();
    const uint32_t count = subMesh_->useSharedVertices && mesh ? mesh->blendWeightCount : subMesh_->blendWeightCount;
    // Reports one less than the stored count, so 4 weights give 3. Zero stays 0 instead of
    // wrapping around as an unsigned value.
    return count ? count - 1 : 0;
}

Entity::~Entity() {
    DeleteSubEntities();
    attachments_.clear();
}

bool Entity::SetMesh(Mesh* mesh, const std::map<uint32_t, Material*>* materials) {
    if (!mesh) return false;
    mesh_ = mesh;
    // A bound mesh returns early, with its sub-entities and materials untouched. To force a
    // rebuild, clear the flag first, as FigureSlot::BuildEntity does.
    if (mesh->entityBound) return true;
    DeleteSubEntities();
    BuildSubEntities(mesh);
    bool result = materials != nullptr;
    if (materials) {
        for (auto& sub : subEntities_) {
            auto it = materials->find(static_cast<uint32_t>(sub->GetSubMesh()->materialId));
            Material* m = it == materials->end() ? nullptr : it->second;
            sub->SetMaterial(m);
            // The loop goes on after a miss, so the other sub-entities still get their materials
            // although the result is false.
            if (!m) result = false;
        }
    }
    mesh->entityBound = true;
    return result;
}

void Entity::BuildSubEntities(Mesh* mesh) {
    if (!mesh) return;
    for (const auto& sub : mesh->GetSubMeshes()) subEntities_.push_back(std::make_unique<SubEntity>(this, sub.get()));
}

void Entity::DeleteSubEntities() { subEntities_.clear(); }

bool Entity::BindSkeleton(Skeleton* skeleton) { return mesh_ && mesh_->BindSkeleton(skeleton); }

void Entity::UpdateAnimation() {
    if (!clock_ || !mesh_) return;
    Skeleton* skeleton = mesh_->GetSkeleton();
    if (!skeleton) return;
    skeleton->Advance(clock_);
    // Must run before the blend matrices and the attached nodes are updated, since both read the
    // bones' world matrices.
    skeleton->UpdateUnder(node_);
    UpdateBlendMatrices();
    for (auto& [index, node] : attachments_) {
        TransformNode* bone = skeleton->GetBone(index);
        if (!node || !bone) continue;
        // Set again each frame because a node may have been attached before the skeleton was
        // there, when its tag parent could only be null.
        node->SetTagParent(bone);
        node->SetTagMatrix(bone->GetWorldMatrix());
        node->SetPosition(node->GetPosition());  // needs an update
    }
}

void Entity::UpdateBlendMatrices() {
    if (!mesh_) return;
    Skeleton* skeleton = mesh_->GetSkeleton();
    if (!skeleton) return;
    if (mesh_->GetBoneMatrices().empty()) mesh_->BuildBoneMatrices();
    const auto& byBone = mesh_->GetBoneMatrices();
    for (auto& sub : subEntities_) {
        SubMesh* subMesh = sub->GetSubMesh();
        if (!subMesh) continue;
        for (auto& set : subMesh->blendSets) {
            // The slot is the position inside the set, not the bone number: with boneIndexes {7,
            // 12}, bone 12 writes slot 1. boneMatrices must be at least as long as boneIndexes.
            for (size_t k = 0; k < set->boneIndexes.size(); ++k) {
                const uint32_t b = set->boneIndexes[k];
                TransformNode* bone = skeleton->GetBone(b);
                if (!bone) continue;  // refused when the skeleton was bound
                auto it = byBone.find(b);
                const Matrix4& world = it != byBone.end() ? *it->second : bone->TakeWorldMatrix();
                // The inverse bind matrix takes a vertex into the bone's space and the world
                // matrix places it. A bone still in its binding pose therefore gives the identity.
                set->boneMatrices[k] = world * bone->inverseBindMatrix;
            }
        }
    }
}

// A node hangs on one bone at a time: moving it from bone 3 to bone 5 first erases the entry for
// 3. Attaching it to the same bone again changes nothing.
void Entity::AttachToBone(uint32_t boneIndex, TransformNode* node) {
    if (!node) return;
    for (auto it = attachments_.begin(); it != attachments_.end(); ++it) {
        if (it->second != node) continue;
        if (it->first == boneIndex) return;
        attachments_.erase(it);
        break;
    }
    attachments_.emplace(boneIndex, node);
    Skeleton* skeleton = mesh_ ? mesh_->GetSkeleton() : nullptr;
    TransformNode* bone = skeleton ? skeleton->GetBone(boneIndex) : nullptr;
    node->SetTagParent(bone);
}

// A node that is not attached to this entity keeps its tag parent.
void Entity::DetachNode(TransformNode* node) {
    for (auto it = attachments_.begin(); it != attachments_.end(); ++it) {
        if (it->second == node) {
            attachments_.erase(it);
            if (node) node->SetTagParent(nullptr);
            return;
        }
    }
}

}  // namespace quillon
