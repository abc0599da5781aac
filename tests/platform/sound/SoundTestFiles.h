// Sound files made for a test in a fresh temporary folder, and small measures of a mix.
#pragma once

#include <string>
#include <vector>

#include "tools/soundgen/ToneWriter.h"

namespace qxtest {

class SoundFiles {
public:
    SoundFiles();
    ~SoundFiles();
    const std::string& Folder() const { return folder_; }
    // Writes `name` (".wav" as WAVE, else Ogg Vorbis) and answers its full path.
    std::string Tone(const std::string& name, const qxtools::ToneSpec& spec);
    std::string Bytes(const std::string& name, const std::string& bytes);

private:
    std::string folder_;
};

// Largest absolute sample of one channel (0 left, 1 right) of interleaved stereo.
float Peak(const std::vector<float>& stereo, int channel);
// Frequency estimated from the rising zero crossings of the left channel.
double ZeroCrossingHz(const std::vector<float>& stereo, int rate);

}  // namespace qxtest
