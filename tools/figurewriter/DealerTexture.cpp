#include "tools/figurewriter/DealerTexture.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>

namespace qx::figure {

namespace {

constexpr uint32_t kSkin = 0xFFE6B48E, kSkinShade = 0xFFC99474, kHair = 0xFF2B1B12, kWhite = 0xFFF1F0EA,
                   kEyeDark = 0xFF1E2A3A, kLips = 0xFFB24A48, kVest = 0xFF1B1B22, kRed = 0xFFB0141E,
                   kGold = 0xFFD8B040, kBelt = 0xFF3A2414, kTrousers = 0xFF2C2C36, kShoe = 0xFF0E0E10,
                   kGarter = 0xFFA01828;

struct Canvas {
    std::vector<uint32_t> px = std::vector<uint32_t>(kTextureSize * kTextureSize, 0xFF000000u);
    void Set(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < kTextureSize && y < kTextureSize) px[y * kTextureSize + x] = c;
    }
};

// A small fixed grain so cloth and skin do not look flat: a hash of the pixel, -amount..amount.
int Grain(int x, int y, int amount) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>(h % static_cast<uint32_t>(2 * amount + 1)) - amount;
}

uint32_t Shade(uint32_t c, int delta) {
    auto ch = [&](int s) { return std::clamp(static_cast<int>((c >> s) & 0xFF) + delta, 0, 255); };
    return 0xFF000000u | static_cast<uint32_t>(ch(16)) << 16 | static_cast<uint32_t>(ch(8)) << 8 |
           static_cast<uint32_t>(ch(0));
}

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto ch = [&](int s) {
        return static_cast<uint32_t>(std::lround(((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t));
    };
    return 0xFF000000u | ch(16) << 16 | ch(8) << 8 | ch(0);
}

// u and v of a region's pixel: u around the part (0.75 faces the viewer), v from top to bottom.
template <typename Paint>
void Region(Canvas& c, int x0, int y0, int w, int h, Paint paint) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            c.Set(x0 + x, y0 + y, paint(u, v, x0 + x, y0 + y));
        }
}

// Distance from the front line (u = 0.75), wrapping around.
float Front(float u) { return std::fabs(u - 0.75f); }

uint32_t Head(float u, float v, int x, int y) {
    uint32_t c = Shade(kSkin, Grain(x, y, 3));
    const float f = Front(u);
    // Side shading: the face is lit, the sides darker.
    c = Mix(c, kSkinShade, std::min(1.0f, f * 1.6f) * 0.6f);
    // Ears at the sides.
    if ((std::fabs(u - 0.5f) < 0.03f || std::fabs(u - 0.999f) < 0.03f || u < 0.02f) && v > 0.45f && v < 0.62f)
        c = kSkinShade;
    // Hair: the crown, the back and short sideburns.
    const bool back = f > 0.3f;
    if (v < 0.34f + (back ? 0.36f : 0.0f) - (f < 0.12f ? 0.04f : 0.0f) || (f > 0.18f && f < 0.24f && v < 0.5f))
        c = Shade(kHair, Grain(x, y, 6) + ((x + y) % 5 == 0 ? 10 : 0));
    // Eyebrows, eyes with white and iris, nose shade, moustache and lips.
    for (float side : {-1.0f, 1.0f}) {
        const float eu = u - (0.75f + side * 0.075f);
        if (std::fabs(eu) < 0.04f && std::fabs(v - 0.44f) < 0.012f) c = kHair;
        const float e = (eu / 0.035f) * (eu / 0.035f) + ((v - 0.51f) / 0.03f) * ((v - 0.51f) / 0.03f);
        if (e < 1.0f) c = kWhite;
        const float iris = (eu / 0.016f) * (eu / 0.016f) + ((v - 0.512f) / 0.026f) * ((v - 0.512f) / 0.026f);
        if (iris < 1.0f) c = kEyeDark;
    }
    if (f < 0.018f && v > 0.53f && v < 0.64f) c = Mix(c, kSkinShade, 0.7f);
    if (f < 0.06f && v > 0.665f && v < 0.69f) c = kHair;  // moustache
    if (f < 0.04f && v > 0.715f && v < 0.74f) c = kLips;
    // Neck and the shirt collar.
    if (v > 0.9f) c = Mix(kWhite, Shade(kWhite, -20), f);
    return c;
}

