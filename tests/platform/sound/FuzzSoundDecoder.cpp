// Fuzz target of the sound file decoder (Ogg Vorbis and WAVE bytes from the installation).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sound/SampleDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<unsigned char> bytes(data, data + size);
    platform::sound::SampleData out;
    if (platform::sound::DecodeSoundBytes(bytes, out) == platform::sound::Result::OK && out.frames.size() % 2 != 0)
        __builtin_trap();
    return 0;
}
