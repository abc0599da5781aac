/*
 * Serializes bone and animation specs into chunked binary byte vectors. Each builder fills its own
 * local ChunkBytes in file order and hands the buffer out at the end. The value returned by
 * BeginChunk must go to the matching EndChunk, so nested chunks close from the inside out: key,
 * track, then the bone chunk.
 */
#include "tools/modelwriter/ChunkBytes.h"
#include "tools/modelwriter/ModelWriter.h"

namespace qx::modelwriter {

namespace {
void WriteKey(ChunkBytes& o, const KeySpec& k) {
    o.U32(k.time);
    o.Floats(k.rotation, 4);
    o.Floats(k.scale, 3);
    o.Floats(k.translation, 3);
}

void WriteKeyed(ChunkBytes& o, const AnimationSpec& spec) {
    const size_t chunk = o.BeginChunk(0x02030000);
    o.U32(static_cast<uint32_t>(spec.keyed.size()));
    for (const KeyedTrackSpec& t : spec.keyed) {
        o.U32(t.id);
        o.U32(static_cast<uint32_t>(t.keys.size()));
        o.U32(t.value);
        for (const KeySpec& k : t.keys) {
            o.U32(k.chunkId);
            // Length of the whole key record, a literal because this record skips BeginChunk: 8
            // bytes for id and length plus the 44 of WriteKey (11 four-byte values). A field added
            // to WriteKey changes this number.
            o.U32(52);
            WriteKey(o, k);
        }
    }
    o.EndChunk(chunk);
}
}  // namespace

std::vector<uint8_t> BuildSkeleton(const std::vector<BoneSpec>& bones, const std::string& version) {
    ChunkBytes o;
    const size_t header = o.BeginChunk(0x01010000);
    o.Str(version);
    o.EndChunk(header);
    for (const BoneSpec& b : bones) {
        const size_t chunk = o.BeginChunk(0x01020000);
        o.Str(b.name);
        o.U32(b.handle);
        o.Floats(b.orientation, 4);
        o.Floats(b.scale, 3);
        o.Floats(b.position, 3);
        o.I32(b.parent);
        o.EndChunk(chunk);
    }
    // The buffer is a member, not a local variable, so without the move it would be copied.
    return std::move(o.b);
}

std::vector<uint8_t> BuildAnimation(const AnimationSpec& spec) {
    ChunkBytes o;
    const size_t header = o.BeginChunk(0x02010000);
    o.Str(spec.version);
    o.EndChunk(header);
    if (spec.keyedChunk) WriteKeyed(o, spec);
    if (spec.offsetChunk) {
        const size_t chunk = o.BeginChunk(0x02040000);
        o.U32(1);  // one track: id 1, one slot with one keyframe
        o.U32(1);
        o.U32(1);
        o.U32(1);
        o.U32(0);
        o.U32(1);
        o.U32(0);
        o.Zeros(12);
        o.EndChunk(chunk);
    }
    if (spec.boneChunk) {
        const size_t chunk = o.BeginChunk(0x02020000);
        o.Str(spec.name);
        o.Str("");
        o.U32(spec.length);
        o.U32(0);
        for (const BoneTrackSpec& t : spec.tracks) {
            const size_t track = o.BeginChunk(0x02020100);
            o.U32(t.handle);
            o.Floats(t.rotation, 4);
            o.Floats(t.scale, 3);
            o.Floats(t.translation, 3);
            // An override of 0 or more replaces the key count in the file, while the loop below
            // still writes the real keys; a negative one selects keys.size().
            o.U32(t.countOverride >= 0 ? static_cast<uint32_t>(t.countOverride) : static_cast<uint32_t>(t.keys.size()));
            for (const KeySpec& k : t.keys) {
                const size_t key = o.BeginChunk(k.chunkId);
                // A key with another chunk id becomes a chunk without fields.
                if (k.chunkId == 0x02020200) WriteKey(o, k);
                o.EndChunk(key);
            }
            o.EndChunk(track);
        }
        o.EndChunk(chunk);
    }
    if (spec.keyedAfter) WriteKeyed(o, spec);
    return std::move(o.b);
}

}  // namespace qx::modelwriter
