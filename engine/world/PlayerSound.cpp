// A player's positional sound: the action sounds that its look plays, the position that follows
// the player, and the stop when it leaves the scene.
#include "engine/effects/SoundList.h"
#include "engine/effects/SoundManager.h"
#include "engine/world/Player.h"

namespace quillon {

namespace {

SoundManager* SoundOn() {
    SoundManager* sound = SoundManager::Instance();
    return sound && sound->IsAvailable() ? sound : nullptr;
}

}  // namespace

void Player::PlayActionSound(uint32_t listId, int32_t actionNumber, uint32_t /*duration*/, bool loop) {
    SoundManager* sound = SoundOn();
    if (!sound) return;
    SoundList list;
    if (!sound->LoadSoundList(listId, list)) {
        StopSound();
        return;
    }
    if (list.empty()) return;
    // The group of the action number; its first entry names the sound, its last byte says
    // whether to play it at all.
    const SoundListGroup* group =
        actionNumber >= 0 && actionNumber <= 255 ? list.Find(static_cast<uint8_t>(actionNumber)) : nullptr;
    if (!group || group->entries.empty() || group->entries.front().Flag() == 0) {
        StopSound();
        return;
    }
    const uint32_t number = group->entries.front().SoundNumber();
    soundKey_ = PlayerSoundKey(static_cast<uint32_t>(id), number);
    sound->PlayGameSound(sound->GetSoundFilePath(number), soundKey_, currentPos.x, currentPos.y, loop, false);
}

void Player::MoveSound(float x, float y) {
    if (SoundManager* sound = SoundOn()) sound->SetGameSoundPosition(soundKey_, x, y);
}

void Player::StopSound() {
    if (SoundManager* sound = SoundOn()) sound->StopGameSound(soundKey_);
}

}  // namespace quillon
