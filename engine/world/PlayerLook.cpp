// The look of a player: body parts and weapons, the weapon class with its action table,
// anchors, the choice between the 2D composition and the 3D figure, and the rebuild of either
// for the current action and direction.
#include <cmath>

#include "engine/core/EngineServices.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceKey.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/SpritePictureSource.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/world/MapManager.h"
#include "engine/world/Player.h"

namespace quillon {

namespace {

// A part value of 128 means the weapon does not replace the action. It is also the answer when
// there is no loader, so no weapon is counted as single then.
constexpr int32_t kNoPartValue = 128;

bool AcceptedWeapon(int32_t type) {
    return type == 2 || type == 6 || type == 7 || type == 8 || type == 19 || (type >= 25 && type <= 30);
}

// Without a loader the id passes through unchanged. Callers treat a result of 0 as taking the part
// or weapon off.
uint32_t MapPart(int32_t kind, int32_t id, int32_t selector) {
    DataFileLoader* loader = DataFileLoader::Instance();
    return loader ? loader->MapPartId(kind, static_cast<uint32_t>(id), static_cast<uint32_t>(selector))
                  : static_cast<uint32_t>(id);
}

int32_t PartValue(int32_t id, int32_t action) {
    DataFileLoader* loader = DataFileLoader::Instance();
    return loader ? loader->GetPartValue(8, 16, static_cast<uint32_t>(id), action) : kNoPartValue;
}

const FrameRecord* FindFrame(ResourceKey key) { return SpritePictureSource::Current().FindPicture(key); }

// The weapon type that stands for a class (class 1 has none).
int32_t ClassWeaponType(int32_t cls) {
    switch (cls) {
        case 0: return 2;
        case 2: return 25;
        case 3: return 29;
        case 4: return 26;
        case 5: return 27;
        case 6: return 28;
        default: return 0;
    }
}

// A missing frame, or one without a clip, counts as 2D.
bool Is3D(const FrameRecord* frame) { return frame && frame->clip && frame->clip->flag3D == 1; }

// The picture that stands for a body: (16, body id * 256 + 3).
const FrameRecord* BodyFrame(int32_t bodyId) {
    return FindFrame(ResourceKey::MakeKind16(static_cast<uint32_t>(bodyId), 3, 1, 0));
}

}  // namespace

// The mapped id is stored and compared, not the one passed in. Taking off a part that is not worn
// returns false, and putting on the same mapped id returns true without marking the look dirty, so
// nothing is recomposed.
bool Player::SetBodyPart(int32_t partType, int32_t partId) {
    const int32_t m = static_cast<int32_t>(MapPart(16, partId, partType));
    auto it = bodyParts.find(partType);
    if (m == 0) {
        if (it == bodyParts.end()) return false;
        bodyParts.erase(it);
    } else {
        if (it != bodyParts.end() && it->second == m) return true;
        bodyParts[partType] = m;
    }
    // The body, part 3, supplies the default anchors, read from its picture for direction 1 and
    // action 0. If that picture is not found, the earlier defaults stay.
    if (partType == 3 && m != 0) {
        if (const FrameRecord* frame = FindFrame(ResourceKey::MakeKind16(static_cast<uint32_t>(m), 3, 1, 0));
            frame && frame->clip) {
            PlayerAnchors a;
            for (int i = 0; i < 3; ++i) {
                // Clip points 0..2 land in anchor slots 1..3, so clip point 0 becomes point[1],
                // which UpdateAnchors passes to the texts.
                a.point[i + 1][0] = frame->clip->points[i].x;
                a.point[i + 1][1] = frame->clip->points[i].y;
                a.present[i + 1] = frame->clip->points[i].present ? 1 : 0;
            }
            for (int i = 0; i < 4; ++i) a.bounds[i] = frame->clip->box[i];
            a.boundsPresent = frame->clip->boxPresent ? 1 : 0;
            // The defaults must be stored first, because UpdateAnchors starts from a copy of them
            // and lays the weapon's anchors on top.
            defaultAnchors = a;
            UpdateAnchors();
            boundsFromBody = 1;
        }
    }
    lookDirty = 1;
    pictureDirty = 1;
    return true;
}

// Puts on, swaps, updates or takes off one weapon. singleWeaponCount is adjusted along the way for
// weapons whose part value for action 0 is not 128, since ResolveAction lets a weapon replace the
// action only when that count is 1.
bool Player::SetWeapon(int32_t type, int32_t weaponId, int32_t value) {
    if (!AcceptedWeapon(type)) return false;
    const int32_t m = static_cast<int32_t>(MapPart(8, weaponId, 16));
    auto removeType = [&](int32_t t) {
        auto it = weapons.find(t);
        if (it == weapons.end()) return;
        // The count is adjusted before the erase, because the test needs the id that the iterator
        // still points to.
        if (PartValue(it->second.id, 0) != kNoPartValue) --singleWeaponCount;
        weapons.erase(it);
    };
    // At most one of the weapons 26, 27 and 28 is held (the type itself is handled below, so
    // that removing it still brings the class up to date).
    if (type == 26 || type == 27 || type == 28) {
        for (int32_t t : {26, 28, 27})
            if (t != type) removeType(t);
    }
    auto it = weapons.find(type);
    if (m == 0) {
        if (it == weapons.end()) return false;
        removeType(type);
    } else if (it == weapons.end()) {
        weapons[type] = WeaponInfo{m, value};
        if (PartValue(m, 0) != kNoPartValue) {
            ++singleWeaponCount;
            singleWeapon = m;
        }
    } else if (it->second.id != m) {
        // A swap takes the old weapon off the count before adding the new one, so exchanging two
        // weapons that both have a part value goes from 1 to 0 and back to 1.
        if (PartValue(it->second.id, 0) != kNoPartValue) --singleWeaponCount;
        if (PartValue(m, 0) != kNoPartValue) {
            ++singleWeaponCount;
            singleWeapon = m;
        }
        it->second = WeaponInfo{m, value};
    } else {
        // With the same id only the value passed with the picture changes. The look is still
        // marked dirty below, as the 2D composition hands this value to the sprite.
        it->second.value = value;
    }
    // The class comes first, because UpdateAnchors looks up the weapon picture through
    // PictureGroup, which reads weaponClass.
    UpdateWeaponClass();
    UpdateAnchors();
    lookDirty = 1;
    pictureDirty = 1;
    if (weaponClass >= 4) boundsFromBody = 1;
    return true;
}

// Derives the class and its action table from the weapons held. The first match wins, so a player
// with weapons 25 and 8 gets class 2, not class 1. The six table slots answer requests 9, 11, 3,
// 5, 10 and 12, in that order.
void Player::UpdateWeaponClass() {
    auto has = [&](int32_t t) {
        auto it = weapons.find(t);
        return it != weapons.end() && it->second.id != 0;
    };
    static const int32_t kSpecial[5][2] = {{28, 6}, {27, 5}, {26, 4}, {25, 2}, {29, 3}};
    for (const auto& s : kSpecial) {
        if (has(s[0])) {
            weaponClass = s[1];
            // Classes 2 to 6 keep only action 5; the other five requests all become 3.
            const int32_t table[6] = {3, 3, 3, 5, 3, 3};
            std::copy(table, table + 6, actionTable);
            return;
        }
    }
    if (has(8)) {
        weaponClass = 1;
        // Each entry is the requested action plus 32, for example 9 becomes 41 and 5 becomes 37.
        const int32_t table[6] = {41, 43, 35, 37, 42, 44};
        std::copy(table, table + 6, actionTable);
        return;
    }
    weaponClass = 0;
    EngineServices* engine = EngineServices::Current();
    const bool started = engine && engine->GameStarted();
    // Request 3 turns into 0 only while the game has not started and weapon 6, 7 or 19 is held.
    // The test is made at the time of this call, so the table reflects the game state of that
    // moment.
    const int32_t stand = started ? 3 : (has(6) || has(7) || has(19)) ? 0 : 3;
    const int32_t table[6] = {9, 11, stand, 5, 10, 12};
    std::copy(table, table + 6, actionTable);
}

// Works in two steps: the class table replaces the six known requests and lets other numbers
// through, then a single weapon may replace that result. In class 1 a request for 5 becomes 37,
// and the weapon is asked about 37, not 5.
int32_t Player::ResolveAction(int32_t requested) const {
    int32_t a = requested;
    switch (requested) {
        case 9: a = actionTable[0]; break;
        case 11: a = actionTable[1]; break;
        case 3: a = actionTable[2]; break;
        case 5: a = actionTable[3]; break;
        case 10: a = actionTable[4]; break;
        case 12: a = actionTable[5]; break;
        default: break;
    }
    if (singleWeaponCount == 1) {
        const int32_t v = PartValue(singleWeapon, a);
        if (v != kNoPartValue) a = v;
    }
    return a;
}

// Classes 4 to 6 choose by map: 4 for effects 105 and 110, otherwise 2, also when there is no map.
// The other classes choose by sex, where 0 gives 2 and any other value, including -1, gives 3.
int32_t Player::PictureGroup() const {
    if (weaponClass >= 4 && weaponClass <= 6) {
        // The current map's effect number (its layer number) picks the weapons' picture group.
        const MapManager* map = MapManager::Instance();
        const int32_t effect = map ? map->GetMapLayer() : 0;
        return effect == 105 || effect == 110 ? 4 : 2;
    }
    return sex != 0 ? 3 : 2;
}

void Player::ChooseFigureMode() {
    // The class's own weapon decides for the special classes; a 2D type-2 weapon keeps class 0
    // flat; otherwise the body picture does.
    const FrameRecord* weaponFrame = nullptr;
    // Class 1 has no weapon of its own to look up, so its mode comes from the body. The same
    // happens in classes 2 to 6 when the class weapon's picture is not found.
    if (weaponClass != 1) {
        auto it = weapons.find(ClassWeaponType(weaponClass));
        if (it != weapons.end() && it->second.id != 0)
            weaponFrame = FindFrame(ResourceKey::MakeKind8(it->second.id, 16, PictureGroup()));
    }
    int32_t mode = 0;
    if (weaponClass >= 2 && weaponFrame) {
        mode = Is3D(weaponFrame) ? 1 : 0;
    } else if (weaponClass == 0 && weaponFrame && !Is3D(weaponFrame)) {
        mode = 0;
    } else {
        auto body = bodyParts.find(3);
        mode = body != bodyParts.end() && Is3D(BodyFrame(body->second)) ? 1 : 0;
    }
    // An unchanged mode leaves here, so the current look is neither reset nor composed again.
    if (mode == figureMode) return;
    if (mode == 1) {
        if (!figure_) {
            // The figure becomes a member only after it has initialised. On failure the local one
            // is destroyed, figureMode stays 0, and a later call tries again.
            auto figure = std::make_unique<CharSprite3D>("player", this, renderClass);
            // Without a figure the look stays as it was.
            if (!figure->Initialise()) return;
            figure_ = std::move(figure);
        }
        // Set on every switch to 3D, not just on creation, because the figure is kept while sex
        // and the game state may change.
        figure_->SetBindVariant(sex);
        SetFigureUsage();
        if (sprite_) sprite_->Reset();
        CarryOnEntity(figure_.get());
    } else {
        if (figure_) figure_->Reset();
        CarryOnEntity(sprite_.get());
    }
    // Must be set before UpdateAnchors, which uses ShownFigure, and so figureMode, to decide
    // whether the figure or the sprite receives the bounds.
    figureMode = mode;
    // A new look is composed from the start, with the bounds and the stone tint of the old one.
    lastBuiltAction = -1;
    lastPlayMode = -1;
    lookDirty = 1;
    UpdateAnchors();
    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
    // 0xFF8000 gives 255, 128 and 0.
    if (stoneOn && stoneShown)
        SetLookTint(stoneMode, (stoneColour >> 16) & 0xFF, (stoneColour >> 8) & 0xFF, stoneColour & 0xFF);
}

// The usage is 5 once the game has started, and 6 before that or without an engine.
void Player::SetFigureUsage() {
    EngineServices* engine = EngineServices::Current();
    if (figure_) figure_->SetModelUsage(engine && engine->GameStarted() ? 5 : 6);
}

// In 2D mode this returns false and leaves a figure kept from an earlier 3D look untouched.
bool Player::RotateFigure(float degrees, const Vector3& axis) {
    CharSprite3D* figure = ShownFigure();
    if (!figure) return false;
    figure->Rotate(axis, degrees);
    // The turned facing shows at once, not only at the next change of direction.
    figure->ApplyDirection(true, figure->GetDirection());
    return true;
}

bool Player::ScaleFigure(float scale) {
    CharSprite3D* figure = ShownFigure();
    if (!figure) return false;
    figure->SetScale(scale);
    return true;
}

// Starts from the body's anchors and overlays those of one weapon. Each point the weapon picture
// lacks keeps the body's value, while the bounds are replaced as a whole or not at all.
void Player::UpdateAnchors() {
    anchors = defaultAnchors;
    int32_t weaponId = 0;
    // The order up to 8 matches UpdateWeaponClass, so the weapon that sets the class also gives
    // the anchors. Only the first weapon held is tried; if its picture is missing, the body's
    // anchors stay.
    for (int32_t t : {28, 27, 26, 25, 29, 8, 2, 7, 6}) {
        auto it = weapons.find(t);
        if (it != weapons.end() && it->second.id != 0) {
            weaponId = it->second.id;
            break;
        }
    }
    if (weaponId != 0) {
        if (const FrameRecord* frame = FindFrame(ResourceKey::MakeKind8(weaponId, 16, PictureGroup()));
            frame && frame->clip) {
            for (int i = 0; i < 3; ++i) {
                if (!frame->clip->points[i].present) continue;
                anchors.point[i + 1][0] = frame->clip->points[i].x;
                anchors.point[i + 1][1] = frame->clip->points[i].y;
                anchors.present[i + 1] = 1;
            }
            if (frame->clip->boxPresent) {
                for (int i = 0; i < 4; ++i) anchors.bounds[i] = frame->clip->box[i];
                anchors.boundsPresent = 1;
            }
        }
    }
    texts_.SetAnchor(anchors.point[1][0], anchors.point[1][1]);
    if (CharSprite3D* figure = ShownFigure()) {
        figure->SetBoundsFromRect(anchors.bounds, anchors.boundsPresent != 0);
    } else if (sprite_) {
        sprite_->SetBoundsFromRect(anchors.bounds[0], anchors.bounds[1], anchors.bounds[2], anchors.bounds[3],
                                   anchors.boundsPresent);
    }
}

// The flag matters only for actions 2 and 34 at rest, where it selects play mode 3 instead of 1.
void Player::BuildLook(int32_t flag) {
    if (ShownFigure()) {
        BuildLook3D(flag);
    } else {
        BuildLook2D(flag);
    }
}

void Player::BuildLook3D(int32_t flag) {
    CharSprite3D* figure = ShownFigure();
    if (!figure) return;
    const bool sameSpeed = std::fabs(opSpeed - lastBuiltSpeed) < kSpeedEpsilon;
    // With the same action and play mode, a new speed only updates the parameters and a new
    // direction only turns the figure. A full compose happens when the look is dirty or the action
    // or play mode differs.
    if (action == lastBuiltAction && lastPlayMode == opValue) {
        if (!sameSpeed) {
            lastBuiltSpeed = opSpeed;
            figure->SetActionParams(ActionParams{opValue, 1, moveSpeed, timedDuration == -1 ? 0 : timedDuration});
        }
        if (!lookDirty) {
            if (direction != lastBuiltDirection) {
                lastBuiltDirection = direction;
                figure->ApplyDirection(false, direction);
            }
            figure->UpdateBounds(0);
            return;
        }
    }
    lastBuiltAction = action;
    lastBuiltDirection = direction;
    lastBuiltSpeed = opSpeed;
    // Back to the normal query flags first, since actions 2 and 34 may have set them to 2 in an
    // earlier build.
    if (entity_) entity_->SetQueryFlags(8);
    figure->BeginCompose(0);
    const uint8_t renderGroup = (weaponClass == 3 || weaponClass == 6) ? 13 : 12;
    // A move layer of 0 or more takes precedence over the render group chosen here.
    if (entity_ && moveLayer < 0) entity_->SetRenderGroup(renderGroup);
    if (weaponClass >= 3) StopSound();
    const int32_t group = PictureGroup();
    // From class 4 up only the class's own weapon is added; lower classes add every weapon. The
    // body parts are added in all classes.
    if (weaponClass >= 4) {
        auto it = weapons.find(ClassWeaponType(weaponClass));
        if (it != weapons.end() && it->second.id != 0)
            figure->AddPart(it->second.id, group, static_cast<uint8_t>(it->first), 0, 0);
    } else {
        for (const auto& [type, w] : weapons)
            if (w.id != 0) figure->AddPart(w.id, group, static_cast<uint8_t>(type), 0, 0);
    }
    for (const auto& [type, part] : bodyParts) figure->AddPart(part, 0, static_cast<uint8_t>(type), 1, 0);

    ActionParams params;
    if (timed) {
        params.mode = 1;
    } else {
        params.mode = opValue;
        params.second = std::fabs(opSpeed - moveSpeed) < kSpeedEpsilon ? 1 : 0;
        if (moveState == 2 && requestedAction_ == 6) params.mode = 1;
        if (moveState == 0) {
            if (action == 1) params.mode = 1;
            if (action == 2 || action == 34) {
                params.mode = flag ? 3 : 1;
                if ((renderClass == 1 || renderClass == 2) && entity_) entity_->SetQueryFlags(2);
            }
        }
    }
    params.fourth = timedDuration == -1 ? 0 : timedDuration;
    // A player at rest passes speed 0.
    params.speed = moveState != 0 ? moveSpeed : 0.0f;
    figure->SetActionParams(params);
    figure->Assemble(lastBuiltAction, lastBuiltDirection);
    // Stores opValue rather than params.mode, because the check at the top compares opValue.
    // Action 1 at rest with opValue 0 plays in mode 1, and storing that 1 would force a new
    // compose on every call.
    lastPlayMode = opValue;
    lookDirty = 0;
    // The sound list is named by the main part's picture.
    uint32_t soundList = 0;
    if (auto body = bodyParts.find(3); body != bodyParts.end())
        if (const FrameRecord* frame = BodyFrame(body->second)) soundList = frame->headerU32;
    PlayActionSound(soundList, action, static_cast<uint32_t>(params.fourth), action == 5 || action == 37);
}

void Player::BuildLook2D(int32_t flag) {
    if (!sprite_) return;
    // Unlike the 3D build, any difference here, even in direction alone, composes the whole sprite
    // again.
    if (!lookDirty && direction == lastBuiltDirection && action == lastBuiltAction && lastPlayMode == opValue &&
        std::fabs(opSpeed - lastBuiltSpeed) < kSpeedEpsilon) {
        return;
    }
    lastBuiltDirection = direction;
    lastBuiltAction = action;
    lastBuiltSpeed = opSpeed;
    if (entity_) entity_->SetQueryFlags(8);
    sprite_->BeginCompose(moveState == 1 ? 1 : 0);
    const int32_t group = PictureGroup();
    const FrameRecord* deciding = nullptr;
    uint8_t renderGroup = 12;
    if (weaponClass <= 1) {
        bool bodyHidden = false;
        for (const auto& [type, w] : weapons) {
            ResourceKey key = ResourceKey::MakeKind8Part(w.id, 16, group, direction, action);
            const FrameRecord* frame = FindFrame(key);
            if (frame) {
                sprite_->AddPart(key, frame, static_cast<uint32_t>(w.value), 0);
                // A weapon of type 2 hides the body only if its own picture was found, so a
                // missing weapon picture does not leave the player without a body.
                if (type == 2) bodyHidden = true;
            }
        }
        for (const auto& [type, part] : bodyParts) {
            ResourceKey key = ResourceKey::MakeKind16(static_cast<uint32_t>(part), type, direction, action);
            const FrameRecord* frame = FindFrame(key);
            // The body's picture decides timing and sound even when it is hidden. Another part
            // stands in until part 3 is reached, and keeps the role if the body has no picture.
            if (type == 3 || !deciding) deciding = frame ? frame : deciding;
            if (frame && !(type == 3 && bodyHidden)) sprite_->AddPart(key, frame, 0, 0);
        }
    } else {
        if (weaponClass >= 4) StopSound();
        const int32_t t = ClassWeaponType(weaponClass);
        auto it = weapons.find(t);
        if (it != weapons.end()) {
            ResourceKey key = ResourceKey::MakeKind8Part(it->second.id, 16, group, direction, action);
            // From class 2 up the weapon picture alone makes the look, and no body parts are
            // added. If it is missing, the sprite stays without parts and the duration and sound
            // list are 0.
            deciding = FindFrame(key);
            if (deciding) sprite_->AddPart(key, deciding, static_cast<uint32_t>(it->second.value), 0);
        }
        renderGroup = (weaponClass == 3 || weaponClass == 6) ? 13 : 12;
    }

    int32_t frames = 0;
    uint32_t duration = 0;
    if (deciding && !(deciding->clip && deciding->clip->flag3D)) {
        frames = deciding->pieceCount;
        // One cycle lasts the frame count times the header value, so 8 frames at 100 give 800. A
        // negative header value counts as 0, which keeps the unsigned product from becoming huge.
        duration = static_cast<uint32_t>(frames) * static_cast<uint32_t>(std::max<int16_t>(deciding->headerValue, 0));
    }
    PlayRecord play;
    bool soundLoops = false;
    play.frameCount = frames;
    play.totalDuration = duration;
    if (timed) {
        play.playMode = 1;
        // A timed duration of -1 keeps the picture's own cycle length.
        if (timedDuration != -1) play.totalDuration = static_cast<uint32_t>(timedDuration);
    } else if (moveState == 1) {
        play.playMode = opValue;
        play.keepTime = std::fabs(opSpeed - moveSpeed) < kSpeedEpsilon ? 1 : 0;
        soundLoops = true;
        if (action == 5 && duration > 0 && deciding && moveSpeed > kSpeedEpsilon) {
            // The walk cycle is timed to the ground it covers, so the feet match the movement.
            // Header shorts of 64 and 48 give a step of 80 pixels, which at speed 0.16 takes 500
            // ms.
            const float step = std::sqrt(static_cast<float>(deciding->headerShorts[0]) * deciding->headerShorts[0] +
                                         static_cast<float>(deciding->headerShorts[1]) * deciding->headerShorts[1]);
            if (step > 0) play.totalDuration = static_cast<uint32_t>(step / moveSpeed);
        }
    } else if (moveState == 2) {
        play.playMode = opValue;
        soundLoops = action != 2;
        if (requestedAction_ == 6) {
            play.playMode = 1;
            play.totalDuration = 500;
        }
    } else {
        play.playMode = opValue;
        if (action == 1) play.playMode = 1;
        if (action == 2 || action == 34) {
            play.playMode = flag ? 3 : 1;
            renderGroup = 8;
            if ((renderClass == 1 || renderClass == 2) && entity_) entity_->SetQueryFlags(2);
        }
    }
    // Set only after the branches above, because actions 2 and 34 at rest change the group to 8.
    if (entity_ && moveLayer < 0) entity_->SetRenderGroup(renderGroup);
    sprite_->SetPlayRecord(play);
    // The deciding picture's header names the sound list of its actions.
    PlayActionSound(deciding ? deciding->headerU32 : 0u, action, play.totalDuration, soundLoops);
    sprite_->EndCompose();
    lookDirty = 0;
    lastPlayMode = opValue;
}

// Without a figure or a sprite the answer is false, so a look that does not exist never counts as
// played out.
bool Player::LookPlayedOut() const {
    if (CharSprite3D* figure = ShownFigure()) return figure->IsActionFinished();
    return sprite_ && sprite_->IsCycleCompleted();
}

}  // namespace quillon
