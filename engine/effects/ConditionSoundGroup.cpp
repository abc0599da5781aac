/*
 * Each request plays on a new channel kept in a map by number, and the music stays muted through
 * bgm_ from the first successful start until the map is empty. PlayAt loads the sound first, then
 * takes a number, registers the channel, mutes the music and starts. Stop and StopAll both go
 * through Release, which leaves the mute to them. bgm_ is not owned and may be null.
 */
#include "engine/effects/ConditionSoundGroup.h"

#include <cmath>

#include "engine/effects/SoundManager.h"

namespace quillon {

namespace snd = platform::sound;

ConditionSoundGroup::ConditionSoundGroup(SoundManager& manager, BGMSoundGroup* bgm)
    : SoundGroup(manager, SOUND_GROUP_CONDITION, 64, snd::MODE_CREATESTREAM | snd::MODE_SOFTWARE, false, false),
      bgm_(bgm) {}

ConditionSoundGroup::~ConditionSoundGroup() {
    for (auto& [number, channel] : channels_) {
        channel->StopChannel();
        channel->Drop();
    }
}

uint32_t ConditionSoundGroup::PlayAt(const std::string& path, bool loop, const int16_t* rect) {
    auto channel = std::make_unique<SoundChannel>(this, rect != nullptr);
    channel->Reset();
    SetLoop(loop);
    const snd::Mode mode = Mode() | (rect ? snd::MODE_3D : 0u);
    SoundRecord* record = Manager().GetSound(path, mode);
    // A failed load returns before the counter, the map or the music's mute is touched.
    if (!record) return 0;
    if (counter_ >= kSoundHandleNumberMask) counter_ = 0;
    const uint32_t number = ++counter_;
    // A number that comes round again while its old sound is still registered replaces it.
    if (auto old = channels_.find(number); old != channels_.end()) Release(old);
    SoundChannel* c = channels_.emplace(number, std::move(channel)).first->second.get();
    if (bgm_) bgm_->SetHeldMute(true);
    c->Hold(record);
    if (rect) {
        const float left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
        const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
        // For the rectangle 0, 0, 6, 8 the centre is 3, 4 and d is 5, so the distances become 2.5
        // and 7.5.
        const float d = std::hypot(cx - left, cy - top);
        c->position = {cx, cy, 0.0f};
        c->minDistance = 0.5f * d;
        c->maxDistance = 1.5f * d;
        c->doppler = 5.0f;
        c->spread = 360.0f;
        c->velocity = {};
    }
    c->Start();
    return number;
}

// Erases the entry, so the iterator is dead afterwards.
void ConditionSoundGroup::Release(std::map<uint32_t, std::unique_ptr<SoundChannel>>::iterator it) {
    it->second->StopChannel();
    it->second->Drop();
    channels_.erase(it);
}

void ConditionSoundGroup::Stop(uint32_t number) {
    if (auto it = channels_.find(number); it != channels_.end()) Release(it);
    if (channels_.empty() && bgm_) bgm_->SetHeldMute(false);
}

void ConditionSoundGroup::StopAll() {
    while (!channels_.empty()) Release(channels_.begin());
    if (bgm_) bgm_->SetHeldMute(false);
}

SoundChannel* ConditionSoundGroup::Find(uint32_t number) const {
    auto it = channels_.find(number);
    return it == channels_.end() ? nullptr : it->second.get();
}

}  // namespace quillon
