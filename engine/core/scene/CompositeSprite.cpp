/*
 * Composes a figure from picture parts, loads them and plays the result. AddPart fills the compose
 * list, EndCompose moves it to the pending list, and Request asks the picture source for one
 * ticket per part. OnNotify matches the answers by ticket, and once every part is answered the
 * next EnsureLoaded lets TakeDelivery swap pending for current and build the quads. The load state
 * says whether the pending tickets must still be given back, so every path that drops a list has
 * to check it first. UpdateFrame then picks the frame from the clock.
 */
#include "engine/core/scene/CompositeSprite.h"

#include <algorithm>

#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceGroup.h"
#include "engine/core/scene/PictureFacts.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/SpritePictureSource.h"

namespace quillon {

namespace {

void FillFromFacts(CompositePart& part, const PictureFacts& facts) {
    part.box = facts.box;
    part.pieceCount = facts.pieceCount;
    part.totalDuration = facts.totalDuration;
}

// Key, order and box stay, so the same part can be asked for again later.
void ForgetAnswer(CompositePart& part) {
    part.answered = 0;
    part.entry = nullptr;
    part.resource = nullptr;
    part.ticket = 0;
}

}  // namespace

// The load state starts as SETTLED, so EnsureLoaded asks for nothing until EndCompose has run. The
// handle makes the default name distinct: group "ui" with handle 12 gives "ui_NoNameCSP_12".
CompositeSprite::CompositeSprite(const std::string& groupName, int32_t acquisitionMode, int32_t boundsMode)
    : SpriteBase(KIND_COMPOSITE), acquisitionMode_(acquisitionMode), groupName_(groupName), boundsMode_(boundsMode) {
    notifyHandle_ = RegisterSpriteHandle(this);
    name_ = groupName + "_NoNameCSP_" + std::to_string(notifyHandle_);
}

CompositeSprite::~CompositeSprite() {
    if (SceneManager* scene = SceneManager::Instance()) {
        if (inRenderGroup_) scene->RemoveFromRenderGroup(this);
        inRenderGroup_ = 0;
    }
    UnregisterSpriteHandle(notifyHandle_);
    // Release is virtual, but inside this destructor the call reaches this class's own version,
    // never an override in a derived class.
    ReleaseParts();
    // Attached sprites stay as they are, but must not point at a dead owner, and an owner
    // must not keep a dead sprite in its lists.
    ForgetAttached();
    if (owner_) owner_->DetachSprite(listNumber_, this);
}

void CompositeSprite::ForgetAttached() {
    for (auto* list : {&underList_, &overList_}) {
        // A sprite that was attached elsewhere since then names another owner, and that link must
        // survive.
        for (CompositeSprite* s : *list)
            if (s->owner_ == this) s->owner_ = nullptr;
        list->clear();
    }
}

uint32_t CompositeSprite::GetTint() const { return PackTint(tint_); }

void CompositeSprite::SetAlphaMode(int32_t mode, uint8_t alpha) {
    alphaMode_ = mode;
    tint_[0] = alpha;
}

void CompositeSprite::SetColorMode(int32_t mode, uint8_t red, uint8_t green, uint8_t blue) {
    colorMode_ = mode;
    tint_[1] = red;
    tint_[2] = green;
    tint_[3] = blue;
}

void CompositeSprite::Release(const ResourceKey& key, uint64_t ticket) {
    SpritePictureSource::Current().Release(groupName_, key, ticket);
}

// A part that was answered but is not valid was already released in OnNotify, so it is skipped to
// avoid a second release. Callers check for REQUESTED or ANSWERED first: in NOT_REQUESTED the
// parts look unanswered too, yet hold no ticket.
void CompositeSprite::ReleaseOutstanding(std::vector<CompositePart>& parts) {
    for (CompositePart& p : parts)
        if (!p.answered || p.valid) Release(p.key, p.ticket);
}

void CompositeSprite::ReleaseValid(std::vector<CompositePart>& parts) {
    for (CompositePart& p : parts)
        if (p.valid) Release(p.key, p.ticket);
}

void CompositeSprite::MarkOwnerForUpdate() {
    if (!ownerEntity_) return;
    if (SceneNode* node = ownerEntity_->GetParentSceneNode()) node->NeedUpdate(false);
}

// ---- composition

void CompositeSprite::BeginCompose(uint8_t composeMode) {
    composing_ = 1;
    composeParts_.clear();
    composePlay_ = PlayRecord();
    composeMode_ = composeMode;
}

void CompositeSprite::AddPart(ResourceKey& key, const FrameRecord* frame, uint32_t colour, uint8_t reserved) {
    // Parts are accepted only between BeginCompose and EndCompose, and a missing frame adds
    // nothing.
    if (!composing_ || !frame) return;
    CompositePart main;
    const PictureFacts facts = FactsOfFrame(*frame);
    FillFromFacts(main, facts);
    main.valid = 1;
    main.reserved = reserved;
    main.key = key;
    // The factor 5 leaves room between main layers for sub-parts. A main part on layer 3 gets
    // order 15, its sub-part on layer 2 gets 17, and a main part on layer 4 gets 20.
    main.order = facts.firstLayer * 5;
    composeParts_.push_back(main);
    // Only a coloured part with clip data goes on to add sub-parts.
    if (!colour || !frame->clip) return;

    uint32_t f[5] = {0, 0, 0, 0, 0};
    ResourceKey::Split(main.key, &f[0], &f[1], &f[2], &f[3], &f[4]);
    int32_t c = 0, d = 0;
    // The two values carried over into the sub-part keys sit in different fields for kind 8 and
    // kind 16. With any other kind both stay 0.
    if (main.key.kind == 8) {
        c = static_cast<int32_t>(f[3]);
        d = static_cast<int32_t>(f[4]);
    } else if (main.key.kind == 16) {
        c = static_cast<int32_t>(f[2]);
        d = static_cast<int32_t>(f[3]);
    }
    for (uint32_t value : frame->clip->extra) {
        // A zero ends the list early, so entries after it are not read.
        if (value == 0) break;
        ResourceKey subKey = ResourceKey::MakeKind32(value, c, d);
        key = subKey;
        const FrameRecord* subFrame = SpritePictureSource::Current().FindPicture(subKey);
        // A sub-picture that cannot be found is left out, and the rest of the figure is still
        // composed.
        if (!subFrame) continue;
        CompositePart sub;
        const PictureFacts subFacts = FactsOfFrame(*subFrame);
        FillFromFacts(sub, subFacts);
        sub.valid = 1;
        sub.colour = colour;
        sub.key = subKey;
        sub.order = subFacts.firstLayer + main.order;
        composeParts_.push_back(sub);
    }
}

void CompositeSprite::SetPlayRecord(const PlayRecord& play) {
    if (composing_) composePlay_ = play;
}

void CompositeSprite::EndCompose() {
    // Without a matching BeginCompose only the cycle flags are cleared; the pending and current
    // compositions stay untouched.
    if (!composing_) {
        firstCycle_ = 0;
        cycleCompleted_ = 0;
        return;
    }
    // Must be cleared before UpdateBounds below, which returns at once while a composition is
    // being written.
    composing_ = 0;
    // The older pending composition may still hold tickets, and overwriting the list would lose
    // them.
    if (loadState_ == REQUESTED || loadState_ == ANSWERED) ReleaseOutstanding(pendingParts_);
    pendingParts_ = composeParts_;
    pendingPlay_ = composePlay_;
    loadState_ = NOT_REQUESTED;
    localBox_.SetNull();
    // The boxes come from the frame facts gathered in AddPart, so the bounds are known before any
    // picture has loaded.
    for (const CompositePart& p : pendingParts_) localBox_.Merge(p.box);
    UpdateBounds(composeMode_);
    // A visible owner is only marked for update, while for a hidden one the request is made right
    // here. With no owner entity the parts wait for a call to Request or EnsureLoaded.
    if (ownerEntity_) {
        if (ownerEntity_->IsVisible())
            MarkOwnerForUpdate();
        else
            Request();
    }
    // Until TakeDelivery sets firstCycle_ again, the old composition can keep playing but cannot
    // report a completed cycle for the new one.
    firstCycle_ = 0;
    cycleCompleted_ = 0;
}

void CompositeSprite::UpdateBounds(uint8_t composeMode) {
    if (composing_) return;
    composeMode_ = composeMode;
    // Bounds given through SetBoundsFromRect win over computed ones until Reset.
    if (explicitBox_) return;
    localBox2_.SetNull();
    if (localBox_.IsNull()) return;
    const float ux = SceneManager::UnitsPerPixelX();
    const float uy = SceneManager::UnitsPerPixelY();
    if (composeMode != 0) {
        localBox2_ = localBox_;
        return;
    }
    // Mode 0 gives a fixed box 32 pixels wide, from 18 below the origin to 80 above it, whatever
    // the pictures measure. Mode 2 keeps that width but takes the real height, and other modes use
    // the merged box of all parts.
    if (boundsMode_ == 0) {
        localBox2_.SetExtents(Vector3(-16 * ux, -18 * uy, -0.5f), Vector3(16 * ux, 80 * uy, -0.5f));
    } else if (boundsMode_ == 2) {
        localBox2_.SetExtents(Vector3(-16 * ux, localBox_.GetMinimum().y, -0.5f),
                              Vector3(16 * ux, localBox_.GetMaximum().y, -0.5f));
    } else {
        localBox2_ = localBox_;
    }
}

void CompositeSprite::SetBoundsFromRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t present) {
    if (!present) return;
    const float ux = SceneManager::UnitsPerPixelX();
    const float uy = SceneManager::UnitsPerPixelY();
    explicitBox_ = 1;
    // The rectangle grows downward and the world upward, so top and bottom swap and change sign.
    // With one unit per pixel, top -80 and bottom 18 become y from -18 to 80.
    localBox2_.SetExtents(Vector3(left * ux, -bottom * uy, -0.5f), Vector3(right * ux, -top * uy, -0.5f));
}

