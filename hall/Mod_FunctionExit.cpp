// The exit prompt, the Esc key of the hall and the resets of leaving the hall.
#include "hall/Mod_FunctionExit.h"

#include "hall/EventServices.h"
#include "hall/GameLink.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/LoginStageWindows.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/Mod_RoomMsg.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/logins/RememberedLogins.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;

// The exit kind travels as the prompt's tag: ShowExitQuery stores it there, and
// ExitQuery_ButtonClick leaves the hall only when it finds it again.
constexpr char16_t kExitRoom[] = u"ExitRoom";

// The resets of the exit run as separate steps, so an error trapped in one does not keep the next
// from running.
void ExitStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Function", f); }

std::u16string ExitNumber(int64_t v) { return platform::text::FromUtf8(std::to_string(v)); }

// Window number 0 and numbers past FormCount stand for a window not built, so this test comes
// before the use of Forms.
bool ExitBuilt(int16_t w) { return w > 0 && w <= Mod_Form::FormCount(); }
bool ExitShown(int16_t w) { return ExitBuilt(w) && Mod_Form::Forms(w).DxForm().Visible() != 0; }

void ExitHide(const char* proc, int16_t w) {
    ExitStep(proc, [w] {
        if (ExitBuilt(w)) Mod_Form::Forms(w).DxForm().SetVisible(tk::kFalse);
    });
}

}  // namespace

void ShowExitQuery(const std::u16string& flag) {
    Mod_Game::LogTrace(u"ShowExitQuery", u"  ExitFlag=  " + flag);
    if (flag == kExitRoom && Mod_Room::RoomExiting) return;
    if (flag != kExitRoom) return;
    const int16_t w = eo::ExitQueryForm;
    if (!ExitBuilt(w)) return;
    ExitStep("ShowExitQuery", [w, &flag] {
        Mod_Form::FormRecord& prompt = Mod_Form::Forms(w);
        if (prompt.DxForm().Visible()) return;
        prompt.DxForm().SetVisible(tk::kTrue);
        prompt.DxForm().SetTag(flag);
        // The forms pass raises the window this key names; for window 7 the key is "Form7".
        eo::SelectedControlKey = u"Form" + ExitNumber(w);
        if (prompt.Labels.UBound() >= 2) prompt.Labels(2).Setcaption(u"\u662f\u5426\u9000\u51fa\u5927\u5385\uff1f");  // 是否退出大厅？
        prompt.DxForm().Setcanmove(tk::kFalse);
    });
}

// The tag is read for buttons 1 and 3 of the prompt only. Any other button leaves it empty and
// falls through to the hiding at the end.
void ExitQuery_ButtonClick(int16_t window, int16_t button) {
    const char* proc = "ExitQuery_ButtonClick";
    Mod_Game::LogTrace(u"ExitQuery_ButtonClick  bindex=  " + ExitNumber(button), u"\u65e0");  // 无
    if (window <= 0) return;
    std::u16string tag;
    if (window == eo::ExitQueryForm && (button == 1 || button == 3))
        ExitStep(proc, [&] { tag = Mod_Form::Forms(window).DxForm().Tag(); });
    if (tag == kExitRoom) {
        Mod_Room::KeepAliveCurrTime = 0;
        Mod_Room::HallOnline = false;
        Mod_Room::HallReconnecting = false;
        // The game is told first, since its program name is part of the record that ClearMyInfo
        // empties.
        ExitStep(proc, [] {
            if (!myinfo.gameExe.empty()) TellGameExit(myinfo.gameExe, 1, u"");
        });
        // 1 stands for ending the program, 2 for going back to the login window.
        eo::ExitChoice = button == 1 ? 1 : 2;
        if (button == 3) ExitStep(proc, [] { GetUserinfo(); });
        // The exit begins before the record is emptied: (10,2) carries the user's token, and
        // a download stopped below starts no queued one while the hall is being left.
        const std::u16string token = myinfo.token;
        ExitStep(proc, [&] { Mod_Room::ExitRoom(token); });
        HideForm();
        ClearMyInfo();
    }
    // On the way out HideForm has already hidden the prompt but left its tag; for the other
    // buttons both are done here.
    ExitStep(proc, [window] {
        Mod_Form::Forms(window).DxForm().SetVisible(tk::kFalse);
        Mod_Form::Forms(window).DxForm().SetTag(u"");
    });
}

