// The platform client's frame loop: login-window passes while the login window is up, hall
// frames of at least 25 ms with a 1 s and a 100 ms work slot once the hall is built.
#include "hall/Mod_EngineOper.h"

#include <algorithm>
#include <cmath>

#include "hall/GameLink.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/LoginStageWindows.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/Mod_RoomPrizePool.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "hall/RegistForm.h"
#include "hall/frmMainWinsockGoldS.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/mod_QuillonEx.h"
#include "netclient/NW_clsNetWork.h"
#include "client/FrameBudget.h"
#include "client/FrameRest.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

namespace Mod_EngineOper {

int16_t RoomForm = 0, RoomMsgForm = 0, loadDownQueryForm = 0;
uint32_t SecondSlotTime = 0;
uint32_t TenthSlotTime = 0;
int16_t ReconnectTries = 0;
uint32_t ReconnectTryTime = 0;
int16_t RegistRetryState = 0;
int16_t ExitChoice = 0;
uint32_t PrizeRevealTime = 0;
int16_t PrizeDigitCount = 0;
int16_t PrizeStep = 0;
uint32_t PrizeStepTime = 0;

namespace {

constexpr char kLoopModule[] = "Mod_EngineOper";

uint32_t Now() { return platform::sys::timeGetTime(); }
int32_t Since(uint32_t then) { return static_cast<int32_t>(Now() - then); }
std::u16string Num(int64_t v) { return platform::text::FromUtf8(std::to_string(v)); }

void Step(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kLoopModule, f); }

std::function<void(uint32_t, const std::vector<int>&)>& InputWait() {
    static std::function<void(uint32_t, const std::vector<int>&)> wait;
    return wait;
}

// The hall frame's end: the frame budget, or at rest a longer sleep that the hall connection's
// input, the local link's datagrams and window messages end.
void EndHallFrame(int32_t frameStart) {
    std::vector<int> fds;
    if (const int fd = MsgRecvExInputFd(); fd >= 0) fds.push_back(fd);
    const int link = Mod_Function::WinsockGoldS().Descriptor();
    if (link >= 0) fds.push_back(link);
    const HallRest rest = HallFrameRest();
    qxclient::EndFrameWait(frameStart, [] {
        int32_t now = 0;
        Step("LimitFPS", [&] { now = EngineTimeMs(); });
        return now;
    }, fds, rest.settled, rest.dutyInMs, rest.periodMs);
}

// The prize-pool figure's digits take the place of their animations.
void RevealPrizePool(uint32_t now) {
    const char* proc = "OneSecondsTimer";
    Step(proc, [] { Mod_Form::Forms(RoomForm).Animations(2).SetVisible(0); });
    PrizeRevealTime = 0;
    PrizeStep = 1;
    PrizeStepTime = now;
    for (int i = 1; i <= PrizeDigitCount; ++i) {
        const int animation = i <= 2 ? 16 - i : 15 - i;
        const int picture = i <= 2 ? 39 - i : 38 - i;
        auto show = [&] { Mod_Form::Forms(RoomForm).Animations(animation).SetVisible(-1); };
        auto hide = [&] { Mod_Form::Forms(RoomForm).Pictures(picture).SetVisible(0); };
        if (i <= 2) {
            Step(proc, show);
            Step(proc, hide);
        } else {
            Step(proc, hide);
            Step(proc, show);
        }
    }
}

}  // namespace

void ProcessMessages(uint32_t waitMs) {
    std::vector<int> fds;
    if (const int fd = MsgRecvExInputFd(); fd >= 0) fds.push_back(fd);
    if (platform::window::PendingMessageCount() == 0) {
        if (InputWait())
            InputWait()(waitMs, fds);
        else
            platform::window::WaitMessageOrInput(waitMs, fds);
    }
    platform::window::PumpMessages();
    if (MsgRecvExBound()) MsgRecvEx().Poll(0);
}

uint32_t ModalWaitMs() {
    // Completion of a connect, a failure's event and the sending of queued bytes raise no input
    // on the socket: the loop looks at them each frame. A connection that ended, closed by the
    // server (8) or failed (9: a reset, a refused connect), has nothing more to raise once its
    // event was.
    NW_clsNetWork& net = MsgRecvEx();
    const int16_t state = net.GetConnectState();
    if (!qxclient::FrameRestEnabled()) return kLoginPassWaitMs;
    if ((state != 0 && state != 7 && !net.ConnectionEnded()) || net.Winsock2().PendingSend() > 0)
        return kLoginPassWaitMs;
    if (Mod_Room::RegistPending != 0) return kLoginPassWaitMs;
    LoginStageWindows& w = LoginWindows();
    if (w.RegistVisible() && w.RegistTag() == u"1" && state != 7) return kLoginPassWaitMs;
    return kLoginRestWaitMs;
}

