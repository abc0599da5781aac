// The hall window's room list: one category button per top-level room (buttons 1 to 11), the
// task area button 12, the tile area of up to 15 room tiles (pictures 11 to 25, their captions
// labels 2 to 16) and the rose task tile, the user's figures (nickname, gold, id, head), and the
// hover look of the hall's pictures (frame 1 of their engine picture under the mouse).
#pragma once

#include <cstdint>

namespace Mod_Room {

// The hall shown: the client state 2, no game started from it yet, the user id and the sound
// switch's look.
void ShowRoom();
// The nickname (label 18), the gold (label 22) and the head (picture 36: 94 for head value 1,
// else 95).
void ShowBaseInfo();
// The category buttons from `TopRooms`; button 12 is always the task area.
void ShowRoomList();
// The tiles of the children of the room with relation id `id` (the first 15); none when no room
// has the id or it has no children.
void ShowSubRoomList(int32_t id);
// The task area: the rose task tile alone.
void ShowTaskRoomList();
// The hover look: the picture hovered before gets frame 0 back, picture `p` gets frame 1.
void Room_PictureMouseMove(int16_t p);

// The engine picture (kind 7) a hall picture shows: 245-250 and 268 for the function pictures
// 1 to 7, 72 for the task tile, the room's `pic` for a room tile; 0 for none.
int32_t HallPictureId(int16_t p);

}  // namespace Mod_Room
