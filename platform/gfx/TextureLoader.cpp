/*
 * Turns picture files or bytes into filled textures, and adjusts texture requests to what the
 * device can create. The file functions read the bytes and pass them to
 * CreateTextureFromFileInMemoryEx, which decodes, settles size and format through
 * CheckTextureRequirements, creates the texture, applies the colour key, resamples and then writes
 * level after level. The shorter overloads only fill in defaults. Output texture pointers are
 * cleared once the arguments pass, so a later failure leaves null there.
 */
#include "platform/gfx/TextureLoader.h"

#include "platform/gfx/PixelFormats.h"

#include <algorithm>
#include <vector>

namespace platform::gfx {
namespace {

constexpr uint32_t kEmptyTextureSize = 256;

// The longer side decides the count: 256 x 64 needs 8 halvings of 256 to reach 1, hence 9 levels.
uint32_t FullMipChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    uint32_t size = std::max(width, height);
    while (size > 1) {
        size >>= 1;
        ++levels;
    }
    return levels;
}

// Only the low byte chooses the filter, so flags above it drop out: 0x80005 (Dither with Box)
// gives Box. Unknown values take the caller's fallback.
ResampleFilter ToResample(uint32_t filter, ResampleFilter fallback) {
    if (filter == kDefaultValue) return fallback;
    switch (filter & ImageFilter::TypeMask) {
        case ImageFilter::None: return ResampleFilter::None;
        case ImageFilter::Point: return ResampleFilter::Point;
        case ImageFilter::Linear:
        case ImageFilter::Triangle: return ResampleFilter::Linear;
        case ImageFilter::Box: return ResampleFilter::Box;
        default: return fallback;
    }
}

bool IsDefault(uint32_t v) { return v == 0 || v == kDefaultValue; }

// Whether a requested format carries alpha, including formats the device cannot store.
bool RequestHasAlpha(Format f) {
    switch (f) {
        case Format::A8R3G3B2:
        case Format::A2B10G10R10:
        case Format::A8P8:
        case Format::A4L4:
        case Format::Dxt2:
        case Format::Dxt3:
        case Format::Dxt4:
        case Format::Dxt5:
            return true;
        default:
            return FormatHasAlpha(f);
    }
}

}  // namespace

Result CheckTextureRequirements(const Caps& caps, uint32_t* width, uint32_t* height, uint32_t* mipLevels,
                                uint32_t /*usage*/, Format* format, Pool /*pool*/) {
    uint32_t w = width ? *width : kDefaultValue;
    uint32_t h = height ? *height : kDefaultValue;
    // With one side missing the result is square, taking the side that was given; 256 x 256
    // applies only when both are missing.
    if (IsDefault(w) && IsDefault(h)) {
        w = h = kEmptyTextureSize;
    } else if (IsDefault(w)) {
        w = h;
    } else if (IsDefault(h)) {
        h = w;
    }
    // Rounding comes before the clamp, so the device's maximum has the last word: a width of 300
    // becomes 512, then 256 where that is the maximum.
    if (caps.textureCaps & Caps::TextureCapsPow2) {
        w = NextPowerOfTwo(w);
        h = NextPowerOfTwo(h);
    }
    if (caps.maxTextureWidth > 0) w = std::min(w, caps.maxTextureWidth);
    if (caps.maxTextureHeight > 0) h = std::min(h, caps.maxTextureHeight);
    if (width) *width = w;
    if (height) *height = h;

    // The chain is measured on the adjusted size, as a reduced texture has fewer levels. A larger
    // request is cut to the full chain, and a device without mip maps gets a single level.
    if (mipLevels) {
        const uint32_t full = FullMipChain(w, h);
        uint32_t levels = IsDefault(*mipLevels) ? full : std::min(*mipLevels, full);
        if (!(caps.textureCaps & Caps::TextureCapsMipMap)) levels = 1;
        *mipLevels = levels;
    }

    if (format) {
        Format f = *format;
        if (f == Format::Unknown) f = Format::A8R8G8B8;
        // A format the device cannot store gets the nearest 32-bit one.
        if (!IsSupportedColorFormat(f)) f = RequestHasAlpha(f) ? Format::A8R8G8B8 : Format::X8R8G8B8;
        *format = f;
    }
    return kOk;
}

Result CheckTextureRequirements(IDevice* device, uint32_t* width, uint32_t* height, uint32_t* mipLevels,
                                uint32_t usage, Format* format, Pool pool) {
    if (!device) return kErrInvalidCall;
    Caps caps;
    const Result r = device->GetDeviceCaps(&caps);
    if (Failed(r)) return r;
    return CheckTextureRequirements(caps, width, height, mipLevels, usage, format, pool);
}

