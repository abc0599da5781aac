#include "cardgame/frmMain.h"

#include <cmath>
#include <utility>

#include "cardgame/EntryBoxes.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/FramePump.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/window/Keyboard.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/Region.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace frmMain {

namespace win = platform::window;
namespace text = platform::text;
namespace eo = Mod_EngineOper;

bool bResizePending = false;

namespace {

win::HWND g_main = 0;
constexpr char kWindowModule[] = "frmMain";
// Set by the second press of a double click: its release raises MouseUp but no Click, the
// double click stands for it. The next press clears it, should that release never come.
bool g_doubleClickHeld = false;

// A whole number of the command line; a field out of the type's range counts as 0.
double FieldValue(const std::u16string& field) {
    try {
        const double v = text::Val(field);
        return std::isfinite(v) ? v : 0;
    } catch (const platform::sys::VbError&) {
        return 0;
    }
}

template <class T>
T FieldNumber(const std::u16string& field) {
    const double v = text::RoundHalfEven(FieldValue(field));
    if (!std::isfinite(v) || v < static_cast<double>(std::numeric_limits<T>::min()) ||
        v > static_cast<double>(std::numeric_limits<T>::max()))
        return 0;
    return static_cast<T>(v);
}

// The shift state of a key message: Alt from the message itself (its context bit), Shift and
// Ctrl as the keyboard holds them.
int16_t ShiftState(win::LPARAM l) {
    int16_t s = 0;
    if (win::GetKeyState(win::VK_SHIFT) < 0) s |= 1;
    if (win::GetKeyState(win::VK_CONTROL) < 0) s |= 2;
    if ((l >> 29) & 1) s |= 4;
    return s;
}

// The shift state of a mouse message: Shift and Ctrl from the message, Alt as the keyboard holds it.
int16_t MouseShiftState(win::WPARAM w) {
    int16_t s = 0;
    if ((w & win::MK_SHIFT) != 0) s |= 1;
    if ((w & win::MK_CONTROL) != 0) s |= 2;
    if (win::GetKeyState(win::VK_MENU) < 0) s |= 4;
    return s;
}

float PointX(win::LPARAM l) { return static_cast<float>(win::GET_X_LPARAM(l)); }
float PointY(win::LPARAM l) { return static_cast<float>(win::GET_Y_LPARAM(l)); }

win::LRESULT MainWindowProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
    switch (m) {
    case win::WM_SIZE:
        platform::sys::Trap("Form_Resize", kWindowModule, Resize);
        return 0;
    case win::WM_CLOSE:
        if (!QueryUnload()) Unload();
        return 0;
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
        KeyDown(static_cast<int16_t>(w), ShiftState(l));
        return 0;
    case win::WM_CHAR:
        KeyPress(static_cast<int16_t>(w));
        return 0;
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP:
        KeyUp(static_cast<int16_t>(w), ShiftState(l));
        return 0;
    case win::WM_MOUSEMOVE:
        MouseMove((w & win::MK_LBUTTON) ? 1 : (w & win::MK_RBUTTON) ? 2 : 0, MouseShiftState(w), PointX(l), PointY(l));
        return 0;
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
        g_doubleClickHeld = false;
        win::SetCapture(g_main);
        MouseDown(m == win::WM_LBUTTONDOWN ? 1 : 2, MouseShiftState(w), PointX(l), PointY(l));
        return 0;
    case win::WM_LBUTTONUP:
        win::ReleaseCapture();
        MouseUp(1, MouseShiftState(w), PointX(l), PointY(l));
        if (!std::exchange(g_doubleClickHeld, false)) Click();
        return 0;
    case win::WM_RBUTTONUP:
        // The window's click comes with either button; the handlers it reaches tell them apart by
        // `MouseButton` (a right click on a bag goods synthesises, on a seat opens its menu).
        win::ReleaseCapture();
        MouseUp(2, MouseShiftState(w), PointX(l), PointY(l));
        if (!std::exchange(g_doubleClickHeld, false)) Click();
        return 0;
    case win::WM_LBUTTONDBLCLK:
    case win::WM_RBUTTONDBLCLK:
        g_doubleClickHeld = true;
        DblClick();
        return 0;
    default:
        return win::DefWindowProc(h, m, w, l);
    }
}

}  // namespace

win::HWND Handle() {
    if (g_main) return g_main;
    win::CreateParams p;
    p.title = u"GameForm";
    p.width = 1024;
    p.height = 728;
    p.style.caption = false;
    p.style.keyPreview = true;
    // The table is drawn by the frame loop, which starts after the window is shown: the display
    // shows it with the loop's first frame rather than a black area until then.
    p.style.showWithFirstFrame = true;
    p.proc = MainWindowProc;
    g_main = win::CreateWindow(p);
    Load();
    return g_main;
}

