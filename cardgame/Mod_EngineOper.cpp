/*
 * Drives the card table's client: EngineInit starts the engine, InitD3D fetches the device and
 * sprite the interface draws with, and GameLoop repeats GameFrame until bExitLoop is set. A frame
 * polls input, runs the one-second and 100 ms slots, draws the interface and then waits out its
 * time. The steps talk through shared globals and Mod_Game state: mouse flags, connection flags
 * and time stamps set in one place are read by a later step or frame. UIRender lets ControlRender
 * pick the active window and draw the screen layer before the windows go over it. For many delayed
 * actions a stamp of 0 means nothing is due, and the step clears its stamp so that it runs once.
 */
#include "cardgame/Mod_EngineOper.h"

#include <cmath>
#include <utility>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/frmMain.h"
#include "cardgame/WinsockGoldReader.h"
#include "client/EngineStart.h"
#include "client/FramePump.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "client/FrameBudget.h"
#include "client/FrameRest.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace Mod_EngineOper {

namespace gfx = platform::gfx;
namespace win = platform::window;
using platform::sys::Trap;

// Tested by GameLoop between frames, so setting it in mid-frame still lets that frame finish.
// EngineInit refuses to start once it is set.
bool bExitLoop = false;
bool bEngineReady = false;
int16_t bWindowed = 0;
float GameWidth = 0, GameHeight = 0;
float ScaleX = 0, ScaleY = 0;
int32_t ClientWidth = 0, ClientHeight = 0;
int32_t UIMouseX = 0, UIMouseY = 0;
bool UIClick = false, UIDblClick = false;
bool UIMouseDown = false;
// Index of the window the mouse works on; 0 is the screen layer, which is also the fallback when
// no window is under the mouse.
int16_t ActiveFormIndex = 0;
// Window in which the held mouse button went down: -1 for none, 0 for the screen layer.
// ControlRender sets it but does not put it back to -1.
int16_t CaptureFormIndex = -1;
std::u16string PressedControlName;
bool bPictureDrag = false;
// Louver slots count from 1 but the array from 0, so slot 15 is entry 14. A nonzero entry makes
// GameFrame update that slot.
std::array<int32_t, 15> FlapLouverOn{};
int16_t FocusFormIndex = 0, FocusTextIndex = 0;
FrameCounts Counts;

namespace {

constexpr char kFrameModule[] = "Mod_EngineOper";

// These two own the references; UiDevice and UiSprite hand out plain pointers, which are null
// before InitD3D and after ReleaseD3D, so callers must not keep them across a release or a
// QL_ReCreateObj.
gfx::RefPtr<gfx::IDevice> g_gameDevice;
gfx::RefPtr<gfx::ISprite> g_gameSprite;

int16_t VbFlag(bool b) { return b ? toolkit::kTrue : toolkit::kFalse; }

// The screen layer's controls, each kind from index 1, in the order the frame draws them.
void RenderBaseControls(int32_t x, int32_t y, bool click, bool press) {
    // Each control gets the mouse before it is drawn, so its reaction can show in the same frame.
    // Holds is asked first because indexing an empty slot would create a control there.
    auto& base = Mod_Form::Forms(0);
    const int16_t c = VbFlag(click), d = VbFlag(press), dbl = VbFlag(UIDblClick);
    for (int32_t i = 1; i <= base.Buttons.UBound(); ++i)
        if (base.Buttons.Holds(i) && base.Buttons(i).Visible()) {
            base.Buttons(i).MouseIn(static_cast<float>(x), static_cast<float>(y), c, d, 0);
            base.Buttons(i).Render();
        }
    for (int32_t i = 1; i <= base.Labels.UBound(); ++i)
        if (base.Labels.Holds(i) && base.Labels(i).Visible()) {
            base.Labels(i).MouseIn(static_cast<float>(x), static_cast<float>(y), c, d, 0);
            base.Labels(i).Render();
        }
    for (int32_t i = 1; i <= base.ListBoxes.UBound(); ++i)
        if (base.ListBoxes.Holds(i) && base.ListBoxes(i).Visible()) {
            base.ListBoxes(i).MouseIn(x, y, c, d, dbl);
            base.ListBoxes(i).Render();
        }
    for (int32_t i = 1; i <= base.Pictures.UBound(); ++i)
        if (base.Pictures.Holds(i) && base.Pictures(i).Visible()) {
            base.Pictures(i).MouseIn(x, y, c, d, 0, 0);
            base.Pictures(i).Render(toolkit::kFalse);
        }
    // Bars go by their value instead of a visible flag: at 0 a bar neither takes the mouse nor is
    // drawn.
    for (int32_t i = 1; i <= base.ProgressBars.UBound(); ++i)
        if (base.ProgressBars.Holds(i) && base.ProgressBars(i).Value() != 0) {
            base.ProgressBars(i).MouseIn(x, y, c, d, 0);
            base.ProgressBars(i).Render();
        }
    for (int32_t i = 1; i <= base.TextBoxes.UBound(); ++i)
        if (base.TextBoxes.Holds(i)) base.TextBoxes(i).Render();
    // ControlRender has just set this flag, so animations on the screen layer ignore the mouse
    // while a window is active or a picture is being dragged. ShowAnimation is still called for
    // the hidden ones.
    const bool baseActive = base.DxForm().Active() != 0;
    for (int32_t i = 1; i <= base.Animations.UBound(); ++i)
        if (base.Animations.Holds(i)) {
            auto& a = base.Animations(i);
            if (baseActive && !bPictureDrag && a.Visible()) a.MouseIn(x, y, c, d, dbl);
            a.ShowAnimation();
        }
    // Slot 2 is left out of this pass whatever its visible state.
    for (int32_t i = 1; i <= base.Louvers.UBound(); ++i)
        if (i != 2 && base.Louvers.Holds(i) && base.Louvers(i).Visible()) base.Louvers(i).Render(toolkit::kFalse);
}

bool InsideForm(toolkit::UI_clsForm& f, int32_t x, int32_t y) {
    // Both edges count as inside: with Left 100 and width 50, x from 100 to 150 matches, which is
    // 51 columns.
    return f.Left() <= x && x <= f.Left() + f.width() && f.Top() <= y && y <= f.Top() + f.height();
}

}  // namespace

