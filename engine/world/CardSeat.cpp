/*
 * Turns card lists into card players on the table and moves them between a seat's hand, its played
 * row and its laid-out row. Cards are kept as ids in three lists and looked up again at each use,
 * so a card that no longer exists is skipped. Face styles hold one player per card, while the pile
 * style holds just a count that the face-down figure draws. Positions go from screen pixels to
 * 4-pixel units in RefreshUnits and from units to world points when a card or node is placed. In a
 * deal, PrepareDeal hides the hand, SetCards fills it, and Reveal shows it and lays it out.
 */
#include "engine/world/CardSeat.h"

#include <algorithm>
#include <cmath>

#include "engine/effects/DataFileLoader.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/scene3d/CardPileFigure.h"
#include "engine/world/CardDesk.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"

namespace quillon {

namespace {

constexpr uint32_t kQueryPickable = 8;
// A played card lies on the table for all to see: it is never picked (its tag's index would
// name a hand card of the seat, and the pointer over it would light it as a pick).
constexpr uint32_t kQueryNotPicked = 2;
constexpr uint8_t kRaisedGroup = 12;
constexpr uint8_t kShownGroup = 10;

// With no loader the look goes through unchanged, so a card is still made, with the raw look as
// its part id.
int32_t MapLook(int32_t look) {
    DataFileLoader* loader = DataFileLoader::Instance();
    return static_cast<int32_t>(loader ? loader->MapPartId(16, static_cast<uint32_t>(look), 1)
                                       : static_cast<uint32_t>(look));
}

// Suit 2, value 5 gives 2 * 256 + 5 = 517.
int32_t LookOf(const uint8_t* entry) { return entry[0] * 256 + entry[1]; }

// Null means either no player manager or no such card, so every caller tests the result before
// using it.
Player* Find(int32_t id) {
    PlayerManager* players = PlayerManager::Instance();
    return players ? players->FindPlayer(id) : nullptr;
}

// A hand card is drawn and picked on its hand's line wherever it stands, raised or not: the
// cards keep their hand order (each over the one before it) and the pick under the pointer
// stays on the card that shows there.
void PinToHandLine(Player* card, float unitY) {
    // Only the y of the world point is used, so the x of 0 passed here has no effect.
    if (SpriteEntity* e = card->GetEntity()) e->SetRenderRow(CardDesk::UnitsToWorld(0, unitY).y);
}

void Delete(int32_t id) {
    if (PlayerManager* players = PlayerManager::Instance()) players->DeletePlayer(id, 0);
}

}  // namespace

// The show anchor starts at the camera, in units: a camera at (400, -300) gives (100, 75), with y
// negated because units grow downward and world y grows upward. The node is made only if the
// player root and the scene exist and the name is still free. Otherwise node_ stays null and the
// figure is attached to nothing, which is why PlaceNode and the destructor test it.
CardSeat::CardSeat(CardDesk& desk, int16_t seatNumber) : number(seatNumber), desk_(desk) {
    name = "Player_Seat_" + std::to_string(seatNumber);
    const Vector3 camera = desk_.CameraPosition();
    showUnits[0] = std::floor(camera.x * 0.25f);
    showUnits[1] = std::floor(camera.y * -0.25f);
    figure_ = std::make_unique<CardPileFigure>();
    figure_->Initialise();
    entity_ = std::make_unique<SpriteEntity>(name, figure_.get());
    entity_->SetRenderGroup(12);
    entity_->SetPickId({0, 0});
    PlayerManager* players = PlayerManager::Instance();
    SceneNode* root = players ? players->GetPlayerRoot() : nullptr;
    SceneManager* scene = SceneManager::Instance();
    if (root && scene && !scene->GetSceneNode(name)) {
        node_ = root->CreateChildSceneNode(name, Vector3(0, 0, -desk_.Depth()));
        if (node_) node_->AttachObject(entity_.get());
    }
}

CardSeat::~CardSeat() {
    for (int32_t id : hand) Delete(id);
    for (int32_t id : shown) Delete(id);
    // The node holds a plain pointer to the entity, which this seat owns, so the entity is
    // detached while both still exist.
    if (node_) {
        node_->DetachObject(entity_.get());
        if (SceneManager* scene = SceneManager::Instance()) scene->DestroySceneNode(name);
        node_ = nullptr;
    }
    // The figure's cards name the entity as the one to tell of their pictures: they go first.
    figure_.reset();
    entity_.reset();
}

void CardSeat::RefreshUnits() {
    // The old line is kept before the conversion overwrites it, so the row of each hand card is
    // set again only when the line really moved.
    const float line = handUnits[1];
    desk_.ScreenToUnits(handPos[0], handPos[1], handUnits[0], handUnits[1]);
    desk_.ScreenToUnits(showPos[0], showPos[1], showUnits[0], showUnits[1]);
    // A hand line that moved (a new device size) moves the row the hand's cards are drawn on.
    if (handUnits[1] != line)
        for (int32_t id : hand)
            if (Player* card = Find(id)) PinToHandLine(card, handUnits[1]);
}

void CardSeat::PlaceNode() {
    if (!node_) return;
    Vector3 at = CardDesk::UnitsToWorld(handUnits[0], handUnits[1]);
    at.z = -desk_.Depth();
    node_->SetPosition(at);
}

// Fills the manager's shared record between BeginAddPlayer and EndAddPlayer, then looks the new
// card up by id. Returns null if either call refuses or the card can't be found. The callers have
// already used up the id by then.
Player* CardSeat::MakeCard(int32_t id, int32_t look, int32_t index, int32_t actionKind, float unitX, float unitY) {
    PlayerManager* players = PlayerManager::Instance();
    if (!players || !players->BeginAddPlayer(id, false)) return nullptr;
    PlayerCreateRecord& r = players->GetRecord();
    // The body part takes the mapped look, while the tag below keeps the plain suit and value
    // number.
    r.bodyParts[3] = MapLook(look);
    r.tag = PlayerTag{16, id, look, index};
    PlayerOperation& op = r.operation;
    op.timed = 0;
    op.direction = 1;
    // Start and target are the same point, so a new card stands still until MoveCard or SendCard
    // gives it a step.
    op.from = op.to = CardDesk::UnitsToWorld(unitX, unitY);
    op.start = desk_.Now();
    op.speed = kCardSpeed;
    op.value = 0;
    op.actionKind = actionKind;
    if (!players->EndAddPlayer()) return nullptr;
    Player* card = players->FindPlayer(id);
    if (card) card->moveSpeed = kCardSpeed;
    return card;
}

// The start is the card's current position, so a card caught in the middle of a step goes on from
// where it is. SendCard instead takes its start from the caller and queues the step through
// AddOperation.
void CardSeat::MoveCard(Player* card, float unitX, float unitY) {
    PlayerOperation op;
    op.timed = 0;
    op.code = 201;
    op.actionKind = 2;
    op.direction = 1;
    op.from = card->currentPos;
    op.to = CardDesk::UnitsToWorld(unitX, unitY);
    op.start = desk_.Now();
    op.speed = card->moveSpeed;
    op.value = 1;
    card->ExecuteOperation(op, 0);
}

void CardSeat::SendCard(Player* card, float fromX, float fromY, float toX, float toY, float speed) {
    PlayerOperation op;
    op.timed = 0;
    op.code = 202;
    op.actionKind = 3;
    op.direction = 1;
    op.from = CardDesk::UnitsToWorld(fromX, fromY);
    op.to = CardDesk::UnitsToWorld(toX, toY);
    op.start = desk_.Now();
    op.speed = speed;
    op.value = 0;
    card->AddOperation(op);
}

void CardSeat::ComposeFaceDown(uint32_t n) {
    figure_->SetCardCount(n);
    figure_->BeginCompose(0);
    figure_->AddPart(MapLook(CardDesk::kBackLook), 0, 3, 1, 0);
    figure_->Assemble(3, 1);
    figure_->EnsureLoaded();
}

// For face styles the list is also an output: each suit and value pair is overwritten with the low
// 16 bits of the new card's id. A pile seat leaves the list alone and stores only the count, and
// if it isn't revealed yet, Reveal composes the figure from that count later.
void CardSeat::SetCards(uint8_t* list) {
    if (list) {
        // A new hand replaces the cards laid face up at the round's end, a pile's too.
        ClearLaid();
        RefreshUnits();
        const int32_t n = list[0];
        cardCount = static_cast<int16_t>(n);
        if (holdStyle == HOLD_PILE) {
            if (revealed) {
                ComposeFaceDown(static_cast<uint32_t>(n));
                OrientFigure();
            }
        } else if (holdStyle == HOLD_FACE || holdStyle == HOLD_FACE_WIDE) {
            ClearHand();
            for (int32_t i = 0; i < n; ++i) {
                uint8_t* entry = list + 1 + 2 * i;
                const int32_t id = desk_.NextCardId(number);
                Player* card = MakeCard(id, LookOf(entry), i, 3, handUnits[0], handUnits[1]);
                // Low byte first: id 0x1234 is stored as 0x34, 0x12. This must come after MakeCard
                // has read the look from the same two bytes.
                entry[0] = static_cast<uint8_t>(id & 0xFF);
                entry[1] = static_cast<uint8_t>((id >> 8) & 0xFF);
                const int16_t bias = desk_.NextDrawBias();
                // The id and the draw bias are spent even when no card was made, and cardCount
                // still includes it. The hand can thus be shorter than cardCount, so methods that
                // take hand indexes check against both.
                if (!card) continue;
                if (SpriteEntity* e = card->GetEntity()) e->SetRenderOrderBias(bias);
                PinToHandLine(card, handUnits[1]);
                if (raisable) {
                    card->SetMoveLayer(kRaisedGroup);
                    // The pick box: the card's box, all but the last narrowed to 18 pixels.
                    const PlayerAnchors& a = card->defaultAnchors;
                    // The anchor bounds have y growing downward, so their y values are negated and
                    // swapped: bounds (-10, -40, 10, 0) become a box from (-10, 0) to (10, 40).
                    BoundingBox box = a.boundsPresent
                                          ? BoundingBox(Vector3(a.bounds[0], -a.bounds[3], 0),
                                                        Vector3(a.bounds[2], -a.bounds[1], 0))
                                          : card->GetLookBox();
                    // Neighbours in the narrow face style stand 6 units, or 24 pixels, apart, so
                    // an 18-pixel box stays on the strip of the card that the next one leaves
                    // uncovered. Nothing covers the last card, so it keeps its full width.
                    if (box.IsFinite() && i != n - 1) {
                        Vector3 hi = box.GetMaximum();
                        hi.x = box.GetMinimum().x + 18.0f;
                        box.SetExtents(box.GetMinimum(), hi);
                    }
                    card->SetLookBox(box);
                } else if (SpriteEntity* e = card->GetEntity()) {
                    e->SetQueryFlags(kQueryNotPicked);
                }
                hand.push_back(id);
                if (!revealed) card->SetVisible(false);
            }
        }
    }
    if (revealed) LayoutHand();
}

// Cards are centred on the hand anchor by whole steps. With a step of 6, five cards stand at -12,
// -6, 0, 6 and 12 from it, but four stand at -12, -6, 0 and 6, since the halved count is an
// integer.
void CardSeat::LayoutHand() {
    if (holdStyle == HOLD_FACE || holdStyle == HOLD_FACE_WIDE) {
        const int32_t step = holdStyle == HOLD_FACE ? kFaceStep : kWideStep;
        float x = handUnits[0] - static_cast<float>((cardCount / 2) * step);
        int32_t i = 0;
        for (int32_t id : hand) {
            Player* card = Find(id);
            if (card) {
                // Indexes close up after cards are played, so the tag is renumbered to match the
                // card's place in the hand. The counter and x also advance for a card that isn't
                // found, which keeps later tags equal to their hand index.
                card->tag.index = i;
                PinToHandLine(card, handUnits[1]);
                SendCard(card, x, handUnits[1], x, handUnits[1], kCardSpeed);
                if (!raisable)
                    if (SpriteEntity* e = card->GetEntity()) e->SetQueryFlags(kQueryNotPicked);
            }
            ++i;
            x += static_cast<float>(step);
        }
    } else if (holdStyle == HOLD_PILE) {
        // A negative count cast to unsigned would become a huge number of cards, so it is held at
        // zero.
        figure_->SetCardCount(static_cast<uint32_t>(std::max<int16_t>(cardCount, 0)));
        PlaceNode();
    }
}

// Works once per deal: PrepareDeal clears the flag again. A face hand drops the dealt figure in
// favour of its own cards, while a pile turns the figure into a fan of cardCount backs.
void CardSeat::Reveal() {
    if (revealed) return;
    revealed = true;
    if (holdStyle == HOLD_FACE) {
        for (int32_t id : hand)
            if (Player* card = Find(id)) card->SetVisible(true);
        figure_->Reset();
        LayoutHand();
    } else if (holdStyle == HOLD_PILE) {
        figure_->mode = CardPileFigure::FAN;
        figure_->ClearFlying();
        ComposeFaceDown(static_cast<uint32_t>(std::max<int16_t>(cardCount, 0)));
        // The count has to be set by ComposeFaceDown first, because the fan is laid out from
        // GetCount.
        figure_->Layout(figure_->GetCount(), CardPileFigure::kFanStepDegrees);
        OrientFigure();
        LayoutHand();
    } else {
        LayoutHand();
    }
}

// Only seats 1 and 2 of desk type 1 are turned. The fan is laid out once more at the end because
// its side and base orientation have just changed.
void CardSeat::OrientFigure() {
    if (desk_.deskType != 1) return;
    if (number == 1) {
        figure_->side = 2;
        figure_->SetBaseOrientation(Quaternion(0.6024178f, 0.0935694f, 0.7156262f, 0.3408750f));
    } else if (number == 2) {
        figure_->side = 1;
        figure_->SetBaseOrientation(Quaternion(0.5820140f, -0.0232383f, -0.7600678f, -0.2878838f));
    } else {
        return;
    }
    figure_->Layout(figure_->GetCount(), CardPileFigure::kFanStepDegrees);
}

// The previous play is cleared first, so a null, empty or too long list still empties the played
// row. Indexes refer to the hand as it was on entry, so cards leave it only after the loop. With
// hand 11, 12, 13, 14 and indexes 1 and 3, cards 12 and 14 are shown, 11 and 13 remain, and
// LayoutHand renumbers them 0 and 1.
void CardSeat::ShowOutByIndex(const uint8_t* list) {
    ClearShown();
    if (!list) return;
    const int32_t n = list[0];
    if (n == 0 || n > cardCount) return;
    RefreshUnits();
    float x = showUnits[0] - static_cast<float>((n / 2) * kFaceStep);
    std::vector<int32_t> moved;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t index = list[1 + k];
        if (index >= cardCount || index >= static_cast<int32_t>(hand.size())) continue;
        const int16_t bias = desk_.NextDrawBias();
        const int32_t id = hand[static_cast<std::size_t>(index)];
        // A repeated index must not show the same id twice or be subtracted twice from cardCount.
        // Skipped entries don't advance x, so the row has no gaps.
        if (std::find(moved.begin(), moved.end(), id) != moved.end()) continue;
        if (Player* card = Find(id)) {
            MoveCard(card, x, showUnits[1]);
            if (SpriteEntity* e = card->GetEntity()) {
                // The fresh bias orders the played row from left to right. The row pin of the hand
                // line has to go, or the card would still be drawn as if it stood in the hand.
                e->SetRenderOrderBias(bias);
                e->ClearRenderRow();
                e->SetQueryFlags(kQueryNotPicked);
            }
            card->SetMoveLayer(kShownGroup);
        }
        shown.push_back(id);
        moved.push_back(id);
        x += kFaceStep;
    }
    if (moved.empty()) return;
    hand.erase(std::remove_if(hand.begin(), hand.end(),
                              [&](int32_t id) { return std::find(moved.begin(), moved.end(), id) != moved.end(); }),
               hand.end());
    cardCount = static_cast<int16_t>(cardCount - static_cast<int16_t>(moved.size()));
    LayoutHand();
}

