// The login reply (1,1): a refusal is reported in the game message window; a login puts the
// session and the table into their starting state, announces the game's local port to the
// platform client and, by room type, asks for the coins to carry (gold room) or schedules the
// ready request (points room, arena). The reconnect reply, the seat messages and the table
// reset come with the reconnect and the seats.
#include <algorithm>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "hall/common/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/window/Window.h"

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;
constexpr char kLoginModule[] = "Mod_RecMsg";
constexpr char kLoginProc[] = "GameLogin";

void Step(const std::function<void()>& statement) { platform::sys::Trap(kLoginProc, kLoginModule, statement); }

// The login result: the first field as a byte; -1 when it is not one.
int LoginCode(const Fields& msg) {
    if (msg.empty() || msg[0].empty() || msg[0].size() > 3) return -1;
    int v = 0;
    for (char16_t ch : msg[0]) {
        if (ch < u'0' || ch > u'9') return -1;
        v = v * 10 + (ch - u'0');
    }
    return v <= 255 ? v : -1;
}

std::u16string RefusalText(int code) {
    switch (code) {
    case 2: return u"\u8be5\u623f\u95f4\u4eba\u6570\u5df2\u6ee1\u65e0\u6cd5\u8fdb\u5165\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5\uff01";
    case 3: return u"\u8d26\u53f7\u6216\u5bc6\u7801\u9a8c\u8bc1\u5931\u8d25\uff01";
    case 4:
        return u"\u60a8\u7684\u91d1\u5e01\u4e0d\u591f\u672c\u623f\u95f4\u95e8\u69db\uff0c\u8bf7\u53bb\u79ef\u5206\u623f\u8d5a\u53d6"
               u"\u91d1\u5e01\u6216\u5145\u503c\u91d1\u5e01\uff01";
    case 5: return u"\u8bf7\u6c42\u8fdb\u5165\u7684\u623f\u95f4\u4e0d\u5b58\u5728\uff01";
    case 6: return u"\u5df2\u7ecf\u5728\u6e38\u620f\u4e2d\uff01";
    default: return u"\u767b\u9646\u5931\u8d25\uff01";  // 1 and any other code
    }
}

// The bet of ChipCount cigarettes again, when the own stock (label 9 of the main bar) pays it.
void BetAgain(bool needUserId) {
    const int16_t main = Mod_CreateForm::FormNames.Main;
    const int32_t userId = TableRecords::MyTableInfo.Players[0].UserId;
    if (main <= 0 || Mod_Game::ChipCount <= 0 || (needUserId && userId <= 0)) return;
    auto& form = Mod_Form::Forms(main);
    if (!form.Labels.Holds(9) || text::Val(form.Labels(9).caption()) < Mod_Game::ChipCount) return;
    if (form.Buttons.Holds(9)) {
        form.Buttons(9).SetEnabled(toolkit::kFalse);
        form.Buttons(9).SetState(1);
    }
    SendMsg().SendUseGoodsNum(userId, 1, static_cast<int16_t>(std::min<int32_t>(Mod_Game::ChipCount, INT16_MAX)));
}

void CarryQuestion() {
    TableInfo& t = TableRecords::MyTableInfo;
    const double carry = t.Gold > t.RoomDbc ? t.RoomDbc : t.Gold;
    Mod_Game::CarryMoney = carry;
    const int16_t form = Mod_CreateForm::FormNames.EnterFillMoney;
    if (form > 0) {
        auto& f = Mod_Form::Forms(form);
        f.DxForm().SetVisible(toolkit::kTrue);
        if (f.TextBoxes.Holds(1)) f.TextBoxes(1).Settext(text::CStr(carry));
        if (f.Labels.Holds(4)) f.Labels(4).Setcaption(text::CStr(t.Gold));
        if (f.Labels.Holds(6)) f.Labels(6).Setcaption(u"60");
    }
    Mod_Game::IsCarryCountdown = true;
    Mod_Game::CarryCountdown = 0;
}

