/*
 * Keeps an object's link to its scene node, reports changes of that link to a listener and derives
 * world bounds from the node's transform. The world box and sphere are caches, refreshed when a
 * caller passes derive = true and otherwise returned as last computed.
 */
#include "engine/core/scene/MovableObject.h"

#include "engine/core/scene/MovableObjectListener.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"

namespace quillon {

MovableObject::MovableObject(std::string name) : name_(std::move(name)) {}

// The listener is told while parent_ is still set, so it can still ask where the object hung.
MovableObject::~MovableObject() {
    if (listener_) listener_->ObjectDestroyed(this);
    if (parent_) parent_->DetachObject(this);
}

Node* MovableObject::GetParentNode() const { return parent_; }

void MovableObject::NotifyAttached(SceneNode* node) {
    bool changed = node != parent_;
    // Stored before the listener is called, so the callback sees the new parent, or null after a
    // detach.
    parent_ = node;
    if (changed && listener_) {
        if (node)
            listener_->ObjectAttached(this);
        else
            listener_->ObjectDetached(this);
    }
}

void MovableObject::DetachFromParent() {
    if (parent_) parent_->DetachObject(this);
}

bool MovableObject::IsInScene() const { return parent_ != nullptr && parent_->IsInSceneGraph(); }

void MovableObject::NotifyMoved() {
    if (listener_) listener_->ObjectMoved(this);
}

const BoundingBox& MovableObject::GetWorldBoundingBox(bool derive) {
    if (derive) {
        worldBox_ = GetBoundingBox();
        worldBox_.Transform(GetParentFullTransform());
    }
    return worldBox_;
}

float MovableObject::GetWorldBoundingSphere(bool derive, Vector3* centre) {
    if (derive) {
        worldRadius_ = GetBoundingRadius();
        // The sphere is centred on the node's origin, not on the middle of the box, and its radius
        // does not take up the node's scale.
        worldCentre_ = parent_ ? parent_->GetDerivedPosition() : Vector3::ZERO;
    }
    if (centre) *centre = worldCentre_;
    return worldRadius_;
}

void MovableObject::SetVisible(bool visible) {
    uint8_t v = visible ? 1 : 0;
    if (v == visible_) return;
    visible_ = v;
    // Reached on a real change only, which spares the node a needless update.
    if (parent_) parent_->NeedUpdate(false);
}

bool MovableObject::IsVisible() const {
    return visible_ != 0 && (visibilityFlags_ & SceneManager::CurrentLayerMask()) != 0;
}

Matrix4 MovableObject::GetParentFullTransform() const {
    return parent_ ? parent_->GetFullTransform() : Matrix4::IDENTITY;
}

// Answers -1 when no user object is set.
int32_t MovableObject::GetUserObjectId() const {
    return userObject_ ? userObject_->GetUserObjectIdWord() : -1;
}

const BoundingBox& MovableObject::GetWorldBoundingBox2(bool derive) {
    if (derive) {
        worldBox2_ = GetBoundingBox2();
        worldBox2_.Transform(GetParentFullTransform());
    }
    return worldBox2_;
}

}  // namespace quillon
