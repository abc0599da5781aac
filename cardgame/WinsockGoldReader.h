// The game client's end of the local link: the datagrams the platform client sends to the
// socket WinsockGold (gold, prize pool, a new login token, a goods refresh, exit or login
// elsewhere, a room jump, the answer to the port announcement, relayed notices).
//
// A datagram counts only when it comes from 127.0.0.1:HallUdpPort and that port is held by a
// running process of the platform client's program (field 6 of the command line), its header
// is whole (marker 0x0F 0xFF, length field equal to its size) and its pair and length fit one
// of the kinds; anything else is dropped without a word.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace frmMain {

// Takes the datagrams waiting on WinsockGold (at most a bounded number per call) and reads each.
void PollWinsockGold();

// One datagram from `fromAddress` (IPv4, host order) and `fromPort`.
void WinsockGold_DataArrival(std::string_view datagram, uint32_t fromAddress, uint16_t fromPort);

// Whether the sending port belongs to the platform client; by default a look at the socket
// table and the processes of the program named by HallExeName. Tests may replace it; an empty
// function puts the default back.
void SetLocalLinkSenderCheck(std::function<bool(uint16_t port)> check);

// The text of a datagram from byte `from`: GBK up to the first zero byte or the end, a lead byte
// without its second byte dropped.
std::u16string LinkText(std::string_view datagram, size_t from);

}  // namespace frmMain
