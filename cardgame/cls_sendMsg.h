// Every request of the game client to its game server: one member per request, which joins
// its fields (a zero character between neighbours), traces it while the trace log is on,
// hands it to the network object and, except for the login, stamps the time of the last
// request (KeepAliveCurrTime). The field widths are the pair's send layouts.
#pragma once

#include <cstdint>
#include <string>

class cls_sendMsg {
public:
    // (1,1): user id, login token, room id, flag (0 a first login, 1 a login after a reconnect).
    void SendMsgLogin(int32_t id, const std::u16string& token, int32_t Roomid, uint8_t flg);
    // (1,2): leaving the table; no reconnect follows it.
    void SendOut(int32_t id);
    // (1,3): ready for the next round with the coins carried to the table.
    void SendReady(int32_t id, double havemoney);
    void SendTrusteeship(int32_t id);   // (1,10)
    void SendBreak(int32_t id);         // (1,11)
    void SendFillMoney(uint8_t ttype, double tmoney);  // (1,19)
    void SendCall(uint8_t Score);       // (8,3)
    // (8,6): the play's five type bytes, the card count and `cardnum` (suit, value) pairs from
    // `cardarr`; a pass is six zeros and no cards.
    void SendDoCard(uint8_t type1, uint8_t type2, uint8_t type3, uint8_t type4, uint8_t type5, uint8_t cardnum,
                    const uint8_t* cardarr);
    void SendGetSortList(uint8_t id);   // (1,14)
    void SendStartSortition(int32_t id);  // (2,5)
    void SendGetSortition(int32_t id);    // (2,6)
    void SendSynthesizeGoods(int16_t id, int16_t num);    // (3,5)
    void SendBuyShopGoods(int32_t id, int32_t num);       // (3,3)
    void SendUseGoodsNum(int32_t userId, int16_t id, int16_t num);  // (3,2)
    void SendGetGoodsList(int32_t userId);                // (3,1)
    void SendChat(int16_t id, uint8_t ttype, int16_t chatid);  // (1,15)
    void SendImpeach(int16_t id);       // (1,23)
    void SendImpeachMoney(int16_t id);  // (1,24)
    void SendKeepAlive(uint8_t id);     // (1,30)
    void SendLoot(uint8_t tmpOpr);      // (8,9)
    void SendDouble(uint8_t tmpOpr);    // (8,10)

private:
    void Send(int16_t big, int16_t small, const std::u16string& fields, bool stamp = true,
              const std::u16string& traced = std::u16string(1, u'\x01'));
};

// The program's one instance.
cls_sendMsg& SendMsg();
