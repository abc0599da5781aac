// The render system's off-screen picture target and the rendering of a character into a
// picture of several frames.
#include <FreeImage.h>

#include <cstring>
#include <new>

#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/PictureCharacter.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/PictureCharSprite3D.h"
#include "engine/scene3d/ShadowSprite.h"
#include "engine/scene3d/Surface.h"
#include "platform/gfx/D3dxMath.h"

namespace quillon {

namespace gfx = platform::gfx;

namespace {
// Picture frames hang under the character's feet: 120 pixels below the target's centre.
constexpr float kAnchorDrop = 120.0f;
// The character stands halfway between the picture projection's near and far planes, whatever
// z it is drawn at and whichever way the current view turns z.
constexpr float kPictureNear = 3.0f, kPictureFar = 1500.0f;
// (3 + 1500) / 2 = 751.5, which leaves 748.5 units of depth on either side of the character.
constexpr float kPictureViewDepth = (kPictureNear + kPictureFar) / 2.0f;

// Reads the target back into a new 32-bit bitmap, which the frame owns on success. On failure the
// bitmap is unloaded and frame.bitmap is not touched. The target must be lockable and use four
// bytes per pixel.
bool CopyTargetToFrame(Surface& target, PictureFrame& frame) {
    gfx::ISurface* surface = target.GetDeviceSurface();
    const uint32_t w = target.GetWidth(), h = target.GetHeight();
    frame.width = static_cast<float>(w);
    frame.height = static_cast<float>(h);
    if (!surface) return false;
    FIBITMAP* bitmap = FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), 32);
    if (!bitmap) return false;
    gfx::LockedRect locked;
    if (gfx::Failed(surface->LockRect(&locked, nullptr, gfx::LockFlags::ReadOnly))) {
        FreeImage_Unload(bitmap);
        return false;
    }
    for (uint32_t i = 0; i < h; ++i)
        std::memcpy(FreeImage_GetScanLine(bitmap, static_cast<int>(h - 1 - i)),
                    static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(i) * locked.pitch, w * 4u);
    surface->UnlockRect();
    frame.bitmap = bitmap;
    // Places the character's feet at the frame's origin: a 256 x 256 target gives x = -128 and y =
    // -248.
    frame.x = -(static_cast<float>(w) / 2.0f);
    frame.y = -(static_cast<float>(h) / 2.0f + kAnchorDrop);
    return true;
}
}  // namespace

Surface* RenderSystem::GetPictureTargetSurface() const { return pictureTarget_ ? pictureTarget_->target : nullptr; }
Surface* RenderSystem::GetPictureDepthSurface() const { return pictureTarget_ ? pictureTarget_->depth : nullptr; }

void RenderSystem::DeletePictureTarget() { pictureTarget_.reset(); }

bool RenderSystem::CreatePictureTarget(uint32_t width, uint32_t height, int32_t formatCode) {
    DeletePictureTarget();
    HardwareBufferManager* buffers = HardwareBufferManager::Instance();
    if (!buffers) return false;
    // Built in a local, so pictureTarget_ is set only once both surfaces have been made; the
    // previous target is already gone by then.
    auto target = std::make_unique<PictureTarget>();
    target->target = buffers->CreateSurface();
    bool made = target->target->MakeRenderTarget(width, height, formatCode, 1);
    if (made) {
        target->depth = buffers->CreateSurface();
        made = target->depth->MakeDepthStencil(width, height);
    }
    if (!made) return false;
    pictureTarget_ = std::move(target);
    // The shadow sprites and the own character are made once and survive a change of target size.
    // If Initialise fails, the character is dropped, the target still counts as made, and the next
    // call tries again. On success it replaces a character given through SetPictureCharacter.
    if (!shadows_[0]) CreateShadowSprites();
    if (!ownPictureCharacter_) {
        auto character = std::make_unique<PictureCharSprite3D>();
        if (character->Initialise()) {
            ownPictureCharacter_ = std::move(character);
            pictureCharacter_ = ownPictureCharacter_.get();
        }
    }
    return true;
}

ShadowSprite* RenderSystem::GetShadowSprite(int index) const {
    return index >= 0 && index < 2 ? shadows_[index].get() : nullptr;
}

void RenderSystem::CreateShadowSprites() {
    static constexpr int32_t kPictures[2] = {11, 13};
    for (int i = 0; i < 2; ++i) {
        // Replaces existing sprites, so pointers obtained earlier from GetShadowSprite become
        // invalid.
        shadows_[i] = std::make_unique<ShadowSprite>();
        shadows_[i]->LoadPicture(kPictures[i]);
    }
}

void RenderSystem::ReleasePictureObjects() {
    // Cleared first because it may point at the own character destroyed on the next line. The
    // whole method can run repeatedly, as it does when Root3D and then the destructor call it.
    pictureCharacter_ = nullptr;
    ownPictureCharacter_.reset();
    shadows_[0].reset();
    shadows_[1].reset();
    DeletePictureTarget();
}

