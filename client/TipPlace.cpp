/*
 * Lays the tip out with its new text first and positions it afterwards, because the positions are
 * computed from the resulting height and width.
 */
#include "client/TipPlace.h"

namespace TipPlace {

void PlaceTip(toolkit::UI_clsToolTip& tip, const std::u16string& text, float width, float controlLeft, float controlTop,
              float tipLeft, float areaWidth, float areaHeight) {
    tip.Settext(u"");
    tip.Setwidth(width);
    tip.Settext(text);
    tip.SetLeft(tipLeft);
    tip.SetTop(controlTop - tip.height());
    if (tip.Top() < 0) tip.SetTop(0);
    if (tip.Top() + tip.height() > areaHeight) tip.SetTop(controlTop - tip.height());
    // A 200 wide tip at 900 would end at 1100; in a 1024 wide area it moves to controlLeft - 200.
    if (tip.Left() + tip.width() > areaWidth) tip.SetLeft(controlLeft - tip.width());
}

}  // namespace TipPlace