bool Exists() { return g_main != 0; }

void Show() {
    if (g_main && !win::IsWindowVisible(g_main)) win::ShowWindow(g_main, win::SW_SHOW);
}

void Unload() {
    if (g_main) win::DestroyWindow(g_main);
    g_main = 0;
    g_doubleClickHeld = false;
}

void BindNetwork() {
    // The game server's messages reach the window's two handlers; the object pumps the window's
    // messages while it waits.
    Mod_Game::Net().ReceiveMessage = MsgRecv_ReceiveMessage;
    Mod_Game::Net().ReceiveMessageEx = MsgRecv_ReceiveMessageEx;
    Mod_Game::Net().SetMessagePump([] { qxclient::PumpWindowMessage(); });
}

void Load() {
    const auto& f = Mod_Game::CmdFields;
    if (!Mod_Game::CmdLine.empty() && static_cast<int>(f.size()) >= Mod_Game::kCmdFieldCount) {
        TableInfo& t = TableRecords::MyTableInfo;
        Mod_Game::ServerIp = f[0];
        Mod_Game::ServerPort = FieldNumber<uint16_t>(f[1]);
        t.Roomid = FieldNumber<int32_t>(f[2]);
        t.Token = f[3];
        t.MyUserId = FieldNumber<int32_t>(f[4]);
        t.Gold = FieldValue(f[5]);
        Mod_Game::HallUdpPort = FieldNumber<uint16_t>(f[7]);
        Mod_Game::UserAccount = f[10];
        t.RelationId = FieldNumber<int32_t>(f[11]);
        platform::sys::Trap("Form_Load", kWindowModule,
                            [] { Mod_Game::Net().Connect(Mod_Game::ServerIp, Mod_Game::ServerPort, 0); });
        Mod_Game::IsConnecting = true;
        Mod_Game::ConnectTime = platform::sys::timeGetTime();
        Mod_Game::ConnectCount = 1;
    }
    win::SetWindowText(g_main, u"tolmar");
}

void Resize() {
    if (!g_main || win::IsIconic(g_main) || !eo::bEngineReady) return;
    const char* proc = "Form_Resize";
    if (eo::bWindowed == 1)
        platform::sys::Trap(proc, kWindowModule, [] {
            win::RECT r{};
            win::GetClientRect(g_main, &r);
            eo::ClientWidth = r.right - r.left;
            eo::ClientHeight = r.bottom - r.top;
        });
    platform::sys::Trap(proc, kWindowModule, [] {
        const auto& ql = mod_QuillonEx::Exports();
        if (!ql.DeviceWidth || !ql.DeviceHeight) throw platform::sys::VbError(453, "Can't find DLL entry point QL_DeviceWidth");
        if (eo::ClientWidth > 0) eo::ScaleX = static_cast<float>(ql.DeviceWidth()) / static_cast<float>(eo::ClientWidth);
        if (eo::ClientHeight > 0) eo::ScaleY = static_cast<float>(ql.DeviceHeight()) / static_cast<float>(eo::ClientHeight);
    });
    if (win::IsZoomed(g_main)) return;
    bResizePending = true;
    platform::sys::Trap(proc, kWindowModule, [] {
        win::RECT r{};
        win::GetWindowRect(g_main, &r);
        const win::Region shape = win::Region::RoundRect(0, 0, r.right - r.left, r.bottom - r.top, 15, 15);
        win::SetWindowRgn(g_main, &shape, true);
    });
}

bool QueryUnload() {
    if (Mod_Game::IsUnloading) return false;
    if (!Mod_Game::IsExiting) Mod_Function::ShowExitQuery(u"ExitGame");
    return true;
}

void KeyDown(int16_t keyCode, int16_t shift) {
    EntryBoxes::KeyDown(EntryBoxes::FormsHost(), keyCode, shift);
    // Enter answers the carried-coins question as its OK button does.
    const int16_t carry = Mod_CreateForm::FormNames.EnterFillMoney;
    if (keyCode == 13 && shift == 0 && carry > 0 && Mod_Form::Forms(carry).DxForm().Visible())
        Mod_Function::EnterFillMoney_ButtonClick(1);
    if (keyCode == 115 && shift == 4 && !Mod_Game::IsUnloading && !Mod_Game::IsExiting)
        Mod_Function::ShowExitQuery(u"ExitGame");
}

void KeyPress(int16_t keyAscii) { EntryBoxes::KeyPress(EntryBoxes::FormsHost(), keyAscii); }

void KeyUp(int16_t keyCode, int16_t shift) {
    if (keyCode == 27 && shift == 0) Mod_Function::EscEvent();
}

}  // namespace frmMain
