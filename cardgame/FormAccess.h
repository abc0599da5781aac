// Windows of the table reached by their FormNames number, which is 0 while the window was never
// built: the window or nothing, and showing or hiding one that may not exist.
#pragma once

#include <cstdint>

#include "client/Mod_Form.h"

namespace FormAccess {

inline Mod_Form::FormRecord* Built(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

inline void SetShown(int16_t form, bool shown) {
    if (auto* f = Built(form)) f->DxForm().SetVisible(shown ? toolkit::kTrue : toolkit::kFalse);
}

inline bool IsShown(int16_t form) {
    auto* f = Built(form);
    return f && f->DxForm().Visible();
}

}  // namespace FormAccess
