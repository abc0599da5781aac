/*
 * Plays one effect as a sequence of stages, each showing a picture, a particle system or a
 * character attachment, with an optional sound. Init parses the blob into parts and starts stage
 * 0; each Update then advances, moves or ends the effect and returns false once it is over.
 * StartStage is the single place where a stage's visual, sound and player action are set up, and
 * it first releases what the previous stage had attached. Positions are derived from the source
 * and target anchors, so most stages follow players that move.
 */
#include "engine/effects/EffectInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/resources/ByteReader.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/ResourceKey.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/CompositeSprite.h"
#include "engine/core/scene/DirectionMath.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/core/scene/SceneNode.h"
#include "engine/core/scene/SpriteEntity.h"
#include "engine/core/scene/SpritePictureSource.h"
#include "engine/effects/ParticleClock.h"
#include "engine/effects/ParticleSystemManager.h"
#include "engine/effects/SoundList.h"
#include "engine/effects/SoundManager.h"
#include "engine/world/MapManager.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"
#include "engine/scene3d/AttachmentManager.h"

namespace quillon {

namespace {
constexpr int32_t kNoAction = 128;
// AnchorAngle returns this when both ends lie on the same point. It is far outside any angle in
// radians, so it can't be mistaken for a real one.
constexpr float kNoDirection = 800.0f;

PlayerManager* Players() { return PlayerManager::Instance(); }

SoundManager* SoundOn() {
    SoundManager* s = SoundManager::Instance();
    return s && s->IsAvailable() ? s : nullptr;
}

float SceneDepth() {
    SceneManager* s = SceneManager::Instance();
    return s ? s->GetCameraDistance() : 0.0f;
}

bool IsPlayer(const EffectAnchor& a) { return a.kind == 1; }
}  // namespace

// The blob is a 32-bit count followed by that many records of kRecordSize bytes. The length must
// match exactly, otherwise the list comes back empty; the product is taken in 64 bits so that a
// huge count can't wrap round to a matching length.
std::vector<EffectPart> EffectPart::ParseBlob(const uint8_t* data, uint32_t length) {
    std::vector<EffectPart> parts;
    if (!data || length < 4) return parts;
    ByteReader r(data, length);
    const uint32_t n = r.U32(0);
    if (static_cast<uint64_t>(n) * kRecordSize + 4 != length) return parts;
    parts.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t o = 4 + i * kRecordSize;
        EffectPart p;
        p.id = r.U32(o);
        p.soundListId = r.U32(o + 4);
        p.kind = static_cast<int8_t>(r.U8(o + 8));
        p.mode = static_cast<int8_t>(r.U8(o + 9));
        const int32_t layer = static_cast<int8_t>(r.U8(o + 10));
        // One layer byte feeds two fields: 1 selects render group 9, while 2 and 3 select player
        // lists 1 and 2, which make Update hang the sprite on the anchored player.
        p.renderGroup = layer == 1 ? 9 : 16;
        p.playerList = layer == 2 ? 1 : layer == 3 ? 2 : 0;
        p.anchor = static_cast<int8_t>(r.U8(o + 11));
        p.duration = r.U32(o + 12);
        p.speed = static_cast<float>(r.U32(o + 16));
        p.action = static_cast<int16_t>(r.U16(o + 20));
        p.sourcePointType = static_cast<int8_t>(r.U8(o + 22));
        p.targetPointType = static_cast<int8_t>(r.U8(o + 23));
        p.usePointTypes = r.U8(o + 24) == 1;
        p.positionChoice = static_cast<int8_t>(r.U8(o + 25));
        p.directionInKey = r.U8(o + 26) == 1;
        p.sixteenSectors = r.U8(o + 27) == 1;
        p.actionInKey = r.U8(o + 28) == 1;
        p.directionType = static_cast<int8_t>(r.U8(o + 29));
        p.particlePriority = r.U8(o + 30);
        parts.push_back(p);
    }
    return parts;
}

EffectInstance::EffectInstance() = default;

