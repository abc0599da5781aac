/*
 * Turns a room list document into an indexed table of rooms and answers lookups in it. GetRoomInfo
 * loads the document and passes its root to GetRoomInfoFromRoot, which clears the table, reads the
 * entries and then links them; linking waits until all are read because a parent may stand after
 * its child. The shared state is `roominfo`, `TopRooms` and `TopRoomsNum`, with rooms counted from
 * 1, so an index of 0 can mean no room. Each number is converted in its own trapped step, so a bad
 * value costs that one field.
 */
#include "hall/Mod_RoomInfo.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "hall/Mod_Game.h"
#include "client/Mod_GameLog.h"
#include "client/clsOperXML.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

// Starts with the unused entry 0, so the first push_back lands at index 1 and TopRoomsNum equals
// size() - 1.
std::vector<int16_t> TopRooms(1);
int16_t TopRoomsNum = 0;

namespace {

namespace rtx = platform::text;

constexpr char kRoomModule[] = "Mod_Room";

// A field the file gives a value outside its range stays 0; the reader logs it and goes on.
[[noreturn]] void RoomOverflow() { throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow"); }

double RoomListNumber(const platform::xml::Element& e, std::u16string_view name) {
    const auto v = e.Attribute(name);
    // A missing attribute gives the same 0 as an attribute that holds 0; callers cannot tell the
    // two apart.
    if (!v) return 0;
    const double d = rtx::Val(*v);  // error 6 for a hexadecimal beyond 32 bits
    // `mins` is stored without the range check of RoomListWhole, so an infinite or NaN value has
    // to be stopped here.
    if (!std::isfinite(d)) RoomOverflow();
    return d;
}

template <class T>
T RoomListWhole(const platform::xml::Element& e, std::u16string_view name) {
    // Rounding comes before the range check: for int16_t, 32767.4 becomes 32767 and passes, while
    // 32767.5 becomes 32768 and overflows.
    const double r = rtx::RoundHalfEven(RoomListNumber(e, name));
    // Must stand before the cast, since converting a double outside the range of T is undefined
    // behaviour.
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) && r <= static_cast<double>(std::numeric_limits<T>::max())))
        RoomOverflow();
    return static_cast<T>(r);
}

std::u16string RoomListText(const platform::xml::Element& e, std::u16string_view name) {
    const auto v = e.Attribute(name);
    return v ? *v : std::u16string();
}

void RoomStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kRoomModule, f); }

void ReadRoomEntry(const platform::xml::Element& e, RoomRecord& r) {
    const char* proc = "GetRoomInfo";
    // A throw skips the rest of its lambda, so with one shared step a bad `id` would also lose
    // `rid`, `pic` and the other numbers.
    RoomStep(proc, [&] { r.id = RoomListWhole<int32_t>(e, u"id"); });
    RoomStep(proc, [&] { r.Roomid = RoomListWhole<int32_t>(e, u"rid"); });
    r.na = RoomListText(e, u"na");
    RoomStep(proc, [&] { r.pic = RoomListWhole<int32_t>(e, u"pic"); });
    RoomStep(proc, [&] { r.pid = RoomListWhole<int32_t>(e, u"pid"); });
    RoomStep(proc, [&] { r.o = RoomListWhole<int16_t>(e, u"o"); });
    r.ds = RoomListText(e, u"ds");
    RoomStep(proc, [&] { r.rt = RoomListWhole<int16_t>(e, u"rt"); });
    RoomStep(proc, [&] { r.mins = RoomListNumber(e, u"mins"); });
    // The program name becomes a folder, a program and a launcher argument: a name that is not
    // plain gives a room without a program.
    const std::u16string exe = rtx::Trim(RoomListText(e, u"exe"));
    // The trimmed name is both tested and stored, so spaces around a name do no harm, while a
    // space inside it empties the field.
    r.gameExeName = IsPlainProgramName(exe) ? exe : std::u16string();
    RoomStep(proc, [&] { r.gid = RoomListWhole<int32_t>(e, u"gid"); });
}

// The exchange sort by `o`: a later entry with a smaller `o` changes places with the earlier.
void SortRoomsByOrder(std::vector<int16_t>& list, int32_t count) {
    // Orders 3, 1, 2 become 1, 3, 2 after a = 1 and 1, 2, 3 after a = 2. The sort is not stable:
    // two rooms of order 2 followed by one of order 1 end with the two changed round.
    for (int32_t a = 1; a <= count; ++a)
        for (int32_t b = a + 1; b <= count; ++b)
            if (roominfo[static_cast<size_t>(list[static_cast<size_t>(a)])].o >
                roominfo[static_cast<size_t>(list[static_cast<size_t>(b)])].o)
                std::swap(list[static_cast<size_t>(a)], list[static_cast<size_t>(b)]);
}

