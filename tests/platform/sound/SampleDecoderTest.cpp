#include <gtest/gtest.h>

#include "platform/sound/SampleDecoder.h"
#include "tests/platform/sound/SoundTestFiles.h"

namespace snd = platform::sound;

namespace {

struct DecodeCase {
    const char* name;
    int rate;
    int channels;
    uint32_t ms;
};

// Every file comes out as stereo at the mix rate, with its length and its tone kept.
TEST(SampleDecoder, FormatsToMixFormat) {
    qxtest::SoundFiles files;
    const DecodeCase cases[] = {
        {"a.ogg", 44100, 2, 300},
        {"b.qsd", 22050, 1, 500},  // an Ogg file by its bytes, whatever the extension
        {"c.wav", 44100, 2, 200},
        {"d.wav", 11025, 1, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qxtools::ToneSpec spec;
        spec.rate = c.rate;
        spec.channels = c.channels;
        spec.durationMs = c.ms;
        spec.frequencies = {500.0};
        const std::string path = files.Tone(c.name, spec);
        ASSERT_FALSE(path.empty());
        snd::SampleData data;
        ASSERT_EQ(snd::DecodeSoundFile(path, data), snd::Result::OK);
        const double expected = c.ms * 44.1;
        EXPECT_NEAR(double(data.FrameCount()), expected, expected * 0.02);
        EXPECT_NEAR(qxtest::Peak(data.frames, 0), 0.5, 0.05);
        EXPECT_NEAR(qxtest::Peak(data.frames, 1), 0.5, 0.05);
        EXPECT_NEAR(qxtest::ZeroCrossingHz(data.frames, 44100), 500.0, 5.0);
    }
}

TEST(SampleDecoder, RefusesWhatIsNoSound) {
    qxtest::SoundFiles files;
    snd::SampleData data;
    EXPECT_EQ(snd::DecodeSoundFile(files.Folder() + "missing.ogg", data), snd::Result::ERR_FILE_NOTFOUND);
    // A WAVE data chunk that claims 4 GB in a file of a few bytes is refused before any memory
    // is asked for it.
    const std::string hugeChunk = std::string("RIFF\x30\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 36) +
                                  std::string("data\xa0\0\xff\xff\0\0\x10\x10", 12);
    const std::string bad[] = {"", "hello", std::string("OggS\0\0\0\0garbage", 15), "RIFF\x10\0\0\0WAVEfmt broken",
                               hugeChunk};
    for (const auto& bytes : bad) {
        EXPECT_EQ(snd::DecodeSoundFile(files.Bytes("bad.ogg", bytes), data), snd::Result::ERR_FORMAT) << bytes;
        EXPECT_TRUE(data.frames.empty());
    }
}

TEST(SampleDecoder, FindsTheFileWhateverTheCaseOfItsName) {
    qxtest::SoundFiles files;
    files.Tone("Click.OGG", {});
    snd::SampleData data;
    EXPECT_EQ(snd::DecodeSoundFile(files.Folder() + "click.ogg", data), snd::Result::OK);
}

}  // namespace
