/*
 * Owns the graphics device from creation through loss and reset to release, and draws sprites
 * through it. A frame runs from BeginScene, which checks for a lost device and sets the 2D state,
 * through the sprite draws to EndScene and Present. A loss noticed in BeginScene or Present blocks
 * clearing, presenting and sprite drawing until TryReset or Resize succeeds. Buffers are released
 * before a reset and made again after it, with hooks for resources held elsewhere. World
 * coordinates run y upward around the view centre, device pixels y downward from the top left
 * corner.
 */
#include "engine/core/device/RenderDevice.h"

#include <cmath>
#include <cstring>

#include "engine/core/device/DeviceFormats.h"
#include "engine/core/device/TextureStageModes.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SimpleSprite.h"
#include "platform/system/Clock.h"
#include "platform/window/Present.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {

// The most recently constructed device; the destructor clears it only if it still points to the
// object being destroyed.
RenderDevice* g_renderDevice = nullptr;

constexpr uint32_t kFvfXyzDiffuseTex1 = 0x142;
constexpr uint32_t kFvfRhwDiffuseTex1 = 0x144;
constexpr uint32_t kFvfXyzTex3 = 0x302;
constexpr uint32_t kDynamicWriteOnly = gfx::Usage::Dynamic | gfx::Usage::WriteOnly;

// Copies element by element without transposing, so callers must pass a matrix already in the
// device's row-vector layout.
gfx::Matrix ToGfx(const Matrix4& m) {
    gfx::Matrix g;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g.m[r][c] = m[r][c];
    return g;
}

}  // namespace

// Makes an object without a device: sizes, matrices and coordinate conversions work, while the
// device calls find device_ null and return.
RenderDevice::RenderDevice(float width, float height) : width_(width), height_(height) {
    g_renderDevice = this;
    params_.backBufferWidth = static_cast<uint32_t>(width);
    params_.backBufferHeight = static_cast<uint32_t>(height);
}

RenderDevice::RenderDevice(platform::window::HWND window, uint32_t windowed, float width, float height)
    : RenderDevice(width, height) {
    // Each early return from here on leaves device_ null, so a failed start yields the same
    // deviceless object as the other constructor.
    if (!window) return;
    window_ = window;

    gfx::Caps caps;
    if (gfx::Failed(gfx::GetAdapterCaps(&caps))) return;
    canReadScanLine_ = (caps.caps & gfx::Caps::CapsReadScanline) != 0;
    // Goes straight into the creation flags below; an adapter without hardware transform and
    // lighting gets 32.
    vertexProcessing_ = (caps.devCaps & gfx::Caps::DevCapsHwTransformAndLight) ? 64 : 32;
    colourCursor_ = (caps.cursorCaps & gfx::Caps::CursorCapsColor) != 0;
    pow2Textures_ = (caps.textureCaps & gfx::Caps::TextureCapsPow2) != 0;

    gfx::DisplayMode mode;
    if (gfx::Failed(gfx::GetAdapterDisplayMode(&mode))) return;
    params_.deviceWindow = window;
    params_.backBufferFormat = mode.format;
    params_.backBufferCount = 1;
    params_.swapEffect = gfx::SwapEffect::Discard;
    // Only the low byte decides, so 0x100 counts as full screen.
    params_.windowed = (windowed & 0xFF) != 0;
    params_.enableAutoDepthStencil = true;
    params_.autoDepthStencilFormat = ChooseDepthFormat(mode.format, AdapterDepthChecks(mode.format));
    // Two samples are asked for only if the adapter supports them for this format and window mode;
    // otherwise device creation could fail.
    params_.multiSampleType =
        gfx::Succeeded(gfx::CheckDeviceMultiSampleType(mode.format, params_.windowed, gfx::MultiSampleType::Samples2))
            ? gfx::MultiSampleType::Samples2
            : gfx::MultiSampleType::None;
    // In windowed mode Present does its own waiting for the vertical blank, so the interval stays
    // 0.
    params_.fullScreenPresentationInterval = params_.windowed ? 0 : 1;

    gfx::IDevice* created = nullptr;
    if (gfx::Failed(gfx::CreateDevice(window, vertexProcessing_ | gfx::CreateFlags::Multithreaded, &params_,
                                      &created)) ||
        !created)
        return;
    device_ = gfx::RefPtr<gfx::IDevice>(created);
    // Captures the window handle and not `this`; the destructor still unsets the callback before
    // letting go of the device.
    device_->SetPresentCallback([window](const gfx::PresentFrame& frame) {
        platform::window::FrameView view;
        view.width = static_cast<int>(frame.width);
        view.height = static_cast<int>(frame.height);
        view.pitch = frame.pitch;
        view.pixels = frame.pixels;
        platform::window::PresentFrame(window, view);
    });
    device_->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, clearColor_, 1.0f, 0);

    // Size and device are handed over before Install, because messages may reach the hook as soon
    // as it is on the chain.
    hook_.SetDeviceSize(width_, height_);
    hook_.SetDevice(device_.get());
    hook_.Install(window, params_.windowed);
    CreateDeviceObjects();
}

