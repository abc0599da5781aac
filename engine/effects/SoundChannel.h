// One playing slot of a sound group: the cached sound it holds, the layer's channel while it
// plays, and its 3D placement (positions in 4-pixel units).
#pragma once

#include <cstdint>

#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"

namespace quillon {

class SoundGroup;

// One cached sound: the layer's sound (null while not loaded) and the number of channels that
// hold the record.
struct SoundRecord {
    platform::sound::Sound* sound = nullptr;
    int32_t users = 0;
};

enum class SoundChannelState : int32_t { None = 0, Playing = 1, Idle = 2 };

class SoundChannel {
public:
    SoundChannel(SoundGroup* owner, bool is3D);
    ~SoundChannel();
    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    // Plays the held sound on a fresh layer channel with the owner's group, volume, priority
    // and loop flag (and the 3D placement for a 3D channel). Whatever played before stops. No
    // sound, a disabled owner or a refused play leave the state None.
    void Start();
    // Stops and detaches the layer channel, drops the held sound and takes the reset values
    // (state Idle, no sound, distances 0 / 1, spread and Doppler 1, position zero).
    void Reset();
    // Stops and detaches the layer channel; the sound stays held.
    void StopChannel();
    // Holds `record` (one user more) in place of the sound held before (one user fewer).
    void Hold(SoundRecord* record);
    void Drop();
    // The layer's channel mode (loop bits), when a channel is attached.
    void SetMode(platform::sound::Mode mode);
    // Moves the sound (4-pixel units, z 0) and tells the layer when a channel is attached.
    void SetPosition(float x, float y);
    // True while the layer reports the channel playing; an error counts as not playing.
    bool IsPlaying() const;

    SoundChannelState state = SoundChannelState::Idle;
    bool is3D = false;
    SoundRecord* record = nullptr;
    platform::sound::Channel channel;
    SoundGroup* owner = nullptr;
    float minDistance = 0.0f;
    float maxDistance = 1.0f;
    float spread = 1.0f;
    float doppler = 1.0f;
    platform::sound::Vector position;
    platform::sound::Vector velocity;
};

}  // namespace quillon
