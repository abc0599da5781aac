// The system on the silent output: channels advance with the injected clock at every update,
// and the mix of an update can be captured and measured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sound/System.h"
#include "tests/platform/sound/SoundTestFiles.h"

namespace snd = platform::sound;
using snd::Result;

namespace {

// Fixture that holds one system on the silent output and the clock it reads. Time stands still
// until Step moves it, so a test sets to the millisecond how far its channels get.
class SoundSystem : public ::testing::Test {
protected:
    // The output and the clock are set before init. gtest calls this after the constructors have
    // run, so a derived fixture can still change channels_ in its own constructor.
    void SetUp() override {
        ASSERT_EQ(snd::System::Create(&system_), Result::OK);
        ASSERT_EQ(system_->setOutput(snd::OutputType::NOSOUND), Result::OK);
        system_->SetClock([this] { return now_; });
        ASSERT_EQ(system_->init(channels_, 0, nullptr), Result::OK);
    }
    // Runs before the members are destroyed, so the system is released while now_, which its clock
    // reads through this, still exists, and before files_ removes the folder.
    void TearDown() override { system_->release(); }

    // The counter in the name gives each tone its own file, so a later one does not overwrite an
    // earlier one. The amplitude stays at the spec's default, which the mix tests measure as a
    // peak of 0.5 at full volume.
    snd::Sound* Load(uint32_t ms, snd::Mode mode = snd::MODE_2D, double hz = 440.0) {
        qxtools::ToneSpec spec;
        spec.durationMs = ms;
        spec.frequencies = {hz};
        spec.fadeMs = 0;
        const std::string path = files_.Tone("t" + std::to_string(++made_) + ".wav", spec);
        snd::Sound* sound = nullptr;
        EXPECT_EQ(system_->createSound(path.c_str(), mode, nullptr, &sound), Result::OK);
        return sound;
    }
    // Starts the channel paused, so that it is in its group before it can move or be heard.
    snd::Channel Play(snd::Sound* sound, snd::ChannelGroup* group = nullptr) {
        snd::Channel channel;
        EXPECT_EQ(system_->playSound(snd::CHANNEL_FREE, sound, true, &channel), Result::OK);
        if (group) channel.setChannelGroup(group);
        channel.setPaused(false);
        return channel;
    }
    // The clock moves first, so that this update already sees the time gone by.
    void Step(uint32_t ms) {
        now_ += ms;
        system_->update();
    }
    // Starts from true, so a refused handle passes only if isPlaying itself writes false along
    // with its error.
    static bool Playing(const snd::Channel& c) {
        bool playing = true;
        const Result r = c.isPlaying(&playing);
        EXPECT_EQ(playing, r == Result::OK);
        return playing;
    }

