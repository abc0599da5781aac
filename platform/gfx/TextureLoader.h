// Texture creation helpers: empty textures that follow the device's size rules, and textures
// made from picture files or picture bytes in memory (decoded by ImageDecoder), with a colour
// key, a requested size and format, and generated mip levels.
//
// Size rules: a width or height of 0 or kDefaultValue takes the picture's own size (256 for an
// empty texture); sizes are rounded up to powers of two when the device's capabilities ask
// for it and clamped to its maximum texture size. Mip levels 0 or kDefaultValue mean the full
// chain down to 1 x 1. Format::Unknown takes the picture's format: A8R8G8B8 when the picture
// carries transparency or a colour key is given, else X8R8G8B8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/ImageDecoder.h"

namespace platform::gfx {

// "Take this value from the picture or the device."
constexpr uint32_t kDefaultValue = 0xFFFFFFFFu;

// The bytes given are no picture this loader can read.
constexpr Result kErrInvalidData = static_cast<Result>(0x88760B59u);

// How a picture is fitted to the texture size and how mip levels are made. The low byte is
// the filter; kDefaultValue means Triangle for pictures and Box for mip levels.
struct ImageFilter {
    enum : uint32_t {
        None = 1,      // no scaling: the picture sits at the top-left, the rest is transparent black
        Point = 2,
        Linear = 3,
        Triangle = 4,  // filtered here like Linear
        Box = 5,
        TypeMask = 0xFF,
        Dither = 0x80000,  // accepted; conversions here round without dithering
    };
};

// What the picture itself was, before any resizing or conversion.
struct ImageSourceInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t mipLevels = 1;
    Format format = Format::Unknown;  // A8R8G8B8 with transparency, else X8R8G8B8 (R8G8B8 for 24-bit files)
    ImageFileType fileType = ImageFileType::Unknown;
};

// Adjusts a texture request to what a device with `caps` can create (see the size rules above).
// Null pointers leave that value alone. `caps` with maxTextureWidth 0 sets no size limit.
Result CheckTextureRequirements(const Caps& caps, uint32_t* width, uint32_t* height, uint32_t* mipLevels,
                                uint32_t usage, Format* format, Pool pool);
// The same with the capabilities of `device`.
Result CheckTextureRequirements(IDevice* device, uint32_t* width, uint32_t* height, uint32_t* mipLevels,
                                uint32_t usage, Format* format, Pool pool);

// An empty texture, its request adjusted by CheckTextureRequirements.
Result CreateTexture(IDevice* device, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                     Format format, Pool pool, ITexture** texture);

// A texture from picture bytes. `colorKey` 0 means none; else every picture pixel whose ARGB
// equals it (opaque pictures have alpha 0xFF) becomes transparent black before any filtering.
// `sourceInfo` (may be null) receives what the picture was.
Result CreateTextureFromFileInMemoryEx(IDevice* device, const void* data, size_t size, uint32_t width,
                                       uint32_t height, uint32_t mipLevels, uint32_t usage, Format format,
                                       Pool pool, uint32_t filter, uint32_t mipFilter, Color colorKey,
                                       ImageSourceInfo* sourceInfo, ITexture** texture);
// Defaults: picture size, full mip chain, picture format, managed pool, default filters, no key.
Result CreateTextureFromFileInMemory(IDevice* device, const void* data, size_t size, ITexture** texture);

// The same from a file (a UTF-8 path exactly as the file system names it; callers resolve
// backslashes and letter case first). kErrNotAvailable when the file cannot be read.
Result CreateTextureFromFileEx(IDevice* device, const std::string& path, uint32_t width, uint32_t height,
                               uint32_t mipLevels, uint32_t usage, Format format, Pool pool, uint32_t filter,
                               uint32_t mipFilter, Color colorKey, ImageSourceInfo* sourceInfo,
                               ITexture** texture);
Result CreateTextureFromFile(IDevice* device, const std::string& path, ITexture** texture);

// Writes `image` into `level` of `texture`, converting to the level's format; the image is cut
// or padded (transparent black) to the level size.
Result WriteImageToTextureLevel(ITexture* texture, uint32_t level, const Image& image);

}  // namespace platform::gfx
