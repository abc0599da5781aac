// The hall's UI frame: the toolkit's scene begun, the control pass (which window is active
// this frame, one focused text box, the screen-level controls of entry 0 of `Forms`), the forms
// pass, the shared tooltip on top, the scene ended and the click flags cleared.
#pragma once

#include <cstdint>

namespace toolkit {
class UI_clsInit;
}

namespace Mod_EngineOper {

// The toolkit object whose scene the UI frame begins and ends (null: none is begun), and whose
// device objects follow a lost and a reset device.
void SetUiToolkit(toolkit::UI_clsInit* ui);
toolkit::UI_clsInit* UiToolkit();

void UIRender();
// Arguments by reference: MouseX, MouseY, MouseClicked, MouseIsDown.
void ControlRender(int32_t& x, int32_t& y, bool& clicked, bool& down);
// A release on nothing, or a picture's release result: nothing happens in the platform client.
void SceneMouseUp(int32_t a, int32_t b, int32_t c, int32_t d);

}  // namespace Mod_EngineOper
