/*
 * Plays a timed zoom and fade over a copy of the back buffer. Start takes the copy through
 * Capture, refills the quad and resets clock, zoom and fade; each Render then works out the fade
 * from the time left, draws twice with the same quad, first into the accumulation texture and then
 * to the screen, and finally enlarges the zoom for the next frame. running_ ties the calls
 * together: it is set by a successful Start and dropped by Render or Advance once the duration has
 * passed.
 */
#include "engine/core/screen/MapEffect.h"

#include <algorithm>

#include "engine/core/device/RenderDevice.h"
#include "platform/gfx/D3dxMath.h"

namespace quillon {

namespace gfx = platform::gfx;

MapEffect::MapEffect(RenderDevice* device, std::function<int32_t()> clock, int32_t durationMs)
    : renderDevice_(device), clock_(std::move(clock)), duration_(durationMs) {
    device_ = device ? device->GetDevice() : nullptr;
    // The fade takes the last 80 percent of the run: 3000 ms gives a fadeTime_ of 2400, so the
    // picture keeps full alpha for the first 600 ms.
    fadeTime_ = static_cast<int32_t>(0.8 * durationMs);
    BuildQuad();
}

MapEffect::~MapEffect() {
    quad_.reset();
    ReleaseTextures();
}

// Textures in the default pool have to go before a device can be reset; the quad is in the managed
// pool and stays. The empty capture_ makes the next Capture create its texture again. If the
// effect is running, Render skips the drawing from here on but still follows the clock.
void MapEffect::ReleaseTextures() {
    capture_.reset();
    accumulation_.reset();
    captureWidth_ = captureHeight_ = 0;
}

// Creates the vertex buffer once and refills it on later calls, so that Start can bring in the
// current device size and texture shares. On an 800 by 600 device the corners lie at plus and
// minus 400 and 300; being centred on the origin, the quad zooms about the middle of the screen.
bool MapEffect::BuildQuad() {
    if (!device_) return false;
    if (!quad_ && gfx::Failed(device_->CreateVertexBuffer(6 * sizeof(gfx::VertexXyzDiffuseTex2), gfx::Usage::WriteOnly,
                                                          gfx::VertexXyzDiffuseTex2::kFvf, gfx::Pool::Managed,
                                                          quad_.put()))) {
        quad_.reset();
        return false;
    }
    float w = 0, h = 0;
    renderDevice_->GetDeviceSize(w, h);
    void* data = nullptr;
    if (gfx::Failed(quad_->Lock(0, 0, &data, 0))) return false;
    const float l = -w / 2, r = w / 2, t = h / 2, b = -h / 2;
    const gfx::VertexXyzDiffuseTex2 corner[4] = {
        {l, t, kQuadDepth, 0xFFFFFFFFu, 0, 0, 0, 0},
        {r, t, kQuadDepth, 0xFFFFFFFFu, uShare_, 0, 1, 0},
        {r, b, kQuadDepth, 0xFFFFFFFFu, uShare_, vShare_, 1, 1},
        {l, b, kQuadDepth, 0xFFFFFFFFu, 0, vShare_, 0, 1},
    };
    auto* v = static_cast<gfx::VertexXyzDiffuseTex2*>(data);
    v[0] = corner[0], v[1] = corner[1], v[2] = corner[2];
    v[3] = corner[0], v[4] = corner[2], v[5] = corner[3];
    quad_->Unlock();
    return true;
}

bool MapEffect::Capture() {
    if (!device_) return false;
    gfx::RefPtr<gfx::ISurface> back;
    gfx::SurfaceDesc desc{};
    if (gfx::Failed(device_->GetBackBuffer(0, gfx::BackBufferType::Mono, back.put())) ||
        gfx::Failed(back->GetDesc(&desc))) {
        return false;
    }
    // The texture is kept while the back buffer's size stays the same. It takes the back buffer's
    // format because CopyRects does not convert between formats.
    if (!capture_ || desc.width != captureWidth_ || desc.height != captureHeight_) {
        capture_.reset();
        if (gfx::Failed(device_->CreateTexture(desc.width, desc.height, 1, desc.usage, desc.format, gfx::Pool::Default,
                                               capture_.put()))) {
            capture_.reset();
            return false;
        }
        captureWidth_ = desc.width;
        captureHeight_ = desc.height;
    }
    gfx::SurfaceDesc level{};
    uint32_t texWidth = desc.width, texHeight = desc.height;
    // The level's real size decides how much of it the picture covers: a back buffer 800 wide in a
    // level 1024 wide gives a uShare_ of 0.78125. If the size can't be read, the picture is taken
    // to fill the texture.
    if (gfx::Succeeded(capture_->GetLevelDesc(0, &level)) && level.width && level.height) {
        texWidth = level.width;
        texHeight = level.height;
        uShare_ = static_cast<float>(desc.width) / static_cast<float>(texWidth);
        vShare_ = static_cast<float>(desc.height) / static_cast<float>(texHeight);
    } else {
        uShare_ = vShare_ = 1.0f;
    }
    // Made anew for each capture, even at an unchanged size, so that copies drawn during an
    // earlier run do not lie under the new ones.
    accumulation_.reset();
    if (gfx::Failed(device_->CreateTexture(texWidth, texHeight, 1, gfx::Usage::RenderTarget, desc.format,
                                           gfx::Pool::Default, accumulation_.put()))) {
        accumulation_.reset();
        return false;
    }
    gfx::RefPtr<gfx::ISurface> target;
    if (gfx::Failed(capture_->GetSurfaceLevel(0, target.put()))) return false;
    return gfx::Succeeded(device_->CopyRects(back.get(), nullptr, 0, target.get(), nullptr));
}

bool MapEffect::Start() {
    if (running_) return true;
    if (!Capture()) {
        startTime_ = 0;
        running_ = false;
        return false;
    }
    // Must follow Capture, which sets the uShare_ and vShare_ written into the corners.
    BuildQuad();
    startTime_ = lastTime_ = clock_ ? clock_() : 0;
    running_ = true;
    firstFrame_ = true;
    zoomX_ = zoomY_ = 1.0f;
    // Growth is per second: from 1.0 at 0.45 a second the zoom reaches its limit of 2.0 after
    // about 2.2 seconds.
    growthX_ = growthY_ = 0.45f;
    fadeColour_ = 0xFF000000u;
    return true;
}

void MapEffect::Advance() {
    if (running_ && (clock_ ? clock_() : 0) - startTime_ > duration_) running_ = false;
}

void MapEffect::Render() {
    if (!running_) return;
    const int32_t now = clock_ ? clock_() : 0;
    // The comparison is strict, so a frame falling exactly on the duration is still drawn, and the
    // time left below is never negative.
    if (now - startTime_ > duration_) {
        running_ = false;
        return;
    }
    const int32_t remaining = startTime_ + duration_ - now;
    // With a fadeTime_ of 2400 and 1200 ms left, the alpha is 0.5 * 255, cut to 127. A fadeTime_
    // of 0 takes the first branch, so nothing is divided by zero.
    const uint32_t alpha =
        remaining >= fadeTime_ ? 255u
                               : static_cast<uint32_t>(static_cast<float>(remaining) / static_cast<float>(fadeTime_) * 255.0f);
    fadeColour_ = alpha << 24;

    if (device_ && capture_ && accumulation_ && quad_) {
        gfx::IDevice& d = *device_;
        using TSS = gfx::TextureStageState;
        using RS = gfx::RenderState;
        float w = 0, h = 0;
        renderDevice_->GetDeviceSize(w, h);
        gfx::Matrix mirror = gfx::Matrix::Identity();
        // The quad sits at depth -100; flipping z in the view brings it to 100, between the near
        // plane 3 and the far plane 1500 of both projections below.
        mirror.m[2][2] = -1.0f;
        d.SetTransform(gfx::TransformState::View, &mirror);
        gfx::Matrix projection{};
        d.GetTransform(gfx::TransformState::Projection, &projection);

        // Accumulate the capture, scaled, into the accumulation texture.
        gfx::RefPtr<gfx::ISurface> oldTarget, oldDepth, accSurface;
        gfx::Viewport oldViewport;
        d.GetRenderTarget(oldTarget.put());
        d.GetDepthStencilSurface(oldDepth.put());
        d.GetViewport(&oldViewport);
        gfx::SurfaceDesc acc{};
        if (gfx::Succeeded(accumulation_->GetSurfaceLevel(0, accSurface.put())) &&
            gfx::Succeeded(accSurface->GetDesc(&acc)) && gfx::Succeeded(d.SetRenderTarget(accSurface.get(), nullptr))) {
            const gfx::Viewport vp{0, 0, acc.width, acc.height, 0.0f, 1.0f};
            d.SetViewport(&vp);
            const gfx::Matrix ortho =
                gfx::MatrixOrthoLH(static_cast<float>(captureWidth_), static_cast<float>(captureHeight_), 3.0f, 1500.0f);
            d.SetTransform(gfx::TransformState::Projection, &ortho);
            d.SetRenderState(RS::ZEnable, 0);
            d.SetRenderState(RS::AlphaBlendEnable, 1);
            d.SetRenderState(RS::Lighting, 0);
            d.SetRenderState(RS::CullMode, gfx::CullMode::None);
            // Clamped, so that the picture's edges never fetch a border or the opposite side.
            d.SetTextureStageState(0, TSS::AddressU, gfx::TextureAddress::Clamp);
            d.SetTextureStageState(0, TSS::AddressV, gfx::TextureAddress::Clamp);
            d.SetTextureStageState(0, TSS::ColorOp, gfx::TextureOp::SelectArg1);
            d.SetTextureStageState(0, TSS::ColorArg1, gfx::TextureArg::Texture);
            d.SetTextureStageState(0, TSS::AlphaOp, gfx::TextureOp::SelectArg1);
            // The first copy blends with the capture's own alpha; later copies use the fade alpha
            // from TextureFactor, so they grow more transparent over the earlier ones as time runs
            // out.
            d.SetTextureStageState(0, TSS::AlphaArg1, firstFrame_ ? gfx::TextureArg::Texture : gfx::TextureArg::TFactor);
            d.SetRenderState(RS::TextureFactor, fadeColour_);
            firstFrame_ = false;
            d.SetRenderState(RS::SrcBlend, gfx::Blend::SrcAlpha);
            d.SetRenderState(RS::DestBlend, gfx::Blend::InvSrcAlpha);
            const gfx::Matrix zoom = gfx::MatrixScaling(zoomX_, zoomY_, 1.0f);
            d.SetTransform(gfx::TransformState::World, &zoom);
            d.SetTexture(0, capture_.get());
            d.SetVertexShader(gfx::VertexXyzDiffuseTex2::kFvf);
            d.SetStreamSource(0, quad_.get(), sizeof(gfx::VertexXyzDiffuseTex2));
            d.DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2);
            // The target goes back before the viewport, because setting a render target resets the
            // viewport to the whole surface.
            d.SetRenderTarget(oldTarget.get(), oldDepth.get());
            d.SetViewport(&oldViewport);
            d.SetRenderState(RS::ZEnable, 1);
        }

        // Show the accumulation texture over the whole screen, faded. The scene's projection
        // may not frame the quad; the device's own orthographic view does.
        const gfx::Matrix identity = gfx::Matrix::Identity();
        d.SetTransform(gfx::TransformState::World, &identity);
        const gfx::Matrix screen = gfx::MatrixOrthoLH(w, h, 3.0f, 1500.0f);
        d.SetTransform(gfx::TransformState::Projection, &screen);
        d.SetTextureStageState(0, TSS::MinFilter, gfx::TextureFilter::Linear);
        d.SetTextureStageState(0, TSS::MagFilter, gfx::TextureFilter::Linear);
        d.SetTextureStageState(0, TSS::MipFilter, gfx::TextureFilter::Linear);
        d.SetRenderState(RS::Lighting, 0);
        d.SetRenderState(RS::CullMode, gfx::CullMode::None);
        d.SetRenderState(RS::AlphaBlendEnable, 1);
        d.SetTextureStageState(0, TSS::TexCoordIndex, 0);
        d.SetTextureStageState(0, TSS::AddressU, gfx::TextureAddress::Clamp);
        d.SetTextureStageState(0, TSS::AddressV, gfx::TextureAddress::Clamp);
        d.SetTextureStageState(0, TSS::ColorOp, gfx::TextureOp::SelectArg1);
        d.SetTextureStageState(0, TSS::ColorArg1, gfx::TextureArg::Texture);
        d.SetRenderState(RS::TextureFactor, fadeColour_);
        d.SetTextureStageState(0, TSS::AlphaOp, gfx::TextureOp::SelectArg1);
        d.SetTextureStageState(0, TSS::AlphaArg1, gfx::TextureArg::TFactor);
        d.SetRenderState(RS::SrcBlend, gfx::Blend::SrcAlpha);
        d.SetRenderState(RS::DestBlend, gfx::Blend::InvSrcAlpha);
        uint32_t passes = 0;
        // The quad is drawn only if the device accepts this combination of stage states; the
        // clean-up after it runs either way.
        if (gfx::Succeeded(d.ValidateDevice(&passes))) {
            d.SetTexture(0, accumulation_.get());
            d.SetVertexShader(gfx::VertexXyzDiffuseTex2::kFvf);
            d.SetStreamSource(0, quad_.get(), sizeof(gfx::VertexXyzDiffuseTex2));
            d.DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2);
        }
        // Unbinds the accumulation texture, since the next frame makes it the render target again
        // and it must not be a bound texture then.
        d.SetTexture(0, nullptr);
        d.SetStreamSource(0, nullptr, 0);
        d.SetRenderState(RS::AlphaBlendEnable, 0);
        d.SetTransform(gfx::TransformState::Projection, &projection);
    }

    // The zoom moves after drawing, so the first frame shows the picture at its original scale.
    // Growth follows elapsed time, not the frame count: 100 ms adds 0.045. It runs even when the
    // drawing was skipped.
    const float dt = static_cast<float>(now - lastTime_) / 1000.0f;
    zoomX_ = std::min(2.0f, zoomX_ + growthX_ * dt);
    zoomY_ = std::min(2.0f, zoomY_ + growthY_ * dt);
    lastTime_ = now;
}

}  // namespace quillon