toolkit::UI_clsInit& Toolkit() {
    // Built at the first call and shared from then on, so each caller works on the same toolkit
    // state.
    static toolkit::UI_clsInit init;
    return init;
}

toolkit::UI_clsToolTip& SharedTip() {
    static toolkit::UI_clsToolTip tip;
    return tip;
}

gfx::IDevice* UiDevice() { return g_gameDevice.get(); }
gfx::ISprite* UiSprite() { return g_gameSprite.get(); }

bool EngineInit() {
    if (bExitLoop) return false;
    const win::HWND window = frmMain::Handle();  // the window's first use runs its Load
    bWindowed = 1;
    // Size of the interface's own layout in pixels; the scale factors and the client size come
    // from the engine's start result below.
    GameWidth = 1024;
    GameHeight = 728;
    namespace text = platform::text;
    const EngineStart::Folders folders{text::FromUtf8(Mod_Game::GameDataPath),
                                       text::FromUtf8(Mod_Game::GameDataPath + "music/"),
                                       text::FromUtf8(Mod_Game::HallDataPath + "fonts/simsun.ttc"),
                                       text::FromUtf8(Mod_Game::LogPath)};
    const EngineStart::Result r = EngineStart::Start(window, folders, "EngineInit", kFrameModule);
    ScaleX = r.scaleX;
    ScaleY = r.scaleY;
    ClientWidth = r.clientWidth;
    ClientHeight = r.clientHeight;
    bEngineReady = true;
    Trap("EngineInit", kFrameModule, [] {
        const auto start = mod_QuillonEx::Exports().SetGameStart;
        if (!start) throw platform::sys::VbError(453, "Can't find DLL entry point QL_SetGameStart");
        // The argument is a byte, so -1 arrives as 255.
        start(static_cast<uint8_t>(-1));
    });
    return true;
}

bool InitD3D() {
    Trap("InitD3D", kFrameModule, [] { g_gameDevice = mod_QuillonEx::GetDevice(); });
    Trap("InitD3D", kFrameModule, [] {
        // Without a device no sprite can be made, so this stops before the old sprite is dropped.
        if (!g_gameDevice) throw platform::sys::VbError(91, "Object variable or With block variable not set");
        g_gameSprite.reset();
        if (gfx::CreateSprite(g_gameDevice.get(), g_gameSprite.put()) != gfx::kOk)
            throw platform::sys::VbError(5, "cannot create the interface sprite");
    });
    return true;
}

void ReleaseD3D() {
    // The sprite was created on the device, so its reference goes first.
    g_gameSprite.reset();
    g_gameDevice.reset();
}

void QL_ReCreateObj() {
    // The toolkit's objects are rebuilt before the sprite. The old sprite is released before its
    // successor is made, and with no device it simply stays empty.
    Trap("QL_ReCreateObj", kFrameModule, [] { Toolkit().ReCreateObj(); });
    Trap("QL_ReCreateObj", kFrameModule, [] {
        g_gameSprite.reset();
        if (g_gameDevice) gfx::CreateSprite(g_gameDevice.get(), g_gameSprite.put());
    });
}

void PeekMsg() {
    // Network events and local-link datagrams reach the program as window messages do.
    Trap("PeekMsg", kFrameModule, [] { Mod_Game::Net().Poll(0); });
    Trap("PeekMsg", kFrameModule, frmMain::PollWinsockGold);
    Trap("PeekMsg", kFrameModule, [] { qxclient::PumpWindowMessage(); });
}

int32_t EngineTimeMs() {
    const auto time = GameExports::Exports().GetEngineTime;
    if (!time) return 0;
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The step through 64 bits
    // keeps a time above the 32-bit range from being converted directly to int32_t, and a time
    // that is not finite becomes 0.
    const double t = platform::text::RoundHalfEven(time());
    return std::isfinite(t) ? static_cast<int32_t>(static_cast<int64_t>(t)) : 0;
}

void LimitFPS(int32_t frameStart) { qxclient::SleepToFrameEnd(frameStart, EngineTimeMs); }

