// The shared tooltip of a client's window placed for a hovered control: laid out again at the
// preset width with the control's text, above the control at `tipLeft`, kept inside the
// design area (below its top, else above the control; left of the control when it would pass
// the right edge), then shown.
#pragma once

#include <string>

#include "toolkit/controls/UI_clsToolTip.h"

namespace TipPlace {

void PlaceTip(toolkit::UI_clsToolTip& tip, const std::u16string& text, float width, float controlLeft, float controlTop,
              float tipLeft, float areaWidth, float areaHeight);

}  // namespace TipPlace