Result CreateTexture(IDevice* device, uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t usage,
                     Format format, Pool pool, ITexture** texture) {
    if (!device || !texture) return kErrInvalidCall;
    *texture = nullptr;
    // The by-value parameters are adjusted in place, so the device call below sees the corrected
    // request.
    const Result r = CheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
    if (Failed(r)) return r;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

Result WriteImageToTextureLevel(ITexture* texture, uint32_t level, const Image& image) {
    if (!texture) return kErrInvalidCall;
    SurfaceDesc desc;
    Result r = texture->GetLevelDesc(level, &desc);
    if (Failed(r)) return r;
    const Image* src = &image;
    Image fitted;
    // ResampleFilter::None cuts or pads without scaling; an image that already fits is used
    // directly, without a copy.
    if (image.width != desc.width || image.height != desc.height) {
        fitted = ResampleImage(image, desc.width, desc.height, ResampleFilter::None);
        src = &fitted;
    }
    LockedRect locked;
    r = texture->LockRect(level, &locked, nullptr, 0);
    if (Failed(r)) return r;
    for (uint32_t y = 0; y < desc.height; ++y) {
        // Destination rows advance by the locked pitch, which may include padding, while the
        // image's rows are packed at exactly its width.
        uint8_t* row = static_cast<uint8_t*>(locked.bits) + ptrdiff_t(y) * locked.pitch;
        ConvertRowFromArgb(desc.format, &src->pixels[size_t(y) * desc.width], row, desc.width);
    }
    return texture->UnlockRect(level);
}

Result CreateTextureFromFileInMemoryEx(IDevice* device, const void* data, size_t size, uint32_t width,
                                       uint32_t height, uint32_t mipLevels, uint32_t usage, Format format,
                                       Pool pool, uint32_t filter, uint32_t mipFilter, Color colorKey,
                                       ImageSourceInfo* sourceInfo, ITexture** texture) {
    if (!device || !texture || !data || size == 0) return kErrInvalidCall;
    *texture = nullptr;

    Image picture;
    ImageInfo info;
    if (!DecodeImage(data, size, picture, &info)) return kErrInvalidData;

    // Recorded before the colour key and resizing alter the picture, but handed to the caller only
    // when everything has succeeded.
    ImageSourceInfo source;
    source.width = info.width;
    source.height = info.height;
    source.fileType = info.type;
    source.format = info.hasAlpha ? Format::A8R8G8B8 : (info.bitsPerPixel == 24 ? Format::R8G8B8 : Format::X8R8G8B8);

    // Missing sides must be filled from the picture first, since CheckTextureRequirements would
    // make them square or 256. Each side is filled alone: a 100 x 60 picture requested with width
    // 50 becomes 50 x 60, not scaled in proportion.
    if (IsDefault(width)) width = picture.width;
    if (IsDefault(height)) height = picture.height;
    // A colour key produces transparent pixels, so it asks for an alpha format even when the
    // picture is opaque.
    if (format == Format::Unknown)
        format = (info.hasAlpha || colorKey != 0) ? Format::A8R8G8B8 : Format::X8R8G8B8;
    Result r = CheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
    if (Failed(r)) return r;

    // Holds the new texture so that an early return below releases it; detach passes the reference
    // to the caller at the end.
    RefPtr<ITexture> created;
    r = device->CreateTexture(width, height, mipLevels, usage, format, pool, created.put());
    if (Failed(r)) return r;

    // The key matches exact colours, so it must run before resampling blends key pixels with their
    // neighbours.
    ApplyColorKey(picture, colorKey);
    Image level = ResampleImage(picture, width, height, ToResample(filter, ResampleFilter::Linear));
    const ResampleFilter mipResample = ToResample(mipFilter, ResampleFilter::Box);
    const uint32_t levels = created->GetLevelCount();
    for (uint32_t i = 0; i < levels; ++i) {
        // Each level is made from the previous one, not from the picture, so the levels must be
        // produced in order.
        if (i > 0) level = NextMipLevel(level, mipResample);
        r = WriteImageToTextureLevel(created.get(), i, level);
        if (Failed(r)) return r;
    }
    if (sourceInfo) *sourceInfo = source;
    *texture = created.detach();
    return kOk;
}

Result CreateTextureFromFileInMemory(IDevice* device, const void* data, size_t size, ITexture** texture) {
    return CreateTextureFromFileInMemoryEx(device, data, size, kDefaultValue, kDefaultValue, kDefaultValue, 0,
                                           Format::Unknown, Pool::Managed, kDefaultValue, kDefaultValue, 0,
                                           nullptr, texture);
}

Result CreateTextureFromFileEx(IDevice* device, const std::string& path, uint32_t width, uint32_t height,
                               uint32_t mipLevels, uint32_t usage, Format format, Pool pool, uint32_t filter,
                               uint32_t mipFilter, Color colorKey, ImageSourceInfo* sourceInfo,
                               ITexture** texture) {
    if (!device || !texture) return kErrInvalidCall;
    *texture = nullptr;
    std::vector<uint8_t> bytes;
    // A file that cannot be read and one that is empty give different errors.
    if (!ReadWholeFile(path, bytes)) return kErrNotAvailable;
    if (bytes.empty()) return kErrInvalidData;
    return CreateTextureFromFileInMemoryEx(device, bytes.data(), bytes.size(), width, height, mipLevels, usage,
                                           format, pool, filter, mipFilter, colorKey, sourceInfo, texture);
}

Result CreateTextureFromFile(IDevice* device, const std::string& path, ITexture** texture) {
    return CreateTextureFromFileEx(device, path, kDefaultValue, kDefaultValue, kDefaultValue, 0, Format::Unknown,
                                   Pool::Managed, kDefaultValue, kDefaultValue, 0, nullptr, texture);
}

}  // namespace platform::gfx
