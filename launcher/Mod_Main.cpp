/*
 * Start-up fills a set of namespace globals that describe the target, takes a mutex named after
 * that target's id, and only then touches files and runs the update window. Main drives the order:
 * Hall.ini gives the defaults, the command line may replace them, and the mutex name depends on
 * the result. A refused command line, a foreign process id or a mutex that cannot be had ends the
 * run with exit status 0 before any file is changed here. The helpers at the end answer questions
 * about the target and the running launchers.
 */
#include "launcher/Mod_Main.h"


#include "launcher/Cls_IniFile.h"
#include "launcher/Mod_AutoRelease.h"
#include "launcher/Mod_Function.h"
#include "launcher/frmUpdate.h"
#include "platform/system/Clock.h"
#include "platform/system/FileOps.h"
#include "platform/system/Folders.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Main {

// Stays 0 unless the three-field command line names an owner window.
intptr_t OwnerHwnd = 0;
std::u16string GameDir = u"/";
std::u16string GameExe = kDefaultHallExe;
int32_t GameID = kDefaultHallID;
int32_t HallID = kDefaultHallID;
std::unique_ptr<platform::sys::NamedMutex> AppMutex;
int32_t SelfPid = 0;

namespace {

using Mod_Function::LogDebug;
using platform::text::CStr;

// The hook lives in a function-local static, so it is constructed at the first call whatever the
// order of static initialisation.
std::function<void()>& HoldHook() {
    static std::function<void()> hook;
    return hook;
}

// A program name of the Parts ("wendrel.exe") names the file without its extension here.
std::u16string ProgramFile(std::u16string name) {
    // A name of four characters or fewer stays whole, so ".exe" alone does not become empty.
    // "Wendrel.EXE" becomes "Wendrel": only the copied tail is lowered, and the name keeps its
    // case.
    if (name.size() > 4) {
        std::u16string tail = name.substr(name.size() - 4);
        for (char16_t& c : tail) c = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
        if (tail == u".exe") name.resize(name.size() - 4);
    }
    return name;
}

bool AllDigits(std::u16string_view text) {
    // Without this test an empty text would pass, because the loop finds nothing to object to.
    if (text.empty()) return false;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// Skips leading blanks, then reads decimal digits and ignores whatever follows them, so " 12ab"
// gives 12. `value` is written only on success.
bool LeadingHandle(std::u16string_view text, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    const size_t first = i;
    int64_t v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Tested before the multiplication, since signed overflow is undefined. At the limit v *
        // 10 + 9 still fits; a few numbers just below INT64_MAX are refused as well.
        if (v > (INT64_MAX - 9) / 10) return false;
        v = v * 10 + (text[i] - u'0');
        ++i;
    }
    if (i == first) return false;
    value = v;
    return true;
}

// Refuses ".." anywhere in the name, so "a..b" is turned down too.
bool SafeGameName(std::u16string_view name) {
    if (name.find(u'/') != std::u16string_view::npos || name.find(u'\\') != std::u16string_view::npos) return false;
    return name.find(u"..") == std::u16string_view::npos;
}

}  // namespace

std::u16string AppMutexName(int32_t id) { return u"Global\\QuarnGame_app_" + CStr(id); }

void SetHoldHook(std::function<void()> hook) { HoldHook() = std::move(hook); }

bool AwaitPredecessor(int pid) {
    if (!platform::sys::IsProcessAlive(pid)) return true;  // already gone: nothing to wait for
    // Process ids are reused, so the number may now belong to an unrelated program. That is
    // settled before any waiting.
    if (!IsLauncherOfThisInstallation(pid)) {
        LogDebug(u"OpenProcess Fialed with error : 5");
        return false;
    }
    // The wait is counted on the millisecond clock, in steps of 100 ms.
    const uint32_t start = platform::sys::timeGetTime();
    // The unsigned difference stays right when the millisecond counter wraps past zero.
    while (platform::sys::timeGetTime() - start < kPredecessorWaitMs) {
        if (!platform::sys::IsProcessAlive(pid)) return true;
        platform::sys::Sleep(kPredecessorPollMs);
    }
    // The process may have ended during the last sleep, after the loop's own check.
    if (!platform::sys::IsProcessAlive(pid)) return true;
    LogDebug(u"WaitForSingleObject Wait timeout");
    // The identity is checked again because the id may have passed to another process during the
    // wait.
    if (IsLauncherOfThisInstallation(pid)) platform::sys::TerminateProcess(pid);
    return true;
}