// Plays cards by face without touching the hand list: new cards are made at the hand anchor and
// moved to the show row. This suits a face-down seat, where only the count is held. With `take`, a
// pile of 17 that plays 3 drops to 14 and its figure shrinks in LayoutHand; without it the count
// stays.
void CardSeat::ShowOutByValue(const uint8_t* list, bool take) {
    ClearShown();
    if (!list) return;
    const int32_t n = list[0];
    if (n == 0 || n > cardCount) return;
    RefreshUnits();
    float x = showUnits[0] - static_cast<float>((n / 2) * kFaceStep);
    for (int32_t i = 0; i < n; ++i) {
        const int16_t bias = desk_.NextDrawBias();
        const int32_t id = desk_.NextCardId(number);
        Player* card = MakeCard(id, LookOf(list + 1 + 2 * i), i, 2, handUnits[0], handUnits[1]);
        if (card) {
            MoveCard(card, x, showUnits[1]);
            if (SpriteEntity* e = card->GetEntity()) {
                e->SetRenderOrderBias(bias);
                e->SetQueryFlags(kQueryNotPicked);
            }
            card->SetMoveLayer(kShownGroup);
        }
        shown.push_back(id);
        x += kFaceStep;
        if (take) --cardCount;
    }
    LayoutHand();
}

