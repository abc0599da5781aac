// The game client's engine set-up and frame: the engine started on the main window, the device
// objects the interface draws with, the frame loop with its fixed order and 25 ms budget, the UI
// frame, the per-frame choice of the active window and the focused text box, the screen layer's
// controls, a lost or reset device, and the card desk's layout.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/gfx/Sprite.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_clsInit.h"

namespace Mod_EngineOper {

// ---- frame and pointer state ----------------------------------------------------------------
extern bool bExitLoop;       // ends GameLoop; EngineInit refuses while it is set
extern bool bEngineReady;    // set as EngineInit's last step
extern int16_t bWindowed;    // 1
extern float GameWidth, GameHeight;  // 1024, 728
extern float ScaleX, ScaleY;         // device pixels per window pixel
extern int32_t ClientWidth, ClientHeight;
extern int32_t UIMouseX, UIMouseY;   // the pointer in device pixels
extern bool UIClick, UIDblClick;     // a click / double click since the last UI frame
extern bool UIMouseDown;             // a button is held
extern int16_t ActiveFormIndex;
extern int16_t CaptureFormIndex;     // the window the current press began on; -1 none
extern std::u16string PressedControlName;
extern bool bPictureDrag;
extern std::array<int32_t, 15> FlapLouverOn;
extern int16_t FocusFormIndex, FocusTextIndex;  // the text box with the keyboard; 0 none

// What the frames did, for tests and measurements.
struct FrameCounts {
    uint32_t frames = 0, uiFrames = 0, resets = 0, losts = 0, slotRuns = 0;
};
extern FrameCounts Counts;

// The toolkit and the shared tooltip of the game window.
toolkit::UI_clsInit& Toolkit();
toolkit::UI_clsToolTip& SharedTip();
platform::gfx::IDevice* UiDevice();
platform::gfx::ISprite* UiSprite();

// ---- set-up ------------------------------------------------------------------------------------
// False only while bExitLoop is set. Whether the engine gave a device: mod_QuillonEx::EngineDevice.
bool EngineInit();
bool InitD3D();
void ReleaseD3D();
void QL_ReCreateObj();
// The card desk: desk type, three seats with their anchors, styles and show positions.
void SetDeskLayout();

// ---- the frame -----------------------------------------------------------------------------------
void GameLoop();
// One frame of the loop (the loop runs it while bExitLoop is not set).
void GameFrame();
// Handles at most one pending window message.
void PeekMsg();
// Waits in 1 ms steps until 25 ms of engine time have passed since `frameStart`.
void LimitFPS(int32_t frameStart);
// The engine time in whole milliseconds (halves to even); 0 without the export.
int32_t EngineTimeMs();
void UIRender();
void ControlRender(int32_t& x, int32_t& y, bool& click, bool& press);

// ---- the work slots (the session's periodic work comes with the session) -----------------------
// Each returns at once unless its period (more than 1000 ms, more than 100 ms) has passed since
// its last run; their work reads the session's time stamps.
void OneSecondsTimer();
void HundredMillisecondTimer();
extern uint32_t OneSecondsTick, HundredMillisecondTick;
extern uint32_t ReconnectTime;  // the last connect attempt of a reconnect
// The window flashes on the own turn while another window is in front: three times, more
// than 500 ms apart.
extern bool NeedFlash, IsForeground;
extern uint32_t FlashTime;
extern int32_t FlashStep;
// The running shuffle or deal sound (0 none) and the desk's deal status the last slot saw.
extern int32_t DealSoundId;
extern int32_t LastDeskStatus;
// Stamps the one-second slot ends things by (0: not running): the bottom cards shown face up on
// the desk, the prize-pool change animation (then the digit roll: its step, time and first
// digit), and per seat (0 own, 1 right, 2 left) the animated face.
extern uint32_t FinalCardTime;
extern uint32_t PrizePoolShowTime;
extern int32_t PrizeRollStep;
extern uint32_t PrizeRollTime;
extern int32_t PrizeRollFirstDigit;
extern std::array<uint32_t, 3> FaceShowTime;

// ---- the own cards under the mouse -------------------------------------------------------------
// The engine's last pick: kind, object id, look key, index (a hand card's hand index).
extern std::array<int32_t, 4> PickTag;
// Whether the engine has a pick under the pointer (PickTag filled).
bool GetPickInfo();
// A left click on an own card raises it or puts it down.
void ClickMyCard(float x, float y, int16_t button, int16_t shift);
// A left press on the table that may become a rectangle drag over the own cards; the engine
// cursor at the press and at the release.
extern bool bCardDrag;
extern int32_t DragStartX, DragStartY, DragEndX, DragEndY;
// The button (1 left, 2 right) and shift state (1 Shift, 2 Ctrl, 4 Alt) of the last event.
extern int16_t MouseButton, MouseShift;
// A border of the window is being dragged.
extern bool bSizeLeft, bSizeTop, bSizeRight, bSizeBottom;

}  // namespace Mod_EngineOper
