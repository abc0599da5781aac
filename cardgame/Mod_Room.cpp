/*
 * Turns the room list XML into `roominfo` and copies the current room's figures into the table
 * record. A load runs in a fixed order: clear, fill, link children to parents, sort, take the
 * figures. Links are int16_t indexes into `roominfo`, not pointers, so they hold only until the
 * next load and limit the list to 32767 rooms. A lookup that finds nothing returns one past the
 * last index, which RoomAt turns into null.
 */
#include "cardgame/Mod_Room.h"

#include "cardgame/Mod_RecMsg.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cardgame/Mod_Game.h"
#include "cardgame/rules/TableRecords.h"
#include "client/clsOperXML.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

namespace text = platform::text;

// Starts with the unused element 0, so that size() - 1 is the last room index even before anything
// is loaded.
std::vector<RoomRecord> roominfo(1);
std::vector<int16_t> TopRooms(1);
int16_t TopRoomCount = 0;

namespace {

// Attribute numbers are read by their leading number; whole-number fields round half to even.
// A value outside the field's range reads as 0 (a room that names no room).
double RoomNumber(const platform::xml::Element& e, std::u16string_view name) {
    // A missing attribute cannot be told apart from one that says "0".
    const auto v = e.Attribute(name);
    if (!v) return 0;
    // A number too large for a Double reads as no number.
    double d = 0;
    try {
        d = text::Val(*v);
    } catch (const platform::sys::VbError&) {
        return 0;
    }
    return std::isfinite(d) ? d : 0;
}

template <class T>
T RoomWhole(const platform::xml::Element& e, std::u16string_view name) {
    // Half to even means "2.5" gives 2 and "3.5" gives 4.
    const double r = text::RoundHalfEven(RoomNumber(e, name));
    // Checked before the cast, because converting a double outside the range of T is undefined.
    // For an int16_t field "40000" thus gives 0, not a wrapped number.
    if (r < static_cast<double>(std::numeric_limits<T>::min()) || r > static_cast<double>(std::numeric_limits<T>::max()))
        return 0;
    return static_cast<T>(r);
}

std::u16string RoomText(const platform::xml::Element& e, std::u16string_view name) {
    const auto v = e.Attribute(name);
    return v ? *v : std::u16string();
}

// Fills only what the XML carries; ParentName, ChildCount and Children are left to LinkRooms.
// `pid` refers to another room's `id`, while `grid` is looked up against `Roomid`.
void ReadRoom(const platform::xml::Element& e, RoomRecord& r) {
    r.id = RoomWhole<int32_t>(e, u"id");
    r.Roomid = RoomWhole<int32_t>(e, u"rid");
    r.na = RoomText(e, u"na");
    r.pic = RoomWhole<int32_t>(e, u"pic");
    r.pid = RoomWhole<int32_t>(e, u"pid");
    r.o = RoomWhole<int16_t>(e, u"o");
    r.ds = RoomText(e, u"ds");
    r.rt = RoomWhole<int16_t>(e, u"rt");
    r.mins = RoomNumber(e, u"mins");
    r.grid = RoomWhole<int32_t>(e, u"grid");
    r.lnum = RoomWhole<int32_t>(e, u"lnum");
    r.dbc = RoomNumber(e, u"dbc");
    r.gid = RoomWhole<int32_t>(e, u"gid");
}

// The exchange sort of the list: a later entry with a smaller `o` changes places with it.
void SortByOrder(std::vector<int16_t>& list, int32_t count) {
    // Works on slots 1 to `count`; slot 0 is padding. Entries with equal `o` may change their
    // order: A=2, B=2, C=1 comes out as C, B, A.
    for (int32_t p = 1; p <= count; ++p)
        for (int32_t q = p + 1; q <= count; ++q)
            if (roominfo[static_cast<size_t>(list[static_cast<size_t>(q)])].o <
                roominfo[static_cast<size_t>(list[static_cast<size_t>(p)])].o)
                std::swap(list[static_cast<size_t>(p)], list[static_cast<size_t>(q)]);
}

void LinkRooms() {
    const int32_t last = static_cast<int32_t>(roominfo.size()) - 1;
    for (int32_t i = 1; i <= last; ++i) {
        RoomRecord& room = roominfo[static_cast<size_t>(i)];
        // A `pid` below 1 marks a top-level room. A room whose `pid` matches no `id` enters
        // neither TopRooms nor a child list.
        if (room.pid < 1) {
            TopRooms.push_back(static_cast<int16_t>(i));
            ++TopRoomCount;
            room.ParentName.clear();
            continue;
        }
        for (int32_t j = 1; j <= last; ++j) {
            RoomRecord& parent = roominfo[static_cast<size_t>(j)];
            if (parent.id != room.pid) continue;
            // Slot 0 is made before the first child is added, so that ChildCount is also the index
            // of the last child.
            if (parent.Children.empty()) parent.Children.resize(1);
            ++parent.ChildCount;
            parent.Children.push_back(static_cast<int16_t>(i));
            room.ParentName = parent.na;
            // Only the first room with the matching `id` becomes the parent, so duplicate ids do
            // not list a child twice.
            break;
        }
    }
    SortByOrder(TopRooms, TopRoomCount);
    for (size_t i = 1; i < roominfo.size(); ++i)
        if (roominfo[i].ChildCount > 0) SortByOrder(roominfo[i].Children, roominfo[i].ChildCount);
}

// Null for 0 as well as for the one-past-the-end index of a failed lookup, so callers test only
// the pointer.
const RoomRecord* RoomAt(int32_t index) {
    if (index < 1 || index >= static_cast<int32_t>(roominfo.size())) return nullptr;
    return &roominfo[static_cast<size_t>(index)];
}

// The room figures; a lookup that names no room reads as a room of type 0 with no figures.
void TakeRoomFigures() {
    // Roomid and RelationId must already be in the table record. The stored indexes may be one
    // past the end, so they need a range check before use.
    TableInfo& t = TableRecords::MyTableInfo;
    t.RoomIndex = GetRoomIndexById(t.Roomid);
    t.RelationIndex = GetRoomIndexByRelationId(t.RelationId);
    const RoomRecord* relation = RoomAt(t.RelationIndex);
    t.JumpRoomMins = 0;
    // The related room's `grid` names a further room by its `Roomid`, and that room's `mins` is
    // taken. If a step of this chain finds nothing, the 0 set above stays.
    if (relation && relation->grid >= 1) {
        const RoomRecord* linked = RoomAt(GetRoomIndexById(relation->grid));
        t.JumpRoomMins = linked ? linked->mins : 0;
    }
    const RoomRecord* room = RoomAt(t.RoomIndex);
    t.RoomType = room ? room->rt : 0;
    t.RoomLnum = room ? room->lnum : 0;
    t.RoomDbc = room ? room->dbc : 0;
    t.GameId = room ? room->gid : 0;
}

}  // namespace

