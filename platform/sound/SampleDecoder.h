// Reads a sound file into the mix format (interleaved stereo 32-bit float at kMixRate).
// Ogg Vorbis and RIFF WAVE files are recognised by their first bytes, whatever the file's
// extension (".ogg", ".qsd", ".wav").
#pragma once

#include <string>
#include <vector>

#include "platform/sound/SoundTypes.h"

namespace platform::sound {

struct SampleData {
    std::vector<float> frames;  // interleaved left, right
    size_t FrameCount() const { return frames.size() / kMixChannels; }
};

// ERR_FILE_NOTFOUND when the file cannot be read, ERR_FORMAT when it is no sound we decode.
Result DecodeSoundFile(const std::string& path, SampleData& out);
// The same for bytes in memory.
Result DecodeSoundBytes(const std::vector<unsigned char>& bytes, SampleData& out);

}  // namespace platform::sound
