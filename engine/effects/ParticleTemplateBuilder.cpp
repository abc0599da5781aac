/*
 * Parses a template's binary record into a new particle system. Build checks the head, reads the
 * curve table, then walks the groups: a fixed head, a table of sub-records and the bytes of their
 * blocks. ConfigureGroup sets a group from its head and optional extra chunk, and the two record
 * builders add its emitters and affectors. A refused block or failed bounds check makes Build
 * answer null, and the half-built system is freed by its unique_ptr. Parent links wait until all
 * groups exist.
 */
#include "engine/effects/ParticleTemplateBuilder.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/core/resources/ByteReader.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/effects/ParameterCurve.h"
#include "engine/effects/ParticleAffector.h"
#include "engine/effects/EmitterTail.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleEmitter.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ParticleTemplate.h"

namespace quillon::ParticleTemplateBuilder {

namespace {

using emitter_tail::V3;

// A 1-based offset and a length that must lie inside the record; answers the 0-based start.
bool Locate(const ByteReader& rec, uint32_t offset, uint32_t length, size_t& start) {
    // Zero is refused before the subtraction, which would otherwise wrap to a huge start; offset 1
    // is the first byte of the record.
    if (offset == 0 || !rec.Has(size_t(offset) - 1, length)) return false;
    start = size_t(offset) - 1;
    return true;
}

// The rotation turning +Z onto d; the identity for +-Z and for a zero direction.
Quaternion OrientationTo(Vector3 d) {
    d.Normalise();
    // For these directions the cross product with +Z is zero and would leave no axis to turn
    // about.
    if ((d.x == 0.0f && d.y == 0.0f && (d.z == 1.0f || d.z == -1.0f)) || d.SquaredLength() == 0.0f)
        return Quaternion::IDENTITY;
    Vector3 z(0, 0, 1);
    Vector3 axis = z.CrossProduct(d);
    axis.Normalise();
    // For d = (1, 0, 0) the axis is (0, 1, 0) and the angle 90 degrees.
    return Quaternion::FromAngleAxis(z.AngleBetween(d), axis);
}

}  // namespace

void ConfigureGroup(ParticleGroup& g, const ByteReader& h, const uint8_t* chunk, size_t chunkSize, uint16_t version,
                    bool distortionShader) {
    uint32_t quota = h.U32(0);
    g.quota = quota > 5000 ? 5000 : quota;
    g.defaultHeight = h.F32(4);
    g.defaultWidth = h.F32(8);
    Vector3 dir = V3(h, 12);
    // A direction of almost no length is kept as it is, since dividing by that length would blow
    // it up.
    if (dir.Length() > 1e-8f) dir.Normalise();
    g.direction = dir;
    g.defaultFrameDuration = h.I32(24);
    g.frameColumns = h.U8(28);
    g.frameRows = h.U8(29);
    g.frameDurationMin = h.I16(54);
    g.frameDurationMax = h.I16(56);

    uint8_t fm = h.U8(34);
    if (fm >= 1 && fm <= 9) {
        g.frameMode = fm;
    } else {
        g.frameMode = 0;
        g.rotateTexture = 1;
    }
    if (g.frameMode == 5) {
        // Drawn from the engine's locked sequence (never by reseeding a shared generator).
        int32_t cells = int32_t(g.frameColumns) * g.frameRows - 1;
        // A 4 by 4 sheet gives 15, which scales the random number before truncation. A one-cell
        // sheet gives 0 and takes no number from the sequence.
        if (cells > 0) g.nextSequentialFrame = static_cast<int32_t>(ParticleClock::Unit() * static_cast<float>(cells));
    }

    uint8_t blend = h.U8(32);
    // The record's 0 and 1 change places, 2 stays, and unknown values fall back to 1.
    g.blendMode = blend == 0 ? 1 : blend == 1 ? 0 : blend == 2 ? 2 : 1;
    g.srcBlendOverride = h.U8(40);
    g.dstBlendOverride = h.U8(41);

    bool allZero = true;
    for (int i = 0; i < 6; ++i) allZero = allZero && h.U8(58 + i) == 0;
    // Six zero bytes mean the record sets no stage operations, so the group's defaults stay.
    if (!allZero)
        for (int i = 0; i < 6; ++i) g.stageOps[i] = h.U8(58 + i);

    g.orientation = OrientationTo(V3(h, 42));
    g.quadsPerParticle = h.U8(65) > 1 ? 2 : 1;
    g.layer = static_cast<int8_t>(h.U8(31));
    g.facingMode = static_cast<int8_t>(h.U8(33));
    if (g.facingMode >= 4 && g.facingMode <= 8) g.facingFlag = 1;
    g.startDelay = h.U32(36);
    uint8_t tm = h.U8(64);
    g.transformMode = tm <= 3 ? tm : 0;

    if (chunk) {
        ByteReader c(chunk, chunkSize);
        g.renderKind = c.U8(0);
        g.meshId = c.U8(1);
        g.alphaTestEnable = c.U8(2);
        g.alphaBlendingOff = c.U8(3);
        g.spinRates = V3(c, 4);
        g.alphaReference = c.U8(16);
        g.alphaCompare = c.U8(17);
        g.zWriteEnable = c.U8(18);
        g.worldSpace = c.U8(19) != 0;
        // These fields end at byte 51 (the scale at 39 plus three floats) and the earlier ones at
        // byte 20, which is where the minimum chunk sizes in Build come from.
        if (version >= 2) {
            g.spinDelay = c.U16(20);
            g.renderMode = c.U8(22) == 0 ? 0 : (distortionShader ? 1 : 2);
            Quaternion q(c.F32(23), c.F32(27), c.F32(31), c.F32(35));
            // An all-zero quaternion is no rotation and an all-zero scale would flatten the mesh
            // to a point, so both are read as not given.
            g.meshOrientation = (q.w == 0 && q.x == 0 && q.y == 0 && q.z == 0) ? Quaternion::IDENTITY : q;
            Vector3 s = V3(c, 39);
            g.meshScale = (s.x == 0 && s.y == 0 && s.z == 0) ? Vector3(1, 1, 1) : s;
        }
    }

    int16_t texId = static_cast<int8_t>(h.U8(30));
    if (g.renderKind != 0) {
        // Mesh groups carry the mesh id in the high byte, so mesh 3 gives 768, and they look up no
        // texture here.
        g.textureId = static_cast<uint16_t>(g.meshId * 256);
    } else {
        g.textureId = static_cast<uint16_t>(texId);
        // The table can be built here because the columns, rows and frame mode are already set.
        if (g.frameMode != 0) g.BuildFrameTable();
        const ParticleTemplateImage* img = g.system ? g.system->FindResource(g.textureId) : nullptr;
        g.texture = img ? img->texture : nullptr;
    }
}

ParticleEmitter* BuildEmitterFromRecord(ParticleGroup& g, int32_t typeId, const ByteReader& r, int16_t number,
                                        bool* refused) {
    // Checked before anything is added, so a short block leaves the group untouched.
    if (!r.Has(0, kEmitterHeader)) {
        if (refused) *refused = true;
        return nullptr;
    }
    ParticleEmitter* e = g.AddEmitter(typeId);
    // Null without the refused flag means no emitter came of this type; Build then goes on with
    // the next sub-record.
    if (!e) return nullptr;
    e->SetName(std::to_string(number));
    e->SetDirection(V3(r, 0x00));
    e->SetAngle(r.F32(0x0C));
    e->SetColourAFromArgb(r.U32(0x10));
    e->SetColourBFromArgb(r.U32(0x14));
    e->rate = r.U16(0x44);
    e->SetPosition(V3(r, 0x18));
    e->repeatDelayMin = r.U32(0x3C);
    e->repeatDelayMax = r.U32(0x40);
    e->lifeMin = r.U32(0x2C);
    e->lifeMax = r.U32(0x30);
    e->speedMin = r.F32(0x24);
    e->speedMax = r.F32(0x28);
    e->durationMin = r.U32(0x34);
    e->durationMax = r.U32(0x38);
    e->sizeMax = r.F32(0x4E);
    e->sizeMin = r.F32(0x4A);
    e->rotationMin = r.U16(0x46);
    e->rotationMax = r.U16(0x48);
    e->lifetime = r.U32(0x53);
    e->flatten = r.U8(0x52) != 0;
    e->directionFromPosition = r.U8(0x57) != 0;
    // The emitter already belongs to the group when its tail is refused; Build gets rid of it by
    // dropping the whole system.
    if (!e->ReadTail(r) && refused) *refused = true;
    return e;
}

ParticleAffector* BuildAffectorFromRecord(ParticleGroup& g, int32_t typeId, const ByteReader& r, int16_t number,
                                          bool* refused) {
    ParticleAffector* a = g.AddAffector(typeId);
    if (!a) return nullptr;
    a->name = std::to_string(number);
    if (!a->Read(r) && refused) *refused = true;
    return a;
}

ParticleSystem* Build(const ParticleTemplate& tmpl, uint32_t instanceId, uint32_t kind, bool distortionShader) {
    ByteReader rec(tmpl.record.data(), tmpl.record.size());
    if (!rec.Has(0, kRecordHead)) return nullptr;
    int32_t recordKind = rec.I32(0);
    if (recordKind != 241 && recordKind != 242) return nullptr;
    uint16_t groupCount = rec.U16(4), resourceCount = rec.U16(6), curveCount = rec.U16(8);

    auto system = std::make_unique<ParticleSystem>();
    system->instanceId = instanceId;
    system->kind = kind;
    system->templateId = tmpl.templateId;
    // Must be set before the groups are configured, because their texture lookup goes through the
    // source.
    system->source = &tmpl;

    // Curves.
    size_t curveTable = kRecordHead + size_t(resourceCount) * 12;
    if (!rec.Has(curveTable, size_t(curveCount) * 12)) return nullptr;
    for (uint16_t i = 0; i < curveCount; ++i) {
        size_t e = curveTable + size_t(i) * 12;
        uint32_t offset = rec.U32(e + 4), length = rec.U32(e + 8);
        if (offset == 0) continue;  // no block: the curve is left out
        size_t start;
        if (!Locate(rec, offset, length, start)) return nullptr;
        AddCurveFromRecord(system->curves, rec.U16(e), rec.Data() + start, length);
    }

    // Groups.
    size_t pos = curveTable + size_t(curveCount) * 12 + (recordKind == 242 ? 8 : 0);
    const std::vector<uint8_t>& perGroup = tmpl.extraData;
    // The extra data is split evenly among the groups: 100 bytes for two groups make chunks of 50,
    // too short for version 2, and the build is refused. With no extra data the size is 0 and the
    // groups get no chunk.
    size_t chunkSize = groupCount && !perGroup.empty() ? perGroup.size() / groupCount : 0;
    uint16_t version = tmpl.sectionKind;
    if (!perGroup.empty() && groupCount && chunkSize < (version >= 2 ? 51u : 20u)) return nullptr;

    std::multimap<int32_t, uint8_t> parentLinks;  // scratch of this build only
    for (uint16_t i = 0; i < groupCount; ++i) {
        if (!rec.Has(pos, kGroupHead)) return nullptr;
        ByteReader head(rec.Data() + pos, kGroupHead);
        pos += kGroupHead;
        const uint8_t* chunk = chunkSize ? perGroup.data() + size_t(i) * chunkSize : nullptr;
        ParticleGroup* g = system->CreateGroup();
        ConfigureGroup(*g, head, chunk, chunkSize, version, distortionShader);
        int8_t parent = static_cast<int8_t>(head.U8(35));
        // Only the ids are noted, as a parent may come later in the record than its child. Zero
        // and negative values mean no parent.
        if (parent > 0) parentLinks.emplace(parent, static_cast<uint8_t>(g->id));

        uint16_t subCount = head.U16(66);
        if (!rec.Has(pos, size_t(subCount) * kSubRecord)) return nullptr;
        size_t table = pos;
        pos += size_t(subCount) * kSubRecord;
        for (uint16_t k = 0; k < subCount; ++k) {
            size_t s = table + size_t(k) * kSubRecord;
            uint16_t code = rec.U16(s);
            int16_t number = rec.I16(s + 2);
            uint32_t length = rec.U32(s + 4), offset = rec.U32(s + 8);
            // Blocks are read through their offsets, but the next group head follows after their
            // lengths, so skipped classes have to be counted too.
            pos += length;
            // The top four bits are the class and the lower twelve the type: 0x2003 is an affector
            // of type 3, 0x1003 an emitter of type 3.
            int cls = code >> 12;
            int32_t type = code & 0x0FFF;
            if (cls != 1 && cls != 2) continue;
            size_t start;
            if (!Locate(rec, offset, length, start)) return nullptr;
            ByteReader block(rec.Data() + start, length);
            bool refused = false;
            if (cls == 2)
                BuildAffectorFromRecord(*g, type, block, number, &refused);
            else
                BuildEmitterFromRecord(*g, type, block, number, &refused);
            if (refused) return nullptr;
        }
    }

    for (const auto& [parent, child] : parentLinks)
        if (ParticleGroup* pg = system->FindGroup(static_cast<uint32_t>(parent))) pg->childGroups.push_back(static_cast<int8_t>(child));
    return system.release();
}

}  // namespace quillon::ParticleTemplateBuilder