// Order matters here: the sprite leaves its owning player and the entity leaves the node before
// either is destroyed, and the entity goes before the sprite it was built on. The node is
// destroyed by the name Init gave it. Fly characters still pending are dropped, not shown.
EffectInstance::~EffectInstance() {
    DetachFromPlayer();
    if (node) node->DetachAllObjects();
    entity.reset();
    sprite.reset();
    if (node) {
        if (SceneManager* scene = SceneManager::Instance()) scene->DestroySceneNode(name);
        node = nullptr;
    }
    if (localId != 0 && soundKey.soundId != 0)
        if (SoundManager* s = SoundOn()) s->StopGameSound(soundKey);
    ReleaseAttached();
    flyChars.clear();
}

// Kind 1 holds a player id, kind 3 a map position with x in the high and y in the low 16 bits,
// counted in eighths of a map cell. For example 0x000A0014 is x 10, y 20. Any other kind is
// invalid.
bool EffectInstance::AnchorValid(const EffectAnchor& a) {
    if (a.kind == 1) {
        PlayerManager* p = Players();
        return p && p->HasPlayer(a.value) != 0;
    }
    if (a.kind == 3) {
        MapManager* m = MapManager::Instance();
        if (!m) return false;
        const auto x = static_cast<uint32_t>(a.value) >> 16, y = static_cast<uint32_t>(a.value) & 0xFFFFu;
        return static_cast<int64_t>(x) < static_cast<int64_t>(m->GetWidth()) * 8 &&
               static_cast<int64_t>(y) < static_cast<int64_t>(m->GetHeight()) * 8;
    }
    return false;
}

// End 0 is the source, any other value the target. The output is zeroed first and stays zero for
// an invalid anchor, which AnchorAngle relies on because it ignores the result.
bool EffectInstance::AnchorPosition(int end, Vector3& out) const {
    const EffectAnchor& a = end == 0 ? source : target;
    const int32_t pointType = usePointTypes ? (end == 0 ? sourcePointType : targetPointType) : 0;
    out = Vector3::ZERO;
    if (!AnchorValid(a)) return false;
    if (a.kind == 1) return Players()->GetPlayerPoint(a.value, out, pointType);
    const auto x = static_cast<float>(static_cast<uint32_t>(a.value) >> 16);
    const auto y = static_cast<float>(static_cast<uint32_t>(a.value) & 0xFFFFu);
    // Each step is 4 scene units wide and the point is its centre, with y negated because scene y
    // runs upwards: x 10, y 20 gives 42, -82.
    out = Vector3(x * 4 + 2, -(y * 4 + 2), -SceneDepth());
    return true;
}

Vector3 EffectInstance::CameraPosition() const {
    SceneManager* s = SceneManager::Instance();
    Camera* c = s ? s->GetCamera() : nullptr;
    if (!c) return Vector3(0, 0, -SceneDepth());
    return Vector3(c->GetPosition().x, c->GetPosition().y, -SceneDepth());
}

// An explicit anchor wins, then positionChoice, then a default: the source for mode 2 or kind 6,
// the target otherwise. When the camera isn't allowed, anchor 3 falls through to the last two
// rules.
Vector3 EffectInstance::StagePosition(const EffectPart& p, bool cameraAllowed, bool& valid) const {
    Vector3 v;
    int end;
    if (p.anchor == 1) {
        end = 0;
    } else if (p.anchor == 2) {
        end = 1;
    } else if (p.anchor == 3 && cameraAllowed) {
        valid = true;
        return CameraPosition();
    } else if (p.positionChoice == 1) {
        end = 0;
    } else if (p.positionChoice == 2) {
        end = 1;
    } else {
        end = (p.mode == 2 || p.kind == 6) ? 0 : 1;
    }
    valid = AnchorPosition(end, v);
    return v;
}

// Type 2 gives the source player's facing, or a quarter turn if the source is no player. Type 1
// looks from target to source, other types from source to target. The y values are negated back to
// the map's downward axis.
float EffectInstance::AnchorAngle(int32_t type) const {
    if (type == 2) {
        if (!IsPlayer(source)) return 3.14159265358979f / 2;
        PlayerManager* pm = Players();
        const Player* pl = pm ? pm->FindPlayer(source.value) : nullptr;
        return DirectionMath::DirectionToAngle(pl ? pl->direction : 0);
    }
    Vector3 s, t;
    AnchorPosition(0, s);
    AnchorPosition(1, t);
    if (s == t) return kNoDirection;
    if (type == 1) return DirectionMath::AngleFromTo(t.x, -t.y, s.x, -s.y);
    return DirectionMath::AngleFromTo(s.x, -s.y, t.x, -t.y);
}

