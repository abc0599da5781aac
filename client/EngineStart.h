// The engine start both clients make on their main window: the window sized to a 1024 x 728
// client area centred on the screen, the engine started on it, the resources, tags, cursor,
// font and mini map registered, the mouse scale taken, the window maximised on a small screen
// and the game marked started. Each step runs under the caller's error trap.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/Types.h"

namespace EngineStart {

struct Folders {
    std::u16string data;      // the resource folder, with its trailing separator
    std::u16string music;     // the music folder, with its trailing separator
    std::u16string fontFile;  // the engine's text font (category 12)
    std::u16string logFolder; // the run's log folder, without a trailing separator
};

struct Result {
    bool started = false;     // the engine gave a device
    float scaleX = 0, scaleY = 0;
    int32_t clientWidth = 0, clientHeight = 0;
};

Result Start(platform::window::HWND mainWindow, const Folders& folders, const char* procedure, const char* module);

}  // namespace EngineStart
