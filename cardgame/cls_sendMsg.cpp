/*
 * Turns the player's actions into numbered text messages for the game server. A request member
 * converts its arguments to text, joins them where there are several and hands the result to Send
 * with its pair of numbers. Send writes the trace, gives the message to the network object, then
 * moves the keep-alive time forward unless told not to. The log switch, the connection and the
 * keep-alive time are shared state in Mod_Game.
 */
#include "cardgame/cls_sendMsg.h"

#include "cardgame/Mod_Game.h"
#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"

namespace {

namespace text = platform::text;

// Callers cast integers to int64_t first: a plain uint8_t or int32_t would suit this overload and
// the double one equally well, and the call would not compile.
std::u16string Num(int64_t v) { return text::CStr(v); }
std::u16string Num(double v) { return text::CStr(v); }

// An empty part keeps its place: 7, nothing and 2 become 7, two zero characters, 2. The `first`
// flag does this even for an empty first part, where a test of out.empty() would lose the
// separator.
std::u16string Fields(std::initializer_list<std::u16string> parts) {
    std::u16string out;
    bool first = true;
    for (const auto& p : parts) {
        if (!first) out += u'\0';
        out += p;
        first = false;
    }
    return out;
}

}  // namespace

cls_sendMsg& SendMsg() {
    static cls_sendMsg instance;
    return instance;
}

void cls_sendMsg::Send(int16_t big, int16_t small, const std::u16string& fields, bool stamp,
                       const std::u16string& traced) {
    if (Mod_Game::LogOn) {
        // The default for `traced` is the single character 1, a mark for showing the fields as
        // sent. An empty `traced` is not that mark and shows as empty.
        const std::u16string shown = traced == std::u16string(1, u'\x01') ? fields : traced;
        if (big == 1 && small == 30)
            Mod_Game::LogDebug(u"\r\n@@@@@@@@@@\u53d1\u9001\u6d88\u606f\uff1a" + Mod_Game::NowText() +
                               u"  1 -30\r\n\u6d88\u606f\u5185\u5bb9\uff1a" + shown +
                               u"\r\n@@@@@@@@@@\u6d88\u606f\u53d1\u9001\u5b8c\u6bd5\uff1a");
        else
            Mod_Game::LogDebug(u"\r\n@@@@@@@@@@\u53d1\u9001\u6d88\u606f\uff1a" + Num(int64_t{big}) + u" -" +
                               Num(int64_t{small}) + u"\r\n\u6d88\u606f\u5185\u5bb9\uff1a" + shown +
                               u"\r\n@@@@@@@@@@\u6d88\u606f\u53d1\u9001\u5b8c\u6bd5\uff1a");
    }
    Mod_Game::Net().SendMessage(big, small, 0, fields, 0);
    if (stamp) Mod_Game::KeepAliveCurrTime = platform::sys::timeGetTime();
}

// Passes false for `stamp`, so a login leaves KeepAliveCurrTime alone. The traced list must keep
// the order of the sent one, with the mask in the token's place.
void cls_sendMsg::SendMsgLogin(int32_t id, const std::u16string& token, int32_t Roomid, uint8_t flg) {
    // The trace never shows the token.
    Send(1, 1, Fields({Num(int64_t{id}), token, Num(int64_t{Roomid}), Num(int64_t{flg})}), false,
         Fields({Num(int64_t{id}), Mod_Game::kSecretMask, Num(int64_t{Roomid}), Num(int64_t{flg})}));
}

void cls_sendMsg::SendOut(int32_t id) {
    Mod_Game::CheckConnect = false;
    Mod_Game::IsReconnecting = false;
    Mod_Game::KeepAliveCurrTime = 0;
    Send(1, 2, Num(int64_t{id}));
}

void cls_sendMsg::SendReady(int32_t id, double havemoney) { Send(1, 3, Fields({Num(int64_t{id}), Num(havemoney)})); }
void cls_sendMsg::SendTrusteeship(int32_t id) { Send(1, 10, Num(int64_t{id})); }
void cls_sendMsg::SendBreak(int32_t id) { Send(1, 11, Num(int64_t{id})); }
void cls_sendMsg::SendFillMoney(uint8_t ttype, double tmoney) { Send(1, 19, Fields({Num(int64_t{ttype}), Num(tmoney)})); }
void cls_sendMsg::SendCall(uint8_t Score) { Send(8, 3, Num(int64_t{Score})); }

void cls_sendMsg::SendDoCard(uint8_t type1, uint8_t type2, uint8_t type3, uint8_t type4, uint8_t type5,
                             uint8_t cardnum, const uint8_t* cardarr) {
    std::u16string fields = Fields({Num(int64_t{type1}), Num(int64_t{type2}), Num(int64_t{type3}), Num(int64_t{type4}),
                                    Num(int64_t{type5}), Num(int64_t{cardnum})});
    // The array holds two bytes a card, so it needs 2 * cardnum of them: card 1 is bytes 0 and 1,
    // card 3 is bytes 4 and 5. A null array adds no cards.
    for (int i = 1; i <= cardnum && cardarr; ++i) {
        fields += u'\0' + Num(int64_t{cardarr[2 * i - 2]});
        fields += u'\0' + Num(int64_t{cardarr[2 * i - 1]});
    }
    Send(8, 6, fields);
}

void cls_sendMsg::SendGetSortList(uint8_t id) { Send(1, 14, Num(int64_t{id})); }
void cls_sendMsg::SendStartSortition(int32_t id) { Send(2, 5, Num(int64_t{id})); }
void cls_sendMsg::SendGetSortition(int32_t id) { Send(2, 6, Num(int64_t{id})); }
void cls_sendMsg::SendSynthesizeGoods(int16_t id, int16_t num) { Send(3, 5, Fields({Num(int64_t{id}), Num(int64_t{num})})); }
void cls_sendMsg::SendBuyShopGoods(int32_t id, int32_t num) { Send(3, 3, Fields({Num(int64_t{id}), Num(int64_t{num})})); }

void cls_sendMsg::SendUseGoodsNum(int32_t userId, int16_t id, int16_t num) {
    Send(3, 2, Fields({Num(int64_t{userId}), Num(int64_t{id}), Num(int64_t{num})}));
}

void cls_sendMsg::SendGetGoodsList(int32_t userId) { Send(3, 1, Num(int64_t{userId})); }

void cls_sendMsg::SendChat(int16_t id, uint8_t ttype, int16_t chatid) {
    Send(1, 15, Fields({Num(int64_t{id}), Num(int64_t{ttype}), Num(int64_t{chatid})}));
}

void cls_sendMsg::SendImpeach(int16_t id) { Send(1, 23, Num(int64_t{id})); }
void cls_sendMsg::SendImpeachMoney(int16_t id) { Send(1, 24, Num(int64_t{id})); }
void cls_sendMsg::SendKeepAlive(uint8_t id) { Send(1, 30, Num(int64_t{id})); }
void cls_sendMsg::SendLoot(uint8_t tmpOpr) { Send(8, 9, Num(int64_t{tmpOpr})); }
void cls_sendMsg::SendDouble(uint8_t tmpOpr) { Send(8, 10, Num(int64_t{tmpOpr})); }
