// The platform client's start and end: the launcher gate (started by the launcher with the
// installed version, the launcher beside it), one copy running, the installation's folders,
// the login window, the session logs, the engine, the hall side and then the frame loop; at
// the end the windows, the engine and the start-up objects go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Types.h"
#include "platform/xml/XmlElement.h"

namespace Mod_Game {

// The running program: its folder (without a trailing "/") and its file name.
struct ProgramPlace {
    std::string folder;
    std::string fileName;
};
ProgramPlace RunningProgram();

// Set at start-up: the program's folder as RunningProgram gives it (no trailing "/"); the
// folders below it with their trailing "/".
extern std::string ProgramFolder;
extern std::u16string LauncherPath, GamesPath, DataPath, IniPath, UserPath;
extern std::vector<std::u16string> ServerList;  // entry 0 first
extern std::u16string ServerIp;
extern bool ErrTrapOn;
extern bool ShuttingDown;
// The main window (frmMain); 0 before the engine starts.
extern platform::window::HWND MainWindow;

// The hall server used when setting.ini names none.
inline constexpr char16_t kDefaultServerIp[] = u"127.0.0.1";
// The caption of the login window and of the main window.
inline constexpr char16_t kMainCaption[] = u" Wendrel";
// The title of the start-up message boxes.
inline constexpr char16_t kMessageTitle[] = u"Wendrel";

// The entry: `cmdLine` is the program's arguments joined by a blank. Returns the exit code
// (0; 1 when the start was refused).
int Main(const std::u16string& cmdLine);
// The same for a program at `place` (tests run it in fixture installations).
int MainAt(const ProgramPlace& place, const std::u16string& cmdLine);

// The launcher gate and the single-copy checks of a start: the refusal's message, "" to go on.
// A copy already showing the caption is restored and brought to the front.
std::u16string StartRefusal(const ProgramPlace& place, const std::u16string& cmdLine);

bool InitHall();
// The root element of the UI description data/UI/dating.xml, read by InitHall.
extern platform::xml::Element HallUiRoot;
// Reads the Base64 UI description at `path` into HallUiRoot; false when it has no root.
bool LoadHallUi(const std::u16string& path);
// Builds the hall's window set once: true when it exists; false (after the message
// "启动游戏UI初始化失败！") when a window could not be built.
bool CreateHallForms();
void InitGlobals();
// ServerList and ServerIp from ProgramFolder's setting.ini.
void LoadServerList();
// The remark number of ProgramFolder's remark.ini (0 without the file).
int32_t GetRemarkSeq();
// Records ProgramFolder in <documents>/Wendrel/Path.ini; never fails towards its caller.
void WriteGamePath();
// The user's documents folder, "" when there is none.
std::u16string GetMyDocumentsPath();
void ReleaseObjects();
// ---- the download watchdog and the last game
// The launchers that announced their window: entries from 1 (entry 0 empty).
struct LauncherWindowRecord {
    platform::window::HWND hwnd = 0;
    int32_t gameId = 0;
};
extern std::vector<LauncherWindowRecord> LauncherWindows;
// Run by the 1 s work slot: a launcher silent for more than 15000 ms on the watched download is
// probed with a heartbeat; a probe that no sign of life answers within 3000 ms gives the
// download up, and the launcher is started for the next queued game.
void CheckLoadDown();
// The launcher's argument for download entry `entry`: "<main window>-<game name>-<game id>".
std::vector<std::string> LauncherArguments(int16_t entry);
// The relation id of the game room entered, kept as the account's "lg" entry of userinfo.ini
// (a new entry when the account has none and fewer than ten are kept).
void remarkLastGame(int32_t relationId);
// That id for the account logged in (0 when none is kept).
int32_t getLGameid(const std::u16string& account);

// The text's length in ANSI (GBK) bytes: 2 for a double-byte character, 1 for any other.
int32_t AnsiLen(const std::u16string& text);

}  // namespace Mod_Game
