/*
 * Reads a binary mesh stream into a Mesh. MeshImporter takes the version from the header, picks
 * the serializer for it and rewinds; ImportBody then walks the geometry chunks, each of which
 * reads the mesh's header fields, any shared buffers and finally the sub-meshes. That order is
 * binding, because later reads depend on the formats, flags and buffers stored earlier. Counts and
 * lengths are compared with the bytes left before they are used to size anything. A failed read
 * ends the import with false and leaves the mesh partly filled.
 */
#include "engine/scene3d/MeshSerializer.h"

#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/Mesh.h"
#include "platform/gfx/GfxTypes.h"

namespace quillon {

namespace {
platform::gfx::IDevice* BufferDevice() {
    HardwareBufferManager* m = HardwareBufferManager::Instance();
    return m ? m->GetDevice() : nullptr;
}

// Any format other than kIndex16 is read as 32-bit indexes.
uint32_t IndexSize(uint32_t indexFormat) { return indexFormat == MeshSerializer::kIndex16 ? 2u : 4u; }

// Subtracting instead of adding keeps the test free of wrap-around: start 4294967295 plus count 2
// would wrap to 1 and look valid. With a total of 100, start 90 accepts a count of 10 and refuses
// 11.
bool InRange(uint32_t start, uint32_t count, uint32_t total) {
    return start <= total && count <= total - start;
}
}  // namespace

bool MeshSerializer::ReadVertexBlock(DataStream& stream, uint32_t vertexFormat,
                                     std::unique_ptr<HardwareVertexBuffer>* out) {
    uint32_t count = 0, length = 0;
    if (!ReadU32(stream, &count) || !ReadU32(stream, &length)) return false;
    const uint32_t size = platform::gfx::FvfVertexSize(vertexFormat);
    // The product is taken in 64 bits: 0x10000001 vertices of 32 bytes would wrap to 32 in 32 bits
    // and match a length of 32. A format whose vertex size is 0 is refused too.
    if (size == 0 || uint64_t(count) * size != length || length > stream.Remaining()) return false;
    out->reset();
    // An empty block is valid and leaves the buffer null, so users of the buffer have to allow for
    // that.
    if (count == 0) return true;
    auto buffer = std::make_unique<HardwareVertexBuffer>(BufferDevice(), size, count, 4, 0);
    // The bytes are copied straight from the stream's memory, which does not move the read
    // position; the Skip below does, so that the next block starts in the right place.
    if (!buffer->WriteData(0, length, stream.Data() + stream.Tell(), false)) return false;
    stream.Skip(length);
    *out = std::move(buffer);
    return true;
}

bool MeshSerializer::ReadIndexBlock(DataStream& stream, uint32_t indexFormat,
                                    std::unique_ptr<HardwareIndexBuffer>* out) {
    uint32_t count = 0, length = 0;
    if (!ReadU32(stream, &count) || !ReadU32(stream, &length)) return false;
    const uint32_t size = IndexSize(indexFormat);
    // Six 16-bit indexes must come with a length of exactly 12.
    if (uint64_t(count) * size != length || length > stream.Remaining()) return false;
    out->reset();
    if (count == 0) return true;
    auto buffer = std::make_unique<HardwareIndexBuffer>(BufferDevice(), size == 2 ? 0 : 1, count, 8, 0);
    if (!buffer->WriteData(0, length, stream.Data() + stream.Tell(), false)) return false;
    stream.Skip(length);
    *out = std::move(buffer);
    return true;
}

bool MeshSerializer::ReadSharedBlocks(DataStream& stream, Mesh& mesh) {
    // A second set of shared buffers would pull the earlier sub-meshes' ranges from under them.
    if (mesh.GetSharedVertexBuffer() || mesh.GetSharedIndexBuffer()) return false;
    // Both blocks go into locals first, so the mesh gets its shared buffers only when both have
    // been read.
    std::unique_ptr<HardwareVertexBuffer> vertices;
    std::unique_ptr<HardwareIndexBuffer> indexes;
    if (!ReadVertexBlock(stream, mesh.vertexFormat, &vertices) || !ReadIndexBlock(stream, mesh.indexFormat, &indexes))
        return false;
    mesh.SetSharedBuffers(std::move(vertices), std::move(indexes));
    return true;
}

bool MeshSerializer::ReadSharedRanges(DataStream& stream, Mesh& mesh, SubMesh& sub) {
    if (!ReadU32(stream, &sub.vertexStart) || !ReadU32(stream, &sub.vertexCount) ||
        !ReadU32(stream, &sub.indexStart) || !ReadU32(stream, &sub.indexCount))
        return false;
    // A missing buffer counts as 0 elements, so only an empty range starting at 0 passes.
    HardwareVertexBuffer* v = mesh.GetSharedVertexBuffer();
    HardwareIndexBuffer* i = mesh.GetSharedIndexBuffer();
    return InRange(sub.vertexStart, sub.vertexCount, v ? v->GetVertexCount() : 0) &&
           InRange(sub.indexStart, sub.indexCount, i ? i->GetIndexCount() : 0);
}

bool MeshSerializer::ReadOwnBlocks(DataStream& stream, SubMesh& sub, uint32_t vertexFormat, uint32_t indexFormat) {
    sub.declaration->SetFormat(vertexFormat);
    return ReadVertexBlock(stream, vertexFormat, &sub.vertexBuffer) &&
           ReadIndexBlock(stream, indexFormat, &sub.indexBuffer);
}

bool MeshSerializer::ReadSubMeshName(DataStream& stream, SubMesh& sub) {
    // The version decides the layout: 1.0 names the sub-mesh with a string, the other version
    // gives a material id. The value word follows in both.
    if (version_ == "1.0") return ReadString(stream, &sub.name) && ReadU32(stream, &sub.value);
    return ReadI32(stream, &sub.materialId) && ReadU32(stream, &sub.value);
}

bool MeshSerializer::ImportBody(DataStream& stream, Mesh& mesh) {
    // The header is read again only to get past it; Import has already checked its id and version.
    stream.Seek(0);
    uint32_t id = 0;
    std::string version;
    if (!ReadChunkId(stream, &id) || !ReadString(stream, &version)) return false;
    while (!stream.Eof()) {
        if (!ReadChunkId(stream, &id)) return false;
        bool ok = false;
        switch (id) {
            case kGeometryA: ok = ReadGeometryA(stream, mesh); break;
            case kGeometryB: ok = ReadGeometryB(stream, mesh); break;
            case kGeometryC:
            case kGeometryCOld: ok = ReadGeometryC(stream, mesh); break;
            // An unknown chunk fails the import; it is not skipped.
            default: ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

bool MeshSerializer::ReadSubMeshChunks(DataStream& stream, Mesh& mesh, uint32_t count, uint32_t minBytes,
                                       uint32_t expectedId, SubMeshReader read) {
    // Every entry takes at least minBytes, which must not be 0: with 40 bytes left and a minimum
    // of 16, a count of 3 is refused before any sub-mesh is made.
    if (count > stream.Remaining() / minBytes) return false;
    for (uint32_t s = 0; s < count; ++s) {
        uint32_t id = 0;
        if (!ReadChunkId(stream, &id)) return false;
        // The sub-mesh is created before its id is compared, so an unexpected id still adds one
        // with its initial values, and reading goes on right after that chunk header. An
        // expectedId of 0 accepts any id. Creation copies the mesh's sharing flag and weight
        // count, which is why the geometry header comes first.
        SubMesh* sub = mesh.CreateSubMesh();
        if ((expectedId == 0 || id == expectedId) && !(this->*read)(stream, mesh, *sub)) return false;
    }
    return true;
}

bool MeshSerializer::ReadGeometryA(DataStream& stream, Mesh& mesh) {
    uint32_t count = 0;
    if (!ReadString(stream, &mesh.name) || !ReadU32(stream, &mesh.useSharedVertices) ||
        !ReadU32(stream, &mesh.vertexFormat) || !ReadU32(stream, &mesh.indexFormat) || !stream.Skip(24) ||
        !ReadU32(stream, &count))
        return false;
    mesh.geometryKind = 1;
    if (mesh.useSharedVertices && !ReadSharedBlocks(stream, mesh)) return false;
    // Every sub-mesh has at least its chunk header and its two naming words.
    return ReadSubMeshChunks(stream, mesh, count, 16, 0, &MeshSerializer::ReadSubMeshA);
}

bool MeshSerializer::ReadSubMeshA(DataStream& stream, Mesh& mesh, SubMesh& sub) {
    if (!ReadSubMeshName(stream, sub)) return false;
    if (mesh.useSharedVertices) return ReadSharedRanges(stream, mesh, sub);
    return ReadOwnBlocks(stream, sub, mesh.vertexFormat, mesh.indexFormat);
}

bool MeshSerializer::ReadGeometryB(DataStream& stream, Mesh& mesh) {
    uint32_t count = 0;
    if (!ReadString(stream, &mesh.name) || !ReadU32(stream, &mesh.useSharedVertices) ||
        !ReadU32(stream, &mesh.vertexFormat) || !ReadU32(stream, &mesh.blendWeightCount) ||
        !ReadU32(stream, &mesh.indexFormat) || !ReadString(stream, &mesh.skeletonName) || !stream.Skip(24) ||
        !ReadU32(stream, &count))
        return false;
    // Kind 2 is what makes SubMesh::GetRenderOperation draw by blend set. The skeleton is only
    // named here; Mesh::BindSkeleton attaches it later.
    mesh.geometryKind = 2;
    if (mesh.useSharedVertices && !ReadSharedBlocks(stream, mesh)) return false;
    return ReadSubMeshChunks(stream, mesh, count, 8, kSubMeshB, &MeshSerializer::ReadSubMeshB);
}

bool MeshSerializer::ReadSubMeshB(DataStream& stream, Mesh& mesh, SubMesh& sub) {
    uint32_t reserved = 0, sets = 0;
    if (!ReadSubMeshName(stream, sub) || !ReadU32(stream, &sub.useSharedVertices) || !ReadU32(stream, &reserved) ||
        !ReadU32(stream, &sets))
        return false;
    // The flag just read replaces the one inherited from the mesh. A sub-mesh with its own buffers
    // also carries its own vertex format, weight count and index format, so the mesh's formats are
    // not used for it.
    if (!sub.useSharedVertices) {
        uint32_t format = 0, indexFormat = 0;
        if (!ReadU32(stream, &format) || !ReadU32(stream, &sub.blendWeightCount)) return false;
        sub.declaration->SetFormat(format);
        if (!ReadVertexBlock(stream, format, &sub.vertexBuffer) || !ReadU32(stream, &indexFormat) ||
            !ReadIndexBlock(stream, indexFormat, &sub.indexBuffer))
            return false;
    }
    // Each set needs at least its 8-byte chunk header. The sets come after the buffers because
    // ReadBlendSet checks its ranges against them.
    if (sets > stream.Remaining() / 8) return false;
    for (uint32_t b = 0; b < sets; ++b) {
        uint32_t id = 0;
        if (!ReadChunkId(stream, &id)) return false;
        if (id == kBlendSet && !ReadBlendSet(stream, mesh, sub)) return false;
    }
    return true;
}

bool MeshSerializer::ReadBlendSet(DataStream& stream, Mesh& mesh, SubMesh& sub) {
    uint32_t bones = 0;
    // Checked before the resize below: 12 bytes left allow at most 3 bone indexes of 4 bytes.
    if (!ReadU32(stream, &bones) || bones > stream.Remaining() / 4) return false;
    auto set = std::make_unique<BlendSet>();
    set->boneIndexes.resize(bones);
    for (uint32_t& b : set->boneIndexes)
        if (!ReadU32(stream, &b)) return false;
    if (!ReadU32(stream, &set->vertexStart) || !ReadU32(stream, &set->vertexCount) ||
        !ReadU32(stream, &set->indexStart) || !ReadU32(stream, &set->indexCount))
        return false;
    // The set's ranges are measured against the whole buffer the sub-mesh draws from, whether its
    // own or the shared one.
    HardwareVertexBuffer* v = sub.GetVertexBufferUsed();
    HardwareIndexBuffer* i = sub.GetIndexBufferUsed();
    if (!InRange(set->vertexStart, set->vertexCount, v ? v->GetVertexCount() : 0) ||
        !InRange(set->indexStart, set->indexCount, i ? i->GetIndexCount() : 0))
        return false;
    // Matrices run parallel to boneIndexes, one for each entry, even when a bone is listed twice.
    set->boneMatrices.assign(bones, Matrix4::IDENTITY);
    // Collected over the whole mesh without duplicates; BindSkeleton later tests these against the
    // skeleton's bone count and turns on inheritance for them.
    for (uint32_t b : set->boneIndexes) mesh.usedBones.insert(b);
    sub.blendSets.push_back(std::move(set));
    return true;
}

bool MeshSerializer::ReadGeometryC(DataStream& stream, Mesh& mesh) {
    uint32_t count = 0;
    if (!ReadString(stream, &mesh.name) || !ReadU32(stream, &mesh.useSharedVertices) ||
        !ReadU32(stream, &mesh.vertexFormat) || !ReadU32(stream, &mesh.indexFormat) || !stream.Skip(24) ||
        !ReadU32(stream, &count) || !ReadU32(stream, &mesh.extraValue))
        return false;
    // geometryKind is not written for this chunk, so a freshly reset mesh keeps kind 0 and draws
    // each sub-mesh with the plain operation.
    if (mesh.useSharedVertices && !ReadSharedBlocks(stream, mesh)) return false;
    return ReadSubMeshChunks(stream, mesh, count, 8, kSubMeshC, &MeshSerializer::ReadSubMeshC);
}

bool MeshSerializer::ReadSubMeshC(DataStream& stream, Mesh& mesh, SubMesh& sub) {
    // The value comes before the material id here, the reverse of ReadSubMeshName, and the version
    // plays no part.
    if (!ReadU32(stream, &sub.value) || !ReadI32(stream, &sub.materialId)) return false;
    if (mesh.useSharedVertices) return ReadSharedRanges(stream, mesh, sub);
    return ReadOwnBlocks(stream, sub, mesh.vertexFormat, mesh.indexFormat);
}

MeshImporter::MeshImporter() {
    // The key has to equal the version passed to the serializer: Import selects by the key, while
    // ReadSubMeshName branches on the serializer's own version.
    serializers_["1.0"] = std::make_unique<MeshSerializer>("1.0");
    serializers_["1.1"] = std::make_unique<MeshSerializer>("1.1");
}

bool MeshImporter::Import(DataStream& stream, Mesh& mesh) {
    // Cleared first, so a failed import leaves it false. The mesh is not reset here: sub-meshes it
    // already holds stay, and new ones are added after them.
    mesh.current = false;
    if (stream.GetLength() == 0) return false;
    stream.Seek(0);
    uint32_t id = 0;
    std::string version;
    MeshSerializer* reader = nullptr;
    {
        // A plain Serializer reads the header, since the versioned reader can be chosen only once
        // the version is known.
        Serializer probe;
        if (!probe.ReadChunkId(stream, &id) || id != MeshSerializer::kHeaderChunk ||
            !Serializer::ReadString(stream, &version))
            return false;
        auto it = serializers_.find(version);
        if (it == serializers_.end()) return false;
        reader = it->second.get();
    }
    stream.Seek(0);
    if (!reader->ImportBody(stream, mesh)) return false;
    // A 1.0 stream also imports successfully, but leaves current false.
    mesh.current = version == "1.1";
    return true;
}

}  // namespace quillon
