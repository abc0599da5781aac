// Sound: the sound exports (QL_InitSound is inert; the sound manager is made by the second
// start stage). Each runs inside the export guard; without an engine or with sound off they
// answer 0 or do nothing.
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/effects/SoundManager.h"

using quillon::SoundManager;
using quillon::exports::Guarded;

namespace {
// A flag passed in a 32-bit argument: its low byte counts.
bool Flag(int32_t value) { return (value & 0xFF) != 0; }
}  // namespace

extern "C" {

void QL_InitSound(void) {}

int32_t QL_PlayUISound(const char* path) {
    return Guarded<int32_t>("QL_PlayUISound", [&] {
        SoundManager* m = SoundManager::Instance();
        return m ? static_cast<int32_t>(m->PlayUISound(path)) : 0;
    });
}

int32_t QL_PlayBGMSound(const char* path) {
    return Guarded<int32_t>("QL_PlayBGMSound", [&] {
        SoundManager* m = SoundManager::Instance();
        return m ? static_cast<int32_t>(m->PlayBGMSound(path)) : 0;
    });
}

int32_t QL_PlayConditionSound(const char* path, int32_t loop, const int16_t* rect) {
    return Guarded<int32_t>("QL_PlayConditionSound", [&] {
        SoundManager* m = SoundManager::Instance();
        return m ? static_cast<int32_t>(m->PlayConditionSound(path, Flag(loop), rect)) : 0;
    });
}

void QL_SetVolume(int32_t group, float volume) {
    Guarded<void>("QL_SetVolume", [&] {
        if (SoundManager* m = SoundManager::Instance()) m->SetVolume(group, volume);
    });
}

float QL_GetVolume(int32_t group) {
    return Guarded<float>("QL_GetVolume", [&] {
        SoundManager* m = SoundManager::Instance();
        return m ? m->GetVolume(group) : 0.0f;
    });
}

void QL_SetSoundEnable(int32_t enable, int32_t group) {
    Guarded<void>("QL_SetSoundEnable", [&] {
        if (SoundManager* m = SoundManager::Instance()) m->SetSoundEnable(Flag(enable), group);
    });
}

int32_t QL_CloseUserSound(int32_t handle) {
    return Guarded<int32_t>("QL_CloseUserSound", [&] {
        SoundManager* m = SoundManager::Instance();
        return m ? m->CloseUserSound(static_cast<uint32_t>(handle)) : 0;
    });
}

void QL_closeSoundGroup(int32_t group) {
    Guarded<void>("QL_closeSoundGroup", [&] {
        if (SoundManager* m = SoundManager::Instance()) m->CloseSoundGroup(group);
    });
}

void QL_SetSoundVolume(int32_t handle, float volume) {
    Guarded<void>("QL_SetSoundVolume", [&] {
        if (SoundManager* m = SoundManager::Instance()) m->SetSoundVolume(static_cast<uint32_t>(handle), volume);
    });
}

}  // extern "C"
