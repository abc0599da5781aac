// The table window's opening state: the permanent windows shown, the round panels and dialogs
// hidden, the bet box and the counters reset, the bottom-card notice panel added once, the table
// map loaded and the camera fixed. Its closing at the end: every window hidden, the connection
// closed and the table emptied.
#include <initializer_list>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

namespace {

namespace text = platform::text;

constexpr char kGameFormProc[] = "ShowGameForm";
constexpr char kGameFormModule[] = "Mod_Function";

// The window's record while it is built (index above 0), else nothing.
Mod_Form::FormRecord* GameFormRecord(int16_t form) {
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

void GameFormVisible(int16_t form, int16_t visible) {
    if (auto* f = GameFormRecord(form)) f->DxForm().SetVisible(visible);
}

void GameFormCaption(Mod_Form::FormRecord& f, int32_t label, std::u16string_view caption) {
    if (f.Labels.Holds(label)) f.Labels(label).Setcaption(caption);
}

// Animation i, then picture i, hidden for i = 1 .. last.
void GameFormHideSlots(Mod_Form::FormRecord& f, int32_t last) {
    for (int32_t i = 1; i <= last; ++i) {
        if (f.Animations.Holds(i)) f.Animations(i).SetVisible(toolkit::kFalse);
        if (f.Pictures.Holds(i)) f.Pictures(i).SetVisible(toolkit::kFalse);
    }
}

// The bet box: ChipCount when it is set and the own cigarette count (label 9) pays it, else 1.
std::u16string GameFormBetText(Mod_Form::FormRecord& main) {
    const int32_t chip = Mod_Game::ChipCount;
    if (chip == 0) return u"1";
    double owned = 0;
    platform::sys::Trap(kGameFormProc, kGameFormModule, [&] {
        if (main.Labels.Holds(9)) owned = text::Val(main.Labels(9).caption());
    });
    return owned >= chip ? text::CStr(int64_t{chip}) : u"1";
}

}  // namespace

void ShowGameForm() {
    Mod_Game::LogTrace(u"ShowGameForm", u"\u65e0");  // 无
    const auto& n = Mod_CreateForm::FormNames;

    if (auto* main = GameFormRecord(n.Main)) {
        main->DxForm().SetVisible(toolkit::kTrue);
        if (main->Buttons.Holds(9)) {
            main->Buttons(9).SetEnabled(toolkit::kTrue);
            main->Buttons(9).SetState(0);
        }
        GameFormCaption(*main, 11, u"\u6295\u6ce8\u91d1\u989d:");  // 投注金额:
        GameFormCaption(*main, 12, u"");
        if (main->TextBoxes.Holds(1)) main->TextBoxes(1).Settext(GameFormBetText(*main));
        GameFormHideSlots(*main, 10);
    }

    for (int16_t form : {n.jadeButton, n.PlayTip, n.ChatSort, n.ShowMessageCtrl, n.GameInfo})
        GameFormVisible(form, toolkit::kTrue);

    if (auto* info = GameFormRecord(n.GameInfo)) {
        // The panel announcing the round's bottom-card task; a second opening adds none.
        if (info->Louvers.UBound() == 0) {
            Mod_Form::AddLouver(n.GameInfo, 480, 310, 120, 30, toolkit::kFalse, 0xFFEE7A08u, u"\u96c5\u9ed1", 20,
                                toolkit::kFalse, toolkit::kFalse, 0);  // 雅黑
            auto& louver = info->Louvers(1);
            louver.SetFontName(u"\u96c5\u9ed1");
            louver.Fade(200, 1000, 1500);
        }
        GameFormCaption(*info, 11, u"0/3");
        GameFormCaption(*info, 13, u"0/3");
        GameFormCaption(*info, 15, u"0/1");
    }

    for (int16_t form : {n.BottomCards, n.LastRound, n.ExitQuery, n.Call, n.History, n.Sort, n.MidBreak, n.Operate,
                         n.Trusteeship, n.Setting, n.SortPrize, n.Prop, n.LittleChat, n.SmokeShop, n.SortPrizeCtrl,
                         n.JadeTask})
        GameFormVisible(form, toolkit::kFalse);
    if (auto* jade = GameFormRecord(n.JadeTask)) jade->DxForm().SetTag(u"");

    if (auto* chat = GameFormRecord(n.ChatSort)) GameFormHideSlots(*chat, 4);
    if (auto* info = GameFormRecord(n.GameInfo)) GameFormHideSlots(*info, 12);

    // The table's map and the camera fixed on its middle (x 127, y 84 in 4-pixel units).
    platform::sys::Trap(kGameFormProc, kGameFormModule, [] {
        mod_QuillonEx::ChangeMap(text::FromUtf8(Mod_Game::GameDataPath) + u"UI/tolmar.map", 192, 112);
    });
    platform::sys::Trap(kGameFormProc, kGameFormModule, [] { mod_QuillonEx::SetCameraTrack(8323156, 3); });
}

namespace {

constexpr char kCloseProc[] = "CloseGameForm";
constexpr char kEndProc[] = "EndGame";
constexpr char kCleanUpProc[] = "GameCleanUp";

// Hides the window when it is built; each under the trap, so that a failing one is logged and
// the next still hidden.
void HideTableForms(std::initializer_list<int16_t> forms) {
    for (int16_t form : forms)
        platform::sys::Trap(kCloseProc, kGameFormModule, [form] { GameFormVisible(form, toolkit::kFalse); });
}

}  // namespace

void CloseGameForm() {
    Mod_Game::LogTrace(u"CloseGameForm", u"\u65e0");  // 无
    const auto& n = Mod_CreateForm::FormNames;
    HideTableForms({n.Main, n.GameInfo, n.Call, n.History, n.Sort});
    // The other two seat panels go with the own one only.
    if (GameFormRecord(n.SelfInfo)) HideTableForms({n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo});
    HideTableForms({n.MidBreak, n.Operate, n.Trusteeship, n.Setting, n.SortPrize, n.PlayTip, n.Result, n.Prop, n.LittleChat,
                    n.SmokeShop, n.ChatSort, n.ShowMessageCtrl});
    platform::sys::Trap(kCloseProc, kGameFormModule, [&n] {
        if (auto* chat = GameFormRecord(n.ChatSort); chat && chat->TextBoxes.Holds(1)) chat->TextBoxes(1).Clear();
    });
    HideTableForms({n.SortPrizeCtrl, n.LastRound, n.ExitQuery, n.GameMsg, n.GameFillMoney, n.TrusteeshipShow,
                    n.EnterFillMoney});
    Mod_Game::IsCarryCountdown = false;
    Mod_Game::CarryCountdown = 0;
    Mod_Game::CarryMoney = 0;
}

void EndGame() {
    Mod_Game::LogTrace(u"EndGame", u"\u65e0");  // 无
    // The connection first: a failing disconnect still lets the table be emptied.
    platform::sys::Trap(kEndProc, kGameFormModule, [] { Mod_Game::Net().Disconnect(); });
    platform::sys::Trap(kEndProc, kGameFormModule, [] { GameCleanUp(); });
}

void GameCleanUp() {
    Mod_Game::LogTrace(u"GameCleanUp", u"\u65e0");  // 无
    platform::sys::Trap(kCleanUpProc, kGameFormModule, [] { TableRecords::ClearMyTableInfo(); });
    platform::sys::Trap(kCleanUpProc, kGameFormModule, [] { ClearPlayerinfo(); });
    platform::sys::Trap(kCleanUpProc, kGameFormModule, [] { ClearLittleCard(); });
    platform::sys::Trap(kCleanUpProc, kGameFormModule,
                        [] { GameExports::Need(GameExports::Exports().Card_ClearDesk, "QL_Card_ClearDesk")(); });
    platform::sys::Trap(kCleanUpProc, kGameFormModule, [] {
        const int16_t form = Mod_CreateForm::FormNames.ChatSort;
        if (auto* chat = GameFormRecord(form); chat && chat->ListBoxes.Holds(1)) chat->ListBoxes(1).Clear();
    });
    TableInfo& t = TableRecords::MyTableInfo;
    t.BreakTimeTotal = 0;
    t.BreakTimeStart = 0;
    t.BreakTimeLeft = 0;
}

}  // namespace Mod_Function
