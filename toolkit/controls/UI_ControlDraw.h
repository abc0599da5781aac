// Small drawing and arithmetic helpers the controls share: untextured quads on the device,
// the inside test with edges included, rounding with halves to even, colour packing and
// texture-memory accounting while the UI log is on.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

constexpr uint32_t ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}
constexpr uint32_t WithAlpha(uint32_t colour, int32_t alpha) {
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha & 0xFF) << 24);
}

bool RenderFlagOn();
// Left <= x <= Left + width and Top <= y <= Top + height.
inline bool InsideRect(float x, float y, float left, float top, float width, float height) {
    return left <= x && x <= left + width && top <= y && y <= top + height;
}
// Halves to even, held to the 32-bit range (NaN gives 0).
int32_t RoundEven(double v);
int16_t ClampInt16(int64_t v);
// The remainder of t by 256 keeping the sign of t, as the scroll and progress bars store it;
// WrapAlpha gives 0..255.
inline int16_t Remainder256(int32_t t) { return static_cast<int16_t>(t % 256); }
inline int16_t WrapAlpha(int32_t t) { return static_cast<int16_t>(((t % 256) + 256) % 256); }

// Clears the texture of stage 0.
void UnbindTexture();
// An untextured quad (top-left, top-right, bottom-left, bottom-right) as a strip of two
// triangles; nothing while the UI render flag is off.
void DrawUntexturedQuad(const TLVertex quad[4]);
// A quad filled with SetQuad and drawn untextured.
void FillRect(float x, float y, float w, float h, uint32_t top, uint32_t bottom);

// Texture-memory accounting of the UI log (only while it is on).
void CountTexture(platform::gfx::ITexture* texture);
void UncountTexture(platform::gfx::ITexture* texture);

// A copy of level 0 of a texture (rows x pitch bytes, B, G, R, A per pixel); false when it
// cannot be read.
struct TexturePixels {
    std::vector<uint8_t> bytes;
    int32_t pitch = 0;
    int32_t rows = 0;
};
bool ReadTexturePixels(platform::gfx::ITexture* texture, int32_t rows, TexturePixels& out);
// The alpha at byte index row * pitch + column * 4 (a negative index becomes column * 4); 0
// when the index lies beyond the copy.
uint8_t AlphaAt(const TexturePixels& pixels, int32_t row, int32_t column);

}  // namespace toolkit
