// The hall server's answers that start a game client: the room entry reply (10,4), which names
// the game server of the room, and the unfinished-game notice (10,19). The lobby checks the
// room's gold threshold, asks whether an unfinished game goes on, and starts
// games/<GameFolder>/<GameFolder> with the twelve fields of `GameCmdLine` (hidden; the lobby
// minimises itself until the game client's end restores it), or hands a room jump the running
// game client asked for to that game client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Mod_RecMsg {

using Fields = std::vector<std::u16string>;

// The lobby's name in the game client's command line (the game client checks that a program of
// this name runs).
inline constexpr char16_t kLobbyProgramName[] = u"wendrel";

// What a game client's command line carries, in field order.
struct GameStart {
    std::u16string address;  // 0 the game server
    int16_t port = 0;        // 1
    int32_t roomId = 0;      // 2 the server room id
    std::u16string token;    // 3
    int32_t userId = 0;      // 4
    double gold = 0;         // 5
    std::u16string lobbyName = kLobbyProgramName;  // 6
    int32_t lobbyPort = 0;   // 7 the lobby's local-link port
    std::u16string parentName;  // 8 the category
    std::u16string roomName;    // 9
    std::u16string account;     // 10
    int32_t relationId = 0;     // 11
};

// The twelve fields. The game client splits its line at every "-": a "-" in the two names is
// carried as "－"; a "-" in any other field gives no fields at all (the start is refused).
std::vector<std::u16string> GameCmdFields(const GameStart& s);
// The fields joined by "-"; with `maskToken` the token shows as the log's mask.
std::u16string GameCmdLine(const std::vector<std::u16string>& fields, bool maskToken = false);
// The gold as field 5 writes it: a whole number in plain digits, else its shortest text.
std::u16string GoldField(double gold);

// The handlers: (10,4) without an unfinished game (fields 0-2: server room id, address, port;
// `checkThreshold` off for a continued game), (10,4) with one (seven fields), and (10,19).
void GetGameIp(const Fields& fields, bool checkThreshold);
void chooseEnterGame(const Fields& fields);
void LastGameTip(const Fields& fields);

// The room whose unfinished game a question names: among the rooms (no children) with server
// room id `roomId`, the one whose relation id is the user's last game, else the last of them;
// 0 when none.
int16_t UnfinishedRoomIndex(int32_t roomId);

}  // namespace Mod_RecMsg
