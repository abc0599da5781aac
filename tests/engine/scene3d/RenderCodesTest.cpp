// The 3D side's code tables against the device's values, with the fall-backs of a device that
// lacks a capability.
#include <gtest/gtest.h>

#include "engine/scene3d/RenderCodes.h"
#include "platform/gfx/Device.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;
namespace codes = render_codes;

// Asks the adapter for its capabilities, so the expectations for a full device also depend on what
// the platform layer reports.
gfx::Caps FullCaps() {
    gfx::Caps c;
    gfx::GetAdapterCaps(&c);
    return c;
}

// Starts from the default capabilities and adds point filtering with wrap and clamp addressing.
// Linear filtering, border addressing and the rest stay at their defaults, which is what drives
// the fall-backs below.
gfx::Caps BareCaps() {
    gfx::Caps c;
    c.textureFilterCaps = gfx::Caps::FilterCapsMinPoint | gfx::Caps::FilterCapsMagPoint;
    c.textureAddressCaps = gfx::Caps::AddressCapsWrap | gfx::Caps::AddressCapsClamp;
    return c;
}

// Codes 14 and 15 become Modulate when the device lacks the dot product or the interpolation. The
// other known codes give the same operation with either set of capabilities, and 0 and 16, just
// outside the range, give 0.
TEST(RenderCodes, StageOperationsAndTheirFallBacks) {
    const gfx::Caps full = FullCaps(), bare = BareCaps();
    struct Case {
        int32_t op;
        uint32_t withCaps, without;
    } cases[] = {
        {1, gfx::TextureOp::SelectArg1, gfx::TextureOp::SelectArg1},
        {3, gfx::TextureOp::Modulate, gfx::TextureOp::Modulate},
        {9, gfx::TextureOp::Subtract, gfx::TextureOp::Subtract},
        {11, gfx::TextureOp::BlendTextureAlpha, gfx::TextureOp::BlendTextureAlpha},
        {13, gfx::TextureOp::BlendFactorAlpha, gfx::TextureOp::BlendFactorAlpha},
        {14, gfx::TextureOp::DotProduct3, gfx::TextureOp::Modulate},
        {15, gfx::TextureOp::Lerp, gfx::TextureOp::Modulate},
        {0, 0, 0},
        {16, 0, 0},
    };
    for (const auto& c : cases) {
        // The code is added to the message because a failure inside the loop would not show which
        // row it came from.
        EXPECT_EQ(codes::StageOperation(c.op, full), c.withCaps) << c.op;
        EXPECT_EQ(codes::StageOperation(c.op, bare), c.without) << c.op;
    }
}

TEST(RenderCodes, SourcesFactorsAndCompares) {
    EXPECT_EQ(codes::StageArgument(1), gfx::TextureArg::Current);
    EXPECT_EQ(codes::StageArgument(2), gfx::TextureArg::Texture);
    EXPECT_EQ(codes::StageArgument(3), gfx::TextureArg::Diffuse);
    EXPECT_EQ(codes::StageArgument(4), gfx::TextureArg::Specular);
    EXPECT_EQ(codes::StageArgument(5), gfx::TextureArg::TFactor);
    // An unknown source falls back to Diffuse and not to 0.
    EXPECT_EQ(codes::StageArgument(9), gfx::TextureArg::Diffuse);

    // The index is the engine's code, so code 3 must give DestColor. Entries 0 and 11 lie just
    // outside the known codes 1 to 10 and expect 0x7FFFFFFF.
    const uint32_t factors[] = {0x7FFFFFFFu, gfx::Blend::One, gfx::Blend::Zero, gfx::Blend::DestColor,
                                gfx::Blend::SrcColor, gfx::Blend::InvDestColor, gfx::Blend::InvSrcColor,
                                gfx::Blend::DestAlpha, gfx::Blend::SrcAlpha, gfx::Blend::InvDestAlpha,
                                gfx::Blend::InvSrcAlpha, 0x7FFFFFFFu};
    for (int32_t f = 0; f <= 11; ++f) EXPECT_EQ(codes::BlendFactor(f), factors[f]) << f;

    // Indexed by code as above, with 0 and 9 as the codes outside the range. Here an unknown code
    // gives 0, unlike the blend factors.
    const uint32_t compares[] = {0, gfx::CmpFunc::Never, gfx::CmpFunc::Always, gfx::CmpFunc::Less,
                                 gfx::CmpFunc::LessEqual, gfx::CmpFunc::Equal, gfx::CmpFunc::NotEqual,
                                 gfx::CmpFunc::GreaterEqual, gfx::CmpFunc::Greater, 0};
    for (int32_t f = 0; f <= 9; ++f) EXPECT_EQ(codes::CompareFunction(f), compares[f]) << f;
}

// The choice steps down: code 3 gives Linear on the full device, and codes 2 and 3 give Point on
// the bare one. An unknown code such as 7 gives None.
TEST(RenderCodes, FiltersFallBackToWhatTheDeviceLists) {
    const gfx::Caps full = FullCaps(), bare = BareCaps();
    using F = gfx::TextureFilter;
    // Our device filters linearly but does not list anisotropic filtering.
    EXPECT_EQ(codes::Filter(3, false, full), F::Linear);
    EXPECT_EQ(codes::Filter(2, true, full), F::Linear);
    EXPECT_EQ(codes::Filter(0, false, full), F::Point);
    EXPECT_EQ(codes::Filter(1, true, full), F::Point);
    EXPECT_EQ(codes::Filter(7, false, full), F::None);
    EXPECT_EQ(codes::Filter(3, true, bare), F::Point);
    EXPECT_EQ(codes::Filter(2, false, bare), F::Point);
    // Code 0 means no mip filter here, while the same code in Filter gives Point, so the two
    // tables cannot be merged.
    EXPECT_EQ(codes::MipFilter(0, full), F::None);
    EXPECT_EQ(codes::MipFilter(1, full), F::Point);
    EXPECT_EQ(codes::MipFilter(3, full), F::Linear);
    // The bare device lists no mip filter at all, so the fall-back is None and not Point.
    EXPECT_EQ(codes::MipFilter(2, bare), F::None);
}

