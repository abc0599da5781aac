/*
 * Shows a player's cards as one figure, either stacked, fanned out or flying in from a pile.
 * Compose calls go to each card and are also remembered, so that a card added later can be built
 * to match. SetCardCount moves cards between the shown and the spare list, Layout places them for
 * the stack and fan modes, and in the receiving mode AdvanceFlight moves them instead. The flying
 * list only borrows its pointers from the card list, so a card must leave it before it leaves the
 * pile.
 */
#include "engine/scene3d/CardPileFigure.h"

#include <algorithm>

#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/SpritePictureSource.h"

namespace quillon {

CardPileFigure::CardPileFigure(CardMaker maker) : CharSprite3D("player", nullptr, 0), maker_(std::move(maker)) {}

CardPileFigure::~CardPileFigure() {
    // The cards go before the figure's own parts.
    flying_.clear();
    cards_.clear();
    spare_.clear();
    if (SceneManager* scene = SceneManager::Instance()) {
        if (inRenderGroup_) scene->RemoveFromRenderGroup(this);
        inRenderGroup_ = 0;
    }
}

std::unique_ptr<PileCardSprite> CardPileFigure::MakeCard() {
    std::unique_ptr<PileCardSprite> card = maker_ ? maker_() : std::make_unique<PileCardSprite>();
    // A card that cannot be made still counts: its slot stays empty.
    if (card) {
        card->SetNotifyEntity(ownerEntity_);
        card->Initialise();
    }
    // The result may be null, and a null card keeps its place in the list, so loops over the cards
    // have to test each one.
    return card;
}

void CardPileFigure::OnNotify(const NotificationMessage&, uint32_t) {
    pending_.state = PartSet::LOADED;
    if (ownerEntity_)
        if (SceneNode* node = ownerEntity_->GetParentSceneNode()) node->NeedUpdate(false);
}

bool CardPileFigure::EnsureLoaded() {
    bool all = true;
    // The loop goes on after a card that isn't ready, so one call asks every card to load.
    for (auto& card : cards_)
        if (card && !card->EnsureLoaded()) all = false;
    return all;
}

float CardPileFigure::LayerDepth() const {
    SceneManager* scene = SceneManager::Instance();
    return scene ? scene->GetCameraDistance() : 0.0f;
}

void CardPileFigure::SetScreenPosition(float x, float y) { transform_.SetPosition(Vector3(x, y, -LayerDepth())); }

void CardPileFigure::Rotate(const Vector3& axis, float degrees) {
    // FromAngleAxis gets radians: 90 degrees becomes about 1.571.
    transform_.SetOrientation(Quaternion::FromAngleAxis(degrees * 3.14159265358979f / 180.0f, axis));
}

// The seat's scene node decides the place when there is one; otherwise the pile stays where its
// own transform is.
Vector3 CardPileFigure::TargetPoint() const {
    if (ownerEntity_)
        if (SceneNode* node = ownerEntity_->GetParentSceneNode()) return node->GetDerivedPosition();
    return transform_.GetPosition();
}

void CardPileFigure::Render() {
    const Vector3 at = TargetPoint();
    transform_.SetPosition(Vector3(at.x, at.y, -LayerDepth()));
    // Side 1 draws from the last card to the first, matching Layout, which counts its tilt from
    // the last card on that side.
    if (side == 1) {
        for (auto it = cards_.rbegin(); it != cards_.rend(); ++it)
            if (*it) (*it)->Render();
    } else {
        for (auto& card : cards_)
            if (card) card->Render();
    }
}

void CardPileFigure::BeginCompose(uint8_t composeMode) {
    for (auto& card : cards_)
        if (card) card->BeginCompose(composeMode);
}

void CardPileFigure::AddPart(int32_t id, int32_t partNumber, uint8_t type, uint8_t direct, int32_t extra) {
    for (auto& card : cards_)
        if (card) card->AddPart(id, partNumber, type, direct, extra);
    // Only the latest part is remembered, so ComposeNew gives a new card that one part.
    storedPart_ = StoredPart{id, static_cast<uint8_t>(partNumber), type, direct, extra};
}

void CardPileFigure::SetActionParams(const ActionParams& params) {
    for (auto& card : cards_)
        if (card) card->SetActionParams(params);
    actionParams_ = params;
}

void CardPileFigure::Assemble(int32_t action, int32_t direction) {
    for (auto& card : cards_)
        if (card) card->Assemble(action, direction);
    // The cards are assembled before they are laid out. The box then spans 50 by 100 pixels,
    // converted to scene units, whatever the number of cards.
    Layout(count_, kFanStepDegrees);
    const float ux = SceneManager::UnitsPerPixelX(), uy = SceneManager::UnitsPerPixelY();
    localBox_ = BoundingBox(Vector3(-25 * ux, 0, -0.5f), Vector3(25 * ux, 100 * uy, 0.5f));
    localBox2_ = localBox_;
    // The boxes changed: the scene files the seat's node again.
    if (ownerEntity_)
        if (SceneNode* node = ownerEntity_->GetParentSceneNode()) node->NeedUpdate(false);
    assembleAction_ = action;
    assembleDirection_ = direction;
}

void CardPileFigure::Reset() {
    for (auto& card : cards_)
        if (card) card->Reset();
    for (auto& card : spare_)
        if (card) card->Reset();
    cards_.clear();
    spare_.clear();
    // The borrowed pointers are dropped together with the cards they pointed to, before anything
    // can use them.
    flying_.clear();
    count_ = 0;
    storedPart_ = StoredPart{};
    pilePoint = Vector3::ZERO;
    landed = 0;
    mode = FAN;
    assembleAction_ = 3;
    assembleDirection_ = 1;
}

// Repeats on one card the calls the others have already had, in the same order: begin, part,
// assemble, action parameters.
void CardPileFigure::ComposeNew(PileCardSprite& card) {
    card.BeginCompose(0);
    card.AddPart(storedPart_.id, storedPart_.partNumber, storedPart_.type, storedPart_.direct, storedPart_.extra);
    card.Assemble(assembleAction_, assembleDirection_);
    card.SetActionParams(actionParams_);
}

void CardPileFigure::SetCardCount(uint32_t n) {
    const uint32_t c = count_;
    std::vector<PileCardSprite*> added;
    if (c > 0 && n < c) {
        // Cards leave from the front and are kept as spares. Going from 5 to 3 sets the first two
        // aside; going on to 6 brings those two back at the end and makes one new card.
        const std::size_t leaving = std::min<std::size_t>(c - n, cards_.size());
        for (std::size_t i = 0; i < leaving; ++i) {
            PileCardSprite* card = cards_[i].get();
            // A card that leaves in mid-flight must not be moved by AdvanceFlight any more.
            flying_.erase(std::remove(flying_.begin(), flying_.end(), card), flying_.end());
            spare_.push_back(std::move(cards_[i]));
        }
        cards_.erase(cards_.begin(), cards_.begin() + static_cast<std::ptrdiff_t>(leaving));
        count_ = n;
        Layout(n, kFanStepDegrees);
    } else if (c > 0 && n == c) {
        Layout(n, kFanStepDegrees);
    } else if (c > 0) {
        while (!spare_.empty() && count_ < n) {
            added.push_back(spare_.front().get());
            cards_.push_back(std::move(spare_.front()));
            spare_.pop_front();
            ++count_;
        }
        while (count_ < n) {
            std::unique_ptr<PileCardSprite> card = MakeCard();
            if (card) {
                ComposeNew(*card);
                added.push_back(card.get());
            }
            cards_.push_back(std::move(card));
            ++count_;
        }
        Layout(n, kFanStepDegrees);
    } else {
        // From an empty pile the cards are only made. They get their part and layout from the
        // AddPart and Assemble calls that follow.
        for (uint32_t i = 0; i < n; ++i) {
            std::unique_ptr<PileCardSprite> card = MakeCard();
            if (card) added.push_back(card.get());
            cards_.push_back(std::move(card));
        }
        count_ = n;
    }
    // New cards start at the pile point, free of the pile's transform, so their positions are not
    // relative to the seat. One shared time makes them set off together.
    if (mode == RECEIVING) {
        const uint32_t now = SpriteNowMs();
        for (PileCardSprite* card : added) {
            card->HangUnder(nullptr);
            card->SetScreenPosition(pilePoint.x, pilePoint.y);
            card->flightStart = now;
            card->landed = false;
            flying_.push_back(card);
        }
    }
}

void CardPileFigure::Layout(uint32_t nIn, float stepDegrees) {
    // The number comes from the list itself, so the indexes below stay in range. In the receiving
    // mode neither branch applies, and flying cards are left alone.
    const uint32_t n = static_cast<uint32_t>(cards_.size());
    (void)nIn;
    if (mode == STACK) {
        for (uint32_t i = 0; i < n; ++i) {
            PileCardSprite* card = cards_[i].get();
            if (!card) continue;
            card->SetBaseOrientation(Quaternion::IDENTITY);
            card->SetScale(1.0f);
            // Each card lies 0.5 above the one before, so index 3 is at 1.5.
            card->SetScreenPosition(0, static_cast<float>(i) * 0.5f);
            card->HangUnder(&transform_);
            card->ResetTurn();
        }
    } else if (mode == FAN) {
        for (auto& card : cards_) {
            if (!card) continue;
            card->SetPosition(Vector3::ZERO);
            card->SetBaseOrientation(Quaternion::IDENTITY);
            card->SetScale(1.0f);
            card->HangUnder(&transform_);
            card->ResetTurn();
        }
        auto turn = [&](uint32_t i, float degrees) {
            if (cards_[i]) cards_[i]->Rotate(Vector3::UNIT_Z, degrees);
        };
        const float s = stepDegrees;
        // An even number has no middle card, so the turns start half a step from the centre. With
        // a step of 10, four cards get -15, -5, 5 and 15 degrees, and five cards get -20, -10, 0,
        // 10 and 20.
        if (n % 2 == 0) {
            const uint32_t h = n / 2;
            for (uint32_t j = 0; j < h; ++j) {
                turn(h + j, j * s + s / 2);
                turn(h - 1 - j, -(j * s + s / 2));
            }
        } else if (n > 0) {
            const uint32_t m = (n - 1) / 2;
            for (uint32_t j = 0; j <= m; ++j) {
                turn(m + j, j * s);
                if (j != 0) turn(m - j, -(j * s));
            }
        }
        for (uint32_t k = 0; k < n; ++k) {
            // The tilt grows by 2 degrees a card and stops at 20, reached at k = 10. Side 1 counts
            // from the last card and tilts the other way.
            const float tilt = std::min(2.0f * static_cast<float>(k), 20.0f);
            const uint32_t i = side == 1 ? n - 1 - k : k;
            if (cards_[i]) cards_[i]->Rotate(Vector3::UNIT_Y, side == 1 ? -tilt : tilt);
        }
    }
}

bool CardPileFigure::AdvanceFlight() {
    if (mode != RECEIVING) return true;
    const Vector3 target = TargetPoint();
    const uint32_t now = SpriteNowMs();
    bool done = true;
    for (PileCardSprite* card : flying_) {
        if (card->landed) continue;
        // Unsigned subtraction stays right when the millisecond counter wraps: a start of
        // 0xFFFFFFF0 and a now of 0x10 give 32.
        const uint32_t elapsed = now - card->flightStart;
        if (elapsed >= kFlightMs) {
            // The pile's own landed counter sets the height, so cards come down at 0, 0.5, 1 and
            // so on in landing order. It is raised only after it has been used.
            card->SetScreenPosition(target.x, target.y + static_cast<float>(landed) * 0.5f);
            card->landed = true;
            ++landed;
        } else {
            // f runs from 0 up to just below 1. At half the flight time, a card going from x 100
            // to x 300 is at 200. The target is read anew on each call, so the flight follows a
            // seat that moves.
            const float f = static_cast<float>(elapsed) / static_cast<float>(kFlightMs);
            card->SetScreenPosition(pilePoint.x + f * (target.x - pilePoint.x), pilePoint.y + f * (target.y - pilePoint.y));
            done = false;
        }
    }
    return done;
}

}  // namespace quillon
