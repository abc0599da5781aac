// The game's message layouts on the network object: the pairs the game server sends raw, the
// send layouts that replace the built-in ones, layouts with a repeated part, and the layouts
// of the raw pairs, built for each body and checked against it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netclient/Mod_MsgFunc.h"

namespace Mod_MsgFunc {

// `prefix` followed by `count` copies of `part` (a count of 0 or less: `prefix`).
std::string Creat_Cmd(int32_t count, const std::string& prefix, const std::string& part);

// The game's registrations on the game client's network object: 24 pairs delivered raw, then
// the send layouts of (1,1) (with the login flag), (8,9), (8,10), (1,23) and (1,24).
void initMSG();

// How many body bytes a layout of (type;size) pairs reads at least (a text to the end: none).
// -1 when the layout cannot be read.
int64_t LayoutBytes(std::string_view layout);

// The layout of a raw pair for `body` (the body bytes, without the network class's extra zero
// byte). Layouts with counts are built from the counts read on the way. False, with `why` set,
// when the pair is not one the game takes raw or a count runs past the body or names more
// seats or cards than a table holds.
bool GameRecvLayout(int16_t big, int16_t small, std::string_view body, std::string& layout, std::string& why);

// The restore's GameState byte, once GameRecvLayout accepted an (8,13) body.
int RestoreGameState(std::string_view body);

}  // namespace Mod_MsgFunc
