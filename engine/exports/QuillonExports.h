// The exported functions of libQuillonEx.so: the one flat interface of the engine. Every function
// has plain C linkage under its own name, so the clients bind them with dlsym by name. Texts are
// zero-terminated GBK bytes; the library never keeps a caller's pointer beyond the call.
// Pointer-sized handles (engine records handed out as numbers) are intptr_t.
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
// dlsym sees only names in the dynamic symbol table. If the library is built with hidden
// visibility as its default, this attribute is what keeps a function there; a declaration without
// it would still compile and link inside the library, but a lookup by name would return null.
#define QL_EXPORT __attribute__((visibility("default")))
#else
#define QL_EXPORT
#endif

#include "engine/core/InterfaceRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

// -- start, stop and device
QL_EXPORT void* QL_BeginInitializeEx(intptr_t window, uint8_t windowed, int32_t width, int32_t height,
                                     const char* workDir);
QL_EXPORT void QL_EndInitialize(void);
QL_EXPORT int32_t QL_AddDeviceRef(void);
QL_EXPORT int32_t QL_ReleaseDeviceRef(void);
QL_EXPORT int32_t QL_EndEngine(void);

// -- sources and pictures
QL_EXPORT uint8_t QL_AddSource2FilePath(const char* path, int32_t category, int32_t n1, int32_t n2, int32_t n3);
// Only the pitch is passed, not the size of the destination, so the caller must make sure that the
// memory there is large enough for the whole bitmap.
QL_EXPORT int32_t QL_GenerateTexture(void* bitmap, int32_t pitch, void* destination);
QL_EXPORT void* QL_GetPicture(const void* pictureRef);
QL_EXPORT void QL_ReleasePicture(void* picture);

// -- fonts and text images (bitmaps are FIBITMAP*, freed by the caller)
QL_EXPORT int32_t QL_CreateMyFont(int32_t fontId, const char* key, int32_t fixedTarget, int32_t size);
// Same parameters as QL_CreateMyFont, but the font is given by path instead of by number. It needs
// its own name because functions with C linkage cannot be overloaded.
QL_EXPORT int32_t QL_CreateMyFontEx(const char* path, const char* key, int32_t fixedTarget, int32_t size);
QL_EXPORT int32_t QL_GetStringSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style);
QL_EXPORT void* QL_GetStringFiImg(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t box,
                                  uint8_t outline, uint32_t outlineColour);
QL_EXPORT int32_t QL_GetCharSize(const char* key, const char* text, int32_t* width, int32_t* height, int32_t style,
                                 uint8_t outline, int32_t pointFont);
// The flags after style are outline and monochrome here, but box and outline in QL_GetStringFiImg.
// They are all uint8_t, so arguments copied from one call to the other compile even when they are
// in the wrong order.
QL_EXPORT void* QL_GetCharFiImg(const char* key, const char* text, uint32_t colour, int32_t style, uint8_t outline,
                                uint8_t monochrome, uint32_t outlineColour);

// -- picking and scene
QL_EXPORT int32_t QL_GetPickInfo(QlPlayerTag* record);
QL_EXPORT void QL_SetPickType(int32_t type);
QL_EXPORT void QL_ClearMapSence(void);

