// What the platform client's datagrams change on the table, in their first versions: the own
// gold is reported to the dispatch probe until the table's panels show it.
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

void RefreshGameInfo(double gold) {
    if (Mod_RecMsg::Probe) Mod_RecMsg::Probe("RefreshGameInfo", {platform::text::CStr(gold)});
}

}  // namespace Mod_Function