namespace {

// The frame's end: the frame budget, or at rest a longer sleep that the game connection's
// input, the local link's datagrams and window messages end.
void EndGameFrame(int32_t frameStart) {
    NW_clsNetWork& net = Mod_Game::Net();
    // Only a connection at rest counts as settled: state 0 or 7, the latter being the connected
    // state Reconnect waits for, with no bytes left to send. Any state in between, or unsent data,
    // is reported as unsettled to the wait.
    const int16_t state = net.GetConnectState();
    const bool settled = (state == 0 || state == 7) && net.Winsock1().PendingSend() == 0;
    std::vector<int> fds;
    // A socket that is not open has a negative descriptor and must not be waited on.
    for (int fd : {net.Winsock1().Descriptor(), Mod_Game::WinsockGold().Descriptor()})
        if (fd >= 0) fds.push_back(fd);
    // The one-second slot keeps its period at rest (count-downs that count its runs).
    const int32_t duty = 1001 - static_cast<int32_t>(platform::sys::timeGetTime() - OneSecondsTick);
    // The duty is the time until OneSecondsTimer is due. It fires once more than 1000 ms have
    // passed, hence 1001: 400 ms after the last run, 601 ms remain. A slot that is already overdue
    // gives zero or less.
    qxclient::EndFrameWait(frameStart, EngineTimeMs, fds, settled, duty);
}

}  // namespace

void GameLoop() {
    Trap("GameLoop", kFrameModule, [] { win::SetForegroundWindow(frmMain::Handle()); });
    // Long sleeps at rest are allowed just while the loop runs; they are switched off again before
    // GameLoop returns.
    qxclient::EnableFrameRest(true);
    while (!bExitLoop) GameFrame();
    qxclient::EnableFrameRest(false);
}

void GameFrame() {
    const char* proc = "GameLoop";
    ++Counts.frames;
    PeekMsg();
    int32_t frameStart = 0;
    // Taken after the first poll, so the time spent handling those messages is not part of the
    // span the frame wait measures.
    Trap(proc, kFrameModule, [&] { frameStart = EngineTimeMs(); });
    // The tip starts each frame empty and hidden, so it shows only if something sets it again
    // during this frame; otherwise an old tip would stay after the mouse has left its control.
    Trap(proc, kFrameModule, [] {
        SharedTip().Settext(u"");
        SharedTip().SetVisible(toolkit::kFalse);
    });
    // The timers run before drawing, so what they hide or show is already right in this frame's
    // picture. The one-second slot may set bExitLoop here, and the rest of the frame still runs.
    Trap(proc, kFrameModule, OneSecondsTimer);
    Trap(proc, kFrameModule, HundredMillisecondTimer);
    Trap(proc, kFrameModule, Mod_Function::JadeTeXiao);
    Trap(proc, kFrameModule, Mod_Game::ConnectPoll);
    for (int16_t slot = 1; slot <= 15; ++slot)
        if (FlapLouverOn[static_cast<size_t>(slot - 1)] != 0)
            Trap(proc, kFrameModule, [slot] { Mod_Function::UpdateFlapLouver(slot); });
    Trap(proc, kFrameModule, mod_QuillonEx::BeginFrame);
    Trap(proc, kFrameModule, frmMain::MovePassAfterPick);
    // Just the ready state draws the interface. The other two tell the toolkit first and then the
    // sprite about the reset or the loss, and that frame has no interface pass.
    const uint32_t state = mod_QuillonEx::GetDeviceState();
    if (state == mod_QuillonEx::kDeviceReady) {
        // Polled again right before drawing so that the pass sees the newest mouse state, and once
        // more after it; a drawn frame thus polls three times.
        PeekMsg();
        Trap(proc, kFrameModule, UIRender);
        PeekMsg();
    } else if (state == mod_QuillonEx::kDeviceNotReset) {
        ++Counts.resets;
        Trap(proc, kFrameModule, [] { Toolkit().OnResetDevice(); });
        Trap(proc, kFrameModule, [] {
            if (g_gameSprite) g_gameSprite->OnResetDevice();
        });
    } else {
        ++Counts.losts;
        Trap(proc, kFrameModule, [] { Toolkit().OnLostDevice(); });
        Trap(proc, kFrameModule, [] {
            if (g_gameSprite) g_gameSprite->OnLostDevice();
        });
    }
    // Called in all three device states, so the BeginFrame above has its end even when no
    // interface was drawn.
    Trap(proc, kFrameModule, [] { GameExports::Need(GameExports::Exports().EndRender, "QL_EndRender")(); });
    EndGameFrame(frameStart);
}

void UIRender() {
    ++Counts.uiFrames;
    qxclient::InterfacePassBegins();
    Toolkit().BeginRender();
    ControlRender(UIMouseX, UIMouseY, UIClick, UIMouseDown);
    Mod_GameForm::FormsRender(UIMouseX, UIMouseY);
    // Drawn last so that it lies above the controls and windows, which had their chance to fill it
    // in the two calls before.
    if (SharedTip().Visible()) SharedTip().Render();
    Toolkit().EndRender();
    // A click lasts for one pass. It is cleared after both the screen layer and the windows have
    // run, and a click that arrives in the poll after this pass is kept for the next frame.
    UIClick = false;
    UIDblClick = false;
    qxclient::InterfacePassEnds();
}