RenderDevice::~RenderDevice() {
    // The hook goes first, as it holds a raw pointer to the device. Buffers and sprite follow, and
    // the device is released last because they were made from it.
    hook_.Remove();
    ReleaseDeviceObjects();
    sprite_.reset();
    if (device_) device_->SetPresentCallback(nullptr);
    device_.reset();
    if (g_renderDevice == this) g_renderDevice = nullptr;
}

RenderDevice* RenderDevice::Instance() { return g_renderDevice; }

// ---- device objects

void RenderDevice::CreateDeviceObjects() {
    // Runs after device creation and after each successful reset; ReleaseDeviceObjects must have
    // run before a reset.
    if (!device_) return;
    // A number noted earlier that no longer matches tells that the buffers have been made anew
    // since.
    ++objectGeneration_;
    // The sprite object is made once and lives through resets: OnLostDevice in
    // ReleaseDeviceObjects pairs with OnResetDevice here.
    if (!sprite_) {
        gfx::ISprite* s = nullptr;
        if (gfx::Succeeded(gfx::CreateSprite(device_.get(), &s))) sprite_ = gfx::RefPtr<gfx::ISprite>(s);
    } else {
        sprite_->OnResetDevice();
    }
    // Resources in the default pool do not survive a reset, and a reset fails while any of them is
    // still held.
    const gfx::Pool pool = gfx::Pool::Default;
    device_->CreateVertexBuffer(96, kDynamicWriteOnly, kFvfXyzDiffuseTex1, pool, quadVerticesA_.put());
    device_->CreateVertexBuffer(112, kDynamicWriteOnly, kFvfRhwDiffuseTex1, pool, quadVerticesB_.put());
    device_->CreateVertexBuffer(96, kDynamicWriteOnly, kFvfRhwDiffuseTex1, pool, quadVerticesC_.put());
    if (gfx::Succeeded(device_->CreateIndexBuffer(12, kDynamicWriteOnly, gfx::Format::Index16, pool,
                                                  quadIndices_.put()))) {
        void* data = nullptr;
        if (gfx::Succeeded(quadIndices_->Lock(0, 0, &data, gfx::LockFlags::Discard))) {
            // Two triangles sharing the edge between corners 1 and 2, so a quad needs its corners
            // in zigzag order. Six 16-bit indices fill the 12 bytes exactly.
            const uint16_t order[6] = {0, 2, 1, 1, 2, 3};
            std::memcpy(data, order, sizeof(order));
            quadIndices_->Unlock();
        }
    }
    // A vertex of position, colour and one texture coordinate pair takes 12 + 4 + 8 = 24 bytes, so
    // there is room for 40000 vertices. With 60000 indices of 2 bytes, both buffers hold 10000
    // quads.
    device_->CreateVertexBuffer(960000, kDynamicWriteOnly, kFvfXyzDiffuseTex1, pool, batchVertices_.put());
    device_->CreateIndexBuffer(120000, kDynamicWriteOnly, gfx::Format::Index16, pool, batchIndices_.put());
    // Full: the first particle fill after the buffers are made starts over with a discard lock.
    particleVertexCursor_ = kBatchVertices;
    particleIndexCursor_ = kBatchIndices;
    const bool tex3 = gfx::Succeeded(device_->CreateVertexBuffer(1000 * sizeof(gfx::VertexXyzTex3),
                                                                 gfx::Usage::WriteOnly, kFvfXyzTex3, pool,
                                                                 tex3Vertices_.put()));
    const bool small = gfx::Succeeded(
        device_->CreateIndexBuffer(3000, gfx::Usage::WriteOnly, gfx::Format::Index16, pool, smallIndices_.put()));
    if (!tex3 || !small) return;
    // Maps clip space to texture space: x from -1..1 to 0..1, and y flipped, so that the top edge
    // at y = 1 gives v = -0.5 + 0.5 = 0 and the bottom edge gives 1.
    clipToTexture_ = gfx::Matrix::Identity();
    clipToTexture_.m[0][0] = 0.5f;
    clipToTexture_.m[1][1] = -0.5f;
    clipToTexture_.m[3][0] = 0.5f;
    clipToTexture_.m[3][1] = 0.5f;
    viewport_ = gfx::Viewport{0, 0, params_.backBufferWidth, params_.backBufferHeight, 0.0f, 1.0f};
    device_->SetViewport(&viewport_);
}