int Main(std::u16string_view cmdLine) {
    SelfPid = platform::sys::CurrentProcessId();
    LogDebug(u"CmdLine = " + std::u16string(cmdLine));
    // Must come before the command line is parsed: it resets GameExe, GameDir and GameID and would
    // wipe out what ParseCmdLine stored.
    ReadHallIni();

    const std::u16string line = Mod_Function::Trim(cmdLine);
    if (!line.empty()) {
        // Digits alone mean the process-id form. The three-field form contains dashes and cannot
        // be mistaken for it.
        if (AllDigits(line)) {
            int32_t pid = 0;
            if (!Mod_Function::LeadingNumber(line, pid) || pid <= 0 || !AwaitPredecessor(pid)) return 0;
        } else if (ParseCmdLine(line) < 0) {
            LogDebug(u"参数非法 CmdLine = " + std::u16string(cmdLine));
            return 0;
        }
    }

    AppMutex = std::make_unique<platform::sys::NamedMutex>();
    // The name carries GameID, so launchers for different targets can run side by side while a
    // second one for the same target stops here.
    switch (AppMutex->Create(platform::text::ToUtf8(AppMutexName(GameID)))) {
        case platform::sys::NamedMutex::Result::Created:
            break;
        case platform::sys::NamedMutex::Result::AlreadyExists:
            AppMutex.reset();
            LogDebug(CStr(GameID) + u"游戏正在更新中！");
            return 0;
        case platform::sys::NamedMutex::Result::Failed:
            LogDebug(u"CreateMutex Failed with error:" + CStr(int32_t{AppMutex->LastError()}));
            AppMutex.reset();
            return 0;
    }
    // Runs while the mutex is held and before recovery or deletion has started.
    if (HoldHook()) HoldHook()();

    // An installation that was stopped half-way is finished or undone before anything reads
    // the target.
    Mod_AutoRelease::RecoverInterruptedInstall();
    DeleteOldFiles();

    frmUpdate::Load();
    frmUpdate::InitDownloadData();
    frmUpdate::Run();
    // The target is given up only after the window's work has ended, so another launcher cannot
    // take it in the middle of an update.
    ReleaseAppMutex();
    // A failed update shows its box to the user in hall mode and posts its code to the owner;
    // the exit status tells whoever started the launcher from a shell.
    return frmUpdate::ReportedFailure();
}

void ReadHallIni() {
    const std::string path = Mod_Function::AppPath() + "/Hall.ini";
    // The defaults go in first, so a missing file, a missing key or a refused value leaves a
    // usable target.
    HallID = kDefaultHallID;
    GameExe = kDefaultHallExe;
    if (Mod_Function::FileExists(path, u"Hall.ini")) {
        Cls_IniFile ini;
        ini.SetINIFileName(Mod_Function::FromPath(path));
        int32_t id = 0;
        if (Mod_Function::LeadingNumber(ini.GetIniKey(u"Hall", u"ID"), id) && id > 0) HallID = id;
        const std::u16string name = ini.GetIniKey(u"Hall", u"Name");
        // The name is a file of the launcher folder: a folder part would lead elsewhere.
        if (!name.empty() && SafeGameName(name)) GameExe = ProgramFile(name);
    }
    // The hall is the target until a command line names a game; its folder is the launcher folder
    // itself.
    GameDir = u"/";
    GameID = HallID;
}

int32_t ParseCmdLine(std::u16string_view cmdLine) {
    // A dash inside the name or before the id adds a field: "100-foo--5" splits into four and is
    // refused with -1.
    const auto fields = platform::text::Split(cmdLine, u"-");
    if (fields.size() != 3) return -1;
    // Window handles are pointer-sized here (the process id sits in their high bits).
    int64_t owner = 0;
    int32_t id = 0;
    const bool ownerOk = LeadingHandle(fields[0], owner);
    const std::u16string name = Mod_Function::Trim(fields[1]);
    const bool idOk = Mod_Function::LeadingNumber(fields[2], id);
    // All fields are judged before the first global is written, so a refused line leaves the
    // Hall.ini target as it was.
    if (!ownerOk || owner == 0 || name.empty() || !SafeGameName(name) || !idOk || id <= 0) return -2;
    OwnerHwnd = static_cast<intptr_t>(owner);
    GameExe = name;
    GameID = id;
    GameDir = u"/games/" + name + u"/";
    return 0;
}

bool IsTargetInstalled(int32_t /*id*/, std::u16string_view folder, std::u16string_view exe) {
    const std::string base = Mod_Function::AppPath() + Mod_Function::PathText(folder);
    // Folders such as "/games/foo/" already end in a slash, so one is added only where it is
    // missing.
    const std::string dir = base.ends_with('/') ? base : base + "/";
    return Mod_Function::FileExists(dir + Mod_Function::PathText(exe), exe) &&
           Mod_Function::FileExists(dir + "ver.ini", u"ver.ini");
}

bool IsHallMode(int32_t id) { return id == HallID; }

void DeleteOldFiles() {
    platform::sys::DeleteFile(Mod_Function::AppPath() + "/" + Mod_AutoRelease::kLauncherAside);
    platform::sys::DeleteFile(Mod_Function::AppPath() + "/" + Mod_AutoRelease::kLibraryAside);
}

// A second call finds AppMutex null and does nothing.
void ReleaseAppMutex() {
    if (AppMutex) {
        AppMutex->Release();
        AppMutex.reset();
    }
}

bool IsLauncherOfThisInstallation(int pid) {
    const std::string folder = Mod_Function::AppPath();
    for (const auto& p : platform::sys::ListProcesses()) {
        if (p.pid != pid) continue;
        // Whole paths are compared, so a launcher of the same name in another folder does not
        // count. The first entry with this pid decides.
        return p.exePath == folder + "/" + Mod_AutoRelease::kLauncherName ||
               p.exePath == folder + "/" + Mod_AutoRelease::kLauncherAside;
    }
    return false;
}

}  // namespace Mod_Main
