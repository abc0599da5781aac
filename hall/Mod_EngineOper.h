// Starting the engine for the platform client: the main window sized to a 1024 x 728 client
// area centred on the screen, the engine started on it with the installation's resources, tags,
// cursor, font and mini map (EngineInit), and the device objects the interface draws with
// (InitD3D). Both run under the error trap of module "Mod_EngineOper".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Sprite.h"
#include "platform/window/Types.h"

namespace Mod_EngineOper {

// State set here.
extern float ScreenWidth, ScreenHeight;     // 1024, 728
extern int16_t WindowedMode;                // 1
extern float MouseScaleX, MouseScaleY;      // device size over the main window's inner size
extern int32_t WindowClientWidth, WindowClientHeight;
extern bool EngineRunning;
// The frame loop ends at the top of its next pass; EngineInit then does nothing.
extern bool ExitRequested;

// The device reference and the interface sprite made by InitD3D.
platform::gfx::IDevice* UiDevice();
platform::gfx::ISprite* UiSprite();

// `dataPath`: the installation's data folder with its trailing separator; `logFolder`: the run's
// log folder without one. False only when ExitRequested is set.
bool EngineInit(platform::window::HWND mainWindow, const std::u16string& dataPath, const std::u16string& logFolder);
bool InitD3D();
// Lets go of what InitD3D made.
void ReleaseD3D();

// ---- the frame loop and its work slots
// Window numbers in `Forms` of the hall window, the hall notice window and the download
// question (0 until built).
extern int16_t RoomForm, RoomMsgForm, loadDownQueryForm;
extern uint32_t SecondSlotTime;   // start of the last run of the 1 s slot
extern uint32_t TenthSlotTime;    // end of the last run of the 100 ms slot
extern int16_t ReconnectTries;
extern uint32_t ReconnectTryTime;
extern int16_t RegistRetryState;  // 0 idle or open, 1 re-opening, 2 given up
extern int16_t ExitChoice;        // 1 end the program, 2 back to the login window, 0 none
extern uint32_t PrizeRevealTime;
extern int16_t PrizeDigitCount;
extern int16_t PrizeStep;
extern uint32_t PrizeStepTime;
// Every loop variable above back to 0, ExitRequested and EngineRunning off, no prize-pool figure
// shown yet (tests).
void ResetLoopState();

// Runs login-window passes and hall frames until a pass begins with ExitRequested set.
void GameLoop();
// One hall frame (25 ms at least) and one login-window pass.
void HallFrame();
void LoginWindowPass();
// With no window message pending, a login-window pass sleeps until one comes or the hall
// connection has input (window timers end the wait too); the wait is the window layer's unless
// a test sets its own (null: the window layer's again). It lasts at most one frame while the
// connection is on its way (connecting, bytes not yet sent), the registration window keeps its
// connection up or a connection attempt of the registration is pending; otherwise, at rest, up
// to kLoginRestWaitMs and never past the registration connection's keep-alive.
constexpr uint32_t kLoginPassWaitMs = 25;
constexpr uint32_t kLoginRestWaitMs = 250;
// The wait of a login-window pass as above.
uint32_t LoginPassWaitMs();
// The wait of a modal box's loop (the tip box over the login or the registration window): as a
// login-window pass's, but never cut to the keep-alive, which nobody sends while the box stands.
uint32_t ModalWaitMs();
// The message-processing step of a login-window pass and a modal box's loop: with no window
// message pending, a wait of up to `waitMs` for one or for the hall connection's input (the
// SetInputWait one where a test set it); then every pending message and the hall connection's
// events.
void ProcessMessages(uint32_t waitMs);
// How long a hall frame at rest may sleep: at most `periodMs` from its start and `dutyInMs`
// from now, and only while the hall connection is `settled` (nothing being connected or sent; a
// connection that ended, closed by the server or reset, that no session watches and nothing
// re-opens). The one-second slot is due at its period; while the hall window is minimised
// (behind a running game) or not yet shown (the login window in front, the login under way or
// come to nothing) nothing it draws is seen, and unless the 100 ms slot or the login has work
// that steps on its own (a lost connection, a reconnection, the login tries, the lucky draw, the
// download question) the frame sleeps until the one-second slot or the keep-alive, or until
// input, a message or a datagram comes.
struct HallRest {
    int32_t dutyInMs = 0, periodMs = 0;
    bool settled = true;
};
HallRest HallFrameRest();
void SetInputWait(std::function<void(uint32_t timeoutMs, const std::vector<int>& fds)> wait);
// Handles at most one pending window message, then the hall connection's socket events.
void PeekMsg();
// Returns once 25 ms of engine time have passed since `frameStart`.
void LimitFPS(int32_t frameStart);
// The engine clock in whole milliseconds (halves to even).
int32_t EngineTimeMs();
void OneSecondsTimer();
void HundredMillisecondTimer();

}  // namespace Mod_EngineOper
