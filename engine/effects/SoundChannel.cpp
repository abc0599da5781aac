/*
 * Runs one playing slot as two separate halves: a counted hold on a cached record, and a layer
 * channel that plays it. Hold takes a record, Start plays what is held, StopChannel ends only the
 * playback, and Drop gives the record back. The user count keeps the sound loaded, so the
 * destructor and Reset stop the channel before they drop the record.
 */
#include "engine/effects/SoundChannel.h"

#include "engine/effects/SoundGroup.h"

namespace quillon {

namespace snd = platform::sound;

SoundChannel::SoundChannel(SoundGroup* ownerGroup, bool threeD) : is3D(threeD), owner(ownerGroup) {}

SoundChannel::~SoundChannel() {
    StopChannel();
    Drop();
}

void SoundChannel::StopChannel() {
    if (!channel.IsNull()) channel.stop();
    channel = {};
}

// The new record is counted before the old one is dropped, so holding the same record again takes
// its count from 1 to 2 and back to 1, not through 0. Null just drops.
void SoundChannel::Hold(SoundRecord* next) {
    if (next) ++next->users;
    Drop();
    record = next;
}

void SoundChannel::Drop() {
    if (record) --record->users;
    record = nullptr;
}

void SoundChannel::Start() {
    state = SoundChannelState::None;
    StopChannel();
    if (!record || !record->sound || !owner || !owner->IsEnabled()) return;
    snd::System* system = owner->System();
    if (!system) return;
    snd::Channel started;
    // Started paused, so that group, volume, loop mode and 3D placement are set before
    // setPaused(false) lets it be heard.
    if (system->playSound(snd::CHANNEL_FREE, record->sound, true, &started) != snd::Result::OK) return;
    channel = started;
    state = SoundChannelState::Playing;
    channel.setChannelGroup(owner->ChannelGroup());
    channel.setVolume(owner->GetVolume());
    channel.setPriority(owner->Priority());
    if (owner->Loop()) channel.setMode(snd::MODE_LOOP_NORMAL);
    if (is3D) {
        channel.set3DMinMaxDistance(minDistance, maxDistance);
        channel.set3DPanLevel(0.5f);
        channel.set3DSpread(spread);
        channel.set3DDopplerLevel(doppler);
        channel.set3DAttributes(&position, nullptr);
    }
    channel.setPaused(false);
}

// owner and is3D stay as built, so a pool channel can be started again afterwards.
void SoundChannel::Reset() {
    state = SoundChannelState::None;
    StopChannel();
    Drop();
    state = SoundChannelState::Idle;
    minDistance = 0.0f;
    maxDistance = spread = doppler = 1.0f;
    position = velocity = {};
}

void SoundChannel::SetMode(snd::Mode mode) {
    if (!channel.IsNull()) channel.setMode(mode);
}

void SoundChannel::SetPosition(float x, float y) {
    position = {x, y, 0.0f};
    velocity = {};
    if (!channel.IsNull()) channel.set3DAttributes(&position, &velocity);
}

bool SoundChannel::IsPlaying() const {
    bool playing = false;
    if (channel.IsNull() || channel.isPlaying(&playing) != snd::Result::OK) return false;
    return playing;
}

}  // namespace quillon
