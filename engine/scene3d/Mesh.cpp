/*
 * Holds a figure's geometry and fills a render operation per sub-mesh, choosing between the
 * sub-mesh's own buffers and those its mesh shares. The mesh's format, sharing flag and weight
 * count have to be set before sub-meshes are created or shared buffers handed over, since both
 * take their values from them at that moment. BuildBoneMatrices does nothing until a skeleton is
 * bound. Bounds are computed on demand and cached in the sub-mesh and again in the mesh.
 */
#include "engine/scene3d/Mesh.h"

#include <algorithm>
#include <cstring>

#include "engine/scene3d/Skeleton.h"

namespace quillon {

SubMesh::SubMesh(Mesh* parent) : parent_(parent) {
    binding = std::make_unique<VertexBinding>();
    declaration = std::make_unique<VertexDeclaration>();
    if (parent) {
        useSharedVertices = parent->useSharedVertices;
        blendWeightCount = parent->blendWeightCount;
    }
}

HardwareVertexBuffer* SubMesh::GetVertexBufferUsed() const {
    return useSharedVertices && parent_ ? parent_->GetSharedVertexBuffer() : vertexBuffer.get();
}

VertexDeclaration* SubMesh::GetDeclarationUsed() const {
    return useSharedVertices && parent_ ? parent_->GetSharedDeclaration() : declaration.get();
}

HardwareIndexBuffer* SubMesh::GetIndexBufferUsed() const {
    return useSharedVertices && parent_ ? parent_->GetSharedIndexBuffer() : indexBuffer.get();
}

void SubMesh::GetRenderOperation(RenderOperation& op) {
    op.useIndexes = true;
    op.operationType = operationType;
    HardwareVertexBuffer* vertices = GetVertexBufferUsed();
    HardwareIndexBuffer* indexes = GetIndexBufferUsed();
    // The binding is pointed at the vertex buffer on every call, because buffers are set after the
    // sub-mesh is built. The operation gets plain pointers, so the sub-mesh and its mesh have to
    // outlive its use.
    binding->SetBinding(0, vertices);
    op.vertexBinding = binding.get();
    op.vertexDeclaration = GetDeclarationUsed();
    op.indexBuffer = indexes;
    if (useSharedVertices) {
        op.vertexStart = vertexStart;
        op.vertexCount = vertexCount;
        op.indexStart = indexStart;
        op.indexCount = indexCount;
    } else {
        op.vertexStart = 0;
        op.vertexCount = vertices ? vertices->GetVertexCount() : 0;
        op.indexStart = 0;
        op.indexCount = indexes ? indexes->GetIndexCount() : 0;
    }
}

void SubMesh::GetRenderOperation(uint32_t index, RenderOperation& op) {
    if (!parent_ || parent_->geometryKind != 2) {
        GetRenderOperation(op);
        return;
    }
    if (index >= blendSets.size()) return;
    // The plain operation supplies buffers and declaration; the set's ranges then replace the ones
    // it wrote, so this call has to come first.
    GetRenderOperation(op);
    const BlendSet& set = *blendSets[index];
    op.vertexStart = set.vertexStart;
    op.vertexCount = set.vertexCount;
    op.indexStart = set.indexStart;
    op.indexCount = set.indexCount;
}

void SubMesh::GetBlendMatrices(uint32_t index, Matrix4* dest, size_t max) const {
    if (index >= blendSets.size()) return;
    const BlendSet& set = *blendSets[index];
    // With 3 matrices in the set, a max of 2 copies two; a max of 8 copies three and leaves the
    // rest of dest untouched.
    std::copy_n(set.boneMatrices.begin(), std::min(max, set.boneMatrices.size()), dest);
}

const BoundingBox& SubMesh::GetBounds() {
    if (boundsDone_) return bounds_;
    // Marked done before the checks, so an early return below keeps the initial box and later
    // calls do not try again.
    boundsDone_ = true;
    HardwareVertexBuffer* vertices = GetVertexBufferUsed();
    if (!vertices || vertices->GetVertexSize() < 12) return bounds_;
    const uint32_t total = vertices->GetVertexCount();
    uint32_t first = 0, count = total;
    if (useSharedVertices) {
        // Clamped to the buffer: with 100 vertices, a start of 90 and a count of 20 give first 90
        // and count 10.
        first = std::min(vertexStart, total);
        count = std::min(vertexCount, total - first);
    }
    if (count == 0) return bounds_;
    const uint32_t size = vertices->GetVertexSize();
    std::vector<uint8_t> data(size_t(count) * size);
    if (!vertices->ReadData(first * size, count * size, data.data())) return bounds_;
    Vector3 lo, hi;
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        std::memcpy(p, data.data() + size_t(i) * size, 12);
        for (int c = 0; c < 3; ++c) {
            // The first vertex seeds both corners; otherwise the origin would be drawn into the
            // box of a figure lying away from it.
            if (i == 0 || p[c] < lo[c]) lo[c] = p[c];
            if (i == 0 || p[c] > hi[c]) hi[c] = p[c];
        }
    }
    bounds_.SetExtents(lo, hi);
    return bounds_;
}

