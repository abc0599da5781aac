// Starting the engine for the platform client: the main window sized to a 1024 x 728 client
// area centred on the screen, the engine started on it with the installation's resources, tags,
// cursor, font and mini map (EngineInit), and the device objects the interface draws with
// (InitD3D). Both run under the error trap of module "Mod_EngineOper".
#pragma once

#include <cstdint>
#include <string>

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
// Set by the frame loop when the program is to end; EngineInit then does nothing. (Nothing sets
// it yet: the frame loop is not part of this build.)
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

}  // namespace Mod_EngineOper
