// The hall's prize pool and gold ranking. The pool is a figure of up to twelve digit pictures
// (engine pictures 256 to 265 of kind 7) in the hall window's slot pictures 26 to 35, 37 and 38;
// each slot has a rolling animation (animation p - 23 for picture p) and animation 2 flashes
// over a new figure. The first figure stands at once; a later one flashes, rolls after three
// seconds (the 1 s work slot of the frame loop), its digits stop one by one from the lowest and
// the finished figure is laid out again from the first slot. The ranking fills list box 1.
//
// The figure's state lives with the frame loop (Mod_EngineOper: PrizeRevealTime, the flash's
// start; PrizeDigitCount; PrizeStep, 0 idle, 1-12 the next digit to stop, 200 all stopped;
// PrizeStepTime); times are the millisecond clock's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mod_Room {

// Set once the first figure was laid out (the ones after it flash and roll).
extern bool PoolShownOnce;
// Back to the start of the program: no figure shown yet (tests).
void ResetPrizePoolDisplay();

// The slot pictures of the k-th digit counted from the right (38, 37, 35, 34, ..., 26), of the
// j-th digit counted from the left (26, ..., 35, 37, 38), and a slot's rolling animation.
int16_t PoolStopSlot(int k);
int16_t PoolFinalSlot(int j);
int16_t PoolRollAnimation(int16_t slot);
// The digits laid out for a pool value: its whole part as plain decimal digits (never an
// exponent), the lowest twelve of a longer one; "" for 0.
std::string PoolDigits(double pool);

// (10,8): field 0 the pool; stores it in `myinfo.prizePool` and lays it out.
void GetRoomPrizePool(const std::vector<std::u16string>& fields);
// Lays out `myinfo.prizePool`.
void ShowRoomPrizePool();
// One step of the rolling digits (the 1 s work slot calls it on every pass).
void UpdateRoomPrizePool();
// (10,10): field 0 the row count n, then name and gold of each row; list box 1 gets rows
// "1", "2", ... with the name in column 1 and the gold in column 2, in the server's order.
void GoldTopTen(const std::vector<std::u16string>& fields);

}  // namespace Mod_Room
