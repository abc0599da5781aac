// The picture sprite: asks its resource group for one picture, keeps the delivery that comes
// back through the notification queue and turns it into one quad per piece when next asked.
// Frame i of the animation is piece i of the picture, chosen from the engine clock.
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

class SimpleSprite : public SpriteBase {
public:
    // Load states of the delivery record.
    enum LoadState : int32_t { NOT_REQUESTED = 0, REQUESTED = 1, DELIVERED = 2, SETTLED = 4, FAILED = 10 };
    // Quads states of the current record.
    enum QuadsState : int32_t { QUADS_BUILT = 3, NO_QUADS = 4 };

    // The local box, frame count, duration and first layer come from `frame` when given, else
    // from the picture the key names. `noClock` starts the animation at time 0.
    SimpleSprite(const ResourceKey& key, const std::string& groupName, int32_t acquisitionMode, bool noClock,
                 const FrameRecord* frame);
    SimpleSprite();
    ~SimpleSprite() override;

    void OnNotify(const NotificationMessage& message, uint32_t extra) override;
    bool EnsureLoaded() override;
    void Unload() override;
    void UpdateRenderKey() override;
    void SetAlphaMode(int32_t mode, uint8_t alpha) override;
    void SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) override;
    int32_t GetLoadState() const override { return loadState_; }
    void RequestNow() override;

    virtual bool IsLoadSettled() const { return loadState_ == SETTLED; }
    virtual bool AcquireA();
    virtual bool AcquireB();
    virtual void TakeDelivery();
    virtual void Release(const ResourceKey& key, uint64_t ticket);
    // One quad per piece of the delivered picture into `quads`; false when there is none.
    virtual bool BuildQuads(const GroupEntry* picture, std::vector<SpriteQuad>& quads);
    virtual void UpdateFrame();

    // Read by the render device.
    int32_t GetColorMode() const { return colorMode_; }
    int32_t GetAlphaMode() const { return alphaMode_; }
    // ARGB from the four tint bytes.
    uint32_t GetTint() const;
    int32_t GetCurrentFrame() const { return currentFrame_; }
    int32_t GetFrameCount() const { return frameCount_; }
    uint32_t GetTotalDuration() const { return totalDuration_; }
    uint32_t GetStartTime() const { return startTime_; }
    int32_t GetFirstLayer() const { return firstLayer_; }
    int32_t GetQuadsState() const { return quadsState_; }
    const std::vector<SpriteQuad>& GetQuads() const { return quads_; }
    const ResourceKey& GetPictureKey() const { return deliveryKey_; }
    const ResourceKey& GetCurrentKey() const { return currentKey_; }
    uint64_t GetTicket() const { return deliveryTicket_; }
    float GetScaleX() const { return scaleX_; }
    float GetScaleY() const { return scaleY_; }
    void SetScale(float x, float y) {
        scaleX_ = x;
        scaleY_ = y;
    }
    void SetSizeOverride(float width, float height) {
        widthOverride_ = width;
        heightOverride_ = height;
    }
    void SetOffset(float x, float y) {
        offsetX_ = x;
        offsetY_ = y;
    }
    void SetStartTime(uint32_t ms) { startTime_ = ms; }

protected:
    // Box, frame count, duration and first layer of a frame record.
    void TakeFrameFacts(const FrameRecord* frame);
    void DropCurrent();
    void ClearDelivery();
    void MarkOwnerForUpdate();

    uint8_t tint_[4] = {0, 0, 0, 0};  // alpha, red, green, blue
    int32_t colorMode_ = 0;
    int32_t alphaMode_ = 0;
    int32_t currentFrame_ = 0;
    uint32_t startTime_ = 0;
    int32_t frameCount_ = 0;
    uint32_t totalDuration_ = 0;
    int32_t firstLayer_ = 0;
    int32_t acquisitionMode_ = 0;
    std::string groupName_;

    // The picture on screen.
    std::vector<SpriteQuad> quads_;
    ResourceKey currentKey_;
    const GroupEntry* currentResource_ = nullptr;
    uint64_t currentTicket_ = 0;
    int32_t quadsState_ = NO_QUADS;

    // The picture asked for.
    std::vector<SpriteQuad> deliveryQuads_;
    ResourceKey deliveryKey_;
    int32_t loadState_ = SETTLED;
    const GroupEntry* deliveryResource_ = nullptr;
    uint64_t deliveryTicket_ = 0;

    float widthOverride_ = 0.0f, heightOverride_ = 0.0f;
    float offsetX_ = 0.0f, offsetY_ = 0.0f;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
};

}  // namespace quillon
