// The room list: room_info.xml read into roominfo, rooms linked and sorted by their order, the
// current room's figures taken into the table record, and lookups that name no room.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/rules/TableRecords.h"
#include "client/clsOperXML.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

using Mod_Room::roominfo;

struct RoomCase {
    const char* name;
    const char16_t* xml;
    int32_t roomId, relationId;
    size_t entries;           // roominfo's size including slot 0
    int16_t roomType;
    int32_t lnum;
    double dbc, linkedMins;
    std::vector<int16_t> top;  // the top-level list from index 1
};

const char16_t kThree[] =
    u"<rooms><room n=\"3\">"
    u"<i id=\"1\" rid=\"101\" na=\"甲\" pid=\"0\" o=\"5\" rt=\"1\" mins=\"1000\" grid=\"102\" lnum=\"5\" dbc=\"2000.5\" gid=\"7\"/>"
    u"<i id=\"2\" rid=\"102\" na=\"乙\" pid=\"0\" o=\"2\" rt=\"2\" mins=\"300\" grid=\"0\" lnum=\"9\" dbc=\"10\" gid=\"8\"/>"
    u"<i id=\"3\" rid=\"103\" na=\"丙\" pid=\"1\" o=\"1\" rt=\"3\" mins=\"50\" grid=\"999\" lnum=\"2\" dbc=\"3\" gid=\"9\"/>"
    u"</room></rooms>";

const RoomCase kRoomCases[] = {
    // n 3 gives entries 1 to 3; o 5 and 2 sort to 2, 5; the relation room's grid names room 102.
    {"ThreeRoomsSortedByOrder", kThree, 101, 1, 4, 1, 5, 2000.5, 300, {0, 2, 1}},
    // The current room and the relation room differ: figures from the first, linked mins from the second.
    {"CurrentAndRelationDiffer", kThree, 102, 1, 4, 2, 9, 10, 300, {0, 2, 1}},
    // grid 0 on the relation room: no linked room.
    {"RelationWithoutGrid", kThree, 101, 2, 4, 1, 5, 2000.5, 0, {0, 2, 1}},
    // A grid naming no room, an unknown room id and an unknown relation id read as no room.
    {"GridNamingNoRoom", kThree, 101, 3, 4, 1, 5, 2000.5, 0, {0, 2, 1}},
    {"UnknownRoomId", kThree, 555, 1, 4, 0, 0, 0, 300, {0, 2, 1}},
    {"UnknownRelationId", kThree, 101, 77, 4, 1, 5, 2000.5, 0, {0, 2, 1}},
    // n larger than the children: surplus entries stay empty (pid 0: top level, o 0 first);
    // n below them: the first n.
    {"CountAboveChildren",
     u"<rooms><room n=\"3\"><i id=\"1\" rid=\"10\" pid=\"0\" o=\"4\" rt=\"2\"/></room></rooms>", 10, 1, 4, 2, 0, 0, 0,
     {0, 2, 3, 1}},
    {"CountBelowChildren",
     u"<rooms><room n=\"2\">"
     u"<i id=\"1\" rid=\"101\" pid=\"0\" o=\"5\" rt=\"1\"/><i id=\"2\" rid=\"102\" pid=\"0\" o=\"2\" rt=\"2\"/>"
     u"<i id=\"3\" rid=\"103\" pid=\"0\" o=\"1\" rt=\"3\"/></room></rooms>", 103, 1, 3, 0, 0, 0, 0, {0, 2, 1}},
    // An "n" out of range, a missing room element or a missing count: an empty list.
    {"CountOutOfRange", u"<rooms><room n=\"70000\"><i id=\"1\" rid=\"10\" rt=\"1\"/></room></rooms>", 10, 1, 1, 0, 0, 0, 0, {0}},
    {"NegativeCount", u"<rooms><room n=\"-2\"><i id=\"1\" rid=\"10\" rt=\"1\"/></room></rooms>", 10, 1, 1, 0, 0, 0, 0, {0}},
    {"NoRoomElement", u"<rooms><other n=\"1\"/></rooms>", 10, 1, 1, 0, 0, 0, 0, {0}},
    // Numbers read leniently: a text without a leading number is 0, 2.5 rounds to 2.
    {"LenientNumbers",
     u"<rooms><room n=\"1\"><i id=\"x\" rid=\"12abc\" pid=\"-1\" rt=\"2.5\" lnum=\"3.5\" dbc=\"7e2\"/></room></rooms>", 12, 0,
     2, 2, 4, 700, 0, {0, 1}},
};

