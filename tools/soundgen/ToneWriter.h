// Short synthesised sounds for the sample installation and the tests: a tone (sine of one
// frequency, or a chord of several) with a short fade in and out, written as Ogg Vorbis or as
// 16-bit RIFF WAVE. Output is the same for the same arguments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxtools {

struct ToneSpec {
    std::vector<double> frequencies{440.0};  // Hz, summed with equal weight
    uint32_t durationMs = 300;
    double amplitude = 0.5;  // peak of the sum, 0 to 1
    int rate = 44100;
    int channels = 2;
    uint32_t fadeMs = 10;
};

// Interleaved samples of the tone in [-1, 1].
std::vector<float> MakeTone(const ToneSpec& spec);
// False when the file cannot be written or encoding fails.
bool WriteOggVorbis(const std::string& path, const ToneSpec& spec);
bool WriteWave16(const std::string& path, const ToneSpec& spec);

}  // namespace qxtools
