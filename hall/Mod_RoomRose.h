// The rose-petal task: the donation window "捐献" opened from the hall's rose task tile, and
// the three hall messages that feed its figures (Mod_Events holds them): (10,16) the result of
// a donation, (10,17) the hall server's rose number, (10,18) the day's limits. The window's
// `Tag` is empty until the limits are asked for, "1" while asked, then the petals left today.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mod_Room {

// (10,16): result code and sub-code; button 4 (held by the donation) is enabled again.
void RevRoseContribute(const std::vector<std::u16string>& msg);
// (10,17): the rose number `RoseTotalNum`.
void ChangeRoseNum(const std::vector<std::u16string>& msg);
// (10,18): a number not used, the petals left today, the task's progress.
void GetLimitRoseNum(const std::vector<std::u16string>& msg);
// The rose task tile: builds and fills the window, asks for the day's limits once (the reply
// shows the window) or shows it at once.
void RoseTaskClick(int16_t picture);

}  // namespace Mod_Room
