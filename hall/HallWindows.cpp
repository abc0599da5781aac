/*
 * Defines the shared window numbers and input state, and puts them back to their start values in
 * one step. Whatever is added here needs a line in `ResetHallWindows` too, or it keeps its old
 * value across a reset.
 */
#include "hall/HallWindows.h"

namespace Mod_EngineOper {

int16_t ExitQueryForm = 0, RoomShopForm = 0, RoomPropForm = 0, RoomCheckForm = 0, MessageListForm = 0,
        MessageDetailForm = 0;
int16_t BianKuangLeftForm = 0, BianKuangTopForm = 0, BianKuangRightForm = 0, BianKuangBottomForm = 0;
int16_t RoomReclaimForm = 0, LoadDownShowForm = 0, LastGameQueryForm = 0, RoseContributeForm = 0;

int32_t MouseX = 0, MouseY = 0;
int16_t MouseButton = 0;
int16_t MouseShift = 0;
bool MouseIsDown = false;
bool MouseClicked = false;
bool MouseDblClicked = false;
std::u16string SelectedControlKey;
int16_t FocusFormIndex = 0, FocusTextBoxIndex = 0;
int16_t ActiveForm = 0;
int16_t PressForm = -1;

// Clears only the numbers and flags; no window is closed or unloaded here.
void ResetHallWindows() {
    // These three are declared in `Mod_EngineOper.h` but reset here, so that no hall window number
    // outlasts the others.
    RoomForm = RoomMsgForm = loadDownQueryForm = 0;
    ExitQueryForm = RoomShopForm = RoomPropForm = RoomCheckForm = MessageListForm = MessageDetailForm = 0;
    BianKuangLeftForm = BianKuangTopForm = BianKuangRightForm = BianKuangBottomForm = 0;
    RoomReclaimForm = LoadDownShowForm = LastGameQueryForm = RoseContributeForm = 0;
    MouseX = MouseY = 0;
    MouseButton = MouseShift = 0;
    MouseIsDown = MouseClicked = MouseDblClicked = false;
    SelectedControlKey.clear();
    FocusFormIndex = FocusTextBoxIndex = 0;
    ActiveForm = 0;
    PressForm = -1;
}

}  // namespace Mod_EngineOper
