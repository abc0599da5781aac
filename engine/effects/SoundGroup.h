// The sound groups of the sound manager: each has a layer channel group (named after its type)
// with one mute switch and one volume, a priority, a loop flag and a creation mode for the
// sounds it loads. The UI and BGM groups play one sound at a time on their own channel.
#pragma once

#include <cstdint>
#include <string>

#include "engine/effects/SoundChannel.h"
#include "engine/effects/SoundKey.h"
#include "platform/sound/ChannelGroup.h"
#include "platform/sound/System.h"

namespace quillon {

class SoundManager;

class SoundGroup {
public:
    SoundGroup(SoundManager& manager, int32_t type, int32_t priority, platform::sound::Mode mode, bool loop, bool is3D);
    virtual ~SoundGroup();
    SoundGroup(const SoundGroup&) = delete;
    SoundGroup& operator=(const SoundGroup&) = delete;

    // The user's switch (the sound-enable export). Unmuting applies the stored volume again.
    virtual void SetMute(bool muted);
    virtual void SetEnabled(bool enabled) { enabled_ = enabled; }
    virtual bool IsEnabled() const { return enabled_; }
    // Loads and plays `path`; false when the file could not be loaded. Nothing in this base.
    virtual bool Play(const std::string& path);
    virtual void StopAll() {}
    // Stored as given; applied at once unless the group is muted. New channels take it.
    virtual void SetVolume(float volume);
    virtual float GetVolume() const { return volume_; }

    // A second mute, held by another group (the condition sounds over the music): the channel
    // group is muted while the user's switch or this one is on, and neither undoes the other.
    void SetHeldMute(bool held);

    int32_t Type() const { return type_; }
    int32_t Priority() const { return priority_; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool Is3D() const { return is3D_; }
    platform::sound::Mode Mode() const { return mode_; }
    bool Muted() const { return muted_; }
    bool HeldMuted() const { return heldMuted_; }
    platform::sound::ChannelGroup* ChannelGroup() const { return channelGroup_; }
    platform::sound::System* System() const;
    SoundManager& Manager() const { return manager_; }

    static const char* NameOf(int32_t type);

private:
    void ApplyMute();

    SoundManager& manager_;
    int32_t type_;
    platform::sound::ChannelGroup* channelGroup_ = nullptr;
    float volume_ = 1.0f;
    int32_t priority_;
    bool loop_;
    bool is3D_;
    bool enabled_ = true;
    platform::sound::Mode mode_;
    bool muted_ = false;
    bool heldMuted_ = false;
};

// A group with one channel: a new sound cuts the one before off at once.
class SingleSoundGroup : public SoundGroup {
public:
    using SoundGroup::SoundGroup;
    ~SingleSoundGroup() override;
    bool Play(const std::string& path) override;
    // Stops at once (no fade); the sound stays held until the next play.
    void StopAll() override;
    SoundChannel& Channel() { return channel_; }

private:
    SoundChannel channel_{this, false};
};

// Interface sounds: 2D samples, one at a time.
class UISoundGroup final : public SingleSoundGroup {
public:
    explicit UISoundGroup(SoundManager& manager);
};

// Background music: one looping 2D stream at a time.
class BGMSoundGroup final : public SingleSoundGroup {
public:
    explicit BGMSoundGroup(SoundManager& manager);
};

}  // namespace quillon
