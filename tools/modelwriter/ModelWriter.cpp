/*
 * Builds model files and link tables in memory. Both reserve a directory of fixed-size entries
 * first, append the variable data behind it and patch each entry once its data's place is known.
 * In a model, the passes and units of a material are written in one run, and the frames blocks
 * that version 3 units refer to are gathered on the way and appended after all materials.
 */
#include "tools/modelwriter/ModelWriter.h"

#include "tools/modelwriter/ChunkBytes.h"

namespace qx::modelwriter {

namespace {
// Holds a byte position, not a pointer into the buffer, which may move as it grows. The unit
// pointer stays good because the spec is not changed during BuildModel.
struct PendingFrames {
    size_t field;  // where the unit's frames offset goes
    const UnitSpec* unit;
};

void WriteUnit(ChunkBytes& o, const UnitSpec& u, uint16_t version, std::vector<PendingFrames>& pending) {
    const size_t at = o.Size();
    o.U32(0);
    o.U32(u.textureId);
    if (version == 3) {
        o.U32(u.frames ? 1 : 0);
        // Has to be noted before the next word is written, while the size is still the position of
        // the offset field.
        if (u.frames) pending.push_back({o.Size(), &u});
        o.U32(u.framesOffsetOverride);
    } else {
        // Stands in for the frames flag and offset, so the fields after it keep the same positions
        // in both versions.
        o.Zeros(8);
    }
    o.U8(u.coordSet);
    for (uint8_t a : u.address) o.U8(a);
    o.Floats(u.border, 4);
    for (uint8_t f : u.filters) o.U8(f);
    o.U8(u.colourOp);
    o.U8(u.colourSource1);
    o.U8(u.colourSource2);
    o.F32(u.colourFactor);
    o.Floats(u.colourArg1, 4);
    o.Floats(u.colourArg2, 4);
    o.U8(u.alphaOp);
    o.U8(u.alphaSource1);
    o.U8(u.alphaSource2);
    o.F32(u.alphaArg2);
    o.F32(u.alphaFactor);
    o.F32(u.alphaArg1);
    if (version == 3) {
        o.U8(u.effectKind);
        for (uint32_t e : u.effect) o.U32(e);
        o.Zeros(4 + 64);
    } else {
        o.Zeros(23);
    }
    (void)at;
}

// The unit count closes the 100-byte record: 64 bytes of colours, 4 of shininess, 10 single bytes,
// 20 zeros and the 2-byte count. The units follow directly.
void WritePass(ChunkBytes& o, const PassSpec& p, uint16_t version, std::vector<PendingFrames>& pending) {
    o.Floats(p.ambient, 4);
    o.Floats(p.diffuse, 4);
    o.Floats(p.specular, 4);
    o.Floats(p.emissive, 4);
    o.F32(p.shininess);
    o.U8(p.blendSource);
    o.U8(p.blendDest);
    o.U8(p.depthCheck);
    o.U8(p.depthWrite);
    o.U8(p.depthFunction);
    o.U8(p.alphaFunction);
    o.U8(p.alphaReference);
    o.U8(p.cull);
    o.U8(p.fill);
    o.U8(p.colourWrite);
    o.Zeros(20);
    o.U16(static_cast<uint16_t>(p.units.size()));
    for (const UnitSpec& u : p.units) WriteUnit(o, u, version, pending);
}
}  // namespace

std::vector<uint8_t> BuildModel(const ModelSpec& spec) {
    ChunkBytes o;
    o.U16(spec.magic);
    o.U16(spec.version);
    o.U32(0);
    // Only the header's count changes; the directory is still sized by the real materials.
    o.U32(spec.materialCountOverride >= 0 ? static_cast<uint32_t>(spec.materialCountOverride)
                                          : static_cast<uint32_t>(spec.materials.size()));
    o.Zeros(8);
    o.U32(spec.textureTable ? 1 : 0);
    o.U32(0);  // texture table offset, patched
    const size_t directory = o.Size();
    // Ten bytes for each material: id in bytes 0..1, block offset in 6..9, zeros between. The
    // directory starts at byte 28, so with two materials the texture table begins at 48.
    o.Zeros(spec.materials.size() * 10);
    if (spec.textureTable) {
        // Byte 24 is the offset word left 0 above. It stays 0 when there is no texture table.
        o.PutU32(24, static_cast<uint32_t>(o.Size()));
        o.U32(static_cast<uint32_t>(spec.textures.size()));
        const size_t entries = o.Size();
        o.Zeros(spec.textures.size() * 12);
        for (size_t i = 0; i < spec.textures.size(); ++i) {
            const TextureSpec& t = spec.textures[i];
            const size_t at = o.Size();
            o.Bytes(t.image);
            o.PutU32(entries + i * 12, t.id);
            // Size and offset can be falsified separately. A negative override means none, so 0
            // can be written as a wrong value.
            o.PutU32(entries + i * 12 + 4,
                     t.sizeOverride >= 0 ? static_cast<uint32_t>(t.sizeOverride) : static_cast<uint32_t>(t.image.size()));
            o.PutU32(entries + i * 12 + 8,
                     t.offsetOverride >= 0 ? static_cast<uint32_t>(t.offsetOverride) : static_cast<uint32_t>(at));
        }
    }
    std::vector<PendingFrames> pending;
    for (size_t i = 0; i < spec.materials.size(); ++i) {
        const MaterialSpec& m = spec.materials[i];
        const size_t e = directory + i * 10;
        // Set byte by byte, since PutU32 would write four bytes where the id has two.
        o.b[e] = static_cast<uint8_t>(m.id);
        o.b[e + 1] = static_cast<uint8_t>(m.id >> 8);
        // The placeholder keeps its directory entry with offset 0 and gets no block; its
        // techniques are ignored.
        if (m.id == 0xFFFF) continue;
        // Here 0 means no override, so an offset of 0 cannot be forced. Model offsets count from
        // 0, unlike those of the link table.
        o.PutU32(e + 6, m.blockOffsetOverride ? m.blockOffsetOverride : static_cast<uint32_t>(o.Size()));
        o.U16(static_cast<uint16_t>(m.techniques.size()));
        for (const TechniqueSpec& t : m.techniques) {
            o.U16(static_cast<uint16_t>(t.passes.size()));
            for (const PassSpec& p : t.passes) WritePass(o, p, spec.version, pending);
        }
    }
    // Waits until all materials are written, because a block placed earlier would split the run of
    // unit records.
    for (const PendingFrames& f : pending) {
        // An overridden offset is left as WriteUnit stored it, but the block is still appended.
        if (f.unit->framesOffsetOverride == 0) o.PutU32(f.field, static_cast<uint32_t>(o.Size()));
        o.U32(static_cast<uint32_t>(f.unit->frameIds.size()));
        for (uint32_t id : f.unit->frameIds) o.U32(id);
        o.U8(f.unit->frameMode);
        o.U32(f.unit->frameLow);
        o.U32(f.unit->frameHigh);
        o.Zeros(20);
    }
    return std::move(o.b);
}

std::vector<uint8_t> BuildLinkTable(const std::vector<LinkEntrySpec>& entries) {
    ChunkBytes o;
    o.U32(0);
    o.U32(static_cast<uint32_t>(entries.size()));
    const size_t table = o.Size();
    o.Zeros(entries.size() * 14);
    for (size_t i = 0; i < entries.size(); ++i) {
        const LinkEntrySpec& e = entries[i];
        const size_t at = table + i * 14;
        o.b[at] = static_cast<uint8_t>(e.id);
        o.b[at + 1] = static_cast<uint8_t>(e.id >> 8);
        o.PutU32(at + 2, e.value);
        // Taken before the entry's data is appended. With a single entry the table covers bytes
        // 8..21, the data starts at 22 and 23 is stored.
        o.PutU32(at + 6, static_cast<uint32_t>(o.Size() + 1));  // counted from 1
        // Both counts come before the two lists. A point takes 64 bytes and an alias 8, so two
        // points and one alias need 8 + 128 + 8 = 144 bytes.
        o.U32(static_cast<uint32_t>(e.points.size()));
        o.U32(static_cast<uint32_t>(e.aliases.size()));
        for (const LinkPointSpec& p : e.points) {
            o.U32(p.key);
            o.U32(p.bone);
            o.Floats(p.position, 3);
            o.Floats(p.scale, 3);
            o.Floats(p.orientation, 4);
            o.Zeros(16);
        }
        for (const auto& [code, key] : e.aliases) {
            o.U32(code);
            o.U32(key);
        }
    }
    return std::move(o.b);
}

}  // namespace qx::modelwriter
