/*
 * Turns material passes and render operations into fixed-function device calls. DrawEntity walks
 * an entity's sub-entities and their passes; for each it runs ApplyPass, which sets the render
 * states and then one stage per texture unit, and DrawRenderable, which loads world matrices and
 * passes the geometry to DrawRenderOperation. The order matters, because the draw uses whatever
 * states the pass left on the device. Three members carry data between calls: manual_ links the
 * colour and alpha halves of a stage, worldMatrices_ is overwritten by each renderable, and
 * boundStreams_ tells the next draw which streams to clear.
 */
#include "engine/scene3d/RenderSystem.h"

#include <algorithm>
#include <utility>

#include "engine/core/device/DeviceLights.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/RenderCodes.h"
#include "engine/scene3d/RenderOperation.h"
#include "engine/scene3d/Renderable.h"
#include "engine/scene3d/Texture.h"
#include "engine/scene3d/TextureUnit.h"
#include "engine/scene3d/PictureCharSprite3D.h"
#include "engine/scene3d/ShadowSprite.h"

namespace quillon {

namespace gfx = platform::gfx;
namespace codes = render_codes;

namespace {
RenderSystem* g_renderSystem = nullptr;

// Rounds to the nearest step after clamping, so 0.5 gives 128 (127.5 + 0.5).
uint32_t Channel(float v) {
    if (v >= 1.0f) return 255;
    if (v <= 0.0f) return 0;
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

// Alpha goes in the top byte, then red, green and blue: opaque red packs to 0xFFFF0000.
uint32_t PackColour(const Colour4& c) {
    return Channel(c.a) << 24 | Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b);
}

gfx::ColorValue ToDevice(const Colour4& c) { return {c.r, c.g, c.b, c.a}; }

gfx::Matrix ToDevice(const Matrix4& m) {
    const Matrix4 d = m.ToD3DMatrix();
    gfx::Matrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[r][c] = d[r][c];
    return out;
}
}  // namespace

RenderSystem* RenderSystem::Instance() { return g_renderSystem; }

// A null device is accepted: caps_ then stays zeroed and the drawing methods return at once. The
// newest instance becomes the one Instance() returns.
RenderSystem::RenderSystem(gfx::IDevice* device)
    : device_(device), worldMatrices_(std::make_unique<Matrix4[]>(kWorldMatrices)) {
    g_renderSystem = this;
    if (device_) device_->GetDeviceCaps(&caps_);
}

RenderSystem::~RenderSystem() {
    ReleasePictureObjects();
    // Clears the pointer only if it is still ours, so destroying an older instance leaves a newer
    // one registered.
    if (g_renderSystem == this) g_renderSystem = nullptr;
}

void RenderSystem::SetLight(const Light* light, uint32_t index) { SetLightOn(device_, light, index); }

void RenderSystem::SetAmbientLight(float r, float g, float b) { SetAmbientLightOn(device_, r, g, b); }

void RenderSystem::SetLightOn(gfx::IDevice* device, const Light* light, uint32_t index) {
    SetDeviceLight(device, light, index);
}

void RenderSystem::SetAmbientLightOn(gfx::IDevice* device, float r, float g, float b) {
    SetDeviceAmbientLight(device, r, g, b);
}

void RenderSystem::SetWorldTransform(const Matrix4& m) {
    if (!device_) return;
    const gfx::Matrix d = ToDevice(m);
    device_->SetTransform(gfx::TransformState::World, &d);
}

// ---- pass application

void RenderSystem::ApplyLayerBlend(const LayerBlendMode& mode, uint32_t stage) {
    if (!device_) return;
    // Type 0 sets the colour half of the stage; other values set the alpha half.
    const bool colour = mode.blendType == 0;
    // Stages past the eighth keep no manual colours of their own.
    Colour4 spare[2];
    // Slot 0 belongs to argument 1 and slot 1 to argument 2. The colours outlive this call because
    // the alpha half needs them later.
    Colour4* manual = stage < kStages ? manual_[stage].data() : spare;
    // The factor lands in the alpha byte of TextureFactor with RGB zero: 0.5 becomes 0x80000000.
    // The device has a single TextureFactor, so an argument with source 5 further down replaces
    // it.
    if (mode.operation == 13) {
        const float f = std::clamp(mode.factor, 0.0f, 1.0f);
        device_->SetRenderState(gfx::RenderState::TextureFactor, static_cast<uint32_t>(f * 255.0f + 0.5f) << 24);
    }
    device_->SetTextureStageState(stage, colour ? gfx::TextureStageState::ColorOp : gfx::TextureStageState::AlphaOp,
                                  codes::StageOperation(mode.operation, caps_));
    // The colour half stores its colour in manual_; the alpha half takes only its own alpha and
    // borrows the stored RGB. After opaque red in the colour half, an alpha argument of 0.5 gives
    // 0x80FF0000, so writing the alpha does not wipe the red.
    const auto argument = [&](int which, const Colour4& colourArg, float alphaArg, int32_t source,
                              gfx::TextureStageState colourState, gfx::TextureStageState alphaState) {
        uint32_t value;
        if (colour) {
            value = PackColour(colourArg);
            manual[which] = colourArg;
        } else {
            value = Channel(alphaArg) << 24 | (PackColour(manual[which]) & 0x00FFFFFFu);
        }
        if (source == 5) device_->SetRenderState(gfx::RenderState::TextureFactor, value);
        device_->SetTextureStageState(stage, colour ? colourState : alphaState, codes::StageArgument(source));
    };
    argument(0, mode.colourArg1, mode.alphaArg1, mode.source1, gfx::TextureStageState::ColorArg1,
             gfx::TextureStageState::AlphaArg1);
    argument(1, mode.colourArg2, mode.alphaArg2, mode.source2, gfx::TextureStageState::ColorArg2,
             gfx::TextureStageState::AlphaArg2);
    // Lerp mixes arguments 1 and 2 by a third one, argument 0, which is set only when the device
    // offers the operation.
    if (mode.operation == 15 && (caps_.textureOpCaps & gfx::Caps::TextureOpCap(gfx::TextureOp::Lerp)))
        device_->SetTextureStageState(stage, colour ? gfx::TextureStageState::ColorArg0 : gfx::TextureStageState::AlphaArg0,
                                      gfx::TextureArg::Diffuse);
}

// Has no device test of its own, nor has ApplyTextureMatrix; callers must have checked device_
// first.
void RenderSystem::ApplyAddressing(const TextureUnit& unit, uint32_t stage) {
    device_->SetTextureStageState(stage, gfx::TextureStageState::AddressU, codes::Address(unit.addressU, caps_));
    device_->SetTextureStageState(stage, gfx::TextureStageState::AddressV, codes::Address(unit.addressV, caps_));
    device_->SetTextureStageState(stage, gfx::TextureStageState::AddressW, codes::Address(unit.addressW, caps_));
}

void RenderSystem::ApplyTextureMatrix(TextureUnit& unit, uint32_t stage) {
    // Must come before the identity test, which would otherwise judge an outdated matrix.
    if (unit.rebuildTextureMatrix) unit.RebuildTextureMatrix();
    bool identity = true;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) identity = identity && unit.textureMatrix[r][c] == Matrix4::IDENTITY[r][c];
    // The comparison is exact. For an identity matrix the stage's transform is switched off, so
    // the matrix already on the device has no effect and need not be replaced.
    if (identity) {
        device_->SetTextureStageState(stage, gfx::TextureStageState::TextureTransformFlags,
                                      gfx::TextureTransformFlagsValue::Disable);
        return;
    }
    // Two-component coordinates meet the translation in the third row.
    gfx::Matrix d = ToDevice(unit.textureMatrix);
    // A scroll of 0.25 along u sits in m[3][0] after conversion and moves to m[2][0], where the
    // implied third coordinate of 1 adds it to u.
    for (int c = 0; c < 4; ++c) std::swap(d.m[2][c], d.m[3][c]);
    device_->SetTextureStageState(stage, gfx::TextureStageState::TextureTransformFlags,
                                  gfx::TextureTransformFlagsValue::Count3);
    device_->SetTransform(gfx::TextureMatrix(stage), &d);
}

