// The hall's room list (`roominfo`, entries from 1) and the synthesis recipes of synthesize.xml
// (`SynthesizeRecipes`, from 1). Both are filled by their loaders; until then they hold only
// their empty entry 0.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/SynthesizeFile.h"

struct RoomRecord {
    int32_t id = 0;       // relation id
    int32_t Roomid = 0;   // the server's room id (0 or less: a category that cannot be entered)
    int32_t pic = 0;      // the tile's engine picture (kind 7)
    std::u16string na;    // name
    int32_t gid = 0;      // game id
    std::u16string gameExeName;  // the game's program name; empty: the room has no program
    int32_t pid = 0;      // the parent's relation id (0 or less: a top-level room)
    int16_t o = 0;        // order among the parent's rooms
    std::u16string ds;    // tooltip
    int16_t rt = 0;       // room type (the game client's)
    double mins = 0;      // gold needed to enter
    int16_t childNum = 0;
    std::vector<int16_t> childList{0};  // indexes into roominfo, from 1
    std::u16string parentName;
};


namespace Mod_Room {
extern std::vector<RoomRecord> roominfo;
}  // namespace Mod_Room

namespace Mod_Function {
extern std::vector<SynthesizeRecipe> SynthesizeRecipes;
}  // namespace Mod_Function
