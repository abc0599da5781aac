/*
 * Sends the two fish requests as messages of main type 11, both through SendFishRequest. It logs
 * the content when logging is on, sends it, and then stamps the time used by the keep-alive.
 */
#include "hall/cls_sendMsg.h"

#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "client/Mod_GameLog.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"

namespace {

void SendFishRequest(int16_t small, const std::u16string& text) {
    if (Mod_Game::LogOn) {
        // Zero separators become blanks in this copy only; the message itself keeps them.
        std::u16string shown = text;
        for (char16_t& c : shown)
            if (c == u'\0') c = u' ';
        Mod_Game::LogDebug(u"\r\n@@@@@@@@@@\u53d1\u9001\u6d88\u606f\uff1a11 -" +  // 发送消息：
                           platform::text::FromUtf8(std::to_string(small)) + u"\r\n\u6d88\u606f\u5185\u5bb9\uff1a" +  // 消息内容：
                           shown + u"\r\n@@@@@@@@@@\u6d88\u606f\u53d1\u9001\u5b8c\u6bd5\uff1a");  // 消息发送完毕：
    }
    MsgRecvEx().SendMessage(11, small, 0, text, 0);
    // Stamped without looking at the outcome of the send.
    Mod_Room::KeepAliveCurrTime = platform::sys::timeGetTime();
}

}  // namespace

void cls_sendMsg::SendStartFish(uint8_t flag) { SendFishRequest(1, platform::text::FromUtf8(std::to_string(flag))); }

void cls_sendMsg::SendGetFishResult(const std::u16string& fields) { SendFishRequest(2, fields); }

cls_sendMsg& LobbySendMsg() {
    static cls_sendMsg instance;
    return instance;
}