void RenderSystem::ApplyTextureUnit(TextureUnit& unit, uint32_t stage, Texture* overlay,
                                    const LayerBlendMode* colourBlend, const LayerBlendMode* alphaBlend) {
    if (!device_) return;
    // An overlay takes the place of the unit's own frame. ApplyPass hands the same overlay to each
    // unit of the pass.
    Texture* texture = overlay ? overlay : unit.GetCurrentFrameTexture();
    // Binding null when there is no texture removes the one an earlier pass left on this stage.
    if (stage < kStages) device_->SetTexture(stage, texture ? texture->GetActiveTexture() : nullptr);
    device_->SetTextureStageState(stage, gfx::TextureStageState::MinFilter, codes::Filter(unit.minFilter, false, caps_));
    device_->SetTextureStageState(stage, gfx::TextureStageState::MagFilter, codes::Filter(unit.magFilter, true, caps_));
    device_->SetTextureStageState(stage, gfx::TextureStageState::MipFilter, codes::MipFilter(0, caps_));
    device_->SetTextureStageState(stage, gfx::TextureStageState::TexCoordIndex, static_cast<uint32_t>(unit.texCoordSet));
    // Colour has to go before alpha, since the alpha half reads the RGB that the colour half has
    // just stored. A non-null override replaces the unit's own blend.
    ApplyLayerBlend(colourBlend ? *colourBlend : unit.colourBlend, stage);
    ApplyLayerBlend(alphaBlend ? *alphaBlend : unit.alphaBlend, stage);
    ApplyAddressing(unit, stage);
    ApplyTextureMatrix(unit, stage);
}

