// The game downloads of the hall: the download list `myinfo.loadDownList` (entries from 1) and
// its queue rule, the known launcher windows (`Mod_Game::LauncherWindows`), the start of the
// launcher `launch` for a game, the download question ("需要更新，是否下载？" /
// "未安装，是否下载？") and the download list window ("游戏下载" / "游戏安装" with the progress).
//
// The two windows' state (their tags and what they show) is kept here and copied into their
// windows once those are built (`Mod_EngineOper::loadDownQueryForm`,
// `Mod_EngineOper::LoadDownShowForm`). Question tag: "1:<game id>:<room name>:<server room
// id>:<program name>"; question button 1 tag: the clock when asked; list tag: the game id shown;
// list button 1 tag: its launcher's window; list button 2 tag: "暂停" / "开始".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/window/Types.h"

namespace Mod_Function {

struct LoadDownQueryState {
    bool visible = false;
    std::u16string tag, button1Tag, label2;
};
struct LoadDownShowState {
    bool visible = false;
    std::u16string tag, button1Tag, button2Tag, label1, label2;
    double progressMax = 0, progressValue = 0;
};
LoadDownQueryState& LoadDownQuery();
LoadDownShowState& LoadDownShow();

// The builders of the two windows and their placement (their owner is the window-builder
// module): called when a window is needed and its number is still 0. Least bodies leave the
// numbers 0 (the state above still works). `PlaceForm` moves a shown window to its designed
// place and makes it the hall's selection.
struct LoadDownWindowHooks {
    std::function<void()> Create_loadDownQuery, Create_LoadDownShow;
    std::function<void(int16_t form)> PlaceForm;
};
LoadDownWindowHooks& LoadDownWindows();

// The two windows' state, the hooks and the launcher windows back to their start.
void ResetLoadDown();

// The notice of a failed update: the reason of an update error code.
std::u16string UpdateErrorText(int32_t code);

// The index of the next queued download to start (the oldest; of equal times the lower index),
// 0 when none. Entries in use without a game id are freed on the way.
int16_t GetNextLoaddownIndex();
// The first entry in use for the game, 0 when none (a tile of a queued game waits).
int16_t FindLoadDown(int32_t gameId);
// The game queued in the first free entry (or a new one at the end); returns its index.
int16_t QueueLoadDown(uint8_t kind, int32_t gameId, const std::u16string& roomName, int32_t rid,
                      const std::u16string& exeName);

// The launcher window of the game (the first entry naming it), 0 when none.
platform::window::HWND LauncherWindowOf(int32_t gameId);
// Whether the window is one a launcher announced.
bool IsKnownLauncherWindow(platform::window::HWND hwnd);
void RememberLauncherWindow(int32_t gameId, platform::window::HWND hwnd);
void ClearLauncherWindow(int32_t gameId);

// Starts `launch` minimised for the entry with "<main window>-<program>-<game id>". A start that
// fails shows "launch.exe丢失，启动游戏失败！" and returns false; the entry stays queued.
bool StartLauncher(int16_t entry);
// The same for a game room that is not queued (a tile of the hall): program name and game id.
bool StartLauncherFor(const std::u16string& exeName, int32_t gameId);
// The next queued download started (nothing while the hall is being left, or without the
// launcher program); `trace` begins its trace line.
void StartNextLoadDown(const std::u16string& trace);

// The question's buttons: 1 "下 载", 3 "取 消"; every button closes it.
void loadDownQuery_ButtonClick(int16_t button);
// The list window's buttons: 1 stop, 2 pause / continue.
void LoadDownShow_ButtonClick(int16_t button);
// Run by the 100 ms slot: a question shown 10000 ms ago or longer is answered "取 消".
void CheckLoadDownQueryTimeout();

// The launcher messages (wParam the game id).
void OnLauncherHwnd(int32_t gameId, platform::window::HWND launcher);
void OnUpdateOffer(int32_t gameId, int32_t version);
void OnPackageSize(int32_t gameId, int32_t size);
void OnDownloadProgress(int32_t gameId, int32_t bytes);
void OnUnpackProgress(int32_t gameId, int32_t percent);
void OnHeartbeat(int32_t gameId, platform::window::HWND sender);
void OnUpdateDone(int32_t gameId);
void OnUpdateFailed(int32_t gameId, int32_t code);

}  // namespace Mod_Function
