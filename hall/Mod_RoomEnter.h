// Clicks on the hall window's category buttons and room tiles: a category shows its rooms as
// tiles, a top-level room with a server room id is entered at once with (10,4), the task area
// button shows the rose task tile, and a game room's tile records the room as the current game
// room and starts the launcher `launch` for its game ("<main window>-<program>-<game id>"),
// which brings the game up to date and reports back through the main window's messages.
#pragma once

#include <cstdint>
#include <functional>

struct RoomRecord;

namespace Mod_Room {

// `room` becomes the current game room: the room whose game the hall server's room answer
// (10,4) starts (its ids, name, game id, and its game's folder and program).
void RecordGameRoom(const RoomRecord& room);

// Buttons 1 to 11 (categories) and 12 (task area) of the hall window; any other does nothing.
void Room_ButtonClick(int16_t b);
// A click on hall picture `p`: the function pictures 1 to 6, the draw picture 7 and the rose
// task tile go to their own handlers, a game room's tile (11 to 25) asks for its game.
void Room_PictureMouseClick(int16_t p);

// The handlers of the function pictures (1 to 6; least body: nothing) and of the rose task tile
// (11 to 25 holding it; the rose task's own handler).
struct HallPictureHooks {
    std::function<void(int16_t picture)> FunctionPictureClick, RoseTaskClick;
};
HallPictureHooks& HallPictures();
void ResetHallPictures();

}  // namespace Mod_Room
