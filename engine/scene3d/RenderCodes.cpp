/*
 * Translates the engine's numeric render codes into device values through switch tables that keep
 * no state. Where a function takes the device capabilities, it may replace an unsupported choice
 * with a simpler one. Codes outside a table get a fixed result that differs between functions, so
 * callers must check for the right one. LockFlags and DeviceUsage share one test for dynamic
 * buffers, which keeps locking consistent with creation.
 */
#include "engine/scene3d/RenderCodes.h"

namespace quillon::render_codes {

uint32_t StageOperation(int32_t op, const gfx::Caps& caps) {
    using Op = gfx::TextureOp;
    switch (op) {
        case 1: return Op::SelectArg1;
        case 2: return Op::SelectArg2;
        case 3: return Op::Modulate;
        case 4: return Op::Modulate2x;
        case 5: return Op::Modulate4x;
        case 6: return Op::Add;
        case 7: return Op::AddSigned;
        case 8: return Op::AddSmooth;
        case 9: return Op::Subtract;
        case 10: return Op::BlendDiffuseAlpha;
        case 11: return Op::BlendTextureAlpha;
        case 12: return Op::BlendCurrentAlpha;
        case 13: return Op::BlendFactorAlpha;
        case 14:
            // The capability word holds one bit per operation, so the operation is turned into its
            // bit before testing. A device without dot3 modulates instead.
            return (caps.textureOpCaps & gfx::Caps::TextureOpCap(Op::DotProduct3)) ? Op::DotProduct3 : Op::Modulate;
        case 15: return (caps.textureOpCaps & gfx::Caps::TextureOpCap(Op::Lerp)) ? Op::Lerp : Op::Modulate;
        default: return 0;
    }
}

uint32_t StageArgument(int32_t source) {
    using Arg = gfx::TextureArg;
    switch (source) {
        case 1: return Arg::Current;
        case 2: return Arg::Texture;
        case 3: return Arg::Diffuse;
        case 4: return Arg::Specular;
        case 5: return Arg::TFactor;
        default: return Arg::Diffuse;
    }
}

uint32_t BlendFactor(int32_t factor) {
    using B = gfx::Blend;
    switch (factor) {
        case 1: return B::One;
        case 2: return B::Zero;
        case 3: return B::DestColor;
        case 4: return B::SrcColor;
        case 5: return B::InvDestColor;
        case 6: return B::InvSrcColor;
        case 7: return B::DestAlpha;
        case 8: return B::SrcAlpha;
        case 9: return B::InvDestAlpha;
        case 10: return B::InvSrcAlpha;
        // Out-of-range codes give 0x7FFFFFFF here and in Fill, whereas CompareFunction and Cull
        // give 0; a caller testing for a bad code must use the matching value.
        default: return 0x7FFFFFFFu;
    }
}

uint32_t CompareFunction(int32_t code) {
    using C = gfx::CmpFunc;
    switch (code) {
        case 1: return C::Never;
        case 2: return C::Always;
        case 3: return C::Less;
        case 4: return C::LessEqual;
        case 5: return C::Equal;
        case 6: return C::NotEqual;
        case 7: return C::GreaterEqual;
        case 8: return C::Greater;
        default: return 0;
    }
}

uint32_t Filter(int32_t code, bool magnify, const gfx::Caps& caps) {
    using F = gfx::TextureFilter;
    // Minification and magnification have separate capability bits, so the same code can resolve
    // differently for each.
    const uint32_t aniso = magnify ? gfx::Caps::FilterCapsMagAnisotropic : gfx::Caps::FilterCapsMinAnisotropic;
    const uint32_t linear = magnify ? gfx::Caps::FilterCapsMagLinear : gfx::Caps::FilterCapsMinLinear;
    const uint32_t point = magnify ? gfx::Caps::FilterCapsMagPoint : gfx::Caps::FilterCapsMinPoint;
    int32_t level;  // 1 point, 2 linear, 3 anisotropic
    switch (code) {
        case 0:
        case 1: level = 1; break;
        case 2: level = 2; break;
        case 3: level = 3; break;
        default: return F::None;
    }
    // The level is a ceiling and each test falls through to the next lower filter. Code 3 on a
    // device listing only linear and point gives Linear; with neither anisotropic, linear nor
    // point listed it gives None.
    if (level >= 3 && (caps.textureFilterCaps & aniso)) return F::Anisotropic;
    if (level >= 2 && (caps.textureFilterCaps & linear)) return F::Linear;
    if (caps.textureFilterCaps & point) return F::Point;
    return F::None;
}

uint32_t MipFilter(int32_t code, const gfx::Caps& caps) {
    using F = gfx::TextureFilter;
    int32_t level;  // 0 none, 1 point, 2 linear
    switch (code) {
        case 1: level = 1; break;
        case 2:
        case 3: level = 2; break;
        default: return F::None;
    }
    // Codes 2 and 3 share a level, as there is no anisotropic step here. Either one on a device
    // with only point mip filtering gives Point.
    if (level >= 2 && (caps.textureFilterCaps & gfx::Caps::FilterCapsMipLinear)) return F::Linear;
    if (caps.textureFilterCaps & gfx::Caps::FilterCapsMipPoint) return F::Point;
    return F::None;
}

uint32_t Address(int32_t code, const gfx::Caps& caps) {
    using A = gfx::TextureAddress;
    switch (code) {
        case 1: return A::Wrap;
        case 2: return A::Mirror;
        case 3: return A::Clamp;
        // Border is the only mode checked against the capabilities; the others are passed on
        // without a test.
        case 4: return (caps.textureAddressCaps & gfx::Caps::AddressCapsBorder) ? A::Border : A::Clamp;
        default: return A::Clamp;
    }
}

uint32_t Cull(int32_t code) {
    switch (code) {
        case 1: return gfx::CullMode::None;
        case 2: return gfx::CullMode::CCW;
        case 3: return gfx::CullMode::CW;
        default: return 0;
    }
}

uint32_t Shade(int32_t code) {
    switch (code) {
        case 1: return gfx::ShadeMode::Gouraud;
        case 2: return gfx::ShadeMode::Phong;
        default: return gfx::ShadeMode::Flat;
    }
}

uint32_t Fill(int32_t code) {
    switch (code) {
        case 1: return gfx::FillMode::Point;
        case 2: return gfx::FillMode::Wireframe;
        case 3: return gfx::FillMode::Solid;
        default: return 0x7FFFFFFFu;
    }
}

gfx::Format PixelFormat(int32_t code) {
    using F = gfx::Format;
    switch (code) {
        case 1: return F::L8;
        case 3: return F::A8;
        case 4: return F::A4L4;
        case 5: return F::A8L8;
        case 6: return F::R5G6B5;
        case 8: return F::A4R4G4B4;
        case 9: return F::A1R5G5B5;
        case 10: return F::R8G8B8;
        case 12: return F::A8R8G8B8;
        case 16: return F::A2B10G10R10;
        case 17: return F::Dxt1;
        case 18: return F::Dxt2;
        case 19: return F::Dxt3;
        case 20: return F::Dxt4;
        case 21: return F::Dxt5;
        case 26: return F::X8R8G8B8;
        case 31: return F::R3G3B2;
        case 34: return F::G16R16;
        // The numbering has gaps: codes 2, 7 and 11, for example, end here, so the result must be
        // checked before a texture is created with it.
        default: return F::Unknown;
    }
}

namespace {
// Both bits are required: usage 2 or 8 alone fails, while 10 passes.
bool Discardable(uint32_t usage) { return (usage & 2u) && (usage & 8u); }
}  // namespace

// Discard and NoOverwrite are given only for buffers that DeviceUsage makes dynamic. With usage
// 14, code 1 gives Discard, code 3 NoOverwrite, and code 2 gives 0 because a write-only buffer
// must not be locked for reading.
uint32_t LockFlags(int32_t lockCode, uint32_t usage) {
    switch (lockCode) {
        case 1: return Discardable(usage) ? gfx::LockFlags::Discard : 0u;
        case 2: return (usage & 4u) ? 0u : gfx::LockFlags::ReadOnly;
        case 3: return Discardable(usage) ? gfx::LockFlags::NoOverwrite : 0u;
        default: return 0u;
    }
}

uint32_t DeviceUsage(uint32_t usage) {
    uint32_t device = 0;
    // Usage 12 yields write-only alone, since bit 2 is missing; usage 14 yields dynamic and
    // write-only.
    if (Discardable(usage)) device |= gfx::Usage::Dynamic;
    if (usage & 4u) device |= gfx::Usage::WriteOnly;
    return device;
}

// For n = 10, types 1 to 6 give 10, 5, 9, 3, 8 and 8; vertices left over in a list are dropped by
// the integer division.
uint32_t PrimitiveCount(int32_t operationType, uint32_t n) {
    switch (operationType) {
        case 1: return n;
        case 2: return n / 2;
        // The guards here and for types 5 and 6 keep the unsigned subtraction from wrapping to a
        // huge count when there are too few vertices.
        case 3: return n > 0 ? n - 1 : 0;
        case 4: return n / 3;
        case 5:
        case 6: return n > 1 ? n - 2 : 0;
        default: return 0;
    }
}

}  // namespace quillon::render_codes
