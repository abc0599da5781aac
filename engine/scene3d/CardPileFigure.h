// The card pile figure: the face-down cards of one card-desk seat, fanned in the seat's hand,
// stacked as the deal pile, or flying one by one from the deal pile to the seat. It draws no body
// of its own: it keeps a list of card sprites, forwards the composition calls to all of them,
// places and turns them by its mode under a transform of its own, and draws them. Cards taken
// out of the pile wait in a spare list for reuse.
//
// The pile is a 3D character sprite that builds no figure of its own; it is the sprite of the
// seat's entity. The card sprites come from a maker: PileCardSprite by default (a 3D card figure,
// or its flat picture when the card look is a 2D picture).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene3d/CharSprite3D.h"
#include "engine/scene3d/PileCardSprite.h"
#include "engine/scene3d/TransformNode.h"

namespace quillon {

class CardPileFigure : public CharSprite3D {
public:
    enum Mode : int32_t { RECEIVING = 1, FAN = 2, STACK = 3 };
    static constexpr uint32_t kFlightMs = 500;
    static constexpr float kFanStepDegrees = 8.0f;

    using CardMaker = std::function<std::unique_ptr<PileCardSprite>()>;
    // The stored composition of the last AddPart.
    struct StoredPart {
        int32_t id = 0;
        uint8_t partNumber = 0;
        uint8_t type = 0;
        uint8_t direct = 0;
        int32_t extra = 0;
    };

    // Without a maker the cards are PileCardSprite.
    explicit CardPileFigure(CardMaker maker = {});
    ~CardPileFigure() override;

    // Marks the pending set loaded and tells the seat's node to file the pile again.
    void OnNotify(const NotificationMessage& message, uint32_t extra) override;
    // Polls every card; true when all of them are loaded.
    bool EnsureLoaded() override;
    // Builds nothing.
    bool Initialise() override { return true; }
    // Places the transform at the owner node (x, y) at the scene's layer depth, then draws every
    // card: last to first on side 1, first to last otherwise.
    void Render() override;
    Vector3 GetPosition() const override { return transform_.GetPosition(); }
    void SetScreenPosition(float x, float y) override;
    void SetPosition(const Vector3& p) override { transform_.SetPosition(p); }
    void SetScale(float s) override { transform_.SetScale(Vector3(s, s, s)); }
    // orientation := orientation x q.
    void SetOrientation(const Quaternion& q) override { transform_.SetOrientation(transform_.GetOrientation() * q); }
    // orientation := identity turned by `degrees` about `axis`.
    void Rotate(const Vector3& axis, float degrees) override;
    virtual void SetBaseOrientation(const Quaternion& q) { transform_.SetOrientation(q); }

    // Composition, forwarded to every card and kept for cards made later.
    void BeginCompose(uint8_t mode) override;
    void AddPart(int32_t id, int32_t partNo, uint8_t type, uint8_t direct, int32_t extra) override;
    void SetActionParams(const ActionParams& params) override;
    // Forwarded, then the fan or stack laid out and the figure's own boxes set.
    void Assemble(int32_t action, int32_t direction) override;
    // Every card reset and deleted; counts, lists, stored composition and pile point cleared; fan mode.
    void Reset() override;

    // Shows `n` cards, reusing spare cards first; new cards fly in from the pile point in the
    // receiving mode.
    void SetCardCount(uint32_t n);
    // Places the cards by mode: fan turns by `stepDegrees` (with a tilt of 2 degrees a card, at
    // most 20), stack raises each card by half a pixel, receiving leaves them to the flight.
    void Layout(uint32_t n, float stepDegrees);
    // Moves the flying cards on a straight line from the pile point to the seat over 500 ms;
    // true when none is in flight (always outside the receiving mode).
    bool AdvanceFlight();
    // Empties the flying list (the desk does this when it changes the mode).
    void ClearFlying() { flying_.clear(); }

    int32_t mode = FAN;
    Vector3 pilePoint = Vector3::ZERO;
    uint32_t landed = 0;
    int32_t side = 2;

    uint32_t GetCount() const { return count_; }
    const std::vector<std::unique_ptr<PileCardSprite>>& GetCards() const { return cards_; }
    std::size_t GetSpareCount() const { return spare_.size(); }
    std::size_t GetFlyingCount() const { return flying_.size(); }
    const StoredPart& GetStoredPart() const { return storedPart_; }
    const TransformNode& GetTransform() const { return transform_; }
    // The point flying cards head for: the owner entity's scene node, else the transform.
    Vector3 TargetPoint() const;

private:
    std::unique_ptr<PileCardSprite> MakeCard();
    void ComposeNew(PileCardSprite& card);
    float LayerDepth() const;

    CardMaker maker_;
    TransformNode transform_;
    uint32_t count_ = 0;
    std::vector<std::unique_ptr<PileCardSprite>> cards_;
    std::deque<std::unique_ptr<PileCardSprite>> spare_;
    std::vector<PileCardSprite*> flying_;
    StoredPart storedPart_;
    int32_t assembleAction_ = 3;
    int32_t assembleDirection_ = 1;
};

}  // namespace quillon
