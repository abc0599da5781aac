/*
 * Receives the launcher's messages at the update window and turns them into label text, bar width,
 * answers to the owner and state changes in frmUpdate. The package size message sets the baseline
 * that later progress messages use for speed and share. HookWindow puts WindowProc in front of the
 * existing procedure and keeps that one for messages not handled here.
 */
#include "launcher/Mod_SubClass.h"

#include "launcher/LauncherMessages.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "launcher/frmUpdate.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace Mod_SubClass {

namespace win = platform::window;
using namespace LauncherMessages;

int32_t OfferVersion = 0;
int32_t PackageSize = 0;
uint32_t SpeedTick = 0;
int32_t SpeedBytes = 0;
float SpeedRate = 0;

namespace {

win::PreviousProc g_previous;

void SetBar(double share) {
    // Clamped on both sides, so a count beyond the package size cannot draw the bar past its full
    // width.
    if (share < 0) share = 0;
    if (share > 1) share = 1;
    const int width = static_cast<int>(share * frmUpdate::kBarWidth);
    win::MoveWindow(frmUpdate::PicBar1, frmUpdate::kBarLeft, frmUpdate::kBarTop, width < 1 ? 1 : width,
                    frmUpdate::kBarHeight);
}

}  // namespace

std::u16string ProgressText(int32_t offerVersion, double bytes, double packageSize, double rate) {
    return u"当前版本" + Mod_Function::LongToVersion(offerVersion) + u", 正在更新" + u"...      " +
           Mod_Function::FormatSize(bytes) + u"/" + Mod_Function::FormatSize(packageSize) + u"    " +
           Mod_Function::FormatSize(rate) + u"/s";
}

void HookWindow(HWND hwnd) {
    // One hook at a time: hooking the same window twice would store WindowProc as its own
    // predecessor, and unknown messages would recurse without end.
    if (g_previous) return;
    g_previous = win::SetWindowProc(hwnd, WindowProc);
}

void UnhookWindow(HWND /*hwnd*/) {
    if (!g_previous) return;
    win::RestoreWindowProc(g_previous);
    g_previous = {};
}

win::LRESULT WindowProc(HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case LM_LAUNCHER_HWND:
    case LM_UPDATE_FAILED:
        return 1;
    case LM_PACKAGE_SIZE:
        PackageSize = static_cast<int32_t>(lParam);
        // The speed is measured from zero bytes at this moment, so values left by an earlier
        // package do not distort it.
        SpeedBytes = 0;
        SpeedTick = platform::sys::timeGetTime();
        SpeedRate = 0;
        return 1;
    case LM_DOWNLOAD_PROGRESS: {
        const int32_t bytes = static_cast<int32_t>(lParam);
        const uint32_t now = platform::sys::timeGetTime();
        const uint32_t elapsed = now - SpeedTick;
        // The rate is renewed at most once a second; reports in between show the old one. With
        // 500000 bytes at the last mark and 2000000 after 1500 ms, it becomes 1500000 / 1.5 =
        // 1000000 bytes per second.
        if (elapsed >= 1000) {
            // A tick of 0 means no baseline exists yet, so that report only sets one.
            if (SpeedTick != 0) SpeedRate = static_cast<float>((bytes - SpeedBytes) / (elapsed / 1000.0));
            SpeedBytes = bytes;
            SpeedTick = now;
        }
        win::SetWindowText(frmUpdate::Label1, ProgressText(OfferVersion, bytes, PackageSize, SpeedRate));
        // While the package size is unknown the bar stays put, which also avoids a division by
        // zero.
        if (PackageSize > 0) SetBar(static_cast<double>(bytes) / PackageSize);
        return 1;
    }
    case LM_UNPACK_PROGRESS:
        win::SetWindowText(frmUpdate::Label1, u"正在释放文件..." + platform::text::CStr(static_cast<int32_t>(lParam)) + u" %");
        SetBar(static_cast<double>(lParam) / 100.0);
        return 1;
    case LM_UPDATE_DONE:
        win::SetWindowText(frmUpdate::Label1, u"更新完毕...");
        return 1;
    case LM_UPDATE_OFFER:
        OfferVersion = static_cast<int32_t>(lParam);
        // If the owner is this very window, the answer comes back to the LM_UPDATE_ANSWER case
        // below.
        win::PostMessage(Mod_Main::OwnerHwnd, LM_UPDATE_ANSWER, Mod_Main::GameID, 1);
        return 1;
    case LM_UPDATE_ANSWER:
        // An answer for another game is swallowed without effect.
        if (static_cast<int32_t>(wParam) == Mod_Main::GameID) {
            if (lParam == 1) {
                // Set before the state change, so that ChangeProcType already finds the mark.
                frmUpdate::AnswerMark = static_cast<int32_t>(LM_UPDATE_ANSWER);
                frmUpdate::ChangeProcType(4);
            } else if (lParam == 2 || lParam == 3) {
                frmUpdate::ChangeProcType(12);
            }
        }
        return 1;
    case LM_HEARTBEAT:
        frmUpdate::HeartbeatTick = 0;
        // A heartbeat carrying this window's own handle is not passed on. Were the owner this
        // window too, it would post the same message to itself forever.
        if (lParam != hwnd) win::PostMessage(Mod_Main::OwnerHwnd, LM_HEARTBEAT, wParam, lParam);
        return 1;
    default:
        return g_previous ? win::CallWindowProc(g_previous, hwnd, msg, wParam, lParam) : 1;
    }
}

}  // namespace Mod_SubClass
