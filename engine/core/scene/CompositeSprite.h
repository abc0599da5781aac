// A 2D figure drawn from several pictures at once: the body parts and weapons of a player, the
// own avatar, the sprites of effects. Each part is one pack frame whose pieces are the
// animation frames; frame i of the sprite draws piece i of every part, stacked by order value.
//
// Three compositions can live at once: the one on screen (current), the one loading (pending)
// and the one being written between BeginCompose and EndCompose (compose). The pictures of a
// composition are asked for one ticket per part; the previous composition stays on screen
// until every part of the new one is answered. Other composite sprites can be attached under
// or over this one and are drawn with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/resources/ResourceKey.h"
#include "engine/core/scene/SpriteBase.h"
#include "engine/core/scene/SpriteQuad.h"

namespace quillon {

struct FrameRecord;
struct GroupEntry;

// Play modes: 0 loop, 1 once then hold the last frame, 2 once then draw nothing (frame 10000),
// 3 show the last frame. Frame count and duration 0 are taken from the first drawable part.
struct PlayRecord {
    int32_t playMode = 0;
    int32_t keepTime = 0;  // low byte: continue the previous animation's clock
    int32_t frameCount = 0;
    uint32_t totalDuration = 0;
};

struct CompositePart {
    uint8_t valid = 0;
    uint8_t answered = 0;
    uint8_t reserved = 0;
    uint32_t colour = 0;
    std::vector<SpriteQuad> quads;
    const GroupEntry* entry = nullptr;
    void* resource = nullptr;
    uint64_t ticket = 0;
    ResourceKey key;
    int32_t order = 0;
    BoundingBox box;
    int32_t pieceCount = 0;
    uint32_t totalDuration = 0;
};

class CompositeSprite : public SpriteBase {
public:
    static constexpr int32_t kOverList = 1;
    static constexpr int32_t kUnderList = 2;
    static constexpr int32_t kHiddenFrame = 10000;

    enum LoadState : int32_t { NOT_REQUESTED = 0, REQUESTED = 1, ANSWERED = 2, SETTLED = 4, FAILED = 10 };
    enum QuadsState : int32_t { QUADS_BUILT = 3, NO_QUADS = 4 };

    CompositeSprite(const std::string& groupName, int32_t acquisitionMode, int32_t boundsMode);
    ~CompositeSprite() override;

    void OnNotify(const NotificationMessage& message, uint32_t extra) override;
    bool EnsureLoaded() override;
    void Unload() override;
    void UpdateRenderKey() override { renderKey_ = ComputeRenderKey(); }
    void SetAlphaMode(int32_t mode, uint8_t alpha) override;
    void SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) override;
    int32_t GetLoadState() const override { return loadState_; }

    virtual bool IsLoadSettled() const { return loadState_ == SETTLED; }
    virtual bool AcquireA();
    virtual bool AcquireB() { return CompositeSprite::AcquireA(); }
    virtual void TakeDelivery();
    virtual void Release(const ResourceKey& key, uint64_t ticket);
    virtual bool BuildQuads(std::vector<CompositePart>& parts, PlayRecord& play);

    // Composition.
    void BeginCompose(uint8_t composeMode);
    // `key` receives the key of the last sub-part added for a coloured part.
    void AddPart(ResourceKey& key, const FrameRecord* frame, uint32_t colour, uint8_t reserved);
    void SetPlayRecord(const PlayRecord& play);
    void EndCompose();
    void UpdateBounds(uint8_t composeMode);
    void SetBoundsFromRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t present);
    void Request();
    void UpdateFrame();
    void ReleaseParts();
    void Reset();
    // The sprites attached under and over this one no longer name it as their owner; both
    // lists are emptied.
    void ForgetAttached();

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

    int32_t GetColorMode() const { return colorMode_; }
    int32_t GetAlphaMode() const { return alphaMode_; }
    uint32_t GetTint() const;
    int32_t GetCurrentFrame() const { return currentFrame_; }
    int32_t GetPlayMode() const { return playMode_; }
    int32_t GetFrameCount() const { return frameCount_; }
    uint32_t GetTotalDuration() const { return totalDuration_; }
    uint32_t GetStartTime() const { return startTime_; }
    int32_t GetQuadsState() const { return quadsState_; }
    bool IsComposing() const { return composing_ != 0; }
    bool IsFirstCycle() const { return firstCycle_ != 0; }
    bool IsCycleCompleted() const { return cycleCompleted_ != 0; }
    void ClearCycleCompleted() { cycleCompleted_ = 0; }
    const std::vector<CompositePart>& GetCurrentParts() const { return currentParts_; }
    const std::vector<CompositePart>& GetPendingParts() const { return pendingParts_; }
    const std::vector<CompositePart>& GetComposeParts() const { return composeParts_; }

protected:
    // Gives back every part of `parts` that is still outstanding or holds a picture.
    void ReleaseOutstanding(std::vector<CompositePart>& parts);
    void ReleaseValid(std::vector<CompositePart>& parts);
    void CompleteCycle();
    void MarkOwnerForUpdate();

    int32_t colorMode_ = 0;
    int32_t alphaMode_ = 0;
    uint8_t tint_[4] = {0, 0, 0, 0};  // alpha, red, green, blue
    int32_t currentFrame_ = 0;
    int32_t playMode_ = 0;
    uint32_t startTime_ = 0;
    int32_t frameCount_ = 0;
    uint32_t totalDuration_ = 0;
    int32_t acquisitionMode_ = 0;
    std::string groupName_;
    std::vector<CompositePart> currentParts_;
    int32_t quadsState_ = NO_QUADS;
    PlayRecord currentPlay_;
    std::vector<CompositePart> pendingParts_;
    int32_t loadState_ = SETTLED;
    PlayRecord pendingPlay_;
    std::vector<CompositePart> composeParts_;
    PlayRecord composePlay_;
    uint8_t composing_ = 0;
    uint8_t explicitBox_ = 0;
    uint8_t composeMode_ = 0;
    std::vector<CompositeSprite*> underList_;
    std::vector<CompositeSprite*> overList_;
    CompositeSprite* owner_ = nullptr;
    int32_t listNumber_ = 0;
    int32_t attachParameter_ = 0;
    int32_t drawStamp_ = 0;
    int32_t boundsMode_ = 0;
    uint8_t firstCycle_ = 0;
    uint8_t cycleCompleted_ = 1;
};

}  // namespace quillon