class RoomList : public ::testing::TestWithParam<RoomCase> {
protected:
    void SetUp() override { TableRecords::ClearMyTableInfo(); }
};

TEST_P(RoomList, ReadsLinksAndPicksTheRoom) {
    const RoomCase& c = GetParam();
    clsOperXML xml;
    const auto root = xml.LoadXMLString(c.xml);
    TableRecords::MyTableInfo.Roomid = c.roomId;
    TableRecords::MyTableInfo.RelationId = c.relationId;
    Mod_Room::GetRoomInfoFromRoot(root);
    const TableInfo& t = TableRecords::MyTableInfo;
    EXPECT_EQ(roominfo.size(), c.entries);
    EXPECT_EQ(t.RoomType, c.roomType);
    EXPECT_EQ(t.RoomLnum, c.lnum);
    EXPECT_DOUBLE_EQ(t.RoomDbc, c.dbc);
    EXPECT_DOUBLE_EQ(t.JumpRoomMins, c.linkedMins);
    EXPECT_EQ(Mod_Room::TopRooms, c.top);
    EXPECT_EQ(Mod_Room::TopRoomCount, static_cast<int16_t>(c.top.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomList, ::testing::ValuesIn(kRoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RoomLinks, ParentsChildrenAndUnknownParents) {
    clsOperXML xml;
    const auto root = xml.LoadXMLString(
        u"<r><room n=\"5\">"
        u"<i id=\"1\" na=\"类\" pid=\"0\" o=\"1\"/>"
        u"<i id=\"2\" na=\"慢\" pid=\"1\" o=\"9\"/>"
        u"<!-- a comment between the rooms -->"
        u"<i id=\"3\" na=\"快\" pid=\"1\" o=\"3\"/>"
        u"<i id=\"4\" na=\"孤\" pid=\"42\" o=\"1\"/>"
        u"<i id=\"5\" na=\"同\" pid=\"1\" o=\"3\"/>"
        u"</room></r>");
    Mod_Room::GetRoomInfoFromRoot(root);
    ASSERT_EQ(roominfo.size(), 6u);
    EXPECT_EQ(roominfo[1].ChildCount, 3);
    // Sorted by o; equal o values keep their order.
    EXPECT_EQ(roominfo[1].Children, (std::vector<int16_t>{0, 3, 5, 2}));
    EXPECT_EQ(roominfo[2].ParentName, u"类");
    // A parent that is not in the list: no parent's name, in no list.
    EXPECT_EQ(roominfo[4].ParentName, u"");
    EXPECT_EQ(Mod_Room::TopRooms, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(Mod_Room::GetRoomIndexById(12345), 6);
    EXPECT_EQ(Mod_Room::GetRoomIndexByRelationId(5), 5);
}

TEST(RoomFile, MissingFileKeepsTheStartValuesAndTheFileIsReadInGbk) {
    qxclient::TempInstall install("rooms");
    TableRecords::ClearMyTableInfo();
    Mod_Room::ClearRooms();
    Mod_Game::SetProgramFolder(install.GameFolder());
    Mod_Game::SetFolders();
    TableRecords::MyTableInfo.Roomid = 102;
    Mod_Room::GetRoomInfo();
    EXPECT_EQ(roominfo.size(), 1u);
    EXPECT_EQ(TableRecords::MyTableInfo.RoomType, 0);

    install.CopySampleRoomList();
    TableRecords::MyTableInfo.RelationId = 11;
    Mod_Room::GetRoomInfo();
    EXPECT_EQ(TableRecords::MyTableInfo.RoomType, 1);
    EXPECT_EQ(roominfo[static_cast<size_t>(TableRecords::MyTableInfo.RoomIndex)].na, u"高手场");
    EXPECT_DOUBLE_EQ(TableRecords::MyTableInfo.JumpRoomMins, 20000);  // room 11 links to 102
    Mod_Game::SetProgramFolder("");
}

}  // namespace
