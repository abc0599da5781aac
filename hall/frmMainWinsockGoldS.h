// The main window's local-link socket events: each datagram from the game client, read and acted
// on. The game client announces its port with (9,9) from its own socket; only then, and only from
// that port, its prize pool (1,2), its end (3,1), a room jump (4,1) and the fish mini game's
// requests (11,1), (11,2) count.
#pragma once

#include <cstdint>
#include <string_view>

namespace frmMain {

// Every datagram waiting on the local-link socket, each handled as it arrived.
void WinsockGoldS_DataArrival();
// One datagram from 127.0.0.1:fromPort.
void WinsockGoldS_Datagram(std::string_view datagram, uint16_t fromPort);

}  // namespace frmMain
