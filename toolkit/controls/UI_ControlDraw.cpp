/*
 * Shared helpers that draw plain quads, convert numbers without overflow and read texture pixels
 * on the CPU. Device and flags are fetched from the shared UI state at each call. FillRect builds
 * its vertices and hands them to DrawUntexturedQuad, while ReadTexturePixels makes the copy that
 * AlphaAt later looks up.
 */
#include "toolkit/controls/UI_ControlDraw.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/text/StringOps.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;

bool RenderFlagOn() { return UI().UIRenderFlag == kTrue; }

int32_t RoundEven(double v) {
    const double r = platform::text::RoundHalfEven(v);
    // NaN must be caught before the clamp, which would let it through to a cast with no defined
    // result.
    if (!(r == r)) return 0;  // NaN
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

int16_t ClampInt16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

void UnbindTexture() {
    if (gfx::IDevice* d = UI().Device) d->SetTexture(0, nullptr);
}

void DrawUntexturedQuad(const TLVertex quad[4]) {
    gfx::IDevice* d = UI().Device;
    if (!d || !RenderFlagOn()) return;
    // A texture left in stage 0 by earlier drawing would otherwise colour the quad.
    d->SetTexture(0, nullptr);
    d->SetVertexShader(kTLVertexFVF);
    d->DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(TLVertex));
}

void FillRect(float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
    TLVertex quad[4];
    SetQuad(x, y, w, h, top, top, bottom, bottom, quad);
    DrawUntexturedQuad(quad);
}

void CountTexture(gfx::ITexture* texture) {
    if (texture && UI().UILogOn) AddTextureBytes(texture);
}

void UncountTexture(gfx::ITexture* texture) {
    if (texture && UI().UILogOn) SubTextureBytes(texture);
}

bool ReadTexturePixels(gfx::ITexture* texture, int32_t rows, TexturePixels& out) {
    out = {};
    if (!texture || rows <= 0) return false;
    gfx::SurfaceDesc desc;
    if (gfx::Failed(texture->GetLevelDesc(0, &desc))) return false;
    // Asking for more rows than the texture has would make the copy run past the locked memory.
    rows = std::min<int32_t>(rows, static_cast<int32_t>(desc.height));
    gfx::LockedRect locked;
    if (gfx::Failed(texture->LockRect(0, &locked, nullptr, 0))) return false;
    out.pitch = locked.pitch;
    out.rows = rows;
    out.bytes.resize(static_cast<size_t>(locked.pitch) * static_cast<size_t>(rows));
    std::memcpy(out.bytes.data(), locked.bits, out.bytes.size());
    texture->UnlockRect(0);
    return true;
}

uint8_t AlphaAt(const TexturePixels& pixels, int32_t row, int32_t column) {
    int64_t index = static_cast<int64_t>(row) * pixels.pitch + static_cast<int64_t>(column) * 4;
    // With row -1 and column 3 the index becomes 12, the same column in the first row.
    if (index < 0) index = static_cast<int64_t>(column) * 4;
    if (index < 0 || index + 3 >= static_cast<int64_t>(pixels.bytes.size())) return 0;
    // Alpha is the fourth byte of a pixel: pitch 16, row 1, column 2 gives index 24 and reads byte
    // 27.
    return pixels.bytes[static_cast<size_t>(index + 3)];
}

}  // namespace toolkit
