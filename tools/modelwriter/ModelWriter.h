// Writers of the engine's 3D files, laid out exactly as the engine reads them: model files
// (material directory, embedded textures, 100-byte pass records, 116-byte (version 2) or 182-byte
// (version 3) unit records, frames blocks), link tables, mesh files ("1.0" and "1.1"; geometry
// chunks A, B and C), skeleton files and animation files. Tests make their fixtures with them and
// the figure tool the sample installation's figure. Fields a test wants wrong can be set wrong.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::modelwriter {

// ---- model files
struct UnitSpec {
    uint32_t textureId = 0;
    uint8_t coordSet = 0;
    uint8_t address[3] = {1, 1, 1};
    float border[4] = {0, 0, 0, 0};
    uint8_t filters[3] = {2, 2, 2};
    uint8_t colourOp = 2;
    uint8_t colourSource1 = 2, colourSource2 = 1;
    float colourFactor = 0;
    float colourArg1[4] = {1, 1, 1, 1}, colourArg2[4] = {1, 1, 1, 1};
    uint8_t alphaOp = 2, alphaSource1 = 2, alphaSource2 = 1;
    float alphaArg2 = 0, alphaFactor = 0, alphaArg1 = 0;
    // Version 3 only.
    bool frames = false;
    uint32_t framesOffsetOverride = 0;  // non-zero: written in place of the block's real offset
    std::vector<uint32_t> frameIds;
    uint8_t frameMode = 1;
    uint32_t frameLow = 0, frameHigh = 0;
    uint8_t effectKind = 0;
    uint32_t effect[5] = {};
};

struct PassSpec {
    float ambient[4] = {1, 1, 1, 1}, diffuse[4] = {1, 1, 1, 1}, specular[4] = {0, 0, 0, 1},
          emissive[4] = {0, 0, 0, 1};
    float shininess = 0;
    uint8_t blendSource = 1, blendDest = 2;
    uint8_t depthCheck = 1, depthWrite = 1, depthFunction = 4;
    uint8_t alphaFunction = 8, alphaReference = 0;
    uint8_t cull = 1, fill = 3, colourWrite = 1;
    std::vector<UnitSpec> units;
};

struct TechniqueSpec {
    std::vector<PassSpec> passes;
};

struct MaterialSpec {
    uint16_t id = 0;
    std::vector<TechniqueSpec> techniques;  // a material with no technique block: placeholder id 0xFFFF
    uint32_t blockOffsetOverride = 0;
};

struct TextureSpec {
    uint32_t id = 0;
    std::vector<uint8_t> image;  // PNG bytes
    int64_t offsetOverride = -1;
    int64_t sizeOverride = -1;
};

struct ModelSpec {
    uint16_t magic = 769;
    uint16_t version = 2;
    std::vector<MaterialSpec> materials;
    std::vector<TextureSpec> textures;
    bool textureTable = true;
    int64_t materialCountOverride = -1;
};

std::vector<uint8_t> BuildModel(const ModelSpec& spec);

// ---- link tables
struct LinkPointSpec {
    uint32_t key = 0, bone = 0;
    float position[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    float orientation[4] = {1, 0, 0, 0};  // w first
};
struct LinkEntrySpec {
    uint16_t id = 0;
    uint32_t value = 0;
    std::vector<LinkPointSpec> points;
    std::vector<std::pair<uint32_t, uint32_t>> aliases;  // (code, point key)
};
std::vector<uint8_t> BuildLinkTable(const std::vector<LinkEntrySpec>& entries);

// ---- mesh files
constexpr uint32_t kMeshHeader = 0xFF010000, kGeometryA = 0xFF020000, kGeometryB = 0xFF030000,
                   kSubMeshB = 0xFF030100, kBlendSet = 0xFF030101, kGeometryC = 0xFF040000,
                   kGeometryCOld = 0x03020000, kSubMeshC = 0x30201000, kSubMeshA = 0xFF020100;

struct Block {
    uint32_t count = 0;
    std::vector<uint8_t> bytes;
    int64_t lengthOverride = -1;
};

struct BlendSetSpec {
    uint32_t chunkId = kBlendSet;
    std::vector<uint32_t> bones;
    uint32_t vertexStart = 0, vertexCount = 0, indexStart = 0, indexCount = 0;
};

struct SubMeshSpec {
    uint32_t chunkId = 0;  // 0: the kind's own id
    std::string name;      // version "1.0"
    int32_t materialId = -1;
    uint32_t value = 0;
    uint32_t vertexStart = 0, vertexCount = 0, indexStart = 0, indexCount = 0;  // shared
    Block vertices, indexes;                                                    // own
    // Geometry B: own flag and own formats.
    uint32_t shared = 1;
    uint32_t vertexFormat = 0, blendWeights = 1, indexFormat = 101;
    std::vector<BlendSetSpec> blendSets;
};

struct GeometrySpec {
    uint32_t chunkId = kGeometryA;  // A, B, C or C's older id
    std::string name = "mesh";
    uint32_t shared = 1;
    uint32_t vertexFormat = 0x112;  // XYZ | normal | one texture set
    uint32_t blendWeights = 1;      // B only
    uint32_t indexFormat = 101;
    std::string skeletonName;       // B only
    uint32_t extraValue = 0;        // C only
    Block vertices, indexes;        // shared
    std::vector<SubMeshSpec> subMeshes;
};

struct MeshSpec {
    std::string version = "1.1";
    std::vector<GeometrySpec> geometries;
    std::vector<uint32_t> extraChunks;  // bare chunk headers appended (unknown ids)
};

std::vector<uint8_t> BuildMesh(const MeshSpec& spec);

// ---- skeleton and animation files
struct BoneSpec {
    std::string name;
    uint32_t handle = 0;
    float orientation[4] = {1, 0, 0, 0};  // w first
    float scale[3] = {1, 1, 1};
    float position[3] = {0, 0, 0};
    int32_t parent = -1;
};
std::vector<uint8_t> BuildSkeleton(const std::vector<BoneSpec>& bones, const std::string& version = "1.0");

struct KeySpec {
    uint32_t chunkId = 0x02020200;
    uint32_t time = 0;
    float rotation[4] = {1, 0, 0, 0};
    float scale[3] = {1, 1, 1};
    float translation[3] = {0, 0, 0};
};
struct BoneTrackSpec {
    uint32_t handle = 0;
    float rotation[4] = {1, 0, 0, 0};
    float scale[3] = {1, 1, 1};
    float translation[3] = {0, 0, 0};
    std::vector<KeySpec> keys;
    int64_t countOverride = -1;
};
struct KeyedTrackSpec {
    uint32_t id = 0, value = 0;
    std::vector<KeySpec> keys;
};
struct AnimationSpec {
    std::string version = "1.0";
    std::string name = "anim";
    uint32_t length = 0;
    bool boneChunk = true;
    std::vector<BoneTrackSpec> tracks;
    bool keyedChunk = false;  // written before the bone animation chunk (which runs to the end)
    bool keyedAfter = false;  // ... or after it
    std::vector<KeyedTrackSpec> keyed;
    bool offsetChunk = false;
};
std::vector<uint8_t> BuildAnimation(const AnimationSpec& spec);

}  // namespace qx::modelwriter