// Packs the variant part of the picture key: kind in the top byte, then half step, direction and
// action. Kind 3 with direction 2 and action 5 gives 0x03000205; fields the part doesn't ask for
// stay 0.
uint32_t EffectInstance::StageCode() const {
    if (stage < 0 || stage >= static_cast<int32_t>(parts.size())) return 0;
    const EffectPart& p = parts[stage];
    uint32_t a = p.actionInKey ? static_cast<uint32_t>(p.action) & 0xFF : 0;
    uint32_t c = 0, d = 0;
    if (p.directionInKey) {
        const float angle = AnchorAngle(p.directionType);
        if (p.sixteenSectors) {
            int dir = 0, half = 0;
            DirectionMath::AngleToDirection16(angle, dir, half);
            c = static_cast<uint32_t>(dir) & 0xFF;
            d = static_cast<uint32_t>(half) & 0xFF;
        } else {
            c = static_cast<uint32_t>(DirectionMath::AngleToDirection8(angle)) & 0xFF;
        }
    }
    return (static_cast<uint32_t>(p.kind) & 0xFF) << 24 | d << 16 | c << 8 | a;
}

// Does nothing unless an attachment is held and the anchored end is a player. StartStage calls it
// once, and Update calls it again when rearmed is set.
void EffectInstance::BindAttachmentToAnchor(const EffectPart& part) {
    PlayerManager* pm = Players();
    if (!pm || attachedKind != 2) return;
    if (part.anchor == 1 && IsPlayer(source)) pm->AttachToPlayerFigure(source.value, attachedHandle);
    else if (part.anchor == 2 && IsPlayer(target)) pm->AttachToPlayerFigure(target.value, attachedHandle);
}

// attachedKind tells which manager the handle belongs to: 1 the particle systems, 2 the
// attachments. Both fields are cleared, so a repeated call has no effect.
void EffectInstance::ReleaseAttached() {
    if (attachedKind == 1) {
        if (ParticleSystemManager* m = ParticleSystemManager::Instance()) m->ReleaseSystem(attachedHandle);
    }
    if (attachedKind == 2) {
        if (AttachmentManager* m = AttachmentManager::Instance()) m->DestroyAttachment(attachedHandle);
    }
    attachedKind = 0;
    attachedHandle = 0;
}

void EffectInstance::ReleaseFlyChars() {
    PlayerManager* pm = Players();
    std::vector<PendingFlyChar> list;
    // The list is emptied before anything is shown, so each entry appears at most once, although
    // StartStage can come here both at a target stage and at the end.
    list.swap(flyChars);
    if (!pm) return;
    for (const PendingFlyChar& f : list)
        pm->AddFlyCharacter(f.playerId, f.style, f.font, f.text, f.kind, f.maxScale, f.shrinkBack);
}

void EffectInstance::DetachFromPlayer() {
    if (sprite && sprite->GetOwner()) sprite->GetOwner()->DetachSprite(sprite->GetListNumber(), sprite.get());
}

// Plays the first entry of the group with the lowest key. If the list can't be loaded or has
// nothing to play, the sound under the current key is stopped instead.
void EffectInstance::PlayStageSound(uint32_t listId, float x, float y, bool loop) {
    SoundManager* s = SoundOn();
    if (!s) return;
    SoundList list;
    if (!s->LoadSoundList(listId, list) || list.empty()) {
        s->StopGameSound(soundKey);
        return;
    }
    const SoundListGroup* smallest = &list.groups.front();
    for (const SoundListGroup& g : list.groups)
        if (g.key < smallest->key) smallest = &g;
    if (smallest->entries.empty()) {
        s->StopGameSound(soundKey);
        return;
    }
    const uint32_t number = smallest->entries.front().SoundNumber();
    soundKey.soundId = number;
    s->PlayGameSound(s->GetSoundFilePath(number), soundKey, x, y, loop, false);
}

