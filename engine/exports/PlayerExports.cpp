// Players: the actor exports and the effect exports of the same family.
// Creation (the record between QL_BeginAddPlayer and QL_EndAddPlayer), looks, operations, the
// own avatar's requests and reports, queries, tint and alpha go to the player manager and its
// players. The effect exports go to the effect manager (without one: 0, -1 or nothing).
// QL_SetPlayerVisibleByType keeps the engine's hidden-type mask. The name and blood-bar exports
// draw nothing by design; QL_SetBloodColor is inert.
#include <cmath>

#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/QuillonExports.h"
#include "engine/world/Direction.h"
#include "engine/core/cursor/GameCursor.h"
#include "engine/exports/ScreenSwitches.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/effects/EffectManager.h"
#include "engine/world/GoodsManager.h"
#include "engine/world/Player.h"
#include "engine/world/PlayerManager.h"
#include "engine/world/SelfPlayer.h"

using quillon::exports::Guarded;

namespace {

// Null covers both a missing engine and an engine without an effect manager.
quillon::EffectManager* Effects() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? engine->GetEffectManager() : nullptr;
}

// The record of the add in progress, or null outside one.
quillon::PlayerCreateRecord* OpenRecord() {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    return players && players->IsAddOpen() ? &players->GetRecord() : nullptr;
}

// Looked up afresh for each call. No export keeps the pointer after it returns, since
// QL_DeletePlayer may remove the player in between.
quillon::Player* Find(int32_t id) {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    return players ? players->FindPlayer(id) : nullptr;
}

// HasPlayer answers a code, and 1 is the one taken for the own avatar. The casts to SelfPlayer
// further down depend on this test.
bool IsOwn(int32_t id) {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    return players && players->HasPlayer(id) == 1;
}

quillon::SelfPlayer* Own() {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    return players ? players->GetSelf() : nullptr;
}

// Gives the locks their present time and new operations their start. Without an engine it is 0,
// which is below any non-zero expiry, so a timed lock then stays closed.
uint32_t NowMs() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? static_cast<uint32_t>(engine->GetTimeMs()) : 0u;
}

// A lock with a time that has come is taken off; true while it still blocks.
bool OperationLocked(bool untimedBlocks) {
    const auto lock = quillon::ScreenSwitches::OperationLock();
    if (!lock.on) return false;
    // An expiry of 0 means the lock has no end time. QL_MoveSelf passes true and stays blocked by
    // such a lock; QL_MoveDirect passes false, which takes the lock off and lets the step through.
    if (lock.expiry == 0) {
        if (untimedBlocks) return true;
        quillon::ScreenSwitches::UnlockOperation();
        return false;
    }
    // The expiry itself no longer blocks: with 5000, a call at 4999 is refused and a call at 5000
    // removes the lock.
    if (NowMs() < lock.expiry) return true;
    quillon::ScreenSwitches::UnlockOperation();
    return false;
}

// Works like OperationLocked(true) on a separate lock: without an end time it holds until other
// code removes it.
bool MovingLocked() {
    const auto lock = quillon::ScreenSwitches::MovingLock();
    if (!lock.on) return false;
    if (lock.expiry == 0) return true;
    if (NowMs() < lock.expiry) return true;
    quillon::ScreenSwitches::UnlockMoving();
    return false;
}

// Bits of the scene's visibility mask for names (base 0x80) or blood bars (base 0x400) of a type.
uint32_t ClassBit(uint32_t base, int32_t type) { return type >= 0 && type <= 2 ? base << type : 0x1u; }

// Without a scene manager the mask is 0, so the visibility queries answer 0.
uint32_t LayerMask() {
    quillon::SceneManager* scene = quillon::SceneManager::Instance();
    return scene ? scene->GetLayerMask() : 0u;
}

void SetLayerBit(uint32_t bit, bool on) {
    quillon::SceneManager* scene = quillon::SceneManager::Instance();
    if (!scene) return;
    // The mask is shared by names, blood bars, floating text and other layers, so it is read,
    // changed in one bit and written back.
    const uint32_t mask = scene->GetLayerMask();
    scene->SetLayerMask(on ? (mask | bit) : (mask & ~bit));
}

// A name, blood or floating-text switch: the bit changes and the player root refreshes.
void SetPlayerClassBit(uint32_t bit, bool on) {
    // The bit changes before the refresh, so that the refresh meets the new mask.
    SetLayerBit(bit, on);
    if (quillon::PlayerManager* players = quillon::CurrentPlayers()) players->RefreshObjects();
}

}  // namespace

