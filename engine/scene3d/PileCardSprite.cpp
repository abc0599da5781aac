#include "engine/scene3d/PileCardSprite.h"

#include <cmath>

#include "engine/core/scene/SceneManager.h"
#include "engine/scene3d/TransformNode.h"

namespace quillon {

namespace {
constexpr float kDegrees = 3.14159265358979f / 180.0f;
}

void PileCardSprite::Reset() {
    position_ = Vector3::ZERO;
    orientation_ = Quaternion::IDENTITY;
    scale_ = 1.0f;
    turnDegrees_ = tiltDegrees_ = 0.0f;
    parent_ = nullptr;
    flightStart = 0;
    landed = true;
}

void PileCardSprite::SetScreenPosition(float x, float y) {
    SceneManager* scene = SceneManager::Instance();
    position_ = Vector3(x, y, scene ? -scene->GetCameraDistance() : 0.0f);
}

void PileCardSprite::Rotate(const Vector3& axis, float degrees) {
    orientation_ = orientation_ * Quaternion::FromAngleAxis(degrees * kDegrees, axis);
    if (axis.z != 0 && axis.x == 0 && axis.y == 0) turnDegrees_ += degrees * (axis.z > 0 ? 1.0f : -1.0f);
    if (axis.y != 0 && axis.x == 0 && axis.z == 0) tiltDegrees_ += degrees * (axis.y > 0 ? 1.0f : -1.0f);
}

Vector3 PileCardSprite::WorldPosition() const {
    if (!parent_) return position_;
    const Vector3& s = parent_->GetScale();
    const Vector3 scaled(position_.x * s.x, position_.y * s.y, position_.z * s.z);
    return parent_->GetPosition() + parent_->GetOrientation().ToRotationMatrix() * scaled;
}

Quaternion PileCardSprite::WorldOrientation() const {
    return parent_ ? parent_->GetOrientation() * orientation_ : orientation_;
}

float PileCardSprite::WorldScale() const { return parent_ ? parent_->GetScale().x * scale_ : scale_; }

}  // namespace quillon
