// The engine's single sound object: the sound system, the four sound groups (UI, BGM,
// CONDITION, GAME), the cache of loaded sounds by full path, the pool of 25 channels of the
// GAME group, the fade-outs in progress and the listener. Everything runs on the frame thread.
//
// The sound exports reach it through the group codes and handles of SoundKey.h; inside the
// engine the card desk, the players and the effects play positional sounds with
// PlayGameSound / StopGameSound / SetGameSoundPosition and move the listener with Update.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/SoundChannel.h"
#include "engine/effects/SoundKey.h"
#include "engine/effects/SoundList.h"
#include "platform/sound/System.h"

namespace quillon {

class SoundGroup;
class UISoundGroup;
class BGMSoundGroup;
class ConditionSoundGroup;
class GameSoundGroup;

struct SoundFade {
    SoundKey key;
    SoundChannel* channel = nullptr;
    uint32_t start = 0;
    float startVolume = 1.0f;
};

class SoundManager {
public:
    struct Options {
        // The engine clock (ms); times the fades and, without a device, the playback.
        std::function<uint32_t()> clock;
        // Folder of the numbered sound files ("music/"), "" for none.
        std::string soundFolder;
        // The loader's sound list under an id, or null.
        std::function<const SoundList*(uint32_t)> findSoundList;
        // NOSOUND plays silently without trying a device (tests); AUTODETECT tries the device
        // first and falls back to silent play when there is none.
        platform::sound::OutputType output = platform::sound::OutputType::AUTODETECT;
        // The device window, handed to the system as its extra driver data.
        void* window = nullptr;
        // Told once when no device could be opened and the sound plays silently.
        std::function<void(const std::string&)> log;
    };

    static constexpr size_t kPoolSize = 25;
    static constexpr uint32_t kFadeMs = 1000;

    explicit SoundManager(Options options);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    static SoundManager* Instance();

    // True when the sound system is set up ("sound on"); false for the whole run otherwise.
    bool IsAvailable() const { return available_; }
    // True when no device was found and sound plays silently.
    bool IsSilent() const { return silent_; }
    platform::sound::System* GetSystem() const { return system_; }

    // -- the exports' operations (the result each export answers)
    uint32_t PlayUISound(const char* path);
    uint32_t PlayBGMSound(const char* path);
    uint32_t PlayConditionSound(const char* path, bool loop, const int16_t* rect);
    void SetVolume(int32_t type, float volume);
    float GetVolume(int32_t type) const;
    void SetSoundEnable(bool enable, int32_t type);
    int32_t CloseUserSound(uint32_t handle);
    void CloseSoundGroup(int32_t type);
    void SetSoundVolume(uint32_t handle, float volume);

    // -- game sounds for the card desk, the players and the effects. Positions in world pixels.
    bool PlayGameSound(const std::string& path, const SoundKey& key, float x, float y, bool loop, bool force);
    bool StopGameSound(const SoundKey& key);
    bool SetGameSoundPosition(const SoundKey& key, float x, float y);
    // Per frame with the camera's (or the followed player's) position: listener, fades, the
    // system's update, the GAME group's update, and loaded sounds no channel holds let go.
    void Update(float x, float y);
    // The sound folder, the number in decimal and ".qsd".
    std::string GetSoundFilePath(uint32_t number) const;
    // A copy of the loader's list under `id` into `target`; false when there is none.
    bool LoadSoundList(uint32_t id, SoundList& target) const;

    // -- for the groups
    SoundRecord* GetSound(const std::string& path, platform::sound::Mode mode);
    SoundChannel* TakePoolChannel();
    void ReturnPoolChannel(SoundChannel* channel);
    void AddFade(const SoundKey& key, SoundChannel* channel, float startVolume);

    SoundGroup* GetGroup(int32_t type) const;
    UISoundGroup* UI() const { return ui_.get(); }
    BGMSoundGroup* BGM() const { return bgm_.get(); }
    ConditionSoundGroup* Condition() const { return condition_.get(); }
    GameSoundGroup* Game() const { return game_.get(); }
    const std::list<SoundFade>& Fades() const { return fades_; }
    size_t PoolCount() const { return pool_.size(); }
    size_t CachedSoundCount() const { return cache_.size(); }
    size_t LoadedSoundCount() const;
    const platform::sound::Vector& ListenerPosition() const { return listenerPosition_; }
    uint32_t HandleCounter() const { return handleCounter_; }
    void SetHandleCounter(uint32_t counter) { handleCounter_ = counter; }

private:
    bool CreateSystem();
    void DestroySystem();
    uint32_t NextHandle(uint32_t groupBit);
    void UpdateFades();
    uint32_t Now() const { return options_.clock ? options_.clock() : 0; }

    Options options_;
    platform::sound::System* system_ = nullptr;
    bool available_ = false;
    bool silent_ = false;
    platform::sound::Vector listenerPosition_, listenerVelocity_, listenerForward_{0, 0, 1}, listenerUp_{0, 1, 0};
    std::list<SoundFade> fades_;
    std::string soundFolder_;
    std::map<std::string, std::unique_ptr<SoundRecord>> cache_;
    std::unique_ptr<UISoundGroup> ui_;
    std::unique_ptr<BGMSoundGroup> bgm_;
    std::unique_ptr<ConditionSoundGroup> condition_;
    std::unique_ptr<GameSoundGroup> game_;
    uint32_t handleCounter_ = 0;
    std::vector<std::unique_ptr<SoundChannel>> poolStorage_;
    std::deque<SoundChannel*> pool_;
};

}  // namespace quillon