uint32_t LoginPassWaitMs() {
    uint32_t wait = ModalWaitMs();
    if (wait != kLoginRestWaitMs) return wait;
    // The login window keeps the registration's connection alive alone; one the hall left open
    // owes no keep-alive, and a wait cut to its time would not sleep at all once it is past.
    if (MsgRecvEx().GetConnectState() == 7 && Mod_Room::RegistConnected && Mod_Room::KeepAliveCurrTime > 0) {
        const int32_t due = 8001 - Since(Mod_Room::KeepAliveCurrTime);
        wait = due <= 0 ? 0u : std::min<uint32_t>(wait, static_cast<uint32_t>(due));
    }
    return wait;
}

HallRest HallFrameRest() {
    NW_clsNetWork& net = MsgRecvEx();
    const int16_t state = net.GetConnectState();
    const bool loginTries = Mod_Room::LoginPending == -1;
    // Completion of a connect, a failure's event and the sending of queued bytes raise no input:
    // the frames look at them at the full rate. A connection that ended, however the server
    // ended it (closed, 8, or reset, 9), raises nothing more once nobody watches it (a session,
    // whose loss starts the reconnection) or re-opens it.
    const bool ended =
        net.ConnectionEnded() && !Mod_Room::HallOnline && !Mod_Room::HallReconnecting && !loginTries;
    HallRest rest{1001 - Since(SecondSlotTime), qxclient::kRestFramePeriodMs,
                  (state == 0 || state == 7 || ended) && net.Winsock2().PendingSend() == 0};
    const platform::window::HWND hall = Mod_Game::MainWindow;
    if (!hall || (platform::window::IsWindowVisible(hall) && !platform::window::IsIconic(hall))) return rest;
    const bool stepping = (Mod_Room::HallOnline && state != 7) || Mod_Room::HallReconnecting || loginTries ||
                          Mod_Room::CheckState().running != 0 || Mod_Function::LoadDownQuery().visible ||
                          (loadDownQueryForm > 0 && Mod_Form::Forms(loadDownQueryForm).DxForm().Visible() != 0);
    if (stepping) return rest;
    rest.periodMs = rest.dutyInMs;
    if (state == 7 && Mod_Room::KeepAliveCurrTime > 0) {
        const int32_t keepAlive = std::max(8001 - Since(Mod_Room::KeepAliveCurrTime), 101 - Since(TenthSlotTime));
        rest.dutyInMs = std::min(rest.dutyInMs, keepAlive);
    }
    return rest;
}

void SetInputWait(std::function<void(uint32_t timeoutMs, const std::vector<int>& fds)> wait) {
    InputWait() = std::move(wait);
}

void ResetLoopState() {
    ResetHallWindows();
    SecondSlotTime = TenthSlotTime = 0;
    ReconnectTries = 0;
    ReconnectTryTime = 0;
    RegistRetryState = 0;
    ExitChoice = 0;
    PrizeRevealTime = 0;
    PrizeDigitCount = 0;
    PrizeStep = 0;
    PrizeStepTime = 0;
    Mod_Room::ResetPrizePoolDisplay();
    ExitRequested = false;
    EngineRunning = false;
}

int32_t EngineTimeMs() {
    const auto& ql = mod_QuillonEx::Exports();
    // Without the engine's clock the millisecond clock stands in, so the budget still ends.
    const double t = ql.GetEngineTime ? ql.GetEngineTime() : static_cast<double>(Now());
    return static_cast<int32_t>(static_cast<int64_t>(std::nearbyint(t)));
}

void PeekMsg() {
    Step("PeekMsg", [] {
        platform::window::MSG msg{};
        if (platform::window::PeekMessage(&msg, 0, 0, 0, platform::window::PM_REMOVE)) {
            platform::window::TranslateMessage(msg);
            platform::window::DispatchMessage(msg);
        }
    });
    // Socket events of the hall connection arrive with the window messages.
    Step("PeekMsg", [] {
        if (MsgRecvExBound()) MsgRecvEx().Poll(0);
    });
    // And those of the local link to the game client.
    Step("PeekMsg", [] { frmMain::WinsockGoldS_DataArrival(); });
}

void LimitFPS(int32_t frameStart) {
    qxclient::SleepToFrameEnd(frameStart, [] {
        int32_t now = 0;
        Step("LimitFPS", [&] { now = EngineTimeMs(); });
        return now;
    });
}

