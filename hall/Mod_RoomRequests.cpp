// The requests to the hall server: each sender builds its message text (fields joined by a
// zero character), writes the request to the debug log with its secrets masked, sends it and
// stamps KeepAliveCurrTime (the registration request excepted).
#include "hall/Mod_Room.h"

#include "hall/MsgRecvEx.h"
#include "client/Mod_GameLog.h"
#include "netclient/Mod_MD5.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

namespace {

std::u16string N(int64_t v) { return platform::text::FromUtf8(std::to_string(v)); }

// An empty field keeps its separator, so places do not shift: "1", "", "x" give 1, two zero
// characters, x. The result must stay a counted string, since a zero-terminated copy would end
// after the first field.
std::u16string Join(const Fields& fields) {
    std::u16string t;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) t.push_back(u'\0');
        t += fields[i];
    }
    return t;
}

// The log's copy of a message text: the zero characters as blanks and the fields at the
// `secret` places masked.
std::u16string LogCopy(Fields fields, std::initializer_list<size_t> secret) {
    // `fields` is the function's own copy, so masking leaves the text to be sent untouched. A
    // place beyond the last field is skipped.
    for (size_t i : secret)
        if (i < fields.size()) fields[i] = Mod_Game::kSecretMask;
    std::u16string t;
    for (size_t i = 0; i < fields.size(); ++i) t += (i ? u" " : u"") + fields[i];
    return t;
}

// `secret` holds places counted from 0 in `fields` and must be kept in step when a sender's fields
// change, or the wrong one is masked. It affects the log alone.
int16_t Send(int small, const Fields& fields, std::initializer_list<size_t> secret, bool stamp = true) {
    const std::u16string text = Join(fields);
    if (Mod_Game::LogOn) {
        std::u16string head = u"\r\n@@@@@@@@@@\u53d1\u9001\u6d88\u606f\uff1a";  // 发送消息：
        if (small == 30)
            head += Mod_Game::NowText() + u" 10 -";
        else
            head += u"10 -";
        Mod_Game::LogDebug(head + N(small) + u"\r\n\u6d88\u606f\u5185\u5bb9\uff1a" + LogCopy(fields, secret) +  // 消息内容：
                           u"\r\n@@@@@@@@@@\u6d88\u606f\u53d1\u9001\u5b8c\u6bd5\uff1a");  // 消息发送完毕：
    }
    const int16_t state = MsgRecvEx().SendMessage(10, static_cast<int16_t>(small), 0, text, 0);
    // Stamped whatever state SendMessage returned, so a refused send also moves the time on.
    if (stamp) KeepAliveCurrTime = platform::sys::timeGetTime();
    return state;
}

// MD5 is applied to the MD5 text of the password, so the message carries a digest and not the
// typed text.
std::u16string Digest(const std::u16string& password) { return Mod_MD5::MD5Text(Mod_MD5::MD5Text(password)); }

}  // namespace

void SendRoomLogin(int b1, int b2, const std::u16string& account, const std::u16string& password,
                   const std::u16string& machineCode) {
    Send(1, {N(b1), N(b2), account, Digest(password), machineCode}, {3, 4});
}

// The fields of SendRoomLogin in the same order with remarkSeq added last, so the masked places 3
// and 4 are still the digest and the machine code.
void SendRoomLoginEx(int b1, int b2, const std::u16string& account, const std::u16string& password,
                     const std::u16string& machineCode, int32_t remarkSeq) {
    Send(21, {N(b1), N(b2), account, Digest(password), machineCode, N(remarkSeq)}, {3, 4});
}

void SendRoomExit(const std::u16string& token) { Send(2, {token}, {0}); }
void SendRoomEnter(int32_t roomId) { Send(4, {N(roomId)}, {}); }
void SendRoomTradeGoods(int operation, int32_t goodsId, int32_t count) {
    Send(5, {N(operation), N(goodsId), N(count)}, {});
}
void SendRoomGetGoodsList(int32_t userId) { Send(7, {N(userId)}, {}); }
void SendRoomStartCheck(int32_t userId) { Send(11, {N(userId)}, {}); }
void SendRoomGetCheckPrize(int32_t userId) { Send(12, {N(userId)}, {}); }
// Passes `stamp` as false, which leaves KeepAliveCurrTime alone, and hands the send state back to
// the caller, unlike the other senders.
int16_t SendRoomRegister(int operation, const std::u16string& account, const std::u16string& nickname,
                         const std::u16string& password, int option) {
    return Send(14, {N(operation), account, nickname, Digest(password), N(option)}, {3}, false);
}
void SendRoomSynthesize(int32_t recipeId, int32_t count) { Send(15, {N(recipeId), N(count)}, {}); }
void SendRoomRoseContribute(int32_t goodsId, int32_t count) { Send(16, {N(goodsId), N(count)}, {}); }
void SendRoomGetLimitRose(int32_t goodsId) { Send(18, {N(goodsId)}, {}); }
void SendRoomKeepAlive(int value) { Send(30, {N(value)}, {}); }

}  // namespace Mod_Room
