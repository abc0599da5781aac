// One card of a card pile: the operations the pile uses on each of its card figures (compose,
// load, place, turn, draw). Placement is kept here: a card hung under its pile is placed relative
// to the pile's transform, an unhooked card (one in flight) in world pixels. The drawing body is
// the subclass's: PileCard2D draws the card's picture flat on the screen until the 3D character
// sprite takes this place.
#pragma once

#include <cstdint>

#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"

namespace quillon {

class RenderDevice;
class SpriteEntity;
class TransformNode;

// The action record of a figure: mode 1 plays once and reports its end, 2 plays once and hides,
// other values loop.
struct FigureActionParams {
    int32_t mode = 0;
    int32_t second = 0;
    float speed = 1.0f;
    int32_t fourth = 0;
};

class PileCardSprite {
public:
    virtual ~PileCardSprite() = default;

    virtual bool Initialise() = 0;
    virtual void BeginCompose(int32_t mode) = 0;
    virtual void AddPart(int32_t id, uint8_t partNumber, uint8_t type, uint8_t direct, int32_t extra) = 0;
    virtual void SetActionParams(const FigureActionParams& params) = 0;
    virtual void Assemble(int32_t action, int32_t direction) = 0;
    // Polls the card's loading; true when it can be drawn.
    virtual bool EnsureLoaded() = 0;
    // Back to a new card: no look, placement cleared.
    virtual void Reset();
    // Draws the card at its world placement.
    virtual void Render(RenderDevice& device) = 0;

    // Position (x, y, -layer depth of the scene).
    void SetScreenPosition(float x, float y);
    void SetPosition(const Vector3& p) { position_ = p; }
    void SetScale(float s) { scale_ = s; }
    void SetBaseOrientation(const Quaternion& q) { orientation_ = q; }
    // Turns the base orientation by `degrees` about `axis`.
    void Rotate(const Vector3& axis, float degrees);
    // The pile's transform this card hangs under, or null (placed in world pixels).
    void HangUnder(const TransformNode* parent) { parent_ = parent; }
    // The pile's entity: when a card's look has loaded, its scene node is told to file the pile
    // again.
    void SetNotifyEntity(SpriteEntity* entity) { notifyEntity_ = entity; }
    // Forgets the turn and tilt counted by Rotate (the base orientation is set apart).
    void ResetTurn() { turnDegrees_ = tiltDegrees_ = 0.0f; }

    const Vector3& GetPosition() const { return position_; }
    const Quaternion& GetBaseOrientation() const { return orientation_; }
    float GetScale() const { return scale_; }
    const TransformNode* GetParent() const { return parent_; }
    // Turn about z and tilt about y of the base orientation, in degrees (as the pile set them).
    float GetTurnDegrees() const { return turnDegrees_; }
    float GetTiltDegrees() const { return tiltDegrees_; }
    // The world placement: through the parent's derived transform when hung.
    Vector3 WorldPosition() const;
    Quaternion WorldOrientation() const;
    float WorldScale() const;

    // Flight bookkeeping of the pile's receiving mode.
    uint32_t flightStart = 0;
    bool landed = true;

protected:
    Vector3 position_ = Vector3::ZERO;
    Quaternion orientation_ = Quaternion::IDENTITY;
    float scale_ = 1.0f;
    float turnDegrees_ = 0.0f;
    float tiltDegrees_ = 0.0f;
    const TransformNode* parent_ = nullptr;
    SpriteEntity* notifyEntity_ = nullptr;
};

}  // namespace quillon
