// The lucky draw of the draw window "签到". The hall server sends the draw state (10,9) on its
// own and the window opens while draws are left; button 1 asks for a draw (10,11); the reply
// names the prize, the highlight runs around the eight prize slots for 2500 ms, slows down onto
// the prize in 11 to 18 steps (20 ms, then 10 ms longer each step), the prize's picture flies
// ten steps towards the prize display, and (10,12) takes the prize; its reply tells the user.
// The 100 ms work slot drives the animation (`UpdateCheckPrize`) on the millisecond clock.
//
// Button 1 stays disabled from the (10,11) request to its reply: a second press would send a
// second request, and its reply would restart the run before the first prize was taken.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Mod_Room {

// (10,9): code, draws so far, draws left, value, prize count n, n prize ids. A message that
// promises more prize ids than it carries takes those it carries.
void CheckMsg(const std::vector<std::u16string>& msg);
// Opens the draw window with a new start slot; the eight slots only with exactly eight prizes.
void ShowRoomCheck();
// Button 1 asks for a draw while draws are left and none is asked; button 2 closes the window
// (a running draw is stopped and its prize taken with (10,12)).
void RoomCheck_ButtonClick(int16_t button);
// (10,11): result (0 success) and prize id.
void StartCheckPrize(const std::vector<std::u16string>& msg);
// Starts the animation towards the slot holding prize `id`; nothing runs without one.
void RoomCheckStartTakePrize(int32_t id);
// One animation step.
void UpdateCheckPrize();
// (10,12): result and prize id: the congratulation or "抽奖失败".
void GetCheckPrize(const std::vector<std::u16string>& msg);
// Hall picture 7: the pressed look, then the draw window closed when shown, else opened.
void CheckPictureClick();

// The "drawgoods" entry "goods<number>" of ini/draw.ini as name and picture id; false unless
// it splits at "|" into exactly two parts.
bool DrawGoodsEntry(int32_t number, std::u16string& name, int32_t& picture);

// The animation state (slots 1 to 8; running -1 while the highlight moves).
struct CheckAnimation {
    int16_t running = 0;
    int16_t startSlot = 1, currentSlot = 1, targetSlot = 0;
    uint32_t startTime = 0, stepTime = 0;
    int16_t slowStepsLeft = -1;
    uint32_t stepInterval = 20;
    int16_t flightStepsLeft = 0;
    bool requested = false;  // (10,11) sent, its reply not yet here
};
const CheckAnimation& CheckState();
// The source of uniform numbers in [0, 1) for the start slot (seeded by tests).
void SetCheckRandom(std::function<double()> uniform);
// The animation back to its start and the random source to its default.
void ResetCheckState();

}  // namespace Mod_Room
