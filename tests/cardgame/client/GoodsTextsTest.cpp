// What the game client reads from the platform's files and its own prize table: the chip
// setting in userinfo.ini (beside the remembered logins that the platform client reorders), the
// goods texts of items.ini and the exchange window's pages, the card-type task texts and the
// ranking prize table of award.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GetInfo.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/clsIniFile.h"
#include "client/logins/RememberedLogins.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Checks the readers of the chip setting, goods texts and card-type tasks against small ini files
// that the tests write themselves. SetUp builds a directory tree under the system's temporary
// folder and points the static paths of Mod_Game at it; Items, Award and Userinfo put a file where
// the matching reader looks. A test writes its file, sets the static inputs such as UserAccount,
// RoomLnum or JadeMultiple, calls the reader and compares the returned value and the output
// parameters. Those inputs are shared by the whole process, so TearDown sets them back before the
// next test.
class GoodsTexts : public ::testing::Test {
protected:
    void SetUp() override {
        qxclient::ResetClient();
        // The process id keeps test programs running at the same time apart. An id can come round
        // again, so leftovers under the same name are removed before the tree is built.
        dir_ = fs::temp_directory_path() / ("qx_tolmar_goods_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "ini");
        fs::create_directories(dir_ / "user");
        fs::create_directories(dir_ / "game" / "ini");
        // The three ini paths end in a slash, LogFolder does not; keep that difference when adding
        // a path.
        Mod_Game::HallIniPath = (dir_ / "ini").string() + "/";
        Mod_Game::HallUserPath = (dir_ / "user").string() + "/";
        Mod_Game::GameIniPath = (dir_ / "game" / "ini").string() + "/";
        Mod_Game::LogFolder = dir_.string();
        Mod_Game::InstallErrorSink();
        platform::sys::SetTrapsOn(true);
        Mod_Function::JadeMultiple = 0;
    }
    void TearDown() override {
        Mod_Function::JadeMultiple = 0;
        TableRecords::MyTableInfo.RoomLnum = 0;
        TableRecords::MyTableInfo.Roomid = 0;
        Mod_Game::UserAccount.clear();
        qxclient::ResetClient();
        fs::remove_all(dir_);
    }
    // Writes a file in the files' code page (GBK) from UTF-8 lines.
    void WriteFile(const fs::path& path, const std::string& utf8) {
        // Binary mode keeps the GBK bytes and the "\n" ends as given. The temporary stream closes
        // at the end of the statement, so the file is complete before a reader opens it.
        std::ofstream(path, std::ios::binary) << platform::text::Utf8ToGbk(utf8);
    }
    void Items(const std::string& utf8) { WriteFile(dir_ / "ini" / "items.ini", utf8); }
    void Award(const std::string& utf8) { WriteFile(dir_ / "game" / "ini" / "award.ini", utf8); }
    void Userinfo(const std::string& utf8) { WriteFile(dir_ / "user" / "userinfo.ini", utf8); }
    // Reads the key back through a new clsIniFile at each call, so a check sees what the file
    // holds now. A key that is absent comes back as an empty string.
    std::u16string UserKey(const std::u16string& key) {
        clsIniFile ini;
        ini.SetINIFileName(platform::text::FromUtf8((dir_ / "user" / "userinfo.ini").string()));
        return ini.GetIniKey(u"user", key);
    }
    fs::path dir_;
};

// ---- the chip setting ---------------------------------------------------------------------------

TEST_F(GoodsTexts, ChipSettingIsReadForTheAccountsEntry) {
    // Two fallbacks are told apart here: 1 when no entry matches the account or the value
    // overflows, 0 when the entry exists but its chip is absent, negative or not a number. A room
    // maximum above 0 caps the stored value, so chip 5 with maximum 3 gives 3; maximum 0 means no
    // cap and gives 5.
    const struct {
        const char* file;  // "" = no file
        const char16_t* account;
        int32_t roomChipMax;
        int32_t expected;
    } cases[] = {
        {"[user]\nnum=1\nusername1=abc\nchip1=5\n", u"abc", 3, 3},
        {"[user]\nnum=1\nusername1=abc\nchip1=5\n", u"abc", 0, 5},
        {"[user]\nnum=1\nusername1=abc\n", u"abc", 0, 0},                         // no chip key
        {"[user]\nnum=2\nusername1=abc\nchip1=7\nusername2=abc\nchip2=9\n", u"abc", 0, 7},
        {"[user]\nnum=1\nusername1=abc\nchip1=5\n", u"ABC", 0, 1},                // another letter case
        {"", u"abc", 0, 1},                                                        // no file
        {"[user]\nnum=1\nusername1=abc\nchip1=-4\n", u"abc", 0, 0},
        {"[user]\nnum=1\nusername1=abc\nchip1=x\n", u"abc", 0, 0},
        {"[user]\nnum=1\nusername1=abc\nchip1=70000\n", u"abc", 0, 1},            // beyond 16 bits
        {"[user]\nnum=1\nusername2=abc\nchip2=5\n", u"abc", 0, 1},                // entry 2 beyond num
        {"[user]\nnum=1\nusername1=zed\nchip1=5\n", u"abc", 2, 1},                // the default is not capped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Without this removal the case with no file would read the file of the case before it.
        fs::remove(dir_ / "user" / "userinfo.ini");
        if (*c.file) Userinfo(c.file);
        Mod_Game::UserAccount = c.account;
        TableRecords::MyTableInfo.RoomLnum = c.roomChipMax;
        EXPECT_EQ(Mod_Game::GetUserChipSetting(), c.expected);
    }
}

TEST_F(GoodsTexts, ChipSettingIsWrittenToTheAccountsEntryOnly) {
    Mod_Game::UserAccount = u"abc";
    // A room id other than 0 is the condition for a write.
    TableRecords::MyTableInfo.Roomid = 101;
    Userinfo("[user]\nnum=3\nusername1=zed\nusername2=abc\nchip2=9\nusername3=abc\n");
    // Entries 2 and 3 both name abc. The first match takes the write, so chip2 goes from 9 to 4
    // and entry 3 still has no chip key.
    EXPECT_EQ(Mod_Game::updateUserChip(4), 4);
    EXPECT_EQ(UserKey(u"chip2"), u"4");
    EXPECT_EQ(UserKey(u"chip3"), u"");
    EXPECT_EQ(Mod_Game::updateUserChip(0), 0);  // stored, but the caller keeps its setting
    EXPECT_EQ(UserKey(u"chip2"), u"0");

    TableRecords::MyTableInfo.Roomid = 0;  // no room: nothing written
    // A refused write returns 0, and so does a stored 0 above. The return value alone can't tell
    // them apart, which is why the key in the file is checked as well.
    EXPECT_EQ(Mod_Game::updateUserChip(6), 0);
    EXPECT_EQ(UserKey(u"chip2"), u"0");

    TableRecords::MyTableInfo.Roomid = 101;
    Mod_Game::UserAccount = u"nobody";
    EXPECT_EQ(Mod_Game::updateUserChip(6), 0);
    // With num=3 a fourth key would mean that an entry had been appended for the unknown account.
    EXPECT_EQ(UserKey(u"chip4"), u"");
    fs::remove(dir_ / "user" / "userinfo.ini");
    EXPECT_EQ(Mod_Game::updateUserChip(6), 0);
    EXPECT_FALSE(fs::exists(dir_ / "user" / "userinfo.ini"));
}

// The platform client renumbers the entries (newest first, gaps closed): the chip setting stays
// with its account, and the next write finds the account's new entry.
TEST_F(GoodsTexts, ChipSettingFollowsItsAccountWhenThePlatformReorders) {
    // Number 2 is a gap. After the reorder abc, with the later time, is entry 1 and zed is entry
    // 2, so chip3=4 has to arrive as chip1=4 and chip1=2 as chip2=2.
    Userinfo("[user]\nnum=3\nusername1=zed\ntime1=2013-02-20 10:00:00\nchip1=2\n"
             "username3=abc\ntime3=2013-02-22 10:00:00\nchip3=4\n");
    Mod_Game::UserAccount = u"abc";
    TableRecords::MyTableInfo.Roomid = 101;
    // The platform side gets its path separately from Mod_Game::HallUserPath; both must name the
    // same file, and this one must be set before GetUserinfo.
    Mod_Function::SetUserinfoPath(platform::text::FromUtf8((dir_ / "user" / "userinfo.ini").string()));
    Mod_Function::GetUserinfo();
    EXPECT_EQ(UserKey(u"username1"), u"abc");
    EXPECT_EQ(Mod_Game::GetUserChipSetting(), 4);
    EXPECT_EQ(Mod_Game::updateUserChip(6), 6);
    EXPECT_EQ(UserKey(u"chip1"), u"6");
    Mod_Game::UserAccount = u"zed";
    EXPECT_EQ(Mod_Game::GetUserChipSetting(), 2);
}

// ---- goods texts -------------------------------------------------------------------------------

constexpr char kItems[] =
    "[道具]\nnum=6\n"
    "1=1|香烟|10|q1|包|<c:255,255,0,0>一包烟</c>\n"
    "2=5|奖券|0|q2|张|抽奖用|每日清零\n"
    "3=1|重复|99|q1|个|后面的\n"
    "4=7|五段|1|q9|个\n"
    "5=x|坏的|1|q1|个|说明\n"
    "6=8|缺品质|3|qz|盒|说明\n"
    "[品质]\nq1=普通|<c:255,1,2,3>\nq2=稀有|<c:255,4,5,6>|多余\n";

// Goods are found by the first field of the value, not by the ini key: goods 5 stands under key 2.
// Goods 1 appears under keys 1 and 3, and the earlier record wins.
TEST_F(GoodsTexts, GoodsNamesAndTooltips) {
    Items(kItems);
    std::u16string unit = u"old";
    EXPECT_EQ(Mod_GetInfo::GetGoodsName(1, 1, unit), u"香烟");
    EXPECT_EQ(unit, u"包");
    // A record that is found but too short clears the unit, while an id without a record leaves
    // the caller's unit as it was.
    EXPECT_EQ(Mod_GetInfo::GetGoodsName(7, 1, unit), Mod_GetInfo::kUnknownGoods);  // five fields
    EXPECT_EQ(unit, u"");
    unit = u"kept";
    EXPECT_EQ(Mod_GetInfo::GetGoodsName(99, 0, unit), u"未知");
    EXPECT_EQ(unit, u"kept");

    // The fifth output field is the tooltip: quality colour, name, then description. Goods 1 takes
    // its colour from q1, which has exactly two fields. Goods 5 (q2 has three) and goods 8 (qz is
    // absent) get the fallback prefix. An unknown id still yields the tooltip's frame around an
    // empty name, whereas the five-field record 7 yields nothing at all.
    const struct {
        int32_t id;
        std::vector<std::u16string> fields;
    } cases[] = {
        {1, {u"1", u"香烟", u"10", u"q1", u"<c:255,1,2,3><s:10>香烟</s></c><c:255,255,0,0>一包烟</c>", u""}},
        // two quality fields required; the description's own "|" comes back
        {5, {u"5", u"奖券", u"0", u"q2", u"</c:255,255,255,255><s:10>奖券</s></c>抽奖用|每日清零", u""}},
        {7, {u"", u"", u"", u"", u"", u""}},
        {8, {u"8", u"缺品质", u"3", u"qz", u"</c:255,255,255,255><s:10>缺品质</s></c>说明", u""}},
        {99, {u"", u"", u"", u"", u"</c:255,255,255,255><s:10></s></c>", u""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::u16string> fields(6, u"stale");
        Mod_GetInfo::GetGoodsInfo(c.id, fields);
        EXPECT_EQ(fields, c.fields);
    }
    // A vector with fewer than six elements is emptied but keeps its size.
    std::vector<std::u16string> small(4, u"stale");
    Mod_GetInfo::GetGoodsInfo(1, small);
    EXPECT_EQ(small, std::vector<std::u16string>(4));
}

TEST_F(GoodsTexts, AnEmptyGoodsKeyHidesTheRecordsBehindIt) {
    // Key 3 is absent although num is 4, so the search ends there: goods 302 under key 2 is found,
    // goods 303 under key 4 is not.
    Items("[道具]\nnum=4\n1=1|香烟|10|q1|包|说明\n2=302|酒|1|q1|瓶|说明\n4=303|茶|1|q1|两|说明\n");
    std::u16string unit;
    EXPECT_EQ(Mod_GetInfo::GetGoodsName(302, 0, unit), u"酒");
    EXPECT_EQ(Mod_GetInfo::GetGoodsName(303, 0, unit), u"未知");
    fs::remove(dir_ / "ini" / "items.ini");
    EXPECT_EQ(Mod_GetInfo::GetGoodsName(1, 0, unit), u"未知");
}

// ---- card-type tasks ----------------------------------------------------------------------------

TEST_F(GoodsTexts, CardTypeTaskTexts) {
    // The task texts take the goods names from items.ini, so both files are needed. The counting
    // word is 个 throughout, not the unit of the goods record, which is 包 for goods 1.
    Items(kItems);
    Award("[牌型任务]\nnum=5\n"
          "1=12|打出炸弹|1:2;5:1\n"
          "2=13|打出火箭|1:1; ;5:3\n"
          "3=14|打出飞机|1:1;5;1:9\n"
          "4=15|短的\n"
          "5=16|未知物品|77:1\n");
    // A multiple of 0 leaves the counts as written; 3 turns "1:2;5:1" into 6 and 3. The last field
    // keeps the prize list as it stands in the file, not multiplied.
    const struct {
        uint8_t code;
        int16_t multiple;
        std::vector<std::u16string> fields;
    } cases[] = {
        {12, 0, {u"12", u"打出炸弹香烟2个奖券1个", u"香烟2个奖券1个", u"1:2;5:1"}},
        {12, 3, {u"12", u"打出炸弹香烟6个奖券3个", u"香烟6个奖券3个", u"1:2;5:1"}},
        {13, 0, {u"13", u"打出火箭香烟1个", u"香烟1个", u"1:1; ;5:3"}},  // a blank entry ends the prizes
        {14, 0, {u"14", u"打出飞机香烟1个", u"香烟1个", u"1:1;5;1:9"}},  // so does one without ":"
        {15, 0, {u"", u"", u"", u""}},
        {16, 0, {u"16", u"未知物品未知1个", u"未知1个", u"77:1"}},
        {99, 0, {u"", u"", u"", u""}},
    };
    for (const auto& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int{c.code});
        Mod_Function::JadeMultiple = c.multiple;
        std::vector<std::u16string> fields(4, u"stale");
        EXPECT_EQ(Mod_GetInfo::GetJadeInfo(c.code, fields), u"");
        EXPECT_EQ(fields, c.fields);
    }
    fs::remove(dir_ / "game" / "ini" / "award.ini");
    std::vector<std::u16string> kept(4, u"kept");
    Mod_GetInfo::GetJadeInfo(12, kept);
    // A missing award.ini leaves the output untouched, unlike an unknown code such as 99, which
    // empties it.
    EXPECT_EQ(kept, std::vector<std::u16string>(4, u"kept"));
}

TEST_F(GoodsTexts, JadeCountOverflowGivesZero) {
    Mod_Function::JadeMultiple = 300;
    // 300 * 100 = 30000 still fits a signed 16-bit number; 300 * 200 = 60000 is above its limit of
    // 32767 and gives 0 instead of a wrapped value.
    EXPECT_EQ(Mod_Function::GetJadeNum(100), 30000);
    EXPECT_EQ(Mod_Function::GetJadeNum(200), 0);
    Mod_Function::JadeMultiple = 0;
    EXPECT_EQ(Mod_Function::GetJadeNum(200), 200);
}

}  // namespace
