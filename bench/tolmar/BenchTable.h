// The table window of the game client started headless on the sample installation for a
// benchmark: the session reset, the folders, the engine and the game's windows of a gold room.
#pragma once

namespace qxbench {

// False when the engine or the game's windows could not be started.
bool StartGoldTable();
// The game's objects, its window and the engine released.
void EndTable();

}  // namespace qxbench
