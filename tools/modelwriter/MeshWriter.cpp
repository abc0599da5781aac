/*
 * Serialises a mesh description as nested chunks: a version header, then one chunk for each
 * geometry with its sub-meshes and, in kind B, blend sets inside. The geometry's chunk id picks
 * the field layout, while the version string decides how A and B sub-meshes name their material. A
 * chunk's length is known only when it ends, so inner chunks must be closed before the outer one.
 */
#include "tools/modelwriter/ChunkBytes.h"
#include "tools/modelwriter/ModelWriter.h"

namespace qx::modelwriter {

namespace {
void WriteBlock(ChunkBytes& o, const Block& b) {
    o.U32(b.count);
    // The override falsifies the length word only; the block's real bytes are still written in
    // full.
    o.U32(b.lengthOverride >= 0 ? static_cast<uint32_t>(b.lengthOverride) : static_cast<uint32_t>(b.bytes.size()));
    o.Bytes(b.bytes);
}

void WriteName(ChunkBytes& o, const SubMeshSpec& s, const std::string& version) {
    // Any version other than "1.0" gets the material number in place of the name.
    if (version == "1.0") {
        o.Str(s.name);
    } else {
        o.I32(s.materialId);
    }
    o.U32(s.value);
}

// When the geometry owns the buffers, a sub-mesh is just a range in them; otherwise it carries its
// own blocks.
void WriteRangesOrBlocks(ChunkBytes& o, const SubMeshSpec& s, bool shared) {
    if (shared) {
        o.U32(s.vertexStart);
        o.U32(s.vertexCount);
        o.U32(s.indexStart);
        o.U32(s.indexCount);
    } else {
        WriteBlock(o, s.vertices);
        WriteBlock(o, s.indexes);
    }
}

void WriteGeometry(ChunkBytes& o, const GeometrySpec& g, const std::string& version) {
    const size_t chunk = o.BeginChunk(g.chunkId);
    const bool b = g.chunkId == kGeometryB;
    // Both C ids share one layout. An id that is none of B, C or old C is written in the layout of
    // A.
    const bool c = g.chunkId == kGeometryC || g.chunkId == kGeometryCOld;
    o.Str(g.name);
    o.U32(g.shared);
    o.U32(g.vertexFormat);
    if (b) o.U32(g.blendWeights);
    o.U32(g.indexFormat);
    if (b) o.Str(g.skeletonName);
    o.Zeros(24);
    o.U32(static_cast<uint32_t>(g.subMeshes.size()));
    if (c) o.U32(g.extraValue);
    if (g.shared) {
        WriteBlock(o, g.vertices);
        WriteBlock(o, g.indexes);
    }
    for (const SubMeshSpec& s : g.subMeshes) {
        const uint32_t own = b ? kSubMeshB : c ? kSubMeshC : kSubMeshA;
        const uint32_t id = s.chunkId ? s.chunkId : own;
        const size_t sub = o.BeginChunk(id);
        if (c) {
            // In kinds B and C a foreign sub-mesh id yields a bare 8-byte header, whereas kind A
            // writes the full body under any id.
            if (id == kSubMeshC) {
                o.U32(s.value);
                o.I32(s.materialId);
                WriteRangesOrBlocks(o, s, g.shared != 0);
            }
        } else if (b) {
            if (id == kSubMeshB) {
                WriteName(o, s, version);
                o.U32(s.shared);
                o.U32(0);
                o.U32(static_cast<uint32_t>(s.blendSets.size()));
                // Kind B follows the sub-mesh's own flag here, not the geometry's, so the two can
                // disagree.
                if (!s.shared) {
                    o.U32(s.vertexFormat);
                    o.U32(s.blendWeights);
                    WriteBlock(o, s.vertices);
                    o.U32(s.indexFormat);
                    WriteBlock(o, s.indexes);
                }
                for (const BlendSetSpec& set : s.blendSets) {
                    const size_t bs = o.BeginChunk(set.chunkId);
                    if (set.chunkId == kBlendSet) {
                        o.U32(static_cast<uint32_t>(set.bones.size()));
                        for (uint32_t bone : set.bones) o.U32(bone);
                        o.U32(set.vertexStart);
                        o.U32(set.vertexCount);
                        o.U32(set.indexStart);
                        o.U32(set.indexCount);
                    }
                    o.EndChunk(bs);
                }
            }
        } else {
            WriteName(o, s, version);
            WriteRangesOrBlocks(o, s, g.shared != 0);
        }
        o.EndChunk(sub);
    }
    o.EndChunk(chunk);
}
}  // namespace

std::vector<uint8_t> BuildMesh(const MeshSpec& spec) {
    ChunkBytes o;
    const size_t header = o.BeginChunk(kMeshHeader);
    o.Str(spec.version);
    o.EndChunk(header);
    for (const GeometrySpec& g : spec.geometries) WriteGeometry(o, g, spec.version);
    // Opened and closed at once, such a chunk has length 8, as lengths include the header.
    for (uint32_t id : spec.extraChunks) o.EndChunk(o.BeginChunk(id));
    // The bytes are a member of `o`, so without the move they would be copied.
    return std::move(o.b);
}

}  // namespace qx::modelwriter
