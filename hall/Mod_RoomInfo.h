// The room table of the hall: room_info.xml of the installation's ini folder read into
// `roominfo` (entries from 1, entry 0 the empty room every failed lookup reads), each room
// linked to its parent, the top-level rooms in `TopRooms` and every room's children in its
// `childList`, both in ascending `o`.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hall/RoomInfo.h"
#include "platform/xml/XmlElement.h"

namespace Mod_Room {

// Top-level rooms, indexes into roominfo from 1 (entry 0 unused); TopRoomsNum of them.
extern std::vector<int16_t> TopRooms;
extern int16_t TopRoomsNum;

// Reads <IniPath>room_info.xml. Without the file the table stays as it is; a file that is not a
// readable room list leaves the table empty.
void GetRoomInfo();
// The table built from a loaded document's root element (nothing: the empty table).
void GetRoomInfoFromRoot(const platform::xml::Element& root);
// The table back to its start: entry 0 only, no top-level rooms.
void ClearRoomTable();

// The lowest index whose relation id / server room id is the value; 0 when none.
int16_t GetRoomIndexByRelationId(int32_t id);
int16_t GetRoomIndexById(int32_t roomId);

// Whether a game program name from the room list may name a folder, a program and a launcher
// argument: letters, digits, "_" and "." only, at most 64 of them, and no "..".
bool IsPlainProgramName(std::u16string_view name);

}  // namespace Mod_Room
