// Where the system's mix goes: an audio device that pulls mixed frames from its own thread.
#pragma once

#include <memory>
#include <string>

namespace platform::sound {

class System;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // The SDL audio driver in use ("pulseaudio", "alsa", "disk", "dummy", ...).
    virtual std::string DriverName() const = 0;
};

// Opens the audio device through SDL2_mixer (44100 Hz, 16-bit stereo) and hooks the system's
// mix into it; null and `error` set when no device opens.
std::unique_ptr<AudioOutput> OpenSdlMixerOutput(System& system, std::string* error);

}  // namespace platform::sound
