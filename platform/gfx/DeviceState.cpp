/*
 * Puts a DeviceState into its starting condition, with only the depth-buffer choice and the
 * viewport size supplied by the caller. Render states and texture stage states are arrays of
 * 32-bit values indexed by their enum, and both are zeroed before the non-zero defaults are
 * written over them. Float-valued states share those arrays as raw bit patterns. Transforms,
 * material, lights, viewport and vertex format are then replaced whole, so nothing set earlier in
 * these members survives.
 */
#include "platform/gfx/DeviceState.h"

#include <cstring>

namespace platform::gfx {
namespace {
// Copies the bits instead of converting the value: 1.0f becomes 0x3F800000, not 1. Code reading
// such a state must turn the bits back the same way.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}  // namespace

void DeviceState::SetDefaults(bool depthBuffer, uint32_t width, uint32_t height) {
    // Has to come before the set calls, since it would wipe them. A state missing from the list
    // below therefore defaults to 0.
    renderStates.fill(0);
    // The enum value is the array index and is not range-checked here, so the array must reach
    // past the highest state listed.
    auto set = [&](RenderState s, uint32_t v) { renderStates[uint32_t(s)] = v; };
    set(RenderState::ZEnable, depthBuffer ? ZBufferType::True : ZBufferType::False);
    set(RenderState::FillMode, FillMode::Solid);
    set(RenderState::ShadeMode, ShadeMode::Gouraud);
    set(RenderState::ZWriteEnable, 1);
    set(RenderState::AlphaTestEnable, 0);
    set(RenderState::LastPixel, 1);
    set(RenderState::SrcBlend, Blend::One);
    set(RenderState::DestBlend, Blend::Zero);
    set(RenderState::CullMode, CullMode::CCW);
    set(RenderState::ZFunc, CmpFunc::LessEqual);
    set(RenderState::AlphaRef, 0);
    set(RenderState::AlphaFunc, CmpFunc::Always);
    set(RenderState::StencilFunc, CmpFunc::Always);
    set(RenderState::StencilFail, 1);
    set(RenderState::StencilZFail, 1);
    set(RenderState::StencilPass, 1);
    set(RenderState::StencilMask, 0xFFFFFFFFu);
    set(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    set(RenderState::TextureFactor, 0xFFFFFFFFu);
    set(RenderState::FogEnd, FloatBits(1.0f));
    set(RenderState::FogDensity, FloatBits(1.0f));
    set(RenderState::Clipping, 1);
    set(RenderState::Lighting, 1);
    set(RenderState::ColorVertex, 1);
    set(RenderState::LocalViewer, 1);
    set(RenderState::DiffuseMaterialSource, MaterialColorSource::Color1);
    set(RenderState::SpecularMaterialSource, MaterialColorSource::Color2);
    set(RenderState::AmbientMaterialSource, MaterialColorSource::Material);
    set(RenderState::EmissiveMaterialSource, MaterialColorSource::Material);
    set(RenderState::PointSize, FloatBits(1.0f));
    set(RenderState::PointSizeMin, FloatBits(0.0f));
    set(RenderState::PointSizeMax, FloatBits(64.0f));
    set(RenderState::PointScaleA, FloatBits(1.0f));
    set(RenderState::MultiSampleAntialias, 1);
    set(RenderState::MultiSampleMask, 0xFFFFFFFFu);
    set(RenderState::ColorWriteEnable, 0xF);
    set(RenderState::BlendOp, BlendOp::Add);

    for (uint32_t s = 0; s < kMaxTextureStages; ++s) {
        auto& t = stageStates[s];
        t.fill(0);
        auto tset = [&](TextureStageState st, uint32_t v) { t[uint32_t(st)] = v; };
        // Only stage 0 starts active, multiplying its texture with the incoming colour. A disabled
        // colour operation ends the stage chain, so stages 1 and up do nothing until set.
        tset(TextureStageState::ColorOp, s == 0 ? TextureOp::Modulate : TextureOp::Disable);
        tset(TextureStageState::ColorArg1, TextureArg::Texture);
        tset(TextureStageState::ColorArg2, TextureArg::Current);
        // Selects the texture's alpha alone, so vertex alpha has no effect until this operation is
        // changed.
        tset(TextureStageState::AlphaOp, s == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
        tset(TextureStageState::AlphaArg1, TextureArg::Texture);
        tset(TextureStageState::AlphaArg2, TextureArg::Current);
        // Each stage starts on the coordinate set of its own number, stage 3 on set 3.
        tset(TextureStageState::TexCoordIndex, s);
        tset(TextureStageState::AddressU, TextureAddress::Wrap);
        tset(TextureStageState::AddressV, TextureAddress::Wrap);
        tset(TextureStageState::AddressW, TextureAddress::Wrap);
        tset(TextureStageState::MagFilter, TextureFilter::Point);
        tset(TextureStageState::MinFilter, TextureFilter::Point);
        // With no mip filter, sampling stays on one level even when the texture has more.
        tset(TextureStageState::MipFilter, TextureFilter::None);
        tset(TextureStageState::MaxAnisotropy, 1);
        tset(TextureStageState::ColorArg0, TextureArg::Current);
        tset(TextureStageState::AlphaArg0, TextureArg::Current);
        tset(TextureStageState::ResultArg, TextureArg::Current);
        tset(TextureStageState::TextureTransformFlags, TextureTransformFlagsValue::Disable);
    }
    view = Matrix::Identity();
    projection = Matrix::Identity();
    textureMatrices.fill(Matrix::Identity());
    world.fill(Matrix::Identity());
    material = Material{};
    lights.fill(LightSlot{});
    // Covers the whole width x height area with the full 0 to 1 depth range, so callers must pass
    // the size of the target in use.
    viewport = Viewport{0, 0, width, height, 0.0f, 1.0f};
    fvf = 0;
}

}  // namespace platform::gfx