void OneSecondsTimer() {
    const char* proc = "OneSecondsTimer";
    const uint32_t now = Now();
    if (static_cast<int32_t>(now - SecondSlotTime) <= 1000) return;
    if (PrizeRevealTime > 0 && static_cast<int32_t>(now - PrizeRevealTime) > 3000) RevealPrizePool(now);
    Step(proc, [] { Services().UpdateRoomPrizePool(); });
    Step(proc, [] { Services().CheckLoadDown(); });
    if (Mod_Room::RoomExiting && Mod_Room::RoomExitTime > 0 && static_cast<int32_t>(now - Mod_Room::RoomExitTime) >= 2000) {
        if (ExitChoice == 1) {
            ExitRequested = true;
            EngineRunning = false;
        } else if (ExitChoice == 2) {
            Step(proc, [] {
                Services().SetMainVisible(false);
                Services().SetMainCaption(u"\u5927\u5385");  // 大厅
            });
            Step(proc, [] {
                LoginWindows().SetLoginVisible(true);
                LoginWindows().SetLoginCaption(u" Wendrel");
            });
            Mod_Room::HallMode = false;
        }
        ExitChoice = 0;
        Mod_Room::RoomExiting = false;
    }
    SecondSlotTime = now;
}

void HundredMillisecondTimer() {
    const char* proc = "HundredMillisecondTimer";
    if (Since(TenthSlotTime) <= 100) return;
    Step(proc, [] { Services().UpdateCheckPrize(); });
    Step(proc, [] {
        // Before its window is built the question lives in the download module alone.
        if (loadDownQueryForm <= 0) return Mod_Function::CheckLoadDownQueryTimeout();
        auto& form = Mod_Form::Forms(loadDownQueryForm);
        if (form.DxForm().Visible() == 0) return;
        const double shownAt = platform::text::Val(form.Buttons(1).Tag());
        if (shownAt > 0 && Since(static_cast<uint32_t>(static_cast<int64_t>(shownAt))) >= 10000)
            Services().loadDownQuery_ButtonClick(3);
    });
    NW_clsNetWork& net = MsgRecvEx();
    if (Mod_Room::HallOnline && net.GetConnectState() != 7) {
        Mod_Room::HallOnline = false;
        Mod_Room::HallReconnecting = true;
        ReconnectTries = 0;
        ReconnectTryTime = 0;
        Mod_Game::LogDebug(u"\u542f\u52a8\u91cd\u8fde\u54af\u3002\u3002\u3002KeepAliveCurrTime=" +  // 启动重连咯。。。
                           Num(Mod_Room::KeepAliveCurrTime) + u" " + Num(Now()) + u" " + Mod_Game::NowText());
    }
    if (Mod_Room::HallReconnecting) {
        if (net.GetConnectState() == 7) {
            Mod_Room::HallReconnecting = false;
            ReconnectTries = 0;
            // The password never goes to the log.
            Mod_Game::LogDebug(u"\u91cd\u8fde\u6210\u529f\u3002\u3002\u5373\u5c06\u91cd\u767b\u9646" +  // 重连成功。。即将重登陆
                               Mod_Game::NowText() + u" " + myinfo.account + u" " + Mod_Game::kSecretMask);
            Step(proc, [] { Mod_Room::SendRoomLogin(1, 1, myinfo.account, myinfo.password, myinfo.machineCode); });
            Mod_Room::ReLoginSent = true;
        } else if (ReconnectTries > 20) {
            Mod_Room::HallOnline = false;
            Mod_Room::HallReconnecting = false;
            ReconnectTries = 0;
            Step(proc, [&] { net.Disconnect(); });
            const std::u16string text =
                u"\u91cd\u8fde\u5931\u8d25\uff0c\u8bf7\u9000\u51fa\u5927\u5385\u91cd\u65b0\u767b\u9646\u8bd5\u8bd5\uff01";  // 重连失败，请退出大厅重新登陆试试！
            Mod_Game::LogDebug(u" " + text + u"...");
            Step(proc, [&] { Services().ShowRoomMsg(text); });
            Step(proc, [] { Services().SetRoomMsgTag(u"\u91cd\u8fde\u5931\u8d25"); });  // 重连失败
        } else if (Since(ReconnectTryTime) > 1000) {
            ReconnectTryTime = Now();
            Step(proc, [&] { net.ConnectEx(Mod_Room::HallServerIp, Mod_Room::HallServerPort, 0); });
            ++ReconnectTries;
            Mod_Game::LogDebug(u"\u91cd\u8fde\u4e00\u6b21\u54af\u3002\u3002\u3002" + Mod_Game::NowText() + u" " +  // 重连一次咯。。。
                               Num(ReconnectTries));
        }
    }
    if (net.GetConnectState() == 7 && Mod_Room::KeepAliveCurrTime > 0 && Since(Mod_Room::KeepAliveCurrTime) > 8000)
        Step(proc, [] { Mod_Room::SendRoomKeepAlive(0); });
    TenthSlotTime = Now();
}