void Title() {
    const int16_t top = Mod_CreateForm::FormNames.BianKuangTop;
    if (top <= 0) return;
    TableInfo& t = TableRecords::MyTableInfo;
    t.RelationIndex = Mod_Room::GetRoomIndexByRelationId(t.RelationId);
    std::u16string caption = u"-";
    if (t.RelationIndex >= 1 && static_cast<size_t>(t.RelationIndex) < Mod_Room::roominfo.size()) {
        const auto& room = Mod_Room::roominfo[static_cast<size_t>(t.RelationIndex)];
        caption = room.ParentName + u"-" + room.na;
    }
    auto& form = Mod_Form::Forms(top);
    if (form.Labels.Holds(1)) form.Labels(1).Setcaption(caption);
    if (frmMain::Exists()) platform::window::SetWindowText(frmMain::Handle(), caption);
}

void ClearSeats() {
    for (PlayerInfo& p : TableRecords::MyTableInfo.Players) {
        p.LeaveState = 0;
        p.OutCards = {};
        p.OutCount = 0;
        p.LastOutCards = {};
        p.LastOutCount = 0;
        p.PrizeKind = -1;
        p.PrizeValue = 0;
        p.GotPrize = 0;
        p.AlarmOn = 0;
    }
}

}  // namespace

void GameLogin(const Fields& msg) {
    if (Probe) Probe("GameLogin", msg);
    const int code = LoginCode(msg);
    if (code != 0 && code != 7) {
        Step([&] { Mod_Function::ShowGameMsg(RefusalText(code)); });
        Step([] { Mod_Function::SetGameMsgTag(u"\u767b\u9646\u5931\u8d25"); });  // 登陆失败
        Mod_Game::KeepAliveCurrTime = 0;
        Mod_Game::CheckConnect = false;
        Mod_Game::IsReconnecting = false;
        return;
    }
    const uint32_t now = platform::sys::timeGetTime();
    Mod_Game::KeepAliveCurrTime = now;
    Mod_Game::CheckConnect = true;
    Mod_Game::IsInGame = false;
    const auto& names = Mod_CreateForm::FormNames;
    for (int16_t form : {names.FlapLouvers, names.SessionList, names.JadeTask})
        if (form > 0) Step([form] { Mod_Form::Forms(form).DxForm().SetTag(u""); });
    Mod_Game::GetNewTokenTime = 0;
    Mod_Game::NewTokenTime = 0;
    Mod_Game::ReadyDelayTime = 0;
    Step(Mod_Function::SendLoginHall);
    Mod_Game::SortitionRounds = 10;
    if (Mod_Game::ReLoginCount > 0) {
        Step(ResetTable);
        if (!Mod_Game::IsJumpLogin) Step([] { BetAgain(true); });
    } else {
        Step(Mod_Function::ShowGameForm);
        Step(Mod_Function::ClearHistory);
    }
    Mod_Game::ReLoginCount = 0;
    switch (TableRecords::MyTableInfo.RoomType) {
    case 1:
        if (code != 7) Step(CarryQuestion);
        break;
    case 2:
    case 3:
        if (code != 7) Mod_Game::ReadyDelayTime = now;
        Mod_Game::CarryMoney = 0;
        Mod_Game::IsCarryCountdown = false;
        Mod_Game::CarryCountdown = 0;
        break;
    default: break;
    }
    Step(Title);
    TableRecords::MyTableInfo.TableState = 0;
    TableRecords::MyTableInfo.TurnSeat = -1;
    Step(ClearSeats);
    // The background music.
    Step([] { Mod_Function::PlaySoundNew(0, 3, u"\u80cc\u666f", 0, -1, 0, 0, 0, 0, 1); });  // 背景
    if (Mod_Game::IsJumpLogin) Step([] { BetAgain(false); });
    Mod_Game::IsJumpLogin = false;
}

}  // namespace Mod_RecMsg
