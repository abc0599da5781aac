/*
 * Runs a card table: numbered seats, a separate show seat for the bottom cards and a pile seat,
 * and a deal driven by `status`. BeginDeal works out the counts and starts the dealer's figure;
 * repeated calls of Update wait for its action, then hand out cards in timed steps until EndDeal
 * reveals the hands. The seats must exist before BeginDeal, because their number enters the
 * counts. ShowFinal can cut the deal short from any status, and Clear brings the table back to
 * IDLE. Calls for an unknown seat do nothing.
 */
#include "engine/world/CardDesk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/scene/BoundingBox.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/effects/GameSoundGroup.h"
#include "engine/effects/SoundKey.h"
#include "engine/effects/SoundManager.h"
#include "engine/scene3d/CardPileFigure.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"

namespace quillon {

namespace {

// The desk constructed last; a destructor resets it only if it still names that desk.
CardDesk* g_desk = nullptr;

Camera* MainCamera() {
    SceneManager* scene = SceneManager::Instance();
    return scene ? scene->GetCamera() : nullptr;
}

// Strict overlap in x and y; a null box never meets, an infinite one always does.
bool MeetsInPlane(const BoundingBox& a, const BoundingBox& b) {
    if (a.IsNull() || b.IsNull()) return false;
    if (a.IsInfinite() || b.IsInfinite()) return true;
    const Vector3 &amin = a.GetMinimum(), &amax = a.GetMaximum(), &bmin = b.GetMinimum(), &bmax = b.GetMaximum();
    return amin.x < bmax.x && amax.x > bmin.x && amin.y < bmax.y && amax.y > bmin.y;
}

}  // namespace

CardDesk::CardDesk() { g_desk = this; }

CardDesk::~CardDesk() {
    // The seats were built with a reference to this desk, so they go while it is still whole.
    seats_.clear();
    showSeat_.reset();
    pileSeat_.reset();
    if (g_desk == this) g_desk = nullptr;
}

CardDesk* CardDesk::Instance() { return g_desk; }

// ---- conversions and clocks

Vector3 CardDesk::CameraPosition() const {
    Camera* camera = MainCamera();
    return camera ? camera->GetPosition() : Vector3::ZERO;
}

float CardDesk::Depth() const {
    Camera* camera = MainCamera();
    return camera ? camera->GetCameraDistance() : 0.0f;
}

void CardDesk::DeviceSize(float& width, float& height) const {
    width = height = 0;
    if (RenderDevice* device = RenderDevice::Instance()) device->GetDeviceSize(width, height);
}

void CardDesk::ScreenToUnits(float px, float py, float& ux, float& uy) const {
    const Vector3 c = CameraPosition();
    float w = 0, h = 0;
    DeviceSize(w, h);
    // The screen centre is the camera's point and a unit is 4 world units wide. On an 800 pixel
    // wide device with the camera at x = 100, pixel 410 is world 110, and 110 * 0.25 = 27.5 gives
    // unit 27. The factor for y is negative because world y points up and rows count downwards.
    ux = std::floor(std::floor(px - w / 2 + c.x) * 0.25f);
    uy = std::floor(std::floor(h / 2 - py + c.y) * -0.25f);
}

// Gives the centre of the unit, not its corner: (27, 3) becomes (110, -14).
Vector3 CardDesk::UnitsToWorld(float ux, float uy) { return Vector3(ux * 4 + 2, -(uy * 4 + 2), 0); }

uint32_t CardDesk::Now() const {
    return EngineTimeMs();
}

int32_t CardDesk::NextCardId(int16_t seat) {
    ++cardCounter;
    // The seat's low four bits sit above a 12-bit counter: seat 2 with counter 5 gives 8192 + 5 =
    // 8197. An id comes round again after 4096 calls for the same seat.
    return ((seat & 15) << 12) | (cardCounter & 0xFFF);
}

// ---- seats

void CardDesk::SetShowPosition(const float* point) {
    if (!point) return;
    if (!showSeat_) {
        // Made on first use and kept out of seats_, so it adds nothing to the number of cards a
        // deal step hands out.
        showSeat_ = std::make_unique<CardSeat>(*this, kShowSeat);
        showSeat_->holdStyle = CardSeat::HOLD_FACE;
        showSeat_->raisable = 0;
    }
    showSeat_->handPos[0] = point[0];
    showSeat_->handPos[1] = point[1];
}

CardSeat* CardDesk::CreateSeat(int16_t number) {
    auto it = seats_.find(number);
    // Asking for a number twice returns the same seat, with its state untouched.
    if (it != seats_.end()) return it->second.get();
    return seats_.emplace(number, std::make_unique<CardSeat>(*this, number)).first->second.get();
}

CardSeat* CardDesk::FindSeat(int16_t number) const {
    auto it = seats_.find(number);
    return it == seats_.end() ? nullptr : it->second.get();
}

void CardDesk::SetHoldStyle(int16_t number, int32_t style, uint8_t raisable) {
    if (CardSeat* seat = FindSeat(number)) {
        seat->holdStyle = style;
        seat->raisable = raisable;
    }
}

void CardDesk::SetSeatPosition(int16_t number, const float* point) {
    CardSeat* seat = FindSeat(number);
    if (!seat || !point) return;
    seat->handPos[0] = point[0];
    seat->handPos[1] = point[1];
}

void CardDesk::SetSeatShowPosition(int16_t number, const float* point, int32_t spacingPixels) {
    CardSeat* seat = FindSeat(number);
    if (!seat || !point) return;
    seat->showPos[0] = point[0];
    seat->showPos[1] = point[1];
    // Pixels become whole units, rounded down: 18 pixels give floor(4.5) = 4.
    seat->spacing = static_cast<int32_t>(std::floor(static_cast<float>(spacingPixels) * 0.25f));
}

void CardDesk::SetSeatCards(int16_t number, uint8_t* list) {
    if (CardSeat* seat = FindSeat(number)) seat->SetCards(list);
}

void CardDesk::ShowOutByIndex(int16_t number, const uint8_t* list) {
    // The first cards played after a deal take the bottom cards off the show seat; the flag keeps
    // later plays from clearing it again. This happens even when the seat number is unknown.
    if (!bottomCleared) ClearFinal();
    if (CardSeat* seat = FindSeat(number)) seat->ShowOutByIndex(list);
}

void CardDesk::ShowOutByValue(int16_t number, const uint8_t* list, bool take) {
    if (!bottomCleared) ClearFinal();
    if (CardSeat* seat = FindSeat(number)) seat->ShowOutByValue(list, take);
}

void CardDesk::ShowHandCards(int16_t number, const uint8_t* list, const float* point) {
    if (CardSeat* seat = FindSeat(number)) seat->ShowHandCards(list, point);
}

void CardDesk::PutUp(int16_t number, const uint8_t* list, int32_t mode) {
    if (CardSeat* seat = FindSeat(number)) seat->PutUp(list, mode);
}

void CardDesk::PutDown(int16_t number, const uint8_t* list) {
    if (CardSeat* seat = FindSeat(number)) seat->PutDown(list);
}

void CardDesk::ClearSeatHand(int16_t number) {
    if (CardSeat* seat = FindSeat(number)) seat->ClearHand();
}

void CardDesk::ClearSeatShown(int16_t number) {
    if (CardSeat* seat = FindSeat(number)) seat->ClearShown();
}

// The seat objects stay for the next deal; what goes is their cards, the counters and all players
// of the manager, not just those of this desk.
void CardDesk::Clear() {
    auto clearSeat = [](CardSeat& seat) {
        seat.ClearHand();
        seat.ClearShown();
        seat.revealed = false;
    };
    ForEachSeat(clearSeat);
    if (showSeat_) clearSeat(*showSeat_);
    if (pileSeat_) clearSeat(*pileSeat_);
    cardCounter = 0;
    drawCounter = 0;
    status = IDLE;
    // Dropped along with the players, as the pointer would otherwise outlive the dealer it names.
    dealer = nullptr;
    if (PlayerManager* players = PlayerManager::Instance()) players->DeleteAllPlayer();
}

// ---- hit test and sound

int32_t CardDesk::GetCardsInRect(const int32_t* a, const int32_t* b, uint8_t* out, int32_t capacity) {
    // The result is a count in out[0] with the indices from out[1] on, so `out` needs room for
    // capacity + 1 bytes.
    if (!a || !b || !out) return 0;
    SceneManager* scene = SceneManager::Instance();
    PlayerManager* players = PlayerManager::Instance();
    if (!scene || !players) return 0;
    if (Camera* camera = MainCamera()) camera->UpdateView();
    const Vector3 c = CameraPosition();
    float w = 0, h = 0;
    DeviceSize(w, h);
    const float ax = std::floor(static_cast<float>(a[0]) - w / 2 + c.x), ay = std::floor(h / 2 - static_cast<float>(a[1]) + c.y);
    const float bx = std::floor(static_cast<float>(b[0]) - w / 2 + c.x), by = std::floor(h / 2 - static_cast<float>(b[1]) + c.y);
    // The two corners may come in any order; minimum and maximum sort them after y has been
    // flipped.
    const BoundingBox selection(Vector3(std::min(ax, bx), std::min(ay, by), -1000.0f),
                                Vector3(std::max(ax, bx), std::max(ay, by), 0.0f));
    std::vector<uint32_t> ids;
    scene->QueryObjectsInBox(selection, ids);
    int32_t found = 0;
    for (uint32_t id : ids) {
        if (found >= capacity) break;
        Player* card = players->FindPlayer(static_cast<int32_t>(id));
        if (!card || !MeetsInPlane(card->GetWorldBox(), selection)) continue;
        const uint8_t index = static_cast<uint8_t>(card->tag.index & 0xFF);
        // Duplicates are judged by the stored byte, so tag indices 1 and 257 make one entry.
        if (std::find(out + 1, out + 1 + found, index) != out + 1 + found) continue;
        out[1 + found++] = index;
    }
    // Without any hit from the query out[0] keeps its old value; the return value gives the count
    // in either case.
    if (!ids.empty()) out[0] = static_cast<uint8_t>(found);
    return found;
}

int32_t CardDesk::PlayGameSound(int16_t number, const std::string& path, bool loop) {
    // 1, 2, ... and back to 1 at the largest value: never 0.
    if (soundCounter == std::numeric_limits<uint32_t>::max()) soundCounter = 0;
    const uint32_t n = ++soundCounter;
    // An unknown seat makes the sound come from the camera's position.
    Vector3 at = CameraPosition();
    if (CardSeat* seat = FindSeat(number)) at = UnitsToWorld(seat->handUnits[0], seat->handUnits[1]);
    SoundManager* sound = SoundManager::Instance();
    // The number is used up and returned even if no sound can be played.
    if (sound && sound->IsAvailable() && sound->Game() && sound->Game()->IsEnabled())
        sound->PlayGameSound(path, DeskSoundKey(n), at.x, at.y, loop, true);
    return static_cast<int32_t>(n);
}

// ---- the deal

void CardDesk::BeginDeal(int16_t perSeat, int16_t deck, uint32_t durationMs) {
    // perSeat divides the dealing time below, so it must be positive. A table that has dealt takes
    // no new deal until status is IDLE again, as Clear sets it.
    if (perSeat <= 0 || status != IDLE) return;
    status = DEAL_ASKED;
    if (!pileSeat_) pileSeat_ = std::make_unique<CardSeat>(*this, kPileSeat);
    dealDuration = durationMs;
    perSeatLeft = perSeat;
    lastDealTime = 0;
    pileSeat_->holdStyle = CardSeat::HOLD_NONE;
    pileSeat_->raisable = 0;
    pileSeat_->handPos[0] = kPileScreenX;
    pileSeat_->handPos[1] = kPileScreenY;
    // For example, a deck of 54 with 3 seats and 17 cards each leaves 54 - 51 = 3 bottom cards.
    deckLeft = deck;
    // A deck too short for every seat leaves no bottom cards (never a negative count).
    bottomCount = static_cast<int16_t>(std::max(0, deck - static_cast<int32_t>(seats_.size()) * perSeat));
    // The tail is taken off before the time is split: 9000 ms with a 500 ms tail and 17 cards
    // gives 8500 / 17 = 500 ms a step.
    dealInterval = (durationMs - kDealTail) / static_cast<uint32_t>(perSeat);
    StartDealer();
}

void CardDesk::StartDealer() {
    status = DEALER_RUNNING;
    bottomCleared = false;
    // Null means there is nobody to wait for: if any step below fails, the next Update goes
    // straight on to dealing.
    dealer = nullptr;
    PlayerManager* players = PlayerManager::Instance();
    if (!players || !players->BeginAddPlayer(dealerId, false)) return;
    // The record is filled between BeginAddPlayer and EndAddPlayer, which makes the player from
    // it.
    PlayerCreateRecord& r = players->GetRecord();
    r.bodyParts[3] = kDealerBody;
    PlayerOperation& op = r.operation;
    op.timed = 0;
    op.actionKind = kDealerAction;
    op.direction = 1;
    // Start and end are the same point, so the dealer stays at the camera's position while its
    // action runs.
    op.from = op.to = CameraPosition();
    op.start = Now();
    op.speed = CardSeat::kCardSpeed;
    op.value = 1;
    if (!players->EndAddPlayer()) return;
    dealer = players->FindPlayer(dealerId);
    if (dealer && dealer->GetEntity()) dealer->GetEntity()->SetQueryFlags(2);
}

bool CardDesk::DealerFigureFinished(const SpriteBase* sprite) {
    // A null sprite also fails the cast, so a dealer showing no figure counts as finished.
    const auto* figure = dynamic_cast<const CharSprite3D*>(sprite);
    // A 2D look plays no action the deal could wait for.
    if (!figure) return true;
    // A figure that cannot be made (its composition failed, or nothing is being made) would never
    // report its action's end: the deal goes on instead of waiting for ever.
    const int32_t pending = figure->Pending().state;
    const bool making = pending == PartSet::REQUESTED || pending == PartSet::LOADING || pending == PartSet::LOADED;
    if (figure->Current().state != PartSet::BUILT && !making) return true;
    return figure->IsActionFinished();
}

// The dealer's action runs on its 3D figure (the one its look shows). A dealer that could not be
// made has nothing to wait for.
bool CardDesk::DealerFinished() const { return !dealer || DealerFigureFinished(dealer->ShownFigure()); }

void CardDesk::Update() {
    if (status == DEALER_RUNNING && DealerFinished()) {
        if (PlayerManager* players = PlayerManager::Instance()) {
            if (dealer) players->DeletePlayer(dealerId, 0);
        }
        dealer = nullptr;
        // The clock starts after the dealer's action, so that action uses up none of dealDuration.
        dealStart = Now();
        status = DEALING;
        if (pileSeat_ && deckLeft > 0) {
            pileSeat_->PrepareDeal(deckLeft);
            ForEachSeat([](CardSeat& seat) { seat.PrepareDeal(1); });
        }
    } else if (status == DEALING) {
        UpdateDeal();
    }
    // Runs in every status, so sounds follow the camera outside a deal too.
    if (SoundManager* sound = SoundManager::Instance()) {
        const Vector3 c = CameraPosition();
        sound->Update(c.x, c.y);
    }
}

void CardDesk::UpdateDeal() {
    const uint32_t now = Now();
    // Two ends: the whole time is up, or the tail has passed since the last card. The unsigned
    // differences stay right when the clock wraps: 5 - 4294967290 is 11.
    if (now - dealStart >= dealDuration || (perSeatLeft <= 0 && now - lastDealTime >= kDealTail)) {
        EndDeal();
        return;
    }
    int16_t step = 0;
    // The last step's time counts only for steps that deal cards, so the deal ends 500 ms after
    // the last card left the pile.
    if (perSeatLeft >= 1 && now - lastDealTime >= dealInterval) {
        // lastDealTime begins at 0, so the first step comes at once when the clock is already past
        // one interval. A late call still deals one step and the next interval counts from now;
        // missed steps are not made up.
        lastDealTime = now;
        step = 1;
        deckLeft = static_cast<int16_t>(deckLeft - static_cast<int16_t>(seats_.size()) * step);
        perSeatLeft = static_cast<int16_t>(perSeatLeft - step);
    }
    const int32_t leaving = static_cast<int32_t>(seats_.size()) * step;
    if (leaving != 0 && pileSeat_) {
        // Held at zero because a short deck may not cover a card for every seat.
        pileSeat_->dealCount = static_cast<int16_t>(std::max(0, pileSeat_->dealCount - leaving));
        pileSeat_->GetFigure()->SetCardCount(static_cast<uint32_t>(pileSeat_->dealCount));
    }
    ForEachSeat([&](CardSeat& seat) {
        if (step != 0) {
            seat.dealCount = static_cast<int16_t>(seat.dealCount + step);
            seat.GetFigure()->SetCardCount(static_cast<uint32_t>(std::max<int16_t>(seat.dealCount, 0)));
            seat.GetFigure()->EnsureLoaded();
        }
        // Flights move on at each call, also between steps when no new card is dealt.
        seat.GetFigure()->AdvanceFlight();
    });
}

void CardDesk::EndDeal() {
    // Set before ShowFinal is called, so that it skips the reveal meant for a deal cut short.
    status = DEALT;
    if (showSeat_) showSeat_->Reveal();
    if (pileSeat_) {
        pileSeat_->Reveal();
        pileSeat_->ClearHand();
    }
    if (bottomCount > 0) {
        // One count byte, then two bytes a card with the look in the second: 3 cards take 7 bytes,
        // with the looks at 2, 4 and 6.
        std::vector<uint8_t> list(1 + 2 * static_cast<std::size_t>(bottomCount), 0);
        // The count has to fit one byte, so at most 255 cards are listed.
        list[0] = static_cast<uint8_t>(std::min<int16_t>(bottomCount, 255));
        for (int16_t i = 0; i < bottomCount && i < 255; ++i) list[2 + 2 * i] = static_cast<uint8_t>(kBackLook);
        ShowFinal(list.data());
    }
    ForEachSeat([](CardSeat& seat) { seat.Reveal(); });
}

void CardDesk::ShowFinal(uint8_t* list) {
    // Reached in mid-deal, this finishes the deal: with DEALT set, Update hands out no more cards.
    if (status != DEALT) {
        status = DEALT;
        if (showSeat_) showSeat_->Reveal();
        ForEachSeat([](CardSeat& seat) { seat.Reveal(); });
    }
    if (pileSeat_) {
        pileSeat_->Reveal();
        pileSeat_->ClearHand();
    }
    // A null list stops after the reveal and leaves the show seat's cards alone.
    if (list && showSeat_) {
        // Removes the face-down cards EndDeal may have laid here before the real ones are set.
        showSeat_->ClearHand();
        showSeat_->holdStyle = CardSeat::HOLD_FACE_WIDE;
        showSeat_->SetCards(list);
        // The wide style is wanted just while SetCards runs; later calls find the usual one again.
        showSeat_->holdStyle = CardSeat::HOLD_FACE;
    }
}

void CardDesk::ClearFinal() {
    if (bottomCleared) return;
    bottomCleared = true;
    if (showSeat_) showSeat_->ClearHand();
}

}  // namespace quillon
