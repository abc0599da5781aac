// Pictures of the game table in a tolmar session against the game-server peer: the table started
// with the pointer resting over it, shots that wait until a region has settled or a colour rests
// in one place, pixel counts that compare shots, golden pictures and pictures kept for a reader,
// and a click made once the game has seen the pointer arrive.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/tolmar/TolmarSession.h"

namespace qxtest {

// Where the pointer rests over the table between clicks (the engine animates the game cursor there).
constexpr int kRestX = 700, kRestY = 330;

// Whether the pixel lies in the game cursor's square where the pointer rests.
bool UnderCursor(int x, int y);
// Pixels that differ between two table shots, the cursor's square left out.
int ChangedOutsideCursor(FIBITMAP* a, FIBITMAP* b);
// Whether the region is drawn (not all dark).
bool DrawnShot(FIBITMAP* shot);
// Pixels in the rectangle (x, y, w, h) of two shots of one size that differ by more than a few
// levels; with `lightOnly`, only those that are light in `b` (text drawn white).
int ChangedIn(FIBITMAP* a, FIBITMAP* b, int x, int y, int w, int h, bool lightOnly = false);
// Whether more than 50 pixels differ between two shots of one size.
bool Changed(FIBITMAP* before, FIBITMAP* now);
// Whether the pixel at (x, y) of the shot (from its top) is lit: a window's frame covers it.
bool LitAt(FIBITMAP* shot, int x, int y);
// The pixel at (x, y) of a shot (from its top left) as 0xRRGGBB.
uint32_t PixelAt(FIBITMAP* shot, int x, int y);
// Whether two colours lie within 24 levels in each channel.
bool Near(uint32_t a, uint32_t b);

// tolmar started against the peer (seed 7, on `clock` if given) on a display of its own; the table
// window's place in *wx, *wy, the pointer resting over the table. Use inside ASSERT_NO_FATAL_FAILURE.
void StartTable(GamePeer& server, TolmarSession& s, int* wx, int* wy, std::function<int64_t()> clock = {});

// A region shot once `ready` holds and the region has not changed for `quietMs`, or null after
// 30 s.
FIBITMAP* SettledShotWhen(TolmarSession& s, int x, int y, int w, int h, const std::function<bool(FIBITMAP*)>& ready,
                          int quietMs);
// Settled after differing from `before` (null: any drawn shot).
FIBITMAP* SettledShot(TolmarSession& s, int x, int y, int w, int h, FIBITMAP* before);

// The shot compared with the golden picture `name` of the test data (written instead when the
// goldens are being remade).
void ExpectGolden(FIBITMAP* shot, const std::string& name);
// The shot kept beside the build's programs (folder "shots"), for a person to look at.
void Keep(FIBITMAP* shot, const std::string& name);
// The shot kept when QX_SHOT_DIR names a folder.
void KeepShot(FIBITMAP* shot, const std::string& name);

// Where pixels of a colour lie in a shot: their count and their mean position.
struct Spot {
    int count = 0, x = 0, y = 0;
};
Spot FindColour(FIBITMAP* shot, const std::vector<uint32_t>& colours);
// A picture of that colour at rest where `there` says: found in `shots` shots one after the other
// at one place (a slow frame holds a slide still for a shot or two). Where `there` pins the
// resting place itself, one shot there does: on a loaded machine a shot can take most of the
// time a picture rests.
std::function<bool(FIBITMAP*)> RestingSpot(std::vector<uint32_t> colours, int least, Spot* at,
                                           std::function<bool(const Spot&)> there, int shots = 3);
// None of the colour (at most `most` pixels) in three shots one after the other.
std::function<bool(FIBITMAP*)> NoSpot(std::vector<uint32_t> colours, int most);

// The pointer moved onto (x, y) and left there for two frames of the table's drawing, then
// pressed with `button` (1 left, 3 right): the game has seen it arrive before the button goes
// down. Use inside ASSERT_NO_FATAL_FAILURE.
void ClickAt(TolmarSession& s, int x, int y, int button = 1);

}  // namespace qxtest
