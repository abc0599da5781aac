// The real output through SDL2_mixer on SDL's disk driver, which writes the device's stream to
// a file: a sound played through the system reaches that file. And a probe of SDL's ALSA driver,
// which on a machine without a sound card fails without the ALSA library's own lines on stderr.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/sound/System.h"
#include "tests/platform/sound/DeviceStream.h"
#include "tests/platform/sound/SoundTestFiles.h"

namespace snd = platform::sound;

namespace {

TEST(DiskOutput, PlayedSamplesReachTheDevice) {
    qxtest::SoundFiles files;
    qxtools::ToneSpec spec;
    spec.durationMs = 400;
    spec.frequencies = {440.0};
    spec.amplitude = 0.6;
    const std::string sound = files.Tone("tone.ogg", spec);
    const std::string stream = files.Folder() + "device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", stream.c_str(), 1);
    snd::System* system = nullptr;
    ASSERT_EQ(snd::System::Create(&system), snd::Result::OK);
    const snd::Result opened = system->init(32, 0, nullptr);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(opened, snd::Result::OK);
    EXPECT_EQ(system->OutputDriverName(), "disk");
    snd::Sound* tone = nullptr;
    ASSERT_EQ(system->createSound(sound.c_str(), snd::MODE_2D, nullptr, &tone), snd::Result::OK);
    snd::Channel channel;
    ASSERT_EQ(system->playSound(snd::CHANNEL_FREE, tone, false, &channel), snd::Result::OK);
    channel.setVolume(0.5f);
    // Silence before the play, the tone, silence after: a second of the device's stream.
    const std::vector<float> written = qxtest::ReadDeviceStream(stream, 44100);
    system->release();
    ASSERT_GE(written.size(), 44100u * 2);
    const auto [first, last] = qxtest::AudibleRange(written);
    ASSERT_LT(first, last);
    const std::vector<float> tonePart(written.begin() + (first & ~size_t(1)), written.begin() + (last & ~size_t(1)));
    EXPECT_NEAR(qxtest::Peak(tonePart, 0), 0.3, 0.03);
    EXPECT_NEAR(qxtest::Peak(tonePart, 1), 0.3, 0.03);
    EXPECT_NEAR(qxtest::ZeroCrossingHz(tonePart, 44100), 440.0, 5.0);
    EXPECT_NEAR(double(tonePart.size() / 2), 400 * 44.1, 400 * 44.1 * 0.05);
}

TEST(DiskOutput, AFailedAlsaProbeLeavesTheTerminalAlone) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    snd::System* system = nullptr;
    ASSERT_EQ(snd::System::Create(&system), snd::Result::OK);
    ::testing::internal::CaptureStderr();
    const snd::Result opened = system->init(32, 0, nullptr);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    unsetenv("SDL_AUDIODRIVER");
    system->release();
    // With a card the device opens; without one the failure is answered, not printed.
    EXPECT_TRUE(opened == snd::Result::OK || opened == snd::Result::ERR_OUTPUT_INIT);
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

}  // namespace
