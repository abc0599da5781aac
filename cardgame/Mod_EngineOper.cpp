#include "cardgame/Mod_EngineOper.h"

#include <cmath>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GameForm.h"
#include "cardgame/frmMain.h"
#include "hall/common/EngineStart.h"
#include "hall/common/Mod_Form.h"
#include "hall/common/mod_QuillonEx.h"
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

bool bExitLoop = false;
bool bEngineReady = false;
int16_t bWindowed = 0;
float GameWidth = 0, GameHeight = 0;
float ScaleX = 0, ScaleY = 0;
int32_t ClientWidth = 0, ClientHeight = 0;
int32_t UIMouseX = 0, UIMouseY = 0;
bool UIClick = false, UIDblClick = false;
bool UIMouseDown = false;
int16_t ActiveFormIndex = 0;
int16_t CaptureFormIndex = -1;
std::u16string PressedControlName;
bool bPictureDrag = false;
std::array<int32_t, 15> FlapLouverOn{};
int16_t FocusFormIndex = 0, FocusTextIndex = 0;
FrameCounts Counts;

namespace {

constexpr char kFrameModule[] = "Mod_EngineOper";

gfx::RefPtr<gfx::IDevice> g_gameDevice;
gfx::RefPtr<gfx::ISprite> g_gameSprite;

int16_t VbFlag(bool b) { return b ? toolkit::kTrue : toolkit::kFalse; }

// The screen layer's controls, each kind from index 1, in the order the frame draws them.
void RenderBaseControls(int32_t x, int32_t y, bool click, bool press) {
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
    for (int32_t i = 1; i <= base.ProgressBars.UBound(); ++i)
        if (base.ProgressBars.Holds(i) && base.ProgressBars(i).Value() != 0) {
            base.ProgressBars(i).MouseIn(x, y, c, d, 0);
            base.ProgressBars(i).Render();
        }
    for (int32_t i = 1; i <= base.TextBoxes.UBound(); ++i)
        if (base.TextBoxes.Holds(i)) base.TextBoxes(i).Render();
    const bool baseActive = base.DxForm().Active() != 0;
    for (int32_t i = 1; i <= base.Animations.UBound(); ++i)
        if (base.Animations.Holds(i)) {
            auto& a = base.Animations(i);
            if (baseActive && !bPictureDrag && a.Visible()) a.MouseIn(x, y, c, d, dbl);
            a.ShowAnimation();
        }
    for (int32_t i = 1; i <= base.Louvers.UBound(); ++i)
        if (i != 2 && base.Louvers.Holds(i) && base.Louvers(i).Visible()) base.Louvers(i).Render(toolkit::kFalse);
}

bool InsideForm(toolkit::UI_clsForm& f, int32_t x, int32_t y) {
    return f.Left() <= x && x <= f.Left() + f.width() && f.Top() <= y && y <= f.Top() + f.height();
}

}  // namespace

toolkit::UI_clsInit& Toolkit() {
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
        start(static_cast<uint8_t>(-1));
    });
    return true;
}

bool InitD3D() {
    Trap("InitD3D", kFrameModule, [] { g_gameDevice = mod_QuillonEx::GetDevice(); });
    Trap("InitD3D", kFrameModule, [] {
        if (!g_gameDevice) throw platform::sys::VbError(91, "Object variable or With block variable not set");
        g_gameSprite.reset();
        if (gfx::CreateSprite(g_gameDevice.get(), g_gameSprite.put()) != gfx::kOk)
            throw platform::sys::VbError(5, "cannot create the interface sprite");
    });
    return true;
}

void ReleaseD3D() {
    g_gameSprite.reset();
    g_gameDevice.reset();
}

void QL_ReCreateObj() {
    Trap("QL_ReCreateObj", kFrameModule, [] { Toolkit().ReCreateObj(); });
    Trap("QL_ReCreateObj", kFrameModule, [] {
        g_gameSprite.reset();
        if (g_gameDevice) gfx::CreateSprite(g_gameDevice.get(), g_gameSprite.put());
    });
}

void PeekMsg() {
    // Network events and local-link datagrams reach the program as window messages do.
    Trap("PeekMsg", kFrameModule, [] { Mod_Game::Net().Poll(0); });
    win::MSG msg{};
    if (win::PeekMessage(&msg, 0, 0, 0, win::PM_REMOVE)) {
        win::TranslateMessage(msg);
        win::DispatchMessage(msg);
    }
}

