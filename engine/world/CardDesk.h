// The card desk: the seats of one card table, the show seat (100) where the bottom cards lie, the
// deal pile (seat 101), the running card and draw counters, the deal with its status and timing,
// the rectangle hit test and the desk's game sounds. Every card is a player of the player
// manager; a face-down hand is the seat's card pile figure. One desk exists while the engine runs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/scene/Vector3.h"
#include "engine/world/CardSeat.h"

namespace quillon {

class Player;
class SpriteBase;

class CardDesk {
public:
    enum Status : int32_t { IDLE = 0, DEAL_ASKED = 1, DEALER_RUNNING = 2, DEALING = 3, DEALT = 4 };
    static constexpr int16_t kShowSeat = 100;
    static constexpr int16_t kPileSeat = 101;
    static constexpr int32_t kDealerId = 100000;
    static constexpr int32_t kDealerBody = 60;
    static constexpr int32_t kDealerAction = 9;
    static constexpr float kPileScreenX = 512.0f, kPileScreenY = 500.0f;
    static constexpr uint32_t kDealTail = 500;  // ms after the last step, and the flight time
    static constexpr int32_t kBackLook = 1;     // suit 0, value 1: the back of a card

    CardDesk();
    ~CardDesk();
    CardDesk(const CardDesk&) = delete;
    CardDesk& operator=(const CardDesk&) = delete;
    static CardDesk* Instance();

    void SetShowPosition(const float* point);
    CardSeat* CreateSeat(int16_t number);
    CardSeat* FindSeat(int16_t number) const;
    void SetHoldStyle(int16_t number, int32_t style, uint8_t raisable);
    void SetSeatPosition(int16_t number, const float* point);
    void SetSeatShowPosition(int16_t number, const float* point, int32_t spacingPixels);
    void SetSeatCards(int16_t number, uint8_t* cardByteList);
    void ShowOutByIndex(int16_t number, const uint8_t* cardIndexList);
    void ShowOutByValue(int16_t number, const uint8_t* cardByteList, bool take);
    void ShowHandCards(int16_t number, const uint8_t* cardByteList, const float* point);
    void PutUp(int16_t number, const uint8_t* cardIndexList, int32_t mode);
    void PutDown(int16_t number, const uint8_t* cardIndexList);
    void ClearSeatHand(int16_t number);
    void ClearSeatShown(int16_t number);
    void Clear();
    // Hand indexes of the pickable cards inside the screen rectangle a-b, distinct, at most
    // `capacity` of them written after the count byte of `out`; the number found.
    int32_t GetCardsInRect(const int32_t* a, const int32_t* b, uint8_t* out, int32_t capacity);
    // The sound's number (never 0), whether or not it could start.
    int32_t PlayGameSound(int16_t number, const std::string& path, bool loop);
    void Update();

    void BeginDeal(int16_t perSeat, int16_t deck, uint32_t durationMs);
    void ShowFinal(uint8_t* cardByteList);
    void ClearFinal();

    // Whether the dealer's figure (the sprite its entity draws) lets the deal start: a 3D figure
    // once its action has played out; a 2D look, no figure, or a 3D figure that cannot be made
    // at once.
    static bool DealerFigureFinished(const SpriteBase* figure);

    // Screen pixels to 4-pixel units and units to the world point of their block centre.
    void ScreenToUnits(float px, float py, float& ux, float& uy) const;
    static Vector3 UnitsToWorld(float ux, float uy);
    // The camera's pixel distance (nodes of seats and cards lie at minus this depth).
    float Depth() const;
    void DeviceSize(float& width, float& height) const;
    Vector3 CameraPosition() const;
    uint32_t Now() const;

    // Next card id of a seat: the counter first goes up by one.
    int32_t NextCardId(int16_t seat);
    int16_t NextDrawBias() { return ++drawCounter; }

    int32_t deskType = 0;
    uint16_t cardCounter = 0;
    int16_t drawCounter = 0;
    int32_t status = IDLE;
    uint32_t dealDuration = 0, dealStart = 0, lastDealTime = 0, dealInterval = 0;
    int16_t perSeatLeft = 0, deckLeft = 0, bottomCount = 0;
    Player* dealer = nullptr;
    int32_t dealerId = kDealerId;
    bool bottomCleared = false;
    uint32_t soundCounter = 0;

    CardSeat* GetShowSeat() const { return showSeat_.get(); }
    CardSeat* GetPileSeat() const { return pileSeat_.get(); }
    const std::map<int16_t, std::unique_ptr<CardSeat>>& GetSeats() const { return seats_; }

private:
    void UpdateDeal();
    void EndDeal();
    bool DealerFinished() const;
    void StartDealer();
    template <class F>
    void ForEachSeat(F&& f) {
        for (auto& [n, seat] : seats_) f(*seat);
    }

    std::unique_ptr<CardSeat> showSeat_;
    std::map<int16_t, std::unique_ptr<CardSeat>> seats_;
    std::unique_ptr<CardSeat> pileSeat_;
};

}  // namespace quillon
