// The movable object that carries one sprite.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/scene/MovableObject.h"

namespace quillon {

class SpriteBase;

class SpriteEntity : public MovableObject {
public:
    // With a sprite: stores it and points the sprite back here.
    SpriteEntity(const std::string& name, SpriteBase* sprite);
    ~SpriteEntity() override;

    // 2 by default; map tiles and fixed building parts answer 3, which keeps the render key
    // their sprite got at construction.
    uint32_t GetTypeId() const override { return typeId_; }
    void SetTypeId(uint32_t id) { typeId_ = id; }
    const BoundingBox& GetBoundingBox() const override;
    float GetBoundingRadius() const override { return 0.0f; }
    const BoundingBox& GetBoundingBox2() const override;

    SpriteBase* GetSprite() const { return sprite_; }
    SpriteBase* GetCarriedSprite() const override { return sprite_; }
    // Called by a sprite that goes before its entity.
    void ForgetSprite(const SpriteBase* sprite) {
        if (sprite_ == sprite) sprite_ = nullptr;
    }
    int64_t GetRenderOrderBias() const { return renderOrderBias_; }
    void SetRenderOrderBias(int64_t bias) { renderOrderBias_ = bias; }
    // A fixed row (world y) for the sprite's render key instead of the node's own y: cards of one
    // hand keep their order in drawing and picking while single cards rise and fall.
    void SetRenderRow(float worldY) {
        renderRow_ = worldY;
        hasRenderRow_ = true;
    }
    void ClearRenderRow() { hasRenderRow_ = false; }
    bool HasRenderRow() const { return hasRenderRow_; }
    float GetRenderRow() const { return renderRow_; }

private:
    SpriteBase* sprite_ = nullptr;
    int64_t renderOrderBias_ = 0;
    float renderRow_ = 0.0f;
    bool hasRenderRow_ = false;
    uint32_t typeId_ = 2;
};

}  // namespace quillon
