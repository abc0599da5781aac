// The game client's start-up and shutdown (Main and its set-up steps), its folders, switches and
// session state, and its error log. Everything runs on the program's one thread.
//
// Folder paths are UTF-8 with "/" separators and end with "/" (FuPanPath without).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/Mod_GameLog.h"
#include "client/clsOperXML.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/net/UdpSocket.h"
#include "platform/xml/XmlElement.h"

namespace Mod_Game {

// ---- the command line ----------------------------------------------------------------------
extern std::u16string CmdLine;                // the argument, trimmed
extern std::vector<std::u16string> CmdFields;  // split at "-"
extern std::u16string HallExeName;            // field 6 and ".exe"
constexpr int kCmdFieldCount = 12;

// ---- folders ----------------------------------------------------------------------------------
extern std::string HallDataPath, HallIniPath, HallUserPath, HallRootPath;
extern std::string GameDataPath, GameIniPath, FuPanPath;
// The folder the paths are made from: the program's folder unless a test set another.
void SetProgramFolder(const std::string& folder);
std::string ProgramFolder();
void SetFolders();

// ---- switches and shared objects -------------------------------------------------------------
extern bool ErrTrapOn;
// LogOn, LogTrace and LogDebug are the clients' shared ones (Mod_GameLog.h): the game client never
// switches its trace log on. Its error lines go through the shared LogError to log.ostrallog in
// its program folder (LogFolder is set to that folder).
extern std::string LogPath;  // the session log folder
extern uint16_t LocalPort;
extern platform::xml::Element UIRoot;
extern std::array<std::u16string, 6> ColorTags;
extern bool IsUnloading;

// ---- session state ------------------------------------------------------------------------------
extern std::u16string ServerIp;
extern uint16_t ServerPort;  // unsigned: a port above 32767 is a port, not 0
extern bool IsConnecting;
extern uint32_t ConnectTime;
extern int16_t ConnectCount;
extern uint32_t KeepAliveCurrTime;
extern bool CheckConnect, IsReconnecting;
extern int16_t ReLoginCount;
extern bool IsInGame;
extern uint32_t ReadyDelayTime, LoginHallTime, JumpTime;
extern bool IsJumpLogin;
extern bool IsExiting;
extern uint32_t ExitTime;
extern std::u16string UserAccount;
extern uint16_t HallUdpPort;  // the platform client's local-link port (field 7)
extern int32_t UserChipSetting, ChipCount;
extern uint32_t GetNewTokenTime, NewTokenTime;
extern int16_t ReconnectCount;       // connect attempts of the running reconnect
extern int16_t SortitionRounds;      // rounds per lottery draw, the task display's target
extern double CarryMoney;            // coins carried to the table, sent with the ready request
extern bool IsCarryCountdown;
extern uint8_t CarryCountdown;
extern uint32_t LastRecvTime;        // the last message of the game server
// The rocket pause: a whose-turn message that arrives within it waits for the 100 ms slot.
extern bool IsRocket;
extern uint32_t RocketTime;
extern bool HoldTurnTip;
extern std::vector<std::u16string> HeldTurnTipMsg;
extern bool bRestoredAfterLandlord;

// The one network object, the local-link socket and the XML object of the UI description.
NW_clsNetWork& Net();
platform::net::UdpSocket& WinsockGold();
clsOperXML& UIXml();

// ---- start-up and shutdown ---------------------------------------------------------------------
// The program: checks, set-up, frame loop, shutdown. The process's exit code: 0 after a game,
// 1 when the start was refused or failed.
int Main(const std::u16string& argument);
bool InitGame();
bool InitGameUI();
void InitGlobals();
// Every session, connection and slot state back to a fresh program's (not connected, no
// login, no time stamps, no held message).
void ResetSessionState();
void ReleaseObjects();
// Registers the game's message layouts on the network object (before the first connect).
void initMSG();
// The command line as the refusal boxes show it: the login token (field 3) as "***".
std::u16string ShownCmdLine(const std::u16string& cmdLine);
// Thrown to end the program at once (no free port); Main returns the code.
struct ProgramEnd {
    int code;
};

// ---- logs ------------------------------------------------------------------------------------------
// The session log folder log/qmr/yyyy_mm_dd_hh_mm_ss_<pid> under the program folder (older
// session folders pruned as the platform client prunes its own); sets LogPath.
void InitLogFolder();

// ---- session steps owned elsewhere (first versions) ------------------------------------------------
void ConnectPoll();
// The game-ended notice (3,1) to the platform client, right before the program ends.
void TellHallExit();
// The account's chip setting from the platform client's userinfo.ini ("chip" beside the account's
// entry): 1 without file or entry, at most RoomLnum when that is above 0, 0 for a stored value
// below 1 or no value.
int32_t GetUserChipSetting();
// Stores `count` as the account's chip setting; the count when written, 0 when not (no file, no
// room id, no entry of the account).
int16_t updateUserChip(int16_t count);

}  // namespace Mod_Game
