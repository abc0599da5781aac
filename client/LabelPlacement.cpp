/*
 * Sets a message label's position from its window's position and its own line count.
 */
#include "client/LabelPlacement.h"

#include "client/Mod_Form.h"

namespace Mod_Form {

int32_t LabelLinesOffset(int32_t lines) {
    static constexpr int32_t kOffsets[] = {55, 45, 35, 43, 34, 32, 28};
    return kOffsets[lines < 0 ? 0 : lines > 6 ? 6 : lines];
}

void PlaceMessageLabel(FormRecord& form, int32_t label) {
    // Holds comes first because Labels(label) would create a missing control, or throw outside the
    // bounds.
    if (!form.Labels.Holds(label)) return;
    auto& l = form.Labels(label);
    l.SetLeft(static_cast<float>(form.DxForm().Left() + 26));
    l.SetTop(static_cast<float>(form.DxForm().Top() + LabelLinesOffset(l.iLineNum())));
}

}  // namespace Mod_Form
