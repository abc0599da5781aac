// Players' positional sounds on the silent sound output: the action sound of the look's sound
// list (looping while walking, once for a stand, stopped by a silent entry), the sound following
// the walking player, the stop when the player leaves, and the listener following the camera.
#include <cmath>
#include <memory>

#include "engine/effects/GameSoundGroup.h"
#include "engine/effects/SoundManager.h"
#include "engine/world/Player.h"
#include "platform/system/Clock.h"
#include "tests/engine/world/WorldFixture.h"
#include "tests/platform/sound/SoundTestFiles.h"

namespace quillon::test {
namespace {

namespace snd = platform::sound;

// A list group for one action: its first entry names the sound; `play` 0 keeps it silent.
SoundListGroup Group(uint8_t action, uint32_t number, uint8_t play) {
    SoundListGroup g;
    g.key = g.key2 = action;
    g.count = 1;
    SoundListEntry e;
    e.bytes[0] = 200;
    e.bytes[1] = static_cast<uint8_t>(number);
    e.bytes[5] = play;
    g.entries.push_back(e);
    return g;
}

class PlayerSoundTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        qxtools::ToneSpec spec;
        spec.durationMs = 3000;
        spec.fadeMs = 0;
        for (const char* f : {"7.qsd", "8.qsd", "9.qsd"}) files_.Tone(f, spec);
        // Pictures without a list of their own name list 0 (the fixture has no pictures).
        list_.groups = {Group(5, 7, 1), Group(3, 8, 1), Group(1, 9, 0)};
        SoundManager::Options o;
        o.clock = [] { return platform::sys::timeGetTime(); };
        o.soundFolder = files_.Folder();
        o.output = snd::OutputType::NOSOUND;
        o.findSoundList = [this](uint32_t id) { return id == 0 ? &list_ : nullptr; };
        sound_ = std::make_unique<SoundManager>(std::move(o));
        ASSERT_TRUE(sound_->IsAvailable());
    }
    void TearDown() override {
        WorldFixture::TearDown();
        sound_.reset();
    }
    SoundChannel* At(const SoundKey& key) {
        auto& r = sound_->Game()->Registered();
        auto it = r.find(key);
        return it == r.end() ? nullptr : it->second;
    }
    bool Looping(SoundChannel* ch) {
        snd::Mode mode = 0;
        ch->channel.getMode(&mode);
        return (mode & snd::MODE_LOOP_NORMAL) != 0;
    }
    snd::Vector Where(SoundChannel* ch) {
        snd::Vector at;
        ch->channel.get3DAttributes(&at, nullptr);
        return at;
    }
    void Run(uint32_t ms, uint32_t step = 20) {
        for (uint32_t t = 0; t < ms; t += step) {
            Advance(step);
            players->Update();
        }
    }
    PlayerOperation Op(float fx, float fy, float tx, float ty, int32_t action) {
        PlayerOperation op;
        op.actionKind = action;
        op.direction = 3;
        op.from = Vector3(fx, fy, 0);
        op.to = Vector3(tx, ty, 0);
        op.start = Now();
        op.speed = 0.1f;
        return op;
    }

    qxtest::SoundFiles files_;
    SoundList list_;
    std::unique_ptr<SoundManager> sound_;
};

TEST_F(PlayerSoundTest, ActionSoundsFollowThePlayerAndStopWhenItLeaves) {
    Player* p = AddPlayer(4, 102, -102);
    ASSERT_NE(p, nullptr);
    // Standing: sound 8 once, at the player (4-pixel units).
    SoundChannel* stand = At(PlayerSoundKey(4, 8));
    ASSERT_NE(stand, nullptr);
    EXPECT_FALSE(Looping(stand));
    EXPECT_EQ(Where(stand).x, 25.0f);

    // Walking: sound 7 loops and moves with the player; the stand sound gives way.
    p->ExecuteOperation(Op(102, -102, 202, -102, 5), 0);
    EXPECT_EQ(At(PlayerSoundKey(4, 8)), nullptr);
    SoundChannel* walk = At(PlayerSoundKey(4, 7));
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(Looping(walk));
    Run(500);
    EXPECT_EQ(Where(walk).x, std::floor(p->currentPos.x / 4.0f));
    EXPECT_GT(Where(walk).x, 25.0f);

    // An action whose entry is silent stops the player's sound.
    p->ExecuteOperation(Op(p->currentPos.x, p->currentPos.y, p->currentPos.x, p->currentPos.y, 1), 0);
    EXPECT_TRUE(sound_->Game()->Registered().empty());

    // Gone from the scene: its sound goes with it.
    p->ExecuteOperation(Op(p->currentPos.x, p->currentPos.y, p->currentPos.x + 100, p->currentPos.y, 5), 0);
    ASSERT_NE(At(PlayerSoundKey(4, 7)), nullptr);
    EXPECT_TRUE(players->DeletePlayer(4, 0));
    EXPECT_TRUE(sound_->Game()->Registered().empty());
}

TEST_F(PlayerSoundTest, TheListenerFollowsTheTrackedPlayer) {
    MapContent map;
    map.width = 1000;
    map.height = 1000;
    ASSERT_TRUE(maps->ChangeMap(WriteMap("big.map", map), 0, 0));
    Player* p = AddPlayer(6, 1500, -1200);
    ASSERT_NE(p, nullptr);
    players->SetCameraTrack(1, 6);
    Run(20);
    // At the camera point, in 4-pixel units.
    ASSERT_NEAR(CameraPos().x, 1500.0f, 0.5f);
    EXPECT_EQ(sound_->ListenerPosition().x, std::floor(CameraPos().x / 4.0f));
    EXPECT_EQ(sound_->ListenerPosition().y, std::floor(CameraPos().y / 4.0f));
    // The player walks on: the listener goes with it, frame by frame.
    PlayerOperation walk = Op(1500, -1200, 1600, -1200, 5);
    p->ExecuteOperation(walk, 0);
    Run(500);
    EXPECT_EQ(sound_->ListenerPosition().x, std::floor(CameraPos().x / 4.0f));
    EXPECT_GT(sound_->ListenerPosition().x, 380.0f);
}

}  // namespace
}  // namespace quillon::test
