// Writer of particle template files (.pte): records of kind 241 and 242 with their resource
// table, curve table, groups (68-byte heads, 12-byte sub-records and parameter blocks), curve
// blocks, resources and the extension block (versions 1 to 3, per-group chunks, mesh table).
// Tests build their fixtures with it; qx-ptewriter writes the sample effects.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qx::ptewriter {

using Bytes = std::vector<uint8_t>;

// Little-endian appends and patches.
struct Out {
    Bytes b;
    size_t Size() const { return b.size(); }
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void V3(float x, float y, float z) { F32(x), F32(y), F32(z); }
    void Zeros(size_t n) { b.insert(b.end(), n, 0); }
    void Append(const Bytes& o) { b.insert(b.end(), o.begin(), o.end()); }
    void PutU16(size_t at, uint16_t v);
    void PutU32(size_t at, uint32_t v);
};

struct GroupHead {
    uint32_t quota = 100;
    float height = 1.0f, width = 1.0f;
    float direction[3] = {0, 0, 1};
    int32_t frameDuration = 0;
    uint8_t columns = 0, rows = 0;
    int8_t textureId = 0;
    int8_t layer = 0;
    uint8_t blendCode = 0;
    int8_t facingMode = 0;
    uint8_t frameMode = 0;
    int8_t parent = 0;
    uint32_t startDelay = 0;
    uint8_t srcBlend = 0, dstBlend = 0;
    float orientation[3] = {0, 0, 1};
    int16_t frameDurationMin = 0, frameDurationMax = 0;
    uint8_t stageOps[6] = {0, 0, 0, 0, 0, 0};
    uint8_t transformMode = 0;
    uint8_t quadsPerParticle = 1;
    Bytes Write(uint16_t subRecordCount) const;  // 68 bytes
};

// The 96-byte header of every emitter block.
struct EmitterHeader {
    float direction[3] = {0, 1, 0};
    float spreadDegrees = 0;
    uint32_t colourA = 0xFFFFFFFF, colourB = 0xFFFFFFFF;
    float position[3] = {0, 0, 0};
    float speedMin = 0, speedMax = 0;
    uint32_t lifeMin = 0, lifeMax = 0;
    uint32_t durationMin = 0, durationMax = 0;
    uint32_t repeatDelayMin = 0, repeatDelayMax = 0;
    uint16_t rate = 0;
    uint16_t rotationMin = 0, rotationMax = 0;
    float sizeMin = 1, sizeMax = 1;
    uint8_t flatten = 0;
    uint32_t lifetime = 0;
    uint8_t directionFromPosition = 0;
    Bytes Write() const;  // 96 bytes
};

struct SubRecord {
    uint16_t code = 0;  // class << 12 | type id
    int16_t number = 0;
    Bytes block;
    // Set to force the stored offset / length (for refused-record fixtures); 0 = computed.
    uint32_t offsetOverride = 0, lengthOverride = 0;
};
SubRecord Emitter(uint16_t type, const EmitterHeader& h, const Bytes& tail, int16_t number = 0);
SubRecord Affector(uint16_t type, const Bytes& block, int16_t number = 0);

struct Group {
    GroupHead head;
    std::vector<SubRecord> subs;
};

struct Curve {
    uint16_t id = 0;
    Bytes block;  // begins with the same id
    uint32_t offsetOverride = 0;
};
// Curve blocks by kind: (key, value) pairs; random kinds take the two tables P and Q.
using Pairs = std::vector<std::pair<float, float>>;
Curve ConstantCurve(uint16_t id, float v);
Curve RandomCurve(uint16_t id, float min, float max);
Curve TableCurve(uint16_t id, uint16_t kind, const Pairs& pairs);               // kinds 3, 4
Curve GradientCurve(uint16_t id, const std::vector<std::pair<float, uint32_t>>& keys);  // 5
Curve RandomTableCurve(uint16_t id, uint16_t kind, const Pairs& p, const Pairs& q);  // 6, 7
struct SegmentSpec {
    uint16_t kind = 1;
    float start = 0, end = 1;
    Pairs p, q;
};
Curve SegmentedCurve(uint16_t id, uint16_t kind, const std::vector<SegmentSpec>& segments);  // 8, 9
Curve PathCurve(uint16_t id, uint16_t kind, const std::vector<std::array<float, 4>>& points);  // 10, 11

struct Resource {
    uint16_t id = 0;
    uint16_t type = 2;
    Bytes bytes;
};

struct Mesh {
    uint16_t id = 0;
    uint32_t flag = 1;
    Bytes body;
};

struct Template {
    uint32_t id = 0;
    int32_t kind = 242;
    std::vector<Resource> resources;
    std::vector<Curve> curves;
    std::vector<Group> groups;
    bool extension = false;  // kind 242 only
    uint16_t version = 3;
    std::vector<Bytes> chunks;  // per-group chunks (each padded to the longest)
    std::vector<Mesh> meshes;
};

// A per-group chunk (51 bytes; versions 2 and 3 read all of it, version 1 the first 20).
struct ChunkSpec {
    uint8_t renderKind = 0, meshId = 0, alphaTest = 0, blendingOff = 0;
    float spin[3] = {0, 0, 0};
    uint8_t alphaRef = 128, alphaFunc = 7, zWrite = 0, worldSpace = 0;
    uint16_t spinDelay = 0;
    uint8_t distortion = 0;
    float meshOrientation[4] = {0, 0, 0, 0};
    float meshScale[3] = {0, 0, 0};
    Bytes Write() const;
};

Bytes WriteRecord(const Template& t);
// A whole file: 104-byte header (kind 19, version 1, priority, count) and the directory.
Bytes WriteFile(const std::vector<Template>& templates, uint32_t priority = 1, uint16_t kind = 19);
bool SaveFile(const std::string& path, const Bytes& bytes);

// The sample effects of the installation: a burst (id 1001), a fountain with gravity (1002),
// a trail (1003) and a showcase of sparks, a ribbon and a distortion lens (1004).
std::vector<Template> SampleEffects();
// The game table's jade reward: 12 and 13 green sparks rising to each side, 14 a gold burst
// under the count, each bursting again every 800 ms while it is shown.
std::vector<Template> JadeEffects();
// The game client's own effects (games/tolmar/data/cfg/tolmar.pte): 11 the gold fireworks of a
// server notice's screen effect, drawn over the interface, and the jade reward's 12 to 14 (the
// game loads only its own data folder's templates).
std::vector<Template> TableEffects();

}  // namespace qx::ptewriter
