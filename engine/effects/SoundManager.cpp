/*
 * Sets up the sound system, builds the groups and the channel pool on it, and routes calls to a
 * group by its code or by the top bits of a handle. If setup fails, the groups stay null and
 * available_ stays false, which is why the calls test it before they touch a group. Records are
 * shared by path and counted by the channels holding them. Update, run once per frame, moves the
 * listener, advances the fades and unloads sounds without users.
 */
#include "engine/effects/SoundManager.h"

#include <cmath>

#include "engine/effects/ConditionSoundGroup.h"
#include "engine/effects/GameSoundGroup.h"
#include "engine/effects/SoundGroup.h"

namespace quillon {

namespace snd = platform::sound;

namespace {
SoundManager* g_sound = nullptr;
}

SoundManager* SoundManager::Instance() { return g_sound; }

SoundManager::SoundManager(Options options) : options_(std::move(options)) {
    g_sound = this;
    available_ = CreateSystem();
    if (available_) {
        ui_ = std::make_unique<UISoundGroup>(*this);
        bgm_ = std::make_unique<BGMSoundGroup>(*this);
        condition_ = std::make_unique<ConditionSoundGroup>(*this, bgm_.get());
        game_ = std::make_unique<GameSoundGroup>(*this);
        soundFolder_ = options_.soundFolder;
        for (size_t i = 0; i < kPoolSize; ++i) {
            // The pool channels take game_ as their owner, so the group has to be built before
            // them.
            poolStorage_.push_back(std::make_unique<SoundChannel>(game_.get(), true));
            poolStorage_.back()->Reset();
            pool_.push_back(poolStorage_.back().get());
        }
    }
    handleCounter_ = 0;
}

SoundManager::~SoundManager() {
    // Groups first (each stops the channels it holds), then the fades' channels, the cached
    // sounds, the pool and the system.
    ui_.reset();
    bgm_.reset();
    condition_.reset();
    game_.reset();
    for (SoundFade& f : fades_) {
        f.channel->StopChannel();
        f.channel->Drop();
    }
    fades_.clear();
    // Drop writes to the record's user count, so this has to run before cache_ is cleared. It also
    // leaves record null, so the channels' own destructors touch no freed record.
    for (auto& c : poolStorage_) {
        c->StopChannel();
        c->Drop();
    }
    for (auto& [path, record] : cache_)
        if (record->sound) record->sound->release();
    cache_.clear();
    pool_.clear();
    poolStorage_.clear();
    DestroySystem();
    if (g_sound == this) g_sound = nullptr;
}

// Each failure after Create destroys the system again, so a false result leaves no half-built
// system behind.
bool SoundManager::CreateSystem() {
    if (snd::System::Create(&system_) != snd::Result::OK) return false;
    uint32_t version = 0;
    if (system_->getVersion(&version) != snd::Result::OK || version < snd::kVersion) {
        DestroySystem();
        return false;
    }
    system_->SetClock(options_.clock ? options_.clock : std::function<uint32_t()>());
    uint32_t caps = 0;
    snd::SpeakerMode speakers = snd::SpeakerMode::STEREO;
    if (system_->getDriverCaps(0, &caps, nullptr, nullptr, &speakers) == snd::Result::OK) {
        system_->setSpeakerMode(speakers);
        if (caps & snd::CAPS_HARDWARE_EMULATED) system_->setDSPBufferSize(1024, 10);
    }
    system_->setSoftwareChannels(20);
    system_->setOutput(options_.output);
    snd::Result r = system_->init(100, 0, options_.window);
    // Only this error is retried without a device; any other failure of init ends the setup.
    if (r == snd::Result::ERR_OUTPUT_INIT) {
        // No audio device (a server, a headless run): play silently on the clock.
        system_->setOutput(snd::OutputType::NOSOUND);
        r = system_->init(100, 0, options_.window);
        if (r == snd::Result::OK) {
            silent_ = true;
            if (options_.log) options_.log("SoundManager: no audio device, sound plays silently");
        }
    } else if (r == snd::Result::OK && options_.output == snd::OutputType::NOSOUND) {
        silent_ = true;
    }
    if (r != snd::Result::OK) {
        DestroySystem();
        return false;
    }
    system_->set3DSettings(1.0f, 1.0f, 1.0f);
    // The master group is not kept; failing to get it counts as a failed setup.
    snd::ChannelGroup* master = nullptr;
    if (system_->getMasterChannelGroup(&master) != snd::Result::OK) {
        DestroySystem();
        return false;
    }
    return true;
}

// The null check lets the destructor call this after a failed setup.
void SoundManager::DestroySystem() {
    if (!system_) return;
    system_->close();
    system_->release();
    system_ = nullptr;
}

SoundGroup* SoundManager::GetGroup(int32_t type) const {
    switch (type) {
    case SOUND_GROUP_BGM: return bgm_.get();
    case SOUND_GROUP_CONDITION: return condition_.get();
    case SOUND_GROUP_GAME: return game_.get();
    case SOUND_GROUP_UI: return ui_.get();
    default: return nullptr;
    }
}

// Records stay in the cache until the manager is destroyed, so pointers to them remain valid even
// while the sound is unloaded. A failed load leaves a record with a null sound, and the next call
// tries again. The mode counts only when loading: a path already loaded comes back as it was first
// created. The caller has to hold the record before the next Update, or the sound is released.
SoundRecord* SoundManager::GetSound(const std::string& path, snd::Mode mode) {
    if (!system_) return nullptr;
    // Keyed by the full path, so that two folders' files of one name stay two sounds.
    std::string key = path;
    for (char& c : key)
        if (c == '\\') c = '/';
    auto& slot = cache_[key];
    if (!slot) slot = std::make_unique<SoundRecord>();
    if (!slot->sound) {
        snd::Sound* sound = nullptr;
        if (system_->createSound(key.c_str(), mode, nullptr, &sound) != snd::Result::OK) return nullptr;
        sound->setMode(snd::MODE_LOOP_OFF);
        slot->sound = sound;
    }
    return slot.get();
}

// Channels leave at the front and return at the back, so the one idle longest is used next. Null
// when all are out, whether playing or fading.
SoundChannel* SoundManager::TakePoolChannel() {
    if (pool_.empty()) return nullptr;
    SoundChannel* c = pool_.front();
    pool_.pop_front();
    return c;
}

void SoundManager::ReturnPoolChannel(SoundChannel* channel) { pool_.push_back(channel); }

// The channel stays out of the pool during the fade; UpdateFades resets it and puts it back.
void SoundManager::AddFade(const SoundKey& key, SoundChannel* channel, float startVolume) {
    if (!available_) return;
    fades_.push_back({key, channel, Now(), startVolume});
}

// UI and BGM share the counter. From 0, a UI handle is 0x10000001; at 0x0FFFFFFF the answer is the
// bare group bit and counting restarts. The group bit keeps a handle from being 0, which means
// nothing was played.
uint32_t SoundManager::NextHandle(uint32_t groupBit) {
    if (handleCounter_ < kSoundHandleNumberMask) return ++handleCounter_ | groupBit;
    handleCounter_ = 0;
    return groupBit;
}

uint32_t SoundManager::PlayUISound(const char* path) {
    if (!path || !available_ || !ui_->IsEnabled()) return 0;
    if (!ui_->Play(path)) return 0;
    return NextHandle(kSoundHandleUI);
}

uint32_t SoundManager::PlayBGMSound(const char* path) {
    if (!path || !available_ || !bgm_->IsEnabled()) return 0;
    if (!bgm_->Play(path)) return 0;
    return NextHandle(kSoundHandleBGM);
}

uint32_t SoundManager::PlayConditionSound(const char* path, bool loop, const int16_t* rect) {
    if (!path || !available_ || !condition_->IsEnabled()) return 0;
    // The group numbers its own sounds. Its 0 has to be tested before the group bits are added, or
    // a failure would look like handle 0x20000000.
    const uint32_t number = condition_->PlayAt(path, loop, rect);
    return number ? (kSoundHandleCondition | number) : 0;
}

void SoundManager::SetVolume(int32_t type, float volume) {
    if (!available_) return;
    if (type == SOUND_GROUP_ALL) {
        for (int32_t t : {SOUND_GROUP_UI, SOUND_GROUP_GAME, SOUND_GROUP_CONDITION, SOUND_GROUP_BGM})
            GetGroup(t)->SetVolume(volume);
    } else if (SoundGroup* g = GetGroup(type)) {
        g->SetVolume(volume);
    }
}

// SOUND_GROUP_ALL names no single group, so it answers 0 here.
float SoundManager::GetVolume(int32_t type) const {
    if (!available_) return 0.0f;
    const SoundGroup* g = GetGroup(type);
    return g ? g->GetVolume() : 0.0f;
}

// This works the mute and not the enabled flag, so UI and BGM sounds played while muted still
// start and return handles.
void SoundManager::SetSoundEnable(bool enable, int32_t type) {
    if (!available_) return;
    if (type == SOUND_GROUP_ALL) {
        for (int32_t t : {SOUND_GROUP_UI, SOUND_GROUP_GAME, SOUND_GROUP_CONDITION, SOUND_GROUP_BGM})
            GetGroup(t)->SetMute(!enable);
    } else if (SoundGroup* g = GetGroup(type)) {
        g->SetMute(!enable);
    }
}

// Handle 0x20000005 gives 2 on top and stops condition sound 5. For UI and BGM the number is
// ignored, so an old handle stops whatever plays now. Unknown handles also answer 1; 0 means only
// that there is no sound system.
int32_t SoundManager::CloseUserSound(uint32_t handle) {
    if (!available_) return 0;
    switch (handle >> 28) {
    case 0x1: ui_->StopAll(); break;
    case 0x2: condition_->Stop(handle & kSoundHandleNumberMask); break;
    case 0x4: bgm_->StopAll(); break;
    default: break;
    }
    return 1;
}

void SoundManager::CloseSoundGroup(int32_t type) {
    if (!available_) return;
    if (type == SOUND_GROUP_ALL) {
        for (int32_t t : {SOUND_GROUP_BGM, SOUND_GROUP_CONDITION, SOUND_GROUP_GAME, SOUND_GROUP_UI})
            GetGroup(t)->StopAll();
    } else if (SoundGroup* g = GetGroup(type)) {
        g->StopAll();
    }
}

// The volume goes to the whole group, not just to the sound the handle was given for.
void SoundManager::SetSoundVolume(uint32_t handle, float volume) {
    if (!available_) return;
    switch (handle >> 28) {
    case 0x1: ui_->SetVolume(volume); break;
    case 0x2: condition_->SetVolume(volume); break;
    case 0x4: bgm_->SetVolume(volume); break;
    default: break;
    }
}

// True means the request reached the group, not that a sound started.
bool SoundManager::PlayGameSound(const std::string& path, const SoundKey& key, float x, float y, bool loop, bool force) {
    if (!available_ || !game_->IsEnabled()) return false;
    game_->PlaySound(path, key, x, y, loop, force);
    return true;
}

bool SoundManager::StopGameSound(const SoundKey& key) {
    if (!available_) return false;
    game_->StopSound(key);
    return true;
}

bool SoundManager::SetGameSoundPosition(const SoundKey& key, float x, float y) {
    if (!available_) return false;
    game_->SetSoundPosition(key, x, y);
    return true;
}

void SoundManager::UpdateFades() {
    const uint32_t now = Now();
    for (auto it = fades_.begin(); it != fades_.end();) {
        // Unsigned subtraction stays right when the clock wraps: start 0xFFFFFF00 and now 0x100
        // give 512 ms.
        const uint32_t elapsed = now - it->start;
        if (elapsed < kFadeMs) {
            // The fade is linear: a start volume of 0.8 is at 0.6 after 250 ms.
            if (!it->channel->channel.IsNull())
                it->channel->channel.setVolume((1.0f - float(elapsed) / float(kFadeMs)) * it->startVolume);
            ++it;
        } else {
            it->channel->Reset();
            pool_.push_back(it->channel);
            it = fades_.erase(it);
        }
    }
}

void SoundManager::Update(float x, float y) {
    if (!available_ || !system_) return;
    // World pixels become 4-pixel units. Floor rounds down on both sides of zero, so 10 gives 2
    // and -10 gives -3.
    listenerPosition_ = {std::floor(x * 0.25f), std::floor(y * 0.25f), 0.0f};
    system_->set3DListenerAttributes(0, &listenerPosition_, &listenerVelocity_, &listenerForward_, &listenerUp_);
    UpdateFades();
    system_->update();
    game_->Update();
    // Runs after the fades, so a sound whose last user was a fade that just ended is released in
    // the same frame. The record stays, and GetSound loads it again on demand.
    for (auto& [path, record] : cache_) {
        if (record->users == 0 && record->sound) {
            record->sound->release();
            record->sound = nullptr;
        }
    }
}

// Unlike CachedSoundCount, this leaves out records whose sound was released or failed to load.
size_t SoundManager::LoadedSoundCount() const {
    size_t n = 0;
    for (const auto& [path, record] : cache_) n += record->sound != nullptr;
    return n;
}

// Number 12 with folder "music/" gives "music/12.qsd". The folder is copied only once the system
// is up; without it the result is "12.qsd".
std::string SoundManager::GetSoundFilePath(uint32_t number) const { return soundFolder_ + std::to_string(number) + ".qsd"; }

bool SoundManager::LoadSoundList(uint32_t id, SoundList& target) const {
    const SoundList* list = options_.findSoundList ? options_.findSoundList(id) : nullptr;
    if (!list) return false;
    // The loader may hand back the caller's own list, which then needs no copy. When no list is
    // found, target is left unchanged.
    if (list != &target) target = *list;
    return true;
}

}  // namespace quillon