bool EffectInstance::Init(SceneNode* parent, const EffectAnchor& src, uint32_t tmpl, uint32_t id, const uint8_t* blob,
                          uint32_t length, uint16_t lifetime, const EffectAnchor& dst, float speed) {
    source = src;
    target = dst;
    templateId = tmpl;
    localId = id;
    soundKey = EffectSoundKey(id, 0);
    parts = EffectPart::ParseBlob(blob, length);
    // A caller's speed replaces that of the moving stages only, scaled by 0.04: 1000 becomes 40
    // units a second in Move. Zero keeps the speeds from the blob.
    if (speed > 0)
        for (EffectPart& p : parts)
            if (p.mode == 2) p.speed = speed * 0.04f;
    name = "Effect_" + std::to_string(id);
    if (parent) {
        node = parent->CreateChildSceneNode(name);
        if (!node) return false;
    }
    sprite = std::make_unique<CompositeSprite>("effect", 0, -1);
    entity = std::make_unique<SpriteEntity>(name, sprite.get());
    entity->SetQueryFlags(16);
    entity->SetVisibilityFlags(0x10000);
    if (node) node->AttachObject(entity.get());
    stage = 0;
    // The result is not checked: with an empty or malformed blob Init still succeeds, and the
    // first Update ends the effect.
    StartStage(0);
    const uint32_t now = ParticleClock::Now();
    lastUpdate = now;
    // The lifetime is in seconds and the clock in milliseconds. An endTime of 0 means no limit.
    endTime = lifetime > 0 ? now + static_cast<uint32_t>(lifetime) * 1000u : 0;
    return true;
}

// Particle systems are placed through their manager at depth 0, and attachments are left alone
// because they are bound to a figure. Everything else moves with the node.
void EffectInstance::PlaceVisual(const EffectPart& part) {
    if (part.kind == 10) {
        if (attachedKind == 1)
            if (ParticleSystemManager* m = ParticleSystemManager::Instance())
                m->SetSystemPosition(attachedHandle, Vector3(position.x, position.y, 0));
    } else if (part.kind != 11 && node) {
        node->SetPosition(position);
    }
}

// Returns false for an index outside the parts, which is how running past the last stage ends the
// effect; pending fly characters are shown at that point.
bool EffectInstance::StartStage(int32_t index) {
    ReleaseAttached();
    if (parts.empty() || index < 0 || index >= static_cast<int32_t>(parts.size())) {
        ReleaseFlyChars();
        return false;
    }
    EffectPart& part = parts[index];
    // These must be set before StagePosition is called, since AnchorPosition reads them to pick
    // the point on a player.
    usePointTypes = part.usePointTypes ? 1 : 0;
    sourcePointType = part.usePointTypes ? part.sourcePointType : 0;
    targetPointType = part.usePointTypes ? part.targetPointType : 0;
    const uint32_t now = ParticleClock::Now();
    part.startTime = now;
    bool valid = false;
    position = StagePosition(part, true, valid);
    if (node) node->SetPosition(position);
    int32_t playerValue = 0;
    PlayerManager* pm = Players();
    // The source player acts facing the target, or in direction 0 if both stand on one point. The
    // value fetched for the action, if not zero, later replaces the picture's play time.
    if (part.anchor == 1 && IsPlayer(source) && part.action != kNoAction && pm) {
        const float angle = AnchorAngle(0);
        const int32_t direction = angle == kNoDirection ? 0 : DirectionMath::AngleToDirection8(angle);
        playerValue = pm->GetPlayerValue(source.value, part.action);
        pm->DoPlayerAction(source.value, direction, part.action, playerValue);
    }
    if (part.anchor == 2) ReleaseFlyChars();
    if (sprite) sprite->ReleaseParts();
    uint32_t soundList = part.soundListId;
    bool silent = false;
    if (part.id != 0) {
        if (part.kind == 10) {
            if (ParticleSystemManager* m = ParticleSystemManager::Instance()) {
                attachedHandle = m->RequestSystem(part.id, 1);
                m->SetSystemPriority(attachedHandle, part.particlePriority);
                attachedKind = 1;
                bool ok = false;
                // The camera is ruled out here, so a camera-anchored system starts at one of the
                // two ends; the next Update moves it to the camera.
                const Vector3 at = StagePosition(part, false, ok);
                m->SetSystemPosition(attachedHandle, Vector3(at.x, at.y, 0));
            }
        } else if (part.kind == 11) {
            // A character attachment from its definition record, bound to the anchored player's
            // figure; without a record the stage shows nothing and plays no sound.
            AttachmentManager* m = AttachmentManager::Instance();
            const int32_t handle = m ? m->CreateAttachmentById(part.id, 0, 0, false) : 0;
            if (handle != 0) {
                attachedKind = 2;
                attachedHandle = handle;
                BindAttachmentToAnchor(part);
            } else {
                silent = true;
            }
        } else {
            ResourceKey key = ResourceKey::MakeKind128(part.id, StageCode());
            const FrameRecord* picture = SpritePictureSource::Current().FindPicture(key);
            uint32_t t = 0;
            if (picture && picture->pieceCount > 0) {
                // Play time is the piece count times the header value, with negative values taken
                // as 0: 8 pieces at 50 give 400 ms.
                t = static_cast<uint32_t>(picture->pieceCount) *
                    static_cast<uint32_t>(std::max<int16_t>(picture->headerValue, 0));
                if (soundList == 0) soundList = picture->headerU32;
            }
            if (playerValue != 0) t = static_cast<uint32_t>(playerValue);
            // A mode 1 stage lasts exactly one play, so the blob's duration is overwritten. If
            // there is neither a picture nor a player value it is 0, and the next Update moves on.
            if (part.mode == 1) part.duration = t;
            if (sprite) {
                sprite->BeginCompose(0);
                if (picture) sprite->AddPart(key, picture, 0, 0);
                PlayRecord play;
                play.frameCount = picture ? picture->pieceCount : 0;
                play.totalDuration = t;
                play.playMode = part.mode == 1 ? 1 : 0;
                sprite->SetPlayRecord(play);
                sprite->EndCompose();
            }
            if (entity) entity->SetRenderGroup(static_cast<uint8_t>(part.renderGroup));
        }
    }
    // Mode 1 plays the sound once; the other modes loop it.
    if (soundList != 0 && !silent) PlayStageSound(soundList, position.x, position.y, part.mode != 1);
    return true;
}

