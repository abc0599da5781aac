// Condition sounds: numbered streams, 2D or placed by a rectangle, each on a channel of its
// own. While any is registered the background music is held muted; it stays registered when
// it ends by itself, until it is stopped by number or with the whole group.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/effects/SoundGroup.h"

namespace quillon {

class ConditionSoundGroup final : public SoundGroup {
public:
    ConditionSoundGroup(SoundManager& manager, BGMSoundGroup* bgm);
    ~ConditionSoundGroup() override;

    // Plays `path` (looping when `loop`); with `rect` (left, top, right, bottom) the sound sits
    // at the rectangle's centre, its distances taken from the half diagonal. The number (from
    // 1, after 0x0FFFFFFF again 1), or 0 when the file could not be loaded.
    uint32_t PlayAt(const std::string& path, bool loop, const int16_t* rect);
    // Stops and forgets the number; with none left the music's hold is let go.
    void Stop(uint32_t number);
    void StopAll() override;

    size_t Count() const { return channels_.size(); }
    SoundChannel* Find(uint32_t number) const;

private:
    void Release(std::map<uint32_t, std::unique_ptr<SoundChannel>>::iterator it);

    std::map<uint32_t, std::unique_ptr<SoundChannel>> channels_;
    uint32_t counter_ = 0;
    BGMSoundGroup* bgm_;
};

}  // namespace quillon
