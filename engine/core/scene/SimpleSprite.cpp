/*
 * Loads one picture through SpritePictureSource and tracks it in two records: the delivery that
 * was asked for and the current picture whose quads are shown. RequestNow moves loadState_ from
 * NOT_REQUESTED to REQUESTED, OnNotify moves it to DELIVERED or FAILED, and the next EnsureLoaded
 * has TakeDelivery move the delivery into the current record and build its quads. REQUESTED and
 * DELIVERED mean that the delivery ticket is held, QUADS_BUILT that the current one is; Unload and
 * the destructor release by these states.
 */
#include "engine/core/scene/SimpleSprite.h"

#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/scene/PictureFacts.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/SpritePictureSource.h"

namespace quillon {

namespace {
bool KeyIsSet(const ResourceKey& k) { return k.kind != 0 && k.id != 0; }
}  // namespace

SimpleSprite::SimpleSprite() : SpriteBase(KIND_PICTURE) {
    notifyHandle_ = RegisterSpriteHandle(this);
    name_ = "NoNameSSP" + std::to_string(notifyHandle_);
    // An entity of type 3 makes UpdateRenderKey return early, so its picture keeps this handle as
    // render key.
    renderKey_ = static_cast<uint64_t>(static_cast<int64_t>(notifyHandle_));
    startTime_ = SpriteNowMs();
}

SimpleSprite::SimpleSprite(const ResourceKey& key, const std::string& groupName, int32_t acquisitionMode,
                           bool noClock, const FrameRecord* frame)
    : SimpleSprite() {
    deliveryKey_ = key;
    loadState_ = NOT_REQUESTED;
    groupName_ = groupName;
    acquisitionMode_ = acquisitionMode;
    if (!frame) {
        // FindPicture may redirect the key it is given, so it gets a copy and deliveryKey_ stays
        // as asked.
        ResourceKey lookup = key;
        frame = SpritePictureSource::Current().FindPicture(lookup);
    }
    TakeFrameFacts(frame);
    localBox2_ = localBox_;
    startTime_ = noClock ? 0 : SpriteNowMs();
}

SimpleSprite::~SimpleSprite() {
    if (SceneManager* scene = SceneManager::Instance()) {
        if (inRenderGroup_) scene->RemoveFromRenderGroup(this);
        // Clearing the flag keeps ~SpriteBase from removing the sprite from its group a second
        // time.
        inRenderGroup_ = 0;
    }
    UnregisterSpriteHandle(notifyHandle_);
    if (loadState_ == REQUESTED || loadState_ == DELIVERED) Release(deliveryKey_, deliveryTicket_);
    if (quadsState_ == QUADS_BUILT) Release(currentKey_, currentTicket_);
}

void SimpleSprite::TakeFrameFacts(const FrameRecord* frame) {
    localBox_.SetNull();
    frameCount_ = 0;
    totalDuration_ = 0;
    firstLayer_ = 0;
    if (!frame) return;
    const PictureFacts facts = FactsOfFrame(*frame);
    localBox_ = facts.box;
    frameCount_ = facts.pieceCount;
    totalDuration_ = facts.totalDuration;
    firstLayer_ = facts.firstLayer;
}

uint32_t SimpleSprite::GetTint() const { return PackTint(tint_); }

void SimpleSprite::SetAlphaMode(int32_t mode, uint8_t alpha) {
    alphaMode_ = mode;
    tint_[0] = alpha;
}

void SimpleSprite::SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) {
    colorMode_ = mode;
    tint_[1] = red;
    tint_[2] = green;
    tint_[3] = blue;
}

void SimpleSprite::UpdateRenderKey() { SpriteBase::UpdateRenderKey(); }

void SimpleSprite::RequestNow() {
    // A second call does not ask again, and a FAILED sprite waits for Unload to put it back to
    // NOT_REQUESTED.
    if (loadState_ != NOT_REQUESTED) return;
    loadState_ = REQUESTED;
    const bool ok = acquisitionMode_ == 1 ? AcquireA() : AcquireB();
    if (!ok) loadState_ = FAILED;
}

bool SimpleSprite::EnsureLoaded() {
    if (loadState_ == NOT_REQUESTED)
        RequestNow();
    else if (loadState_ == DELIVERED)
        TakeDelivery();
    return quadsState_ == QUADS_BUILT;
}

bool SimpleSprite::AcquireA() {
    uint64_t ticket = 0;
    if (!SpritePictureSource::Current().Request(this, groupName_, deliveryKey_, ticket)) return false;
    deliveryTicket_ = ticket;
    return true;
}

// The qualified call skips virtual dispatch, so this path does not reach a derived class's
// AcquireA.
bool SimpleSprite::AcquireB() { return SimpleSprite::AcquireA(); }

void SimpleSprite::Release(const ResourceKey& key, uint64_t ticket) {
    SpritePictureSource::Current().Release(groupName_, key, ticket);
}

void SimpleSprite::MarkOwnerForUpdate() {
    if (!ownerEntity_) return;
    if (SceneNode* node = ownerEntity_->GetParentSceneNode()) node->NeedUpdate(false);
}

