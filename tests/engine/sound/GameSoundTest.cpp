// Positional game sounds: keys, the pool of 25 channels, the 20-key limit, fades on the clock,
// positions and the listener in 4-pixel units.
#include "tests/engine/sound/SoundManagerFixture.h"

namespace {

using namespace quillon;
using qxtest::SoundManagerTest;
namespace snd = platform::sound;

class GameSoundTest : public SoundManagerTest {
protected:
    void SetUp() override {
        SoundManagerTest::SetUp();
        step_ = Tone("step.wav", 2000);
        shot_ = Tone("shot.wav", 150);
    }
    SoundChannel* At(const SoundKey& key) {
        auto& r = manager_->Game()->Registered();
        auto it = r.find(key);
        return it == r.end() ? nullptr : it->second;
    }
    std::string step_, shot_;
};

TEST_F(GameSoundTest, PlacesSoundsAndTheListenerInFourPixelUnits) {
    const SoundKey actor{16, 7, 3}, effect{128, 7, 3};
    ASSERT_TRUE(manager_->PlayGameSound(step_, actor, 10.0f, 21.0f, false, false));
    ASSERT_TRUE(manager_->PlayGameSound(step_, effect, -1.0f, 3.9f, false, false));
    struct Case {
        SoundKey key;
        snd::Vector at;
        float min;
    } cases[] = {{actor, {2, 5, 0}, 1.0f}, {effect, {-1, 0, 0}, 3.0f}};
    for (const auto& c : cases) {
        SoundChannel* ch = At(c.key);
        ASSERT_NE(ch, nullptr);
        snd::Vector at;
        float mn = 0, mx = 0;
        ch->channel.get3DAttributes(&at, nullptr);
        ch->channel.get3DMinMaxDistance(&mn, &mx);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
        EXPECT_EQ(mn, c.min);
        EXPECT_EQ(mx, 17.0f);
    }
    manager_->SetGameSoundPosition(actor, 41.0f, -7.0f);
    snd::Vector at;
    At(actor)->channel.get3DAttributes(&at, nullptr);
    EXPECT_EQ(at.x, 10.0f);
    EXPECT_EQ(at.y, -2.0f);
    Frame(16, 103.0f, -5.0f);
    EXPECT_EQ(manager_->ListenerPosition().x, 25.0f);
    EXPECT_EQ(manager_->ListenerPosition().y, -2.0f);
    // The listener at the sound: full gain; 8 units off with min 1: 1/8 (no direction: spread 360).
    Frame(0, 40.0f, -8.0f);
    float l = 0, r = 0;
    At(actor)->channel.getAudibility(&l, &r);
    EXPECT_FLOAT_EQ(l, 1.0f);
    Frame(0, 72.0f, -8.0f);
    At(actor)->channel.getAudibility(&l, &r);
    EXPECT_FLOAT_EQ(l, 0.125f);
    EXPECT_FLOAT_EQ(r, 0.125f);
}

TEST_F(GameSoundTest, SameKeyIsOnlyMovedAndLoopSet) {
    const SoundKey key{16, 1, 1};
    manager_->PlayGameSound(step_, key, 0, 0, true, false);
    const snd::Channel first = At(key)->channel;
    Frame(1500);
    manager_->PlayGameSound(step_, key, 400, 0, false, false);
    EXPECT_TRUE(At(key)->channel == first);
    uint32_t position = 0;
    first.getPosition(&position);
    EXPECT_GE(position, 1500u);  // not restarted
    snd::Mode mode = 0;
    first.getMode(&mode);
    EXPECT_TRUE(mode & snd::MODE_LOOP_OFF);
    Frame(600);  // the loop was switched off: it ends and its channel goes back to the pool
    EXPECT_EQ(At(key), nullptr);
    EXPECT_EQ(manager_->PoolCount(), SoundManager::kPoolSize);
}

TEST_F(GameSoundTest, ANewSoundOfAnOwnerFadesItsOlderOneOverASecond) {
    manager_->SetVolume(3, 0.8f);
    const SoundKey old{16, 9, 1}, next{16, 9, 2};
    manager_->PlayGameSound(step_, old, 0, 0, true, false);
    SoundChannel* fading = At(old);
    manager_->PlayGameSound(step_, next, 0, 0, false, false);
    EXPECT_EQ(At(old), nullptr);
    ASSERT_EQ(manager_->Fades().size(), 1u);
    EXPECT_EQ(manager_->Fades().front().key, old);
    EXPECT_EQ(manager_->Fades().front().startVolume, 0.8f);
    const struct {
        uint32_t ms;
        float volume;
    } steps[] = {{0, 0.8f}, {250, 0.6f}, {250, 0.4f}, {499, 0.0008f}};
    for (const auto& s : steps) {
        Frame(s.ms);
        float v = -1;
        ASSERT_EQ(fading->channel.getVolume(&v), snd::Result::OK) << s.ms;
        EXPECT_NEAR(v, s.volume, 1e-4) << s.ms;
    }
    EXPECT_EQ(manager_->PoolCount(), SoundManager::kPoolSize - 2);
    Frame(1);  // 1000 ms: the channel is reset and back in the pool
    EXPECT_TRUE(manager_->Fades().empty());
    EXPECT_TRUE(fading->channel.IsNull());
    EXPECT_EQ(manager_->PoolCount(), SoundManager::kPoolSize - 1);
    // Stopping by key fades the same way; the key is free at once.
    manager_->StopGameSound(next);
    EXPECT_EQ(At(next), nullptr);
    EXPECT_EQ(manager_->Fades().size(), 1u);
}

TEST_F(GameSoundTest, AboveTwentyKeysPlaysAreRefusedOrEvictTheSmallest) {
    for (uint32_t i = 1; i <= 21; ++i) ASSERT_TRUE(manager_->PlayGameSound(step_, {16, i, i}, 0, 0, false, false));
    EXPECT_EQ(manager_->Game()->Registered().size(), 21u);
    // Not forced: dropped (the call still reports sound on).
    EXPECT_TRUE(manager_->PlayGameSound(step_, {16, 100, 100}, 0, 0, false, false));
    EXPECT_EQ(At({16, 100, 100}), nullptr);
    EXPECT_TRUE(manager_->Fades().empty());
    // Forced (the card desk): the smallest key fades out and the new one plays.
    manager_->PlayGameSound(step_, {16, 100, 100}, 0, 0, false, true);
    EXPECT_NE(At({16, 100, 100}), nullptr);
    EXPECT_EQ(At({16, 1, 1}), nullptr);
    ASSERT_EQ(manager_->Fades().size(), 1u);
    EXPECT_EQ(manager_->Fades().front().key, (SoundKey{16, 1, 1}));
    // 21 registered + 1 fading + 3 free = 25; the pool never grows.
    EXPECT_EQ(manager_->PoolCount(), 3u);
    for (uint32_t i = 200; i < 204; ++i) manager_->PlayGameSound(step_, {128, i, i}, 0, 0, false, true);
    // Three take the free channels; the fourth fades the smallest key out too, but finds no
    // free channel (all 25 are registered or fading) and plays nothing.
    EXPECT_EQ(manager_->PoolCount(), 0u);
    EXPECT_EQ(manager_->Game()->Registered().size(), 20u);
    EXPECT_EQ(At({128, 203, 203}), nullptr);
    EXPECT_EQ(manager_->Fades().size(), 5u);
    // Everything ends: all 25 channels come back.
    Frame(1000);
    Frame(1500);
    EXPECT_TRUE(manager_->Game()->Registered().empty());
    EXPECT_EQ(manager_->PoolCount(), SoundManager::kPoolSize);
}

TEST_F(GameSoundTest, EndedSoundsAndStopsReturnTheirChannels) {
    manager_->PlayGameSound(shot_, {128, 1, 1}, 0, 0, false, false);
    manager_->PlayGameSound(step_, {128, 2, 1}, 0, 0, true, false);
    manager_->PlayGameSound(shot_, {128, 3, 1}, 0, 0, false, false);
    EXPECT_NE(At({128, 3, 1}), nullptr);
    manager_->PlayGameSound(files_.Folder() + "none.wav", {128, 4, 1}, 0, 0, false, false);
    EXPECT_EQ(At({128, 4, 1}), nullptr);  // not loaded: its channel went back
    EXPECT_EQ(manager_->PoolCount(), SoundManager::kPoolSize - 3);
    Frame(149);
    EXPECT_NE(At({128, 1, 1}), nullptr);
    Frame(2);
    EXPECT_EQ(At({128, 1, 1}), nullptr);
    EXPECT_NE(At({128, 2, 1}), nullptr);  // looping
    manager_->CloseSoundGroup(3);
    EXPECT_TRUE(manager_->Game()->Registered().empty());
    EXPECT_EQ(manager_->Fades().size(), 1u);
    // A disabled GAME group plays nothing.
    manager_->Game()->SetEnabled(false);
    EXPECT_FALSE(manager_->PlayGameSound(shot_, {16, 1, 1}, 0, 0, false, true));
}

}  // namespace
