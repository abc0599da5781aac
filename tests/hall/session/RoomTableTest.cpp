// The room table read from room_info.xml: numbers as the file writes them, the linking to
// parents, the order of siblings, the lookups, and the files that hold no usable list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hall/Mod_Game.h"
#include "hall/Mod_RoomInfo.h"
#include "client/clsOperXML.h"
#include "platform/text/TextCodec.h"
#include "tests/TestPaths.h"

namespace {

using platform::text::FromUtf8;

// Wraps the given entries in a small document and reads it into the table. The room element stands
// after a sibling of another name, so the reader has to reach past `<other/>` to find it. Both
// arguments go in unescaped: a case that wants an ampersand must write it as an entity. `n` is
// text, so a case can state a count that does not match the entries.
void ReadRooms(const std::string& rooms, const std::string& n) {
    clsOperXML xml;
    const auto root = xml.LoadXMLString(FromUtf8("<list><other/><room n=\"" + n + "\">" + rooms + "</room></list>"));
    Mod_Room::GetRoomInfoFromRoot(root);
}

// TopRooms is read from 1 up to and including TopRoomsNum, and each slot holds an index into
// roominfo. A top room without a name shows up as an empty string, not as a shorter list.
std::vector<std::u16string> TopNames() {
    std::vector<std::u16string> names;
    for (int i = 1; i <= Mod_Room::TopRoomsNum; ++i) names.push_back(Mod_Room::roominfo[Mod_Room::TopRooms[i]].na);
    return names;
}

// The table and IniPath are shared by the whole program, so both are put back around each test.
// `dir_` stays empty unless a test makes a folder, and only then is anything removed from the
// disk.
class RoomTable : public ::testing::Test {
protected:
    void SetUp() override { Mod_Room::ClearRoomTable(); }
    void TearDown() override {
        Mod_Room::ClearRoomTable();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        Mod_Game::IniPath.clear();
    }
    std::filesystem::path dir_;
};

TEST_F(RoomTable, NumbersAreReadAsTheFileWritesThem) {
    struct Case {
        const char* attr;
        const char* text;
        double expected;  // of the field the attribute fills
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Blanks are skipped even
    // between digits, so "1 2" is 12. The entity turns the `rid` text into &H10, which is
    // hexadecimal 16. A value too large for its field becomes 0 instead of wrapping or stopping
    // the read: 2147483648 is one above the largest signed 32-bit number, and 1E400 is beyond a
    // double. Empty text and text that does not start as a number also give 0.
    const Case cases[] = {
        {"o", "70000", 0},   {"o", "2.5", 2},   {"o", "3.5", 4},      {"rid", "&amp;H10", 16}, {"mins", "1.5", 1.5},
        {"pid", "1 2", 12},  {"o", "-3", -3},   {"gid", "16777218", 16777218}, {"id", "", 0}, {"id", "x7", 0},
        {"gid", "&amp;H123456789", 0}, {"id", "2147483648", 0}, {"mins", "1E400", 0}, {"rt", " 4 ", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attr) + "=" + c.text);
        ReadRooms(std::string("<r na=\"x\" ") + c.attr + "=\"" + c.text + "\"/>", "1");
        // Element 0 plus the one entry. Nothing clears the table between the cases, so a size that
        // stays at 2 also shows that each read replaces the previous one.
        ASSERT_EQ(Mod_Room::roominfo.size(), 2u);
        const RoomRecord& r = Mod_Room::roominfo[1];
        const std::string a = c.attr;
        // Every field is widened to double so that one column of expected values serves both the
        // whole numbers and `mins`. The chain ends in `r.id`, so a case for a new attribute needs
        // a branch of its own here.
        const double got = a == "o" ? r.o : a == "rid" ? r.Roomid : a == "mins" ? r.mins : a == "pid" ? r.pid
                         : a == "gid" ? r.gid : a == "rt" ? r.rt : r.id;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(RoomTable, ProgramNamesArePlainOrTheRoomHasNone) {
    struct Case {
        const char* exe;
        const char16_t* stored;
    };
    // Blanks around the name are cut off; letters, digits, underscores and single dots pass. Two
    // dots in a row, a slash, a hyphen, an inner blank or a character outside ASCII empties the
    // whole name instead of being dropped from it.
    const Case cases[] = {
        {"  game1 ", u"game1"}, {"tolmar", u"tolmar"}, {"Game_2.bin", u"Game_2.bin"}, {"../x", u""},
        {"a..b", u""},          {"a/b", u""},          {"a-b", u""},                 {"", u""},
        {"\xe6\xb8\xb8\xe6\x88\x8f", u""},  {"a b", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exe);
        ReadRooms(std::string("<r na=\"  A \" ds=\" d \" exe=\"") + c.exe + "\" gid=\"16\"/>", "1");
        EXPECT_EQ(Mod_Room::roominfo[1].gameExeName, c.stored);
        // Only the program name is trimmed: the room's name and description keep their blanks.
        EXPECT_EQ(Mod_Room::roominfo[1].na, u"  A ");
        EXPECT_EQ(Mod_Room::roominfo[1].ds, u" d ");
    }
}

TEST_F(RoomTable, SiblingsFollowTheExchangeSortAndChildrenTheirFirstParent) {
    struct Case {
        const char* name;
        const char* rooms;
        const char* n;
        std::vector<std::u16string> top;
    };
    // The exchange sort does not keep equal entries in file order. With A=2, B=2, C=1 the first
    // place is compared with B (equal, no swap) and then with C (swap), which leaves C, B, A. When
    // `n` is 3 but two entries follow, the unfilled third record has `o` 0 and so sorts first with
    // an empty name. A negative `n`, or one above 32767, gives no list.
    const Case cases[] = {
        {"o 3,1,2", "<r na=\"c\" o=\"3\"/><r na=\"a\" o=\"1\"/><r na=\"b\" o=\"2\"/>", "3", {u"a", u"b", u"c"}},
        {"equal o", "<r na=\"A\" o=\"2\"/><r na=\"B\" o=\"2\"/><r na=\"C\" o=\"1\"/>", "3", {u"C", u"B", u"A"}},
        {"n above the entries", "<r na=\"x\" o=\"5\"/><r na=\"y\" o=\"1\"/>", "3", {u"", u"y", u"x"}},
        {"entries after n", "<r na=\"x\"/><r na=\"y\"/>", "1", {u"x"}},
        {"negative n", "<r na=\"x\"/>", "-1", {}},
        {"n above 16 bits", "<r na=\"x\"/>", "40000", {}},
        {"comments are no entries", "<!-- c --><r na=\"x\"/>text<r na=\"y\"/>", "2", {u"x", u"y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadRooms(c.rooms, c.n);
        EXPECT_EQ(TopNames(), c.top);
    }

    // Two rooms with id 1: the child goes to the lower index; a pid naming nothing is nowhere;
    // a room naming its own id is its own child.
    ReadRooms("<r id=\"1\" na=\"P\" rid=\"5\"/><r id=\"1\" na=\"Q\"/><r id=\"2\" pid=\"1\" na=\"k2\" o=\"2\"/>"
              "<r id=\"3\" pid=\"1\" na=\"k1\" o=\"1\"/><r id=\"4\" pid=\"99\" na=\"lost\" rid=\"44\"/>"
              "<r id=\"6\" pid=\"6\" na=\"self\"/>",
              "6");
    // Indices follow the file from 1: P, Q, k2, k1, lost, self. Slot 0 of a childList is a filler,
    // so the list is one longer than childNum, and k1 (index 4, `o` 1) stands before k2 (index 3,
    // `o` 2).
    const auto& rooms = Mod_Room::roominfo;
    EXPECT_EQ(rooms[1].childNum, 2);
    EXPECT_EQ(rooms[1].childList, (std::vector<int16_t>{0, 4, 3}));
    EXPECT_EQ(rooms[2].childNum, 0);
    EXPECT_EQ(rooms[3].parentName, u"P");
    EXPECT_EQ(rooms[5].parentName, u"");
    EXPECT_EQ(rooms[6].childList, (std::vector<int16_t>{0, 6}));
    // Only rooms without a parent id are top rooms, so neither "lost" nor "self" appears here.
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"P", u"Q"}));
    EXPECT_EQ(Mod_Room::GetRoomIndexByRelationId(1), 1);
    EXPECT_EQ(Mod_Room::GetRoomIndexById(44), 5);
    // An unknown id gives 0, which is also a valid index. Element 0 must therefore stay blank, as
    // the next two checks require, or a failed lookup would yield a real room.
    EXPECT_EQ(Mod_Room::GetRoomIndexById(12345), 0);
    EXPECT_EQ(Mod_Room::roominfo[0].Roomid, 0);
    EXPECT_TRUE(Mod_Room::roominfo[0].gameExeName.empty());
}

TEST_F(RoomTable, TheFileInItsDeclaredEncodingOrNothing) {
    dir_ = std::filesystem::temp_directory_path() / ("qx-rooms-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    Mod_Game::IniPath = FromUtf8(dir_.string() + "/");
    const std::string file = (dir_ / "room_info.xml").string();
    // No file: the table keeps element 0 only.
    Mod_Room::GetRoomInfo();
    EXPECT_EQ(Mod_Room::roominfo.size(), 1u);
    EXPECT_EQ(Mod_Room::TopRoomsNum, 0);
    EXPECT_EQ(Mod_Room::GetRoomIndexByRelationId(0), 0);
    // A GBK file: the names arrive as text.
    std::ofstream(file, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<rooms><room n=\"1\"><r id=\"7\" na=\""
        << platform::text::ToGbk(u"\u6251\u514b") << "\" exe=\"tolmar\"/></room></rooms>";
    // The stream above was a temporary that closed at the end of its statement, so the file is
    // complete on disk before it is read.
    Mod_Room::GetRoomInfo();
    ASSERT_EQ(Mod_Room::roominfo.size(), 2u);
    EXPECT_EQ(Mod_Room::roominfo[1].na, u"\u6251\u514b");
    // A file that is no document: the table is emptied.
    std::ofstream(file, std::ios::binary) << "<rooms><room n=\"1\"><r";
    // The previous read left one room in the table, so this shows that a failed read does not
    // leave the old rooms standing.
    Mod_Room::GetRoomInfo();
    EXPECT_EQ(Mod_Room::roominfo.size(), 1u);
    EXPECT_EQ(Mod_Room::TopRoomsNum, 0);
}

TEST_F(RoomTable, TheSampleInstallationListsItsCategoriesAndTheCardGame) {
    // These expectations depend on the room_info.xml of the sample installation and have to change
    // together with it.
    Mod_Game::IniPath = FromUtf8(std::string(QX_INSTALL_DIR) + "/ini/");
    Mod_Room::GetRoomInfo();
    // Categories by `o`, the room entered at once last (equal `o` with the arena).
    EXPECT_EQ(TopNames(), (std::vector<std::u16string>{u"\u91d1\u5e01\u573a", u"\u79ef\u5206\u573a",
                                                       u"\u7ade\u6280\u573a", u"\u5feb\u901f\u5f00\u59cb"}));
    const int16_t quick = Mod_Room::GetRoomIndexByRelationId(4);
    // Stops the test on the not-found answer 0, since the checks below would otherwise look at the
    // blank element. This lookup goes by `id`, while GetRoomIndexById goes by `rid`.
    ASSERT_GT(quick, 0);
    EXPECT_EQ(Mod_Room::roominfo[quick].Roomid, 401);
    const RoomRecord& first = Mod_Room::roominfo[Mod_Room::GetRoomIndexById(101)];
    EXPECT_EQ(first.gameExeName, u"tolmar");
    EXPECT_EQ(first.gid, 16777218);
    EXPECT_EQ(first.parentName, u"\u91d1\u5e01\u573a");
    // The room whose parent does not exist is listed nowhere.
    const int16_t lost = Mod_Room::GetRoomIndexByRelationId(41);
    ASSERT_GT(lost, 0);
    EXPECT_TRUE(Mod_Room::roominfo[lost].parentName.empty());
    // The filler 0 at the front of each childList cannot match, because `lost` was just shown to
    // be above 0.
    for (const RoomRecord& r : Mod_Room::roominfo)
        for (int16_t child : r.childList) EXPECT_NE(child, lost);
}

}  // namespace
