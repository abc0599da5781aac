// The game window's handlers of its network object's two events: every message of the game
// server stamps LastRecvTime and reaches the handler of its pair. Raw pairs are cut into fields
// by layouts built for their body. A message whose seats, card lists or counts do not fit the
// table or its own body is dropped with a line in the error log; nothing reads past a body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frmMain {

// A message decoded by the network class's built-in layout.
void MsgRecv_ReceiveMessage(int16_t cmdBType, int16_t cmdSType, int32_t orderNum, const std::vector<std::u16string>& msg);
// The raw body of a pair the game takes raw (the body bytes and the extra zero byte).
void MsgRecv_ReceiveMessageEx(int16_t cmdBType, int16_t cmdSType, int32_t msgindex, const std::string& msg);

// How many messages were dropped by the checks since the start (tests read it).
extern uint32_t DroppedMessages;

}  // namespace frmMain
