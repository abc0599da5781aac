// Players: the actor exports and the effect exports of the same family.
// Creation (the record between QL_BeginAddPlayer and QL_EndAddPlayer), deletion, the camera track
// and the alias go to the player manager. Players have no looks or operations yet, and there is no
// effect manager: those exports answer as they do without a player (0, null or nothing; outputs
// untouched). QL_SetPlayerVisibleByType keeps the engine's hidden-type mask, which needs only the
// engine. The name and blood-bar exports draw nothing by design; QL_SetBloodColor is inert.
#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/exports/ExportGuard.h"
#include "engine/core/exports/QuillonExports.h"
#include "engine/world/Direction.h"
#include "engine/world/PlayerManager.h"

using quillon::exports::Guarded;

namespace {

// Looks the manager up afresh on each call instead of keeping a pointer, because the engine exists
// only between a start and a stop. Null means either no engine or an engine without a player
// manager; callers treat both alike, so every use below needs a null check.
quillon::PlayerManager* Players() {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    return engine ? engine->GetPlayerManager() : nullptr;
}

// The record of the add in progress, or null outside one.
quillon::PlayerCreateRecord* OpenRecord() {
    // The gate for the QL_SetNewPlayer... setters that write to the record: outside an open add
    // they get null and drop their value silently. The pointer leads into the manager's own
    // record, so fetch it again in each export rather than holding it past QL_EndAddPlayer.
    quillon::PlayerManager* players = Players();
    return players && players->IsAddOpen() ? &players->GetRecord() : nullptr;
}

}  // namespace

extern "C" {

// Leaves the open record unchanged, even between begin and end.
void QL_SetNewPlayerWeaponList(const Quillon::WeaponList&) {}

// Opens the record that the setters below fill, so it must come before them. Any non-zero isSelf
// counts as true. The && binds tighter than the ?:, so 0 covers both a missing manager and an add
// that the manager refused.
int32_t QL_BeginAddPlayer(int32_t id, uint8_t isSelf) {
    return Guarded<int32_t>("QL_BeginAddPlayer", [&]() -> int32_t {
        quillon::PlayerManager* players = Players();
        return players && players->BeginAddPlayer(id, isSelf != 0) ? 1 : 0;
    });
}

void QL_SetNewPlayerType(int32_t type) {
    if (quillon::PlayerCreateRecord* record = OpenRecord()) record->playerType = type;
}

// Reads four consecutive integers, so the caller's array must hold at least four. A null tag
// leaves the record's present tag as it was.
void QL_SetNewPlayerPickInfo(const int32_t* tag) {
    quillon::PlayerCreateRecord* record = OpenRecord();
    if (!record || !tag) return;
    record->tag = {tag[0], tag[1], tag[2], tag[3]};
}

// Passes on a single type and id pair per call; a body of three parts takes three calls within the
// same add.
void QL_SetNewPlayerBody(int32_t partType, int32_t partId) {
    if (quillon::PlayerCreateRecord* record = OpenRecord()) record->bodyParts.emplace(partType, partId);
}

void QL_SetNewPlayerWeapon(int32_t, int32_t, int32_t) {}

// The start operation of the new player. Both points are needed, two floats each: if either is
// null the whole operation stays as it was, not just the missing end.
void QL_SetNewPlayerMoveOper(int32_t action, const float* from, const float* to, int32_t direction, double start,
                             float speed, int32_t value) {
    quillon::PlayerCreateRecord* record = OpenRecord();
    if (!record || !from || !to) return;
    quillon::PlayerOperation& op = record->operation;
    // This export has no parameters for the timed fields, so they are zeroed here and cannot keep
    // an earlier value beside the new move.
    op.timed = 0;
    op.timedDuration = 0;
    op.actionKind = action;
    // Both ends go through the same conversion, so that from and to stay in one coordinate system;
    // change them together.
    op.from = quillon::BlockCentre(from[0], from[1]);
    op.to = quillon::BlockCentre(to[0], to[1]);
    op.direction = direction;
    // Zero, negative and NaN starts become 0. Others lose their fraction and go through a 64-bit
    // integer, because converting a double beyond 32 bits straight to uint32_t is undefined; this
    // way the value wraps instead: 1500.9 gives 1500, and 4294967297.0 gives 1.
    op.start = start > 0 ? static_cast<uint32_t>(static_cast<int64_t>(start)) : 0u;
    // The record holds the scaled speed, not the caller's number: 250 is stored as about 0.01.
    op.speed = speed * 0.00004f;
    op.value = value;
}

void QL_SetNewPlayerSex(int32_t sex) {
    if (quillon::PlayerCreateRecord* record = OpenRecord()) record->sex = sex;
}

// Hands the filled record to the manager. The answer is 0 when there is no manager or when the
// manager reports failure, so the caller cannot tell the two apart.
int32_t QL_EndAddPlayer(void) {
    return Guarded<int32_t>("QL_EndAddPlayer", []() -> int32_t {
        quillon::PlayerManager* players = Players();
        return players && players->EndAddPlayer() ? 1 : 0;
    });
}

int32_t QL_DeletePlayer(int32_t id) {
    return Guarded<int32_t>("QL_DeletePlayer", [&]() -> int32_t {
        quillon::PlayerManager* players = Players();
        return players && players->DeletePlayer(id, 0) ? 1 : 0;
    });
}

int32_t QL_SetPlayerBody(int32_t, int32_t, int32_t) {
    return Guarded<int32_t>("QL_SetPlayerBody", []() -> int32_t { return 0; });
}

int32_t QL_SetPlayerWeapon(int32_t, int32_t, int32_t, int32_t) {
    return Guarded<int32_t>("QL_SetPlayerWeapon", []() -> int32_t { return 0; });
}

void QL_SetPlayerSex(int32_t, int32_t) {}

int32_t QL_RefreshPlayerDisplay(int32_t) {
    return Guarded<int32_t>("QL_RefreshPlayerDisplay", []() -> int32_t { return 0; });
}

int32_t QL_AddPlayerOper(int32_t, int32_t, const float*, const float*, int32_t, int32_t, int32_t, float, uint8_t,
                         int32_t) {
    return Guarded<int32_t>("QL_AddPlayerOper", []() -> int32_t { return 0; });
}

int32_t QL_SetSelfOperation(int32_t, int32_t) { return 0; }

// The output array is not written, so the caller must test the result before reading it.
int32_t QL_GetPlayerPostion(int32_t, float*) { return 0; }

int32_t QL_GetPlayerPostionW(int32_t, float*) { return 0; }

void QL_MoveSelf(uint8_t, float, float, uint8_t) {}

int32_t QL_PeekSelfNeedSendOper(uint8_t*, int32_t*, float*, float*, int32_t*, int32_t*, int32_t*) { return 0; }

int32_t QL_AddNewEffect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return Guarded<int32_t>("QL_AddNewEffect", []() -> int32_t { return 0; });
}

