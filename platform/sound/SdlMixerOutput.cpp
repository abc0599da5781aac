// The audio device through SDL2_mixer: the system's mix is hooked in as the mixer's music
// stream, in 16-bit stereo at 44100 Hz (SDL converts when the device wants otherwise).
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sound/AudioLibraryQuiet.h"
#include "platform/sound/AudioOutput.h"
#include "platform/sound/System.h"

namespace platform::sound {

namespace {

// Holds the audio subsystem, the mixer device and the music hook. The three flags record how far
// Open got, so the destructor also undoes a partly failed Open. The System must outlive this
// object.
class SdlMixerOutput final : public AudioOutput {
public:
    explicit SdlMixerOutput(System& system) : system_(system) {}
    ~SdlMixerOutput() override {
        // Unhooked first, so that the audio thread does not call Fill on an object being
        // destroyed; the rest goes in reverse order of opening.
        if (hooked_) Mix_HookMusic(nullptr, nullptr);
        if (opened_) Mix_CloseAudio();
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(std::string* error) {
        // Probing for a device: a failure is answered through `error`, not on the terminal.
        AudioLibraryQuiet quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(error);
        subsystem_ = true;
        // The last 0 allows no format changes, so Fill can rely on 16-bit stereo. 1024 frames are
        // about 23 ms.
        if (Mix_OpenAudioDevice(kMixRate, AUDIO_S16SYS, kMixChannels, 1024, nullptr, 0) != 0) return Fail(error);
        opened_ = true;
        const char* driver = SDL_GetCurrentAudioDriver();
        driver_ = driver ? driver : "";
        // From here the audio thread may call Fill, which locks the system's mutex, so the caller
        // of Open must not hold it.
        Mix_HookMusic(&SdlMixerOutput::Fill, this);
        hooked_ = true;
        return true;
    }

    std::string DriverName() const override { return driver_; }

private:
    bool Fail(std::string* error) {
        if (error) *error = SDL_GetError();
        return false;
    }

    // Runs on the audio thread. The length is in bytes: 4096 bytes are 2048 samples, or 1024
    // frames.
    static void Fill(void* self, Uint8* stream, int length) {
        auto* out = static_cast<SdlMixerOutput*>(self);
        const size_t samples = static_cast<size_t>(length) / sizeof(int16_t);
        const size_t frames = samples / kMixChannels;
        out->mix_.resize(frames * kMixChannels);
        out->system_.Mix(out->mix_.data(), frames);
        auto* dst = reinterpret_cast<int16_t*>(stream);
        for (size_t i = 0; i < frames * kMixChannels; ++i) {
            // Voices add up past full scale; without the clamp a sum of 1.3 would not fit 16 bits.
            const float s = std::clamp(out->mix_[i], -1.0f, 1.0f);
            dst[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
        }
    }

    System& system_;
    std::vector<float> mix_;
    std::string driver_;
    bool subsystem_ = false;
    bool opened_ = false;
    bool hooked_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSdlMixerOutput(System& system, std::string* error) {
    auto output = std::make_unique<SdlMixerOutput>(system);
    if (!output->Open(error)) return nullptr;
    return output;
}

}  // namespace platform::sound
