/*
 * Derives world transforms from local ones through the parent, mostly on demand. Setters just
 * raise needsUpdate_; the next matrix request, or a child deriving from this node, then runs
 * UpdateDerived, which leaves dirty bits for the matrices still to be built. Setters do not tell
 * the children, so a child with a clear flag keeps its old derived values until Update walks down
 * to it.
 */
#include "engine/scene3d/TransformNode.h"

namespace quillon {

namespace {
Vector3 Times(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Deriving from a parent sets dirty_ to 0xFF; building the local matrix leaves 0x0F, building the
// world matrix leaves 0xF0.
constexpr uint8_t kWorldBits = 0x0F;
constexpr uint8_t kLocalBits = 0xF0;
}  // namespace

TransformNode::TransformNode(const std::string& name, uint32_t handle, void* owner)
    : handle_(handle), name_(name), owner_(owner) {}

void TransformNode::Reset() {
    position_ = initialPosition_ = derivedPosition_ = Vector3::ZERO;
    orientation_ = initialOrientation_ = derivedOrientation_ = Quaternion::IDENTITY;
    scale_ = initialScale_ = derivedScale_ = Vector3::UNIT_SCALE;
    tagMatrix_ = world_ = local_ = Matrix4::IDENTITY;
    dirty_ = 0;
}

void TransformNode::SetPosition(const Vector3& position) {
    position_ = position;
    needsUpdate_ = true;
}

void TransformNode::SetOrientation(const Quaternion& orientation) {
    orientation_ = orientation;
    needsUpdate_ = true;
}

void TransformNode::SetScale(const Vector3& scale) {
    scale_ = scale;
    needsUpdate_ = true;
}

void TransformNode::Rotate(const Vector3& axis, float angle) {
    // The new turn is multiplied on the right, so the axis is taken in the node's own rotated
    // frame.
    orientation_ = orientation_ * Quaternion::FromAngleAxis(angle, axis);
    needsUpdate_ = true;
}

void TransformNode::SetInitialState() {
    initialPosition_ = position_;
    initialScale_ = scale_;
    initialOrientation_ = orientation_;
}

void TransformNode::SetBindingPose() {
    SetInitialState();
    // The inverses below come from the derived values, so a pending change must be worked in
    // first.
    if (needsUpdate_) UpdateDerived();
    inverseBindOrientation = derivedOrientation_.Inverse();
    // The position is merely negated, not turned or scaled by the other two inverses, so the three
    // parts have to be applied separately.
    inverseBindPosition = -derivedPosition_;
    inverseBindScale = {1.0f / derivedScale_.x, 1.0f / derivedScale_.y, 1.0f / derivedScale_.z};
}

void TransformNode::AddChild(TransformNode* child) {
    if (!child) return;
    children_.insert(child);
    if (child->parent_ != this) {
        child->parent_ = this;
        child->UpdateDerived();
    }
}

void TransformNode::SetParent(TransformNode* parent) {
    if (parent == parent_) return;
    parent_ = parent;
    if (parent) {
        parent->children_.insert(this);
        UpdateDerived();
    }
}

TransformNode* TransformNode::RemoveChild(TransformNode* child) {
    auto it = children_.find(child);
    if (it == children_.end()) return nullptr;
    children_.erase(it);
    child->parent_ = nullptr;
    return child;
}

void TransformNode::SetTagParent(TransformNode* tagParent) {
    hasTagParent_ = tagParent != nullptr;
    tagParent_ = tagParent;
}

// The parent is brought up to date first, which climbs on while the ancestors' flags are raised.
// The offset is scaled, then rotated, then moved: under an unrotated parent at (10, 0, 0) with
// scale 2, a child at (1, 0, 0) lands at (12, 0, 0).
void TransformNode::DeriveFrom(TransformNode& parent) {
    if (parent.needsUpdate_) parent.UpdateDerived();
    derivedOrientation_ = parent.derivedOrientation_ * orientation_;
    derivedScale_ = Times(scale_, parent.derivedScale_);
    derivedPosition_ = parent.derivedOrientation_.Rotate(Times(position_, parent.derivedScale_)) +
                       parent.derivedPosition_;
}

void TransformNode::UpdateDerived() {
    if (hasTagParent_ && tagParent_) {
        local_.MakeTransform(position_, scale_, orientation_);
        world_ = tagMatrix_ * local_;
        DeriveFrom(*tagParent_);
        // Zero keeps GetWorldMatrix from replacing the tag-based matrix with one built from the
        // derived values.
        dirty_ = 0;
    } else if (parent_) {
        DeriveFrom(*parent_);
        dirty_ = kWorldBits | kLocalBits;
        // Once final_ is set the getters skip their rebuild, so a node under a parent gets both
        // matrices here at each derivation.
        if (final_) {
            local_.MakeTransform(position_, scale_, orientation_);
            world_.MakeTransform(derivedPosition_, derivedScale_, derivedOrientation_);
        }
    } else {
        local_.MakeTransform(position_, scale_, orientation_);
        world_ = local_;
        derivedPosition_ = position_;
        derivedOrientation_ = orientation_;
        derivedScale_ = scale_;
        dirty_ = 0;
    }
    needsUpdate_ = false;
}

const Matrix4& TransformNode::GetLocalMatrix() {
    if (needsUpdate_) UpdateDerived();
    if ((dirty_ & kLocalBits) && !final_) {
        local_.MakeTransform(position_, scale_, orientation_);
        dirty_ &= kWorldBits;
    }
    return local_;
}

const Matrix4& TransformNode::GetWorldMatrix() {
    if (needsUpdate_) UpdateDerived();
    if ((dirty_ & kWorldBits) && !final_) {
        world_.MakeTransform(derivedPosition_, derivedScale_, derivedOrientation_);
        dirty_ &= kLocalBits;
    }
    return world_;
}

const Matrix4& TransformNode::TakeWorldMatrix() {
    // Has to come before final_ is set, or a stale world matrix would not be rebuilt.
    GetWorldMatrix();
    final_ = true;
    return world_;
}

void TransformNode::Update(bool flag) {
    if (!inherit_ && flag) return;
    UpdateDerived();
    for (TransformNode* child : children_) child->Update(flag);
}

void TransformNode::SetInherit(bool flag) {
    // Update(true) stops at a node whose flag is clear, so the ancestors need the flag for a walk
    // from the root to get here.
    if (parent_) parent_->SetInherit(flag);
    inherit_ = flag;
}

}  // namespace quillon