// The cards are created at their final places, with no move step. Their ids go to `laid`, and the
// hand is emptied with cardCount 0, so the index methods can't reach them. A given point is used
// for this call alone and leaves the seat's own anchor as it was.
void CardSeat::ShowHandCards(const uint8_t* list, const float* point) {
    if (!list) return;
    float anchor[2];
    if (point) {
        desk_.ScreenToUnits(point[0], point[1], anchor[0], anchor[1]);
    } else {
        RefreshUnits();
        anchor[0] = handUnits[0];
        anchor[1] = handUnits[1];
    }
    const int32_t n = list[0];
    float x = anchor[0] - static_cast<float>((n / 2) * kFaceStep);
    ClearHand();
    cardCount = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = desk_.NextCardId(number);
        Player* card = MakeCard(id, LookOf(list + 1 + 2 * i), i, 2, x, anchor[1]);
        const int16_t bias = desk_.NextDrawBias();
        if (card)
            if (SpriteEntity* e = card->GetEntity()) e->SetRenderOrderBias(bias);
        laid.push_back(id);
        x += kFaceStep;
    }
}

void CardSeat::PutUp(const uint8_t* list, int32_t mode) {
    if (!list) return;
    RefreshUnits();
    // Modes other than 0 and 1 take the low raise.
    const int32_t raise = mode == 0 ? kRaise : kHoverRaise;
    for (int32_t k = 0; k < list[0]; ++k) {
        const int32_t index = list[1 + k];
        if (index >= cardCount || index >= static_cast<int32_t>(hand.size())) continue;
        Player* card = Find(hand[static_cast<std::size_t>(index)]);
        if (!card) continue;
        // World position back to units, with y negated. Cards stand at block centres, so rounding
        // down returns the same unit: x near 402 gives 100.
        const float x = std::floor(card->currentPos.x * 0.25f), y = std::floor(-card->currentPos.y * 0.25f);
        SendCard(card, x, y, x, handUnits[1] - static_cast<float>(raise), kRaiseSpeed);
    }
}