extern "C" {

void QL_SetNewPlayerWeaponList(const Quillon::WeaponList& list) {
    quillon::PlayerCreateRecord* record = OpenRecord();
    if (!record) return;
    // Replaces the weapons given so far for this add; an empty list leaves the record with none.
    record->weapons.clear();
    // Assignment lets the last entry of a repeated type win, while the emplace in
    // QL_SetNewPlayerWeapon keeps the first.
    for (const auto& [type, info] : list)
        record->weapons[static_cast<int32_t>(type)] = quillon::WeaponInfo{info.id, info.value};
}

// Has to succeed before the QL_SetNewPlayer exports have an effect: they ask OpenRecord, which is
// null while no add is open. The host then fills the record in whatever order it likes and closes
// it with QL_EndAddPlayer.
int32_t QL_BeginAddPlayer(int32_t id, uint8_t isSelf) {
    return Guarded<int32_t>("QL_BeginAddPlayer", [&]() -> int32_t {
        quillon::PlayerManager* players = quillon::CurrentPlayers();
        return players && players->BeginAddPlayer(id, isSelf != 0) ? 1 : 0;
    });
}

void QL_SetNewPlayerType(int32_t type) {
    if (quillon::PlayerCreateRecord* record = OpenRecord()) record->playerType = type;
}

void QL_SetNewPlayerPickInfo(const int32_t* tag) {
    quillon::PlayerCreateRecord* record = OpenRecord();
    if (!record || !tag) return;
    // Four integers are copied, so the host's array must hold at least four and is not needed
    // after the call.
    record->tag = {tag[0], tag[1], tag[2], tag[3]};
}

void QL_SetNewPlayerBody(int32_t partType, int32_t partId) {
    if (quillon::PlayerCreateRecord* record = OpenRecord()) record->bodyParts.emplace(partType, partId);
}

// A second call with the same type changes nothing, because emplace leaves an existing entry
// alone.
void QL_SetNewPlayerWeapon(int32_t type, int32_t weaponId, int32_t value) {
    if (quillon::PlayerCreateRecord* record = OpenRecord())
        record->weapons.emplace(type, quillon::WeaponInfo{weaponId, value});
}

// Sets the operation the new player starts with. The host speaks in blocks and the record holds
// world points, so both ends go through BlockCentre.
void QL_SetNewPlayerMoveOper(int32_t action, const float* from, const float* to, int32_t direction, double start,
                             float speed, int32_t value) {
    quillon::PlayerCreateRecord* record = OpenRecord();
    if (!record || !from || !to) return;
    quillon::PlayerOperation& op = record->operation;
    op.timed = 0;
    op.timedDuration = 0;
    op.actionKind = action;
    op.from = quillon::BlockCentre(from[0], from[1]);
    op.to = quillon::BlockCentre(to[0], to[1]);
    op.direction = direction;
    // Zero and negative starts become 0, because converting a negative double directly to an
    // unsigned type is undefined. The step through 64 bits keeps the low 32 bits of a larger
    // value: 4294967297 gives 1.
    op.start = start > 0 ? static_cast<uint32_t>(static_cast<int64_t>(start)) : 0u;
    // Host speeds are scaled to the engine's own measure: 100 becomes 0.004.
    op.speed = speed * 0.00004f;
    op.value = value;
}

void QL_SetNewPlayerSex(int32_t sex) {
    if (quillon::PlayerCreateRecord* record = OpenRecord()) record->sex = sex;
}

int32_t QL_EndAddPlayer(void) {
    return Guarded<int32_t>("QL_EndAddPlayer", []() -> int32_t {
        quillon::PlayerManager* players = quillon::CurrentPlayers();
        return players && players->EndAddPlayer() ? 1 : 0;
    });
}

int32_t QL_DeletePlayer(int32_t id) {
    return Guarded<int32_t>("QL_DeletePlayer", [&]() -> int32_t {
        quillon::PlayerManager* players = quillon::CurrentPlayers();
        return players && players->DeletePlayer(id, 0) ? 1 : 0;
    });
}

int32_t QL_SetPlayerBody(int32_t id, int32_t partType, int32_t partId) {
    return Guarded<int32_t>("QL_SetPlayerBody", [&]() -> int32_t {
        quillon::Player* p = Find(id);
        if (!p) return 0;
        p->SetBodyPart(partType, partId);
        return 1;
    });
}

int32_t QL_SetPlayerWeapon(int32_t id, int32_t type, int32_t weaponId, int32_t value) {
    return Guarded<int32_t>("QL_SetPlayerWeapon", [&]() -> int32_t {
        quillon::Player* p = Find(id);
        if (!p) return 0;
        p->SetWeapon(type, weaponId, value);
        return 1;
    });
}

void QL_SetPlayerSex(int32_t id, int32_t sex) {
    if (quillon::Player* p = Find(id)) p->sex = sex;
}

int32_t QL_RefreshPlayerDisplay(int32_t id) {
    return Guarded<int32_t>("QL_RefreshPlayerDisplay", [&]() -> int32_t {
        quillon::Player* p = Find(id);
        if (!p) return 0;
        // The figure mode is chosen again just when the look is marked as changed, and before
        // BuildLook, which runs on each call for a known player.
        if (p->lookDirty) p->ChooseFigureMode();
        p->BuildLook(0);
        return 1;
    });
}

// Starts an operation for a player that already exists. The own avatar executes it at once;
// another player gets it through AddOperation. The two unnamed integers are ignored, and the start
// is the engine's present time.
int32_t QL_AddPlayerOper(int32_t id, int32_t action, const float* from, const float* to, int32_t direction, int32_t,
                         int32_t, float speed, uint8_t code, int32_t value) {
    return Guarded<int32_t>("QL_AddPlayerOper", [&]() -> int32_t {
        quillon::Player* p = Find(id);
        if (!p || !from || !to) return 0;
        // Positive speeds are scaled, so 100 becomes 0.004; zero and negative values go on as
        // given.
        if (speed > 0) speed *= 0.00004f;
        quillon::PlayerOperation op;
        op.timed = 0;
        op.timedDuration = 0;
        op.code = code;
        // An operation made here does not carry direction 0; it is replaced by 1.
        op.direction = direction == 0 ? 1 : direction;
        op.actionKind = action;
        op.from = quillon::BlockCentre(from[0], from[1]);
        op.to = quillon::BlockCentre(to[0], to[1]);
        op.start = NowMs();
        op.speed = speed;
        op.value = value;
        // Holds the host's block coordinates of the starting point, not the world point in
        // op.from. QL_AddPlayerSimpleOper stores the destination here instead.
        p->serverPos[0] = from[0];
        p->serverPos[1] = from[1];
        p->moveSpeed = speed;
        if (IsOwn(id)) {
            auto* self = static_cast<quillon::SelfPlayer*>(p);
            // When both ends are equal, SetSpeed is left out, although moveSpeed has already taken
            // the new value.
            if (from[0] != to[0] || from[1] != to[1]) self->SetSpeed(speed);
            self->ExecuteOperation(op, 0);
        } else {
            p->AddOperation(op);
        }
        return 1;
    });
}

int32_t QL_SetSelfOperation(int32_t kind, intptr_t request) {
    quillon::SelfPlayer* own = Own();
    if (!own) return 0;
    // The request is the address of the host's 32-byte record (target block x and y first);
    // without one only the kind changes, and kind -1 still clears the target.
    own->SetRequest(kind, 0, reinterpret_cast<const int32_t*>(request));
    // Tells the host that an own avatar exists, not what became of the request.
    return 1;
}

// Answers in world units with y negated; QL_GetPlayerPostionW answers in blocks. Without an
// output, both just test for the player.
int32_t QL_GetPlayerPostion(int32_t id, float* out) {
    quillon::Player* p = Find(id);
    if (!out) return p ? 1 : 0;
    if (!p) {
        out[0] = 0.0f;
        // Negating a y of zero gives the same value, so a missing player reads like one at the
        // origin; the return value tells them apart.
        out[1] = -0.0f;
        return 0;
    }
    out[0] = p->currentPos.x;
    out[1] = -p->currentPos.y;
    return 1;
}

int32_t QL_GetPlayerPostionW(int32_t id, float* out) {
    quillon::Player* p = Find(id);
    if (!out) return p ? 1 : 0;
    if (!p) {
        out[0] = out[1] = 0.0f;
        return 0;
    }
    // BlockOfWorld takes the y as the player holds it, so the sign change of QL_GetPlayerPostion
    // must not be applied first.
    const quillon::BlockPoint b = quillon::BlockOfWorld(p->currentPos.x, p->currentPos.y);
    out[0] = static_cast<float>(b.x);
    out[1] = static_cast<float>(b.y);
    return 1;
}

void QL_MoveSelf(uint8_t useGivenPoint, float x, float y, uint8_t run) {
    // Asking can also remove a lock whose time has come. While the operation lock blocks, the
    // moving lock is not asked and so not removed either.
    if (OperationLocked(true) || MovingLocked()) return;
    float tx = x, ty = y;
    if (!useGivenPoint) {
        quillon::GameCursor* cursor = quillon::GameCursor::Instance();
        // Without a given point the target is the block under the cursor; without a cursor object
        // it is the block at the world origin.
        const quillon::Vector3 w = cursor ? cursor->GetWorldPixPos() : quillon::Vector3::ZERO;
        const quillon::BlockPoint b = quillon::BlockOfWorld(w.x, w.y);
        tx = static_cast<float>(b.x);
        ty = static_cast<float>(b.y);
    }
    quillon::SelfPlayer* own = Own();
    if (!own) return;
    // The casts drop the fraction towards zero, so a given 12.7 means block 12.
    own->RequestMove(1, run, static_cast<int32_t>(tx), static_cast<int32_t>(ty));
}

void QL_MoveDirect(int32_t direction) {
    // The moving lock is not asked here, so a step in a direction can go through while QL_MoveSelf
    // is refused.
    if (OperationLocked(false)) return;
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    quillon::SelfPlayer* own = Own();
    if (!players || !own) return;
    float at[2];
    // Uses the block form of the position query, since StepInDirection counts in blocks. An
    // unknown own id ends the call before the array is read.
    if (!QL_GetPlayerPostionW(players->GetOwnId(), at)) return;
    const quillon::BlockPoint next =
        quillon::StepInDirection(direction, static_cast<int32_t>(at[0]), static_cast<int32_t>(at[1]));
    // The request carries 4 as its first argument, where QL_MoveSelf passes 1.
    own->RequestMove(4, 0, next.x, next.y);
}

int32_t QL_PeekSelfNeedSendOper(uint8_t* code, int32_t* action, float* from, float* to, int32_t* direction,
                                int32_t* time, int32_t* speed) {
    quillon::SelfPlayer* own = Own();
    if (!own) return 0;
    quillon::PlayerOperation op;
    // The report comes from PopReport, so treat it as consumed once this export answers 1. A field
    // whose pointer was null is not delivered by a later call.
    if (!own->PopReport(op)) return 0;
    if (code) *code = op.code;
    if (action) *action = op.actionKind;
    if (direction) *direction = op.direction;
    // Operations hold world points; both ends turn back into blocks, the reverse of BlockCentre.
    const quillon::BlockPoint f = quillon::BlockOfWorld(op.from.x, op.from.y);
    const quillon::BlockPoint t = quillon::BlockOfWorld(op.to.x, op.to.y);
    if (from) {
        from[0] = static_cast<float>(f.x);
        from[1] = static_cast<float>(f.y);
    }
    if (to) {
        to[0] = static_cast<float>(t.x);
        to[1] = static_cast<float>(t.y);
    }
    quillon::EngineCore* engine = quillon::CurrentEngine();
    // The start is in engine time, and adding the server offset moves it to the server's clock.
    // The sum is made in double and loses its fraction in the cast.
    if (time) *time = static_cast<int32_t>((engine ? engine->serverOffset : 0.0) + op.start);
    // With the scaling on input this comes to an eighth of the host's number, rounded down: 100 is
    // held as 0.004, times 3125 is 12.5, and 12 is reported.
    if (speed) *speed = static_cast<int32_t>(std::floor(op.speed * 3125.0f));
    return 1;
}

int32_t QL_AddNewEffect(int32_t templateId, const QlEffectAnchor* source, const QlEffectAnchor* target, int32_t,
                        int32_t, int32_t lifetime, int32_t serverId, float speed, int32_t queue) {
    return Guarded<int32_t>("QL_AddNewEffect", [&]() -> int32_t {
        quillon::EffectManager* effects = Effects();
        if (!effects || !source || !target) return 0;
        // The lifetime keeps 16 bits and the queue 8, so a lifetime of 70000 arrives as 4464 and a
        // queue of 256 as 0. The anchors are passed by kind and value.
        return effects->AddEffect(static_cast<uint32_t>(templateId), {source->kind, source->value},
                                  {target->kind, target->value}, static_cast<uint16_t>(lifetime & 0xFFFF),
                                  static_cast<uint32_t>(serverId), speed, static_cast<uint8_t>(queue & 0xFF));
    });
}

int32_t QL_SetPlayerMoveSpeed(int32_t id, float speed) {
    quillon::Player* p = Find(id);
    if (!p) return 0;
    // Scales each value, zero and negative ones included, where QL_AddPlayerOper scales positive
    // ones alone.
    p->moveSpeed = speed * 0.00004f;
    // The own avatar takes its speed through SetSpeed as well, with the value already scaled.
    if (IsOwn(id)) static_cast<quillon::SelfPlayer*>(p)->SetSpeed(p->moveSpeed);
    return 1;
}

int32_t QL_SetPlayerPhyAtkTip(int32_t id, int32_t ms) {
    quillon::Player* p = Find(id);
    if (!p) return 0;
    // Stored unchecked, as in the next two exports, so zero and negative times reach the player as
    // given.
    p->attackTime = ms;
    return 1;
}

int32_t QL_SetPlayerMagicAtkTip(int32_t id, int32_t ms) {
    quillon::Player* p = Find(id);
    if (!p) return 0;
    p->magicTime = ms;
    return 1;
}

int32_t QL_SetPlayerBeAtkTip(int32_t id, int32_t ms) {
    quillon::Player* p = Find(id);
    if (!p) return 0;
    p->hitTime = ms;
    return 1;
}

int32_t QL_GetPlayerHeight(int32_t) { return 0; }

uint8_t QL_TestPlayer(int32_t id) {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    // IsOwn reads the code 1 as the own avatar, so a host should test for non-zero to learn
    // whether a player exists.
    return players ? static_cast<uint8_t>(players->HasPlayer(id)) : 0;
}

void* QL_GetPlayerPicture(int32_t id) {
    return Guarded<void*>("QL_GetPlayerPicture", [&]() -> void* {
        quillon::Player* p = Find(id);
        return p ? p->RenderPicture() : nullptr;
    });
}

uint8_t QL_SetPlayerVisible(int32_t id, uint8_t visible) {
    quillon::Player* p = Find(id);
    if (!p) return 0;
    p->SetVisible(visible != 0);
    return 1;
}

void QL_SetPlayerAlpha(int32_t id, uint8_t alpha) {
    if (quillon::Player* p = Find(id)) p->SetAlpha(alpha);
}

void QL_DeleteEffect(int32_t localId) {
    Guarded<void>("QL_DeleteEffect", [&] {
        if (quillon::EffectManager* effects = Effects()) effects->DeleteEffect(static_cast<uint32_t>(localId));
    });
}

int32_t QL_SkipEffect(int32_t localId, int32_t stage, int32_t type, int32_t value) {
    return Guarded<int32_t>("QL_SkipEffect", [&]() -> int32_t {
        if (quillon::EffectManager* effects = Effects())
            effects->SkipEffect(static_cast<uint32_t>(localId), static_cast<int16_t>(stage & 0xFFFF), type, value);
        // The answer is 0 whether or not an effect was found. The stage is cut to 16 bits and read
        // as signed, so 65535 arrives as -1.
        return 0;
    });
}

// The same skip as QL_SkipEffect, but found by the server's id instead of the local one; mixing up
// the two ids still compiles.
int32_t QL_SkipEffectEx(int32_t serverId, int32_t stage, int32_t type, int32_t value) {
    return Guarded<int32_t>("QL_SkipEffectEx", [&]() -> int32_t {
        if (quillon::EffectManager* effects = Effects())
            effects->SkipEffectBySvrId(static_cast<uint32_t>(serverId), static_cast<int16_t>(stage & 0xFFFF), type,
                                       value);
        return 0;
    });
}

void QL_AddNickName(int32_t, const char*, const char*, int32_t, int32_t, int32_t, int32_t) {
    // The empty body still runs inside Guarded, so a forced fault takes effect under this name
    // too. The other empty guarded exports behave alike.
    Guarded<void>("QL_AddNickName", [] {});
}

void QL_DeleteNickName(int32_t, int32_t) {
    Guarded<void>("QL_DeleteNickName", [] {});
}

void QL_ClearAllName(int32_t) {
    Guarded<void>("QL_ClearAllName", [] {});
}

// Types 0, 1 and 2 read the bits 0x80, 0x100 and 0x200. Other types read bit 0x1.
int32_t QL_GetNickNameVisible(int32_t type) { return (LayerMask() & ClassBit(0x80, type)) ? 1 : 0; }

void QL_SetNickNameVisible(int32_t type, uint8_t on) { SetPlayerClassBit(ClassBit(0x80, type), on != 0); }

void QL_SetBloodInfo(int32_t, int32_t, int32_t) {
    Guarded<void>("QL_SetBloodInfo", [] {});
}

// Types 0 to 2 use 0x400, 0x800 and 0x1000, which lie just above the name bits and do not overlap
// them.
int32_t QL_GetBloodVisible(int32_t type) { return (LayerMask() & ClassBit(0x400, type)) ? 1 : 0; }

void QL_SetBloodVisible(int32_t type, uint8_t on) { SetPlayerClassBit(ClassBit(0x400, type), on != 0); }

void QL_SetBloodWidth(int32_t, int32_t) {}

// Sends a floating text one of two ways: with a non-zero effect id to the effect manager,
// otherwise directly to the player manager.
void QL_AddFlyCharacter(int32_t id, const char* font, const char* text, int32_t style, int32_t effectId, int32_t kind,
                        float maxScale, uint8_t shrinkBack) {
    Guarded<void>("QL_AddFlyCharacter", [&] {
        if (!font || !text) return;
        // Texts shown with an effect (any non-zero id, as the effect manager numbers them) wait for
        // it in the effect manager.
        if (effectId != 0) {
            // Without an effect manager the text is dropped; the return below keeps it from being
            // shown at once instead.
            if (quillon::EffectManager* effects = Effects())
                effects->AddFlyCharacter(static_cast<uint32_t>(effectId),
                                         {id, font, text, style, kind, maxScale, shrinkBack});
            return;
        }
        // The player manager takes the style before the font and text, unlike this export.
        if (quillon::PlayerManager* players = quillon::CurrentPlayers())
            players->AddFlyCharacter(id, style, font, text, kind, maxScale, shrinkBack);
    });
}

void QL_SetNewPlayerBlockType(int32_t blockType) {
    // Works on the open record alone; for a player already added, use QL_ChangePlayerBlockType.
    if (quillon::PlayerCreateRecord* record = OpenRecord()) record->blockType = blockType;
}

void QL_ChangePlayerBlockType(int32_t id, int32_t blockType) {
    if (quillon::Player* p = Find(id)) p->blockType = blockType;
}

void QL_SetPlayerType(int32_t id, int32_t type) {
    // The type goes through SetType, while the block type above is written directly to its field.
    if (quillon::Player* p = Find(id)) p->SetType(type);
}

int32_t QL_SetMyAlias(int32_t id) {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    if (!players) return 0;
    players->SetAliasId(id);
    // The given id comes back unchecked, so an id of 0 looks the same as a missing manager.
    return id;
}

int32_t QL_SetCameraTrack(int32_t value, int32_t mode) {
    quillon::PlayerManager* players = quillon::CurrentPlayers();
    // The export takes value, then mode; the manager takes mode, then value. Both are int32_t, so
    // a mistaken order compiles.
    return players ? players->SetCameraTrack(mode, value) : 0;
}

void QL_DeleteAllGoods(void) {
    Guarded<void>("QL_DeleteAllGoods", [] {
        quillon::EngineCore* engine = quillon::CurrentEngine();
        if (quillon::GoodsManager* goods = engine ? engine->GetGoodsManager() : nullptr) goods->DeleteAll();
    });
}

void QL_DeleteAllPlayer(void) {
    Guarded<void>("QL_DeleteAllPlayer", [] {
        if (quillon::PlayerManager* players = quillon::CurrentPlayers()) players->DeleteAllPlayer();
    });
}

void QL_SetBloodColor(int32_t, int32_t, int32_t) {}

void QL_SetMoveLayer(int32_t id, int32_t layer) {
    if (quillon::Player* p = Find(id)) p->SetMoveLayer(layer);
}

void QL_SetPlayerStone(int32_t id, uint8_t on, uint32_t colour, int32_t style, uint8_t blink, int32_t period) {
    if (quillon::Player* p = Find(id)) p->SetStone(on != 0, colour, style, blink != 0, period);
}

void QL_DeleteAllSkill(void) {
    Guarded<void>("QL_DeleteAllSkill", [] {
        // Clear is called without a filter, so the export makes no choice by kind of effect.
        if (quillon::EffectManager* effects = Effects()) effects->Clear();
    });
}

int32_t QL_GetPlayerNowDrt(int32_t id) {
    quillon::Player* p = Find(id);
    return p ? p->direction : 0;
}

int32_t QL_BeMoving(int32_t id) {
    quillon::Player* p = Find(id);
    // Just state 1 counts as moving; any other state answers 0, as does an unknown id.
    return p && p->moveState == 1 ? 1 : 0;
}

int32_t QL_GetPlayerServerPostion(int32_t id, float* out) {
    quillon::Player* p = Find(id);
    // Unlike QL_GetPlayerPostion, a null output gives 0 even for a known player, and an unknown
    // player leaves the output untouched.
    if (!p || !out) return 0;
    const quillon::BlockPoint b = p->GetServerPosition();
    out[0] = static_cast<float>(b.x);
    out[1] = static_cast<float>(b.y);
    return 1;
}

// Goes from the server's id to the local one, and QL_TestEffectByLocalId goes back. Without an
// effect manager both answer -1, not 0.
int32_t QL_TestEffectBySvrId(int32_t serverId) {
    quillon::EffectManager* effects = Effects();
    return effects ? effects->FindLocalIdBySvrId(static_cast<uint32_t>(serverId)) : -1;
}

int32_t QL_TestEffectByLocalId(int32_t localId) {
    quillon::EffectManager* effects = Effects();
    return effects ? effects->FindSvrIdByLocalId(static_cast<uint32_t>(localId)) : -1;
}

void QL_RunSelf(void) {
    if (quillon::SelfPlayer* own = Own()) own->UpdateSelf();
}

void QL_AddPushCharacter(int32_t id, const char* font, const char* text, int32_t style) {
    Guarded<void>("QL_AddPushCharacter", [&] {
        if (!font || !text) return;
        if (quillon::PlayerManager* players = quillon::CurrentPlayers()) players->AddPushCharacter(id, style, font, text);
    });
}

void QL_SetPlayerTagType(int32_t id, int32_t tagType) {
    if (quillon::Player* p = Find(id)) p->tagType = tagType;
}

void QL_SetRotate(int32_t id, float angle, float x, float y, float z) {
    Guarded<void>("QL_SetRotate", [&] {
        if (quillon::Player* p = Find(id)) p->RotateFigure(angle, quillon::Vector3(x, y, z));
    });
}

void QL_SetScale(int32_t id, float scale) {
    Guarded<void>("QL_SetScale", [&] {
        if (quillon::Player* p = Find(id)) p->ScaleFigure(scale);
    });
}

// Floating text has a single bit for all player types, so ClassBit is not used.
uint8_t QL_GetFlyCharVisible(void) { return (LayerMask() & 0x40000u) ? 1 : 0; }

void QL_SetFlyCharVisible(uint8_t on) { SetPlayerClassBit(0x40000u, on != 0); }

void QL_SetBloodForceVisible(int32_t id, uint8_t on) {
    // The byte is stored as given and not reduced to 0 or 1, as with the name flag below.
    if (quillon::Player* p = Find(id)) p->forceBloodVisible = on;
}

void QL_SetNameForceVisible(int32_t id, uint8_t on) {
    if (quillon::Player* p = Find(id)) p->forceNameVisible = on;
}

void QL_SetPlayerVisibleByType(int32_t type, uint8_t visible) {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    // Just types 0 to 2 have a bit. The check also keeps the shift defined, which a negative or
    // too large count would not be.
    if (!engine || type < 0 || type > 2) return;
    const uint32_t bit = 1u << type;
    if (visible) {
        // A set bit means hidden, so showing clears it: hiding type 2 sets the value 4, and
        // showing it again removes just that.
        engine->hiddenPlayerTypes &= ~bit;
    } else {
        engine->hiddenPlayerTypes |= bit;
    }
}

void QL_BeatPlayerBack(int32_t id, int32_t attackerId) {
    Guarded<void>("QL_BeatPlayerBack", [&] {
        if (quillon::PlayerManager* players = quillon::CurrentPlayers()) players->BeatPlayerBack(id, attackerId);
    });
}

int32_t QL_BeginShowBigPlayer(int32_t id, int32_t x, int32_t y, float scale, int32_t) {
    return Guarded<int32_t>("QL_BeginShowBigPlayer", [&]() -> int32_t {
        quillon::PlayerManager* players = quillon::CurrentPlayers();
        // The last argument of the export is ignored; a missing manager and a caught exception
        // both answer 0.
        return players ? players->BeginShowBigPlayer(id, x, y, scale) : 0;
    });
}

void QL_SetBigPlayerInfo(uint8_t move, uint8_t begin, int32_t mouseX, int32_t mouseY, int32_t wheel) {
    Guarded<void>("QL_SetBigPlayerInfo", [&] {
        if (quillon::PlayerManager* players = quillon::CurrentPlayers())
            players->SetBigPlayerInfo(move != 0, begin != 0, mouseX, mouseY, wheel);
    });
}

void QL_EndShowBigPlayer(void) {
    Guarded<void>("QL_EndShowBigPlayer", [] {
        if (quillon::PlayerManager* players = quillon::CurrentPlayers()) players->EndShowBigPlayer();
    });
}

int32_t QL_DeleteEffectExceptInQueue(int32_t count, const int32_t* serverIds) {
    return Guarded<int32_t>("QL_DeleteEffectExceptInQueue", [&]() -> int32_t {
        // Count and array go on unchecked, so the host must pass an array that holds that many
        // ids. The answer is 0 in each case.
        if (quillon::EffectManager* effects = Effects()) effects->DeleteEffectExceptInQueue(count, serverIds);
        return 0;
    });
}

// Sends a player from its present target on to a new point. The own avatar executes the operation
// at once with the speed it has; for others the given speed is weighed first and the operation is
// then added.
int32_t QL_AddPlayerSimpleOper(int32_t id, const float* point, float speed) {
    return Guarded<int32_t>("QL_AddPlayerSimpleOper", [&]() -> int32_t {
        quillon::PlayerManager* players = quillon::CurrentPlayers();
        quillon::Player* p = Find(id);
        // A player that was found implies a manager, which is why players is used below without a
        // test of its own.
        if (!p || !point) return 0;
        const bool own = IsOwn(id);
        // Rounds down and not towards zero, so -0.5 belongs to block -1.
        const quillon::BlockPoint target{static_cast<int32_t>(std::floor(point[0])),
                                         static_cast<int32_t>(std::floor(point[1]))};
        // For another player, a repeat of the block it is already heading for is refused with 0,
        // so that the same leg is not added twice. The own avatar is not filtered.
        if (!own && quillon::BlockOfWorld(p->targetPos.x, p->targetPos.y) == target) return 0;
        quillon::PlayerOperation op;
        op.timed = 0;
        op.code = 0;
        op.actionKind = 5;
        // Starts at the last target and not at the current position, so that successive legs join
        // end to end.
        op.from = p->targetPos;
        op.to = quillon::BlockCentre(point[0], point[1]);
        op.start = NowMs();
        op.speed = p->moveSpeed;
        op.value = 0;
        op.direction = quillon::DirectionOfWorld(p->targetPos, op.to);
        // A direction of 0 means that the two points give none; the player then keeps the way it
        // faces.
        if (op.direction == 0) op.direction = p->direction;
        p->serverPos[0] = point[0];
        p->serverPos[1] = point[1];
        if (own) {
            static_cast<quillon::SelfPlayer*>(p)->ExecuteOperation(op, 0);
            return 1;
        }
        if (speed != 0) {
            const float s = speed * 0.00004f;
            // A given speed is taken when it is above 254, when the player is not the tracked one,
            // or when its weapon class is below 4. Otherwise the present speed stays: for a
            // tracked player of class 4, 100 is ignored while 255 is taken as 0.0102.
            if (speed > 254 || players->GetTrackedId() != id || p->weaponClass < 4) {
                p->moveSpeed = s;
                op.speed = s;
            }
        } else if (std::fabs(p->moveSpeed) <= quillon::Player::kSpeedEpsilon) {
            // Speed 0 means keep the present one. A player that has practically none gets the
            // default, as the operation would otherwise carry a speed of about zero.
            p->moveSpeed = quillon::Player::kDefaultSpeed;
            op.speed = p->moveSpeed;
        }
        // Added last, so that the operation carries the speed settled above.
        p->AddOperation(op);
        return 1;
    });
}

}  // extern "C"