void ClearRooms() {
    roominfo.assign(1, RoomRecord{});
    TopRooms.assign(1, 0);
    TopRoomCount = 0;
}

void GetRoomInfoFromRoot(const platform::xml::Element& root) {
    // LinkRooms appends to the lists and counts up, so leftovers of an earlier load would be added
    // to. With a null root the rooms are still cleared and the figures set to 0.
    ClearRooms();
    platform::xml::Element list;
    if (root) {
        for (const auto& child : root.ChildElements())
            if (child.Name() == u"room") {
                list = child;
                break;
            }
    }
    if (list) {
        // At the edges, "0.5" passes the test below but rounds to 0 rooms, and "32767.4" gives
        // 32767, the largest int16_t index.
        const double n = RoomNumber(list, u"n");
        // An Integer count; more rooms than an index can name, or fewer than none, is no list.
        const int32_t count = (n >= 0.5 && n < 32767.5) ? static_cast<int32_t>(text::RoundHalfEven(n)) : 0;
        // A count above the children the list holds leaves the rooms past them empty.
        roominfo.resize(static_cast<size_t>(count) + 1);
        const auto children = list.ChildElements();
        // Children beyond the stated count are ignored. Rooms beyond the children keep `pid` 0, so
        // LinkRooms puts them among the top rooms.
        const size_t read = std::min(static_cast<size_t>(count), children.size());
        for (size_t i = 1; i <= read; ++i) ReadRoom(children[i - 1], roominfo[i]);
    }
    LinkRooms();
    TakeRoomFigures();
}

void GetRoomInfo() {
    const std::string path = Mod_Game::HallIniPath + "room_info.xml";
    if (!platform::sys::FileExists(path)) return;
    clsOperXML xml;
    const platform::xml::Element root = xml.LoadFiles(text::FromUtf8(path));
    GetRoomInfoFromRoot(root);
}

int32_t GetRoomIndexById(int32_t roomId) {
    const int32_t last = static_cast<int32_t>(roominfo.size()) - 1;
    for (int32_t i = 1; i <= last; ++i)
        if (roominfo[static_cast<size_t>(i)].Roomid == roomId) return i;
    // With five rooms a miss returns 6, never 0 or a negative number.
    return last + 1;
}

int32_t GetRoomIndexByRelationId(int32_t relationId) {
    const int32_t last = static_cast<int32_t>(roominfo.size()) - 1;
    for (int32_t i = 1; i <= last; ++i)
        if (roominfo[static_cast<size_t>(i)].id == relationId) return i;
    return last + 1;
}

}  // namespace Mod_Room