// -- map
QL_EXPORT int32_t QL_changeMap(const char* path, int32_t x, int32_t y);
// The output buffer comes first and the path second, and no capacity is passed, so the caller has
// to provide enough room for the name and its terminating zero.
QL_EXPORT int32_t QL_GetMapName(char* out, const char* path);
QL_EXPORT int32_t QL_WorldWidth(void);
QL_EXPORT int32_t QL_WorldHeight(void);
QL_EXPORT int32_t QL_GetPointBlock(int32_t x, int32_t y);
QL_EXPORT void QL_MinMapInit(float x, float y, int32_t size);
QL_EXPORT void QL_SetMiniMapPos(float x, float y);
QL_EXPORT void QL_BlowUp(void);
QL_EXPORT void QL_Dwindle(void);
QL_EXPORT void QL_SetMiniMapVisible(uint8_t shown);
QL_EXPORT int32_t QL_GetMiniMapVisible(void);
QL_EXPORT void QL_SetNpcTag(int32_t kind, int32_t number);
QL_EXPORT int32_t QL_GetMapPicture(QlMapPictureInfo* info, const char* path);
QL_EXPORT void QL_SetNpcTagVisible(int32_t kind, uint8_t visible);
QL_EXPORT int32_t QL_GetDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
QL_EXPORT int32_t QL_CanArrived(int32_t x, int32_t y, uint8_t ignoreDynamic);
QL_EXPORT int32_t QL_GetMapLayer(void);
// The turn points go into the caller's own array, whose capacity is not passed. The result is 16
// bits wide, so it cannot exceed 32767, and a client must bind it as int16_t because the upper
// bits of the return register are not guaranteed.
QL_EXPORT int16_t QL_GetFormatPath(const QlBlockPoint* from, const QlBlockPoint* to, QlPathTurnPoint* out);
// Takes the address of the caller's pointer, so the array's address comes back through it, unlike
// QL_GetFormatPath, which gets an array from the caller.
QL_EXPORT int16_t QL_GetBigPath(QlBlockPoint** points);
// Pass the pointer that QL_GetBigPath stored, not the address of the variable holding it. The
// void* parameter accepts both without a warning.
QL_EXPORT void QL_ReleaseBigPath(void* points);
QL_EXPORT void QL_SetDynamicBlockInfo(int32_t key, int32_t add, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                      int32_t width, int32_t life);
QL_EXPORT int32_t QL_GetMapExtInfo(int32_t index, const char* path);

// -- goods
QL_EXPORT intptr_t QL_CreateGoodsByRemote(int32_t group, int32_t number, int32_t goodsId, const char* name, float x,
                                          float y, const int32_t* pick, uint32_t colour, int32_t part);
QL_EXPORT int32_t QL_DeleteGoods(int32_t goodsId);
QL_EXPORT void QL_SetDisplayName(int32_t on);
QL_EXPORT int32_t QL_GetDisplayName(void);
QL_EXPORT void QL_SetDisplayStar(int32_t on);
QL_EXPORT int32_t QL_GetDisplayStar(void);
QL_EXPORT void QL_SetDisplayGoods(int32_t on);
QL_EXPORT int32_t QL_GetDisplayGoods(void);
QL_EXPORT void QL_SetGoodsNameFont(const char* key);
QL_EXPORT int32_t QL_GetGoodsPostion(int32_t goodsId, float* out);
QL_EXPORT int32_t QL_GetGoodsPostionW(int32_t goodsId, float* out);
QL_EXPORT int32_t QL_GetGoodsId(float x, float y);
QL_EXPORT void QL_InitStarSource(uint32_t iconNumber);

// -- time
QL_EXPORT int32_t QL_AdjustServerTime(uint32_t elapsedMs, double serverMs, int32_t unused);
QL_EXPORT double QL_GetNowSvrTime(void);
QL_EXPORT double QL_GetEngineTime(void);
QL_EXPORT double QL_SvrToEngTime(double serverMs);

// -- frame
QL_EXPORT void QL_BeginRender(void);
// The result is unsigned: bound as int32_t, 0xFFFFFFFF would read as -1.
QL_EXPORT uint32_t QL_EndRender(void);
QL_EXPORT int32_t QL_SetFrameTip(int32_t tip);
QL_EXPORT void QL_ResizeScene(int32_t width, int32_t height, uint8_t force);
QL_EXPORT void QL_SetGameStart(uint8_t started);
QL_EXPORT int32_t QL_SetVerticalSynchro(int32_t on);

// -- players
QL_EXPORT void QL_SetNewPlayerWeaponList(const Quillon::WeaponList& weapons);
// The QL_SetNewPlayer functions take no id, so they depend on state held in the library, and this
// call is where the id enters the sequence that QL_EndAddPlayer closes. Sequences for two players
// must not be interleaved, or the settings of one could land on the other.
QL_EXPORT int32_t QL_BeginAddPlayer(int32_t id, uint8_t isSelf);
QL_EXPORT void QL_SetNewPlayerType(int32_t type);
QL_EXPORT void QL_SetNewPlayerBlockType(int32_t blockType);
// No element count goes with the pointer, so the array must be as long as the library expects.
QL_EXPORT void QL_SetNewPlayerPickInfo(const int32_t* tag);
QL_EXPORT void QL_SetNewPlayerBody(int32_t partType, int32_t partId);
QL_EXPORT void QL_SetNewPlayerWeapon(int32_t weaponType, int32_t weaponId, int32_t value);
QL_EXPORT void QL_SetNewPlayerMoveOper(int32_t action, const float* from, const float* to, int32_t direction,
                                       double startMs, float speed, int32_t value);
