#include "engine/core/scene/SpriteEntity.h"

#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteBase.h"

namespace quillon {

namespace {
const BoundingBox& NullBox() {
    static const BoundingBox box;
    return box;
}
}  // namespace

SpriteEntity::SpriteEntity(const std::string& name, SpriteBase* sprite) : MovableObject(name) {
    renderGroup_ = 0;
    if (sprite) {
        sprite_ = sprite;
        sprite->SetOwnerEntity(this);
    }
}

SpriteEntity::~SpriteEntity() {
    // Leave the node while still whole, so that the node's scene unfiles the sprite.
    if (parent_) parent_->DetachObject(this);
    // The sprite outlives its entity with its owner; it must not point at a dead entity.
    if (sprite_ && sprite_->GetOwnerEntity() == this) sprite_->SetOwnerEntity(nullptr);
}

const BoundingBox& SpriteEntity::GetBoundingBox() const { return sprite_ ? sprite_->GetLocalBox() : NullBox(); }

const BoundingBox& SpriteEntity::GetBoundingBox2() const { return sprite_ ? sprite_->GetLocalBox2() : NullBox(); }

}  // namespace quillon
