// What lies under a point of the hall: the selection key of a press ("<window>_<Kind><index>"
// for a control, "Form<window>" for a window's own area, "Menu<n>" for a pop-up menu, "" for
// nothing), how a key is read back, the modal message box and the bottom window.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

// The window of a modal message box that holds the mouse; 0 none (no hall window registers).
extern int16_t MsgBoxForm;

// The key of the first visible control under (x, y), walking the windows from the top-most
// down and, within a window, the control kinds in a fixed order (combo boxes, buttons,
// pictures, labels, list boxes, progress bars, scroll bars, text boxes, list views, message
// panels, tree views, animations); edges count. A window without a control there answers
// "Form<n>" when its own hit test takes the point as a held press (PressForm becomes n);
// otherwise the walk goes on below. Nothing: "".
std::u16string TheSelect(float x, float y);
// "Form<n>" gives window n alone; otherwise each "_" sets window to the number before it and
// the first digit after an "_" gives kind (the text between) and index. An output the key
// does not fill, or whose number does not fit 16 bits, keeps its value.
void GetFormIndex(const std::u16string& key, int16_t& window, int16_t& index, std::u16string& kind);
// "Menu<n>" of the first shown pop-up menu under the point, else "".
std::u16string SelectMenu(float x, float y);
// True when a modal message box is registered and holds the point (its visibility is the
// caller's business).
bool IsSelectMsgBox(int32_t x, int32_t y);
// True for the hall window, the bottom window under every other.
bool IsFormBottom(int16_t window);

}  // namespace Mod_Function