int32_t EngineTimeMs() {
    const auto time = GameExports::Exports().GetEngineTime;
    if (!time) return 0;
    const double t = platform::text::RoundHalfEven(time());
    return std::isfinite(t) ? static_cast<int32_t>(static_cast<int64_t>(t)) : 0;
}

void LimitFPS(int32_t frameStart) {
    // The difference wraps like the engine's 32-bit time.
    auto elapsed = [frameStart] {
        return static_cast<int32_t>(static_cast<uint32_t>(EngineTimeMs()) - static_cast<uint32_t>(frameStart));
    };
    while (elapsed() < 25) platform::sys::Sleep(1);
}

void GameLoop() {
    Trap("GameLoop", kFrameModule, [] { win::SetForegroundWindow(frmMain::Handle()); });
    while (!bExitLoop) GameFrame();
}

void GameFrame() {
    const char* proc = "GameLoop";
    ++Counts.frames;
    PeekMsg();
    int32_t frameStart = 0;
    Trap(proc, kFrameModule, [&] { frameStart = EngineTimeMs(); });
    Trap(proc, kFrameModule, [] {
        SharedTip().Settext(u"");
        SharedTip().SetVisible(toolkit::kFalse);
    });
    Trap(proc, kFrameModule, OneSecondsTimer);
    Trap(proc, kFrameModule, HundredMillisecondTimer);
    Trap(proc, kFrameModule, Mod_Function::JadeTeXiao);
    Trap(proc, kFrameModule, Mod_Game::ConnectPoll);
    for (int16_t slot = 1; slot <= 15; ++slot)
        if (FlapLouverOn[static_cast<size_t>(slot - 1)] != 0)
            Trap(proc, kFrameModule, [slot] { Mod_Function::UpdateFlapLouver(slot); });
    Trap(proc, kFrameModule, mod_QuillonEx::BeginFrame);
    const uint32_t state = mod_QuillonEx::GetDeviceState();
    if (state == mod_QuillonEx::kDeviceReady) {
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
    Trap(proc, kFrameModule, [] { GameExports::Need(GameExports::Exports().EndRender, "QL_EndRender")(); });
    LimitFPS(frameStart);
}

void UIRender() {
    ++Counts.uiFrames;
    Toolkit().BeginRender();
    ControlRender(UIMouseX, UIMouseY, UIClick, UIMouseDown);
    Mod_GameForm::FormsRender(UIMouseX, UIMouseY);
    if (SharedTip().Visible()) SharedTip().Render();
    Toolkit().EndRender();
    UIClick = false;
    UIDblClick = false;
}

void ControlRender(int32_t& x, int32_t& y, bool& click, bool& press) {
    const std::vector<int16_t> order = Mod_Form::FormOrder();
    // The focused text box: from the front, the first box with the focus on an active window.
    int16_t focusForm = 0, focusText = 0;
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
    const bool skipWalk = PressedControlName.find(u"Menu") != std::u16string::npos || bPictureDrag ||
                          CaptureFormIndex != -1;
    if (!skipWalk) {
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            auto& form = Mod_Form::Forms(*it).DxForm();
            if (!form.Visible()) continue;
            if (!found && InsideForm(form, x, y)) {
                form.SetActive(toolkit::kTrue);
                ActiveFormIndex = *it;
                found = true;
                if (click && form.CheckRect(static_cast<float>(x), static_cast<float>(y), VbFlag(click), VbFlag(press)) == 0) {
                    // A transparent pixel: the lowest window that takes the click instead.
                    form.SetActive(toolkit::kFalse);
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
            if (*it != secondWalkForm) form.SetActive(toolkit::kFalse);
        }
    }
    if (!found) {
        ActiveFormIndex = 0;
        if (press && CaptureFormIndex >= 0) {
            ActiveFormIndex = CaptureFormIndex;
            if (CaptureFormIndex > 0) Mod_Form::Forms(CaptureFormIndex).DxForm().SetActive(toolkit::kTrue);
            found = true;
        }
    }
    Mod_Form::Forms(0).DxForm().SetActive(VbFlag(!found));
    if (press && CaptureFormIndex == -1) CaptureFormIndex = ActiveFormIndex;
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

void OneSecondsTimer() {
    ++Counts.slotRuns;
    // The delayed exit: 2000 ms after the leave was confirmed the loop ends.
    if (Mod_Game::IsExiting && platform::sys::timeGetTime() - Mod_Game::ExitTime >= 2000) {
        Mod_Game::IsExiting = false;
        bExitLoop = true;
        bEngineReady = false;
    }
}

void HundredMillisecondTimer() {}

}  // namespace Mod_EngineOper
