/*
 * Keeps one send and one receive table of 65536 layout texts, filled by the setters, read by
 * reference, and weighed against a built-in layout by `Choose`.
 */
#include "netclient/NW_CmdTables.h"

#include <array>
#include <memory>

namespace NW_CmdTables {
namespace {

using Table = std::array<std::string, 256 * 256>;

Table& Send() {
    static auto t = std::make_unique<Table>();
    return *t;
}
Table& Recv() {
    static auto t = std::make_unique<Table>();
    return *t;
}
const std::string kEmpty;

// Guards the table index: (8,6) gives 8 * 256 + 6 = 2054, but an unchecked (0,256) would land on
// the entry of (1,0).
bool InRange(int big, int small) { return big >= 0 && big <= 255 && small >= 0 && small <= 255; }

}  // namespace

const std::string& SendCmdTable(int big, int small) {
    return InRange(big, small) ? Send()[big * 256 + small] : kEmpty;
}
const std::string& RecvCmdTable(int big, int small) {
    return InRange(big, small) ? Recv()[big * 256 + small] : kEmpty;
}
void SetSendCmd(int big, int small, const std::string& layout) {
    if (InRange(big, small))
        Send()[big * 256 + small] = layout;
}
void SetRecvCmd(int big, int small, const std::string& layout) {
    if (InRange(big, small))
        Recv()[big * 256 + small] = layout;
}
void Clear() {
    for (auto& s : Send()) s.clear();
    for (auto& s : Recv()) s.clear();
}

// Returns one of its two arguments by reference, so both must outlive the result.
const std::string& Choose(const std::string& given, const std::string& registered) {
    return registered.empty() ? given : registered;
}

}  // namespace NW_CmdTables
