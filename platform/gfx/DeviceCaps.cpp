// The capabilities of the CPU device, decided once (see Device.h), and the adapter queries.
#include "platform/gfx/Device.h"
#include "platform/gfx/PixelFormats.h"
#include "platform/gfx/TextureStages.h"

namespace platform::gfx {

// Builds the answer in a local Caps and copies it out in one go at the end, so a null pointer is
// refused before anything is written. Limits stated here are promises: raising one means the
// rasterizer must be able to honour it.
Result GetAdapterCaps(Caps* caps) {
    if (!caps) return kErrInvalidCall;
    Caps c;
    c.caps = 0;  // no scan-line reading
    c.caps2 = 0;
    c.devCaps = 0;  // software vertex processing
    c.cursorCaps = 0;
    c.primitiveMiscCaps = 0x2 | 0x10 | 0x20 | 0x40 | 0x80;  // mask z, cull none/cw/ccw, colour write
    c.rasterCaps = 0;
    c.zCmpCaps = 0xFF;
    c.alphaCmpCaps = 0xFF;
    c.srcBlendCaps = 0x1FFF;
    c.destBlendCaps = 0x1FFF;
    c.shadeCaps = 0;
    c.textureCaps = Caps::TextureCapsPerspective | Caps::TextureCapsAlpha | Caps::TextureCapsProjected |
                    Caps::TextureCapsMipMap;  // no power-of-two rule
    c.textureFilterCaps = Caps::FilterCapsMinPoint | Caps::FilterCapsMinLinear | Caps::FilterCapsMipPoint |
                          Caps::FilterCapsMipLinear | Caps::FilterCapsMagPoint | Caps::FilterCapsMagLinear;
    c.textureAddressCaps = Caps::AddressCapsWrap | Caps::AddressCapsMirror | Caps::AddressCapsClamp |
                           Caps::AddressCapsBorder | Caps::AddressCapsIndependentUV | Caps::AddressCapsMirrorOnce;
    // Asks the same predicate for each operation code from Disable to Lerp, both ends included, so
    // a newly supported operation in that range is reported without editing this list.
    for (uint32_t op = TextureOp::Disable; op <= TextureOp::Lerp; ++op)
        if (IsSupportedTextureOp(op)) c.textureOpCaps |= Caps::TextureOpCap(op);
    c.fvfCaps = 8;  // texture coordinate sets
    c.vertexProcessingCaps = 0x1 | 0x8 | 0x20;  // texgen, directional lights, local viewer
    c.maxTextureWidth = 4096;
    c.maxTextureHeight = 4096;
    c.maxTextureRepeat = 8192;
    // The largest side over the smallest: 4096 x 1 is still allowed, so the ratio adds no limit
    // beyond the size.
    c.maxTextureAspectRatio = 4096;
    c.maxTextureBlendStages = kMaxTextureStages;
    c.maxSimultaneousTextures = kMaxTextureStages;
    c.maxActiveLights = 8;
    c.maxVertexBlendMatrices = 4;
    c.maxVertexBlendMatrixIndex = 0;
    c.maxPointSize = 1.0f;
    c.maxPrimitiveCount = 0xFFFFF;
    c.maxVertexIndex = 0xFFFFFF;
    c.maxStreams = 1;
    c.maxStreamStride = 255;
    c.vertexShaderVersion = 0xFFFE0000u;
    c.pixelShaderVersion = PixelShaderVersion(1, 4);
    *caps = c;
    return kOk;
}

// A fixed answer; the real screen mode is not consulted.
Result GetAdapterDisplayMode(DisplayMode* mode) {
    if (!mode) return kErrInvalidCall;
    *mode = DisplayMode{1024, 768, 60, Format::X8R8G8B8};
    return kOk;
}

// The adapter format is ignored. Depth usage is tested first, so a request with both usage bits
// gets the depth answer.
Result CheckDeviceFormat(Format, uint32_t usage, ResourceType type, Format format) {
    if (usage & Usage::DepthStencil) return IsDepthFormat(format) ? kOk : kErrNotAvailable;
    if (usage & Usage::RenderTarget)
        return (format == Format::A8R8G8B8 || format == Format::X8R8G8B8) ? kOk : kErrNotAvailable;
    // With neither usage bit, a depth format passes only as a plain surface; D16 asked for as a
    // texture falls through to the colour test.
    if (type == ResourceType::Surface && IsDepthFormat(format)) return kOk;
    return IsSupportedColorFormat(format) ? kOk : kErrNotAvailable;
}

// Bit depths need not match: a 32-bit target pairs with D16 as well as with D24S8.
Result CheckDepthStencilMatch(Format, Format renderTargetFormat, Format depthStencilFormat) {
    const bool rtOk = renderTargetFormat == Format::A8R8G8B8 || renderTargetFormat == Format::X8R8G8B8;
    return rtOk && IsDepthFormat(depthStencilFormat) ? kOk : kErrNotAvailable;
}

Result CheckDeviceMultiSampleType(Format, bool, MultiSampleType type) {
    return type == MultiSampleType::None ? kOk : kErrNotAvailable;
}

}  // namespace platform::gfx
