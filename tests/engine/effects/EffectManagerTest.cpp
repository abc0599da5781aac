// Effects between players and map cells: local and server ids, unknown templates, travel, skip,
// the cull box, the map-change keep rules, stage sounds and particle stages, floating texts held
// for an effect, and the clicker's effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/world/Player.h"
#include "engine/effects/EffectManager.h"
#include "engine/effects/GameSoundGroup.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/effects/SoundManager.h"
#include "tests/engine/world/WorldFixture.h"
#include "tests/platform/sound/SoundTestFiles.h"

namespace quillon::test {
namespace {

// One stage of a test template, with defaults for a silent stage without a template id that stays
// for 1000 ms. Tests fill it by position, so the order of the fields matters: the fifth value is
// the anchor, and layerCode comes last although its byte stands before the anchor's in the record.
struct PartSpec {
    uint32_t id = 0;
    uint32_t soundList = 0;
    int8_t kind = 0;
    int8_t mode = 3;
    // In these tests 1 stands for the source end, 2 for the target end and 0 for neither.
    int8_t anchor = 2;
    uint32_t duration = 1000;
    uint32_t speed = 0;
    int8_t positionChoice = 0;
    int8_t layerCode = 0;
};

// Packs the stages as the manager reads them: a 4-byte count, then 52 bytes per stage. Two stages
// give 4 + 104 = 108 bytes, the second starting at byte 56. Bytes not written here stay zero.
std::vector<uint8_t> Blob(const std::vector<PartSpec>& parts) {
    std::vector<uint8_t> b(4 + 52 * parts.size(), 0);
    const auto n = static_cast<uint32_t>(parts.size());
    std::memcpy(b.data(), &n, 4);
    for (size_t i = 0; i < parts.size(); ++i) {
        uint8_t* r = b.data() + 4 + 52 * i;
        const PartSpec& p = parts[i];
        std::memcpy(r, &p.id, 4);
        std::memcpy(r + 4, &p.soundList, 4);
        r[8] = static_cast<uint8_t>(p.kind);
        r[9] = static_cast<uint8_t>(p.mode);
        r[10] = static_cast<uint8_t>(p.layerCode);
        r[11] = static_cast<uint8_t>(p.anchor);
        std::memcpy(r + 12, &p.duration, 4);
        std::memcpy(r + 16, &p.speed, 4);
        // Written to each record, so no test stage differs from another in this field.
        const int16_t noAction = 128;
        std::memcpy(r + 20, &noAction, 2);
        r[25] = static_cast<uint8_t>(p.positionChoice);
    }
    return b;
}

// Packs the cell into one value, x in the high 16 bits and y in the low 16: cell (100, 25) becomes
// 0x00640019. A negative y would overwrite the x half with ones, so y has to be 0 to 65535.
EffectAnchor Cell(int32_t x, int32_t y) { return {3, (x << 16) | y}; }
EffectAnchor PlayerEnd(int32_t id) { return {1, id}; }

// Runs a real effect manager over an empty map, with templates served from memory. A test puts a
// blob under an id before it adds the effect, then moves time with Frame. Sound is opened just by
// the test that needs it.
class EffectManagerTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        ASSERT_TRUE(OpenEmptyMap("effects.map", 200, 200));
        particles = std::make_unique<ParticleSystemManager>();
        effects = std::make_unique<EffectManager>();
        // The returned pointer leads into the vector held by blobs. Map nodes don't move, so
        // adding another template keeps it valid, but replacing the blob under the same id would
        // not.
        effects->SetConfigLookup([this](uint32_t id, const uint8_t** data, uint32_t* length, uint32_t pair[2]) {
            auto it = blobs.find(id);
            if (it == blobs.end()) return false;
            *data = it->second.data();
            *length = static_cast<uint32_t>(it->second.size());
            // The caller may pass no pair. Being listed in singles is what marks a template as
            // single-instance; the number stored there is not read.
            if (pair) pair[0] = singles.count(id) ? 1 : 0;
            return true;
        });
    }
    void TearDown() override {
        // Effects hold particle handles and sounds, so they go while both managers still exist.
        // The sound manager also has to go here: soundList and files are declared after it, so the
        // members' own destruction would free them first.
        effects.reset();
        particles.reset();
        sound.reset();
        WorldFixture::TearDown();
    }
    // Time moves before the update, so the update already sees the new time and a stage can end in
    // the same frame.
    void Frame(uint32_t ms) {
        Advance(ms);
        effects->Update();
    }
    // The cell under the camera, moved by (dx, dy) cells.
    EffectAnchor NearCamera(int32_t dx, int32_t dy) {
        // Cells are 4 units wide and their y runs against the scene's y: a camera at (400, -400)
        // gives cell (100, 100). Staying near the camera keeps cell effects from being culled
        // during a test that is about something else.
        const Vector3 c = CameraPos();
        return Cell(static_cast<int32_t>(c.x / 4) + dx, static_cast<int32_t>(-c.y / 4) + dy);
    }
    // Opens a silent output with one sound list, id 55, whose single entry plays 7.qsd. It has to
    // run before the effect is added, because the first stage starts its sound right then.
    void OpenSound() {
        qxtools::ToneSpec spec;
        // Three seconds outlast the 1100 ms the sound test waits, so a sound that is gone by then
        // was stopped and did not simply run out.
        spec.durationMs = 3000;
        spec.fadeMs = 0;
        files.Tone("7.qsd", spec);
        SoundListGroup g;
        g.key = g.key2 = 3;
        g.count = 1;
        SoundListEntry e;
        e.bytes[1] = 7;
        e.bytes[5] = 1;
        g.entries.push_back(e);
        soundList.groups = {g};
        SoundManager::Options o;
        o.clock = [] { return platform::sys::timeGetTime(); };
        o.soundFolder = files.Folder();
        o.output = platform::sound::OutputType::NOSOUND;
        o.findSoundList = [this](uint32_t id) { return id == 55 ? &soundList : nullptr; };
        sound = std::make_unique<SoundManager>(std::move(o));
        ASSERT_TRUE(sound->IsAvailable());
    }

