/*
 * Runs the launcher's update window and steps its update run through numbered states.
 * ChangeProcType only notes the wanted state; the next tick in ProcessDriver_Timer clears the note
 * and runs the entry step, which starts a download, checks a file, installs or ends the run.
 * Failures go through state 11, where ReTryDownload moves the group's starting host on and returns
 * to its download state. PumpOnce polls the sockets and dispatches messages, so ticks, socket
 * events and clicks share one loop. Load must come before InitDownloadData, and Form_Unload ends
 * every path.
 */
#include "launcher/frmUpdate.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "launcher/LauncherMessages.h"
#include "launcher/Mod_AutoRelease.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "launcher/Mod_Md5.h"
#include "launcher/Mod_SubClass.h"
#include "launcher/Mod_Update.h"
#include "launcher/UpdateSettings.h"
#include "launcher/cls_CheckProc.h"
#include "platform/net/Connectivity.h"
#include "platform/system/Disk.h"
#include "platform/system/FileOps.h"
#include "platform/system/Process.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Controls.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Present.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Timer.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace frmUpdate {

namespace win = platform::window;
using namespace LauncherMessages;
using Mod_Function::LogDebug;
using platform::text::CStr;

HWND hWnd = 0;
HWND Label1 = 0;
HWND PicBar1 = 0;
std::array<HWND, 2> Img_btn{};

int32_t ProcType = 0;
// Set by ChangeProcType and cleared by the tick just before the entry step, so an entry step can
// itself ask for the next state.
bool ProcPending = false;
int32_t RetryProcType = 0;
int32_t RetryCount = 0;
// First host index of each retry group. Entry 2 counts within UrlList, the others within the
// ten-entry server table.
std::array<int32_t, 5> HostStart{};
int32_t ChannelsStarted = 0;
int32_t ActiveChannel = 0;
int32_t FailCount = 0;
// Watchdog count of a running download: 0 is off, ResetChannels sets 1, and each tick adds one.
int32_t SelfCheckTick = 0;
// One entry per host index of the current group: bit 1 marks a failure on an odd socket element,
// bit 2 on an even one.
std::array<int32_t, 20> server_Url_err{};
bool TimerEnabled = false;

int32_t HeartbeatTick = 0;
int32_t UpdateError = 0;
// StopRun reports a failure code only while this is 0.
int32_t AnswerMark = 0;

std::u16string LocalVersion;

namespace {

constexpr uintptr_t kTimerId = 1;
constexpr uint32_t kBackground = 0x1E2A3C;
constexpr int32_t kBarColor = 0x3DA5F0;
constexpr int32_t kTextColor = 0xFFFFFF;
const char16_t* const kCaption = u"Wendrel启动程序";

bool g_manualTicks = false;
bool g_unloaded = false;
int32_t g_reportedFailure = 0;
std::function<int64_t(const std::string&)> g_freeSpace;

// The window's own background: a dark panel with a lighter track where the bar runs.
std::vector<uint32_t> Background() {
    std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The green byte grows by one every 8 rows. The last row, 201, adds 25 to 0x2A and
            // gives 0x43, so the sum never carries into the red byte.
            uint32_t c = kBackground + (static_cast<uint32_t>(y / 8) << 8);
            if (y < 30) c = 0x14202E;
            if (x >= kBarLeft && x < kBarLeft + kBarWidth && y >= kBarTop && y < kBarTop + kBarHeight) c = 0x0C1218;
            px[static_cast<size_t>(y) * kWidth + x] = c;
        }
    }
    return px;
}

// TimerEnabled is set with manual ticks too, because ProcessDriver_Timer does nothing without it.
void StartTimer() {
    TimerEnabled = true;
    if (!g_manualTicks && hWnd) win::SetTimer(hWnd, kTimerId, kTickMs);
}

// Clearing TimerEnabled also makes a tick that is already queued do nothing when it is dispatched.
void StopTimer() {
    TimerEnabled = false;
    if (!g_manualTicks && hWnd) win::KillTimer(hWnd, kTimerId);
}

