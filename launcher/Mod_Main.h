// The launcher's entry: the command line and Hall.ini name the target (the platform itself or
// one game), one launcher per target runs at a time (a named mutex), files left by a
// self-update are removed, and the update window takes over.
//
// Command-line forms: empty (update the platform); the process id of a launcher being
// replaced; "owner window-game name-game id" (update one game for that window).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/NamedMutex.h"

namespace Mod_Main {

// LaunchTarget: set during start-up, read by the other modules.
extern intptr_t OwnerHwnd;
extern std::u16string GameDir;   // "/" or "/games/<name>/", relative to the launcher folder
extern std::u16string GameExe;   // program file name of the target (no ".exe" here)
extern int32_t GameID;
extern int32_t HallID;
extern std::unique_ptr<platform::sys::NamedMutex> AppMutex;
extern int32_t SelfPid;

constexpr int32_t kDefaultHallID = 16777217;  // 0x01000001
constexpr const char16_t* kDefaultHallExe = u"wendrel";
constexpr uint32_t kPredecessorWaitMs = 30000;
constexpr uint32_t kPredecessorPollMs = 100;

// Runs start-up with the command line (the program's arguments joined by blanks); then the
// update window works until it is done. Returns the process exit code: the failure code a
// failed run reported (1 to 5), 0 otherwise.
int Main(std::u16string_view cmdLine);

void ReadHallIni();

// 0 valid, -1 not exactly three fields, -2 a field is not valid (owner 0, empty name, a name
// with a folder separator or "..", id 0 or less, a number that does not fit 32 bits).
int32_t ParseCmdLine(std::u16string_view cmdLine);

bool IsTargetInstalled(int32_t id, std::u16string_view folder, std::u16string_view exe);
bool IsHallMode(int32_t id);
void DeleteOldFiles();
void ReleaseAppMutex();

// "Global\QuarnGame_app_" + id.
std::u16string AppMutexName(int32_t id);

// Whether `pid` runs a launcher program of this installation (this folder's launcher, or the
// one a self-update moved aside).
bool IsLauncherOfThisInstallation(int pid);

// The process-id form: waits at most 30 s (on the millisecond clock) for the launcher `pid`
// of this installation to end, and ends it when it keeps running. A process that is not such a
// launcher is never waited for or ended: the answer is false and this launcher ends. A process
// that has ended already needs no wait.
bool AwaitPredecessor(int pid);

// A test hook run right after the mutex is taken (the launcher then holds its target).
void SetHoldHook(std::function<void()> hook);

}  // namespace Mod_Main