    std::map<uint32_t, std::vector<uint8_t>> blobs;
    std::map<uint32_t, int> singles;
    std::unique_ptr<ParticleSystemManager> particles;
    std::unique_ptr<EffectManager> effects;
    std::unique_ptr<SoundManager> sound;
    SoundList soundList;
    qxtest::SoundFiles files;
};

// Follows the ids through creation, lookup, wrap and refusal. AddEffect returns the local id, or 0
// when it makes nothing; the fifth argument is the server id.
TEST_F(EffectManagerTest, IdsServerIdsAndUnknownTemplates) {
    blobs[5] = Blob({PartSpec{}});
    const EffectAnchor a = NearCamera(0, 0), b = NearCamera(3, 3);
    const int32_t first = effects->AddEffect(5, a, b, 0, 777, 0, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(effects->AddEffect(5, a, b, 0, 777, 0, 0), first);  // the same server id: the same effect
    EXPECT_EQ(effects->Count(), 1u);
    EXPECT_EQ(effects->FindLocalIdBySvrId(777), first);
    EXPECT_EQ(effects->FindSvrIdByLocalId(static_cast<uint32_t>(first)), 777);
    EXPECT_EQ(effects->FindSvrIdByLocalId(99), -1);

    // Local ids run up to 0x7FFFFFFE, then start again at 1.
    effects->DeleteEffect(static_cast<uint32_t>(first));
    // The value set is the last id given, not the next one, so the first effect gets 0x7FFFFFFE.
    // Id 1 was freed just before, so the wrap can hand it out again.
    effects->SetNextLocalIdForTest(0x7FFFFFFDu);
    EXPECT_EQ(effects->AddEffect(5, a, b, 0, 0, 0, 0), 0x7FFFFFFE);
    // Server id 0 means none: two effects may carry it, while 777 above led back to the existing
    // one.
    EXPECT_EQ(effects->AddEffect(5, a, b, 0, 0, 0, 0), 1);

    // An unknown template and invalid anchors make nothing and leave nothing behind.
    const size_t before = effects->Count();
    EXPECT_EQ(effects->AddEffect(6, a, b, 0, 888, 0, 0), 0);
    EXPECT_EQ(effects->AddEffect(5, a, EffectAnchor{2, 0}, 0, 889, 0, 0), 0);
    EXPECT_EQ(effects->AddEffect(5, a, Cell(5000, 1), 0, 890, 0, 0), 0);  // past the map
    EXPECT_EQ(effects->AddEffect(5, PlayerEnd(42), b, 0, 891, 0, 0), 0);  // no such player
    EXPECT_EQ(effects->Count(), before);
    // A server id left registered by a refused call would make a later request for it find an
    // effect that does not exist.
    for (uint32_t s : {888u, 889u, 890u, 891u}) EXPECT_EQ(effects->FindLocalIdBySvrId(s), -1);
    EXPECT_EQ(scene->GetSceneNode("Effect_3"), nullptr);

    // A blob of the wrong length: an effect without parts that ends at its first update.
    blobs[7] = {1, 0, 0, 0, 9};
    // The count in the blob says one part, which takes 4 + 52 = 56 bytes, but the blob holds 5.
    const int32_t empty = effects->AddEffect(7, a, b, 0, 0, 0, 0);
    EXPECT_GT(empty, 0);
    Frame(10);
    EXPECT_EQ(effects->Find(static_cast<uint32_t>(empty)), nullptr);
}

// Covers two ways a caller steers running effects: a repeated request for a single-instance
// template, and the list of server ids that keeps queue-controlled effects alive.
TEST_F(EffectManagerTest, SingleInstanceEffectsAndTheQueueList) {
    blobs[5] = Blob({PartSpec{0, 0, 0, 3, 2, 500}});
    singles[5] = 1;
    const EffectAnchor a = NearCamera(0, 0), b = NearCamera(2, 0);
    const auto first = static_cast<uint32_t>(effects->AddEffect(5, a, b, 0, 0, 0, 0));
    ASSERT_NE(first, 0u);
    Frame(400);
    // A second request restarts the running one's stage timer and makes nothing new.
    EXPECT_EQ(effects->AddEffect(5, a, b, 0, 0, 0, 0), 0);
    EXPECT_EQ(effects->Count(), 1u);
    Frame(400);
    EXPECT_NE(effects->Find(first), nullptr);  // 800 ms after the start, 400 after the restart
    // Now 600 ms after the restart, past the stage's 500 ms.
    Frame(200);
    EXPECT_EQ(effects->Find(first), nullptr);

    // Queue-controlled effects live while the client's list names them.
    blobs[6] = Blob({PartSpec{0, 0, 0, 3, 2, 100000}});
    // The last argument marks the effect as queue-controlled. The stage lasts 100 s, so the list
    // is the one thing that can end an effect in these few frames.
    const auto listed = static_cast<uint32_t>(effects->AddEffect(6, a, b, 0, 301, 0, 1));
    const auto dropped = static_cast<uint32_t>(effects->AddEffect(6, a, b, 0, 302, 0, 1));
    const auto free = static_cast<uint32_t>(effects->AddEffect(6, a, b, 0, 303, 0, 0));
    const int32_t queue[1] = {301};
    effects->DeleteEffectExceptInQueue(1, queue);
    Frame(10);
    EXPECT_NE(effects->Find(listed), nullptr);
    EXPECT_EQ(effects->Find(dropped), nullptr);
    // Its server id 303 is not in the list either, but it was added without the queue flag, so the
    // list has no say over it.
    EXPECT_NE(effects->Find(free), nullptr);
    effects->DeleteEffectExceptInQueue(0, queue);  // an empty list changes nothing
    Frame(10);
    EXPECT_NE(effects->Find(listed), nullptr);
}

// Stages of 500 ms each, so that both a change by time and a jump by request can be told apart by
// the stage number.
TEST_F(EffectManagerTest, TimedStagesAdvanceAndASkipJumps) {
    blobs[5] = Blob({PartSpec{0, 0, 0, 3, 2, 500}, PartSpec{0, 0, 0, 3, 2, 500}, PartSpec{0, 0, 0, 3, 2, 500}});
    const auto id = static_cast<uint32_t>(effects->AddEffect(5, NearCamera(0, 0), NearCamera(2, 0), 0, 0, 0, 0));
    ASSERT_NE(id, 0u);
    Frame(400);
    EXPECT_EQ(effects->Find(id)->stage, 0);
    Frame(200);
    EXPECT_EQ(effects->Find(id)->stage, 1);
    // Skip to stage 0: the last stage at the next update.
    effects->SkipEffect(id, 0, 0, 0);
    // The request is just noted; the stage changes in Update.
    EXPECT_EQ(effects->Find(id)->stage, 1);
    Frame(10);
    // Stage 1 has run far less than its 500 ms, so the move to stage 2 can come from the skip
    // alone.
    EXPECT_EQ(effects->Find(id)->stage, 2);
    Frame(600);
    EXPECT_EQ(effects->Find(id), nullptr);  // past the last stage
}

// Checks the travel stage inside a running effect first, then the static Move rule with plain
// numbers.
TEST_F(EffectManagerTest, TravelCoversSpeedTimesTimeAndArrives) {
    PartSpec travel{0, 0, 0, 2, 0, 0, 0, 1};  // from the source, position choice 1
    blobs[5] = Blob({travel, PartSpec{0, 0, 0, 3, 2, 100000}});
    // The ends are 100 cells, so 400 units, apart along x. That makes the expected distances
    // simple and leaves room for one step that does not arrive.
    const EffectAnchor from = NearCamera(10, 10), to = NearCamera(110, 10);
    // 10 000 * 0.04 = 400 pixels per second.
    const auto id = static_cast<uint32_t>(effects->AddEffect(5, from, to, 0, 0, 10000.0f, 0));
    ASSERT_NE(id, 0u) << CameraPos().x << " " << CameraPos().y;
    EffectInstance* e = effects->Find(id);
    ASSERT_TRUE(e);
    const float startX = e->position.x;
    Frame(100);
    // 400 pixels per second for 100 ms. The part's own speed is 0 here, so the speed comes from
    // the AddEffect call.
    EXPECT_NEAR(e->position.x - startX, 40.0f, 0.01f);
    EXPECT_EQ(e->stage, 0);
    Frame(1000);  // 400 more pixels would pass the target: arrived
    EXPECT_EQ(e->stage, 1);

    // Speed 0 arrives at once; the travel rule itself.
    Vector3 p(0, 0, 0);
    EXPECT_TRUE(EffectInstance::Move(p, Vector3(100, 0, 0), 0.0f, 50));
    // This also needs the call before to have left p at the origin: from x = 100 the target would
    // be 93 pixels away, and a step covers just 20.
    EXPECT_TRUE(EffectInstance::Move(p, Vector3(7, 0, 0), 400.0f, 50));  // within 8 pixels
    p = Vector3(0, 0, 0);
    EXPECT_FALSE(EffectInstance::Move(p, Vector3(100, 0, 0), 400.0f, 50));
    // 400 pixels per second for 50 ms is 20 pixels.
    EXPECT_FLOAT_EQ(p.x, 20.0f);
    // From x = 20 the target is 10 pixels off, outside the 8-pixel reach, so arrival comes from
    // the 40-pixel step going past it.
    EXPECT_TRUE(EffectInstance::Move(p, Vector3(30, 0, 0), 400.0f, 100));  // passes the target
}

// Three effects that differ in one thing at a time: culled and kept share their cells but not the
// size of the server id, while near has a small id like culled but stands 40 pixels from the
// camera.
TEST_F(EffectManagerTest, CellEffectsEndOutsideTheCameraBoxBelowTheServerIdLimit) {
    blobs[5] = Blob({PartSpec{0, 0, 0, 3, 0, 100000}});  // anchored at neither end
    const EffectAnchor far1 = NearCamera(250, 0), far2 = NearCamera(251, 0);  // 1000 pixels away
    const auto culled = static_cast<uint32_t>(effects->AddEffect(5, far1, far2, 0, 5, 0, 0));
    const auto kept = static_cast<uint32_t>(effects->AddEffect(5, far1, far2, 0, 10000000, 0, 0));
    const auto near = static_cast<uint32_t>(effects->AddEffect(5, NearCamera(10, 0), NearCamera(12, 0), 0, 6, 0, 0));
    ASSERT_TRUE(culled && kept && near);
    // Culling happens in Update; the three were created alike, whatever their distance.
    Frame(10);
    EXPECT_EQ(effects->Find(culled), nullptr);
    EXPECT_NE(effects->Find(kept), nullptr);
    EXPECT_NE(effects->Find(near), nullptr);
}

// Two clearing calls of different strictness run in turn on the same effects. Both cells lie by
// the camera and the stage lasts 100 s, so neither distance nor time can end an effect first.
TEST_F(EffectManagerTest, MapChangesKeepPlayerAnchoredEffects) {
    ASSERT_TRUE(AddPlayer(11, 100, -100));
    ASSERT_TRUE(AddPlayer(12, 140, -100));
    blobs[5] = Blob({PartSpec{0, 0, 0, 3, 2, 100000}});
    const auto onPlayer = static_cast<uint32_t>(effects->AddEffect(5, PlayerEnd(11), PlayerEnd(12), 0, 0, 0, 0));
    const auto onCell = static_cast<uint32_t>(effects->AddEffect(5, NearCamera(0, 0), NearCamera(1, 1), 0, 0, 0, 0));
    ASSERT_TRUE(onPlayer && onCell);
    effects->ClearOnMapChange();
    EXPECT_NE(effects->Find(onPlayer), nullptr);
    EXPECT_EQ(effects->Find(onCell), nullptr);
    // Clearing the map's scene keeps only effects between the own avatar and itself.
    effects->ClearMapEffects();
    // The remaining effect runs between two different players, 11 and 12, so the stricter rule
    // drops it too.
    EXPECT_EQ(effects->Count(), 0u);
}

// A stage anchored at a player hands its sprite to that player's draw list, and has to take it
// back when the stage or the effect ends.
TEST_F(EffectManagerTest, PlayerStagesDrawTheirSpriteWithThePlayer) {
    Player* caster = AddPlayer(11, 100, -100);
    ASSERT_TRUE(caster && caster->GetSprite());
    PartSpec over{0, 0, 0, 3, 1, 300};
    over.layerCode = 2;  // render group 16, the player's over list
    blobs[5] = Blob({over, PartSpec{0, 0, 0, 3, 0, 300}});
    const auto id = static_cast<uint32_t>(effects->AddEffect(5, PlayerEnd(11), NearCamera(3, 3), 0, 0, 0, 0));
    ASSERT_NE(id, 0u);
    Frame(10);
    const auto& list = caster->GetSprite()->GetOverList();
    ASSERT_EQ(list.size(), 1u);
    // The list holds the effect's own sprite as a plain pointer, not a copy. If it stayed listed
    // after the effect was gone, the player would draw freed memory.
    EXPECT_EQ(list.front(), effects->Find(id)->sprite.get());
    Frame(300);  // the next stage has no player list: the sprite leaves the player
    EXPECT_TRUE(caster->GetSprite()->GetOverList().empty());
    effects->DeleteEffect(id);
    EXPECT_TRUE(caster->GetSprite()->GetOverList().empty());
}

// The sound is registered under a key made from the effect's local id and the sound number 7, so
// two effects with the same sound do not share an entry.
TEST_F(EffectManagerTest, StageSoundsPlayUnderTheEffectsKey) {
    OpenSound();
    blobs[5] = Blob({PartSpec{0, 55, 0, 3, 2, 300}, PartSpec{0, 0, 0, 3, 2, 300}});
    const auto id = static_cast<uint32_t>(effects->AddEffect(5, NearCamera(0, 0), NearCamera(1, 0), 0, 0, 0, 0));
    ASSERT_NE(id, 0u);
    // A reference to the live table, so the count at the end sees what Update removed.
    const auto& registered = sound->Game()->Registered();
    EXPECT_EQ(registered.count(EffectSoundKey(id, 7)), 1u);
    effects->DeleteEffect(id);
    // Deleting the effect fades its sound out.
    Advance(1100);
    // The entry leaves the table in this update, once the fade is over, and not at the moment of
    // deletion.
    sound->Update(0, 0);
    EXPECT_EQ(registered.count(EffectSoundKey(id, 7)), 0u);
}

// A stage of kind 10 asks the particle manager for a system by the part's id and keeps the handle
// in the effect.
TEST_F(EffectManagerTest, ParticleStagesRequestWorldSystemsAndReleaseThem) {
    blobs[5] = Blob({PartSpec{1001, 0, 10, 3, 2, 300}, PartSpec{0, 0, 0, 3, 2, 300}});
    const auto id = static_cast<uint32_t>(effects->AddEffect(5, NearCamera(0, 0), NearCamera(1, 0), 0, 0, 0, 0));
    EffectInstance* e = effects->Find(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->attachedKind, 1);
    // Copied now, because the next stage clears the effect's attachment and the old handle is
    // still needed to ask the manager about it.
    const uint32_t system = e->attachedHandle;
    EXPECT_TRUE(particles->IsPending(system));
    Frame(400);  // the next stage releases the system
    EXPECT_EQ(e->attachedKind, 0);
    EXPECT_FALSE(particles->IsPending(system));
}

// The text arrives under server id 4242 before that effect exists. Creating the effect takes the
// text over, and it is held through the stage at the source.
TEST_F(EffectManagerTest, FloatingTextsWaitForTheirEffect) {
    ASSERT_TRUE(AddPlayer(11, 100, -100));
    blobs[5] = Blob({PartSpec{0, 0, 0, 3, 1, 300}, PartSpec{0, 0, 0, 3, 2, 300}});
    PendingFlyChar text;
    text.playerId = 11;
    text.text = "123";
    effects->AddFlyCharacter(4242, text);
    const auto id = static_cast<uint32_t>(effects->AddEffect(5, PlayerEnd(11), PlayerEnd(11), 0, 4242, 0, 0));
    EffectInstance* e = effects->Find(id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->flyChars.size(), 1u);
    // 400 ms passes the first stage's 300 ms. The second stage is then running, so e is still
    // valid for the check below.
    Frame(400);  // the stage anchored at the target releases them
    EXPECT_TRUE(e->flyChars.empty());
}

}  // namespace
}  // namespace quillon::test