void RenderDevice::ReleaseDeviceObjects() {
    // Makes the sprite give up its device resources while the object itself stays for
    // OnResetDevice.
    if (sprite_) sprite_->OnLostDevice();
    quadVerticesA_.reset();
    quadVerticesB_.reset();
    quadVerticesC_.reset();
    quadIndices_.reset();
    batchVertices_.reset();
    batchIndices_.reset();
    tex3Vertices_.reset();
    smallIndices_.reset();
    grabTexture_.reset();
    if (device_) {
        // The device holds references to what is bound to it.
        device_->SetIndices(nullptr, 0);
        device_->SetStreamSource(0, nullptr, 0);
    }
}

void RenderDevice::ResetDrawCache() {
    // Zero matches no vertex format used here, so the next BeginSpriteFrame is sure to set the
    // shader again.
    cachedVertexKind_ = 0;
    cachedColorMode_ = 0;
    cachedAlphaMode_ = 0;
    cachedTint_ = 0xFFFFFFFFu;
}

// ---- frame

bool RenderDevice::BeginScene() {
    if (!device_) return false;
    const gfx::Result level = device_->TestCooperativeLevel();
    // A lost device cannot be reset yet. TryReset refuses in this state, and a later frame has to
    // see the not-reset answer first.
    if (level == gfx::kErrDeviceLost) {
        lost_ = true;
        state_ = LOST;
        return false;
    }
    if (level == gfx::kErrDeviceNotReset) {
        // A device that can be reset is taken as resettable whatever was seen before, so that
        // the frame end resets it even when no lost answer came first.
        lost_ = true;
        state_ = RESETTABLE;
        return false;
    }
    if (gfx::Failed(device_->BeginScene())) return false;

    gfx::IDevice& d = *device_;
    // The state is set afresh for the frame, since draws of the previous one may have left other
    // values behind.
    SetStageState(d, 0, static_cast<uint32_t>(gfx::TextureStageState::AddressU), gfx::TextureAddress::Border);
    SetStageState(d, 0, static_cast<uint32_t>(gfx::TextureStageState::AddressV), gfx::TextureAddress::Border);
    SetRenderStateIfDiffers(d, static_cast<uint32_t>(gfx::RenderState::Lighting), 0);
    SetRenderStateIfDiffers(d, static_cast<uint32_t>(gfx::RenderState::CullMode), gfx::CullMode::None);
    // Blends by source alpha: at alpha 0.25 the result is a quarter sprite and three quarters
    // background. Depth testing is off, so draw order alone decides what lies on top.
    SetRenderStateIfDiffers(d, static_cast<uint32_t>(gfx::RenderState::AlphaBlendEnable), 1);
    SetRenderStateIfDiffers(d, static_cast<uint32_t>(gfx::RenderState::ZEnable), 0);
    SetRenderStateIfDiffers(d, static_cast<uint32_t>(gfx::RenderState::SrcBlend), gfx::Blend::SrcAlpha);
    SetRenderStateIfDiffers(d, static_cast<uint32_t>(gfx::RenderState::DestBlend), gfx::Blend::InvSrcAlpha);
    if (quadIndices_) d.SetIndices(quadIndices_.get(), 0);
    SetTexCoordMode(0, 0);
    d.SetVertexShader(kFvfRhwDiffuseTex1);
    // Selecting the texture as first argument passes its colour and alpha through unchanged; the
    // vertex colour plays no part until a colour or alpha mode is set.
    SetStageState(d, 0, static_cast<uint32_t>(gfx::TextureStageState::ColorOp), gfx::TextureOp::SelectArg1);
    SetStageState(d, 0, static_cast<uint32_t>(gfx::TextureStageState::ColorArg1), gfx::TextureArg::Texture);
    SetStageState(d, 0, static_cast<uint32_t>(gfx::TextureStageState::AlphaOp), gfx::TextureOp::SelectArg1);
    SetStageState(d, 0, static_cast<uint32_t>(gfx::TextureStageState::AlphaArg1), gfx::TextureArg::Texture);
    // The lines above changed the device directly, so what the cache remembers from the last frame
    // no longer holds.
    ResetDrawCache();

    uint32_t passes = 0;
    if (gfx::Failed(d.ValidateDevice(&passes))) {
        // Closes the scene opened above. After false the caller has no open scene and must not
        // draw or call EndScene.
        d.EndScene();
        return false;
    }
    return true;
}

