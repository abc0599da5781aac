/*
 * Ties each group to a channel group of the sound system and, for the single-channel groups, plays
 * a path: the manager supplies the record, the channel holds and starts it. Two mute flags and the
 * stored volume meet in ApplyMute. A group asks the manager for its system while it is being
 * built, so the system has to exist by then.
 */
#include "engine/effects/SoundGroup.h"

#include "engine/effects/SoundManager.h"

namespace quillon {

namespace snd = platform::sound;

const char* SoundGroup::NameOf(int32_t type) {
    switch (type) {
    case SOUND_GROUP_BGM: return "BGM";
    case SOUND_GROUP_CONDITION: return "CONDITION";
    case SOUND_GROUP_GAME: return "GAME";
    case SOUND_GROUP_UI: return "UI";
    default: return "UNKNOW";
    }
}

SoundGroup::SoundGroup(SoundManager& manager, int32_t type, int32_t priority, snd::Mode mode, bool loop, bool is3D)
    : manager_(manager), type_(type), priority_(priority), loop_(loop), is3D_(is3D), mode_(mode) {
    snd::ChannelGroup* group = nullptr;
    if (snd::System* system = manager_.GetSystem();
        system && system->createChannelGroup(NameOf(type), &group) == snd::Result::OK)
        channelGroup_ = group;
}

SoundGroup::~SoundGroup() {
    if (channelGroup_) channelGroup_->release();
}

snd::System* SoundGroup::System() const { return manager_.GetSystem(); }

bool SoundGroup::Play(const std::string&) { return false; }

// Without a channel group the call is not recorded either, so Muted() stays false.
void SoundGroup::SetMute(bool muted) {
    if (!channelGroup_) return;
    muted_ = muted;
    ApplyMute();
}

void SoundGroup::SetHeldMute(bool held) {
    if (!channelGroup_) return;
    heldMuted_ = held;
    ApplyMute();
}

// Both callers check channelGroup_ first. The volume is sent again because SetVolume only stores
// it during a mute: 0.3 set while muted reaches the layer here, once both flags are off.
void SoundGroup::ApplyMute() {
    const bool mute = muted_ || heldMuted_;
    channelGroup_->setMute(mute);
    if (!mute) channelGroup_->setVolume(volume_);
}

void SoundGroup::SetVolume(float volume) {
    volume_ = volume;
    if (channelGroup_ && !muted_ && !heldMuted_) channelGroup_->setVolume(volume);
}

SingleSoundGroup::~SingleSoundGroup() {
    channel_.StopChannel();
    channel_.Drop();
}

// Loading comes first, so a file that fails to load leaves the current sound playing. True means
// loaded and handed to Start, which may still get no channel.
bool SingleSoundGroup::Play(const std::string& path) {
    SoundRecord* record = Manager().GetSound(path, Mode());
    if (!record) return false;
    channel_.Hold(record);
    channel_.Start();
    return true;
}

// The record keeps its user, so the manager's Update does not unload the sound.
void SingleSoundGroup::StopAll() {
    channel_.state = SoundChannelState::None;
    channel_.StopChannel();
}

UISoundGroup::UISoundGroup(SoundManager& manager)
    : SingleSoundGroup(manager, SOUND_GROUP_UI, 65, snd::MODE_CREATESAMPLE | snd::MODE_SOFTWARE | snd::MODE_2D, false,
                       false) {}

// The loop flag works through Start, which sets the loop mode on the channel; GetSound loads the
// sound itself with looping off.
BGMSoundGroup::BGMSoundGroup(SoundManager& manager)
    : SingleSoundGroup(manager, SOUND_GROUP_BGM, 64, snd::MODE_CREATESTREAM | snd::MODE_SOFTWARE | snd::MODE_2D, true,
                       false) {}

}  // namespace quillon
