// The hall's side of the local link to the running game client: the `LocalCmd` datagrams
// (a 10-byte header: big and small command as 16-bit big-endian numbers, 0x0F 0xFF, the total
// length as a 16-bit big-endian number, two zero bytes; the payload from byte 10), sent through
// the main window's UDP socket `WinsockGoldS` to the port the game client announced. A notice
// goes out only while a process of the game's program name runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/UdpSocket.h"

namespace Mod_Function {

// The local-link socket and the game client's port (0: none announced yet).
platform::net::UdpSocket& WinsockGoldS();
extern int32_t GamePort;
// The server room id of a room jump the game client asked for and the hall has still to answer
// (0: none).
extern int32_t JumpRoomid;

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

// ---- the other messages to the running game client; each is sent only while a process of
// `gameExe` runs, to `GamePort`.
// (9,9): the answer to the game client's announcement.
void TellGameAboutLogin(const std::u16string& gameExe);
// (4,1): the game server of a room jump (port 0 to 32767, then the address).
void SendJumpInfo(const std::u16string& gameExe, const std::u16string& address, int32_t port);
// (2,1): the goods ids and counts of `MyGoods` (at most 255 entries: the count is one byte).
void TellGameAboutPropChang(const std::u16string& gameExe);
// (11,1) and (11,2): the hall's replies passed on (result, value, n, then n pairs).
void TellGameAboutFish_start(const std::u16string& gameExe, const std::vector<std::u16string>& fields);
void TellGameAboutFish_result(const std::u16string& gameExe, const std::vector<std::u16string>& fields);
// (10,1): the hall notices (10,20) (kind, four colour bytes, text) and (10,22) (four colour
// bytes, text; kind 5).
void TellGame_RoseComp(const std::u16string& gameExe, const std::vector<std::u16string>& fields);
void TellGame_ServerMsg(const std::u16string& gameExe, const std::vector<std::u16string>& fields);

// ---- the writers' converters; a value out of range raises error 6 (trapped under the
// converter's name) and leaves the bytes as they were.
// 0 to 2147483647 as four big-endian bytes at bytes[position].
void LongTo4Byte(double value, std::string& bytes, size_t position);
// The text's GBK bytes from bytes[start] on (the array grows as needed); `count` the index
// after the last byte written.
void strToByteArr(const std::u16string& text, std::string& bytes, size_t start, size_t& count);

}  // namespace Mod_Function
