// One seat of the card desk: its hand (card players in hand order), the cards it played out, the
// face-down pile figure on its own scene node "Player_Seat_<n>", its anchors in screen pixels and
// in 4-pixel units, and how it holds its cards (face cards 6 or 26 units apart, or a pile).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene/Vector3.h"

namespace quillon {

class CardDesk;
class CardPileFigure;
class Player;
class SceneNode;
class SpriteEntity;

// Card lists are the caller's: a count byte, then two-byte cards (suit, value) or one-byte
// hand indexes.
class CardSeat {
public:
    enum HoldStyle : int32_t { HOLD_NONE = 0, HOLD_FACE = 1, HOLD_FACE_WIDE = 2, HOLD_PILE = 3 };
    static constexpr int32_t kFaceStep = 6;       // units between face cards
    static constexpr int32_t kWideStep = 26;      // units between wide-spaced face cards
    static constexpr int32_t kRaise = 6;          // units a picked card rises
    static constexpr int32_t kHoverRaise = 2;     // units of the low raise
    static constexpr float kCardSpeed = 0.08f;    // px per ms
    static constexpr float kRaiseSpeed = 0.16f;   // px per ms

    CardSeat(CardDesk& desk, int16_t number);
    ~CardSeat();
    CardSeat(const CardSeat&) = delete;
    CardSeat& operator=(const CardSeat&) = delete;

    // handPos -> handUnits and showPos -> showUnits with the camera and device of this moment.
    void RefreshUnits();
    // A null list only lays the hand out again (when revealed).
    void SetCards(uint8_t* cardByteList);
    void LayoutHand();
    void Reveal();
    void OrientFigure();
    void ShowOutByIndex(const uint8_t* cardIndexList);
    void ShowOutByValue(const uint8_t* cardByteList, bool take);
    void ShowHandCards(const uint8_t* cardByteList, const float* point);
    void PutUp(const uint8_t* cardIndexList, int32_t mode);
    void PutDown(const uint8_t* cardIndexList);
    void ClearHand();
    void ClearShown();
    void ClearLaid();
    // The deal: m = 1 receives cards flying in from the deal pile, any other m is the pile itself.
    void PrepareDeal(int32_t m);
    // The figure shows `n` face-down cards (the card-back look composed again).
    void ComposeFaceDown(uint32_t n);

    int16_t number = 0;
    std::vector<int32_t> hand;
    std::vector<int32_t> shown;
    // The cards ShowHandCards laid face up: they go with the seat's next hand (or a clear).
    std::vector<int32_t> laid;
    int32_t spacing = 5;
    float showPos[2] = {0, 0};
    float handPos[2] = {0, 0};
    float showUnits[2] = {0, 0};
    float handUnits[2] = {0, 0};
    int32_t holdStyle = HOLD_NONE;
    uint8_t raisable = 0;
    std::string name;
    bool revealed = false;
    int16_t dealCount = 1;
    int16_t cardCount = 0;

    CardPileFigure* GetFigure() const { return figure_.get(); }
    SceneNode* GetNode() const { return node_; }
    SpriteEntity* GetEntity() const { return entity_.get(); }

private:
    // A card player: look = suit * 256 + value, tag index, action kind 3 (hand) or 2 (played).
    Player* MakeCard(int32_t id, int32_t look, int32_t index, int32_t actionKind, float unitX, float unitY);
    // The player manager's move step: an arc of 500 ms from where the card is to the unit point.
    void MoveCard(Player* card, float unitX, float unitY);
    // The add-operation step: the card sent to the unit point at `speed`.
    void SendCard(Player* card, float fromX, float fromY, float toX, float toY, float speed);
    void PlaceNode();

    CardDesk& desk_;
    std::unique_ptr<CardPileFigure> figure_;
    SceneNode* node_ = nullptr;
    std::unique_ptr<SpriteEntity> entity_;
};

}  // namespace quillon
