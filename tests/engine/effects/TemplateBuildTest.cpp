/*
 * Writes template records with the record writer, has the loader and manager build systems from
 * them, and compares the resulting groups, emitters, affectors and curves with the bytes put in.
 * Out-of-range settings are corrected or replaced by defaults and unknown kinds are skipped,
 * whereas offsets or lengths that leave the record refuse the whole build. Groups are numbered
 * from 1 in template order, which is why the lookups use at(1). The last test goes further and
 * runs a system loaded from a seed file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/effects/EmitterKinds.h"
#include "engine/effects/ParticleAffector.h"
#include "engine/effects/ParticleGroup.h"
#include "engine/effects/ParticleSystem.h"
#include "tests/engine/effects/EffectsRig.h"

using namespace quillon;
using namespace quillon::test;

TEST(TemplateBuildTest, GroupHeadsBecomeGroupSettings) {
    struct Case {
        // Each case changes a default head through set, and check then sees the group built from
        // it. Only the fields a case names differ from the defaults.
        const char* name;
        std::function<void(pw::GroupHead&)> set;
        std::function<void(const ParticleGroup&)> check;
    };
    // Blend codes are translated rather than copied: 0 and 1 change places, 2 stays, and an
    // unknown code such as 9 ends as 1. Likewise a quota of 70000 is held to 5000.
    const Case cases[] = {
        {"quota above 5000", [](auto& h) { h.quota = 70000; }, [](auto& g) { EXPECT_EQ(g.quota, 5000u); }},
        {"blend code 0", [](auto& h) { h.blendCode = 0; }, [](auto& g) { EXPECT_EQ(g.blendMode, 1); }},
        {"blend code 1", [](auto& h) { h.blendCode = 1; }, [](auto& g) { EXPECT_EQ(g.blendMode, 0); }},
        {"blend code 2", [](auto& h) { h.blendCode = 2; }, [](auto& g) { EXPECT_EQ(g.blendMode, 2); }},
        {"blend code 9", [](auto& h) { h.blendCode = 9; }, [](auto& g) { EXPECT_EQ(g.blendMode, 1); }},
        {"stage ops all zero",
         [](auto&) {},
         [](auto& g) {
             // A head without any stage operation gets 4, 2, 0 for both triples.
             const uint8_t want[6] = {4, 2, 0, 4, 2, 0};
             for (int i = 0; i < 6; ++i) EXPECT_EQ(g.stageOps[i], want[i]);
         }},
        {"stage ops given",
         [](auto& h) { h.stageOps[0] = 4, h.stageOps[1] = 2; },
         [](auto& g) {
             // One non-zero operation is enough to switch the defaults off: the second triple
             // stays 0, 0, 0 as written.
             const uint8_t want[6] = {4, 2, 0, 0, 0, 0};
             for (int i = 0; i < 6; ++i) EXPECT_EQ(g.stageOps[i], want[i]);
         }},
        {"orientation along -z",
         [](auto& h) { h.orientation[0] = 0, h.orientation[1] = 0, h.orientation[2] = -5; },
         [](auto& g) { EXPECT_EQ(g.orientation, Quaternion::IDENTITY); }},
        {"orientation zero",
         [](auto& h) { h.orientation[2] = 0; },
         [](auto& g) { EXPECT_EQ(g.orientation, Quaternion::IDENTITY); }},
        {"orientation along x",
         [](auto& h) { h.orientation[0] = 2, h.orientation[2] = 0; },
         [](auto& g) {
             // The orientation is the turn that carries +Z onto the given direction. Its length
             // does not matter: (2, 0, 0) sends +Z to (1, 0, 0). A zero direction and one along -Z
             // both give the identity instead.
             Vector3 v = g.orientation.Rotate(Vector3(0, 0, 1));
             EXPECT_NEAR(v.x, 1, 1e-5);
             EXPECT_NEAR(v.z, 0, 1e-5);
         }},
        {"frame mode 0 turns the texture",
         [](auto& h) { h.frameMode = 0; },
         [](auto& g) { EXPECT_EQ(g.frameMode, 0); EXPECT_EQ(g.rotateTexture, 1); }},
        {"frame mode 12 becomes 0",
         [](auto& h) { h.frameMode = 12; },
         [](auto& g) { EXPECT_EQ(g.frameMode, 0); EXPECT_EQ(g.rotateTexture, 1); }},
        {"frame mode 3 with a 4 x 2 grid",
         [](auto& h) { h.frameMode = 3, h.columns = 4, h.rows = 2; },
         [](auto& g) { EXPECT_EQ(g.frameMode, 3); EXPECT_EQ(g.frameCount, 8); EXPECT_EQ(g.rotateTexture, 0); }},
        {"layer 5 kept", [](auto& h) { h.layer = 5; }, [](auto& g) { EXPECT_EQ(g.layer, 5); }},
        {"facing 5 sets the facing flag",
         [](auto& h) { h.facingMode = 5; },
         [](auto& g) { EXPECT_EQ(g.facingMode, 5); EXPECT_EQ(g.facingFlag, 1); }},
        {"transform mode 9 becomes 0", [](auto& h) { h.transformMode = 9; }, [](auto& g) { EXPECT_EQ(g.transformMode, 0); }},
        {"3 quads become 2", [](auto& h) { h.quadsPerParticle = 3; }, [](auto& g) { EXPECT_EQ(g.quadsPerParticle, 2); }},
        {"direction normalised",
         [](auto& h) { h.direction[0] = 3, h.direction[2] = 4; },
         [](auto& g) { EXPECT_NEAR(g.direction.x, 0.6f, 1e-6); EXPECT_NEAR(g.direction.z, 0.8f, 1e-6); }},
        {"texture id widened with its sign", [](auto& h) { h.textureId = -2; },
         [](auto& g) { EXPECT_EQ(g.textureId, 0xFFFE); }},
    };
    for (const Case& c : cases) {
        // The template id is 7 in all cases, so each needs its own rig to have its record read
        // afresh.
        EffectsRig rig;
        pw::GroupHead h;
        c.set(h);
        auto s = rig.Build(OneGroup(7, h, {}));
        ASSERT_TRUE(s) << c.name;
        ASSERT_EQ(s->groups.size(), 1u) << c.name;
        SCOPED_TRACE(c.name);
        c.check(*s->groups.at(1));
    }
}

TEST(TemplateBuildTest, ChildGroupsFollowTemplateOrderAndStrangeSubRecordsAreSkipped) {
    EffectsRig rig;
    pw::Template t = OneGroup(8, pw::GroupHead{}, {});
    pw::Group child;
    child.head.parent = 1;
    pw::SubRecord skipped = pw::Affector(5, pw::Bytes(24, 0));
    // The block is a well-formed affector; only this code makes it unrecognisable. The emitter
    // after it must still be read, so skipping has to move on by one sub-record, not end the
    // group.
    skipped.code = 0x3005;
    child.subs = {skipped, pw::Emitter(2, RateHeader(10), Floats({1, 2, 3}))};
    t.groups.push_back(child);
    t.groups.push_back(child);
    pw::Group orphan;
    orphan.head.parent = 9;  // names no group
    t.groups.push_back(orphan);
    auto s = rig.Build(t);
    ASSERT_TRUE(s);
    // The orphan is built as group 4 but appears in no child list of group 1.
    ASSERT_EQ(s->groups.size(), 4u);
    EXPECT_EQ(s->groups.at(1)->childGroups, (std::vector<int8_t>{2, 3}));
    ASSERT_EQ(s->groups.at(2)->emitters.size(), 1u);
    EXPECT_EQ(s->groups.at(2)->emitters[0]->typeId, 2);
    EXPECT_TRUE(s->groups.at(2)->affectors.empty());
    // The cast relies on type 2 being a PointEmitter; the last of the three tail floats is its z.
    EXPECT_FLOAT_EQ(static_cast<PointEmitter*>(s->groups.at(2)->emitters[0].get())->point.z, 3.0f);
}

TEST(TemplateBuildTest, EmitterHeaderAndNamesAreRead) {
    EffectsRig rig;
    pw::EmitterHeader h = RateHeader(40);
    h.direction[0] = 0, h.direction[1] = 0, h.direction[2] = 2;
    h.spreadDegrees = 90;
    h.colourA = 0x80FF0000;
    h.lifeMin = 500;
    h.lifeMax = 0;
    h.sizeMin = 2;
    h.sizeMax = 3;
    h.rotationMin = 350;
    h.rotationMax = 10;
    h.flatten = 7;
    // The last argument is the numeric name, stored by the emitter as the text "-12".
    auto s = rig.Build(OneGroup(9, pw::GroupHead{}, {pw::Emitter(2, h, Floats({0, 0, 0}), -12)}));
    ASSERT_TRUE(s);
    const ParticleEmitter& e = *s->groups.at(1)->emitters.at(0);
    EXPECT_EQ(e.name, "-12");
    EXPECT_FLOAT_EQ(e.direction.z, 1.0f);
    // 90 degrees in the record become pi / 2 radians in the emitter.
    EXPECT_NEAR(e.spreadAngle, 1.5707964f, 1e-6);
    EXPECT_FLOAT_EQ(e.colourA.r, 1.0f);
    EXPECT_NEAR(e.colourA.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(e.rate, 40u);
    // The minimum stays 350 although the maximum is 10: the pair is not put in ascending order.
    EXPECT_EQ(e.rotationMin, 350);
    EXPECT_FLOAT_EQ(e.sizeMin, 2);
    // Any non-zero byte counts as set, so 7 is stored as 1.
    EXPECT_EQ(e.flatten, 1);
}

TEST(TemplateBuildTest, ExtensionChunksByVersion) {
    pw::ChunkSpec c;
    c.renderKind = 1;
    c.meshId = 3;
    c.spinDelay = 250;
    c.distortion = 1;
    c.worldSpace = 4;
    c.meshScale[0] = 2;
    struct Case {
        uint16_t version;
        size_t chunkBytes;
        bool built;
        uint16_t spinDelay;
        int32_t renderMode;
        float scaleX;
    };
    // A version 1 chunk is complete at 20 bytes and a version 3 chunk at 51; one byte less refuses
    // each. Fields beyond the version 1 part then keep their defaults, hence scale 1 and spin
    // delay 0 in the first case.
    const Case cases[] = {
        {1, 20, true, 0, 0, 1.0f},    // version 1: no spin delay, no distortion, default mesh scale
        {3, 51, true, 250, 2, 2.0f},  // distortion asked without a shader: not drawn
        {2, 51, true, 250, 2, 2.0f},
        {3, 50, false, 0, 0, 0},      // a chunk too short for its version refuses the record
        {1, 19, false, 0, 0, 0},
    };
    for (const Case& k : cases) {
        EffectsRig rig;
        pw::Template t = OneGroup(10, pw::GroupHead{}, {});
        t.extension = true;
        t.version = k.version;
        pw::Bytes chunk = c.Write();
        // The same full chunk is set to the case's length, so only the length and the version
        // differ between cases.
        chunk.resize(k.chunkBytes);
        t.chunks = {chunk};
        auto s = rig.Build(t);
        ASSERT_EQ(static_cast<bool>(s), k.built) << k.version << "/" << k.chunkBytes;
        // A refused build has no groups to look at; the refusal itself was checked just above.
        if (!s) continue;
        const ParticleGroup& g = *s->groups.at(1);
        EXPECT_EQ(g.renderKind, 1);
        EXPECT_EQ(g.meshId, 3);
        // A mesh group derives its texture id from the mesh id: 3 * 256 = 768.
        EXPECT_EQ(g.textureId, 3 * 256);
        // The record holds 4, and the group reduces it to a flag of 1.
        EXPECT_EQ(g.worldSpace, 1);
        EXPECT_EQ(g.spinDelay, k.spinDelay);
        EXPECT_EQ(g.renderMode, k.renderMode);
        EXPECT_FLOAT_EQ(g.meshScale.x, k.scaleX);
        EXPECT_EQ(g.meshOrientation, Quaternion::IDENTITY);
    }
}

TEST(TemplateBuildTest, OffsetsAndLengthsOutsideTheRecordRefuseIt) {
    struct Case {
        const char* name;
        std::function<void(pw::Template&)> spoil;
    };
    // The spoilers count on the template below: sub-record 0 is the emitter, 1 the affector, and
    // curve 0 exists. The emitter header takes 96 bytes, so 90 cuts into it and 96 + 8 leaves two
    // of the nine tail floats.
    const Case cases[] = {
        {"sub-record offset past the end", [](pw::Template& t) { t.groups[0].subs[0].offsetOverride = 100000; }},
        {"sub-record length past the end", [](pw::Template& t) { t.groups[0].subs[0].lengthOverride = 100000; }},
        {"emitter block shorter than its header", [](pw::Template& t) { t.groups[0].subs[0].block.resize(90); }},
        {"emitter tail shorter than its kind", [](pw::Template& t) { t.groups[0].subs[0].block.resize(96 + 8); }},
        {"affector block shorter than its kind", [](pw::Template& t) { t.groups[0].subs[1].block.resize(30); }},
        {"curve block past the end", [](pw::Template& t) { t.curves[0].offsetOverride = 100000; }},
    };
    for (const Case& c : cases) {
        EffectsRig rig;
        pw::Template t = OneGroup(
            11, pw::GroupHead{},
            {pw::Emitter(4, RateHeader(10), Floats({0, 0, 0, 1, 1, 1, 0, 0, 1})),
             pw::Affector(1, [] {
                 // 27 bytes come before the window, so the case that resizes the block to 30
                 // leaves only 3 bytes of it.
                 pw::Bytes b(27, 0);
                 pw::Bytes w = Window(0, 0);
                 b.insert(b.end(), w.begin(), w.end());
                 return b;
             }())},
            {pw::ConstantCurve(1, 1)});
        {
            // The unspoiled template must build first, which shows that the later refusal comes
            // from the one change. The scope releases this system before the next build.
            auto good = rig.Build(t);
            ASSERT_TRUE(good) << c.name;
        }
        // A new id keeps the spoiled record apart from the good one, and the use count of 12 then
        // speaks for the refused build alone.
        t.id = 12;
        c.spoil(t);
        EXPECT_FALSE(rig.Build(t)) << c.name;
        EXPECT_EQ(rig.loader.UseCount(12), 0) << c.name;  // a refused build takes no use
    }
}

TEST(TemplateBuildTest, UnknownKindsAreSkippedAndOldRecordsBuild) {
    EffectsRig rig;
    // Emitter type 15 and affector type 16 have no class to build. The valid emitter comes last to
    // show that reading goes on past both.
    pw::Template t = OneGroup(13, pw::GroupHead{},
                              {pw::Emitter(15, RateHeader(1), {}), pw::Affector(16, pw::Bytes(8, 0)),
                               pw::Emitter(2, RateHeader(1), Floats({0, 0, 0}))});
    t.kind = 241;
    auto s = rig.Build(t);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->groups.at(1)->emitters.size(), 1u);
    EXPECT_TRUE(s->groups.at(1)->affectors.empty());
    // The living system holds one use of its template.
    EXPECT_EQ(rig.loader.UseCount(13), 1);
    // A record of kind 241 builds like the others, and the system reports kind 1.
    EXPECT_EQ(s->kind, 1u);
    EXPECT_EQ(s->templateId, 13u);
}

TEST(TemplateBuildTest, TheFuzzSeedWithEveryKindBuildsAndRuns) {
    // The seed is a bare record; a one-entry file carries it to the loader.
    std::string seed = std::string(::qx::test::SourceDir()) + "/tests/engine/effects/fuzz/seeds/every_kind";
    std::ifstream in(seed, std::ios::binary);
    // Stops here when the seed cannot be opened, rather than loading an empty record.
    ASSERT_TRUE(in) << seed;
    // The extra parentheses keep this from being parsed as a function declaration.
    pw::Bytes rec((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pw::Out file;
    file.U16(19);
    file.U16(1);
    file.U32(0);
    file.U32(1);
    file.U32(1);
    // The fields so far take 16 bytes; zeros fill the header up to byte 104, where the directory
    // starts.
    file.Zeros(104 - file.Size());
    file.U32(1);
    // Record offsets count from 1: a 104-byte header and one 12-byte directory entry put the
    // record at 117.
    file.U32(104 + 12 + 1);
    file.U32(static_cast<uint32_t>(rec.size()));
    file.Append(rec);
    EffectsRig rig;
    ASSERT_TRUE(pw::SaveFile(rig.dir + "/seed.pte", file.b));
    rig.loader.AddDefinitionFile(6, rig.dir + "/seed.pte");
    uint32_t id = rig.manager.RequestSystem(1, 1);
    // The request only queues the load; the steps read the record and CollectResults makes the
    // system live, so the lookup must come after both.
    for (int i = 0; i < 4; ++i) rig.loader.Step();
    rig.loader.CollectResults();
    ParticleSystem* s = rig.manager.FindLiveSystem(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->curves.size(), 11u);
    // Types 2 to 14 without 7, the death burst, make 12; that one sits in child group 2, where it
    // becomes the burst template.
    EXPECT_EQ(s->groups.at(1)->emitters.size(), 12u);
    EXPECT_TRUE(s->groups.at(2)->deathBurstTemplate);
    EXPECT_EQ(s->groups.at(1)->affectors.size(), 15u);
    rig.manager.Update();
    // Each advance of 60 ms exceeds the 50 ms step interval, so every one of them steps the
    // system.
    for (int i = 0; i < 10; ++i) rig.Advance(60);
    EXPECT_GT(s->groups.at(1)->LiveCount(), 0u);
}
