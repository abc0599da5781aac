// Pictures compared with committed PNG images: a frame read back from a device, and a
// comparison within a tolerance. When a test fails right after a comparison that found
// differing pixels (the comparison it checks, or the last look of a wait for the picture), that
// comparison is kept in the build's shots/failed/<Suite.Case>/ folder: the picture seen
// (<name>.png), the committed one (<name>.golden.png) and the differing pixels in red over the
// committed picture greyed (<name>.differing.png, left-out pixels blue); the files are named in
// the test's output under the failure. With QX_UPDATE_GOLDEN=1 the tests rewrite their images
// instead of comparing.
#pragma once

#include <FreeImage.h>

#include <functional>
#include <string>

#include "platform/gfx/Device.h"

namespace toolkit::test {

// QX_UPDATE_GOLDEN=1: the committed images are to be rewritten.
bool UpdatingGolden();

// The top-left w x h pixels of the device's back buffer as a 24-bit bitmap (caller unloads).
FIBITMAP* BackBuffer(platform::gfx::IDevice* device, int w, int h);

struct GoldenTolerance {
    int levels = 0;  // how far a channel may be off before the pixel counts as differing
    // Pixels left out: x, y from the top left, and the committed picture's pixel (blue, green, red).
    std::function<bool(int x, int y, const BYTE* want)> skip;
    std::string actualName;  // the kept pictures' name (no extension); the golden's name when empty
};

// Pixels of `got` (24-bit) that differ from the PNG `golden`, the comparison held to be kept if
// the test fails before the next one. -1 when the golden image cannot be read or has another size.
int CompareWithGolden(FIBITMAP* got, const std::string& golden, const GoldenTolerance& tolerance = {});

// The w x h region at (left, top) of the PNG screenshot `shotPath` against the PNG `golden`
// (rewritten with QX_UPDATE_GOLDEN=1, then 0): differing pixels as CompareWithGolden counts them,
// -1 when the screenshot cannot be read.
int CompareShotRegion(const std::string& shotPath, int left, int top, int w, int h, const std::string& golden,
                      const GoldenTolerance& tolerance = {});

// `shot` (unloaded here) expected to match `golden` exactly; with QX_UPDATE_GOLDEN=1 it is written
// there instead and the test is marked skipped.
void ExpectGolden(FIBITMAP* shot, const std::string& golden);

}  // namespace toolkit::test