// The window's own procedure: the tick, control clicks, dragging; the rest goes to the default.
win::LRESULT FormProc(HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_TIMER:
        if (static_cast<uintptr_t>(wParam) == kTimerId) ProcessDriver_Timer();
        return 0;
    case win::WM_COMMAND: {
        const HWND control = lParam;
        if (win::HIWORD(wParam) == win::STN_CLICKED) {
            for (int i = 0; i < 2; ++i)
                if (control == Img_btn[i]) Img_btn_Click(i);
        }
        return 0;
    }
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
        Form_MouseDown();
        return 0;
    case win::WM_CLOSE:
        Form_Unload();
        return 0;
    default:
        return win::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The control becomes a child of hWnd, so the window must exist before the first call.
HWND MakeControl(win::ControlKind kind, int x, int y, int w, int h, int32_t back, int32_t textColor = -1) {
    win::ControlParams p = win::ControlAt(kind, hWnd, 0, x, y, w, h);
    p.backColor = back;
    p.textColor = textColor;
    return win::CreateControl(p);
}

void EnterState(int32_t state) {
    switch (state) {
    case 1: BeginDownloadGameInfoXML(); break;
    case 2: BeingDownloadVersionXML(); break;
    case 4:
        AnswerMark = 0;
        BeginDownloadPatchexe();
        break;
    case 5: CheckPatchMd5(); break;
    case 6:
        // The installer pumps messages while it works. With the timer running, a tick could enter
        // the state machine again in the middle of the installation.
        StopTimer();
        InstallPatchFile();
        // The installation may have ended the run; starting the timer then would enable ticks for
        // a window that is gone.
        if (!g_unloaded) StartTimer();
        break;
    case 7: BeginDownloadNewInfoXML(); break;
    case 8: BeginDownloadServerXML(); break;
    case 9: CheckServerXMLMd5(); break;
    case 10: GameIsReady(); break;
    case 11: ReTryDownload(); break;
    case 12: StopRun(); break;
    default: break;
    }
}

std::u16string ErrorText(const std::exception& e) { return platform::text::FromUtf8(e.what()); }

void Post(win::UINT msg, win::LPARAM lParam) {
    win::PostMessage(Mod_Main::OwnerHwnd, msg, Mod_Main::GameID, lParam);
}

// Eight upper-case digits with leading zeros: 26 becomes 0000001A.
std::string Hex8(int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<uint32_t>(value));
    return buf;
}

}  // namespace

void SetManualTicks(bool manual) { g_manualTicks = manual; }
bool Unloaded() { return g_unloaded; }
int32_t ReportedFailure() { return g_reportedFailure; }

void SetFreeSpaceProbe(std::function<int64_t(const std::string&)> probe) { g_freeSpace = std::move(probe); }
int64_t FreeSpace(const std::string& folder) {
    return g_freeSpace ? g_freeSpace(folder) : platform::sys::FreeDiskSpace(folder);
}

// The result follows PatchName, so it is meaningful only after a descriptor has named a package;
// ReadPackageDescriptor refuses names that would leave the patch folder.
std::string PatchFilePath() {
    return Mod_Function::AppPath() + "/patch/" + Mod_Function::PathText(PatchName);
}
std::string RoomListPath() { return Mod_Function::AppPath() + "/ini/room_info.xml"; }

