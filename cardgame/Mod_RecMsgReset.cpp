// The table emptied after a login that follows a lost connection: the server resends the
// running round (or the next seats) onto it.
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"

namespace Mod_RecMsg {

namespace {

// Brings the table's flags, counters, cards and windows back to idle so that a round can be laid
// out on it again. ResetTable clears the flags and the desk first, then the panels, icons and
// seats, and draws the player info and the ranking last. The small helpers pass over a form that
// does not exist and a label it lacks, so the reset can run with only some windows created.
// ResetMultiple clears the doubling counts and is not called directly by ResetTable.
Mod_Form::FormRecord* ResetForm(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

void ResetHide(int16_t form) {
    if (auto* f = ResetForm(form)) f->DxForm().SetVisible(toolkit::kFalse);
}

void ResetCaption(int16_t form, int32_t label) {
    if (auto* f = ResetForm(form); f && f->Labels.Holds(label)) f->Labels(label).Setcaption(u"");
}

}  // namespace

// The turn goes to -1 and not to 0 like the counts, because 0 is a real seat, the player's own.
void ResetMultiple() {
    TableInfo& t = TableRecords::MyTableInfo;
    t.TurnSeat = -1;
    t.DoubleCount = 0;
    t.BombCount = 0;
    t.RocketCount = 0;
    t.TableMultiple = 0;
}

void ResetTable() {
    if (Probe) Probe("ResetTable", {});
    TableInfo& t = TableRecords::MyTableInfo;
    const auto& n = Mod_CreateForm::FormNames;
    TableRecords::HoverCardIndex = -1;
    TableRecords::bMyCardUp = 0;
    Mod_Game::bRestoredAfterLandlord = false;
    RoundRecord::RoundEnded = 0;
    RoundRecord::SeatsRefreshed = 0;

    GameExports::Need(GameExports::Exports().Card_ClearDesk, "QL_Card_ClearDesk")();
    Mod_Function::ClearPlayerinfo();
    Mod_Function::ClearLittleCard();
    if (auto* jade = ResetForm(n.JadeTask)) {
        jade->DxForm().SetTag(u"");
        jade->DxForm().SetVisible(toolkit::kFalse);
    }
    ResetHide(n.BottomCards);
    ResetHide(n.TrusteeshipShow);
    ResetHide(n.Trusteeship);
    ResetCaption(n.GameInfo, 7);

    // The state icons: trusteeship and double in a gold room, trusteeship alone in a points room.
    if (ResetForm(n.SelfInfo) && (t.RoomType == 1 || t.RoomType == 2)) {
        const std::vector<int> slots = t.RoomType == 1 ? std::vector<int>{7, 10} : std::vector<int>{7};
        const int16_t panels[3] = {n.SelfInfo, n.LeftPlayerInfo, n.RightPlayerInfo};
        for (int16_t form : panels)
            if (auto* f = ResetForm(form))
                for (int slot : slots)
                    if (f->Pictures.Holds(slot)) f->Pictures(slot).SetVisible(toolkit::kFalse);
        // A second pass empties the names once the icons of all panels are hidden.
        for (int16_t form : panels)
            if (auto* f = ResetForm(form))
                for (int slot : slots)
                    if (f->Pictures.Holds(slot)) f->Pictures(slot).SetGoods_Name(u"");
        // DecideWin counts a doubling for a landlord whose IsDouble is not 0, so a mark left from
        // the old round could be counted again.
        if (t.RoomType == 1)
            for (int s : {0, 2, 1}) t.Players[static_cast<size_t>(s)].IsDouble = 0;
    }

    EmptySeats();
    // -1 stands for no seat, for the turn as for the lead.
    t.TurnSeat = -1;
    t.LeadSeat = -1;
    ResetCaption(n.GameInfo, 5);
    ResetHide(n.Operate);
    if (auto* own = ResetForm(n.SelfInfo))
        for (int anim : {2, 1})
            if (own->Animations.Holds(anim)) own->Animations(anim).SetVisible(toolkit::kFalse);
    ResetCaption(n.GameInfo, 9);
    t.TableState = TableStateIdle;
    // Drawn after the seats and the table state have been reset, so that the old round's values
    // are not shown again.
    Mod_Function::ShowPlayerInfo(0);
    RefillRanking();
}

}  // namespace Mod_RecMsg
