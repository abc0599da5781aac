// Where a message window's text label sits: 26 pixels right of the window's left edge, and
// lower the fewer lines it has, so that a short message stays in the middle of the box. The
// hall's and the game's message boxes both place their text this way.
#pragma once

#include <cstdint>

namespace Mod_Form {

struct FormRecord;

// The top offset of a message label over its window by its number of laid-out lines.
int32_t LabelLinesOffset(int32_t lines);
// Places label `label` of the window by the rule above; a label the window lacks is left.
void PlaceMessageLabel(FormRecord& form, int32_t label);

}  // namespace Mod_Form
