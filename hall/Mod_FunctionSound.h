// The lobby's sounds by their names in ini/ogg.ini (music, interface and game sounds through
// the engine), the hall's sound toggle picture, and the file test the lobby uses for
// installed programs and INI files.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

// `name` is a section of ogg.ini whose key "1" names an entry of section "ogg", the file's
// path under <data>/music. Kind 1 music (one at a time, volume 0.3, kept in BgmHandle),
// 2 an interface sound, any other a game sound at seat 0 with `loop`. Nothing while SoundOn is 0.
void PlaySound(const std::u16string& name, int16_t loop, int16_t kind);
// The file PlaySound plays for `name` (data folder, "music", the ogg.ini entry).
std::u16string SoundPath(const std::u16string& name);
// Animation 13 of the hall window from engine picture 7/254 (sound on) or 7/255.
void ShowSoundSetting();
// True when `path` names an ordinary file whose name equals `fileName` without regard to
// letter case; a trailing ".exe" of either is dropped (programs have no extension here).
bool Is_File_Exist(const std::u16string& path, const std::u16string& fileName);

}  // namespace Mod_Function
