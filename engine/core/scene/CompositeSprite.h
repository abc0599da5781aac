// A 2D figure drawn from several pictures at once. This is the face the scene manager files
// and draws by: the bounds mode, the sprites attached under and over it and their draw stamps.
// Composition, loading and playing belong to the full sprite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/scene/SpriteBase.h"

namespace quillon {

class CompositeSprite : public SpriteBase {
public:
    static constexpr int32_t kOverList = 1;
    static constexpr int32_t kUnderList = 2;

    CompositeSprite(const std::string& groupName, int32_t acquisitionMode, int32_t boundsMode);
    ~CompositeSprite() override;

    void OnNotify(const NotificationMessage& message, uint32_t extra) override;
    bool EnsureLoaded() override { return quadsState_ == 3; }
    void Unload() override {}
    void UpdateRenderKey() override { renderKey_ = ComputeRenderKey(); }
    void SetAlphaMode(int32_t mode, uint8_t alpha) override;
    void SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) override;

    // On the owner: list 1 = over, 2 = under; a sprite already in that list stays once.
    void AttachSprite(int32_t listNumber, CompositeSprite* sprite, int32_t parameter);
    void DetachSprite(int32_t listNumber, CompositeSprite* sprite);

    const std::vector<CompositeSprite*>& GetUnderList() const { return underList_; }
    const std::vector<CompositeSprite*>& GetOverList() const { return overList_; }
    CompositeSprite* GetOwner() const { return owner_; }
    int32_t GetListNumber() const { return listNumber_; }
    int32_t GetAttachParameter() const { return attachParameter_; }
    int32_t GetDrawStamp() const { return drawStamp_; }
    void SetDrawStamp(int32_t stamp) { drawStamp_ = stamp; }
    int32_t GetBoundsMode() const { return boundsMode_; }

protected:
    int32_t colorMode_ = 0;
    int32_t alphaMode_ = 0;
    uint8_t tint_[4] = {0, 0, 0, 0};  // alpha, red, green, blue
    int32_t acquisitionMode_ = 0;
    std::string groupName_;
    int32_t quadsState_ = 4;
    int32_t loadState_ = 4;
    std::vector<CompositeSprite*> underList_;
    std::vector<CompositeSprite*> overList_;
    CompositeSprite* owner_ = nullptr;
    int32_t listNumber_ = 0;
    int32_t attachParameter_ = 0;
    int32_t drawStamp_ = 0;
    int32_t boundsMode_ = 0;
};

}  // namespace quillon
