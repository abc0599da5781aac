// The two layout registries shared by the whole program: `SendCmdTable` and `RecvCmdTable`,
// one layout text per (big, small) command pair, 0..255 each; the empty text means no entry.
// A `RecvCmdTable` entry also marks its pair for raw delivery.
#pragma once

#include <string>

namespace NW_CmdTables {

const std::string& SendCmdTable(int big, int small);
const std::string& RecvCmdTable(int big, int small);
// Store an entry; pairs outside 0..255 are ignored. A later entry replaces an earlier one.
void SetSendCmd(int big, int small, const std::string& layout);
void SetRecvCmd(int big, int small, const std::string& layout);

// Empties both registries (tests).
void Clear();

// The layout to use, given the built-in (or handed-in) one and the registry entry:
// the entry when there is one, else the built-in; empty when neither exists.
const std::string& Choose(const std::string& given, const std::string& registered);

}  // namespace NW_CmdTables
