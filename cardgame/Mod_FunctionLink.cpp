// The game client's datagrams to the platform client: the port announcement after a login,
// the room jump request and the game-ended notice. Each goes out only while the platform
// client's program runs.
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/rules/TableRecords.h"
#include "client/LocalCmd.h"
#include "netclient/Mod_MD5.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"

namespace {

// Sends short command datagrams over a local socket to the platform client's UDP port. The three
// senders follow one path: log the call, return if the platform's program is not found running,
// pack a command pair and its payload with EncodeLocalCmd, and hand the result to SendToPlatform.
// That helper sends under the error trap and returns nothing, so a sender cannot tell whether the
// datagram went out.
bool PlatformRunning() { return Mod_MD5::Exitproc(Mod_Game::HallExeName); }

void SendToPlatform(const char* procedure, const char* module, const std::string& datagram) {
    platform::sys::Trap(procedure, module, [&] {
        // A refused send is thrown as an error, so it reaches the trap the same way as an
        // exception from the socket call.
        if (!Mod_Game::WinsockGold().SendTo(Mod_Game::HallUdpPort, datagram))
            throw platform::sys::VbError(10053, "the datagram was not sent");
    });
}

}  // namespace

namespace Mod_Function {

void SendLoginHall() {
    Mod_Game::LogTrace(u"SendLoginHall", u"\u65e0");
    if (!PlatformRunning()) return;
    SendToPlatform("SendLoginHall", "Mod_Function",
                   LocalLink::EncodeLocalCmd(9, 9, LocalLink::Int32BE(static_cast<int32_t>(Mod_Game::LocalPort))));
    Mod_Game::LoginHallTime = platform::sys::timeGetTime();
}

void SendJump() {
    Mod_Game::LogTrace(u"SendJump", u"\u65e0");
    if (!PlatformRunning()) return;
    const TableInfo& t = TableRecords::MyTableInfo;
    int32_t grid = 0, relation = 0;
    const auto& rooms = Mod_Room::roominfo;
    // Index 0 counts as no room, and both numbers then go out as 0. With RelationIndex 3, the grid
    // of rooms[3] is looked up as a room id, and the id of the entry found becomes the second
    // number.
    if (t.RelationIndex >= 1 && static_cast<size_t>(t.RelationIndex) < rooms.size()) {
        grid = rooms[static_cast<size_t>(t.RelationIndex)].grid;
        const int32_t target = Mod_Room::GetRoomIndexById(grid);
        if (target >= 1 && static_cast<size_t>(target) < rooms.size()) relation = rooms[static_cast<size_t>(target)].id;
    }
    SendToPlatform("SendJump", "Mod_Function",
                   LocalLink::EncodeLocalCmd(4, 1, LocalLink::Int32BE(grid) + LocalLink::Int32BE(relation)));
}

}  // namespace Mod_Function

namespace Mod_Game {

void TellHallExit() {
    LogTrace(u"TellHallExit", u"\u65e0");
    if (!PlatformRunning()) return;
    SendToPlatform("TellHallExit", "Mod_Game", LocalLink::EncodeLocalCmd(3, 1, std::string(1, '\x01')));
}

}  // namespace Mod_Game
