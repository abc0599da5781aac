// The main window's network object (`MsgRecvEx`) and the dispatch of every hall message to its
// handler by command pair: decoded messages through MsgRecvEx_ReceiveMessage, raw ones
// (registered by initMSG) through MsgRecvEx_ReceiveMessageEx, which cuts the body into fields
// itself. Both write the message to the debug log first, secrets masked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NW_clsNetWork;

// The bound network object; BindMsgRecvEx hooks the two dispatchers to its events and the
// program's window messages to its message pump (null unbinds). The caller keeps the object
// alive while bound.
NW_clsNetWork& MsgRecvEx();
bool MsgRecvExBound();
void BindMsgRecvEx(NW_clsNetWork* net);
// The hall connection's descriptor for a wait on its input while it is connected, else -1: a
// connection the server ended reads as input at once for ever, and nothing takes it any more.
int MsgRecvExInputFd();

void MsgRecvEx_ReceiveMessage(int16_t cmdBType, int16_t cmdSType, int32_t orderNum,
                              const std::vector<std::u16string>& msg);
void MsgRecvEx_ReceiveMessageEx(int16_t cmdBType, int16_t cmdSType, int32_t msgindex, const std::string& msg);