// Undoes PutUp by sending each listed card to the hand line in its own column. A card already down
// is sent to the place where it stands.
void CardSeat::PutDown(const uint8_t* list) {
    if (!list) return;
    RefreshUnits();
    for (int32_t k = 0; k < list[0]; ++k) {
        const int32_t index = list[1 + k];
        if (index >= cardCount || index >= static_cast<int32_t>(hand.size())) continue;
        Player* card = Find(hand[static_cast<std::size_t>(index)]);
        if (!card) continue;
        const float x = std::floor(card->currentPos.x * 0.25f), y = std::floor(-card->currentPos.y * 0.25f);
        SendCard(card, x, y, x, handUnits[1], kRaiseSpeed);
    }
}

// Leaves cardCount alone: SetCards has stored the new count before it calls this, and
// ShowHandCards sets it to zero itself.
void CardSeat::ClearHand() {
    for (int32_t id : hand) Delete(id);
    hand.clear();
    ClearLaid();
    figure_->Reset();
}

void CardSeat::ClearLaid() {
    for (int32_t id : laid) Delete(id);
    laid.clear();
}

void CardSeat::ClearShown() {
    for (int32_t id : shown) Delete(id);
    shown.clear();
}

// Clearing `revealed` makes SetCards create its cards hidden and lets the next Reveal run. The
// anchors are refreshed before the node is placed, since the node stands at the hand units.
void CardSeat::PrepareDeal(int32_t m) {
    revealed = false;
    dealCount = static_cast<int16_t>(m);
    RefreshUnits();
    PlaceNode();
    figure_->ClearFlying();
    figure_->landed = 0;
    if (m == 1) {
        figure_->mode = CardPileFigure::RECEIVING;
        const Vector3 camera = desk_.CameraPosition();
        float w = 0, h = 0;
        desk_.DeviceSize(w, h);
        // Screen to world: the origin moves to the screen centre, y is flipped and the camera is
        // added. On a 1024 by 768 device with the camera at (0, 0), the point is (0, -116).
        figure_->pilePoint = Vector3(std::floor(CardDesk::kPileScreenX - w / 2 + camera.x),
                                     std::floor(h / 2 - CardDesk::kPileScreenY + camera.y), -desk_.Depth());
    } else {
        figure_->mode = CardPileFigure::STACK;
    }
    ComposeFaceDown(static_cast<uint32_t>(std::max(m, 0)));
}

}  // namespace quillon