QL_EXPORT void QL_SetNewPlayerSex(int32_t sex);
QL_EXPORT int32_t QL_EndAddPlayer(void);
QL_EXPORT int32_t QL_DeletePlayer(int32_t id);
QL_EXPORT void QL_DeleteAllPlayer(void);
// From here the functions name the player by id instead of relying on the begin and end sequence.
// Id and type are both int32_t, so swapped arguments compile.
QL_EXPORT void QL_SetPlayerType(int32_t id, int32_t type);
QL_EXPORT void QL_ChangePlayerBlockType(int32_t id, int32_t blockType);
QL_EXPORT void QL_SetPlayerTagType(int32_t id, int32_t tagType);
QL_EXPORT int32_t QL_SetPlayerBody(int32_t id, int32_t partType, int32_t partId);
QL_EXPORT int32_t QL_SetPlayerWeapon(int32_t id, int32_t weaponType, int32_t weaponId, int32_t value);
QL_EXPORT void QL_SetPlayerSex(int32_t id, int32_t sex);
QL_EXPORT int32_t QL_RefreshPlayerDisplay(int32_t id);
QL_EXPORT void* QL_GetPlayerPicture(int32_t id);
QL_EXPORT uint8_t QL_SetPlayerVisible(int32_t id, uint8_t visible);
QL_EXPORT void QL_SetPlayerAlpha(int32_t id, uint8_t alpha);
QL_EXPORT void QL_SetPlayerStone(int32_t id, uint8_t on, uint32_t colour, int32_t style, uint8_t blink,
                                 int32_t periodMs);
QL_EXPORT void QL_SetMoveLayer(int32_t id, int32_t layer);
QL_EXPORT void QL_SetRotate(int32_t id, float angle, float x, float y, float z);
QL_EXPORT void QL_SetScale(int32_t id, float scale);
QL_EXPORT int32_t QL_SetPlayerMoveSpeed(int32_t id, float speed);
QL_EXPORT int32_t QL_SetPlayerPhyAtkTip(int32_t id, int32_t ms);
QL_EXPORT int32_t QL_SetPlayerMagicAtkTip(int32_t id, int32_t ms);
QL_EXPORT int32_t QL_SetPlayerBeAtkTip(int32_t id, int32_t ms);
QL_EXPORT void QL_SetBloodForceVisible(int32_t id, uint8_t on);
QL_EXPORT void QL_SetNameForceVisible(int32_t id, uint8_t on);
// Only the low byte of the result is defined. A client that binds it as a 32-bit integer may see
// leftover bits and take a zero for a nonzero value.
QL_EXPORT uint8_t QL_TestPlayer(int32_t id);
QL_EXPORT int32_t QL_GetPlayerPostion(int32_t id, float* out);
QL_EXPORT int32_t QL_GetPlayerPostionW(int32_t id, float* out);
QL_EXPORT int32_t QL_GetPlayerServerPostion(int32_t id, float* out);
QL_EXPORT int32_t QL_GetPlayerNowDrt(int32_t id);
QL_EXPORT int32_t QL_BeMoving(int32_t id);
QL_EXPORT int32_t QL_GetPlayerHeight(int32_t id);
// unused1 and unused2 hold places in the argument list. A client that leaves them out shifts the
// integer arguments after them, so code and value would be read from the wrong positions.
QL_EXPORT int32_t QL_AddPlayerOper(int32_t id, int32_t action, const float* from, const float* to, int32_t direction,
                                   int32_t unused1, int32_t unused2, float speed, uint8_t code, int32_t value);
QL_EXPORT int32_t QL_AddPlayerSimpleOper(int32_t id, const float* point, float speed);
QL_EXPORT void QL_BeatPlayerBack(int32_t id, int32_t attackerId);
// The request is wide enough for a pointer or a plain number, so a 64-bit client must pass all 64
// bits.
QL_EXPORT int32_t QL_SetSelfOperation(int32_t kind, intptr_t request);
QL_EXPORT void QL_MoveSelf(uint8_t useGivenPoint, float x, float y, uint8_t run);
QL_EXPORT void QL_MoveDirect(int32_t direction);
QL_EXPORT void QL_RunSelf(void);
// The pointer types matter: code is one byte, so through the address of an int32_t only one of its
// four bytes would be written. Speed is an integer here though QL_AddPlayerOper takes a float; an
// integer 1 read as a float would be about 1.4e-45.
QL_EXPORT int32_t QL_PeekSelfNeedSendOper(uint8_t* code, int32_t* action, float* from, float* to, int32_t* direction,
                                          int32_t* time, int32_t* speed);
