// The hall session of the platform client: the requests to the hall server, the login with
// its connection loop, the login reply, the forced logout and leaving the hall, and the
// handlers that update the user record. One thread; times are timeGetTime milliseconds and
// their differences are taken as signed 32-bit numbers, so the clock's wrap does no harm.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Mod_Room {

using Fields = std::vector<std::u16string>;

// ---- the hall server
// The server chosen at start-up (the first one setting.ini lists, else 127.0.0.1) and the port
// (9527 unless setting.ini [server] "port" names another).
extern std::u16string ServerIp;
extern int32_t ServerPort;
// Reads ip1 and port of section [server] of the given setting.ini.
void ReadServerSetting(const std::string& settingIniPath);

// ---- login and registration connection loops
extern int16_t LoginPending;  // acts only when exactly -1
extern int16_t LoginTries;
extern uint32_t LoginTryTime;
extern int16_t RegistPending;
extern int16_t RegistTries;
extern uint32_t RegistTryTime;
extern bool RegistConnected;
extern std::u16string HallServerIp;
extern int32_t HallServerPort;
extern uint32_t KeepAliveCurrTime;
extern bool HallMode;

// ---- session state
extern int16_t ClientState;  // 2 in the hall
extern bool HallOnline;
extern bool HallReconnecting;
extern bool ReLoginSent;
extern bool RoomExiting;
extern uint32_t RoomExitTime;

// Every variable above back to its start value (a new session in tests).
void ResetSession();

// ---- requests (10,x)
void SendRoomLogin(int b1, int b2, const std::u16string& account, const std::u16string& password,
                   const std::u16string& machineCode);
void SendRoomLoginEx(int b1, int b2, const std::u16string& account, const std::u16string& password,
                     const std::u16string& machineCode, int32_t remarkSeq);
void SendRoomExit(const std::u16string& token);
void SendRoomEnter(int32_t roomId);
void SendRoomTradeGoods(int operation, int32_t goodsId, int32_t count);
void SendRoomGetGoodsList(int32_t userId);
void SendRoomStartCheck(int32_t userId);
void SendRoomGetCheckPrize(int32_t userId);
// (10,14): operation 1 register, 2 check an account, 3 check a nickname; the password goes as
// the MD5Text of its MD5Text; `option` is the sex (1 male, 2 female; the checks pass 1). The
// result is the network object's: 7 when the request went out, anything else when it did not.
int16_t SendRoomRegister(int operation, const std::u16string& account, const std::u16string& nickname,
                         const std::u16string& password, int option);
void SendRoomSynthesize(int32_t recipeId, int32_t count);
void SendRoomRoseContribute(int32_t goodsId, int32_t count);
void SendRoomGetLimitRose(int32_t goodsId);
void SendRoomKeepAlive(int value);

// ---- login and its connection loop
// Position 1-63 of an ANSI character code in the account alphabet (A-Z, a-z, 0-9, "_"), or -1.
int16_t all_char(uint8_t code);
bool check_id(const std::u16string& account);
void BeginLoginRoom();
void EndLoginRoom();
void ConnectRoom();
void RegistConnectRoom();
void LockLoginForm();
void UnLockLoginForm();

// ---- login reply, forced logout, leaving
void RoomLogin(const Fields& msg);
void RoomOut(const Fields& msg);
// Begins leaving the hall (unless under way): the exit flag, its time and (10,2) with the token
// of `myinfo`, or with `token` taken before the record was emptied.
void ExitRoom();
void ExitRoom(const std::u16string& token);
void ExitLogin();

// ---- user record updates
void BaseInfo(const Fields& msg);
void UpdateRoomBase(const Fields& msg);
void HallPopForm(const Fields& msg);

// ---- registration
// The account and password of the registration under way (the login window gets them).
extern std::array<std::u16string, 2> registinfo;
// The handler of the reply (10,14): operation, result, number.
void RevRegister(const Fields& msg);

// The gold as the hall shows it: a whole number in decimal digits.
std::u16string GoldText(double gold);

}  // namespace Mod_Room
