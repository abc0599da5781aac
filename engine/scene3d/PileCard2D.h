// The flat body of a pile card: the card's look drawn as its 2D picture (kind 16, part type of
// the composed part, the assembled direction and action) at the card's world position, turned
// and tilted by the card's own orientation and projected straight onto the screen, so a fan
// shows as card pictures spread about the middle of their bottom edges. The body the pile uses
// until 3D card figures exist.
#pragma once

#include <memory>

#include "engine/core/resources/ResourceKey.h"
#include "engine/scene3d/PileCardSprite.h"

namespace quillon {

class SimpleSprite;

class PileCard2D : public PileCardSprite {
public:
    PileCard2D();
    ~PileCard2D() override;

    bool Initialise() override { return true; }
    void BeginCompose(int32_t mode) override;
    void AddPart(int32_t id, uint8_t partNumber, uint8_t type, uint8_t direct, int32_t extra) override;
    void SetActionParams(const FigureActionParams& params) override { params_ = params; }
    void Assemble(int32_t action, int32_t direction) override;
    bool EnsureLoaded() override;
    void Reset() override;
    void Render(RenderDevice& device) override;

    // The picture the card shows (kind 0 before the first assembly).
    const ResourceKey& GetPictureKey() const { return key_; }

private:
    int32_t partId_ = 0;
    int32_t partType_ = 0;
    ResourceKey key_;
    FigureActionParams params_;
    std::unique_ptr<SimpleSprite> picture_;
};

}  // namespace quillon
