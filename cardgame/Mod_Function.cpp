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

uint16_t BindLocalPort() {
    auto& socket = Mod_Game::WinsockGold();
    socket.Close();
    for (uint16_t port = kFirstLocalPort; port < kFirstLocalPort + kLocalPortCount; ++port)
        if (socket.Bind(port) == platform::net::sckNoError) return port;
    return 0;
}

void CreateqrTooltip() {}
void CreateArmsCompareTips() {}
void GetSynthesizeInfo() {}
void JadeTeXiao() {}

void UpdateFlapLouver(int16_t slot) {
    if (slot >= 1 && slot <= 15) Mod_EngineOper::FlapLouverOn[static_cast<size_t>(slot - 1)] = 0;
}

}  // namespace Mod_Function