void ControlRender(int32_t& x, int32_t& y, bool& click, bool& press) {
    const std::vector<int16_t> order = Mod_Form::FormOrder();
    // The focused text box: from the front, the first box with the focus on an active window.
    int16_t focusForm = 0, focusText = 0;
    // The active flags read here are those left by the previous frame, because the walk that
    // chooses the active window comes later. Only the first hit counts; 0 means no box has the
    // focus.
    for (auto it = order.rbegin(); it != order.rend() && focusForm == 0; ++it) {
        auto& record = Mod_Form::Forms(*it);
        if (!record.DxForm().Active()) continue;
        for (int32_t i = 1; i <= record.TextBoxes.UBound(); ++i)
            if (record.TextBoxes.Holds(i) && record.TextBoxes(i).GetFocus()) {
                focusForm = *it;
                focusText = static_cast<int16_t>(i);
                break;
            }
    }
    // The active window.
    bool found = false;
    int16_t secondWalkForm = 0;
    // The active window is not chosen anew while a control with "Menu" anywhere in its name is
    // pressed, a picture is dragged or a window holds the mouse; otherwise moving over another
    // window would take the action away from the one it began in.
    const bool skipWalk = PressedControlName.find(u"Menu") != std::u16string::npos || bPictureDrag ||
                          CaptureFormIndex != -1;
    if (!skipWalk) {
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            auto& form = Mod_Form::Forms(*it).DxForm();
            if (!form.Visible()) continue;
            // The walk goes from the front window to the back, so the first visible window under
            // the mouse wins and the later ones are switched off.
            if (!found && InsideForm(form, x, y)) {
                form.SetActive(toolkit::kTrue);
                ActiveFormIndex = *it;
                found = true;
                if (click && form.CheckRect(static_cast<float>(x), static_cast<float>(y), VbFlag(click), VbFlag(press)) == 0) {
                    // A transparent pixel: the lowest window that takes the click instead.
                    form.SetActive(toolkit::kFalse);
                    // If no other window takes the click, found stays false and the walk goes on
                    // to the next window behind this one.
                    found = false;
                    for (int16_t other : order) {
                        if (other == *it) continue;
                        auto& candidate = Mod_Form::Forms(other).DxForm();
                        if (candidate.CheckRect(static_cast<float>(x), static_cast<float>(y), VbFlag(click), VbFlag(press)) > 0) {
                            candidate.SetActive(toolkit::kTrue);
                            ActiveFormIndex = other;
                            found = true;
                            secondWalkForm = other;
                            break;
                        }
                    }
                }
                continue;
            }
            // A window picked by the inner search may still lie ahead in this walk; without the
            // exception it would be switched off again when its turn comes.
            if (*it != secondWalkForm) form.SetActive(toolkit::kFalse);
        }
    }
    if (!found) {
        ActiveFormIndex = 0;
        // While the button is held, the window it went down in stays active even when the mouse
        // has left it. Example: a press on window 7 stores 7 at the end of that frame; the next
        // frame skips the walk, found is false, and 7 is made active again here.
        if (press && CaptureFormIndex >= 0) {
            ActiveFormIndex = CaptureFormIndex;
            if (CaptureFormIndex > 0) Mod_Form::Forms(CaptureFormIndex).DxForm().SetActive(toolkit::kTrue);
            found = true;
        }
    }
    Mod_Form::Forms(0).DxForm().SetActive(VbFlag(!found));
    // Recorded on the first frame of a press only, after the active window is known; later frames
    // find a value other than -1 and leave it.
    if (press && CaptureFormIndex == -1) CaptureFormIndex = ActiveFormIndex;
    // At most one box keeps the focus: the others lose it in every listed window. With no focused
    // box on an active window, nothing is changed.
    if (focusForm != 0) {
        for (int16_t n : order) {
            auto& record = Mod_Form::Forms(n);
            for (int32_t i = 1; i <= record.TextBoxes.UBound(); ++i)
                if (record.TextBoxes.Holds(i) && !(n == focusForm && i == focusText)) record.TextBoxes(i).setFocus(toolkit::kFalse);
        }
    }
    FocusFormIndex = focusForm;
    FocusTextIndex = focusText;
    RenderBaseControls(x, y, click, press);
}