    int32_t channels_ = 100;
    // In milliseconds. It starts above zero, so the tests rest on the time passed, not on the
    // reading.
    uint32_t now_ = 5000;
    int made_ = 0;
    snd::System* system_ = nullptr;
    qxtest::SoundFiles files_;
};

TEST_F(SoundSystem, AChannelEndsWithItsSoundOnTheClock) {
    snd::Channel once = Play(Load(300));
    snd::Channel looped = Play(Load(300, snd::MODE_2D | snd::MODE_LOOP_NORMAL));
    snd::Channel paused;
    ASSERT_EQ(system_->playSound(snd::CHANNEL_FREE, Load(100), true, &paused), Result::OK);
    Step(299);
    EXPECT_TRUE(Playing(once));
    // 299 + 2 = 301 ms is past the end of the 300 ms sound, while the looped channel wraps to
    // about 1 ms.
    Step(2);
    EXPECT_FALSE(Playing(once));
    // The handle of an ended channel goes stale: calls through it answer an error.
    EXPECT_EQ(once.setVolume(0.5f), Result::ERR_INVALID_HANDLE);
    EXPECT_TRUE(Playing(looped));
    EXPECT_TRUE(Playing(paused));  // a paused channel does not move
    // Loop off while playing: it ends at the end of the pass it is in.
    uint32_t position = 0;
    ASSERT_EQ(looped.getPosition(&position), Result::OK);
    EXPECT_LE(position, 1u);
    ASSERT_EQ(looped.setMode(snd::MODE_LOOP_OFF), Result::OK);
    // From about 1 ms, 298 more reach 299, still inside the pass; the 2 after that cross its end
    // at 300.
    Step(298);
    EXPECT_TRUE(Playing(looped));
    Step(2);
    EXPECT_FALSE(Playing(looped));
    int32_t count = -1;
    system_->getChannelsPlaying(&count);
    // The one left is the paused channel, which therefore counts as playing.
    EXPECT_EQ(count, 1);
}

TEST_F(SoundSystem, GroupsScaleMuteAndLetGo) {
    snd::ChannelGroup* group = nullptr;
    ASSERT_EQ(system_->createChannelGroup("GAME", &group), Result::OK);
    snd::Channel channel = Play(Load(1000, snd::MODE_2D | snd::MODE_LOOP_NORMAL), group);
    // The expected peak is the tone's 0.5 times both volumes, as in 0.5 * 0.5 * 0.5 = 0.125. The
    // last two cases share the group volume 0.3: muted gives 0, and unmuting must bring back 0.5 *
    // 0.3 = 0.15.
    struct Case {
        float channelVolume, groupVolume;
        bool mute;
        float expected;
    } cases[] = {{1.0f, 1.0f, false, 0.5f}, {0.5f, 0.5f, false, 0.125f}, {1.0f, 0.3f, true, 0.0f}, {1.0f, 0.3f, false, 0.15f}};
    system_->SetCapture(true);
    for (const auto& c : cases) {
        channel.setVolume(c.channelVolume);
        group->setVolume(c.groupVolume);
        group->setMute(c.mute);
        // Empties the capture, so that the next take holds this step alone.
        system_->TakeCapture();
        Step(100);
        const auto mix = system_->TakeCapture();
        // 100 ms at 44100 Hz are 4410 frames of two floats.
        ASSERT_EQ(mix.size(), 4410u * 2);
        EXPECT_NEAR(qxtest::Peak(mix, 0), c.expected, 0.01) << c.channelVolume << " " << c.groupVolume << " " << c.mute;
        EXPECT_NEAR(qxtest::Peak(mix, 1), c.expected, 0.01);
    }
    // A released group's channels play on in the master group.
    ASSERT_EQ(group->release(), Result::OK);
    snd::ChannelGroup* now = nullptr;
    snd::ChannelGroup* master = nullptr;
    system_->getMasterChannelGroup(&master);
    ASSERT_EQ(channel.getChannelGroup(&now), Result::OK);
    EXPECT_EQ(now, master);
    Step(100);
    // The channel's own volume is still 1 and the released group's 0.3 no longer applies, so the
    // full 0.5 is back.
    EXPECT_NEAR(qxtest::Peak(system_->TakeCapture(), 0), 0.5f, 0.01);
}

// Listener at the origin facing +z with +y up: +x is to the right.
TEST_F(SoundSystem, DistanceAndDirectionFromTheListener) {
    // With the minimum distance at 1 the gain is 1 / distance, held at 1 nearer than that and at
    // 1/17 beyond 17. A spread of 360 keeps both sides equal. In the last case distance 4 gives
    // 0.25; a full pan to the left would take the right side to 0, and a pan level of 0.5 goes
    // half the way, to 0.125.
    struct Case {
        snd::Vector at;
        float spread, panLevel;
        float left, right;
    } cases[] = {
        {{0.5f, 0, 0}, 360.0f, 0.5f, 1.0f, 1.0f},        // within the minimum distance
        {{8, 0, 0}, 360.0f, 0.5f, 0.125f, 0.125f},       // 1 / (1 + 7)
        {{0, -40, 0}, 360.0f, 0.5f, 1 / 17.0f, 1 / 17.0f},  // no further fall beyond the maximum
        {{4, 0, 0}, 0.0f, 1.0f, 0.0f, 0.25f},            // hard right
        {{-4, 0, 0}, 0.0f, 0.5f, 0.25f, 0.125f},         // half left
    };
    snd::Sound* sound = Load(1000, snd::MODE_3D);
    const snd::Vector origin{}, forward{0, 0, 1}, up{0, 1, 0};
    system_->set3DListenerAttributes(0, &origin, nullptr, &forward, &up);
    for (const auto& c : cases) {
        snd::Channel ch = Play(sound);
        ch.set3DMinMaxDistance(1.0f, 17.0f);
        ch.set3DSpread(c.spread);
        ch.set3DPanLevel(c.panLevel);
        ch.set3DAttributes(&c.at, nullptr);
        float l = -1, r = -1;
        // No update runs in between, so the levels must follow from the attributes just set.
        ASSERT_EQ(ch.getAudibility(&l, &r), Result::OK);
        EXPECT_NEAR(l, c.left, 1e-4) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(r, c.right, 1e-4) << c.at.x << "," << c.at.y;
        ch.stop();
    }
    // The listener moves: the same sound comes nearer.
    snd::Channel ch = Play(sound);
    ch.set3DMinMaxDistance(1.0f, 17.0f);
    ch.set3DSpread(360.0f);
    const snd::Vector far{8, 0, 0}, near{7, 0, 0};
    ch.set3DAttributes(&far, nullptr);
    // The distance falls from 8 to 1, which is the minimum, so both sides reach 1 and sum to 2.
    system_->set3DListenerAttributes(0, &near, nullptr, nullptr, nullptr);
    float l = 0, r = 0;
    ch.getAudibility(&l, &r);
    EXPECT_FLOAT_EQ(l + r, 2.0f);
}

class FullSoundSystem : public SoundSystem {
protected:
    // Set here because SetUp, which runs later, hands channels_ to init.
    FullSoundSystem() { channels_ = 2; }
};

TEST_F(FullSoundSystem, AFullSystemStealsTheLeastImportantChannel) {
    snd::Sound* sound = Load(1000);
    snd::Channel a = Play(sound), b = Play(sound);
    a.setPriority(10);  // more important than b (128)
    // Both channels are taken, so this play has to end one; the larger priority number is the less
    // important, so b goes.
    snd::Channel c = Play(sound);
    EXPECT_TRUE(Playing(a));
    EXPECT_FALSE(Playing(b));
    EXPECT_TRUE(Playing(c));
    // Equal priorities: the oldest goes.
    c.setPriority(10);
    // Now a and c both stand at 10, and d gets its own 10 only after the play: a new sound is
    // given a channel even when those playing were made more important than the default.
    snd::Channel d = Play(sound);
    d.setPriority(10);
    EXPECT_FALSE(Playing(a));
    EXPECT_TRUE(Playing(c));
    // Releasing the sound stops every channel that plays it.
    ASSERT_EQ(sound->release(), Result::OK);
    EXPECT_FALSE(Playing(c));
    EXPECT_FALSE(Playing(d));
}

TEST_F(SoundSystem, CallsOutOfOrderAreRefused) {
    snd::Sound* sound = nullptr;
    EXPECT_EQ(system_->createSound((files_.Folder() + "none.ogg").c_str(), 0, nullptr, &sound),
              Result::ERR_FILE_NOTFOUND);
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(system_->setSoftwareChannels(20), Result::ERR_INITIALIZED);
    // A default handle stands for no channel; the query fails and still writes false.
    snd::Channel none;
    bool playing = true;
    EXPECT_EQ(none.isPlaying(&playing), Result::ERR_INVALID_HANDLE);
    EXPECT_FALSE(playing);
    // Closing ends the session but not the object, which TearDown still releases.
    system_->close();
    // The state is checked ahead of the file, so the missing file is not what gets reported.
    EXPECT_EQ(system_->createSound("x.ogg", 0, nullptr, &sound), Result::ERR_UNINITIALIZED);
    EXPECT_EQ(system_->update(), Result::ERR_UNINITIALIZED);
}

// With QX_SOUND_RECORD naming a file when the system is made, every play appends the played
// file's name (no folder) as a line; a system made without it records nothing.
TEST(SoundRecord, EachPlayAppendsTheFilesName) {
    qxtest::SoundFiles files;
    qxtools::ToneSpec spec;
    spec.durationMs = 50;
    spec.frequencies = {440.0};
    const std::string click = files.Tone("v0000410102.ogg", spec), deal = files.Tone("deal.wav", spec);
    const std::string record = files.Folder() + "played.txt";
    std::string lines;
    // The recording pass comes first. The second must leave its file as it was, so both passes
    // expect the same three lines.
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording);
        if (recording) setenv("QX_SOUND_RECORD", record.c_str(), 1);
        snd::System* system = nullptr;
        ASSERT_EQ(snd::System::Create(&system), Result::OK);
        // Unset before init and the plays, so the first pass records only if Create has already
        // taken in the variable.
        unsetenv("QX_SOUND_RECORD");
        ASSERT_EQ(system->setOutput(snd::OutputType::NOSOUND), Result::OK);
        ASSERT_EQ(system->init(8, 0, nullptr), Result::OK);
        snd::Sound* a = nullptr;
        snd::Sound* b = nullptr;
        ASSERT_EQ(system->createSound(click.c_str(), snd::MODE_2D, nullptr, &a), Result::OK);
        ASSERT_EQ(system->createSound(deal.c_str(), snd::MODE_2D, nullptr, &b), Result::OK);
        snd::Channel channel;
        // The second play of a must add a line of its own.
        for (snd::Sound* s : {a, b, a}) EXPECT_EQ(system->playSound(snd::CHANNEL_FREE, s, false, &channel), Result::OK);
        // Released before the file is read back, so the check does not need each line to be on
        // disk right after its play.
        system->release();
        std::ifstream in(record);
        lines.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_EQ(lines, "v0000410102.ogg\ndeal.wav\nv0000410102.ogg\n");
    }
}

}  // namespace