void RenderDevice::EndScene() {
    if (device_) device_->EndScene();
}

void RenderDevice::Clear() {
    if (!device_ || lost_) return;
    device_->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, clearColor_, 1.0f, 0);
}

void RenderDevice::ClearRects(uint32_t colour, uint32_t count, const gfx::Rect* rects) {
    if (!device_ || lost_) return;
    // With count 0 and null rects the whole target is cleared; the depth buffer is cleared along
    // with the colour.
    device_->Clear(count, rects, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, colour, 1.0f, 0);
}

void RenderDevice::Present() {
    if (!device_ || lost_) return;
    if (params_.windowed && waitVerticalBlank_ != 0 && canReadScanLine_) {
        gfx::RasterStatus status;
        device_->GetRasterStatus(&status);
        while (!status.inVBlank) {
            if (status.scanLine < params_.backBufferHeight - 1) platform::sys::Sleep(1);
            // Leaves the loop when the status cannot be read; otherwise the wait might never end.
            if (gfx::Failed(device_->GetRasterStatus(&status))) break;
        }
    }
    // Only notes the loss. The next BeginScene finds out when the device can be reset.
    if (device_->Present(nullptr, nullptr, 0, nullptr) == gfx::kErrDeviceLost) {
        lost_ = true;
        state_ = LOST;
    }
}

bool RenderDevice::TryReset() {
    // Needs BeginScene to have seen the not-reset answer, so calling this after every failed frame
    // costs nothing while the device is still lost.
    if (!device_ || state_ != RESETTABLE) return false;
    ReleaseDeviceObjects();
    if (releaseHook_) releaseHook_();
    // On failure the state stays RESETTABLE and the next call tries again; releasing buffers that
    // are already released does no harm.
    if (gfx::Failed(device_->Reset(&params_))) return false;
    CreateDeviceObjects();
    // The hook runs after the device's own buffers exist but while lost_ is still set, so Clear,
    // Present and sprite draws made from it do nothing.
    if (restoreHook_) restoreHook_();
    lost_ = false;
    state_ = READY;
    return true;
}

void RenderDevice::Resize(float width, float height) {
    // Sizes are stored even without a device, because the coordinate conversions use them.
    width_ = width;
    height_ = height;
    params_.backBufferWidth = static_cast<uint32_t>(width);
    params_.backBufferHeight = static_cast<uint32_t>(height);
    hook_.SetDeviceSize(width, height);
    if (!device_) return;
    ReleaseDeviceObjects();
    if (releaseHook_) releaseHook_();
    // The new back buffer size takes effect only through a reset, here without waiting for a loss,
    // so the same release and restore order as in TryReset applies.
    if (gfx::Failed(device_->Reset(&params_))) return;
    CreateDeviceObjects();
    if (restoreHook_) restoreHook_();
    lost_ = false;
    state_ = READY;
    device_->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, clearColor_, 1.0f, 0);
}