Mesh::Mesh() = default;
Mesh::~Mesh() = default;

SubMesh* Mesh::CreateSubMesh() {
    subMeshes_.push_back(std::make_shared<SubMesh>(this));
    return subMeshes_.back().get();
}

void Mesh::SetSharedBuffers(std::shared_ptr<HardwareVertexBuffer> vertices,
                            std::shared_ptr<HardwareIndexBuffer> indexes) {
    sharedVertices_ = std::move(vertices);
    sharedIndexes_ = std::move(indexes);
    sharedDeclaration_ = std::make_shared<VertexDeclaration>(vertexFormat);
}

void Mesh::Reset() {
    subMeshes_.clear();
    sharedVertices_.reset();
    sharedIndexes_.reset();
    sharedDeclaration_.reset();
    skeleton_ = nullptr;
    currentPlayer = nullptr;
    boneMatrices_.clear();
    usedBones.clear();
    name.clear();
    skeletonName.clear();
    vertexFormat = indexFormat = extraValue = useSharedVertices = 0;
    blendWeightCount = 1;
    matrix = Matrix4::IDENTITY;
    geometryKind = 0;
    bounds_ = BoundingBox(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    boundsDirty = true;
    current = false;
    entityBound = false;
    sharesBuffers_ = false;
}

void Mesh::CopyFrom(const Mesh& source, bool shareBuffers) {
    // Everything is cleared before the source is read, so the source must be a different mesh.
    // Skeleton, player and bone matrices are not copied; the copy binds its own skeleton.
    Reset();
    name = source.name;
    vertexFormat = source.vertexFormat;
    indexFormat = source.indexFormat;
    extraValue = source.extraValue;
    skeletonName = source.skeletonName;
    useSharedVertices = source.useSharedVertices;
    geometryKind = source.geometryKind;
    blendWeightCount = source.blendWeightCount;
    usedBones = source.usedBones;
    bounds_ = source.bounds_;
    boundsDirty = source.boundsDirty;
    current = source.current;
    matrix = source.matrix;
    if (shareBuffers) {
        sharedVertices_ = source.sharedVertices_;
        sharedIndexes_ = source.sharedIndexes_;
        sharedDeclaration_ = source.sharedDeclaration_;
        // The sub-mesh objects are shared, not cloned. Their parent is still the source mesh,
        // through which they find the shared buffers, so the source has to stay alive while they
        // are drawn.
        subMeshes_ = source.subMeshes_;
        sharesBuffers_ = true;
    }
}

bool Mesh::BindSkeleton(Skeleton* skeleton) {
    // The first binding wins: until Reset, later calls return true and ignore their argument.
    if (skeleton_) return true;
    if (!skeleton) return false;
    skeleton->BuildHierarchy();
    for (uint32_t b : usedBones)
        if (b >= skeleton->GetNumBones()) return false;
    skeleton_ = skeleton;
    // Cleared for the whole skeleton first, then set for the used bones; in the other order the
    // clearing would undo the setting.
    skeleton->SetInheritAll(false);
    for (uint32_t b : usedBones)
        if (TransformNode* bone = skeleton->GetBone(b)) bone->SetInherit(true);
    return true;
}

void Mesh::BuildBoneMatrices() {
    if (!skeleton_) return;
    boneMatrices_.clear();
    for (TransformNode* bone : skeleton_->GetBones()) {
        const Matrix4& world = bone->TakeWorldMatrix();
        boneMatrices_[bone->GetHandle()] = &world;
    }
}

const BoundingBox& Mesh::GetBounds() {
    if (boundsDirty) {
        bool first = true;
        for (auto& sub : subMeshes_) {
            const BoundingBox& b = sub->GetBounds();
            if (first) {
                // The first box replaces the old one, so the starting unit cube does not widen the
                // union. Without sub-meshes the old box stays.
                bounds_ = b;
                first = false;
            } else {
                bounds_.Merge(b);
            }
        }
        boundsDirty = false;
    }
    return bounds_;
}

}  // namespace quillon
