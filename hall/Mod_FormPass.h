// The forms pass of the platform client: once per UI frame every visible window of `Forms` is
// hit-tested, drawn and its controls re-based, polled and drawn from the bottom of `FormOrder`
// to its top, and the mouse state turned into the events of Mod_Events.
#pragma once

#include <cstdint>

namespace Mod_Form {

// `x`, `y`: MouseX and MouseY, clamped here to the client area.
void FormsRender(int32_t& x, int32_t& y);

}  // namespace Mod_Form
