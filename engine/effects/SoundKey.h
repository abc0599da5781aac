// Names of the engine's sounds: the group codes of the sound exports, the key of a positional
// game sound, and the handle that the play exports answer.
#pragma once

#include <compare>
#include <cstdint>

namespace quillon {

// Group codes of the exports; -1 addresses all four groups, other values none.
enum SoundGroupType : int32_t {
    SOUND_GROUP_ALL = -1,
    SOUND_GROUP_BGM = 1,
    SOUND_GROUP_CONDITION = 2,
    SOUND_GROUP_GAME = 3,
    SOUND_GROUP_UI = 4,
};

// A positional sound of the GAME group. Keys order by kind, then owner id, then sound id.
struct SoundKey {
    int32_t kind = 0;
    uint32_t ownerId = 0;
    uint32_t soundId = 0;
    auto operator<=>(const SoundKey&) const = default;
};

// Kinds in use: the card desk's and the players' sounds, and the effects' stage sounds.
inline constexpr int32_t kSoundKeyActor = 16;
inline constexpr int32_t kSoundKeyEffect = 128;

// The keys the callers of the game sounds use: the card desk's running sound number n names
// {16, n, n}; a player's sound {16, player id, sound number}; an effect's stage sound
// {128, effect's local id, sound number}.
inline SoundKey DeskSoundKey(uint32_t number) { return {kSoundKeyActor, number, number}; }
inline SoundKey PlayerSoundKey(uint32_t playerId, uint32_t soundNumber) { return {kSoundKeyActor, playerId, soundNumber}; }
inline SoundKey EffectSoundKey(uint32_t localId, uint32_t soundNumber) { return {kSoundKeyEffect, localId, soundNumber}; }

// SoundHandle: the top four bits name the group, the low 28 bits carry a running number.
inline constexpr uint32_t kSoundHandleUI = 0x10000000u;
inline constexpr uint32_t kSoundHandleCondition = 0x20000000u;
inline constexpr uint32_t kSoundHandleBGM = 0x40000000u;
inline constexpr uint32_t kSoundHandleNumberMask = 0x0FFFFFFFu;

}  // namespace quillon