// ---- loading

void CompositeSprite::Request() {
    if (loadState_ != NOT_REQUESTED) return;
    loadState_ = REQUESTED;
    // An empty composition has no answers to wait for. Going straight to ANSWERED lets the next
    // EnsureLoaded take it and clear the old picture.
    if (pendingParts_.empty()) {
        loadState_ = ANSWERED;
        return;
    }
    const bool ok = acquisitionMode_ == 1 ? AcquireA() : AcquireB();
    // EnsureLoaded does not retry from FAILED; Unload or a new EndCompose puts the state back to
    // NOT_REQUESTED.
    if (!ok) loadState_ = FAILED;
}

bool CompositeSprite::AcquireA() {
    SpritePictureSource& source = SpritePictureSource::Current();
    for (CompositePart& p : pendingParts_) {
        uint64_t ticket = 0;
        if (!source.Request(this, groupName_, p.key, ticket)) {
            // An unknown group answers nothing: give back what was asked so far.
            for (CompositePart& q : pendingParts_) {
                // Only the parts before the refused one got a ticket in this pass.
                if (&q == &p) break;
                Release(q.key, q.ticket);
                q.ticket = 0;
            }
            return false;
        }
        p.ticket = ticket;
    }
    return true;
}

// The result tells whether something can be drawn, not whether the newest composition has arrived:
// it stays true for the old quads while a new one is loading.
bool CompositeSprite::EnsureLoaded() {
    if (loadState_ == NOT_REQUESTED)
        Request();
    else if (loadState_ == ANSWERED)
        TakeDelivery();
    return quadsState_ == QUADS_BUILT;
}

