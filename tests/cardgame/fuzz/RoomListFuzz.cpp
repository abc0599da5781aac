// room_info.xml comes with the platform's updates: the room list is read from any bytes the XML
// reader takes, with the command line's room and relation ids taken from the input's first bytes.
// A list declaring more than a few hundred rooms is left out: the reader makes every record it
// declares and sorts them in quadratic time, half a minute a list under the sanitizers near the
// top of its range, which a seed replay would take every run (tests/FuzzRoomCount.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "cardgame/Mod_Room.h"
#include "cardgame/rules/TableRecords.h"
#include "client/clsOperXML.h"
#include "platform/text/TextCodec.h"
#include "tests/FuzzRoomCount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    int32_t ids[2];
    std::memcpy(ids, data, sizeof ids);
    TableRecords::ClearMyTableInfo();
    TableRecords::MyTableInfo.Roomid = ids[0];
    TableRecords::MyTableInfo.RelationId = ids[1];
    const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
    clsOperXML xml;
    const auto root = xml.LoadXMLString(platform::text::FromGbk(text));
    if (qx::fuzz::DeclaresManyRooms(root)) return 0;
    Mod_Room::GetRoomInfoFromRoot(root);
    const TableInfo& t = TableRecords::MyTableInfo;
    // Every index the list hands out names an entry or is one past the last.
    const int32_t last = static_cast<int32_t>(Mod_Room::roominfo.size()) - 1;
    if (t.RoomIndex < 1 || t.RoomIndex > last + 1 || t.RelationIndex < 1 || t.RelationIndex > last + 1) __builtin_trap();
    for (size_t i = 1; i < Mod_Room::TopRooms.size(); ++i)
        if (Mod_Room::TopRooms[i] < 1 || Mod_Room::TopRooms[i] > last) __builtin_trap();
    return 0;
}
