// Sound: the sound exports (QL_InitSound is inert).
// The sound manager is not made by this form of the engine: sound is off, and every export
// answers as it does with sound off (0 or nothing).
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"

using quillon::exports::Guarded;

extern "C" {

void QL_InitSound(void) {}

int32_t QL_PlayUISound(const char*) { return 0; }

int32_t QL_PlayBGMSound(const char*) { return 0; }

int32_t QL_PlayConditionSound(const char*, int32_t, const int16_t*) { return 0; }

void QL_SetVolume(int32_t, float) {}

float QL_GetVolume(int32_t) { return 0.0f; }

void QL_SetSoundEnable(int32_t, int32_t) {}

int32_t QL_CloseUserSound(int32_t) { return 0; }

void QL_closeSoundGroup(int32_t) {}

void QL_SetSoundVolume(int32_t, float) {}

}  // extern "C"