void Load() {
    g_unloaded = false;
    g_reportedFailure = 0;
    win::CreateParams p;
    p.title = kCaption;
    p.width = kWidth;
    p.height = kHeight;
    p.style.caption = false;
    p.style.resizable = false;
    p.proc = FormProc;
    // Centred in the work area: 1920 pixels of width put the left edge at (1920 - 736) / 2 = 592.
    const win::RECT work = win::GetWorkArea();
    p.x = work.left + (work.Width() - kWidth) / 2;
    p.y = work.top + (work.Height() - kHeight) / 2;
    hWnd = win::CreateWindow(p);
    const auto background = Background();
    win::PresentFrame(hWnd, {kWidth, kHeight, kWidth * 4, background.data()});
    PicBar1 = MakeControl(win::ControlKind::Image, kBarLeft, kBarTop, 1, kBarHeight, kBarColor);
    Label1 = MakeControl(win::ControlKind::Label, 32, 136, 640, 20, -1, kTextColor);
    Img_btn[0] = MakeControl(win::ControlKind::Image, 664, 8, 26, 17, 0x5A6A7A);
    Img_btn[1] = MakeControl(win::ControlKind::Image, 696, 8, 32, 17, 0xB04040);
    // The download sockets raise their events into the window's handlers.
    for (int i = 1; i <= 10; ++i) {
        // Each handler keeps its own copy of i, the element number by which the channel functions
        // know the socket.
        wsk[i].onConnect = [i] { wsk_Connect(i); };
        wsk[i].onDataArrival = [i](size_t n) { wsk_DataArrival(i, n); };
        wsk[i].onError = [i](int number, const std::string& text) { wsk_Error(i, number, text); };
        wsk[i].onClose = nullptr;
        wsk[i].SetReadLimit(kReadPiece);
    }
    // Form_Load.
    Mod_SubClass::HookWindow(hWnd);
    win::SetWindowText(Label1, u"");
    win::MoveWindow(PicBar1, kBarLeft, kBarTop, 1, kBarHeight);
}

void InitDownloadData() {
    StartTimer();
    HostStart.fill(0);
    ProcType = 0;
    ProcPending = false;
    ClearErrorHosts();
    UrlNum = 0;
    UrlList.assign(1, u"");
    PatchVersion = std::u16string(10, u' ');
    RedirectCount = 0;
    // In hall mode the window is its own owner. This must be settled before the first Post, which
    // sends to OwnerHwnd.
    if (Mod_Main::IsHallMode(Mod_Main::GameID)) Mod_Main::OwnerHwnd = hWnd;
    Post(LM_LAUNCHER_HWND, hWnd);
    Mod_Function::GetServerList();
    LocalVersion.clear();
    Mod_Function::ReadLocalVersion(Mod_Main::GameDir, LocalVersion);
    Mod_Update::MakeServerPaths(Mod_Main::GameID);
    // The installer reports its progress as messages and lets them through while it works.
    Mod_AutoRelease::SetProgressHook([](int32_t, int32_t percent) { Post(LM_UNPACK_PROGRESS, percent); });
    Mod_Function::SetPumpHook([] { PumpOnce(0); });
    BeginUpdate();
}

// Starts a round from the first hosts. InstallPatchFile comes back here when the installer answers
// 0, so packages can follow one another until a version descriptor names none.
void BeginUpdate() {
    LogDebug(u"@@@@@@@@@@@@@@@@@@开始更新");
    HostStart.fill(0);
    ClearErrorHosts();
    UrlNum = 0;
    if (Mod_Main::IsTargetInstalled(Mod_Main::GameID, Mod_Main::GameDir, Mod_Main::GameExe)) {
        // The descriptor path depends on the installed version, so it is built before state 2 asks
        // for it.
        Mod_Update::MakeVersionXmlPath(Mod_Main::GameID, LocalVersion);
        ChangeProcType(2);
    } else {
        ChangeProcType(1);
    }
}

// Checking and installing belong to the group of their download, so a failure in state 5 or 6
// leads back to state 4, and one in state 9 back to state 8.
int GroupOfState(int32_t state) {
    switch (state) {
    case 1: return 0;
    case 2: return 1;
    case 4: case 5: case 6: return 2;
    case 7: return 3;
    case 8: case 9: return 4;
    default: return -1;
    }
}

// Only records the request; the next tick acts on it. When several requests come before that tick
// the last one wins, though each request for state 11 still raises RetryCount.
void ChangeProcType(int32_t newState) {
    LogDebug(u"Process Change, New type = " + CStr(newState));
    if (newState == 11) {
        ++RetryCount;
        // Uses the state being left, so it must run before ProcType is overwritten. A failed check
        // in state 5 is group 2 and gives RetryProcType 4. State 11 itself has no group and keeps
        // the earlier choice.
        switch (GroupOfState(ProcType)) {
        case 0: RetryProcType = 1; break;
        case 1: RetryProcType = 2; break;
        case 2: RetryProcType = 4; break;
        case 3: RetryProcType = 7; break;
        case 4: RetryProcType = 8; break;
        default: break;
        }
    }
    ProcType = newState;
    ProcPending = true;
}

