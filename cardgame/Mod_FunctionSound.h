// The game's sounds and its two sound switches. Every sound goes through PlaySoundNew
// (Mod_Function.h): a file name built from the kind, the seat's voice and ini/ogg.ini, played
// as music, an interface sound or a game sound at the seat. The switches come from
// ini/GameSetting.ini and change through the settings window "客户端设置".
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

// The music now playing (0: none); the switches: EffectSwitch gates the music,
// OperationSoundSwitch every interface and game sound (on when not 0). They are the client's
// settings, kept apart from the table's record so that a table reset leaves them as chosen.
extern int32_t BgmHandle;
extern uint8_t EffectSwitch, OperationSoundSwitch;

// The random source of the sound choices (fragment and voice), seeded from the clock at the
// first sound unless a caller seeded it; a uniform number in [0, 1).
void SeedSoundRandom(uint32_t seed);
double SoundRandom();

// The switches from GameSetting.ini (both 1 when the file or a key is missing).
void GetSetting();
// Buttons 2-5 of the settings window checked (8) or not (0) from the switches; builds the window
// on first use and leaves its visibility alone.
void ShowSetting();
// A button of the settings window: 1 hides it, 2/3 interface and game sounds on/off, 4/5 the
// music on/off, each written to GameSetting.ini at once.
void Setting_ButtonClick(int16_t bindex);
// The settings window's index, built from the description on first use (0 when it has none).
int16_t SettingForm();

}  // namespace Mod_Function
