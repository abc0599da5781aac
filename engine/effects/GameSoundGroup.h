// Positional game sounds named by a SoundKey, on channels taken from the manager's pool of
// 25. Positions are world pixels, kept in 4-pixel units. A stopped sound fades out over
// 1000 ms (the manager's fades); above 20 registered keys a new sound is refused, or, when
// forced, the smallest key fades out to make room.
#pragma once

#include <map>
#include <string>

#include "engine/effects/SoundGroup.h"

namespace quillon {

class GameSoundGroup final : public SoundGroup {
public:
    explicit GameSoundGroup(SoundManager& manager);
    ~GameSoundGroup() override;

    static constexpr size_t kKeyLimit = 20;

    // True when a new sound started under `key`: a registered key is only moved (and its loop
    // set), not restarted; a sound of the same kind and owner with another sound id fades out.
    bool PlaySound(const std::string& path, const SoundKey& key, float x, float y, bool loop, bool force);
    // Loop off and a 1000 ms fade; the key is free at once.
    void StopSound(const SoundKey& key);
    void SetSoundPosition(const SoundKey& key, float x, float y);
    void StopAll() override;
    // Per frame: channels that ended (or never started) go back to the pool.
    void Update();

    const std::map<SoundKey, SoundChannel*>& Registered() const { return channels_; }

private:
    void FadeOut(std::map<SoundKey, SoundChannel*>::iterator it);

    std::map<SoundKey, SoundChannel*> channels_;
};

}  // namespace quillon