namespace {

// now - stamp as the 32-bit clock's signed difference (safe across a wrap).
int32_t Since(uint32_t now, uint32_t stamp) { return static_cast<int32_t>(now - stamp); }

void GameMsgTagged(const std::u16string& text, const std::u16string& tag) {
    Mod_Function::ShowGameMsg(text);
    Mod_Function::SetGameMsgTag(tag);
}

const std::u16string kReconnectFailed = u"\u91cd\u8fde\u5931\u8d25";  // 重连失败

void ShowTableMatch() {
    const int16_t form = Mod_CreateForm::FormNames.TableMatch;
    if (form > 0) Mod_Form::Forms(form).DxForm().SetVisible(toolkit::kTrue);
}

void ReadyNow() {
    SendMsg().SendReady(0, Mod_Game::CarryMoney);
    ShowTableMatch();
}

void CarryCountdownStep() {
    // Runs once per one-second slot. The first step shows 59, the sixtieth shows 0, and the run
    // after that closes the window and reports ready.
    if (!Mod_Game::IsCarryCountdown) return;
    const int16_t form = Mod_CreateForm::FormNames.EnterFillMoney;
    if (Mod_Game::CarryCountdown < 60) {
        ++Mod_Game::CarryCountdown;
        if (form > 0 && Mod_Form::Forms(form).Labels.Holds(6))
            Mod_Form::Forms(form).Labels(6).Setcaption(platform::text::CStr(int64_t{60 - Mod_Game::CarryCountdown}));
        return;
    }
    Mod_Game::IsCarryCountdown = false;
    Mod_Game::CarryCountdown = 0;
    if (form > 0) Mod_Form::Forms(form).DxForm().SetVisible(toolkit::kFalse);
    ReadyNow();
}

void FlashStepRun(uint32_t now) {
    // Flashes the window up to three times, more than 500 ms apart, while the player is in a game
    // with the window in the background. After step 3 no case matches, so a new series needs
    // FlashTime set back to 0.
    if (IsForeground || !NeedFlash || !Mod_Game::IsInGame) return;
    int32_t step = 0;
    if (FlashTime == 0)
        step = 1;
    else if (Since(now, FlashTime) > 500 && FlashStep == 1)
        step = 2;
    else if (Since(now, FlashTime) > 500 && FlashStep == 2)
        step = 3;
    if (step == 0) return;
    FlashTime = now;
    FlashStep = step;
    win::FlashWindow(frmMain::Handle(), true);
}

void ConnectionWatch() {
    using namespace Mod_Game;
    // Each branch clears CheckConnect, so one loss is handled once. In a game it starts Reconnect;
    // during a room jump it leaves the matter to the JumpTime limit; otherwise the player is told
    // to leave, unless a message tagged 1 is already on show.
    if (!CheckConnect || Net().GetConnectState() == 7) return;
    if (IsInGame) {
        CheckConnect = false;
        IsReconnecting = true;
        ReconnectCount = 0;
        // 0 lets Reconnect, which runs next in the same slot, make its first attempt without
        // waiting a second.
        ReconnectTime = 0;
        LogDebug(u"\u542f\u52a8\u91cd\u8fde\u54af\u3002\u3002\u3002KeepAliveCurrTime=" + platform::text::CStr(int64_t{KeepAliveCurrTime}));
    } else if (JumpTime != 0) {
        CheckConnect = false;
    } else {
        LogDebug(u"\u975e\u6e38\u620f\u4e2d\u65ad\u5f00 \u4e0d\u542f\u52a8\u91cd\u8fde\u54af\u3002\u3002\u3002KeepAliveCurrTime=" +
                 platform::text::CStr(int64_t{KeepAliveCurrTime}));
        CheckConnect = false;
        IsReconnecting = false;
        KeepAliveCurrTime = 0;
        const int16_t msg = Mod_CreateForm::FormNames.GameMsg;
        const bool leaveShown = msg > 0 && Mod_Form::Forms(msg).DxForm().Visible() && Mod_Form::Forms(msg).DxForm().Tag() == u"1";
        // 网络已断开,请退出游戏重新进入房间！
        if (!leaveShown)
            GameMsgTagged(u"\u7f51\u7edc\u5df2\u65ad\u5f00,\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u8fdb\u5165\u623f\u95f4\uff01",
                          kReconnectFailed);
    }
}

void Reconnect(uint32_t now) {
    using namespace Mod_Game;
    if (!IsReconnecting) return;
    TableInfo& t = TableRecords::MyTableInfo;
    // The connection is back, but the server session is not, so the player logs in again. A new
    // token that is not blank and differs from the current one replaces it first, as the login
    // must carry it.
    if (Net().GetConnectState() == 7) {
        IsReconnecting = false;
        ReconnectCount = 0;
        LogDebug(u"\u91cd\u8fde\u6210\u529f\u3002\u3002\u5373\u5c06\u91cd\u767b\u9646" + NowText());
        const std::u16string fresh = platform::text::Trim(t.NewToken);
        if (!fresh.empty() && fresh != t.Token) {
            t.Token = t.NewToken;
            t.NewToken.clear();
        }
        ++ReLoginCount;
        SendMsg().SendMsgLogin(t.MyUserId, t.Token, t.Roomid, 1);
    } else if (ReconnectCount <= 20) {
        // One attempt per second at most. The count starts at 0 and 20 still passes, so 21
        // attempts are made; the next run that finds no connection gives up.
        if (ReconnectTime == 0 || Since(now, ReconnectTime) > 1000) {
            ReconnectTime = now;
            platform::sys::Trap("HundredMillisecondTimer", "Mod_EngineOper", [] { Net().Connect(ServerIp, ServerPort, 0); });
            ++ReconnectCount;
            LogDebug(u"\u91cd\u8fde\u4e00\u6b21\u54af\u3002\u3002\u3002" + NowText() + u" " + platform::text::CStr(int64_t{ReconnectCount}));
        }
    } else {
        // The flags drop before Disconnect, which ends the retries, and the player gets the final
        // message.
        CheckConnect = false;
        IsReconnecting = false;
        ReconnectCount = 0;
        Net().Disconnect();
        // 重连失败，请退出游戏重新进入试试！
        GameMsgTagged(u"\u91cd\u8fde\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u8fdb\u5165\u8bd5\u8bd5\uff01",
                      kReconnectFailed);
    }
}

// The shuffle sound while the desk prepares the deal, the deal sound while it deals.
void DealSounds() {
    // Sounds start on a change of status, not on the status itself, since this runs about ten
    // times a second. Going from 2 to 3 deletes the shuffle sound before the deal sound starts,
    // and leaving both states deletes whichever is playing; the looped one would not end by
    // itself.
    const auto& ql = GameExports::Exports();
    if (!ql.Card_GetGameStatus) return;
    const int32_t status = ql.Card_GetGameStatus();
    auto stop = [&ql] {
        if (DealSoundId > 0) {
            if (ql.Card_DeleteGameSound) ql.Card_DeleteGameSound(DealSoundId);
            DealSoundId = 0;
        }
    };
    if (status == 2 && LastDeskStatus != 2) {
        stop();
        DealSoundId = Mod_Function::PlaySoundNew(0, 3, u"\u6d17\u724c", 0, -1, 0, 0, 0, 0, 0);  // 洗牌
    } else if (status == 3 && LastDeskStatus != 3) {
        stop();
        DealSoundId = Mod_Function::PlaySoundNew(0, 3, u"\u53d1\u724c", 0, -1, 0, 0, 0, -1, 0);  // 发牌, looped
    } else if (status != 2 && status != 3) {
        stop();
    }
    LastDeskStatus = status;
}

// Slot `i` of a control array, made when it is empty; null outside the array.
template <class Array>
auto* SlotAt(Array& a, int32_t i) {
    return i >= 0 && i <= a.UBound() ? &a(i) : nullptr;
}

// A seat's chat bubble (picture 6 of its panel, its start time in Goods_ID) and its two text
// lines go after 3000 ms.
void BubblesFade(uint32_t now) {
    const auto& n = Mod_CreateForm::FormNames;
    // Pairs each panel with its seat number: 0 is the player, 1 the right and 2 the left
    // neighbour. A seat without a name is skipped.
    const std::pair<int16_t, int> panels[] = {{n.LeftPlayerInfo, 2}, {n.RightPlayerInfo, 1}, {n.SelfInfo, 0}};
    for (const auto& [form, seat] : panels) {
        if (TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)].NickName.empty() || form <= 0) continue;
        auto& f = Mod_Form::Forms(form);
        auto* bubble = SlotAt(f.Pictures, 6);
        if (!f.DxForm().Visible() || !bubble || !bubble->Visible()) continue;
        if (Since(now, static_cast<uint32_t>(bubble->Goods_ID())) <= 3000) continue;
        bubble->SetGoods_ID(0);
        bubble->SetVisible(toolkit::kFalse);
        for (int32_t line : {4, 5})
            if (auto* l = SlotAt(f.Labels, line)) {
                l->Setcaption(u"");
                l->SetVisible(toolkit::kFalse);
            }
    }
}

