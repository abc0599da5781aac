/*
 * Turns encoded picture bytes into top-down ARGB pixels through FreeImage, then offers the pixel
 * work done on the result. DecodeImageFile reads the file and hands its bytes to DecodeImage,
 * which detects the format, loads a bitmap, brings it to 32 bits and copies it row by row into the
 * caller's Image. Small owner types release the FreeImage handles on each return path. Resizing
 * goes through ResampleImage, which settles empty and same-size cases before choosing a filter
 * routine, so those routines can rely on non-zero sizes. Nothing here keeps state between calls.
 */
#include "platform/gfx/ImageDecoder.h"

#include "platform/gfx/BitmapLoader.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace platform::gfx {
namespace {

ImageFileType FromFreeImage(FREE_IMAGE_FORMAT fif) {
    switch (fif) {
        case FIF_UNKNOWN: return ImageFileType::Unknown;
        case FIF_BMP: return ImageFileType::Bmp;
        case FIF_JPEG: return ImageFileType::Jpg;
        case FIF_TARGA: return ImageFileType::Tga;
        case FIF_PNG: return ImageFileType::Png;
        case FIF_DDS: return ImageFileType::Dds;
        // The text and raw variants of the three netpbm formats share one type. A known format
        // without its own entry becomes Other, which DecodeImage still accepts; only Unknown stops
        // it.
        case FIF_PBM: case FIF_PBMRAW: case FIF_PGM: case FIF_PGMRAW: case FIF_PPM: case FIF_PPMRAW:
            return ImageFileType::Ppm;
        case FIF_TIFF: return ImageFileType::Tif;
        case FIF_GIF: return ImageFileType::Gif;
        case FIF_ICO: return ImageFileType::Ico;
        default: return ImageFileType::Other;
    }
}

// FreeImage takes a non-const pointer for memory streams but only reads through it here.
class MemoryStream {
public:
    MemoryStream(const void* data, size_t size) {
        // The size check comes before the cast because DWORD has 32 bits: a size of 2^32 + 10
        // would otherwise be opened as 10 bytes. A rejected size leaves mem_ null, which callers
        // test through get(). FreeImage wraps the buffer without copying it, so the bytes must
        // outlive this object.
        if (size > 0 && size <= std::numeric_limits<DWORD>::max())
            mem_ = FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(data)), DWORD(size));
    }
    ~MemoryStream() {
        if (mem_) FreeImage_CloseMemory(mem_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    FIMEMORY* get() const { return mem_; }

private:
    FIMEMORY* mem_ = nullptr;
};

struct BitmapHolder {
    FIBITMAP* dib = nullptr;
    explicit BitmapHolder(FIBITMAP* d) : dib(d) {}
    ~BitmapHolder() {
        if (dib) FreeImage_Unload(dib);
    }
    // Copying is barred because two holders of one bitmap would unload it twice.
    BitmapHolder(const BitmapHolder&) = delete;
    BitmapHolder& operator=(const BitmapHolder&) = delete;
    void reset(FIBITMAP* d) {
        // Passing the bitmap already held is harmless: it is neither unloaded nor lost.
        if (dib && dib != d) FreeImage_Unload(dib);
        dib = d;
    }
};

inline uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

}  // namespace

ImageFileType DetectImageType(const void* data, size_t size) {
    if (!data || size == 0) return ImageFileType::Unknown;
    MemoryStream mem(data, size);
    if (!mem.get()) return ImageFileType::Unknown;
    return FromFreeImage(FreeImage_GetFileTypeFromMemory(mem.get(), 0));
}

