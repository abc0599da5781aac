/*
 * Draws one card of a pile as a 3D figure, or as a flat picture when the figure cannot be made.
 * AddPart and Assemble remember the look while the base class composes the figure; if that fails,
 * at assembly or later in EnsureLoaded, ComposeFlat builds the flat body from the remembered
 * values. From then on flat_ decides which path loading and drawing take. Both paths use the world
 * placement derived from the parent transform.
 */
#include "engine/scene3d/PileCardSprite.h"

#include <cmath>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/scene3d/PileCard2D.h"
#include "engine/scene3d/TransformNode.h"

namespace quillon {

PileCardSprite::PileCardSprite() : CharSprite3D("player", nullptr, 0) {}
// Defined here because the header only declares PileCard2D, and unique_ptr needs the complete type
// to delete it.
PileCardSprite::~PileCardSprite() = default;

void PileCardSprite::BeginCompose(uint8_t mode) {
    CharSprite3D::BeginCompose(mode);
    partId_ = partType_ = 0;
}

void PileCardSprite::AddPart(int32_t id, int32_t partNo, uint8_t type, uint8_t direct, int32_t extra) {
    CharSprite3D::AddPart(id, partNo, type, direct, extra);
    // Each call overwrites the last, so the flat body shows the part added last.
    partId_ = id;
    partType_ = type;
}

bool PileCardSprite::EnsureLoaded() {
    // The base is polled first, since this call may be what turns the pending set to FAILED. A
    // figure already built stays in use instead of the flat body.
    const bool built = CharSprite3D::EnsureLoaded();
    // The figure may fail only once its resources are looked at: the flat body takes over then.
    if (!flat_ && Pending().state == PartSet::FAILED && Current().state != PartSet::BUILT) ComposeFlat();
    return flat_ ? flat_->EnsureLoaded() : built;
}

void PileCardSprite::Assemble(int32_t action, int32_t direction) {
    CharSprite3D::Assemble(action, direction);
    // Stored before the check below, because ComposeFlat reads them.
    assembledAction_ = action;
    assembledDirection_ = direction;
    if (Pending().state == PartSet::FAILED && Current().state != PartSet::BUILT)
        ComposeFlat();
    else
        flat_.reset();
}

void PileCardSprite::ComposeFlat() {
    if (!flat_) flat_ = std::make_unique<PileCard2D>();
    // PileCard2D keeps its picture when the key is unchanged, so composing the same look again
    // does not reload it.
    flat_->Compose(partId_, partType_, assembledAction_, assembledDirection_, notifyEntity_);
}

void PileCardSprite::Reset() {
    CharSprite3D::Reset();
    flat_.reset();
    partId_ = partType_ = 0;
    assembledAction_ = 3;
    assembledDirection_ = 1;
    position_ = Vector3::ZERO;
    turnDegrees_ = tiltDegrees_ = 0.0f;
    parent_ = nullptr;
    flightStart = 0;
    landed = true;
}

void PileCardSprite::Render() {
    // The flat body draws on the engine's device; the 3D figure through the render system.
    if (!flat_)
        RenderFigure();
    else if (RenderDevice* device = RenderDevice::Instance())
        RenderOn(*device);
}

void PileCardSprite::RenderOn(RenderDevice& device) {
    if (flat_)
        flat_->Draw(device, WorldPosition(), baseOrientation_, WorldScale());
    else
        RenderFigure();
}

void PileCardSprite::RenderFigure() {
    // The world placement is swapped in only for the draw and put back afterwards; otherwise the
    // parent's transform would be applied again on each frame.
    if (!MainSlot() || !MainSlot()->active) return;
    // The figure draws at its world placement; its own placement is kept for the pile's layout.
    const Vector3 position = position_;
    const Quaternion orientation = baseOrientation_;
    const float scale = scale_;
    position_ = WorldPosition();
    CharSprite3D::SetOrientation(WorldOrientation());
    CharSprite3D::SetScale(WorldScale());
    ApplyDirection(true, GetDirection());
    CharSprite3D::Render();
    position_ = position;
    CharSprite3D::SetOrientation(orientation);
    CharSprite3D::SetScale(scale);
}

void PileCardSprite::SetScreenPosition(float x, float y) {
    SceneManager* scene = SceneManager::Instance();
    position_ = Vector3(x, y, scene ? -scene->GetCameraDistance() : 0.0f);
}

void PileCardSprite::Rotate(const Vector3& axis, float degrees) {
    CharSprite3D::Rotate(axis, degrees);
    // Only turns about a pure z or y axis are counted, with the axis sign folded in: 30 degrees
    // about (0, 0, -2) counts as -30. Other axes still rotate the card.
    if (axis.z != 0 && axis.x == 0 && axis.y == 0) turnDegrees_ += degrees * (axis.z > 0 ? 1.0f : -1.0f);
    if (axis.y != 0 && axis.x == 0 && axis.z == 0) tiltDegrees_ += degrees * (axis.y > 0 ? 1.0f : -1.0f);
}

Vector3 PileCardSprite::WorldPosition() const {
    if (!parent_) return position_;
    const Vector3& s = parent_->GetScale();
    // Scale comes first, then rotation, then translation. Under an unrotated parent at (100, 50,
    // 0) with scale 2, a card at (10, 0, 0) lands at (120, 50, 0).
    const Vector3 scaled(position_.x * s.x, position_.y * s.y, position_.z * s.z);
    return parent_->GetPosition() + parent_->GetOrientation().ToRotationMatrix() * scaled;
}

Quaternion PileCardSprite::WorldOrientation() const {
    return parent_ ? parent_->GetOrientation() * baseOrientation_ : baseOrientation_;
}

// Only the parent's x scale is used, so the size is right for uniformly scaled parents.
float PileCardSprite::WorldScale() const { return parent_ ? parent_->GetScale().x * scale_ : scale_; }

}  // namespace quillon
