// A client's use of the sound exports on the loaded library: the engine started on a headless
// window, the sample installation's music folder registered, then the exports.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/engine/exports/EngineClientTest.h"
#include "tests/platform/sound/DeviceStream.h"

namespace {

class SoundExports : public qxtest::EngineClientTest {
protected:
    SoundExports() : EngineClientTest(640, 480) {}
    void TearDown() override {
        EngineClientTest::TearDown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // Starts the engine with SDL's audio driver `driver` and the music folder as sound folder.
    void Start(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        ASSERT_NE(StartEngine(), nullptr);
        QX_FN(QL_AddSource2FilePath)(Music("").c_str(), 7, 0, 0, 0);
        QX_FN(QL_EndInitialize)();
        unsetenv("SDL_AUDIODRIVER");
    }
    // The engine tells of a silent start once a process (tests run in their own under ctest).
    static inline bool toldBefore_ = false;
    static int ToldLines(const std::string& folder) {
        int told = 0;
        for (const auto& line : qxtest::ReadLines(folder + "Quillon.log"))
            told += line.find("no audio device") != std::string::npos;
        if (told > 0) toldBefore_ = true;
        return told;
    }
    static std::string Music(const std::string& name) { return std::string(QX_INSTALL_DIR) + "/data/music/" + name; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            QX_FN(QL_BeginRender)();
            QX_FN(QL_EndRender)();
        }
    }
};

TEST_F(SoundExports, WithoutADeviceTheEnginePlaysSilently) {
    Start("no-such-driver");
    const std::string click = Music("click.ogg");
    EXPECT_EQ(QX_FN(QL_PlayUISound)(click.c_str()), 0x10000001);
    EXPECT_EQ(QX_FN(QL_PlayUISound)(click.c_str()), 0x10000002);
    EXPECT_EQ(QX_FN(QL_PlayBGMSound)(Music("bgm.ogg").c_str()), 0x40000003);
    EXPECT_EQ(QX_FN(QL_PlayBGMSound)(Music("missing.ogg").c_str()), 0);
    EXPECT_EQ(QX_FN(QL_PlayUISound)(nullptr), 0);
    const int16_t rect[4] = {0, 0, 64, 32};
    const int32_t condition = QX_FN(QL_PlayConditionSound)(Music("alarm.ogg").c_str(), 0x100, rect);
    EXPECT_EQ(condition, 0x20000001);
    EXPECT_EQ(QX_FN(QL_PlayConditionSound)(Music("1.qsd").c_str(), 1, nullptr), 0x20000002);
    QX_FN(QL_SetVolume)(1, 0.3f);
    EXPECT_FLOAT_EQ(QX_FN(QL_GetVolume)(1), 0.3f);
    EXPECT_EQ(QX_FN(QL_GetVolume)(-1), 0.0f);
    QX_FN(QL_SetSoundVolume)(0x10000001, 0.7f);
    EXPECT_FLOAT_EQ(QX_FN(QL_GetVolume)(4), 0.7f);
    QX_FN(QL_SetVolume)(-1, 0.5f);
    for (int32_t g : {1, 2, 3, 4}) EXPECT_FLOAT_EQ(QX_FN(QL_GetVolume)(g), 0.5f) << g;
    QX_FN(QL_SetSoundEnable)(0, -1);
    Frames(3);
    EXPECT_EQ(QX_FN(QL_CloseUserSound)(condition), 1);
    EXPECT_EQ(QX_FN(QL_CloseUserSound)(0x40000003), 1);
    QX_FN(QL_closeSoundGroup)(-1);
    QX_FN(QL_InitSound)();
    Frames(2);
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 1);
    // After the stop every export answers as with sound off.
    EXPECT_EQ(QX_FN(QL_PlayUISound)(click.c_str()), 0);
    EXPECT_EQ(QX_FN(QL_CloseUserSound)(0x10000001), 0);
    EXPECT_EQ(QX_FN(QL_GetVolume)(1), 0.0f);
    // The silent start is told once in the engine's log.
    if (!toldBefore_) {
        EXPECT_EQ(ToldLines(folder_), 1);
    }
}

TEST_F(SoundExports, StartingWithoutASoundCardPrintsNothingAndLogsOnce) {
    ::testing::internal::CaptureStderr();
    Start("alsa");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 1);
    if (std::filesystem::exists("/dev/snd") || toldBefore_) return;  // a card plays aloud
    EXPECT_EQ(ToldLines(folder_), 1);
}

TEST_F(SoundExports, MusicOfTheSampleInstallationReachesTheDevice) {
    const std::string stream = folder_ + "device.raw";
    setenv("SDL_DISKAUDIOFILE", stream.c_str(), 1);
    Start("disk");
    QX_FN(QL_SetVolume)(1, 0.5f);
    // "1.qsd": 250 ms of 440 Hz at amplitude 0.5, looped as background music.
    const int32_t music = QX_FN(QL_PlayBGMSound)(Music("1.qsd").c_str());
    ASSERT_EQ(music, 0x40000001);
    const std::vector<float> written = qxtest::ReadDeviceStream(stream, 44100);
    QX_FN(QL_CloseUserSound)(music);
    ASSERT_GE(written.size(), 44100u * 2);
    const auto [first, last] = qxtest::AudibleRange(written);
    ASSERT_LT(first, last);
    const std::vector<float> part(written.begin() + (first & ~size_t(1)), written.begin() + (last & ~size_t(1)));
    float peakL = 0, peakR = 0;
    for (size_t i = 0; i + 1 < part.size(); i += 2) {
        peakL = std::max(peakL, std::fabs(part[i]));
        peakR = std::max(peakR, std::fabs(part[i + 1]));
    }
    // The channel starts at its group's volume and the group's channel group carries it too:
    // 0.5 x 0.5 x 0.5.
    EXPECT_NEAR(peakL, 0.125f, 0.015f);
    EXPECT_NEAR(peakR, 0.125f, 0.015f);
    // Rising zero crossings of the left channel: 440 a second.
    size_t a = 0, b = 0, n = 0;
    for (size_t i = 2; i < part.size(); i += 2)
        if (part[i - 2] < 0.0f && part[i] >= 0.0f) {
            if (n++ == 0) a = i / 2;
            b = i / 2;
        }
    ASSERT_GT(n, 10u);
    EXPECT_NEAR(double(n - 1) * 44100.0 / double(b - a), 440.0, 6.0);
}

}  // namespace
