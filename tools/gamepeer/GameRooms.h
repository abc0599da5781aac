// The rooms the game-server test peer plays, read from the room list the clients read
// (ini/room_info.xml): per server room id (`rid`) its type (`rt`: 1 gold, 2 points, 3 arena) and
// its carry threshold (`dbc`: the least coins a player carries to a gold room's table, all his
// gold when he holds no more). Client and peer thus keep one rule for the carried coins.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct GameRoom {
    int type = 1;
    int64_t carryThreshold = 0;
};

namespace GameRooms {

// The rooms of a room list's text, by server room id; entries without a server room id (the
// categories) are left out.
std::map<uint32_t, GameRoom> Parse(const std::string& text);
// The same from a file; false when it cannot be read.
bool Load(const std::string& path, std::map<uint32_t, GameRoom>* rooms);

}  // namespace GameRooms
