/*
 * Plays positional sounds on channels borrowed from the manager's pool, with channels_ mapping
 * each key to its channel. A channel leaves the map either through FadeOut, which passes it to the
 * manager's fades, or through Update, which resets it and returns it to the pool.
 */
#include "engine/effects/GameSoundGroup.h"

#include <cmath>

#include "engine/effects/SoundManager.h"

namespace quillon {

namespace snd = platform::sound;

namespace {
// floor rounds down on both sides of zero, so units are equally wide everywhere: 10 pixels give 2
// and -10 give -3.
float Units(float pixels) { return std::floor(pixels * 0.25f); }
}  // namespace

GameSoundGroup::GameSoundGroup(SoundManager& manager)
    : SoundGroup(manager, SOUND_GROUP_GAME, 67, snd::MODE_CREATESAMPLE | snd::MODE_SOFTWARE | snd::MODE_3D, false, true) {}

GameSoundGroup::~GameSoundGroup() {
    for (auto& [key, channel] : channels_) {
        channel->StopChannel();
        channel->Drop();
    }
}

void GameSoundGroup::FadeOut(std::map<SoundKey, SoundChannel*>::iterator it) {
    it->second->SetMode(snd::MODE_LOOP_OFF);
    Manager().AddFade(it->first, it->second, GetVolume());
    // The erase comes last because the lines above read the entry; afterwards the caller's
    // iterator is invalid.
    channels_.erase(it);
}

bool GameSoundGroup::PlaySound(const std::string& path, const SoundKey& key, float x, float y, bool loop, bool force) {
    const snd::Mode loopMode = loop ? snd::MODE_LOOP_NORMAL : snd::MODE_LOOP_OFF;
    if (auto it = channels_.find(key); it != channels_.end()) {
        it->second->SetMode(loopMode);
        it->second->SetPosition(Units(x), Units(y));
        return false;
    }
    for (auto it = channels_.begin(); it != channels_.end(); ++it) {
        if (it->first.kind == key.kind && it->first.ownerId == key.ownerId) {
            FadeOut(it);
            // FadeOut has invalidated the iterator, so the loop must end here. One match is
            // enough, since each new sound first removes its predecessor of the same kind and
            // owner.
            break;
        }
    }
    // The test is above the limit, so with 20 keys held a 21st still starts; at 21 the next is
    // refused or, when forced, replaces the smallest key.
    if (channels_.size() > kKeyLimit) {
        if (!force) return false;
        FadeOut(channels_.begin());
    }
    SoundChannel* channel = Manager().TakePoolChannel();
    if (!channel) return false;
    channel->Reset();
    SoundRecord* record = Manager().GetSound(path, Mode());
    if (!record) {
        // The channel is not registered yet, so it must be given back here or the pool would lose
        // it.
        Manager().ReturnPoolChannel(channel);
        return false;
    }
    channels_[key] = channel;
    channel->Hold(record);
    channel->minDistance = key.kind == kSoundKeyActor ? 1.0f : 3.0f;
    channel->maxDistance = 17.0f;
    channel->position = {Units(x), Units(y), 0.0f};
    channel->spread = 360.0f;
    channel->doppler = 5.0f;
    channel->velocity = {};
    channel->Start();
    channel->SetMode(loopMode);
    return true;
}

void GameSoundGroup::StopSound(const SoundKey& key) {
    if (auto it = channels_.find(key); it != channels_.end()) FadeOut(it);
}

void GameSoundGroup::SetSoundPosition(const SoundKey& key, float x, float y) {
    if (auto it = channels_.find(key); it != channels_.end()) it->second->SetPosition(std::floor(x / 4), std::floor(y / 4));
}

void GameSoundGroup::StopAll() {
    while (!channels_.empty()) FadeOut(channels_.begin());
}

void GameSoundGroup::Update() {
    for (auto it = channels_.begin(); it != channels_.end();) {
        SoundChannel* c = it->second;
        if (!c->channel.IsNull() && c->state == SoundChannelState::Playing && !c->IsPlaying())
            c->state = SoundChannelState::Idle;
        // Covers channels that just ended and those whose Start never reached Playing.
        if (c->state != SoundChannelState::Playing) {
            c->Reset();
            Manager().ReturnPoolChannel(c);
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace quillon
