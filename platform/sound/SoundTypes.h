// Common types of the sound layer: result codes, creation and channel modes, output types and
// the 3D vector. The layer is shaped after the calls the engine makes of a channel-based sound
// library: a system that owns channels, channel groups and sounds loaded from files.
#pragma once

#include <cstdint>

namespace platform::sound {

enum class Result : int32_t {
    OK = 0,
    ERR_FILE_NOTFOUND,   // the file cannot be opened
    ERR_FORMAT,          // the file opens but is no sound this layer decodes
    ERR_INVALID_HANDLE,  // a channel that ended, was stopped or was stolen
    ERR_INVALID_PARAM,
    ERR_OUTPUT_INIT,     // no audio device could be opened
    ERR_UNINITIALIZED,   // the system was not initialised
    ERR_INITIALIZED,     // a setting that must come before init
    ERR_CHANNEL_ALLOC,   // no channel free and none could be stolen
};

// The layer's version number, read with System::getVersion.
inline constexpr uint32_t kVersion = 0x00041906u;

// Creation and channel modes (bit flags, combinable).
using Mode = uint32_t;
inline constexpr Mode MODE_DEFAULT = 0x0;
inline constexpr Mode MODE_LOOP_OFF = 0x1;
inline constexpr Mode MODE_LOOP_NORMAL = 0x2;
inline constexpr Mode MODE_2D = 0x8;
inline constexpr Mode MODE_3D = 0x10;
inline constexpr Mode MODE_HARDWARE = 0x20;
inline constexpr Mode MODE_SOFTWARE = 0x40;
inline constexpr Mode MODE_CREATESTREAM = 0x80;
inline constexpr Mode MODE_CREATESAMPLE = 0x100;

// Driver capability bits (System::getDriverCaps).
inline constexpr uint32_t CAPS_NONE = 0x0;
inline constexpr uint32_t CAPS_HARDWARE = 0x1;
inline constexpr uint32_t CAPS_HARDWARE_EMULATED = 0x2;

enum class SpeakerMode : int32_t { RAW = 0, MONO, STEREO };

// Where the mix goes. AUTODETECT opens the audio device through SDL2_mixer (SDL's own driver
// choice, SDL_AUDIODRIVER included). NOSOUND opens nothing: channels play silently and advance
// with the millisecond clock at every System::update, so that their ends come on time.
enum class OutputType : int32_t { AUTODETECT = 0, NOSOUND = 1 };

// The channel index that asks playSound for any free channel.
inline constexpr int32_t CHANNEL_FREE = -1;

// The mix format: 44100 frames a second, two channels.
inline constexpr int32_t kMixRate = 44100;
inline constexpr int32_t kMixChannels = 2;

struct Vector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

}  // namespace platform::sound
