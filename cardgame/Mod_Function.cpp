#include "cardgame/Mod_Function.h"

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/cls_sendMsg.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

int32_t ExitQueryCount = 0, EscEventCount = 0;
std::u16string GameMsgText, GameMsgTag;
int32_t GameMsgCount = 0;

void ShowGameMsg(const std::u16string& text) {
    GameMsgText = text;
    ++GameMsgCount;
    const int16_t form = Mod_CreateForm::FormNames.GameMsg;
    if (form <= 0) return;
    auto& record = Mod_Form::Forms(form);
    if (record.Labels.Holds(1)) record.Labels(1).Setcaption(text);
    record.DxForm().SetVisible(toolkit::kTrue);
}

void SetGameMsgTag(const std::u16string& tag) {
    GameMsgTag = tag;
    const int16_t form = Mod_CreateForm::FormNames.GameMsg;
    if (form > 0) Mod_Form::Forms(form).DxForm().SetTag(tag);
}

void TellAboutPrizePool() {
    if (Mod_RecMsg::Probe) Mod_RecMsg::Probe("TellAboutPrizePool", {});
}

void ClearHistory() {}

int32_t PlaySoundNew(int32_t id, uint8_t kind, const std::u16string& soundsrc, int16_t number, int16_t score,
                     int16_t cardType, int16_t attachCode, int16_t keyValue, int16_t loopFlag, uint8_t target) {
    static int32_t running = 0;
    if (Mod_RecMsg::Probe)
        Mod_RecMsg::Probe("PlaySoundNew", {platform::text::CStr(int64_t{id}), platform::text::CStr(int64_t{kind}), soundsrc,
                                           platform::text::CStr(int64_t{number}), platform::text::CStr(int64_t{score}),
                                           platform::text::CStr(int64_t{cardType}), platform::text::CStr(int64_t{attachCode}),
                                           platform::text::CStr(int64_t{keyValue}), platform::text::CStr(int64_t{loopFlag}),
                                           platform::text::CStr(int64_t{target})});
    return target == 1 || target == 2 ? 0 : ++running;
}

uint16_t BindLocalPort() {
    auto& socket = Mod_Game::WinsockGold();
    socket.Close();
    for (uint16_t port = kFirstLocalPort; port < kFirstLocalPort + kLocalPortCount; ++port)
        if (socket.Bind(port) == platform::net::sckNoError) return port;
    return 0;
}

void GetSetting() {}
void GetSynthesizeInfo() {}
void JadeTeXiao() {}

void UpdateFlapLouver(int16_t slot) {
    if (slot >= 1 && slot <= 15) Mod_EngineOper::FlapLouverOn[static_cast<size_t>(slot - 1)] = 0;
}

void ShowExitQuery(const std::u16string& tag) {
    ++ExitQueryCount;
    auto& n = Mod_CreateForm::FormNames;
    if (n.ExitQuery == 0) Mod_CreateForm::Create_ExitAffirm();
    if (n.ExitQuery == 0) return;
    auto& form = Mod_Form::Forms(n.ExitQuery);
    form.DxForm().SetTag(tag);
    if (form.Labels.UBound() >= 1) form.Labels(1).Setcaption(u"\u60a8\u786e\u5b9a\u9000\u51fa\u6e38\u620f\u8fd4\u56de\u5927\u5385\u5417\uff1f");
    form.DxForm().SetVisible(toolkit::kTrue);
    // The window's key: the forms pass brings it to the front.
    Mod_EngineOper::PressedControlName = u"Form" + platform::text::CStr(n.ExitQuery);
}

void ExitGame() {
    if (Mod_Game::IsExiting) return;
    // The disconnect that follows starts no reconnect.
    Mod_Game::KeepAliveCurrTime = 0;
    Mod_Game::CheckConnect = false;
    Mod_Game::IsReconnecting = false;
    Mod_Game::IsExiting = true;
    Mod_Game::ExitTime = platform::sys::timeGetTime();
    SendMsg().SendOut(0);
}

void EscEvent() {
    ++EscEventCount;
    const auto& n = Mod_CreateForm::FormNames;
    if (n.ExitQuery > 0 && Mod_Form::Forms(n.ExitQuery).DxForm().Visible()) {
        Mod_Form::Forms(n.ExitQuery).DxForm().SetVisible(toolkit::kFalse);
        return;
    }
    if (!Mod_Game::IsExiting) ShowExitQuery(u"ExitGame");
}

}  // namespace Mod_Function
