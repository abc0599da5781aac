// Keeps the ALSA library from printing its own error lines while the audio device is probed:
// on a machine without a sound card SDL's ALSA driver fails with a dozen "ALSA lib ..." lines on
// standard error, which say nothing the caller is not told anyway. While an instance lives, the
// library's error handler (when the library is installed at all) swallows them; the default
// handler comes back when it goes.
#pragma once

namespace platform::sound {

class AudioLibraryQuiet {
public:
    AudioLibraryQuiet();
    ~AudioLibraryQuiet();
    AudioLibraryQuiet(const AudioLibraryQuiet&) = delete;
    AudioLibraryQuiet& operator=(const AudioLibraryQuiet&) = delete;

    // True when the ALSA library was found and its error output is off.
    bool Active() const { return setHandler_ != nullptr; }

private:
    void* library_ = nullptr;
    void* setHandler_ = nullptr;
};

}  // namespace platform::sound