void RenderSystem::ApplyPass(Pass& pass, const LayerBlendMode* colourBlend, const LayerBlendMode* alphaBlend,
                             Texture* overlay) {
    if (!device_) return;
    using RS = gfx::RenderState;
    // The device reads the material only while lighting is on, so an unlit pass does not send one.
    if (pass.lighting) {
        gfx::Material m;
        m.diffuse = ToDevice(pass.diffuse);
        m.ambient = ToDevice(pass.ambient);
        m.specular = ToDevice(pass.specular);
        m.emissive = {1.0f, 1.0f, 1.0f, 1.0f};
        m.power = pass.shininess;
        device_->SetMaterial(&m);
    }
    device_->SetRenderState(RS::Lighting, pass.lighting ? 1u : 0u);
    // Each pass returns to source-alpha blending, so a caller that wants other factors must call
    // SetSceneBlending after ApplyPass and before the draw.
    device_->SetRenderState(RS::AlphaBlendEnable, 1u);
    device_->SetRenderState(RS::SrcBlend, gfx::Blend::SrcAlpha);
    device_->SetRenderState(RS::DestBlend, gfx::Blend::InvSrcAlpha);
    device_->SetRenderState(RS::ZEnable, pass.depthCheck ? 1u : 0u);
    device_->SetRenderState(RS::ZWriteEnable, pass.depthWrite ? 1u : 0u);
    device_->SetRenderState(RS::ZFunc, codes::CompareFunction(pass.depthFunction));
    // Function 2 is the one value that turns the alpha test off. The reference keeps its low byte
    // only: 300 becomes 44.
    device_->SetRenderState(RS::AlphaTestEnable, pass.alphaFunction != 2 ? 1u : 0u);
    device_->SetRenderState(RS::AlphaFunc, codes::CompareFunction(pass.alphaFunction));
    device_->SetRenderState(RS::AlphaRef, pass.alphaReference & 0xFFu);
    // 15 sets the four channel bits, red, green, blue and alpha; with 0 the pass can still write
    // depth.
    device_->SetRenderState(RS::ColorWriteEnable, pass.colourWrite ? 15u : 0u);
    device_->SetRenderState(RS::CullMode, codes::Cull(pass.cullMode));
    device_->SetRenderState(RS::ShadeMode, codes::Shade(pass.shading));
    device_->SetRenderState(RS::FillMode, codes::Fill(pass.fill));
    device_->SetRenderState(RS::NormalizeNormals, 0u);
    device_->SetRenderState(RS::DitherEnable, 0u);
    device_->SetRenderState(RS::SpecularEnable, 0u);
    device_->SetRenderState(RS::Clipping, 1u);
    uint32_t stage = 0;
    for (const auto& unit : pass.GetTextureUnits()) ApplyTextureUnit(*unit, stage++, overlay, colourBlend, alphaBlend);
}

void RenderSystem::ApplyPassTextures(Material& material) {
    if (!device_) return;
    Technique* technique = material.GetFirstTechnique();
    if (!technique) return;
    // Each pass starts again at stage 0 and nothing is drawn in between, so where passes overlap
    // the last one's textures stay bound.
    for (const auto& pass : technique->GetPasses()) {
        uint32_t k = 0;
        for (const auto& unit : pass->GetTextureUnits()) {
            if (k < kStages) {
                Texture* t = unit->GetCurrentFrameTexture();
                device_->SetTexture(k, t ? t->GetActiveTexture() : nullptr);
            }
            ApplyAddressing(*unit, k);
            ApplyTextureMatrix(*unit, k);
            ++k;
        }
    }
}

void RenderSystem::SetSceneBlending(int32_t source, int32_t dest) {
    if (!device_) return;
    // This pair means no blending; the factors are left alone because the device ignores them
    // while blending is off.
    if (source == 1 && dest == 2) {
        device_->SetRenderState(gfx::RenderState::AlphaBlendEnable, 0u);
        return;
    }
    device_->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1u);
    device_->SetRenderState(gfx::RenderState::SrcBlend, codes::BlendFactor(source));
    device_->SetRenderState(gfx::RenderState::DestBlend, codes::BlendFactor(dest));
}

// ---- drawing

