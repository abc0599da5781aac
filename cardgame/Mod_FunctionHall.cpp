// What the platform client's datagrams change on the table, in their first versions: the own
// gold, the prize pool and the relayed notices are reported to the dispatch probe until the
// table's panels and the notice window show them.
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

std::vector<PropRecord> PropList(1);
int16_t PropCount = 0;

void RefreshGameInfo(double gold) {
    if (Mod_RecMsg::Probe) Mod_RecMsg::Probe("RefreshGameInfo", {platform::text::CStr(gold)});
}

void ShowPrizePool() {
    if (Mod_RecMsg::Probe) Mod_RecMsg::Probe("ShowPrizePool", {platform::text::CStr(TableRecords::MyTableInfo.PrizePool)});
}

}  // namespace Mod_Function

namespace Mod_RecMsg {

void HallTalkServerMsg(const Fields& msg) {
    if (Probe) Probe("HallTalkServerMsg", msg);
}

}  // namespace Mod_RecMsg