void CompositeSprite::OnNotify(const NotificationMessage& message, uint32_t) {
    const auto* entry = static_cast<const GroupEntry*>(message.resource);
    // An answer that comes after the request was dropped or settled has no part to go to, so its
    // picture is given back at once.
    if (loadState_ != REQUESTED) {
        if (entry) Release(entry->key, message.ticket);
        return;
    }
    bool matched = false;
    bool succeeded = false;
    for (CompositePart& p : pendingParts_) {
        if (p.answered || p.ticket != message.ticket) continue;
        if (entry && message.state == GroupEntry::COMPLETE) {
            p.valid = 1;
            p.answered = 1;
            p.entry = entry;
            p.resource = message.resource;
            succeeded = true;
        } else if (!succeeded) {
            // The failed part gives its ticket back here, and valid = 0 keeps later clean-up from
            // releasing it again.
            Release(p.key, p.ticket);
            p.valid = 0;
            p.answered = 1;
            p.entry = nullptr;
            p.resource = nullptr;
        }
        matched = true;
    }
    const bool all = std::all_of(pendingParts_.begin(), pendingParts_.end(),
                                 [](const CompositePart& p) { return p.answered != 0; });
    // Failed parts count as answered, so one bad picture does not hold back the rest of the
    // figure.
    if (all) {
        loadState_ = ANSWERED;
        MarkOwnerForUpdate();
    }
    // No waiting part took this picture, so nothing else would release it.
    if (!matched && entry) Release(entry->key, message.ticket);
}