uint32_t Torso(float u, float v, int x, int y) {
    const float f = Front(u);
    // The vest with a faint pinstripe.
    uint32_t c = Shade(kVest, Grain(x, y, 4) + ((x % 6) == 0 ? 8 : 0));
    // Shirt: the shoulders and the open V in front.
    if (v < 0.07f) c = Shade(kWhite, Grain(x, y, 4) - 10);
    if (v < 0.55f && f < 0.11f * (1.0f - v / 0.55f) + 0.02f) c = Shade(kWhite, Grain(x, y, 4));
    // The vest's lapel edges.
    if (v < 0.56f && std::fabs(f - (0.11f * (1.0f - v / 0.55f) + 0.02f)) < 0.008f) c = Shade(kVest, 30);
    // Bow tie: two wings and a knot.
    if (v > 0.07f && v < 0.15f && f < 0.07f) {
        const float wing = std::fabs(v - 0.11f) < 0.02f + f * 0.4f ? 1.0f : 0.0f;
        if (wing > 0 || f < 0.012f) c = f < 0.012f ? Shade(kRed, -30) : Shade(kRed, Grain(x, y, 8));
    }
    // Gold buttons down the front and a name badge on the chest.
    for (float b : {0.6f, 0.69f, 0.78f}) {
        const float du = (u - 0.75f) / 0.013f, dv = (v - b) / 0.02f;
        if (du * du + dv * dv < 1.0f) c = du * du + dv * dv < 0.35f ? Shade(kGold, 40) : kGold;
    }
    if (u > 0.605f && u < 0.665f && v > 0.3f && v < 0.35f) c = (v < 0.31f || v > 0.34f) ? Shade(kGold, -40) : kGold;
    // Belt with a buckle, then the trousers.
    if (v > 0.86f && v < 0.92f) c = f < 0.025f ? kGold : Shade(kBelt, Grain(x, y, 6));
    if (v >= 0.92f) c = Shade(kTrousers, Grain(x, y, 5));
    return c;
}

uint32_t UpperSleeve(float u, float v, int x, int y) {
    uint32_t c = Shade(kWhite, Grain(x, y, 5) - static_cast<int>(Front(u) * 30));
    if (v > 0.45f && v < 0.55f) c = Shade(kGarter, Grain(x, y, 6));  // the dealer's sleeve garter
    // Folds.
    if ((x + 3 * y) % 23 == 0) c = Shade(c, -18);
    return c;
}

uint32_t Forearm(float u, float v, int x, int y) {
    uint32_t c = Shade(kWhite, Grain(x, y, 5) - static_cast<int>(Front(u) * 30));
    if (v > 0.55f && v < 0.68f) c = Shade(kWhite, 6);  // the cuff
    if (v > 0.6f && v < 0.63f && Front(u) < 0.03f) c = kGold;  // cufflink
    if (v >= 0.68f) c = Shade(Mix(kSkin, kSkinShade, Front(u)), Grain(x, y, 3));  // the hand
    if (v >= 0.68f && std::fmod(u * 12.0f, 1.0f) < 0.06f && v > 0.85f) c = kSkinShade;  // fingers
    return c;
}

uint32_t Legs(float u, float v, int x, int y) {
    uint32_t c = Shade(kTrousers, Grain(x, y, 5));
    if (std::fabs(u - 0.5f) < 0.015f || u < 0.015f || u > 0.985f) c = Shade(kVest, 12);  // satin stripe
    if (v > 0.05f && v < 0.45f && std::fabs(u - 0.75f) < 0.006f) c = Shade(kTrousers, 18);  // crease
    if (v > 0.9f) c = Shade(kShoe, (Front(u) < 0.08f && v < 0.95f) ? 50 : Grain(x, y, 3));
    return c;
}

}  // namespace

std::vector<uint8_t> PaintDealerTexture() {
    Canvas c;
    Region(c, 0, 0, 128, 128, Head);
    Region(c, 128, 0, 128, 128, Torso);
    Region(c, 0, 128, 128, 64, UpperSleeve);
    Region(c, 0, 192, 128, 64, Forearm);
    Region(c, 128, 128, 128, 128, Legs);

    FIBITMAP* dib = FreeImage_Allocate(kTextureSize, kTextureSize, 24);
    std::vector<uint8_t> png;
    if (!dib) return png;
    for (int y = 0; y < kTextureSize; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib, kTextureSize - 1 - y);
        for (int x = 0; x < kTextureSize; ++x) {
            const uint32_t p = c.px[y * kTextureSize + x];
            row[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(p >> 16);
            row[x * 3 + FI_RGBA_GREEN] = static_cast<BYTE>(p >> 8);
            row[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>(p);
        }
    }
    FIMEMORY* mem = FreeImage_OpenMemory();
    if (mem && FreeImage_SaveToMemory(FIF_PNG, dib, mem, PNG_DEFAULT)) {
        BYTE* bytes = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(mem, &bytes, &size);
        png.assign(bytes, bytes + size);
    }
    if (mem) FreeImage_CloseMemory(mem);
    FreeImage_Unload(dib);
    return png;
}

}  // namespace qx::figure
