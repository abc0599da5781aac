// The sound system: it owns the channels, the channel groups, the sounds and the output, and
// mixes every playing channel into one stereo stream. Everything may be called from one thread
// while the output's thread pulls the mix; the system serialises them with its own lock.
//
// Road of a sound: System::Create, optional set-up (setOutput, setSoftwareChannels, ...), init,
// createChannelGroup, createSound(path), playSound(CHANNEL_FREE, sound, paused=true) and the
// channel's settings, setPaused(false); once a frame set3DListenerAttributes and update; at
// the end close and release.
//
// When the environment variable QX_SOUND_RECORD names a file as the system is created, every
// playSound appends the played file's name (without its folder) and a line end to it: tests of
// a whole program see which sounds it played, with or without an audio device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound/AudioOutput.h"
#include "platform/sound/Channel.h"
#include "platform/sound/ChannelGroup.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundTypes.h"

namespace platform::sound {

class System {
public:
    static Result Create(System** system);
    // Closes the system when it is still open and frees it.
    Result release();

    Result getVersion(uint32_t* version) const;
    // Before init only.
    Result setOutput(OutputType output);
    Result getOutput(OutputType* output) const;
    Result getNumDrivers(int32_t* count) const;
    Result getDriverCaps(int32_t driver, uint32_t* caps, int32_t* minFrequency, int32_t* maxFrequency,
                         SpeakerMode* speakerMode) const;
    Result setSpeakerMode(SpeakerMode mode);
    Result setDSPBufferSize(uint32_t bufferLength, int32_t bufferCount);
    Result setSoftwareChannels(int32_t count);
    // Opens the output and makes `maxChannels` channel slots (1 to 4093). `extraDriverData`
    // (the device window) is accepted and not needed. ERR_OUTPUT_INIT when no device opens.
    Result init(int32_t maxChannels, uint32_t flags, void* extraDriverData);
    // Stops every channel and closes the output; sounds and groups stay until release.
    Result close();
    Result set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    Result getMasterChannelGroup(ChannelGroup** group);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    // Reads and decodes the file at once (samples and streams alike). `extraInfo` must be null.
    Result createSound(const char* path, Mode mode, const void* extraInfo, Sound** sound);
    // CHANNEL_FREE takes a free slot, or steals the least important playing channel (ties: the
    // oldest). The channel starts in the master group with the sound's mode, volume 1,
    // priority 128.
    Result playSound(int32_t channelIndex, Sound* sound, bool paused, Channel* channel);
    Result set3DListenerAttributes(int32_t listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    // Once a frame. Without a device (NOSOUND) the channels advance by the milliseconds the
    // clock moved since the last update; channels that reached their end are freed.
    Result update();
    Result getChannelsPlaying(int32_t* count) const;

    // The millisecond clock that times NOSOUND playback (the system's clock by default).
    void SetClock(std::function<uint32_t()> clock);
    // NOSOUND only: while on, the frames mixed by update are kept for TakeCapture.
    void SetCapture(bool on);
    std::vector<float> TakeCapture();
    // Mixes the next `frames` frames (interleaved stereo) of every playing channel into `out`
    // (overwritten) and advances them; what an output device calls.
    void Mix(float* out, size_t frames);
    // The output's SDL driver name, empty without a device.
    std::string OutputDriverName() const;

private:
    friend class Channel;
    friend class ChannelGroup;
    friend class Sound;

    struct Voice {
        bool used = false;
        uint32_t generation = 1;
        uint64_t startOrder = 0;
        std::shared_ptr<const SampleData> samples;
        Sound* sound = nullptr;
        size_t position = 0;  // frames
        bool paused = false;
        Mode mode = MODE_DEFAULT;
        float volume = 1.0f;
        int32_t priority = 128;
        ChannelGroup* group = nullptr;
        Vector position3D, velocity3D;
        float minDistance = 1.0f, maxDistance = 10000.0f;
        float panLevel = 1.0f, spread = 0.0f, doppler = 1.0f;
    };

    System() = default;
    ~System();
    Voice* FindVoice(int32_t index, uint32_t generation);
    const Voice* FindVoice(int32_t index, uint32_t generation) const;
    void FreeVoice(Voice& voice);
    // Gains of one voice (left, right) from its volume, its groups and its 3D placement.
    void VoiceGains(const Voice& voice, float* left, float* right) const;
    void MixLocked(float* out, size_t frames);
    void AdvanceLocked(size_t frames);
    void StopSoundLocked(const Sound* sound);
    void ReleaseGroupLocked(ChannelGroup* group);
    void CloseLocked();

    mutable std::mutex mutex_;
    bool initialised_ = false;
    OutputType outputType_ = OutputType::AUTODETECT;
    SpeakerMode speakerMode_ = SpeakerMode::STEREO;
    uint32_t dspBufferLength_ = 1024;
    int32_t dspBufferCount_ = 4;
    int32_t softwareChannels_ = 32;
    float dopplerScale_ = 1.0f, distanceFactor_ = 1.0f, rolloffScale_ = 1.0f;
    Vector listenerPosition_, listenerVelocity_, listenerForward_{0, 0, 1}, listenerUp_{0, 1, 0};
    std::vector<Voice> voices_;
    uint64_t playCounter_ = 0;
    ChannelGroup* master_ = nullptr;
    std::vector<ChannelGroup*> groups_;
    std::vector<Sound*> sounds_;
    std::unique_ptr<AudioOutput> output_;
    std::function<uint32_t()> clock_;
    uint32_t lastUpdateMs_ = 0;
    uint64_t frameRemainder_ = 0;  // milliseconds x rate not yet turned into whole frames
    bool capture_ = false;
    std::vector<float> captured_;
    std::vector<float> scratch_;
    std::string recordPath_;  // QX_SOUND_RECORD at Create; empty: nothing recorded
};

}  // namespace platform::sound
