// The update window and the update run it drives. The window (borderless, 736 x 202, hidden
// unless a package is downloaded in hall mode) owns the 100 ms tick `ProcessDriver`, the ten
// download sockets `wsk` and the run's fields. `ChangeProcType` sets the next state; the next
// tick runs its entry step, watches a running download and keeps the heartbeat with the owner.
//
// States: 1 game descriptor, 2 version descriptor, 4 package download, 5 package check,
// 6 install, 7 room-list descriptor, 8 room list, 9 room-list check, 10 ready, 11 retry,
// 12 stop.
//
// The code is split by concern: frmUpdate.cpp (window, state machine, retries, checks, end),
// frmUpdateHttp.cpp (the download channels), frmUpdateDownloads.cpp (the download steps and the
// descriptor readers).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/TcpSocket.h"
#include "platform/window/Types.h"

namespace frmUpdate {

using platform::window::HWND;

constexpr int kWidth = 736;
constexpr int kHeight = 202;
constexpr int kBarLeft = 10;
constexpr int kBarTop = 131;
constexpr int kBarWidth = 668;
constexpr int kBarHeight = 56;
constexpr uint32_t kTickMs = 100;
constexpr int32_t kWatchdogTicks = 300;
constexpr int32_t kHeartbeatProbeTicks = 300;
constexpr int32_t kHeartbeatStopTicks = 1500;
constexpr int32_t kRetryLimit = 10;
constexpr int kChannels = 5;
constexpr size_t kRecvBufferSize = 102400;
constexpr int32_t kMaxRedirects = 5;
constexpr size_t kMaxHeadBytes = 16384;
constexpr size_t kReadPiece = 1u << 20;  // bytes a channel takes in per arrival at most

// The window and its controls.
extern HWND hWnd;
extern HWND Label1;
extern HWND PicBar1;
extern std::array<HWND, 2> Img_btn;

// The run.
extern int32_t ProcType;
extern bool ProcPending;
extern int32_t RetryProcType;
extern int32_t RetryCount;
extern std::array<int32_t, 5> HostStart;  // retry groups 1, 2, 4, 7, 8
extern int32_t ChannelsStarted;
extern int32_t ActiveChannel;
extern int32_t FailCount;
extern int32_t SelfCheckTick;
extern std::array<int32_t, 20> server_Url_err;
extern bool TimerEnabled;

// Shared with the window procedure.
extern int32_t HeartbeatTick;
extern int32_t UpdateError;
extern int32_t AnswerMark;

// Installed version of the target (its ver.ini, read when the run starts).
extern std::u16string LocalVersion;

// Values of the descriptors.
extern std::u16string PatchVersion;
extern std::u16string PatchName;
extern double PatchLength;
extern std::u16string PatchMd5;
extern int32_t UrlNum;
extern std::vector<std::u16string> UrlList;
extern std::u16string RoomXmlMd5;
extern int32_t RedirectCount;

// The channels and their bodies.
extern std::array<platform::net::TcpSocket, 11> wsk;  // element 0 unused
extern std::array<std::string, 11> wskHost;            // host each element was asked to connect to
extern double BodyLength;
extern std::array<uint8_t, kRecvBufferSize> RecvBuffer;
extern int32_t RecvCount;
extern double PatchOffset;
extern std::array<std::u16string, kChannels> RequestPath;
extern uint32_t LastProgressTick;

// Window life.
void Load();
void InitDownloadData();
void ReleaseDownloadData();
void Form_Unload();
bool Unloaded();
// The failure code the run ended with (the one it reported to its owner); 0 for a run that ended
// otherwise. The launcher's process exits with it.
int32_t ReportedFailure();
// Runs the message loop until the window unloads.
void Run();
// One pass of the loop: waits up to `waitMs` for a message or socket input, raises the socket
// events and dispatches the waiting messages.
void PumpOnce(uint32_t waitMs);

// With manual ticks the window starts no timer: the caller runs ProcessDriver_Timer itself
// (tests step the run tick by tick). Set before InitDownloadData.
void SetManualTicks(bool manual);

// State machine.
void BeginUpdate();
void ChangeProcType(int32_t newState);
void ProcessDriver_Timer();
void ReTryDownload();
void CheckPatchMd5();
void InstallPatchFile();
void CheckServerXMLMd5();
void GameIsReady();
void StopRun();

// The retry group of a state (0..4 for groups 1, 2, 4, 7, 8), -1 for none.
int GroupOfState(int32_t state);

// Bad hosts.
void ClearErrorHosts();
void RecordErrorHost(int32_t channel);
bool IsErrorHost(int32_t channel);
int32_t ChannelHostIndex(int32_t channel);

// Window handlers.
void Img_btn_Click(int index);
void Form_MouseDown();

// Download channels.
void wsk_Connect(int index);
void wsk_DataArrival(int index, size_t bytesTotal);
void wsk_Error(int index, int number, const std::string& description);
void HttpProtocolMode(int index, const std::string& arrival);
void RecvFileData(const uint8_t* bytes, size_t start, size_t length);
void CacheFileData(const uint8_t* bytes, size_t start, size_t count);
// Closes the package file when one is open.
void ClosePatchFile();

// Download steps and descriptor readers.
void BeginDownloadGameInfoXML();
void BeingDownloadVersionXML();
void BeginDownloadPatchexe();
void BeginDownloadNewInfoXML();
void BeginDownloadServerXML();
void ParseGameInfoXML(const uint8_t* bytes, size_t start, size_t count);
void ParseVersionXML(const uint8_t* bytes, size_t start, size_t count);
void ParseNewInfoXML(const uint8_t* bytes, size_t start, size_t count);
void SaveServerXML(const uint8_t* bytes, size_t start, size_t count);

// Paths of the run's files.
std::string PatchFilePath();
std::string RoomListPath();

// The free bytes of the launcher's volume (tests replace the probe).
void SetFreeSpaceProbe(std::function<int64_t(const std::string& folder)> probe);
int64_t FreeSpace(const std::string& folder);

}  // namespace frmUpdate