// Returns true on arrival: at zero speed, within 8 units, or after overshooting. Overshoot shows
// as the remaining offset pointing against the old one, so the cosine is -1: 20 units to go and a
// step of 30 leaves 10 units backwards. The position isn't snapped to the goal.
bool EffectInstance::Move(Vector3& pos, const Vector3& to, float speed, uint32_t elapsed) {
    if (std::fabs(speed) <= 1.1920929e-7f) return true;
    const Vector3 offset = to - pos;
    if (offset.Length() <= 8.0f) return true;
    const float step = static_cast<float>(elapsed) * speed * 0.001f;
    pos += offset.NormalisedCopy() * step;
    const Vector3 next = to - pos;
    const float lengths = std::max(offset.Length() * next.Length(), 1e-6f);
    const float c = std::clamp((offset.x * next.x + offset.y * next.y + offset.z * next.z) / lengths, -1.0f, 1.0f);
    return std::acos(c) == std::acos(-1.0f);
}

// Stage 0 means the last one; a number out of range cancels a skip already pending. The jump
// itself waits for the next Update, but the target changes at once: type 1 pins it to the map
// position under the effect, type 2 to a given packed one.
void EffectInstance::Skip(int32_t s, int32_t type, int32_t value) {
    skipPending = 0;
    const auto count = static_cast<int32_t>(parts.size());
    if (s == 0) {
        skipStage = count - 1;
        skipPending = 1;
    } else if (s > 0 && s < count) {
        skipStage = s;
        skipPending = 1;
    }
    if (type == 1) {
        const auto x = static_cast<int32_t>(std::floor(position.x / 4.0f));
        const auto y = static_cast<int32_t>(std::floor(-position.y / 4.0f));
        target = {3, static_cast<int32_t>((static_cast<uint32_t>(x) << 16) + static_cast<uint32_t>(y))};
    } else if (type == 2) {
        target = {3, value};
    }
}

