// Picture decoding for texture creation: image files and image bytes in memory (PNG, BMP, JPEG,
// TGA, DDS, TIFF, ... whatever FreeImage reads) become 32-bit A8R8G8B8 pixels, rows top-down.
// Also the size rules and pixel operations that texture creation applies: colour key,
// power-of-two rounding, placing an image unscaled into a larger surface and resampling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::gfx {

enum class ImageFileType { Unknown, Bmp, Jpg, Tga, Png, Dds, Ppm, Tif, Gif, Ico, Other };

struct ImageInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    ImageFileType type = ImageFileType::Unknown;
    uint32_t bitsPerPixel = 0;  // of the file's pixels, before conversion
    bool hasAlpha = false;      // the file carries transparency (alpha channel or palette table)
};

// 32-bit A8R8G8B8 pixels (0xAARRGGBB in one uint32_t), rows top-down, no padding.
struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;

    Image() = default;
    Image(uint32_t w, uint32_t h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    bool Empty() const { return width == 0 || height == 0; }
    uint32_t& At(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// How an image is resampled to another size.
enum class ResampleFilter {
    None,      // no scaling: the image is placed at the top-left, cut or padded with transparent black
    Point,     // nearest texel
    Linear,    // bilinear over the source texels
    Box,       // average of the source area (good for halving)
};

// The file type of image bytes from their content (Unknown when FreeImage does not know them).
ImageFileType DetectImageType(const void* data, size_t size);

// Decodes image bytes. False (and `out` left empty) when the bytes are no readable image.
// Pictures without transparency get alpha 0xFF; so do 32-bit BMP files whose alpha bytes are
// all 0 (the usual XRGB layout).
bool DecodeImage(const void* data, size_t size, Image& out, ImageInfo* info = nullptr);

// Reads a whole file (UTF-8 path exactly as the file system names it; callers resolve
// backslashes and letter case first) and decodes it.
bool DecodeImageFile(const std::string& path, Image& out, ImageInfo* info = nullptr);

// Reads a whole file into `bytes`; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Every pixel whose whole ARGB value equals `key` becomes transparent black (0). A key of 0
// means "no colour key" and changes nothing. Images without transparency carry alpha 0xFF,
// so a key matches their pixels only when its alpha is 0xFF.
void ApplyColorKey(Image& image, uint32_t key);

// The smallest power of two >= v (1 for 0); values above 2^31 give 2^31.
uint32_t NextPowerOfTwo(uint32_t v);

// A copy of `src` resampled to width x height with `filter` (None places it at the top-left).
Image ResampleImage(const Image& src, uint32_t width, uint32_t height, ResampleFilter filter);

// The next smaller mip level of `src` (each side halved, at least 1) with `filter`.
Image NextMipLevel(const Image& src, ResampleFilter filter);

}  // namespace platform::gfx