QL_EXPORT void QL_AddFlyCharacter(int32_t id, const char* font, const char* text, int32_t style, int32_t effectId,
                                  int32_t kind, float maxScale, uint8_t shrinkBack);
QL_EXPORT void QL_AddPushCharacter(int32_t id, const char* font, const char* text, int32_t style);
QL_EXPORT uint8_t QL_GetFlyCharVisible(void);
QL_EXPORT void QL_SetFlyCharVisible(uint8_t on);
QL_EXPORT int32_t QL_GetNickNameVisible(int32_t type);
QL_EXPORT void QL_SetNickNameVisible(int32_t type, uint8_t on);
QL_EXPORT int32_t QL_GetBloodVisible(int32_t type);
QL_EXPORT void QL_SetBloodVisible(int32_t type, uint8_t on);
QL_EXPORT void QL_SetPlayerVisibleByType(int32_t type, uint8_t visible);
QL_EXPORT void QL_AddNickName(int32_t a, const char* b, const char* c, int32_t d, int32_t e, int32_t f, int32_t g);
QL_EXPORT void QL_DeleteNickName(int32_t a, int32_t b);
QL_EXPORT void QL_ClearAllName(int32_t a);
QL_EXPORT void QL_SetBloodInfo(int32_t a, int32_t b, int32_t c);
QL_EXPORT void QL_SetBloodWidth(int32_t id, int32_t width);
QL_EXPORT void QL_SetBloodColor(int32_t a, int32_t b, int32_t c);
QL_EXPORT int32_t QL_SetCameraTrack(int32_t value, int32_t mode);
QL_EXPORT int32_t QL_SetMyAlias(int32_t id);
QL_EXPORT int32_t QL_BeginShowBigPlayer(int32_t id, int32_t screenX, int32_t screenY, float scale, int32_t unused);
// Takes no player id, so it relies on the display that QL_BeginShowBigPlayer set up.
QL_EXPORT void QL_SetBigPlayerInfo(uint8_t move, uint8_t begin, int32_t mouseX, int32_t mouseY, int32_t wheel);
QL_EXPORT void QL_EndShowBigPlayer(void);
QL_EXPORT void QL_DeleteAllGoods(void);
QL_EXPORT int32_t QL_AddNewEffect(int32_t templateId, const QlEffectAnchor* source, const QlEffectAnchor* target,
                                  int32_t unused1, int32_t unused2, int32_t lifetime, int32_t serverId, float speed,
                                  int32_t queue);
QL_EXPORT void QL_DeleteEffect(int32_t localId);
QL_EXPORT int32_t QL_SkipEffect(int32_t localId, int32_t stage, int32_t type, int32_t value);
// Takes the server's id, while QL_SkipEffect takes the local one. Both are int32_t, so a mixed-up
// id compiles and may address a different effect.
QL_EXPORT int32_t QL_SkipEffectEx(int32_t serverId, int32_t stage, int32_t type, int32_t value);
// The count must match the array: with a count of 3, serverIds[0] to serverIds[2], 12 bytes, have
// to be readable.
QL_EXPORT int32_t QL_DeleteEffectExceptInQueue(int32_t count, const int32_t* serverIds);
QL_EXPORT void QL_DeleteAllSkill(void);
QL_EXPORT int32_t QL_TestEffectBySvrId(int32_t serverId);
QL_EXPORT int32_t QL_TestEffectByLocalId(int32_t localId);