void ProcessDriver_Timer() {
    if (!TimerEnabled || g_unloaded) return;
    try {
        if (ProcPending) {
            ProcPending = false;
            // Switches the watchdog off for states that download nothing; ResetChannels arms it
            // again within the entry step.
            SelfCheckTick = 0;
            EnterState(ProcType);
            if (g_unloaded) return;
        }
        // Left alone, the count goes from 1 to 300 in 299 ticks and the next tick asks for a
        // retry, about 30 seconds after the start.
        if (SelfCheckTick >= kWatchdogTicks) {
            LogDebug(u"自检测超时");
            ChangeProcType(11);
        } else if (SelfCheckTick > 0) {
            ++SelfCheckTick;
            if (SelfCheckTick % 10 == 0) LogDebug(u"自检测 tick = " + CStr(SelfCheckTick));
        }
        // Comes after the watchdog so that a stop replaces a retry asked for in the same tick.
        // From 300 on, each tick posts a heartbeat; at 1500, about 150 seconds without a reset,
        // the run stops.
        if (HeartbeatTick >= kHeartbeatStopTicks) {
            ChangeProcType(12);
        } else if (HeartbeatTick >= kHeartbeatProbeTicks) {
            Post(LM_HEARTBEAT, hWnd);
        }
        ++HeartbeatTick;
    } catch (const std::exception& e) {
        Mod_Function::LogError(u"UpdateFrameinfo", u"", 0, ErrorText(e));
    }
}

void ReTryDownload() {
    try {
        // An update server on the loopback is reached without a way to the Internet.
        if (!platform::net::IsInternetConnected() && !UpdateSettings::NamesLoopbackServer()) {
            UpdateError = kErrorOffline;
            ChangeProcType(12);
            return;
        }
        // ChangeProcType(11) has already counted this failure. Starting from 0, nine failures are
        // retried and the tenth stops the run.
        if (RetryCount >= kRetryLimit) {
            UpdateError = kErrorRetryLimit;
            ChangeProcType(12);
            return;
        }
        const int group = GroupOfState(RetryProcType);
        if (group == 0 || group == 1) {
            // Moves past the hosts just tried: with five channels started, 0 becomes 5, then 0
            // again.
            HostStart[group] = (HostStart[group] + ChannelsStarted) % 10;
        } else if (group == 2) {
            // Wraps at the package's own URL count: with 7 URLs and 5 channels, 0 becomes 5, then
            // 3. The test also avoids a division by zero.
            if (UrlNum > 0) HostStart[2] = (HostStart[2] + ChannelsStarted) % UrlNum;
        } else if (group == 3 || group == 4) {
            // Half the channels on, halves going to the even neighbour.
            const double moved = std::nearbyint(ChannelsStarted / 2.0 + HostStart[group]);
            // With five channels, 0 gives 2.5 and so 2, then 4.5 gives 4. The windows of hosts
            // overlap from one retry to the next.
            HostStart[group] = static_cast<int32_t>(moved) % 10;
        }
        LogDebug(u"重试下载, 当前下载类型：" + CStr(RetryProcType) + u", 已尝试次数：" + CStr(RetryCount));
        ChangeProcType(RetryProcType);
    } catch (const std::exception& e) {
        // A run must not stay in the retry state with nothing pending: it stops.
        Mod_Function::LogError(u"ReTryDownload", u"", 0, ErrorText(e));
        ChangeProcType(12);
    }
}

void ClearErrorHosts() { server_Url_err.fill(0); }

