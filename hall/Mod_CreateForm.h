// The hall's window creators for the windows built on demand; here the four frame strips round
// the main window, each built from its element of the UI description into its window number.
#pragma once

namespace Mod_CreateForm {

void create_BianKuangLeft();
void create_BianKuangTop();
void create_BianKuangRight();
void create_BianKuangBottom();

}  // namespace Mod_CreateForm