int32_t QL_SetPlayerMoveSpeed(int32_t, float) { return 0; }

int32_t QL_SetPlayerPhyAtkTip(int32_t, int32_t) { return 0; }

int32_t QL_SetPlayerMagicAtkTip(int32_t, int32_t) { return 0; }

int32_t QL_SetPlayerBeAtkTip(int32_t, int32_t) { return 0; }

int32_t QL_GetPlayerHeight(int32_t) { return 0; }

uint8_t QL_TestPlayer(int32_t) { return 0; }

void* QL_GetPlayerPicture(int32_t) {
    return Guarded<void*>("QL_GetPlayerPicture", []() -> void* { return nullptr; });
}

uint8_t QL_SetPlayerVisible(int32_t, uint8_t) { return 0; }

void QL_SetPlayerAlpha(int32_t, uint8_t) {}

void QL_DeleteEffect(int32_t) {
    Guarded<void>("QL_DeleteEffect", [] {});
}

int32_t QL_SkipEffect(int32_t, int32_t, int32_t, int32_t) {
    return Guarded<int32_t>("QL_SkipEffect", []() -> int32_t { return 0; });
}

int32_t QL_SkipEffectEx(int32_t, int32_t, int32_t, int32_t) {
    return Guarded<int32_t>("QL_SkipEffectEx", []() -> int32_t { return 0; });
}

void QL_AddNickName(int32_t, const char*, const char*, int32_t, int32_t, int32_t, int32_t) {
    Guarded<void>("QL_AddNickName", [] {});
}

void QL_DeleteNickName(int32_t, int32_t) {
    Guarded<void>("QL_DeleteNickName", [] {});
}

void QL_ClearAllName(int32_t) {
    Guarded<void>("QL_ClearAllName", [] {});
}

int32_t QL_GetNickNameVisible(int32_t) { return 0; }

void QL_SetNickNameVisible(int32_t, uint8_t) {}

void QL_SetBloodInfo(int32_t, int32_t, int32_t) {
    Guarded<void>("QL_SetBloodInfo", [] {});
}

int32_t QL_GetBloodVisible(int32_t) { return 0; }

void QL_SetBloodVisible(int32_t, uint8_t) {}

void QL_SetBloodWidth(int32_t, int32_t) {}

void QL_AddFlyCharacter(int32_t, const char*, const char*, int32_t, int32_t, int32_t, float, uint8_t) {
    Guarded<void>("QL_AddFlyCharacter", [] {});
}

// Bound by the same rule as the other record setters: it takes effect only between
// QL_BeginAddPlayer and QL_EndAddPlayer.
void QL_SetNewPlayerBlockType(int32_t blockType) {
    if (quillon::PlayerCreateRecord* record = OpenRecord()) record->blockType = blockType;
}

