// The flat body of a pile card: the card's look drawn as its 2D picture (kind 16, part type of
// the composed part, the assembled direction and action) at the card's world placement, turned
// and tilted by the card's own orientation and projected straight onto the screen, so a fan
// shows as card pictures spread about the middle of their bottom edges. A card draws with it
// when its look is a 2D picture rather than a 3D figure.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/resources/ResourceKey.h"
#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class RenderDevice;
class SimpleSprite;
class SpriteEntity;

class PileCard2D {
public:
    PileCard2D();
    ~PileCard2D();
    PileCard2D(const PileCard2D&) = delete;
    PileCard2D& operator=(const PileCard2D&) = delete;

    // Shows the picture of part `partId` (0: none) of `partType` in `direction` doing `action`;
    // when it arrives, `notify`'s scene node is told to file the pile again.
    void Compose(int32_t partId, int32_t partType, int32_t action, int32_t direction, SpriteEntity* notify);
    // Polls the picture; true when it can be drawn.
    bool EnsureLoaded();
    // Draws the picture with its anchor at `at` (world pixels), turned by `orientation` and
    // scaled by `scale`.
    void Draw(RenderDevice& device, const Vector3& at, const Quaternion& orientation, float scale);

    // The picture shown (kind 0 before the first composition).
    const ResourceKey& GetPictureKey() const { return key_; }

private:
    ResourceKey key_;
    std::unique_ptr<SimpleSprite> picture_;
};

}  // namespace quillon
