// A playing channel, named by a small value: the system, the channel slot and the slot's
// generation. When the sound ends (not looping), is stopped, or the slot is stolen for another
// sound, the slot's generation moves on and every call through an older value answers
// ERR_INVALID_HANDLE. A default-made Channel names no channel.
#pragma once

#include <cstdint>

#include "platform/sound/SoundTypes.h"

namespace platform::sound {

class System;
class ChannelGroup;

class Channel {
public:
    Channel() = default;
    bool IsNull() const { return system_ == nullptr; }

    Result stop();
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    // 0 is the most important, 256 the least; a full system steals the least important.
    Result setPriority(int32_t priority);
    Result getPriority(int32_t* priority) const;
    // Loop bits (MODE_LOOP_OFF / MODE_LOOP_NORMAL) take effect at once, also while playing.
    Result setMode(Mode mode);
    Result getMode(Mode* mode) const;
    Result setChannelGroup(ChannelGroup* group);
    Result getChannelGroup(ChannelGroup** group) const;
    Result set3DMinMaxDistance(float minDistance, float maxDistance);
    Result get3DMinMaxDistance(float* minDistance, float* maxDistance) const;
    Result set3DPanLevel(float level);
    Result set3DSpread(float degrees);
    Result set3DDopplerLevel(float level);
    // Null pointers leave that vector as it was.
    Result set3DAttributes(const Vector* position, const Vector* velocity);
    Result get3DAttributes(Vector* position, Vector* velocity) const;
    Result isPlaying(bool* playing) const;
    // Play position in milliseconds.
    Result getPosition(uint32_t* ms) const;
    // The gain this channel is mixed with now (left, right): volume, groups and 3D distance.
    Result getAudibility(float* left, float* right) const;

    bool operator==(const Channel& o) const {
        return system_ == o.system_ && index_ == o.index_ && generation_ == o.generation_;
    }

private:
    friend class System;
    Channel(System* system, int32_t index, uint32_t generation)
        : system_(system), index_(index), generation_(generation) {}

    System* system_ = nullptr;
    int32_t index_ = -1;
    uint32_t generation_ = 0;
};

}  // namespace platform::sound
