// The update window's procedure for the launcher messages: progress becomes the status text
// and the bar, the launcher's own offers are answered (hall mode), the owner's answers start
// the package download or stop the run, and heartbeats restart the count and are echoed.
// Every other message goes on to the window's previous procedure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/Types.h"

namespace Mod_SubClass {

using platform::window::HWND;

extern int32_t OfferVersion;
extern int32_t PackageSize;
extern uint32_t SpeedTick;
extern int32_t SpeedBytes;
extern float SpeedRate;

void HookWindow(HWND hwnd);
void UnhookWindow(HWND hwnd);
platform::window::LRESULT WindowProc(HWND hwnd, platform::window::UINT msg, platform::window::WPARAM wParam,
                                     platform::window::LPARAM lParam);

// The status text of a download: version, bytes so far, package size and speed.
std::u16string ProgressText(int32_t offerVersion, double bytes, double packageSize, double rate);

}  // namespace Mod_SubClass
