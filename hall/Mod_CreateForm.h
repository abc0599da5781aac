// The hall's window creators: the four frame strips round the main window (built hidden and
// fixed with the hall's windows) and the windows built the first time they are needed, each from
// its element of the UI description into its window number.
#pragma once

namespace Mod_CreateForm {

void create_BianKuangLeft();
void create_BianKuangTop();
void create_BianKuangRight();
void create_BianKuangBottom();

void Create_RoomReclaim();
void Create_LoadDownShow();
void Create_loadDownQuery();
void Create_LastGameQuery();
void create_RoseContribute();
// The rose donation window's rule text.
extern const char16_t kRoseRules[];

}  // namespace Mod_CreateForm
