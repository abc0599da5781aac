// One card of a card pile: a 3D character sprite (group "player", no data, class 0) that the
// pile composes, places, turns and draws. Placement is kept here: a card hung under its pile is
// placed relative to the pile's transform, an unhooked card (one in flight) in world pixels.
// A card whose look is no 3D figure (the composition cannot be made, as with a 2D card picture)
// draws its flat body instead: the look's 2D picture (PileCard2D).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/scene/Quaternion.h"
#include "engine/core/scene/Vector3.h"
#include "engine/scene3d/CharSprite3D.h"

namespace quillon {

class PileCard2D;
class RenderDevice;
class SpriteEntity;
class TransformNode;

class PileCardSprite : public CharSprite3D {
public:
    PileCardSprite();
    ~PileCardSprite() override;

    void BeginCompose(uint8_t mode) override;
    void AddPart(int32_t id, int32_t partNo, uint8_t type, uint8_t direct, int32_t extra) override;
    // Assembles the 3D figure; when it cannot be made the flat body shows the look.
    void Assemble(int32_t action, int32_t direction) override;
    // Polls the card's loading (the 3D figure, or the flat body once the figure failed); true
    // when it can be drawn.
    bool EnsureLoaded() override;
    // Back to a new card: no look, placement cleared.
    void Reset() override;
    // Draws the card at its world placement: the 3D figure when built, else the flat body.
    void Render() override;
    // Draws on `device` (the flat body's device; the 3D figure draws through the render system).
    virtual void RenderOn(RenderDevice& device);

    // The card's own position (no owner entity: the pile places it).
    Vector3 GetPosition() const override { return position_; }
    // Position (x, y, -layer depth of the scene).
    void SetScreenPosition(float x, float y) override;
    // Turns the base orientation by `degrees` about `axis` (counted for the fan's turn and tilt).
    void Rotate(const Vector3& axis, float degrees) override;
    void SetBaseOrientation(const Quaternion& q) { CharSprite3D::SetOrientation(q); }
    // The pile's transform this card hangs under, or null (placed in world pixels).
    void HangUnder(const TransformNode* parent) { parent_ = parent; }
    // The pile's entity: when a card's look has loaded, its scene node is told to file the pile
    // again.
    void SetNotifyEntity(SpriteEntity* entity) { notifyEntity_ = entity; }
    // Forgets the turn and tilt counted by Rotate (the base orientation is set apart).
    void ResetTurn() { turnDegrees_ = tiltDegrees_ = 0.0f; }

    const Quaternion& GetBaseOrientation() const { return baseOrientation_; }
    const TransformNode* GetParent() const { return parent_; }
    // Turn about z and tilt about y of the base orientation, in degrees (as the pile set them).
    float GetTurnDegrees() const { return turnDegrees_; }
    float GetTiltDegrees() const { return tiltDegrees_; }
    // The world placement: through the parent's transform when hung.
    Vector3 WorldPosition() const;
    Quaternion WorldOrientation() const;
    float WorldScale() const;
    // The flat body, once the 3D figure could not be made (null otherwise).
    const PileCard2D* GetFlatBody() const { return flat_.get(); }

    // Flight bookkeeping of the pile's receiving mode.
    uint32_t flightStart = 0;
    bool landed = true;

protected:
    void ComposeFlat();
    // The 3D figure at the card's world placement (nothing before it is built).
    void RenderFigure();

    float turnDegrees_ = 0.0f;
    float tiltDegrees_ = 0.0f;
    const TransformNode* parent_ = nullptr;
    SpriteEntity* notifyEntity_ = nullptr;
    int32_t partId_ = 0;
    int32_t partType_ = 0;
    int32_t assembledAction_ = 3;
    int32_t assembledDirection_ = 1;
    std::unique_ptr<PileCard2D> flat_;
};

}  // namespace quillon