bool DecodeImage(const void* data, size_t size, Image& out, ImageInfo* info) {
    // Clearing the output first means each failure below leaves it empty. `info` is written only
    // on success.
    out = Image();
    if (!data || size == 0) return false;
    MemoryStream mem(data, size);
    if (!mem.get()) return false;
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromMemory(mem.get(), 0);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return false;
    // Declared after `mem`, so the bitmap is unloaded before the stream it came from is closed.
    BitmapHolder src(LoadBitmapFromMemory(fif, mem.get()));
    if (!src.dib || !FreeImage_HasPixels(src.dib)) return false;

    // These facts are taken before any conversion, so bit depth and transparency describe the file
    // and not the 32-bit copy.
    ImageInfo local;
    local.type = FromFreeImage(fif);
    local.width = FreeImage_GetWidth(src.dib);
    local.height = FreeImage_GetHeight(src.dib);
    local.bitsPerPixel = FreeImage_GetBPP(src.dib);
    local.hasAlpha = FreeImage_IsTransparent(src.dib) != FALSE;
    if (local.width == 0 || local.height == 0) return false;

    // 16-bit-per-channel, float and other non-standard pictures become an 8-bit picture first.
    if (FreeImage_GetImageType(src.dib) != FIT_BITMAP) {
        // TRUE asks FreeImage to scale the value range into 0..255 instead of cutting values off.
        FIBITMAP* std8 = FreeImage_ConvertToStandardType(src.dib, TRUE);
        if (!std8) return false;
        src.reset(std8);
    }
    // FreeImage returns a separate bitmap even when the source already has 32 bits, so each holder
    // unloads its own.
    BitmapHolder rgba(FreeImage_ConvertTo32Bits(src.dib));
    if (!rgba.dib) return false;

    out.width = local.width;
    out.height = local.height;
    out.pixels.resize(size_t(out.width) * out.height);
    // OR-ing this mask in makes opaque pictures carry alpha 0xFF whatever the fourth byte holds:
    // B=0x10, G=0x20, R=0x30, A=0 becomes 0xFF302010. With transparency the mask is 0 and the
    // file's alpha stays.
    const uint32_t forceAlpha = local.hasAlpha ? 0u : 0xFF000000u;
    for (uint32_t y = 0; y < out.height; ++y) {
        // FreeImage keeps rows bottom-up; its 32-bit pixels are B, G, R, A bytes in memory.
        const BYTE* row = FreeImage_GetScanLine(rgba.dib, int(out.height - 1 - y));
        uint32_t* dst = &out.pixels[size_t(y) * out.width];
        for (uint32_t x = 0; x < out.width; ++x) {
            const BYTE* p = row + size_t(x) * 4;
            dst[x] = (uint32_t(p[FI_RGBA_ALPHA]) << 24 | uint32_t(p[FI_RGBA_RED]) << 16 |
                                uint32_t(p[FI_RGBA_GREEN]) << 8 | uint32_t(p[FI_RGBA_BLUE])) |
                              forceAlpha;
        }
    }
    // 32-bit BMP files usually leave the fourth byte 0 (XRGB): all alpha 0 means "no alpha".
    if (local.type == ImageFileType::Bmp && local.hasAlpha) {
        bool anyAlpha = false;
        // A single non-zero alpha anywhere is enough to keep the whole channel as real
        // transparency.
        for (uint32_t p : out.pixels) anyAlpha |= (p >> 24) != 0;
        if (!anyAlpha) {
            local.hasAlpha = false;
            for (uint32_t& p : out.pixels) p |= 0xFF000000u;
        }
    }
    if (info) *info = local;
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff len = in.tellg();
    if (len < 0) return false;
    in.seekg(0, std::ios::beg);
    bytes.resize(size_t(len));
    // An empty file skips the read and counts as success with no bytes; DecodeImage then rejects
    // the zero size.
    if (len > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), len)) {
        bytes.clear();
        return false;
    }
    return true;
}

bool DecodeImageFile(const std::string& path, Image& out, ImageInfo* info) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        out = Image();
        return false;
    }
    return DecodeImage(bytes.data(), bytes.size(), out, info);
}

void ApplyColorKey(Image& image, uint32_t key) {
    if (key == 0) return;
    for (uint32_t& p : image.pixels) {
        // Alpha takes part in the comparison: key 0xFFFF00FF clears that exact value but leaves
        // 0x80FF00FF alone.
        if (p == key) p = 0;
    }
}