// Elements 1 and 2 share the first host, 3 and 4 the second, up to 9 and 10. With a start of 6,
// element 5 gives 6 + 3 - 1 = 8. The result is not wrapped at 10: a start of 8 and element 9 give
// 12. It is -1 when the current state has no group.
int32_t ChannelHostIndex(int32_t channel) {
    const int group = GroupOfState(ProcType);
    if (channel <= 0 || group < 0) return -1;
    return HostStart[group] + (channel + 1) / 2 - 1;
}

// Needs ProcType to be the download state still, so callers record the host before they ask for
// state 11. Indexes above 19 are ignored.
void RecordErrorHost(int32_t channel) {
    const int32_t i = ChannelHostIndex(channel);
    if (i < 0 || i > 19) return;
    const int32_t bit = (channel % 2 == 1) ? 1 : 2;
    server_Url_err[i] |= bit;
    LogDebug(u"RecordErrorHost, server_Url_err(" + CStr(i) + u"), porttype = " + CStr(bit));
}

bool IsErrorHost(int32_t channel) {
    const int32_t i = ChannelHostIndex(channel);
    if (i < 0 || i > 19) return false;
    const int32_t bit = (channel % 2 == 1) ? 1 : 2;
    if ((server_Url_err[i] & bit) == 0) return false;
    LogDebug(u"server_Url_err(" + CStr(i) + u") IsErrorHost");
    return true;
}

void CheckPatchMd5() {
    if (Mod_Md5::CheckFileMd5(platform::text::FromUtf8(PatchFilePath()), PatchMd5)) {
        LogDebug(u"验证成功");
        ChangeProcType(6);
    } else {
        LogDebug(u"验证失败, 删除文件, 重新下载");
        // State 4 takes a file of the right length as complete and goes straight to the check, so
        // a bad file left here would fail again on each retry.
        platform::sys::DeleteFile(PatchFilePath());
        ChangeProcType(11);
    }
}

void InstallPatchFile() {
    try {
        LogDebug(u"准备释放文件");
        // The parts are joined as they are, so GameDir has to bring its own separators.
        const std::u16string program = Mod_Function::FromPath(
            Mod_Function::AppPath() + Mod_Function::PathText(Mod_Main::GameDir) + Mod_Function::PathText(Mod_Main::GameExe));
        cls_CheckProc check;
        // A GameID with bit 0x02000000 set is installed even while the program runs.
        if (check.ExistprocEx(Mod_Main::GameExe, program) && (Mod_Main::GameID & 0x02000000) == 0) {
            UpdateError = kErrorTargetRunning;
            ChangeProcType(12);
            return;
        }
        const int32_t result = Mod_AutoRelease::Init_f(platform::text::FromUtf8(PatchFilePath()),
                                                       Mod_Main::GameDir, LocalVersion);
        // A positive result starts the launcher program with this process's id and ends the run, 0
        // begins another round, and a negative one counts as a failed attempt and leads back to
        // state 4.
        if (result > 0) {
            const std::string launcher = Mod_Function::AppPath() + "/" + Mod_AutoRelease::kLauncherName;
            platform::sys::StartProcess(launcher, {std::to_string(Mod_Main::SelfPid)}, Mod_Function::AppPath());
            LogDebug(u"〔launch〕unpack finished shell launch");
            Form_Unload();
        } else if (result == 0) {
            BeginUpdate();
        } else {
            ChangeProcType(11);
        }
    } catch (const std::exception& e) {
        Mod_Function::LogError(u"InstallPatchFile", u"", 0, ErrorText(e));
        Form_Unload();
    }
}

void CheckServerXMLMd5() {
    if (Mod_Md5::CheckFileMd5(platform::text::FromUtf8(RoomListPath()), RoomXmlMd5)) {
        LogDebug(u"room_info.xml 文件MD5验证成功, 可以启动游戏了");
        ChangeProcType(10);
    } else {
        LogDebug(u"验证失败, 删除文件, 重新下载");
        // BeginDownloadServerXML checks an existing list instead of downloading, so the bad one
        // must go before the retry.
        platform::sys::DeleteFile(RoomListPath());
        ChangeProcType(11);
    }
}

