// What lies under a point of a client's windows, named by a key: "<window>_<Kind><index>" for a
// control, "Form<window>" for a window's own area, "Menu<n>" for a pop-up menu, "" for nothing;
// and how a key is read back. Both clients name their presses this way; where their rules part
// (grouped lists, pixel-picked buttons) the caller says which it follows.
#pragma once

#include <cstdint>
#include <string>

namespace FormSelect {

struct Rules {
    // Grouped list boxes are named ("_ListBoxEx"), so a press on one is no press on its window.
    bool groupedLists = false;
    // The double-click flag a pixel-picked button is asked with; it is named only on a click (3).
    int16_t pickDblClick = 0;
};

// The key of the first visible control under (x, y), walking the windows from the front-most
// down and, within a window, the control kinds in a fixed order (combo boxes, buttons,
// pictures, labels, list boxes, progress bars, scroll bars, text boxes, list views, [grouped
// lists,] message panels, tree views, animations); edges count. A window without a control
// there answers "Form<n>" when its own hit test takes the point as a held press (`pressedForm`
// becomes n); otherwise the walk goes on below. Nothing: "".
std::u16string TheSelect(float x, float y, int16_t& pressedForm, const Rules& rules);
// "Form<n>" gives window n alone; otherwise each "_" sets window to the number before it and
// the first digit after an "_" gives kind (the text between) and index. An output the key
// does not fill, or whose number does not fit 16 bits, keeps its value.
void GetFormIndex(const std::u16string& key, int16_t& window, int16_t& index, std::u16string& kind);
// "Menu<n>" of the first shown pop-up menu under the point, else "".
std::u16string SelectMenu(float x, float y);
// Whether window `form`'s rectangle (edges included) holds the point.
bool InForm(int16_t form, int32_t x, int32_t y);

}  // namespace FormSelect
