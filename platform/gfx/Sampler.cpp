/*
 * Turns texel coordinates with 8 fractional bits into one filtered colour. SampleFixed splits each
 * coordinate into a texel index and a fraction, has AddressTexel bring indices back into the
 * texture, and blends four taps with integer weights. A negative index from AddressTexel stands
 * for the border colour, so it must be tested before the texels are read.
 */
#include "platform/gfx/Sampler.h"

#include <cmath>

#include "platform/gfx/GfxTypes.h"

namespace platform::gfx {

int32_t AddressTexel(int32_t i, uint32_t size, uint32_t mode) {
    const int32_t n = int32_t(size);
    switch (mode) {
        case TextureAddress::Wrap: {
            // The remainder keeps the sign of i: for n = 4, i = -1 gives -1, then 3.
            int32_t r = i % n;
            return r < 0 ? r + n : r;
        }
        case TextureAddress::Mirror: {
            // One period is the texture and its reflection: for n = 4, i = 5 gives 2 and i = -1
            // gives p = 7, then 0.
            int32_t p = i % (2 * n);
            if (p < 0) p += 2 * n;
            return p < n ? p : 2 * n - 1 - p;
        }
        case TextureAddress::Border: return (i < 0 || i >= n) ? -1 : i;
        case TextureAddress::MirrorOnce: {
            if (i < 0) i = -i - 1;
            return i >= n ? n - 1 : i;
        }
        case TextureAddress::Clamp:
        default: return i < 0 ? 0 : i >= n ? n - 1 : i;
    }
}

namespace {

inline uint32_t Fetch(const TexelView& v, const SamplerState& s, int32_t x, int32_t y) {
    const int32_t ax = AddressTexel(x, v.width, s.addressU);
    const int32_t ay = AddressTexel(y, v.height, s.addressV);
    if (ax < 0 || ay < 0) return s.border;
    return v.texels[size_t(ay) * v.pitch + uint32_t(ax)];
}

}  // namespace

uint32_t SampleFixed(const TexelView& view, const SamplerState& s, int32_t fu, int32_t fv) {
    // Tested first because a zero size would make AddressTexel divide by zero.
    if (!view.texels || view.width == 0 || view.height == 0) return 0xFFFFFFFFu;
    if (!s.linear) return Fetch(view, s, fu >> 8, fv >> 8);
    // Bilinear: texel centres sit at i + 0.5.
    const int32_t u = fu - 128, v = fv - 128;
    // The shift rounds down, matching the masked fraction: fu = 100 gives u = -28, x0 = -1, fx =
    // 228.
    const int32_t x0 = u >> 8, y0 = v >> 8;
    const uint32_t fx = uint32_t(u & 255), fy = uint32_t(v & 255);
    uint32_t c00, c10, c01, c11;
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < int32_t(view.width) && y0 + 1 < int32_t(view.height)) {
        const uint32_t* p = view.texels + size_t(y0) * view.pitch + uint32_t(x0);  // inside: no addressing
        c00 = p[0];
        c10 = p[1];
        c01 = p[view.pitch];
        c11 = p[view.pitch + 1];
    } else {
        // Each column and row is addressed once for its two taps.
        const int32_t ax0 = AddressTexel(x0, view.width, s.addressU), ax1 = AddressTexel(x0 + 1, view.width, s.addressU);
        const int32_t ay0 = AddressTexel(y0, view.height, s.addressV), ay1 = AddressTexel(y0 + 1, view.height, s.addressV);
        const auto at = [&](int32_t ax, int32_t ay) {
            return (ax < 0 || ay < 0) ? s.border : view.texels[size_t(ay) * view.pitch + uint32_t(ax)];
        };
        c00 = at(ax0, ay0);
        c10 = at(ax1, ay0);
        c01 = at(ax0, ay1);
        c11 = at(ax1, ay1);
    }
    // The weights sum to 65536, so four equal taps come back unchanged and the rounded sum fits in
    // 32 bits.
    const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t v00 = (c00 >> sh) & 0xFF, v10 = (c10 >> sh) & 0xFF;
        const uint32_t v01 = (c01 >> sh) & 0xFF, v11 = (c11 >> sh) & 0xFF;
        const uint32_t ch = (v00 * w00 + v10 * w10 + v01 * w01 + v11 * w11 + 32768) >> 16;
        out |= ch << sh;
    }
    return out;
}

}  // namespace platform::gfx