// ---- camera

void RenderDevice::SetViewMatrix(const Matrix4& engineView) {
    // Kept as a member as well, so the matrix is stored even when there is no device to receive
    // it.
    deviceView_ = ToDeviceViewMatrix(engineView);
    if (device_) {
        const gfx::Matrix m = ToGfx(deviceView_);
        device_->SetTransform(gfx::TransformState::View, &m);
    }
}

void RenderDevice::SetProjectionMatrix(const Matrix4& engineProjection) {
    // Only transposed, with no change of sign in z: MakeProjection already expects depth growing
    // away from the camera, which the device view matrix delivers.
    deviceProjection_ = engineProjection.Transpose();
    if (device_) {
        const gfx::Matrix m = ToGfx(deviceProjection_);
        device_->SetTransform(gfx::TransformState::Projection, &m);
    }
}

Vector3 RenderDevice::DevicePixToWorld(float x, float y) const {
    const SceneManager* scene = SceneManager::Instance();
    const float depth = scene ? scene->GetCameraDistance() : 0.0f;
    // The inverse of the placement in DrawSpriteFrame, apart from rounding. With an 800 x 600
    // device and the view centre at (1000, 500), pixel (100, 50) gives x = 1000 - 400 + 100 = 700
    // and y = 300 + 500 - 50 = 750. Without a scene the depth is 0.
    return Vector3(viewCentre_.x - width_ / 2 + x, height_ / 2 + viewCentre_.y - y, -depth);
}

Vector3 RenderDevice::DevicePixToSphere(float x, float y) const {
    const float hw = width_ / 2, hh = height_ / 2;
    // Puts the pixel on a unit half sphere over the screen, with a zero size giving 0 instead of a
    // division by zero. On 800 x 600, pixel (600, 300) gives x = 0.5, y = 0 and z = sqrt(0.75),
    // about 0.866.
    float nx = hw != 0 ? (x - hw) / hw : 0.0f;
    float ny = hh != 0 ? -(y - hh) / hh : 0.0f;
    const float len2 = nx * nx + ny * ny;
    // Outside the unit circle there is no height to compute, and the root below would get a
    // negative number. The point is pulled to the rim instead: the top right corner (1, 1) becomes
    // about (0.707, 0.707, 0).
    if (len2 > 1.0f) {
        const float len = std::sqrt(len2);
        return Vector3(nx / len, ny / len, 0.0f);
    }
    return Vector3(nx, ny, std::sqrt(1.0f - len2));
}

Matrix4 RenderDevice::ToDeviceViewMatrix(const Matrix4& engineView) {
    Matrix4 d = engineView.Transpose();
    // After the transpose the third column yields view-space z. Negating it turns a point 10 units
    // in front of the engine's camera from z = -10 into the device's z = 10.
    for (int r = 0; r < 4; ++r) d[r][2] = -d[r][2];
    return d;
}

Matrix4 RenderDevice::MakeProjection(float fovRadians, float aspect, float nearDist, float farDist) {
    float f = 1.0f / std::tan(fovRadians * 0.5f);
    Matrix4 m = Matrix4::ZERO;
    m[0][0] = f / aspect;
    m[1][1] = f;
    // Maps the near plane to depth 0 and the far plane to 1. With near 1 and far 101 the two terms
    // are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101, which divided by w = 101 is 1. The
    // distances must differ and the aspect must not be zero.
    m[2][2] = farDist / (farDist - nearDist);
    m[2][3] = -nearDist * farDist / (farDist - nearDist);
    m[3][2] = 1.0f;
    return m;
}

// ---- texture stages

void RenderDevice::SetColorMode(int32_t mode, uint32_t stage, uint8_t red, uint8_t green, uint8_t blue) {
    if (!device_) return;
    ApplyColorMode(*device_, mode, stage,
                   (static_cast<uint32_t>(red) << 16) | (static_cast<uint32_t>(green) << 8) | blue);
}

