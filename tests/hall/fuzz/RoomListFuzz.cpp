// The room list comes with the installation's updates over plain HTTP: any bytes go through the
// file load in the encoding the file declares and the room table's reader, and the table they
// leave is sound: every listed index names a room, no program name leaves the games folder.
// A list declaring more than a few hundred rooms is left out: the reader makes every record it
// declares and sorts them in quadratic time, half a minute a list under the sanitizers near the
// top of its range, which a seed replay would take every run (tests/FuzzRoomCount.h).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hall/Mod_Game.h"
#include "hall/Mod_RoomInfo.h"
#include "client/clsOperXML.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "tests/FuzzRoomCount.h"
#include "tests/FuzzWorkName.h"

namespace {

// The path is never destroyed: the handler that removes the folder at exit runs after the
// destructors of statics made later than it was registered.
const std::filesystem::path& RoomListFolder() {
    static const std::filesystem::path& folder = *[] {
        auto* f = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            qx::fuzz::ProcessScratchName("qx_fuzz_rooms_"));
        std::filesystem::create_directories(*f);
        Mod_Game::IniPath = platform::text::FromUtf8(f->string() + "/");
        platform::sys::SetTrapSink([](const std::string&, const std::string&, int, const std::string&) {});
        std::atexit([] { std::filesystem::remove_all(RoomListFolder()); });
        return f;
    }();
    return folder;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string file = (RoomListFolder() / "room_info.xml").string();
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        clsOperXML xml;
        if (qx::fuzz::DeclaresManyRooms(xml.LoadFiles(platform::text::FromUtf8(file)))) return 0;
    } catch (const platform::sys::VbError&) {
        // the reader traps the same failure and reads no list
    }
    Mod_Room::ClearRoomTable();
    Mod_Room::GetRoomInfo();
    const auto& rooms = Mod_Room::roominfo;
    const auto valid = [&](int16_t i) { return i >= 1 && static_cast<size_t>(i) < rooms.size(); };
    Check(!rooms.empty() && rooms.size() <= 32768);
    Check(Mod_Room::TopRoomsNum >= 0 && static_cast<size_t>(Mod_Room::TopRoomsNum) + 1 == Mod_Room::TopRooms.size());
    for (int i = 1; i <= Mod_Room::TopRoomsNum; ++i) Check(valid(Mod_Room::TopRooms[static_cast<size_t>(i)]));
    for (const RoomRecord& r : rooms) {
        Check(r.childNum >= 0 && static_cast<size_t>(r.childNum) + 1 == r.childList.size());
        for (size_t c = 1; c < r.childList.size(); ++c) Check(valid(r.childList[c]));
        Check(r.gameExeName.empty() || Mod_Room::IsPlainProgramName(r.gameExeName));
    }
    if (rooms.size() > 1) {
        Check(Mod_Room::GetRoomIndexByRelationId(rooms[1].id) >= 1);
        Check(Mod_Room::GetRoomIndexById(rooms[1].Roomid) >= 1);
    }
    return 0;
}
