// The hall notice window ("大厅提示": label 2 the text, button 1; its tag names the kind of
// notice showing: "被挤下线", "重连失败", "抽奖") and the mailbox: the list window ("消息列表",
// six rows a page: tick button r + 3, labels 2r + 3 and 2r + 4, hidden picture r holding the
// item's index; label 4 the page, its Zorder the current page) and the content window
// ("消息内容", its tag the id of the message shown). The mailbox is local: nothing is sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mod_Room {

struct MessageItem {
    double ID = 0;
    std::u16string Text;
    uint8_t Mark = 0;
    uint8_t Status = 0;  // 3 deleted
    uint8_t Ticked = 0;  // 1 ticked in the list
};

extern std::vector<MessageItem> MessageItems;  // from index 0
extern int32_t MessageItemCount;
extern int32_t MessageCount;  // items not deleted
// The mailbox emptied (start-up, leaving the hall).
void ResetMailbox();

void ShowRoomMsg(const std::u16string& text);
void RoomMsg_ButtonClick(int16_t button);
void MessageList_ButtonClick(int16_t button);
void MessageList_LableClick(int16_t label);
void MessageDetail_ButtonClick(int16_t button);
// texts[0] the count n, texts[1..n] the ids.
void RevDeleteMessage(const std::vector<std::u16string>& texts);
void ClearFormInfo();

}  // namespace Mod_Room
