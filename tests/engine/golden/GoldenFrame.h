// The frame of a test host read back from the device, and its comparison with a committed image.
#pragma once

#include <FreeImage.h>

#include <memory>
#include <string>

#include "platform/gfx/Device.h"

namespace qxtest {

struct BitmapDeleter {
    void operator()(FIBITMAP* b) const { FreeImage_Unload(b); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// The back buffer as drawn before the present, opaque, top row last as FreeImage keeps it; null
// when it cannot be read.
Bitmap ReadBackBuffer(platform::gfx::IDevice* device, int width, int height);

// Expects `shot` to equal the committed image `name` of the test's data folder, pixel for pixel
// (colour only). With QX_UPDATE_GOLDEN=1 the image is rewritten instead. A differing frame is
// saved beside the test as `<name without .png>_actual.png`.
void ExpectMatchesGolden(FIBITMAP* shot, const std::string& name);

}  // namespace qxtest
