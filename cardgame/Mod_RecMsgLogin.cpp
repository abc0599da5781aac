// The login reply (1,1): a refusal is reported in the game message window; a login puts the
// session and the table into their starting state, announces the game's local port to the
// platform client and, by room type, asks for the coins to carry (gold room) or schedules the
// ready request (points room, arena). A refused reconnect login (GameRecon) tries once more
// with a newer token from the platform client, waits for one, or gives up.
#include <algorithm>
#include <cmath>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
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

// The carried-coins rules under the question, with the proposed amount in it.
std::u16string CarryRulesText(const std::u16string& amount) {
    return u"<title font=\u96c5\u9ed1;size=10;color=(255,255,255,0);id=1></title><body font=\u96c5\u9ed1;size=9;color= "
           u"(255,255,255,255)>1.\u60a8\u643a\u5e26\u7684\u91d1\u5e01\u6570\u53ea\u80fd\u5728<color=(255,0,255,0)>" +
           amount +
           u"</color> \u81f3\u53ef\u643a\u5e26\u91d1\u5e01\u6570\u4e4b\u95f4\uff1b <en><en>2.\u60a8\u5e26\u8fdb\u672c"
           u"\u573a\u7684\u91d1\u5e01\u53ea\u80fd\u5728\u573a\u5185\u4f7f\u7528\uff1b</body>";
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
        if (f.CmdFormats.Holds(1)) f.CmdFormats(1).ShowMess(CarryRulesText(text::CStr(carry)), u"1");
        if (f.Labels.Holds(6)) f.Labels(6).Setcaption(u"60");
    }
    Mod_Game::IsCarryCountdown = true;
    Mod_Game::CarryCountdown = 0;
}

// The first frame's width or height as whole pixels (1 .. 4096).
int32_t FrameSide(const std::vector<float>& sides) {
    const float v = sides.empty() ? 1.0f : sides[0];
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, 1.0f, 4096.0f)) : 1;
}

// Picture 5 of the chat and ranking area: the ranking picture (points room) or nothing (arena).
void RankingPicture(bool shown) {
    const int16_t area = Mod_CreateForm::FormNames.ChatSort;
    if (area <= 0) return;
    auto& pictures = Mod_Form::Forms(area).Pictures;
    if (pictures.UBound() < 5) return;
    auto& pic = pictures(5);
    if (shown) {
        const mod_QuillonEx::EnginePictureSet set = mod_QuillonEx::GetPictureTextures(7, 188);
        if (!set.Textures.empty())
            pic.LoadFromTexture(set.Textures[0], FrameSide(set.Width), FrameSide(set.Height), 0, 0);
        pic.SetVisible(toolkit::kTrue);
        pic.Setcanmove(toolkit::kFalse);
        const int16_t reward = Mod_CreateForm::FormNames.SortReward;
        if (reward > 0) Mod_Form::Forms(reward).DxForm().SetVisible(toolkit::kFalse);
    } else {
        pic.LoadFromTexture(nullptr, 1, 1, 0, 0);
        pic.SetVisible(toolkit::kFalse);
    }
}

// The round record starts empty at every login: its flags, its files and its counter.
void ClearRoundRecord() {
    RoundRecord::ReportMade = RoundRecord::RoundEnded = RoundRecord::SeatsRefreshed = 0;
    Step(Mod_Function::CleanUpFuPan);
    RoundRecord::RecordUploaded = 0;
    const int16_t query = Mod_CreateForm::FormNames.ImpeachQuery;
    if (query > 0 && Mod_Form::Forms(query).DxForm().Visible())
        Step([query] { Mod_Function::ImpeachQuery_ButtonClick(query, 2); });
    RoundRecord::RecordCount = 0;
}

void Title() {
    const int16_t top = Mod_CreateForm::FormNames.BianKuangTop;
    if (top <= 0) return;
    TableInfo& t = TableRecords::MyTableInfo;
    t.RelationIndex = Mod_Room::GetRoomIndexByRelationId(t.RelationId);
    std::u16string caption = u"-";
    if (t.RelationIndex >= 1 && static_cast<size_t>(t.RelationIndex) < Mod_Room::roominfo.size()) {
        const auto& room = Mod_Room::roominfo[static_cast<size_t>(t.RelationIndex)];
        // A top-level room (a quick start entered at once) has no category to name before it.
        caption = room.ParentName.empty() ? room.na : room.ParentName + u"-" + room.na;
    }
    auto& form = Mod_Form::Forms(top);
    if (form.Labels.Holds(1)) form.Labels(1).Setcaption(caption);
    if (frmMain::Exists()) platform::window::SetWindowText(frmMain::Handle(), caption);
}