void RenderDevice::SetAlphaMode(int32_t mode, uint32_t stage, uint8_t alpha) {
    if (!device_) return;
    ApplyAlphaMode(*device_, mode, stage, alpha);
}

void RenderDevice::SetTexCoordMode(int32_t mode, uint32_t stage) {
    if (!device_) return;
    const auto flags = static_cast<uint32_t>(gfx::TextureStageState::TextureTransformFlags);
    const auto index = static_cast<uint32_t>(gfx::TextureStageState::TexCoordIndex);
    gfx::Matrix m = gfx::Matrix::Identity();
    if (mode == 1 || mode == 2) {
        // The coordinates are generated from the camera-space normal or reflection vector; the
        // stage number goes into the low bits as the coordinate set.
        SetStageState(*device_, stage, index,
                      (mode == 1 ? gfx::TexCoordIndexFlags::CameraSpaceNormal
                                 : gfx::TexCoordIndexFlags::CameraSpaceReflectionVector) |
                          stage);
        SetStageState(*device_, stage, flags, gfx::TextureTransformFlagsValue::Count2);
        // Normal and reflection components run from -1 to 1, so they are halved and shifted into
        // 0..1, with v flipped.
        m.m[0][0] = 0.5f;
        m.m[1][1] = -0.5f;
        m.m[3][0] = 0.5f;
        m.m[3][1] = 0.5f;
    } else {
        SetStageState(*device_, stage, flags, gfx::TextureTransformFlagsValue::Disable);
    }
    device_->SetTransform(gfx::TextureMatrix(stage), &m);
}

// ---- sprites

namespace {

// The draw of one frame quad of a sprite placed by `world`, in the sprite's colour and alpha modes.
template <class Sprite>
SpriteFrameDraw FrameDrawOf(const SpriteQuad& q, const Matrix4& world, const Sprite& sprite) {
    // Takes only the translation from the world matrix, so rotation in it has no effect on the
    // draw. The first corner's colour stands for the whole quad.
    SpriteFrameDraw d;
    d.texture = q.texture;
    std::memcpy(d.source, q.source, sizeof(d.source));
    d.offsetX = q.offsetX;
    d.offsetY = q.offsetY;
    d.offsetZ = q.offsetZ;
    d.frameColour = q.corners[0].colour;
    d.worldX = world[0][3];
    d.worldY = world[1][3];
    d.worldZ = world[2][3];
    d.colorMode = sprite.GetColorMode();
    d.alphaMode = sprite.GetAlphaMode();
    d.tint = sprite.GetTint();
    return d;
}

}  // namespace

bool RenderDevice::DrawSimpleSprite(SpriteBase* base) {
    // A null or differently typed sprite, or one whose quads are not ready, counts as nothing to
    // draw and still answers true.
    auto* sprite = dynamic_cast<SimpleSprite*>(base);
    if (!sprite || sprite->GetQuads().empty()) return true;
    if (sprite->GetQuadsState() != SimpleSprite::QUADS_BUILT) return true;
    // Must come before the frame is read, as it may move the animation on; the index is then
    // checked against the quads.
    sprite->UpdateFrame();
    const int32_t frame = sprite->GetCurrentFrame();
    if (frame < 0 || frame >= static_cast<int32_t>(sprite->GetQuads().size())) return true;
    SpriteFrameDraw d = FrameDrawOf(sprite->GetQuads()[frame], sprite->GetWorldMatrix(), *sprite);
    d.scaleX = sprite->GetScaleX();
    d.scaleY = sprite->GetScaleY();
    DrawSpriteFrame(d);
    return true;
}

