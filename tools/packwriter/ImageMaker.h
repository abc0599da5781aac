// Small pictures drawn by the writer itself, encoded as image files with FreeImage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qx::packwriter {

// `format`: "png", "jpg", "bmp" or "tga". One colour (0xAARRGGBB) fills the picture; with two
// colours it is a one-pixel checkerboard. Empty result on failure.
std::vector<uint8_t> MakeImage(const std::string& format, int width, int height, const std::vector<uint32_t>& colours);
// A PNG drawn from text art: a first line "palette C=AARRGGBB ..." naming one colour per
// character, then one line per pixel row (top first); characters not in the palette and
// missing cells are transparent. Empty result when the art has no rows.
std::vector<uint8_t> MakeArtImage(const std::string& art, int* width = nullptr, int* height = nullptr);
// An 8-bit greyscale JPEG whose every pixel is `alpha` (an alpha mask).
std::vector<uint8_t> MakeJpegMask(int width, int height, uint8_t alpha);
// A picture file read as it stands.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace qx::packwriter
