// The sample installation's game skin and the toolkit start-up shared by the demo's toolkit windows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Device.h"
#include "platform/window/Types.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"

// The skin's name once loaded.
inline constexpr std::u16string_view kDemoSkin = u"game";

// Loads UI/GameSkin.xml and UI/gameskin.png of the installation as the skin kDemoSkin; false when
// either is missing or unreadable.
bool LoadDemoGameSkin(toolkit::UI_clsInit& init, const std::string& installDir);

// Starts the toolkit on the engine's device with the installation's font and loads the game skin.
// Without the skin: says on stderr that there is no `what`, releases the toolkit again, false.
bool StartDemoToolkit(toolkit::UI_clsInit& init, platform::gfx::IDevice* device, platform::window::HWND hwnd,
                      const std::string& installDir, const char* what);

// A window's state released: a toolkit it started is unloaded first, every texture of `state` goes
// while the engine's device still stands, and the toolkit's device is forgotten afterwards.
template <class State>
void ReleaseDemoState(std::unique_ptr<State>& state, toolkit::UI_clsInit& init, bool ownsToolkit) {
    if (ownsToolkit && toolkit::UI().Device) init.Unload();
    state.reset();
    if (ownsToolkit) toolkit::UI().Device = nullptr;
}
