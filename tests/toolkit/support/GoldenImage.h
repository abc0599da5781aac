// Pictures compared with committed PNG images: a frame read back from a device, and a
// comparison within a tolerance that leaves a copy of a differing picture in the test folder.
// With QX_UPDATE_GOLDEN=1 the tests rewrite their images instead of comparing.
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
    std::string actualName;  // the differing picture's name in the test folder; "actual_<golden's name>" when empty
};

// Pixels of `got` (24-bit) that differ from the PNG `golden`; on a difference `got` is saved in the
// test folder. -1 when the golden image cannot be read or has another size.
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
