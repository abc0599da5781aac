/*
 * Keeps a sprite's ties to its render group and entity, and derives the key that orders it.
 */
#include "engine/core/scene/SpriteBase.h"

#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"

namespace quillon {

SpriteBase::~SpriteBase() {
    if (SceneManager* scene = SceneManager::Instance()) {
        if (inRenderGroup_) scene->RemoveFromRenderGroup(this);
    }
    if (ownerEntity_) ownerEntity_->ForgetSprite(this);
}

uint64_t SpriteBase::ComputeRenderKey() const {
    float x = 0.0f, y = 0.0f;
    int64_t bias = 0;
    if (ownerEntity_) {
        bias = ownerEntity_->GetRenderOrderBias();
        if (SceneNode* node = ownerEntity_->GetParentSceneNode()) {
            const Vector3& p = node->GetDerivedPosition();
            x = p.x;
            y = p.y;
        }
        if (ownerEntity_->HasRenderRow()) y = ownerEntity_->GetRenderRow();
    }
    // A lower y gives a larger key: at x 3, y -5 the row part is (5 << 16) + 3 = 327683.
    uint64_t rowCol = (static_cast<uint64_t>(static_cast<int64_t>(-y)) << 16) +
                      static_cast<uint64_t>(static_cast<int64_t>(x));
    // Within one row and column, the handle plus bias decides.
    return (rowCol << 32) + (static_cast<uint64_t>(static_cast<int64_t>(notifyHandle_)) + static_cast<uint64_t>(bias));
}

void SpriteBase::UpdateRenderKey() {
    // Non-composite sprites of a type 3 entity keep the key they already have.
    if (kind_ != KIND_COMPOSITE && ownerEntity_ && ownerEntity_->GetTypeId() == 3) return;
    renderKey_ = ComputeRenderKey();
}

}  // namespace quillon