// -- cursor and selection
QL_EXPORT int32_t QL_SelectPlayer(int32_t id);
QL_EXPORT void QL_UnSelect(void);
QL_EXPORT void QL_SetCursorTag(const char* name, int32_t number, int32_t isDefault);
QL_EXPORT void QL_SetNowUseCursor(const char* name);
QL_EXPORT int32_t QL_GetCursorPos(int32_t* x, int32_t* y);
QL_EXPORT int32_t QL_SetNowUseClicker(const char* name);
QL_EXPORT void QL_ShowClicker(int32_t world, int32_t x, int32_t y, const char* name);
QL_EXPORT void QL_SetClickerTag(const char* name, int32_t effectNumber, int32_t isDefault);
QL_EXPORT void QL_SetCursorType(int32_t type);
QL_EXPORT int32_t QL_SetCursorVisible(int32_t visible);

// -- sound
QL_EXPORT void QL_InitSound(void);
QL_EXPORT int32_t QL_PlayUISound(const char* path);
QL_EXPORT int32_t QL_PlayBGMSound(const char* path);
// The rectangle is made of 16-bit values. An int32_t array starting 100, 200 would be read on a
// little-endian machine as 100, 0, 200, 0.
QL_EXPORT int32_t QL_PlayConditionSound(const char* path, int32_t loop, const int16_t* rect);
QL_EXPORT void QL_SetVolume(int32_t group, float volume);
QL_EXPORT float QL_GetVolume(int32_t group);
// The group is the second argument here but the first in QL_SetVolume. Both parameters are
// int32_t, so the compiler does not notice a swap.
QL_EXPORT void QL_SetSoundEnable(int32_t enable, int32_t group);
QL_EXPORT int32_t QL_CloseUserSound(int32_t handle);
QL_EXPORT void QL_closeSoundGroup(int32_t group);
// Works on one sound's handle, whereas QL_SetVolume takes a group; the signatures are identical,
// so only the name tells them apart.
QL_EXPORT void QL_SetSoundVolume(int32_t handle, float volume);

// -- screen
QL_EXPORT void QL_LockScreen(uint32_t colour, int32_t type);
QL_EXPORT void QL_UnLockScreen(void);
QL_EXPORT void QL_AddScreenText(const char* font, const char* text, uint32_t colour, int32_t kind);
QL_EXPORT void QL_ClearScreenText(void);
QL_EXPORT void QL_LockOperation(int32_t ms);
QL_EXPORT void QL_UnLockOperation(void);
QL_EXPORT void QL_WorldPixPos2DevicePixPos(float x, float y, float* out);
QL_EXPORT void QL_DevicePixPos2WorldPos(float x, float y, float* out);
QL_EXPORT void QL_DevicePixPos2WorldPixPos(float x, float y, float* out);
QL_EXPORT int32_t QL_DeviceWidth(void);
QL_EXPORT int32_t QL_DeviceHeight(void);
QL_EXPORT void QL_LockMyAction(void);
QL_EXPORT void QL_UnlockMyAction(void);
QL_EXPORT void QL_SetScreenRock(uint8_t on, int32_t strengthType, int32_t durationMs);
QL_EXPORT void QL_LockMoving(int32_t ms);
QL_EXPORT void QL_UnLockMoving(void);
QL_EXPORT void QL_GetCameraPosition(float* out);
QL_EXPORT int32_t QL_SetCameraTrackVirtualEx(const void* path, const void* points, int32_t count, int32_t further);
QL_EXPORT int32_t QL_SetLayerVisible(int32_t mask, uint8_t visible);

// -- log
QL_EXPORT void QL_AddLog(int32_t value);

// -- map-change effect
QL_EXPORT void QL_PlayMapEffect(void);
QL_EXPORT void QL_SetNotPlayMapEffect(uint8_t skip);

// -- screen particle effects
QL_EXPORT int32_t QL_AddScreenParticleEffect(int32_t templateId);
// Takes an instance id, as do the position and render functions below, not the template id given
// to QL_AddScreenParticleEffect.
QL_EXPORT void QL_DeleteScreenParticleEffect(int32_t instanceId);
QL_EXPORT void QL_DeleteAllScreenParticleEffect(void);
QL_EXPORT void QL_SetScreenParticleEffectPos(int32_t instanceId, int32_t x, int32_t y);
QL_EXPORT void QL_RenderScreenParticleEffect(int32_t instanceId, int32_t x, int32_t y);