// The seats after a login: no icons, no plays, no prize, no pending alarm, no turn timer.
void ClearSeats() {
    for (int32_t seat = 0; seat < kSeatCount; ++seat) {
        PlayerInfo& p = TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)];
        p.LeaveState = 0;
        Step([seat] { Mod_Function::SetTrusteeship(seat, 0); });
        Step([seat] { Mod_Function::SetPlayerState(seat, 0); });
        Step([seat] { Mod_Function::SetPlayerSmoke(seat, 0); });
        Step([seat] { Mod_Function::SetPlayerAlarm(seat, 0); });
        TableRecords::ClearSeatPlays(p);
        p.VoiceNo = 0;
        p.AlarmOn = 0;
        Step([seat] { Mod_Function::CloseStepTimer(seat); });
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
        Step([] { Mod_Function::AddMsgToShowMessage(0, u"\u91cd\u8fde\u6210\u529f\uff01", 3, 0); });  // 重连成功！
        if (!Mod_Game::IsJumpLogin) Step([] { BetAgain(true); });
    } else {
        Step(Mod_Function::ShowGameForm);
        Step(Mod_Function::ClearHistory);
    }
    Mod_Game::ReLoginCount = 0;
    ClearRoundRecord();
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
        Step([] { RankingPicture(TableRecords::MyTableInfo.RoomType == 2); });
        break;
    default: break;
    }
    Step(Title);
    TableRecords::MyTableInfo.TableState = 0;
    TableRecords::MyTableInfo.TurnSeat = -1;
    Step(ClearSeats);
    Step([] { Mod_Function::ShowSmokePrize(0, 0); });
    // The background music.
    Step([] { Mod_Function::PlaySoundNew(0, 3, u"\u80cc\u666f", 0, -1, 0, 0, 0, 0, 1); });  // 背景
    if (Mod_Game::IsJumpLogin) Step([] { BetAgain(false); });
    Mod_Game::IsJumpLogin = false;
}

void GameRecon(const Fields& msg) {
    if (Probe) Probe("GameRecon", msg);
    const char* proc = "GameRecon";
    auto step = [proc](const std::function<void()>& statement) { platform::sys::Trap(proc, kLoginModule, statement); };
    int code = LoginCode(msg);
    RoundRecord::RoundEnded = RoundRecord::SeatsRefreshed = 0;
    RoundRecord::ReportEnabled = 0;  // the server sends its report switch again
    if (code == 7) code = 0;  // the place at the table is still held
    TableInfo& t = TableRecords::MyTableInfo;
    if (code == 0) {
        // The round record goes up when the round was reported and it was not yet sent; any
        // other record is deleted.
        if (RoundRecord::ReportMade == 1 && RoundRecord::RecordUploaded == 0)
            step(Mod_Function::WriteFuPan);
        else
            step(Mod_Function::CleanUpFuPan);
        RoundRecord::ReportMade = 0;
        Mod_Game::KeepAliveCurrTime = platform::sys::timeGetTime();
        Mod_Game::CheckConnect = true;
        Mod_Game::IsInGame = false;
        const auto& names = Mod_CreateForm::FormNames;
        for (int16_t form : {names.FlapLouvers, names.SessionList, names.JadeTask})
            if (form > 0) step([form] { Mod_Form::Forms(form).DxForm().SetTag(u""); });
        Mod_Game::GetNewTokenTime = 0;
        Mod_Game::NewTokenTime = 0;
        Mod_Game::ReLoginCount = 0;
        step(ResetTable);
        t.TableState = 0;
        t.TurnSeat = -1;
        for (int32_t seat = 0; seat < kSeatCount; ++seat) {
            PlayerInfo& p = t.Players[static_cast<size_t>(seat)];
            p.LeaveState = 0;
            step([seat] { Mod_Function::SetTrusteeship(seat, 0); });
            step([seat] { Mod_Function::SetPlayerState(seat, 0); });
            step([seat] { Mod_Function::SetPlayerSmoke(seat, 0); });
            step([seat] { Mod_Function::SetPlayerAlarm(seat, 0); });
            p.PromptCards = {};
            p.PromptCount = -1;
            p.LastOutCards = {};
            p.LastOutCount = -1;
            p.VoiceNo = 0;
            p.AlarmOn = 0;
            step([seat] { Mod_Function::CloseStepTimer(seat); });
        }
        step([] { Mod_Function::AddMsgToShowMessage(0, u"\u91cd\u8fde\u6210\u529f\uff01\uff01", 3, 0); });  // 重连成功！！
        step([] { BetAgain(true); });
        return;
    }
    bool giveUp = Mod_Game::ReLoginCount >= 2;  // the retry with a newer token was refused too
    if (!giveUp) {
        const std::u16string fresh = text::Trim(t.NewToken);
        if (!fresh.empty() && fresh != t.Token) {
            // Once more with the platform client's newer token: the connection watch reconnects.
            t.Token = t.NewToken;
            t.NewToken.clear();
            Mod_Game::Net().Disconnect();
            Mod_Game::CheckConnect = true;
            Mod_Game::LogDebug(u"\u91cd\u8fde\u767b\u5f55\u5931\u8d25\u4e86 \u518d\u767b\u5f55\u4e00\u6b21 token=***");
            return;
        }
        if (Mod_Game::NewTokenTime != 0) {
            giveUp = true;  // a newer token came and was used already
        } else {
            // The refused connection is closed here: a token that arrives later finds the socket
            // down and starts the second reconnect login.
            Mod_Game::Net().Disconnect();
            Mod_Game::GetNewTokenTime = platform::sys::timeGetTime();
            // 等待大厅的心口令：GetNewTokenTime=
            Mod_Game::LogDebug(u"\u7b49\u5f85\u5927\u5385\u7684\u5fc3\u53e3\u4ee4\uff1aGetNewTokenTime=" +
                               text::CStr(int64_t{Mod_Game::GetNewTokenTime}));
            return;
        }
    }
    step([code] { Mod_Function::ShowGameMsg(u"\u91cd\u8fde " + RefusalText(code)); });
    step([] { Mod_Function::SetGameMsgTag(u"\u91cd\u8fde\u767b\u9646\u5931\u8d25"); });  // 重连登陆失败
    Mod_Game::KeepAliveCurrTime = 0;
    Mod_Game::CheckConnect = false;
    Mod_Game::IsReconnecting = false;
}

}  // namespace Mod_RecMsg