void CompositeSprite::TakeDelivery() {
    if (loadState_ == ANSWERED) {
        // The old pictures are released only now, when their replacement is ready, which keeps the
        // figure on screen during loading.
        if (quadsState_ == QUADS_BUILT) {
            ReleaseValid(currentParts_);
            for (CompositePart& p : currentParts_) p.quads.clear();
        }
        // The tickets pass to the current list with this copy. That is why the pending list is
        // later cleared without a release.
        currentParts_ = pendingParts_;
        currentPlay_ = pendingPlay_;
        if (BuildQuads(currentParts_, currentPlay_)) {
            playMode_ = currentPlay_.playMode;
            frameCount_ = currentPlay_.frameCount;
            totalDuration_ = currentPlay_.totalDuration;
            // A non-zero low byte keeps the old start time, so a figure that changes one part in
            // mid-step does not jump back to frame 0.
            if ((currentPlay_.keepTime & 0xFF) == 0) startTime_ = SpriteNowMs();
            quadsState_ = QUADS_BUILT;
            currentFrame_ = 0;
        } else {
            ReleaseValid(currentParts_);
            quadsState_ = NO_QUADS;
            currentParts_.clear();
        }
    }
    pendingParts_.clear();
    loadState_ = SETTLED;
    firstCycle_ = 1;
}

// Returns false when no part has a delivered picture, and TakeDelivery then leaves the sprite with
// nothing to draw.
bool CompositeSprite::BuildQuads(std::vector<CompositePart>& parts, PlayRecord& play) {
    if (parts.empty()) return false;
    bool any = false;
    for (CompositePart& part : parts) {
        part.quads.clear();
        if (!part.answered || !part.valid || !part.entry) continue;
        any = true;
        // The part's duration is taken only together with its frame count. A record with 6 frames
        // and duration 0 falls to the default of 1000 ms below.
        if (play.frameCount == 0) {
            play.frameCount = part.pieceCount;
            play.totalDuration = part.totalDuration;
        }
        if (play.totalDuration == 0) play.totalDuration = 1000;
        const FrameRecord* frame = part.entry->frame;
        if (!frame) continue;
        part.quads.resize(frame->pieces.size());
        for (size_t i = 0; i < frame->pieces.size(); ++i) {
            const PiecePlacement& p = frame->pieces[i];
            // A piece without load data still gets a quad, with scale 1 and no texture, so that
            // quad i stays piece i.
            const PieceLoad* load = i < part.entry->pieces.size() ? &part.entry->pieces[i] : nullptr;
            part.quads[i].Set(p.x, -p.y, p.width, p.height, load ? load->uScale : 1.0f, load ? load->vScale : 1.0f);
            part.quads[i].texture = load ? load->texture : nullptr;
        }
    }
    if (!any) return false;
    // Stable, so parts of equal order keep the order in which they were added.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const CompositePart& a, const CompositePart& b) { return a.order < b.order; });
    return true;
}

void CompositeSprite::Unload() {
    if (loadState_ == REQUESTED || loadState_ == ANSWERED) {
        ReleaseOutstanding(pendingParts_);
        for (CompositePart& p : pendingParts_) ForgetAnswer(p);
    }
    // A composition not yet settled outranks the one on screen, because it is the newer. Only when
    // nothing is pending is the current one set up to be asked for again.
    enum { KEEP_PENDING, REARM_CURRENT, NOTHING } choice = NOTHING;
    if (loadState_ != SETTLED)
        choice = KEEP_PENDING;
    else if (quadsState_ == QUADS_BUILT)
        choice = REARM_CURRENT;
    if (quadsState_ == QUADS_BUILT) {
        ReleaseValid(currentParts_);
        for (CompositePart& p : currentParts_) {
            p.quads.clear();
            // Tickets must be wiped before the copy to the pending list below, or the released
            // ones would travel with it.
            ForgetAnswer(p);
        }
    }
    if (choice == KEEP_PENDING) {
        loadState_ = NOT_REQUESTED;
    } else if (choice == REARM_CURRENT) {
        pendingParts_ = currentParts_;
        pendingPlay_ = currentPlay_;
        loadState_ = NOT_REQUESTED;
    } else {
        loadState_ = SETTLED;
        pendingParts_.clear();
    }
    quadsState_ = NO_QUADS;
    currentParts_.clear();
}

void CompositeSprite::ReleaseParts() {
    if (loadState_ == REQUESTED || loadState_ == ANSWERED) ReleaseOutstanding(pendingParts_);
    loadState_ = SETTLED;
    pendingParts_.clear();
    if (quadsState_ == QUADS_BUILT) ReleaseValid(currentParts_);
    quadsState_ = NO_QUADS;
    currentParts_.clear();
}