// -- statistics, tests and utilities
QL_EXPORT int32_t QL_TestPtEffect(int32_t value);
QL_EXPORT void QL_TestDeletePtEffect(int32_t value);
QL_EXPORT void QL_SetPtEffectPos(int32_t a, int32_t b, int32_t c);
QL_EXPORT void QL_SetDBType(int32_t value);
QL_EXPORT int32_t QL_AddNewEffectEx(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g);
QL_EXPORT int32_t QL_GetNpcTotalNum(void);
QL_EXPORT int32_t QL_GetNpcOnMovingNum(void);
QL_EXPORT int32_t QL_GetRendedNpcNum(void);
QL_EXPORT int32_t QL_GetRended2DNpcNum(void);
QL_EXPORT int32_t QL_GetRended3DNpcNum(void);
// The explicit length lets the data contain zero bytes. An MD5 digest is 16 bytes, or 32
// hexadecimal characters plus a terminator, so a 33-byte buffer holds either form.
QL_EXPORT int32_t QL_GetStringMD5(const void* data, int32_t length, char* out);
QL_EXPORT int32_t QL_GetFileMd5(const char* path, char* out);
// Each figure has to fit an int32_t, at most 2147483647, so a size of 4 GB could not be expressed
// as a count of bytes.
QL_EXPORT void QL_GetMemInfo(int32_t* totalPhysical, int32_t* availablePhysical, int32_t* totalVirtual,
                             int32_t* availableVirtual, int32_t* availableTexture);
QL_EXPORT int32_t QL_ConsumeMem(int32_t a, int32_t b);

// -- card desk (card lists: byte 0 = count, then entries; see the card desk)
QL_EXPORT void QL_Card_SetDeskType(int32_t type);
// Returns a pointer-sized handle, but the other seat functions take the 32-bit seat number, so
// keep using the number for them.
QL_EXPORT intptr_t QL_Card_CreateDeskSeat(int32_t seat);
QL_EXPORT void QL_Card_SetDeskSeatHoldCardStyle(int32_t seat, int32_t style, int32_t raisable);
QL_EXPORT void QL_Card_SetDeskSeatPos(int32_t seat, const float* point);
QL_EXPORT void QL_Card_SetDeskSeatShowPos(int32_t seat, const float* point, int32_t spacing);
// The list is not const, so the callee is allowed to change it; pass a writable buffer rather than
// constant data. With the count in byte 0, three one-byte entries take four bytes, and the count
// cannot exceed 255.
QL_EXPORT void QL_Card_SetDeskSeatCard(int32_t seat, uint8_t* cardByteList);
QL_EXPORT void QL_Card_ShowCardOutByIndex(int32_t seat, const uint8_t* cardIndexList);
QL_EXPORT void QL_Card_ShowCardOutByValue(int32_t seat, uint8_t* cardByteList, int32_t take);
QL_EXPORT void QL_Card_ShowHandCard(int32_t seat, uint8_t* cardByteList, const float* point);
QL_EXPORT void QL_Card_ClearCard(int32_t seat);
QL_EXPORT void QL_Card_ClearShowOutCard(int32_t seat);
QL_EXPORT void QL_Card_PutUpCard(int32_t seat, const uint8_t* cardIndexList, int32_t mode);
QL_EXPORT void QL_Card_PutDownCard(int32_t seat, const uint8_t* cardIndexList);
QL_EXPORT void QL_Card_ClearDesk(void);
QL_EXPORT void QL_Card_SetDeskShowPos(const float* point);
QL_EXPORT void QL_Card_BeginDealCard(int32_t perSeat, int32_t deck, int32_t durationMs);
// Writes at most `capacity` indexes after the count byte (the clients' lists hold 20).
QL_EXPORT int32_t QL_Card_GetCardByRect(const int32_t* a, const int32_t* b, uint8_t* cardIndexList, int32_t capacity);
QL_EXPORT void QL_Card_ShowFinalCard(uint8_t* cardByteList);
QL_EXPORT void QL_ClearFinalCard(void);
QL_EXPORT int32_t QL_Card_PlayGameSound(int32_t seat, const char* path, int32_t loop);
QL_EXPORT void QL_Card_DeleteGameSound(int32_t number);
QL_EXPORT int32_t QL_Card_GetGameStatus(void);

// -- test support (not part of the catalogue): the next guarded export named `exportName` throws
// inside its guard, as a fault in its body would. Null clears it.
QL_EXPORT void QX_ForceGuardFault(const char* exportName);

#ifdef __cplusplus
}  // extern "C"
#endif