// The prize pool's change animation ends after 3000 ms and the digits start rolling.
void PrizePoolStep(uint32_t now) {
    if (PrizePoolShowTime == 0 || Since(now, PrizePoolShowTime) <= 3000) return;
    // Cleared first, so the change to rolling digits happens once. The roll state below is set
    // even when the information window is not built.
    PrizePoolShowTime = 0;
    const int16_t form = Mod_CreateForm::FormNames.GameInfo;
    PrizeRollStep = 1;
    PrizeRollTime = now;
    if (form <= 0) return;
    auto& f = Mod_Form::Forms(form);
    if (auto* a = SlotAt(f.Animations, 14)) a->SetVisible(toolkit::kFalse);
    for (int32_t i = 1; i <= 12; ++i) {
        if (auto* p = SlotAt(f.Pictures, i)) p->SetVisible(toolkit::kFalse);
        // Digits before the first one in use stay hidden: with PrizeRollFirstDigit 9, animations 9
        // to 12 appear and show four digits.
        if (i >= PrizeRollFirstDigit)
            if (auto* a = SlotAt(f.Animations, i)) a->SetVisible(toolkit::kTrue);
    }
}

// An animated face goes after 4000 ms; while its window is hidden the stamp stays.
void FacesFade(uint32_t now) {
    const auto& n = Mod_CreateForm::FormNames;
    // Ordered by seat number like FaceShowTime: self, right, left. Swapping two entries would end
    // the wrong player's face.
    const int16_t windows[3] = {n.FaceSelf, n.FaceRight, n.FaceLeft};
    for (size_t seat = 0; seat < 3; ++seat) {
        const int16_t form = windows[seat];
        if (FaceShowTime[seat] == 0 || form <= 0) continue;
        auto& f = Mod_Form::Forms(form);
        if (!f.DxForm().Visible() || Since(now, FaceShowTime[seat]) <= 4000) continue;
        if (auto* a = SlotAt(f.Animations, 1)) {
            a->SetVisible(toolkit::kFalse);
            a->SetPause(toolkit::kTrue);
        }
        f.DxForm().SetVisible(toolkit::kFalse);
        FaceShowTime[seat] = 0;
    }
}

