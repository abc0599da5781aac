// The table window's opening state: the permanent windows shown, the round panels and dialogs
// hidden, the bet box and the counters reset, the bottom-card notice panel added once, the table
// map loaded and the camera fixed. Its closing at the end: every window hidden, the connection
// closed and the table emptied.
#include <functional>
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
    // Every statement under the trap: one failing window or control never keeps the others from
    // their opening state.
    auto step = [](const std::function<void()>& statement) {
        platform::sys::Trap(kGameFormProc, kGameFormModule, statement);
    };
    auto main = [&n]() -> Mod_Form::FormRecord& { return Mod_Form::Forms(n.Main); };
    step([&] { main().DxForm().SetVisible(toolkit::kTrue); });
    step([&] { main().Buttons(9).SetEnabled(toolkit::kTrue); });
    step([&] { main().Buttons(9).SetState(0); });
    step([&] { main().Labels(11).Setcaption(u"\u6295\u6ce8\u91d1\u989d:"); });  // 投注金额:
    step([&] { main().Labels(12).Setcaption(u""); });
    step([&] { main().TextBoxes(1).Settext(GameFormBetText(main())); });
    for (int32_t i = 1; i <= 10; ++i) {
        step([&] { main().Animations(i).SetVisible(toolkit::kFalse); });
        step([&] { main().Pictures(i).SetVisible(toolkit::kFalse); });
    }
    for (int16_t form : {n.jadeButton, n.PlayTip, n.ChatSort, n.ShowMessageCtrl, n.GameInfo})
        step([form] { Mod_Form::Forms(form).DxForm().SetVisible(toolkit::kTrue); });

    auto info = [&n]() -> Mod_Form::FormRecord& { return Mod_Form::Forms(n.GameInfo); };
    // The panel announcing the round's bottom-card task; a second opening adds none.
    bool noLouver = false;
    step([&] { noLouver = info().Louvers.UBound() == 0; });
    if (noLouver) {
        step([&] {
            Mod_Form::AddLouver(n.GameInfo, 480, 310, 120, 30, toolkit::kFalse, 0xFFEE7A08u, u"\u96c5\u9ed1", 20,
                                toolkit::kFalse, toolkit::kFalse, 0);  // 雅黑
        });
        step([&] { info().Louvers(1).SetFontName(u"\u96c5\u9ed1"); });
        step([&] { info().Louvers(1).Fade(200, 1000, 1500); });
    }
    step([&] { info().Labels(11).Setcaption(u"0/3"); });
    step([&] { info().Labels(13).Setcaption(u"0/3"); });
    step([&] { info().Labels(15).Setcaption(u"0/1"); });

    // Windows built on first use are hidden only when they exist.
    struct Closed {
        int16_t form;
        bool lazy;
    };
    for (const Closed& c : {Closed{n.BottomCards, true}, Closed{n.LastRound, true}, Closed{n.ExitQuery, true},
                            Closed{n.Call, false}, Closed{n.History, true}, Closed{n.Sort, true}, Closed{n.MidBreak, false},
                            Closed{n.Operate, false}, Closed{n.Trusteeship, false}, Closed{n.Setting, true},
                            Closed{n.SortPrize, false}, Closed{n.Prop, false}, Closed{n.LittleChat, true},
                            Closed{n.SmokeShop, true}, Closed{n.SortPrizeCtrl, false}, Closed{n.JadeTask, true}}) {
        if (c.lazy && c.form <= 0) continue;
        step([&c] { Mod_Form::Forms(c.form).DxForm().SetVisible(toolkit::kFalse); });
    }
    if (n.JadeTask > 0) step([&n] { Mod_Form::Forms(n.JadeTask).DxForm().SetTag(u""); });

    auto hideSlots = [&step](int16_t form, int32_t last) {
        for (int32_t i = 1; i <= last; ++i) {
            step([form, i] { Mod_Form::Forms(form).Animations(i).SetVisible(toolkit::kFalse); });
            step([form, i] { Mod_Form::Forms(form).Pictures(i).SetVisible(toolkit::kFalse); });
        }
    };
    hideSlots(n.ChatSort, 4);
    hideSlots(n.GameInfo, 12);

    // The table's map and the camera fixed on its middle (x 127, y 84 in 4-pixel units).
    step([] { mod_QuillonEx::ChangeMap(text::FromUtf8(Mod_Game::GameDataPath) + u"UI/tolmar.map", 192, 112); });
    step([] { mod_QuillonEx::SetCameraTrack(8323156, 3); });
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
