/*
 * Translates rows of pixels between the packed colour formats and 32-bit ARGB words, and answers
 * simple questions about formats. Both row converters pick a layout by format, shift the channels
 * in or out, and change their width through Expand or Reduce. Packed words move in host byte order
 * and there is no shared state, so a row depends on its arguments alone.
 */
#include "platform/gfx/PixelFormats.h"

#include <cstring>

namespace platform::gfx {
namespace {

// Expands an n-bit channel value to 8 bits by bit replication (0 -> 0, max -> 255).
inline uint32_t Expand(uint32_t v, int bits) {
    // The value must already be masked to its width. Repeating the top bits in the low ones
    // stretches the range evenly: 5-bit 16 gives 128 | 4 = 132, and 6-bit 32 gives 128 | 2 = 130.
    switch (bits) {
        case 1: return v ? 255u : 0u;
        case 4: return v * 17u;
        case 5: return (v << 3) | (v >> 2);
        case 6: return (v << 2) | (v >> 4);
        default: return v;
    }
}

// Reduces an 8-bit value to n bits, rounding to nearest.
inline uint32_t Reduce(uint32_t v, int bits) {
    const uint32_t max = (1u << bits) - 1;
    // Adding 127, about half the divisor, turns truncation into rounding. For 128 at 5 bits, (128
    // * 31 + 127) / 255 = 16, and 255 still reaches 31 without overflowing the field.
    return (v * max + 127) / 255;
}

// Copying through memcpy lets p have any alignment.
inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace

bool IsSupportedColorFormat(Format f) { return FormatBytesPerPixel(f) != 0; }

bool IsDepthFormat(Format f) {
    switch (f) {
        case Format::D16:
        case Format::D16Lockable:
        case Format::D24S8:
        case Format::D24X8:
        case Format::D24X4S4:
        case Format::D15S1:
        case Format::D32: return true;
        default: return false;
    }
}

bool FormatHasAlpha(Format f) {
    switch (f) {
        case Format::A8R8G8B8:
        case Format::A1R5G5B5:
        case Format::A4R4G4B4:
        case Format::A8L8:
        case Format::A8: return true;
        default: return false;
    }
}

void ConvertRowToArgb(Format format, const uint8_t* src, uint32_t* dst, uint32_t count) {
    switch (format) {
        case Format::A8R8G8B8: std::memcpy(dst, src, size_t(count) * 4); break;
        case Format::X8R8G8B8:
            std::memcpy(dst, src, size_t(count) * 4);
            // The top byte of an X format carries no meaning, so it is overwritten to read as
            // opaque.
            for (uint32_t i = 0; i < count; ++i) dst[i] |= 0xFF000000u;
            break;
        case Format::R5G6B5:
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = Load16(src + 2 * i);
                // The top field needs no mask because Load16 leaves nothing above bit 15. 0x8410
                // splits into 16, 32, 16 and becomes 132, 130, 132.
                dst[i] = MakeArgb(255, Expand(v >> 11, 5), Expand((v >> 5) & 63, 6), Expand(v & 31, 5));
            }
            break;
        case Format::X1R5G5B5:
        case Format::A1R5G5B5:
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = Load16(src + 2 * i);
                uint32_t a = format == Format::A1R5G5B5 ? Expand(v >> 15, 1) : 255u;
                dst[i] = MakeArgb(a, Expand((v >> 10) & 31, 5), Expand((v >> 5) & 31, 5), Expand(v & 31, 5));
            }
            break;
        case Format::A4R4G4B4:
        case Format::X4R4G4B4:
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = Load16(src + 2 * i);
                uint32_t a = format == Format::A4R4G4B4 ? Expand(v >> 12, 4) : 255u;
                dst[i] = MakeArgb(a, Expand((v >> 8) & 15, 4), Expand((v >> 4) & 15, 4), Expand(v & 15, 4));
            }
            break;
        case Format::A8L8:
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t v = Load16(src + 2 * i);
                uint32_t l = v & 0xFF;
                dst[i] = MakeArgb(v >> 8, l, l, l);
            }
            break;
        case Format::A8:
            // Colour stays zero here, so 0x80 becomes 0x80000000.
            for (uint32_t i = 0; i < count; ++i) dst[i] = uint32_t(src[i]) << 24;
            break;
        case Format::L8:
            for (uint32_t i = 0; i < count; ++i) dst[i] = MakeArgb(255, src[i], src[i], src[i]);
            break;
        default:
            // An unlisted format yields transparent black without reading src.
            for (uint32_t i = 0; i < count; ++i) dst[i] = 0;
            break;
    }
}

void ConvertRowFromArgb(Format format, const uint32_t* src, uint8_t* dst, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = src[i];
        const uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        switch (format) {
            case Format::A8R8G8B8: std::memcpy(dst + 4 * i, &c, 4); break;
            case Format::X8R8G8B8: {
                uint32_t x = c | 0xFF000000u;
                std::memcpy(dst + 4 * i, &x, 4);
                break;
            }
            case Format::R5G6B5:
                Store16(dst + 2 * i, uint16_t(Reduce(r, 5) << 11 | Reduce(g, 6) << 5 | Reduce(b, 5)));
                break;
            case Format::X1R5G5B5:
            case Format::A1R5G5B5: {
                // The cut at 128 agrees with rounding to one bit: 127 gives 0 and 128 gives 1.
                uint32_t abit = format == Format::A1R5G5B5 ? (a >= 128 ? 1u : 0u) : 1u;
                Store16(dst + 2 * i, uint16_t(abit << 15 | Reduce(r, 5) << 10 | Reduce(g, 5) << 5 | Reduce(b, 5)));
                break;
            }
            case Format::A4R4G4B4:
            case Format::X4R4G4B4: {
                uint32_t a4 = format == Format::A4R4G4B4 ? Reduce(a, 4) : 15u;
                Store16(dst + 2 * i, uint16_t(a4 << 12 | Reduce(r, 4) << 8 | Reduce(g, 4) << 4 | Reduce(b, 4)));
                break;
            }
            case Format::A8L8: {
                // The weights add up to 1000 and 500 rounds to nearest, so white stays 255 and
                // pure red gives 76.
                uint32_t l = (r * 299 + g * 587 + b * 114 + 500) / 1000;
                Store16(dst + 2 * i, uint16_t(a << 8 | l));
                break;
            }
            case Format::A8: dst[i] = uint8_t(a); break;
            case Format::L8: dst[i] = uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000); break;
            // An unlisted format leaves dst untouched, unlike ConvertRowToArgb, which writes
            // zeros.
            default: break;
        }
    }
}

}  // namespace platform::gfx
