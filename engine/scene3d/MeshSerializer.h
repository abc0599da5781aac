// The readers of mesh files: a header chunk 0xFF010000 with the version ("1.0" or "1.1"), then
// geometry chunks A 0xFF020000, B 0xFF030000 (skinned: sub-meshes 0xFF030100 with blend sets
// 0xFF030101) and C 0xFF040000 or 0x03020000. The two versions differ only in how sub-meshes of
// A and B name themselves. Every block length must match its count and layout, every range must
// lie in its buffers, and a chunk cut short fails the import.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/scene3d/Serializer.h"

namespace quillon {

class Mesh;
class SubMesh;
class HardwareVertexBuffer;
class HardwareIndexBuffer;

class MeshSerializer : public Serializer {
public:
    static constexpr uint32_t kHeaderChunk = 0xFF010000;
    static constexpr uint32_t kGeometryA = 0xFF020000;
    static constexpr uint32_t kGeometryB = 0xFF030000;
    static constexpr uint32_t kSubMeshB = 0xFF030100;
    static constexpr uint32_t kBlendSet = 0xFF030101;
    static constexpr uint32_t kGeometryC = 0xFF040000;
    static constexpr uint32_t kGeometryCOld = 0x03020000;
    static constexpr uint32_t kSubMeshC = 0x30201000;
    static constexpr uint32_t kIndex16 = 101;

    explicit MeshSerializer(const std::string& version) : Serializer(version) {}

    // Header chunk and version, then body chunks to the end of the data.
    virtual bool ImportBody(DataStream& stream, Mesh& mesh);
    virtual bool ReadGeometryA(DataStream& stream, Mesh& mesh);
    virtual bool ReadSubMeshA(DataStream& stream, Mesh& mesh, SubMesh& sub);
    virtual bool ReadGeometryB(DataStream& stream, Mesh& mesh);
    virtual bool ReadSubMeshB(DataStream& stream, Mesh& mesh, SubMesh& sub);
    virtual bool ReadBlendSet(DataStream& stream, Mesh& mesh, SubMesh& sub);
    virtual bool ReadGeometryC(DataStream& stream, Mesh& mesh);
    virtual bool ReadSubMeshC(DataStream& stream, Mesh& mesh, SubMesh& sub);

protected:
    using SubMeshReader = bool (MeshSerializer::*)(DataStream&, Mesh&, SubMesh&);
    // `count` sub-mesh chunks of at least `minBytes` each, each read by `read` into a new sub-mesh;
    // a chunk whose id is not `expectedId` (0: any) leaves its sub-mesh empty.
    bool ReadSubMeshChunks(DataStream& stream, Mesh& mesh, uint32_t count, uint32_t minBytes, uint32_t expectedId,
                           SubMeshReader read);
    // "1.0" names a sub-mesh by text, "1.1" by material id.
    bool ReadSubMeshName(DataStream& stream, SubMesh& sub);
    bool ReadSharedBlocks(DataStream& stream, Mesh& mesh);
    bool ReadSharedRanges(DataStream& stream, Mesh& mesh, SubMesh& sub);
    bool ReadOwnBlocks(DataStream& stream, SubMesh& sub, uint32_t vertexFormat, uint32_t indexFormat);
    static bool ReadVertexBlock(DataStream& stream, uint32_t vertexFormat, std::unique_ptr<HardwareVertexBuffer>* out);
    static bool ReadIndexBlock(DataStream& stream, uint32_t indexFormat, std::unique_ptr<HardwareIndexBuffer>* out);
};

class MeshImporter {
public:
    MeshImporter();
    // Reads a mesh file; on success the mesh is current only when its version is "1.1".
    bool Import(DataStream& stream, Mesh& mesh);

private:
    std::map<std::string, std::unique_ptr<MeshSerializer>> serializers_;
};

}  // namespace quillon