void SimpleSprite::OnNotify(const NotificationMessage& message, uint32_t) {
    const auto* entry = static_cast<const GroupEntry*>(message.resource);
    // An answer that comes when none is awaited, such as after Unload, is given back under its own
    // ticket.
    if (loadState_ != REQUESTED) {
        if (entry) Release(entry->key, message.ticket);
        return;
    }
    // A different ticket belongs to an earlier request; it is given back and the sprite stays
    // REQUESTED for its own answer.
    if (entry && message.ticket != deliveryTicket_) {
        Release(entry->key, message.ticket);
        return;
    }
    if (entry && message.state == GroupEntry::COMPLETE) {
        loadState_ = DELIVERED;
        deliveryResource_ = entry;
        MarkOwnerForUpdate();
        return;
    }
    // Failure gives the ticket back but keeps deliveryKey_, from which Unload can make the sprite
    // ready to ask again.
    Release(deliveryKey_, deliveryTicket_);
    deliveryTicket_ = 0;
    loadState_ = FAILED;
    deliveryResource_ = nullptr;
}

// Forgets the record without releasing its ticket, so a caller that holds one must call Release
// first.
void SimpleSprite::DropCurrent() {
    quads_.clear();
    currentKey_ = ResourceKey();
    currentResource_ = nullptr;
    currentTicket_ = 0;
    quadsState_ = NO_QUADS;
}

void SimpleSprite::ClearDelivery() {
    deliveryQuads_.clear();
    deliveryKey_ = ResourceKey();
    deliveryResource_ = nullptr;
    deliveryTicket_ = 0;
}

void SimpleSprite::TakeDelivery() {
    if (loadState_ == DELIVERED) {
        if (quadsState_ == QUADS_BUILT) Release(currentKey_, currentTicket_);
        DropCurrent();
        currentKey_ = deliveryKey_;
        currentResource_ = deliveryResource_;
        currentTicket_ = deliveryTicket_;
        if (BuildQuads(currentResource_, quads_)) {
            quadsState_ = QUADS_BUILT;
        } else {
            // When no quads can be built, the ticket just taken over is returned and the sprite
            // ends SETTLED with neither picture nor key.
            Release(currentKey_, currentTicket_);
            DropCurrent();
        }
    } else {
        if (quadsState_ == QUADS_BUILT) Release(currentKey_, currentTicket_);
        DropCurrent();
    }
    ClearDelivery();
    loadState_ = SETTLED;
}

void SimpleSprite::Unload() {
    ResourceKey kept = deliveryKey_;
    if (loadState_ == REQUESTED || loadState_ == DELIVERED) Release(deliveryKey_, deliveryTicket_);
    if (loadState_ == SETTLED) kept = ResourceKey();
    if (quadsState_ == QUADS_BUILT) {
        // A settled sprite has its key in currentKey_ alone, so it is copied before DropCurrent
        // wipes it and becomes the delivery key of the next request.
        if (!KeyIsSet(kept)) kept = currentKey_;
        Release(currentKey_, currentTicket_);
        DropCurrent();
    }
    if (KeyIsSet(kept)) {
        DropCurrent();
        ClearDelivery();
        deliveryKey_ = kept;
        loadState_ = NOT_REQUESTED;
    } else if (loadState_ == REQUESTED || loadState_ == DELIVERED) {
        // The delivery was given back: nothing is awaited any more.
        ClearDelivery();
        loadState_ = SETTLED;
    }
}

bool SimpleSprite::BuildQuads(const GroupEntry* picture, std::vector<SpriteQuad>& quads) {
    quads.clear();
    if (!picture || !picture->frame || picture->frame->pieces.empty()) return false;
    const std::vector<PiecePlacement>& pieces = picture->frame->pieces;
    quads.resize(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PiecePlacement& p = pieces[i];
        // A piece with no load data still gets a quad, without texture, so quad i stays piece i.
        const PieceLoad* load = i < picture->pieces.size() ? &picture->pieces[i] : nullptr;
        const float width = widthOverride_ != 0.0f ? widthOverride_ : p.width;
        const float height = heightOverride_ != 0.0f ? heightOverride_ : p.height;
        // Piece y runs downward and quad y upward: p.y 10 with offsetY_ 5 gives a top of -15.
        quads[i].Set(p.x + offsetX_, -(p.y + offsetY_), width, height, load ? load->uScale : 1.0f,
                     load ? load->vScale : 1.0f);
        quads[i].texture = load ? load->texture : nullptr;
    }
    return true;
}

void SimpleSprite::UpdateFrame() {
    if (frameCount_ <= 1 || totalDuration_ == 0) {
        currentFrame_ = 0;
        return;
    }
    const uint32_t elapsed = SpriteNowMs() - startTime_;
    // With 4 frames over 1000 ms, elapsed 2600 leaves 600, and 4 * 600 / 1000 gives frame 2; the
    // product is 64-bit so that it cannot overflow.
    currentFrame_ = static_cast<int32_t>(static_cast<uint64_t>(frameCount_) * (elapsed % totalDuration_) /
                                         totalDuration_);
}

}  // namespace quillon
