// The geometry of a 3D figure part: optional shared vertex and index buffers and sub-meshes drawn
// each with one material; skinned meshes (geometry kind 2) split their sub-meshes into blend
// sets, each with its own bones, whose matrices the drawing entity refreshes every frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/Matrix4.h"
#include "engine/scene3d/HardwareBuffer.h"
#include "engine/scene3d/RenderOperation.h"
#include "engine/scene3d/VertexBinding.h"
#include "engine/scene3d/VertexDeclaration.h"

namespace quillon {

class Mesh;
class Skeleton;
class AnimationPlayer;

struct BlendSet {
    std::vector<uint32_t> boneIndexes;
    std::vector<Matrix4> boneMatrices;  // one per bone index, identity at creation
    uint32_t vertexStart = 0, vertexCount = 0, indexStart = 0, indexCount = 0;
};

class SubMesh {
public:
    explicit SubMesh(Mesh* parent);
    SubMesh(const SubMesh&) = delete;
    SubMesh& operator=(const SubMesh&) = delete;

    void GetRenderOperation(RenderOperation& op);
    // The operation over blend set `index`'s ranges (skinned meshes only; otherwise the plain
    // one; an index past the list leaves `op` as it was).
    void GetRenderOperation(uint32_t index, RenderOperation& op);
    // Copies blend set `index`'s matrices to `dest`, at most `max` of them (nothing for an
    // index past the list).
    void GetBlendMatrices(uint32_t index, Matrix4* dest, size_t max = SIZE_MAX) const;
    // From the vertex positions (the first three floats of each vertex), on first use.
    const BoundingBox& GetBounds();
    // Vertices the sub-mesh draws from: its own buffer or the mesh's shared one.
    HardwareVertexBuffer* GetVertexBufferUsed() const;
    VertexDeclaration* GetDeclarationUsed() const;
    HardwareIndexBuffer* GetIndexBufferUsed() const;
    Mesh* GetParent() const { return parent_; }

    int32_t operationType = RenderOperation::TRIANGLE_LIST;
    uint32_t value = 0;
    std::unique_ptr<HardwareVertexBuffer> vertexBuffer;
    std::unique_ptr<HardwareIndexBuffer> indexBuffer;
    std::vector<std::unique_ptr<BlendSet>> blendSets;
    std::string name;
    int32_t materialId = -1;
    std::unique_ptr<VertexBinding> binding;
    std::unique_ptr<VertexDeclaration> declaration;
    uint32_t useSharedVertices = 0;
    uint32_t vertexStart = 0, vertexCount = 0, indexStart = 0, indexCount = 0;
    uint32_t blendWeightCount = 1;

private:
    Mesh* parent_;
    BoundingBox bounds_;
    bool boundsDone_ = false;
};

class Mesh {
public:
    Mesh();
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    SubMesh* CreateSubMesh();
    void Reset();
    void CopyFrom(const Mesh& source, bool shareBuffers);
    // Binds the skeleton once. A blend set naming a bone the skeleton does not have refuses the
    // skeleton (false, nothing bound): its matrices would come from nowhere.
    bool BindSkeleton(Skeleton* skeleton);
    void BuildBoneMatrices();
    const BoundingBox& GetBounds();

    const std::vector<std::shared_ptr<SubMesh>>& GetSubMeshes() const { return subMeshes_; }
    size_t GetNumSubMeshes() const { return subMeshes_.size(); }
    SubMesh* GetSubMesh(size_t i) const { return i < subMeshes_.size() ? subMeshes_[i].get() : nullptr; }
    Skeleton* GetSkeleton() const { return skeleton_; }
    HardwareVertexBuffer* GetSharedVertexBuffer() const { return sharedVertices_.get(); }
    HardwareIndexBuffer* GetSharedIndexBuffer() const { return sharedIndexes_.get(); }
    VertexDeclaration* GetSharedDeclaration() const { return sharedDeclaration_.get(); }
    void SetSharedBuffers(std::shared_ptr<HardwareVertexBuffer> vertices, std::shared_ptr<HardwareIndexBuffer> indexes);
    const std::map<uint32_t, const Matrix4*>& GetBoneMatrices() const { return boneMatrices_; }
    bool SharesBuffers() const { return sharesBuffers_; }

    bool entityBound = false;
    std::string name;
    uint32_t vertexFormat = 0;
    uint32_t indexFormat = 0;
    uint32_t extraValue = 0;
    std::string skeletonName;
    uint32_t useSharedVertices = 0;
    AnimationPlayer* currentPlayer = nullptr;
    Matrix4 matrix = Matrix4::IDENTITY;
    int32_t geometryKind = 0;
    uint32_t blendWeightCount = 1;
    std::set<uint32_t> usedBones;
    bool boundsDirty = true;
    bool current = false;

private:
    std::vector<std::shared_ptr<SubMesh>> subMeshes_;
    Skeleton* skeleton_ = nullptr;
    std::shared_ptr<HardwareVertexBuffer> sharedVertices_;
    std::shared_ptr<HardwareIndexBuffer> sharedIndexes_;
    std::shared_ptr<VertexDeclaration> sharedDeclaration_;
    std::map<uint32_t, const Matrix4*> boneMatrices_;
    BoundingBox bounds_{Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f)};
    bool sharesBuffers_ = false;
};

}  // namespace quillon