uint32_t NextPowerOfTwo(uint32_t v) {
    if (v <= 1) return 1;
    // Without this cap the shift below would push the only set bit out, leaving p at 0 and the
    // loop without an end. Ordinary values double up from 1, so 300 gives 512.
    if (v > 0x80000000u) return 0x80000000u;
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

namespace {

// The zero fill supplies the padding and the copy covers only the shared area: 5x5 into 8x8 leaves
// columns and rows 5 to 7 transparent. Rows are copied singly because the two images differ in row
// length.
Image PlaceTopLeft(const Image& src, uint32_t w, uint32_t h) {
    Image dst(w, h, 0);
    const uint32_t cw = std::min(w, src.width);
    const uint32_t ch = std::min(h, src.height);
    for (uint32_t y = 0; y < ch; ++y) {
        std::memcpy(&dst.pixels[size_t(y) * w], &src.pixels[size_t(y) * src.width], size_t(cw) * 4);
    }
    return dst;
}

Image ResamplePoint(const Image& src, uint32_t w, uint32_t h) {
    Image dst(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        // Samples at the centre of the target pixel, (y + 0.5) * src.height / h, kept in integers
        // by doubling both sides. Going from 4 rows to 2 picks rows 1 and 3. As 2y + 1 stays below
        // 2h, the result stays inside the source.
        const uint32_t sy = uint32_t((uint64_t(y) * 2 + 1) * src.height / (uint64_t(h) * 2));
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t sx = uint32_t((uint64_t(x) * 2 + 1) * src.width / (uint64_t(w) * 2));
            dst.At(x, y) = src.At(sx, sy);
        }
    }
    return dst;
}

Image ResampleLinear(const Image& src, uint32_t w, uint32_t h) {
    Image dst(w, h);
    const double fx = double(src.width) / w;
    const double fy = double(src.height) / h;
    for (uint32_t y = 0; y < h; ++y) {
        // Maps pixel centres to pixel centres. Enlarging 2 to 4 gives -0.25, 0.25, 0.75 and 1.25;
        // the clamp turns the outer two into 0 and 1, so edges repeat and no negative value
        // reaches the unsigned cast.
        double sy = (y + 0.5) * fy - 0.5;
        sy = std::clamp(sy, 0.0, double(src.height - 1));
        const uint32_t y0 = uint32_t(sy);
        const uint32_t y1 = std::min(y0 + 1, src.height - 1);
        const double ty = sy - y0;
        for (uint32_t x = 0; x < w; ++x) {
            double sx = (x + 0.5) * fx - 0.5;
            sx = std::clamp(sx, 0.0, double(src.width - 1));
            const uint32_t x0 = uint32_t(sx);
            const uint32_t x1 = std::min(x0 + 1, src.width - 1);
            const double tx = sx - x0;
            const uint32_t c00 = src.At(x0, y0), c10 = src.At(x1, y0);
            const uint32_t c01 = src.At(x0, y1), c11 = src.At(x1, y1);
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double top = Channel(c00, shift) * (1 - tx) + Channel(c10, shift) * tx;
                const double bottom = Channel(c01, shift) * (1 - tx) + Channel(c11, shift) * tx;
                const double v = top * (1 - ty) + bottom * ty;
                // The weights add up to 1, so the rounded value stays within 0..255 and cannot
                // spill into the next channel.
                result |= uint32_t(std::lround(v)) << shift;
            }
            dst.At(x, y) = result;
        }
    }
    return dst;
}

Image ResampleBox(const Image& src, uint32_t w, uint32_t h) {
    Image dst(w, h);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t sy0 = uint32_t(uint64_t(y) * src.height / h);
        // Each target row averages source rows sy0 up to but excluding sy1: 5 rows to 2 gives 0..1
        // and 2..4. When enlarging, both bounds can coincide, and the maximum keeps at least one
        // row so that n is never 0.
        const uint32_t sy1 = std::max(sy0 + 1, uint32_t(uint64_t(y + 1) * src.height / h));
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t sx0 = uint32_t(uint64_t(x) * src.width / w);
            const uint32_t sx1 = std::max(sx0 + 1, uint32_t(uint64_t(x + 1) * src.width / w));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (uint32_t sy = sy0; sy < sy1; ++sy) {
                for (uint32_t sx = sx0; sx < sx1; ++sx) {
                    const uint32_t c = src.At(sx, sy);
                    for (int i = 0; i < 4; ++i) sum[i] += Channel(c, i * 8);
                }
            }
            const uint64_t n = uint64_t(sx1 - sx0) * (sy1 - sy0);
            uint32_t result = 0;
            // Adding n / 2 rounds to nearest: a sum of 5 over 2 texels gives 3.
            for (int i = 0; i < 4; ++i) result |= uint32_t((sum[i] + n / 2) / n) << (i * 8);
            dst.At(x, y) = result;
        }
    }
    return dst;
}

}  // namespace

Image ResampleImage(const Image& src, uint32_t width, uint32_t height, ResampleFilter filter) {
    if (width == 0 || height == 0) return Image();
    // Must precede the filters, which index source pixels and would find none. The answer is
    // transparent black at the requested size.
    if (src.Empty()) return Image(width, height, 0);
    // Tested before the size comparison, though equal sizes would give the same copy either way.
    if (filter == ResampleFilter::None) return PlaceTopLeft(src, width, height);
    if (width == src.width && height == src.height) return src;
    switch (filter) {
        case ResampleFilter::Point: return ResamplePoint(src, width, height);
        case ResampleFilter::Linear: return ResampleLinear(src, width, height);
        case ResampleFilter::Box: return ResampleBox(src, width, height);
        case ResampleFilter::None: break;
    }
    return PlaceTopLeft(src, width, height);
}

// Halving rounds down, so 5x1 becomes 2x1. A 1x1 image yields 1x1 again, so the caller must decide
// when the chain ends.
Image NextMipLevel(const Image& src, ResampleFilter filter) {
    const uint32_t w = std::max(1u, src.width / 2);
    const uint32_t h = std::max(1u, src.height / 2);
    return ResampleImage(src, w, h, filter);
}

}  // namespace platform::gfx