void HallFrame() {
    const char* proc = "GameLoop";
    PeekMsg();
    int32_t frameStart = 0;
    Step(proc, [&] { frameStart = EngineTimeMs(); });
    Step(proc, [] { Services().ClearSharedTooltip(); });
    OneSecondsTimer();
    HundredMillisecondTimer();
    Step(proc, [] { Mod_Room::ConnectRoom(); });
    Step(proc, [] { mod_QuillonEx::BeginFrame(); });
    const uint32_t state = mod_QuillonEx::GetDeviceState();
    if (state == mod_QuillonEx::kDeviceReady) {
        PeekMsg();
        Step(proc, [] { Services().UIRender(); });
        PeekMsg();
    } else if (state == mod_QuillonEx::kDeviceNotReset) {
        Step(proc, [] { Services().OnResetDevice(); });
        Step(proc, [] {
            if (UiSprite()) UiSprite()->OnResetDevice();
        });
    } else {
        Step(proc, [] { Services().OnLostDevice(); });
        Step(proc, [] {
            if (UiSprite()) UiSprite()->OnLostDevice();
        });
    }
    Step(proc, [] {
        const auto& ql = mod_QuillonEx::Exports();
        if (!ql.EndRender) throw platform::sys::VbError(453, "Can't find DLL entry point QL_EndRender");
        ql.EndRender();
    });
    EndHallFrame(frameStart);
}

void LoginWindowPass() {
    const char* proc = "GameLoop";
    NW_clsNetWork& net = MsgRecvEx();
    // A connection that is not up owes the registration window no answer: whatever re-opens it
    // starts with no check in flight.
    if (net.GetConnectState() != 7) frmRegist::ForgetSentChecks();
    Step(proc, [] { Mod_Room::RegistConnectRoom(); });
    LoginStageWindows& w = LoginWindows();
    bool upkeep = false;
    Step(proc, [&] { upkeep = w.RegistVisible() && w.RegistTag() == u"1" && Mod_Room::RegistPending == 0; });
    if (upkeep) {
        if (net.GetConnectState() == 7) {
            if (RegistRetryState == 1) {
                Mod_Game::LogDebug(u"RegistConnectRoom \u6210\u529f\u8fde\u63a5\u4e0a\u767b\u9646\u670d\u52a1\u5668");
                Mod_Room::RegistTries = 0;
                Mod_Room::RegistTryTime = 0;
                RegistRetryState = 0;
                Mod_Room::RegistConnected = true;
            }
        } else if (Mod_Room::RegistTries > 10) {
            if (RegistRetryState != 2) {
                Step(proc, [&] { net.Disconnect(); });
                RegistRetryState = 2;
                Mod_Room::RegistConnected = false;
                Mod_Game::LogDebug(u"RegistConnectRoom gameloop\u8d85\u8fc7\u6700\u5927\u6b21\u6570""10\u6b21,\u65ad\u5f00\u8fde\u63a5\u767b\u9646");
            }
        } else if (Since(Mod_Room::RegistTryTime) > 1000) {
            Step(proc, [&] { net.ConnectEx(Mod_Room::HallServerIp, Mod_Room::HallServerPort, 0); });
            Mod_Room::RegistTryTime = Now();
            ++Mod_Room::RegistTries;
            Mod_Game::LogDebug(u"RegistConnectRoom gameloop\u7ee7\u7eed\u8fde\u63a5\u767b\u9646\u670d\u52a1\u5668");
            RegistRetryState = 1;
            Mod_Room::RegistConnected = false;
        }
    }
    if (Mod_Room::RegistConnected && Mod_Room::KeepAliveCurrTime > 0 && Since(Mod_Room::KeepAliveCurrTime) > 8000)
        Step(proc, [] { Mod_Room::SendRoomKeepAlive(0); });
    Step(proc, [] { ProcessMessages(LoginPassWaitMs()); });
}

void GameLoop() {
    const char* proc = "GameLoop";
    qxclient::EnableFrameRest(true);
    Step(proc, [] { Services().ActivateMainWindow(); });
    Step(proc, [] {
        LoginStageWindows& w = LoginWindows();
        if (w.LoginTag().empty()) {
            w.SetLoginTag(u"1");
            if (w.LoginVisible()) w.FocusLogin();
        }
    });
    while (!ExitRequested) {
        if (Mod_Room::HallMode)
            HallFrame();
        else
            LoginWindowPass();
    }
    qxclient::EnableFrameRest(false);
}

}  // namespace Mod_EngineOper