void RenderSystem::DrawRenderOperation(const RenderOperation& op) {
    if (!device_ || op.vertexCount == 0) return;
    device_->SetVertexShader(op.vertexDeclaration ? op.vertexDeclaration->GetFormat() : 0u);
    uint32_t next = 0;
    if (op.vertexBinding) {
        // Relies on the bindings coming in ascending index order. With streams 0 and 2 bound,
        // stream 1 is cleared in the gap and next ends at 3; if the previous draw used five
        // streams, the loop after this one clears 3 and 4.
        for (const auto& [index, buffer] : op.vertexBinding->GetBindings()) {
            for (uint32_t s = next; s < index; ++s) device_->SetStreamSource(s, nullptr, 0);
            device_->SetStreamSource(index, buffer ? buffer->GetDeviceBuffer() : nullptr,
                                     buffer ? buffer->GetVertexSize() : 0);
            next = static_cast<uint32_t>(index) + 1;
        }
    }
    for (uint32_t s = next; s < boundStreams_; ++s) device_->SetStreamSource(s, nullptr, 0);
    // Stored before the early return below, so the count matches the device even when nothing is
    // drawn.
    boundStreams_ = next;

    const uint32_t n = op.useIndexes ? op.indexCount : op.vertexCount;
    const uint32_t primitives = codes::PrimitiveCount(op.operationType, n);
    if (primitives == 0) return;
    // The cast works because RenderOperation::Type uses the device's own primitive numbers, 1 to
    // 6.
    const auto type = static_cast<gfx::PrimitiveType>(op.operationType);
    if (op.useIndexes) {
        device_->SetIndices(op.indexBuffer ? op.indexBuffer->GetDeviceBuffer() : nullptr, 0);
        device_->DrawIndexedPrimitive(type, op.vertexStart, op.vertexCount, op.indexStart, primitives);
    } else {
        device_->DrawPrimitive(type, op.vertexStart, primitives);
    }
}

void RenderSystem::DrawRenderable(Renderable& renderable) {
    if (!device_) return;
    const auto drawOne = [&](const RenderOperation& op, uint16_t count) {
        // The limit covers only what is read here. GetWorldTransforms has already filled the
        // scratch through a bare pointer, so a renderable must write at most kWorldMatrices
        // entries.
        const uint32_t n = std::min<uint32_t>(count, kWorldMatrices);
        // A count of 0 also uses slot 0, so GetWorldTransforms has to fill that slot whatever
        // count the renderable reports.
        if (n < 2) {
            SetWorldTransform(worldMatrices_[0]);
        } else {
            for (uint32_t k = 0; k < n; ++k) {
                const gfx::Matrix d = ToDevice(worldMatrices_[k]);
                device_->SetTransform(gfx::WorldMatrix(k), &d);
            }
        }
        DrawRenderOperation(op);
    };
    // Set once for all of the renderable's operations and not reset here; DrawEntity turns it off
    // after its last sub-entity.
    device_->SetRenderState(gfx::RenderState::VertexBlend, renderable.GetVertexBlendWeightCount());
    if (renderable.UsesIndexedRenderOperations()) {
        const uint32_t count = renderable.GetNumRenderOperations();
        for (uint32_t i = 0; i < count; ++i) {
            RenderOperation op;
            renderable.GetRenderOperation(i, op);
            renderable.GetWorldTransforms(i, worldMatrices_.get());
            drawOne(op, renderable.GetNumWorldTransforms(i));
        }
    } else {
        RenderOperation op;
        renderable.GetRenderOperation(op);
        renderable.GetWorldTransforms(worldMatrices_.get());
        drawOne(op, renderable.GetNumWorldTransforms());
    }
    device_->SetTexture(1, nullptr);
}

void RenderSystem::DrawEntity(bool updateAnimation, DrawableEntity& entity, const LayerBlendMode* colourBlend,
                              const LayerBlendMode* alphaBlend, Texture* overlay) {
    if (!device_) return;
    // Runs once before the first draw, so all sub-entities and passes show the same animation
    // step.
    if (updateAnimation) entity.UpdateAnimation();
    const uint32_t count = entity.GetNumSubEntities();
    for (uint32_t i = 0; i < count; ++i) {
        Renderable* sub = entity.GetSubEntity(i);
        Technique* technique = sub ? sub->GetTechnique() : nullptr;
        if (!technique) continue;
        for (const auto& pass : technique->GetPasses()) {
            ApplyPass(*pass, colourBlend, alphaBlend, nullptr);
            DrawRenderable(*sub);
            // The first draw never gets the overlay. Passes marked secondDraw are drawn again over
            // it with the overlay texture on their units.
            if (pass->secondDraw && overlay) {
                ApplyPass(*pass, colourBlend, alphaBlend, overlay);
                DrawRenderable(*sub);
            }
        }
    }
    // Without this, geometry drawn later without going through DrawRenderable would still be
    // vertex-blended.
    device_->SetRenderState(gfx::RenderState::VertexBlend, 0u);
}

}  // namespace quillon