void GameIsReady() {
    try {
        Post(LM_UPDATE_DONE, 0);
        if (Mod_Main::IsHallMode(Mod_Main::GameID)) {
            win::ShowWindow(hWnd, win::SW_HIDE);
            const std::string program = Mod_Function::AppPath() + "/" + Mod_Function::PathText(Mod_Main::GameExe);
            if (platform::sys::StartProcess(program, {Mod_Function::PathText(LocalVersion)}, Mod_Function::AppPath()) < 0)
                Mod_Function::LogError(u"GameIsReady", Mod_Function::FromPath(program), 53, u"文件未找到");
        }
    } catch (const std::exception& e) {
        Mod_Function::LogError(u"GameIsReady", u"", 0, ErrorText(e));
    }
    // Outside the try block, so the run ends even when starting the program failed or threw.
    Form_Unload();
}

void StopRun() {
    // No tick may run while the message box below is open.
    StopTimer();
    // A stop without an error code, such as one caused by the heartbeat alone, ends silently and
    // leaves ReportedFailure at 0.
    if (AnswerMark == 0 && UpdateError > 0) {
        Post(LM_UPDATE_FAILED, UpdateError);
        g_reportedFailure = UpdateError;
        if (Mod_Main::IsHallMode(Mod_Main::GameID)) {
            const std::u16string text = u"更新失败，错误编号0x" + platform::text::FromUtf8(Hex8(UpdateError)) + u"。";
            win::MessageBox(hWnd, text, kCaption, win::MB_OK | win::MB_ICONINFORMATION);
        }
    }
    Form_Unload();
}

void Img_btn_Click(int index) {
    if (index % 2 == 0) {
        win::ShowWindow(hWnd, win::SW_MINIMIZE);
        return;
    }
    if (win::MessageBox(hWnd, u"您确定退出吗？", kCaption, win::MB_YESNO) == win::IDYES) Form_Unload();
}

// Passing the click on as a press on the title bar lets the system drag a window that has no
// caption. The capture must be released first.
void Form_MouseDown() {
    win::ReleaseCapture();
    win::PostMessage(hWnd, win::WM_NCLBUTTONDOWN, win::HTCAPTION, 0);
}

void ReleaseDownloadData() {
    StopTimer();
    // No socket element has this number, so no channel counts as active any more.
    ActiveChannel = -1;
    for (int i = 1; i <= 10; ++i) wsk[i].Close();
    ClosePatchFile();
    HostStart.fill(0);
}

void Form_Unload() {
    if (g_unloaded) return;
    // Set before anything is released, so a nested or second call returns at once and the loops in
    // Run and PumpOnce stop.
    g_unloaded = true;
    ReleaseDownloadData();
    Mod_Main::ReleaseAppMutex();
    // Unhooked while the handle is still valid, before the window is destroyed.
    Mod_SubClass::UnhookWindow(hWnd);
    Mod_AutoRelease::SetProgressHook(nullptr);
    Mod_Function::SetPumpHook(nullptr);
    if (hWnd) win::DestroyWindow(hWnd);
    hWnd = 0;
}

void PumpOnce(uint32_t waitMs) {
    std::vector<int> fds;
    bool busy = false;
    for (int i = 1; i <= 10; ++i) {
        const auto state = wsk[i].State();
        if (state == platform::net::sckConnecting || state == platform::net::sckError) busy = true;
        if (state == platform::net::sckConnected && wsk[i].Descriptor() >= 0) fds.push_back(wsk[i].Descriptor());
    }
    // A connect completes as writability, which the wait does not watch: look again soon.
    win::WaitMessageOrInput(busy ? std::min<uint32_t>(waitMs, 2) : waitMs, fds);
    // A socket event can end the run, so the flag is tested before each further element.
    for (int i = 1; i <= 10 && !g_unloaded; ++i) wsk[i].Poll(0);
    if (!g_unloaded) win::PumpMessages();
}

void Run() {
    while (!g_unloaded) PumpOnce(kTickMs);
}

}  // namespace frmUpdate