bool RenderDevice::DrawCompositeSprite(CompositeSprite* sprite) {
    if (!sprite || sprite->GetFrameCount() <= 0 || sprite->GetCurrentParts().empty()) return true;
    if (sprite->GetQuadsState() != CompositeSprite::QUADS_BUILT) return true;
    sprite->UpdateFrame();
    const int32_t frame = sprite->GetCurrentFrame();
    if (frame < 0) return true;
    const Matrix4& w = sprite->GetWorldMatrix();
    for (const CompositePart& part : sprite->GetCurrentParts()) {
        // A part with fewer frames than the sprite is left out for the frames it lacks.
        if (!part.answered || !part.valid || frame >= static_cast<int32_t>(part.quads.size())) continue;
        SpriteFrameDraw d = FrameDrawOf(part.quads[frame], w, *sprite);
        // A part's own colour switches an unmodified sprite to mode 4. In mode 4 the bits are
        // merged, so 0x00FF0000 with 0x0000FF00 gives 0x00FFFF00; in other modes the sprite's tint
        // stays.
        if (part.colour != 0) {
            if (d.colorMode == 0) {
                d.colorMode = 4;
                d.tint = part.colour;
            } else if (d.colorMode == 4) {
                d.tint |= part.colour;
            }
        }
        DrawSpriteFrame(d);
    }
    return true;
}

bool RenderDevice::BeginSpriteFrame(const SpriteFrameDraw& draw) {
    // False means the sprite batch was not opened. After true the caller must finish with End.
    if (!device_ || lost_ || !sprite_ || !draw.texture) return false;
    if (cachedVertexKind_ != kFvfRhwDiffuseTex1) {
        device_->SetVertexShader(kFvfRhwDiffuseTex1);
        cachedVertexKind_ = kFvfRhwDiffuseTex1;
    }
    sprite_->Begin();
    // The tint is laid out as alpha, red, green, blue from the top byte: 0x80FF4000 gives red 255,
    // green 64 and blue 0 here, and alpha 128 below.
    SetColorMode(draw.colorMode, 0, static_cast<uint8_t>(draw.tint >> 16), static_cast<uint8_t>(draw.tint >> 8),
                 static_cast<uint8_t>(draw.tint));
    SetAlphaMode(draw.alphaMode, 0, static_cast<uint8_t>(draw.tint >> 24));
    cachedColorMode_ = draw.colorMode;
    cachedAlphaMode_ = draw.alphaMode;
    cachedTint_ = draw.tint;
    return true;
}

void RenderDevice::DrawSpriteFrame(const SpriteFrameDraw& draw) {
    if (!BeginSpriteFrame(draw)) return;
    const float halfW = width_ / 2, halfH = height_ / 2;
    gfx::Vector2 position;
    // World to screen, snapped to whole pixels so that pictures are not blurred between them. With
    // an 800 x 600 device centred on (1000, 500), world point (700, 750) lands at x = 700 - 600 =
    // 100 and y = 800 - 750 = 50.
    position.x = NearestPixel(draw.worldX + draw.offsetX - (viewCentre_.x - halfW));
    position.y = NearestPixel((viewCentre_.y + halfH) - (draw.worldY + draw.offsetY));
    gfx::Vector2 scale;
    scale.x = draw.scaleX;
    scale.y = draw.scaleY;
    const gfx::Rect source{draw.source[0], draw.source[1], draw.source[2], draw.source[3]};
    sprite_->Draw(draw.texture, &source, &scale, nullptr, 0.0f, &position, draw.frameColour);
    sprite_->End();
}

void RenderDevice::DrawSpriteFrameAxes(const SpriteFrameDraw& draw, float ax, float ay, float bx, float by) {
    if (!BeginSpriteFrame(draw)) return;
    // World y runs upward, screen y downward.
    gfx::Matrix m = gfx::Matrix::Identity();
    // The picture's x axis maps to (ax, ay) and its y axis to (bx, by) in world directions. As
    // picture rows run downward, (1, 0) and (0, -1) draw it upright at its own size. The draw's
    // offsets and scale are not used here, and the position is not rounded.
    m.m[0][0] = ax;
    m.m[0][1] = -ay;
    m.m[1][0] = bx;
    m.m[1][1] = -by;
    m.m[3][0] = draw.worldX - (viewCentre_.x - width_ / 2);
    m.m[3][1] = (viewCentre_.y + height_ / 2) - draw.worldY;
    const gfx::Rect source{draw.source[0], draw.source[1], draw.source[2], draw.source[3]};
    sprite_->DrawTransform(draw.texture, &source, &m, draw.frameColour);
    sprite_->End();
}

void RenderDevice::DrawFigure(SpriteBase* figure) {
    // The scene's sprite pass hands 3D figures over to draw themselves.
    figure->Render();
}

}  // namespace quillon
