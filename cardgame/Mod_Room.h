// The room list of the game client: room_info.xml of the platform client's ini folder read into
// `roominfo`, rooms linked to their parents, and the current room's figures taken into the
// table record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/xml/XmlElement.h"

namespace Mod_Room {

struct RoomRecord {
    int32_t id = 0;
    int32_t Roomid = 0;
    int32_t pic = 0;
    int32_t pid = 0;
    std::u16string na;
    int16_t o = 0;
    std::u16string ds;
    int16_t rt = 0;
    double mins = 0;
    int16_t ChildCount = 0;
    std::vector<int16_t> Children;  // index from 1 (slot 0 unused)
    int32_t grid = 0;
    std::u16string ParentName;
    int32_t lnum = 0;
    double dbc = 0;
    int32_t gid = 0;
};

// Index from 1; element 0 is never filled.
extern std::vector<RoomRecord> roominfo;
// Top-level rooms (indexes into roominfo), index from 1, sorted by `o`.
extern std::vector<int16_t> TopRooms;
extern int16_t TopRoomCount;

// Reads HallIniPath & "room_info.xml" and sets RoomIndex, RelationIndex, RoomType, RoomLnum,
// RoomDbc, GameId and JumpRoomMins of the table record. A missing file changes nothing.
void GetRoomInfo();
// The same from a loaded document's root element (a null root: an empty list).
void GetRoomInfoFromRoot(const platform::xml::Element& root);
// The first room with that server room id / that id; one past the last index when none.
int32_t GetRoomIndexById(int32_t roomId);
int32_t GetRoomIndexByRelationId(int32_t relationId);
// The prize pool (4,1) of the room (comes with the extras).
void GetRoomPrizePool(const std::vector<std::u16string>& msg);
// Empties the list to its single unused element.
void ClearRooms();

}  // namespace Mod_Room