// The jade reward effect goes 4000 ms after the time in its tag; a round result waiting for it
// (button 0 of the result window tagged 1) is shown then.
void JadePrizeStep() {
    const auto& n = Mod_CreateForm::FormNames;
    if (n.jadePrize <= 0) return;
    auto& f = Mod_Form::Forms(n.jadePrize);
    const std::u16string tag = platform::text::Trim(f.DxForm().Tag());
    if (tag.empty() || !f.DxForm().Visible()) return;
    const double shown = platform::text::Val(tag);
    // The tag holds the start time as text. The clock is turned into a signed 32-bit number here,
    // so the tag must be written in the same form.
    if (static_cast<double>(static_cast<int32_t>(platform::sys::timeGetTime())) - shown <= 4000) return;
    f.DxForm().SetTag(u"");
    f.DxForm().SetVisible(toolkit::kFalse);
    for (int32_t i = 2; i <= 5; ++i)
        if (auto* p = SlotAt(f.Pictures, i)) p->SetVisible(toolkit::kFalse);
    if (auto* l = SlotAt(f.Labels, 0)) l->SetZorder(0);
    double waiting = 0;
    if (n.Result > 0)
        if (auto* b = SlotAt(Mod_Form::Forms(n.Result).Buttons, 0)) waiting = platform::text::Val(b->Tag());
    Mod_Game::LogTrace(u"OneSecondsTimer", u" tag=" + platform::text::CStr(waiting) + u"FormNames.Result=" +
                                                 platform::text::CStr(int64_t{n.Result}));
    // History entries count from 0, so with five rounds the latest is entry 4.
    if (waiting == 1 && n.Result > 0) Mod_Function::ShowResultByindex(TableRecords::MyTableInfo.HistoryCount - 1);
}

// The face-up bottom cards leave the desk 2000 ms after they were shown; the small strip and a
// waiting jade task notice follow.
void BottomCardsStep() {
    if (FinalCardTime == 0 || Since(platform::sys::timeGetTime(), FinalCardTime) <= 2000) return;
    // Cleared before the calls below, so the cards are taken away once even though this step is
    // entered every second.
    FinalCardTime = 0;
    platform::sys::Trap("OneSecondsTimer", "Mod_EngineOper",
                        [] { GameExports::Need(GameExports::Exports().ClearFinalCard, "QL_ClearFinalCard")(); });
    Mod_Function::ShowLittlePai();
    const int16_t task = Mod_CreateForm::FormNames.JadeTask;
    if (task > 0 && platform::text::Val(Mod_Form::Forms(task).DxForm().Tag()) > 0)
        Mod_Form::Forms(task).DxForm().SetVisible(toolkit::kTrue);
}

// The 100 ms slot's per-tick updaters of the table window.
void RunUpdaters() {
    for (void (*update)() : {Mod_Function::UpdateCallProgressBars, Mod_Function::UpdataSortTime,
                             Mod_Function::SortPrizeFormControl, Mod_Function::UpdateStepTimer, Mod_Function::UpdateMainSort,
                             Mod_Function::UpdatePrizePoll, Mod_Function::UpdateSortition, Mod_Function::UpdateSmokePrize})
        platform::sys::Trap("HundredMillisecondTimer", "Mod_EngineOper", update);
}

// A seat's card-count alarm sounds once, at least 1000 ms after it was shown.
void AlarmSounds(uint32_t now) {
    for (int32_t seat = 0; seat < 3; ++seat) {
        PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
        // The alarm flag goes back to 0 after the sound, so the seat stays silent until it is set
        // again.
        if (p.AlarmOn != 1 || Since(now, static_cast<uint32_t>(p.AlarmTime)) < 1000) continue;
        Mod_Function::PlaySoundNew(seat, 2, u"\u62a5\u8b66", 0, -1, 0, 0, 0, 0, 0);  // 报警
        p.AlarmOn = 0;
    }
}

}  // namespace

int32_t DealSoundId = 0;
int32_t LastDeskStatus = 0;
uint32_t FinalCardTime = 0;
uint32_t PrizePoolShowTime = 0;
int32_t PrizeRollStep = 0;
uint32_t PrizeRollTime = 0;
int32_t PrizeRollFirstDigit = 0;
std::array<uint32_t, 3> FaceShowTime{};
uint32_t OneSecondsTick = 0, HundredMillisecondTick = 0, ReconnectTime = 0;
bool NeedFlash = false, IsForeground = false;
uint32_t FlashTime = 0;
int32_t FlashStep = 0;

