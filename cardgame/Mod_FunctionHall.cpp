// What the platform client's datagrams change on the table: the own
// gold shows in the carry-in and top-up windows and the own panel (and is reported to the
// dispatch probe).
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "client/Mod_Form.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

void RefreshGameInfo(double gold) {
    if (Mod_RecMsg::Probe) Mod_RecMsg::Probe("RefreshGameInfo", {platform::text::CStr(gold)});
    const auto& n = Mod_CreateForm::FormNames;
    const std::u16string shown = platform::text::CStr(gold);
    auto visible = [](int16_t form) { return form > 0 && Mod_Form::Forms(form).DxForm().Visible(); };
    auto caption = [](int16_t form, int32_t label, const std::u16string& t) {
        if (Mod_Form::Forms(form).Labels.Holds(label)) Mod_Form::Forms(form).Labels(label).Setcaption(t);
    };
    if (visible(n.EnterFillMoney)) caption(n.EnterFillMoney, 4, shown);
    // A cash-out maximum comes from the table's coins, not the gold: only a top-up's follows it.
    if (visible(n.GameFillMoney) && Mod_Form::Forms(n.GameFillMoney).DxForm().Tag() == u"1") caption(n.GameFillMoney, 2, shown);
    const TableInfo& t = TableRecords::MyTableInfo;
    if (t.RoomType == 2) {
        if (n.SelfInfo > 0) caption(n.SelfInfo, 14, platform::text::CStr(t.Gold));
        if (visible(n.MidBreak)) ShowJumpOffer();
    }
    if (visible(n.SmokeShop)) caption(n.SmokeShop, 6, platform::text::CStr(t.Gold));
}

}  // namespace Mod_Function
