// The hall's side of the local link to the running game client: the `LocalCmd` datagrams
// (a 10-byte header: big and small command as 16-bit big-endian numbers, 0x0F 0xFF, the total
// length as a 16-bit big-endian number, two zero bytes; the payload from byte 10), sent through
// the main window's UDP socket `WinsockGoldS` to the port the game client announced. A notice
// goes out only while a process of the game's program name runs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/net/UdpSocket.h"

namespace Mod_Function {

// The local-link socket and the game client's port (0: none announced yet).
platform::net::UdpSocket& WinsockGoldS();
extern int32_t GamePort;

// Binds the local-link socket to the first free port of 9000 to 9009 on 127.0.0.1; that port,
// or 0 when every one is taken.
int32_t BindLocalPort();

// The datagram of (big, small) with `payload`.
std::string LocalCmd(int big, int small, const std::string& payload);
// Whether the named game client runs ("" never does).
bool GameRunning(const std::u16string& gameExe);
// Sends a datagram to `GamePort`; false when none is known or the send fails.
bool SendToGame(const std::string& datagram);

// (3,1): the flag (1 the hall exits, 2 the account logged in elsewhere, 3 the server's reason
// follows) and the text.
void TellGameExit(const std::u16string& gameExe, int flag, const std::u16string& text);
// (1,3): the login token of `myinfo`.
void TellGameToken(const std::u16string& gameExe);
// (1,1): `gold` of `myinfo`, rounded, as an unsigned 64-bit big-endian number.
void TellGameGold(const std::u16string& gameExe);

}  // namespace Mod_Function