// One press goes through all five windows in this order. Each is tested when its turn comes, so a
// window hidden by an earlier button is skipped.
void EscEvent() {
    const char* proc = "EscEvent";
    Mod_Game::LogTrace(u"EscEvent", u"\u65e0");  // 无
    bool handled = false;
    auto close = [&](int16_t w, const std::function<void()>& press) {
        if (!ExitShown(w)) return;
        ExitStep(proc, press);
        handled = true;
    };
    // Button 2 carries no exit choice, so the prompt just closes.
    close(eo::ExitQueryForm, [] { ExitQuery_ButtonClick(eo::ExitQueryForm, 2); });
    close(eo::RoomCheckForm, [] { Mod_Room::RoomCheck_ButtonClick(2); });
    close(eo::RoomPropForm, [] { EventHooks().RoomProp_ButtonClick(1); });
    close(eo::RoomShopForm, [] { EventHooks().RoomShop_ButtonClick(39); });
    close(eo::RoomMsgForm, [] { Mod_Room::RoomMsg_ButtonClick(1); });
    // Closing something uses up the key press. The prompt opens only on a press that found none of
    // the five shown, and only in client state 2.
    if (handled || Mod_Room::RoomExiting) return;
    if (Mod_Room::ClientState == 2) ShowExitQuery(kExitRoom);
}

void HideForm() {
    const char* proc = "HideForm";
    ExitStep(proc, [] {
        if (ExitBuilt(eo::RoomForm)) Mod_Form::Forms(eo::RoomForm).Pictures(3).SetGoods_ID(0);
    });
    ExitStep(proc, [] {
        if (ExitBuilt(eo::RoomShopForm)) Mod_Form::Forms(eo::RoomShopForm).Buttons(1).SetState(8);
    });
    // The hall window goes too ("every hall window"): the next login's hall shows it again.
    for (int16_t w : {eo::RoomForm, eo::ExitQueryForm, eo::RoomShopForm, eo::RoomPropForm}) ExitHide(proc, w);
    // The twelve goods slots are emptied one step each, so trouble with one slot leaves the others
    // to be cleared.
    for (int32_t i = 1; i <= 12; ++i)
        ExitStep(proc, [i] {
            if (!ExitBuilt(eo::RoomPropForm)) return;
            tk::UI_clsPicture& slot = Mod_Form::Forms(eo::RoomPropForm).Pictures(i);
            slot.SetGoods_ID(-1);
            slot.Settooltiptext(u"");
            slot.SetVisible(tk::kFalse);
        });
    for (int16_t w : {eo::RoomCheckForm, eo::RoomMsgForm, eo::MessageListForm, eo::MessageDetailForm}) ExitHide(proc, w);
    if (ExitShown(eo::RoomReclaimForm)) ExitHide(proc, eo::RoomReclaimForm);
    // The download windows live in the download module until they are built.
    if (LoadDownQuery().visible) ExitStep(proc, [] { Services().loadDownQuery_ButtonClick(3); });
    // Button 1 stops the download and then looks for the next queued game, a start that
    // StartNextLoadDown refuses while RoomExiting is set.
    if (LoadDownShow().visible) ExitStep(proc, [] { EventHooks().LoadDownShow_ButtonClick(1); });
}

// Has to come last when the hall is left: the token and the game's program name must have been
// used before ClearUserRecord runs.
void ClearMyInfo() {
    const char* proc = "ClearMyInfo";
    ClearUserRecord();
    ExitStep(proc, [] { LoginWindows().SetRegistTag(u""); });
    Mod_Events::HoverTile = 0;
    Mod_Room::RegistConnected = false;
    Mod_Room::ClearUserGoods();
    Mod_Room::ResetMailbox();
    // The rose window may not have been built. If it was, it is hidden and its amount goes back to
    // 0, so the next user does not meet the old entry.
    if (ExitBuilt(eo::RoseContributeForm))
        ExitStep(proc, [] {
            Mod_Form::FormRecord& rose = Mod_Form::Forms(eo::RoseContributeForm);
            rose.DxForm().SetTag(u"");
            rose.DxForm().SetVisible(tk::kFalse);
            rose.TextBoxes(1).Settext(u"0");
        });
    // These counters belong to one user; left alone, they would carry over into the next login.
    Mod_Events::RosePetals = 0;
    Mod_Events::RoseLeftToday = 0;
    Mod_Events::RoseGivenToday = 0;
    Mod_Events::RoseTaskProgress = 0;
    Mod_Events::RoseTotalNum = 0;
}

}  // namespace Mod_Function
