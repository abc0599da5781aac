// Settings of the update run that an installation may override in "update.ini" beside the
// launcher (tests point the launcher at their own servers):
//   [Update] Port=<port of the descriptor requests, 80 when absent>
//            Server1..Server10=<host of that entry of the server table>
#pragma once

#include <cstdint>

namespace UpdateSettings {

constexpr const char* kFileName = "update.ini";
constexpr int32_t kDefaultPort = 80;

// The port on which descriptors and the room list are asked for.
int32_t DescriptorPort();

// Whether update.ini names an update server on this computer's loopback, which is reached
// without a way to the Internet (the built-in table's entries do not count).
bool NamesLoopbackServer();

}  // namespace UpdateSettings