Picture* RenderSystem::RenderToPicture(PictureCharacter* character, int32_t frameCount) {
    if (!character) character = pictureCharacter_;
    if (!character || !pictureTarget_ || !device_ || !pictureTarget_->target->GetDeviceSurface()) return nullptr;
    Surface& target = *pictureTarget_->target;

    // These hold references to the current surfaces until they are put back. Up to the
    // SetRenderTarget call a failure can simply return; after it, each path must reach the
    // restoring lines at the end.
    gfx::RefPtr<gfx::ISurface> savedTarget, savedDepth;
    if (gfx::Failed(device_->GetRenderTarget(savedTarget.put())) || !savedTarget) return nullptr;
    if (gfx::Failed(device_->GetDepthStencilSurface(savedDepth.put()))) return nullptr;
    gfx::Matrix savedProjection, savedView;
    device_->GetTransform(gfx::TransformState::Projection, &savedProjection);
    device_->GetTransform(gfx::TransformState::View, &savedView);

    gfx::ISurface* depth = pictureTarget_->depth ? pictureTarget_->depth->GetDeviceSurface() : nullptr;
    if (gfx::Failed(device_->SetRenderTarget(target.GetDeviceSurface(), depth))) return nullptr;

    const float w = static_cast<float>(target.GetWidth()), h = static_cast<float>(target.GetHeight());
    // The projection is as many units wide and high as the target has pixels, so one view unit
    // covers one pixel.
    const gfx::Matrix projection = gfx::MatrixOrthoLH(w, h, kPictureNear, kPictureFar);
    device_->SetTransform(gfx::TransformState::Projection, &projection);
    float x = 0, y = 0;
    character->GetPosition(x, y);
    const float z = character->GetDepth();
    // Keeps the current view's rotation and replaces only its translation.
    gfx::Matrix view = savedView;
    view.m[3][0] = -x;
    view.m[3][1] = -y - kAnchorDrop;
    // Subtracts the depth the rotation gives the character, so it ends at 751.5 in each case. At x
    // = y = 0 and z = 40, a z factor of 1 gives 711.5 and 40 + 711.5 = 751.5; a factor of -1 gives
    // 791.5 and -40 + 791.5 = 751.5.
    view.m[3][2] = kPictureViewDepth - (x * view.m[0][2] + y * view.m[1][2] + z * view.m[2][2]);
    device_->SetTransform(gfx::TransformState::View, &view);

    Picture* picture = nullptr;
    // A negative count yields null, but the device state is still restored; zero yields a picture
    // without frames.
    if (frameCount >= 0) {
        picture = new (std::nothrow) Picture();
        if (picture) {
            picture->pieceCount = frameCount;
            picture->firstLayer = 0;
            picture->frames = new (std::nothrow) PictureFrame[static_cast<size_t>(frameCount)]();
            if (!picture->frames) {
                delete picture;
                picture = nullptr;
            }
        }
    }
    if (picture) {
        if (!character->BeginPicture()) {
            SourceFileManager::FreePicture(picture);
            picture = nullptr;
        } else {
            const uint32_t length = character->GetAnimationLength();
            // Dividing by frameCount - 1 makes the frames include both ends of the animation:
            // length 1000 with 5 frames gives an interval of 250 and fractions 0, 0.25, 0.5, 0.75
            // and 1. A single frame, or an interval that rounds down to 0, uses 200.
            int32_t interval = frameCount > 1 ? static_cast<int32_t>(length / static_cast<uint32_t>(frameCount - 1)) : 200;
            if (interval == 0) interval = 200;
            picture->headerValue = interval;
            const float step = frameCount > 1 ? 1.0f / static_cast<float>(frameCount - 1) : 1.0f;
            for (int32_t i = 0; i < frameCount; ++i) {
                // Colour 0 leaves the background fully transparent. Depth and stencil are cleared
                // only if a depth surface is attached, as the device rejects those flags without
                // one.
                device_->Clear(0, nullptr,
                               gfx::ClearFlags::Target | (depth ? gfx::ClearFlags::ZBuffer | gfx::ClearFlags::Stencil : 0u),
                               0, 1.0f, 0);
                character->DrawAtFraction(static_cast<float>(i) * step);
                if (!CopyTargetToFrame(target, picture->frames[i])) {
                    SourceFileManager::FreePicture(picture);
                    picture = nullptr;
                    break;
                }
            }
        }
        // Pairs with a successful BeginPicture, including after a failed copy; it is not called
        // when BeginPicture fails.
        character->EndPicture();
    }

    device_->SetTransform(gfx::TransformState::Projection, &savedProjection);
    device_->SetTransform(gfx::TransformState::View, &savedView);
    device_->SetRenderTarget(savedTarget.get(), savedDepth.get());
    return picture;
}

}  // namespace quillon