TEST(RenderCodes, AddressingModesAndBorderFallBack) {
    const gfx::Caps full = FullCaps(), bare = BareCaps();
    using A = gfx::TextureAddress;
    EXPECT_EQ(codes::Address(1, full), A::Wrap);
    EXPECT_EQ(codes::Address(2, full), A::Mirror);
    EXPECT_EQ(codes::Address(3, full), A::Clamp);
    EXPECT_EQ(codes::Address(4, full), A::Border);
    // Border needs its own capability and becomes Clamp without it. The unknown code 0 gives Clamp
    // as well, even on the full device.
    EXPECT_EQ(codes::Address(4, bare), A::Clamp);
    EXPECT_EQ(codes::Address(0, full), A::Clamp);
}

// Each table answers an unknown code in its own way: Cull with 0, Shade with Flat, Fill with
// 0x7FFFFFFF and PixelFormat with Unknown.
TEST(RenderCodes, CullShadeFillAndPixelFormats) {
    EXPECT_EQ(codes::Cull(1), gfx::CullMode::None);
    EXPECT_EQ(codes::Cull(2), gfx::CullMode::CCW);
    EXPECT_EQ(codes::Cull(3), gfx::CullMode::CW);
    EXPECT_EQ(codes::Cull(4), 0u);
    EXPECT_EQ(codes::Shade(0), gfx::ShadeMode::Flat);
    EXPECT_EQ(codes::Shade(1), gfx::ShadeMode::Gouraud);
    EXPECT_EQ(codes::Shade(2), gfx::ShadeMode::Phong);
    EXPECT_EQ(codes::Shade(5), gfx::ShadeMode::Flat);
    EXPECT_EQ(codes::Fill(1), gfx::FillMode::Point);
    EXPECT_EQ(codes::Fill(3), gfx::FillMode::Solid);
    EXPECT_EQ(codes::Fill(0), 0x7FFFFFFFu);
    EXPECT_EQ(codes::PixelFormat(12), gfx::Format::A8R8G8B8);
    EXPECT_EQ(codes::PixelFormat(26), gfx::Format::X8R8G8B8);
    EXPECT_EQ(codes::PixelFormat(6), gfx::Format::R5G6B5);
    EXPECT_EQ(codes::PixelFormat(21), gfx::Format::Dxt5);
    EXPECT_EQ(codes::PixelFormat(2), gfx::Format::Unknown);
}

TEST(RenderCodes, LockCodesFollowTheUsageBits) {
    using L = gfx::LockFlags;
    // The usage is a sum of bits: 2 dynamic, 4 write-only, 8 discardable. So 14 is 8 + 4 + 2 and
    // allows Discard for code 1 and NoOverwrite for code 3, while 6 lacks the 8 and gives 0 for
    // both.
    struct Case {
        int32_t code;
        uint32_t usage, flags;
    } cases[] = {
        {1, 6, 0},  // dynamic and write-only without discardable: plain
        {1, 14, L::Discard},  {3, 14, L::NoOverwrite}, {3, 6, 0},
        {2, 0, L::ReadOnly},  {2, 4, 0},  // reading a write-only buffer: no read-only flag
        {2, 14, 0},           {0, 14, 0}, {5, 14, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(codes::LockFlags(c.code, c.usage), c.flags) << c.code << "/" << c.usage;
    // 6 contains the engine's dynamic bit 2 and still yields no Dynamic usage; 14 and 10, which
    // also hold the 8, do.
    EXPECT_EQ(codes::DeviceUsage(6), gfx::Usage::WriteOnly);
    EXPECT_EQ(codes::DeviceUsage(14), gfx::Usage::WriteOnly | gfx::Usage::Dynamic);
    EXPECT_EQ(codes::DeviceUsage(10), gfx::Usage::Dynamic);
    EXPECT_EQ(codes::DeviceUsage(0), 0u);
}

TEST(RenderCodes, PrimitiveCounts) {
    // Seven vertices give 7 / 2 = 3 separate lines, 7 - 1 = 6 joined lines, 7 / 3 = 2 separate
    // triangles and 7 - 2 = 5 triangles for types 5 and 6. The second row of cases has too few
    // vertices or an unknown type and must give 0: with unsigned numbers, a plain 1 - 2 would wrap
    // round to 4294967295.
    struct Case {
        int32_t type;
        uint32_t n, count;
    } cases[] = {{1, 5, 5}, {2, 7, 3}, {3, 7, 6}, {4, 7, 2}, {5, 7, 5}, {6, 7, 5},
                 {4, 2, 0}, {5, 1, 0}, {3, 0, 0}, {0, 9, 0}, {7, 9, 0}};
    for (const auto& c : cases) EXPECT_EQ(codes::PrimitiveCount(c.type, c.n), c.count) << c.type << "/" << c.n;
}

}  // namespace
}  // namespace quillon