void QL_ChangePlayerBlockType(int32_t, int32_t) {}

void QL_SetPlayerType(int32_t, int32_t) {}

// Echoes the id on success, so setting an id of 0 gives the same answer as having no manager.
int32_t QL_SetMyAlias(int32_t id) {
    quillon::PlayerManager* players = Players();
    if (!players) return 0;
    players->SetAliasId(id);
    return id;
}

// The export takes value then mode, but the manager takes mode then value. Both are integers, so
// the compiler would not notice if the swap were lost.
int32_t QL_SetCameraTrack(int32_t value, int32_t mode) {
    quillon::PlayerManager* players = Players();
    return players ? players->SetCameraTrack(mode, value) : 0;
}

void QL_DeleteAllGoods(void) {
    Guarded<void>("QL_DeleteAllGoods", [] {});
}

void QL_DeleteAllPlayer(void) {
    Guarded<void>("QL_DeleteAllPlayer", [] {
        if (quillon::PlayerManager* players = Players()) players->DeleteAllPlayer();
    });
}

void QL_SetBloodColor(int32_t, int32_t, int32_t) {}

void QL_SetMoveLayer(int32_t, int32_t) {}

void QL_SetPlayerStone(int32_t, uint8_t, uint32_t, int32_t, uint8_t, int32_t) {}

void QL_DeleteAllSkill(void) {
    Guarded<void>("QL_DeleteAllSkill", [] {});
}

int32_t QL_GetPlayerNowDrt(int32_t) { return 0; }

void QL_MoveDirect(int32_t) {}

int32_t QL_BeMoving(int32_t) { return 0; }

int32_t QL_GetPlayerServerPostion(int32_t, float*) { return 0; }

// The "none" answer here is -1, not 0, as in the next export; a caller that tests for non-zero
// would take it for a hit.
int32_t QL_TestEffectBySvrId(int32_t) { return -1; }

int32_t QL_TestEffectByLocalId(int32_t) { return -1; }

void QL_RunSelf(void) {}

void QL_AddPushCharacter(int32_t, const char*, const char*, int32_t) {
    Guarded<void>("QL_AddPushCharacter", [] {});
}

void QL_SetPlayerTagType(int32_t, int32_t) {}

void QL_SetRotate(int32_t, float, float, float, float) {
    Guarded<void>("QL_SetRotate", [] {});
}

void QL_SetScale(int32_t, float) {
    Guarded<void>("QL_SetScale", [] {});
}

uint8_t QL_GetFlyCharVisible(void) { return 0; }

void QL_SetFlyCharVisible(uint8_t) {}

void QL_SetBloodForceVisible(int32_t, uint8_t) {}

void QL_SetNameForceVisible(int32_t, uint8_t) {}

// Works without a player manager, since the mask lives in the engine object.
void QL_SetPlayerVisibleByType(int32_t type, uint8_t visible) {
    quillon::EngineCore* engine = quillon::CurrentEngine();
    // Only types 0 to 2 have a bit; the check also keeps the shift below defined, as a negative
    // count would not be.
    if (!engine || type < 0 || type > 2) return;
    // A set bit means hidden, so the initial mask of 0 hides no type. From 0, hiding type 1 gives
    // 2, hiding type 2 then gives 6, and showing type 1 again leaves 4. Repeating a call changes
    // nothing.
    const uint32_t bit = 1u << type;
    if (visible) {
        engine->hiddenPlayerTypes &= ~bit;
    } else {
        engine->hiddenPlayerTypes |= bit;
    }
}

void QL_BeatPlayerBack(int32_t, int32_t) {
    Guarded<void>("QL_BeatPlayerBack", [] {});
}

int32_t QL_BeginShowBigPlayer(int32_t, int32_t, int32_t, float, int32_t) {
    return Guarded<int32_t>("QL_BeginShowBigPlayer", []() -> int32_t { return 0; });
}

void QL_SetBigPlayerInfo(uint8_t, uint8_t, int32_t, int32_t, int32_t) {
    Guarded<void>("QL_SetBigPlayerInfo", [] {});
}

void QL_EndShowBigPlayer(void) {
    Guarded<void>("QL_EndShowBigPlayer", [] {});
}

// The list pointer is never read, so null is accepted here.
int32_t QL_DeleteEffectExceptInQueue(int32_t, const int32_t*) {
    return Guarded<int32_t>("QL_DeleteEffectExceptInQueue", []() -> int32_t { return 0; });
}

int32_t QL_AddPlayerSimpleOper(int32_t, const float*, float) {
    return Guarded<int32_t>("QL_AddPlayerSimpleOper", []() -> int32_t { return 0; });
}

}  // extern "C"