// Restarts the timer of the current stage. Only modes 1 and 3 run on time, so other stages are
// unaffected.
void EffectInstance::Rearm() {
    if (stage < 0 || stage >= static_cast<int32_t>(parts.size())) return;
    EffectPart& p = parts[stage];
    if (p.mode == 1 || p.mode == 3) p.startTime = ParticleClock::Now();
}

bool EffectInstance::Update(const float* box) {
    const uint32_t now = ParticleClock::Now();
    const uint32_t previous = lastUpdate;
    lastUpdate = now;
    if (endTime != 0 && endTime <= now) return false;
    if (parts.empty()) return false;
    // A pending skip replaces the normal advance for this update, so the old stage's timer or
    // movement is not looked at.
    if (skipPending) {
        skipPending = 0;
        stage = skipStage;
        if (!StartStage(stage)) return false;
    } else {
        EffectPart& p = parts[stage];
        if (p.mode == 1 || p.mode == 3) {
            if (now >= p.startTime + p.duration) {
                ++stage;
                if (!StartStage(stage)) return false;
            }
        } else if (p.mode == 2) {
            Vector3 to;
            // The target is read again on every update, so the effect homes in on a moving player
            // and ends if the target is no longer valid.
            if (!AnchorPosition(1, to)) return false;
            if (Move(position, to, p.speed, now - previous)) {
                ++stage;
                if (!StartStage(stage)) return false;
            } else {
                PlaceVisual(p);
                if (SoundManager* s = SoundOn()) s->SetGameSoundPosition(soundKey, position.x, position.y);
            }
        }
    }
    // Fetched only now because stage may have changed above; each StartStage that succeeded
    // guarantees the index is in range.
    const EffectPart& part = parts[stage];
    PlayerManager* pm = Players();
    // Mode 4 has no timer. It ends when the anchored player's state becomes 2 or 34, with 128
    // standing in where no state can be read. Attachments ignore the state and are only bound
    // again after a rearm.
    if (part.mode == 4) {
        int32_t state = 128;
        if (part.anchor == 2) state = pm && IsPlayer(target) && pm->HasPlayer(target.value) ? pm->GetPlayerState(target.value) : 128;
        else if (part.anchor == 1) state = pm ? pm->GetPlayerState(source.value) : 128;
        if (part.kind == 11) {
            if (rearmed && attachedKind == 2) {
                rearmed = 0;
                BindAttachmentToAnchor(part);
            }
        } else if (state == 2 || state == 34) {
            return false;
        }
    }
    // Anchored stages follow their end on every update, and losing the anchor ends the effect.
    if (part.anchor == 1 || part.anchor == 2 || part.anchor == 3) {
        if (part.anchor == 3) {
            position = CameraPosition();
        } else if (!AnchorPosition(part.anchor == 1 ? 0 : 1, position)) {
            return false;
        }
        PlaceVisual(part);
    }
    // Runs once per stage. The sprite leaves the previous player before it may join another one's
    // list; lastStartedStage is -1 before the first pass.
    if (stage != lastStartedStage) {
        if (lastStartedStage != -1) DetachFromPlayer();
        lastStartedStage = stage;
        if (part.playerList != 0 && pm && sprite) {
            const EffectAnchor* end = part.anchor == 1 ? &source : part.anchor == 2 ? &target : nullptr;
            if (end && IsPlayer(*end)) pm->AttachEffectSprite(end->value, part.playerList, sprite.get());
        }
    }
    if (entity && pm) {
        const EffectAnchor* end = part.anchor == 1 ? &source : part.anchor == 2 ? &target : nullptr;
        if (end && IsPlayer(*end)) {
            const Player* pl = pm->FindPlayer(end->value);
            // The effect is hidden along with its player, and also when the player can't be found.
            entity->SetVisible(pl != nullptr && pl->visible != 0);
        }
    }
    // The box holds the minimum x, y, z and then the maximum. Leaving it ends only effects with a
    // server id below 10000000 that involve no player at either end; the rest go on outside it.
    if (box && serverId < 10000000u && part.anchor != 1 && part.anchor != 2 && !IsPlayer(source) && !IsPlayer(target)) {
        return position.x >= box[0] && position.y >= box[1] && position.z >= box[2] && position.x <= box[3] &&
               position.y <= box[4] && position.z <= box[5];
    }
    return true;
}

}  // namespace quillon
