// Leaving the hall: the exit prompt ("大厅退出提示": button 1 ends the program, button 3 returns
// to the login window, any other button only closes it), the Esc key that closes the shown hall
// windows one by one before it asks, and the two resets of leaving: the hall windows hidden with
// their pending questions answered (`HideForm`), the user record and the per-user lists emptied
// (`ClearMyInfo`). The one-second work slot completes the exit 2000 ms after the press.
#pragma once

#include <cstdint>
#include <string>

namespace Mod_Function {

// Opens the exit prompt for the exit kind `flag`: only "ExitRoom", and not while the hall is
// being left; a prompt already shown is neither moved nor raised.
void ShowExitQuery(const std::u16string& flag);
// A button of the exit prompt `window`: with the prompt's tag "ExitRoom", buttons 1 and 3 leave
// the hall; every button then hides the prompt and empties its tag.
void ExitQuery_ButtonClick(int16_t window, int16_t button);
// Esc without modifiers: closes each shown window of the exit prompt, draw, goods, shop and
// notice windows through its own button; when none was shown, opens the prompt in the hall.
void EscEvent();
// Hides the hall's windows and resets their contents; a download question shown is declined
// and a running download is stopped.
void HideForm();
// Empties the user record (keeping the machine code and the remark number) and the hall's
// per-user lists, counters and tiles.
void ClearMyInfo();

}  // namespace Mod_Function
