// A named group of channels with one mute switch and one volume that scale every channel in
// it. Made by System::createChannelGroup (as a child of the master group); release() moves its
// channels to the master group.
#pragma once

#include <string>

#include "platform/sound/SoundTypes.h"

namespace platform::sound {

class System;

class ChannelGroup {
public:
    Result setMute(bool mute);
    Result getMute(bool* mute) const;
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result getName(std::string* name) const;
    Result release();

private:
    friend class System;
    ChannelGroup(System* system, std::string name, ChannelGroup* parent)
        : system_(system), name_(std::move(name)), parent_(parent) {}
    ~ChannelGroup() = default;
    // Volume times the parents' volumes; 0 while this group or a parent is muted.
    float EffectiveGain() const;

    System* system_;
    std::string name_;
    ChannelGroup* parent_;
    bool mute_ = false;
    float volume_ = 1.0f;
};

}  // namespace platform::sound