// Returns the sprite to an empty state for reuse. The handle, name and group stay, and the bounds
// mode becomes 2 whatever the constructor was given.
void CompositeSprite::Reset() {
    localBox_.SetNull();
    localBox2_.SetNull();
    colorMode_ = 0;
    alphaMode_ = 0;
    currentFrame_ = 0;
    playMode_ = 0;
    startTime_ = 0;
    frameCount_ = 0;
    totalDuration_ = 0;
    // Leave the owner's list too, so that it keeps no pointer to a sprite it no longer knows.
    if (owner_) owner_->DetachSprite(listNumber_, this);
    // DetachSprite clears this only if it found the sprite in the list, so it is repeated here.
    owner_ = nullptr;
    listNumber_ = 0;
    attachParameter_ = 0;
    drawStamp_ = 0;
    composePlay_ = PlayRecord();
    if (SceneManager* scene = SceneManager::Instance()) {
        if (inRenderGroup_) scene->RemoveFromRenderGroup(this);
        inRenderGroup_ = 0;
    }
    ReleaseParts();
    quadsState_ = NO_QUADS;
    loadState_ = SETTLED;
    // The attached sprites stay where they are but no longer name this sprite as their owner.
    ForgetAttached();
    composing_ = 0;
    explicitBox_ = 0;
    composeMode_ = 0;
    boundsMode_ = 2;
}

// ---- playing

void CompositeSprite::CompleteCycle() {
    // Reports at most one completed cycle per delivery, since only TakeDelivery sets firstCycle_
    // again.
    if (firstCycle_) {
        firstCycle_ = 0;
        cycleCompleted_ = 1;
    }
}

void CompositeSprite::UpdateFrame() {
    const uint32_t now = SpriteNowMs();
    // Unsigned subtraction gives the right elapsed time even when the millisecond clock has
    // wrapped past zero.
    const uint32_t elapsed = now - startTime_;
    const bool ended = now >= startTime_ + totalDuration_;
    auto looping = [&] {
        // A single frame returns before the cycle check, so in play mode 0 it never reports
        // completion.
        if (frameCount_ == 1) {
            currentFrame_ = 0;
            return;
        }
        if (totalDuration_ == 0) {
            currentFrame_ = 0;
            return;
        }
        if (elapsed >= totalDuration_) CompleteCycle();
        // With 8 frames over 1000 ms, an elapsed time of 1250 leaves 250, a quarter of the cycle,
        // and gives frame 2.
        currentFrame_ = static_cast<int32_t>(static_cast<float>(frameCount_) *
                                             (static_cast<float>(elapsed % totalDuration_) /
                                              static_cast<float>(totalDuration_)));
    };
    switch (playMode_) {
        case 0: looping(); break;
        case 1:
            if (ended) {
                currentFrame_ = frameCount_ - 1;
                CompleteCycle();
            } else {
                looping();
            }
            break;
        case 2:
            if (ended) {
                currentFrame_ = kHiddenFrame;
                CompleteCycle();
            } else {
                looping();
            }
            break;
        case 3:
            currentFrame_ = frameCount_ - 1;
            CompleteCycle();
            break;
        default: break;
    }
}

// ---- attached sprites

void CompositeSprite::AttachSprite(int32_t listNumber, CompositeSprite* sprite, int32_t parameter) {
    std::vector<CompositeSprite*>* list = listNumber == kOverList    ? &overList_
                                          : listNumber == kUnderList ? &underList_
                                                                     : nullptr;
    if (!list || !sprite) return;
    // Attaching again to the same list changes nothing, not even the stored parameter.
    if (std::find(list->begin(), list->end(), sprite) != list->end()) return;
    list->push_back(sprite);
    sprite->owner_ = this;
    sprite->listNumber_ = listNumber;
    sprite->attachParameter_ = parameter;
}

void CompositeSprite::DetachSprite(int32_t listNumber, CompositeSprite* sprite) {
    std::vector<CompositeSprite*>* list = listNumber == kOverList    ? &overList_
                                          : listNumber == kUnderList ? &underList_
                                                                     : nullptr;
    if (!list) return;
    auto it = std::find(list->begin(), list->end(), sprite);
    // A sprite not in this list keeps its owner and parameter, so naming the wrong list has no
    // effect.
    if (it == list->end()) return;
    list->erase(it);
    sprite->owner_ = nullptr;
    sprite->attachParameter_ = 0;
}

}  // namespace quillon