void OneSecondsTimer() {
    // Counts calls, not completed runs, because it stands before the period test.
    ++Counts.slotRuns;
    const uint32_t now = platform::sys::timeGetTime();
    // The steps inside compare their own stamps but are looked at only here, so a 3000 ms bubble
    // disappears between 3 and a little over 4 seconds after it was shown.
    if (Since(now, OneSecondsTick) <= 1000) return;
    const char* proc = "OneSecondsTimer";
    platform::sys::Trap(proc, "Mod_EngineOper", [now] { BubblesFade(now); });
    platform::sys::Trap(proc, "Mod_EngineOper", [now] { PrizePoolStep(now); });
    platform::sys::Trap(proc, "Mod_EngineOper", [now] { FacesFade(now); });
    // The delayed exit: 2000 ms after the leave was confirmed the loop ends.
    if (Mod_Game::IsExiting && Since(now, Mod_Game::ExitTime) >= 2000 && Mod_Game::ExitTime > 0) {
        // The hall is told first, then the window is closed and the game ended; only after that do
        // the flags stop the loop.
        platform::sys::Trap(proc, "Mod_EngineOper", Mod_Game::TellHallExit);
        platform::sys::Trap(proc, "Mod_EngineOper", Mod_Function::CloseGameForm);
        platform::sys::Trap(proc, "Mod_EngineOper", Mod_Function::EndGame);
        Mod_Game::IsExiting = false;
        bExitLoop = true;
        bEngineReady = false;
    }
    platform::sys::Trap(proc, "Mod_EngineOper", CarryCountdownStep);
    platform::sys::Trap(proc, "Mod_EngineOper", JadePrizeStep);
    platform::sys::Trap(proc, "Mod_EngineOper", BottomCardsStep);
    // The time from the start of the run is stored, so the work done here counts towards the next
    // period.
    OneSecondsTick = now;
}

void HundredMillisecondTimer() {
    using namespace Mod_Game;
    const uint32_t now = platform::sys::timeGetTime();
    if (Since(now, HundredMillisecondTick) <= 100) return;
    RunUpdaters();
    FlashStepRun(now);
    // Silence of more than 33 seconds in a game, a little over four 8000 ms keep-alive periods, is
    // taken as a dead line. Clearing LastRecvTime keeps this from repeating until a new time is
    // stamped.
    if (LastRecvTime > 0 && IsInGame && Since(now, LastRecvTime) > 33000) {
        LastRecvTime = 0;
        Net().Disconnect();
        LogDebug(u"\u5b64\u7acb\u4e86\u3002\u3002 \u6ca1\u6536\u5230\u540e\u53f0\u7684\u6d88\u606f \u81ea\u5df1\u65ad\u5f00 "
                 u"\u7531\u540e\u9762\u542f\u52a8\u91cd\u8fde\u3002\u3002\u3002");
    }
    // The turn message held back during the rocket effect is played after 2800 ms. The flags and
    // the store are reset before TurnTip is called, so anything it sets stays in place.
    if (RocketTime > 0 && IsRocket && HoldTurnTip && Since(now, RocketTime) >= 2800) {
        RocketTime = 0;
        IsRocket = false;
        HoldTurnTip = false;
        const std::vector<std::u16string> held = std::move(HeldTurnTipMsg);
        HeldTurnTipMsg.clear();
        Mod_RecMsg::TurnTip(held);
    }
    // A room jump that takes more than 5 seconds is abandoned: connection flags and keep-alive are
    // reset, so no retry carries on, and the player is told to choose a room again.
    if (JumpTime > 0 && Since(now, JumpTime) > 5000) {
        KeepAliveCurrTime = 0;
        CheckConnect = false;
        IsReconnecting = false;
        IsConnecting = false;
        Net().Disconnect();
        JumpTime = 0;
        // 跳转失败，请退出游戏重新选择房间 / 跳转失败
        GameMsgTagged(u"\u8df3\u8f6c\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u9009\u62e9\u623f\u95f4",
                      u"\u8df3\u8f6c\u5931\u8d25");
    }
    if (ReadyDelayTime > 0 && Since(now, ReadyDelayTime) > 1000) {
        ReadyDelayTime = 0;
        ReadyNow();
    }
    if (LoginHallTime > 0 && Since(now, LoginHallTime) > 3000) {
        Mod_Function::ShowGameMsg(u"\u8bf7\u5f00\u653e\u7aef\u53e3\uff01");  // 请开放端口！
        LoginHallTime = 0;
    }
    // The wait for a new login token ends after 3 seconds. Reconnecting is switched off here,
    // before Reconnect runs below, so no further attempt follows the failure message.
    if (GetNewTokenTime > 0 && Since(now, GetNewTokenTime) >= 3000) {
        // 重连失败，请退出游戏重新进入试试！！ and the time
        GameMsgTagged(u"\u91cd\u8fde\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u6e38\u620f\u91cd\u65b0\u8fdb\u5165\u8bd5\u8bd5\uff01\uff01" +
                          platform::text::CStr(int64_t{platform::sys::timeGetTime()}),
                      kReconnectFailed);
        GetNewTokenTime = 0;
        CheckConnect = false;
        IsReconnecting = false;
        KeepAliveCurrTime = 0;
    }
    // Must come before Reconnect: a loss found here gets its first attempt in the same run.
    ConnectionWatch();
    Reconnect(now);
    // Sent only on a live connection; KeepAliveCurrTime 0 switches keep-alive off, as the failure
    // branches above do.
    if (Net().GetConnectState() == 7 && KeepAliveCurrTime > 0 && Since(now, KeepAliveCurrTime) > 8000) SendMsg().SendKeepAlive(0);
    platform::sys::Trap("HundredMillisecondTimer", "Mod_EngineOper", DealSounds);
    platform::sys::Trap("HundredMillisecondTimer", "Mod_EngineOper", [now] { AlarmSounds(now); });
    // Read anew after the work, unlike the one-second slot, so more than 100 ms lie between the
    // end of one run and the start of the next, however long the steps took.
    HundredMillisecondTick = platform::sys::timeGetTime();
}

}  // namespace Mod_EngineOper