// Appends to TopRooms and the child lists, so it needs them in their starting state and must run
// once per table. The sort reads `childList` from 1 to `childNum`, so that list too has to start
// with an unused entry 0.
void LinkRoomTable() {
    const int32_t last = static_cast<int32_t>(roominfo.size()) - 1;
    for (int32_t i = 1; i <= last; ++i) {
        RoomRecord& room = roominfo[static_cast<size_t>(i)];
        if (room.pid <= 0) {
            ++TopRoomsNum;
            TopRooms.push_back(static_cast<int16_t>(i));
            room.parentName.clear();
            continue;
        }
        // The first room with the wanted `id` becomes the parent, the same one
        // GetRoomIndexByRelationId returns when ids repeat. A `pid` that matches no `id` leaves
        // the room out of TopRooms and out of the child lists.
        for (int32_t j = 1; j <= last; ++j) {
            RoomRecord& parent = roominfo[static_cast<size_t>(j)];
            if (parent.id != room.pid) continue;
            ++parent.childNum;
            parent.childList.push_back(static_cast<int16_t>(i));
            room.parentName = parent.na;
            break;
        }
    }
    if (TopRoomsNum > 0) SortRoomsByOrder(TopRooms, TopRoomsNum);
    // Children are sorted after the whole linking pass, because a later room can still join an
    // earlier room's list.
    for (int32_t i = 1; i <= last; ++i) {
        RoomRecord& room = roominfo[static_cast<size_t>(i)];
        if (room.childNum > 0) SortRoomsByOrder(room.childList, room.childNum);
    }
}

std::u16string RoomNum(int64_t v) { return rtx::FromUtf8(std::to_string(v)); }

}  // namespace

void ClearRoomTable() {
    roominfo.assign(1, RoomRecord{});
    TopRooms.assign(1, 0);
    TopRoomsNum = 0;
}

void GetRoomInfoFromRoot(const platform::xml::Element& root) {
    ClearRoomTable();
    platform::xml::Element list;
    if (root) {
        for (const auto& child : root.ChildElements())
            if (child.Name() == u"room") {
                list = child;
                break;
            }
    }
    if (list) {
        int16_t n = 0;
        // A count that is missing or outside int16_t, such as 40000, leaves n at 0 and the table
        // without rooms.
        RoomStep("GetRoomInfo", [&] { n = RoomListWhole<int16_t>(list, u"n"); });
        // A negative count gives no rooms. A count above the entries the list holds leaves the
        // rooms past them all-zero: top-level rooms with no name and order 0.
        if (n > 0) {
            roominfo.resize(static_cast<size_t>(n) + 1);
            // The entries are the element children of "room"; comments and texts are not entries.
            const auto entries = list.ChildElements();
            // With n = 5 and three entries, rooms 1 to 3 are read; with n = 3 and five entries,
            // the last two are ignored.
            const size_t read = std::min(static_cast<size_t>(n), entries.size());
            for (size_t k = 1; k <= read; ++k) ReadRoomEntry(entries[k - 1], roominfo[k]);
        }
    }
    // Also runs for the empty table, where `last` is 0 and both loops are skipped.
    LinkRoomTable();
}

void GetRoomInfo() {
    const std::string path = rtx::ToUtf8(Mod_Game::IniPath) + "room_info.xml";
    if (!platform::sys::FileExists(path)) return;
    clsOperXML xml;
    platform::xml::Element root;
    // If loading throws, `root` keeps its empty default and the next call still clears the old
    // table.
    RoomStep("GetRoomInfo", [&] { root = xml.LoadFiles(rtx::FromUtf8(path)); });
    GetRoomInfoFromRoot(root);
}

int16_t GetRoomIndexByRelationId(int32_t id) {
    Mod_Game::LogTrace(u"GetRoomIndexByRelationId", u"  id = " + RoomNum(id));
    const int32_t last = static_cast<int32_t>(roominfo.size()) - 1;
    // Starting at 1 keeps the empty entry 0 out of the search, but an id of 0 can still match a
    // room whose `id` was missing or bad.
    for (int32_t i = 1; i <= last; ++i)
        if (roominfo[static_cast<size_t>(i)].id == id) return static_cast<int16_t>(i);
    return 0;
}

// Compares `Roomid`, read from `rid`, and not the `id` that `pid` refers to; the two numbers are
// not interchangeable.
int16_t GetRoomIndexById(int32_t roomId) {
    Mod_Game::LogTrace(u"GetRoomIndexById", u"  Roomid = " + RoomNum(roomId));
    const int32_t last = static_cast<int32_t>(roominfo.size()) - 1;
    for (int32_t i = 1; i <= last; ++i)
        if (roominfo[static_cast<size_t>(i)].Roomid == roomId) return static_cast<int16_t>(i);
    return 0;
}

bool IsPlainProgramName(std::u16string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // A single dot passes the character test below, so two in a row need this test of their own.
    if (name.find(u"..") != std::u16string_view::npos) return false;
    for (char16_t c : name) {
        // Explicit ranges do not depend on the locale, so accented letters and full-width digits
        // are refused.
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'_' || c == u'.';
        if (!plain) return false;
    }
    return true;
}

}  // namespace Mod_Room
