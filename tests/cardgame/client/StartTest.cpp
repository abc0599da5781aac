// The game client's start through Mod_Game::Main in-process on the headless window service:
// the refusals before anything is made, the failures after the engine start (no device, no free
// local-link port, no room list) each with its box and a non-zero result, the error log's
// lines, and a whole run that ends by the delayed exit on the test clock.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cardgame/CmdLineToken.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/Mod_Room.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmSplash.h"
#include "platform/text/StringOps.h"
#include "cardgame/rules/TableRecords.h"
#include "platform/window/Controls.h"
#include "platform/window/Window.h"
#include "tests/TestPaths.h"

#include <FreeImage.h>
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Clock.h"
#include "platform/system/LocalDateTime.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

namespace text = platform::text;

// 请从大厅正常启动!！ and 请从大厅正常启动！
const std::u16string kCountRefusal = u"\u8bf7\u4ece\u5927\u5385\u6b63\u5e38\u542f\u52a8!\uff01";
const std::u16string kStartRefusal = u"\u8bf7\u4ece\u5927\u5385\u6b63\u5e38\u542f\u52a8\uff01";

struct RefusalCase {
    const char* name;
    std::u16string argument;
    std::u16string shown;
};

class StartRefusal : public ::testing::TestWithParam<RefusalCase> {
protected:
    void SetUp() override { qxclient::ResetClient(); }
    void TearDown() override { qxclient::ResetClient(); }
};

TEST_P(StartRefusal, OneBoxAndNothingMade) {
    const RefusalCase& c = GetParam();
    EXPECT_EQ(Mod_Game::Main(c.argument), 1);
    const auto boxes = qxclient::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.shown);
    EXPECT_EQ(boxes[0].caption, u"tolmar");
    EXPECT_FALSE(mod_QuillonEx::EngineInitialised());
    EXPECT_EQ(Mod_Form::FormCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartRefusal,
    ::testing::Values(
        // Eleven fields: the first message with the line, the token hidden.
        RefusalCase{"ElevenFields", u"1.2.3.4-9-101-secret-42-5-wendrel-9001-c-r-acct",
                    kCountRefusal + u"1.2.3.4-9-101-***-42-5-wendrel-9001-c-r-acct"},
        // A "-" inside a room name makes thirteen fields: refused the same way.
        RefusalCase{"ThirteenFields", u"1.2.3.4-9-101-secret-42-5-wendrel-9001-c-r-x-acct-11",
                    kCountRefusal + u"1.2.3.4-9-101-***-42-5-wendrel-9001-c-r-x-acct-11"},
        RefusalCase{"Empty", u"", kStartRefusal + u"False\r\n"},
        RefusalCase{"OnlyBlanks", u"   ", kStartRefusal + u"False\r\n"},
        RefusalCase{"PlatformNotRunning", u" 1.2.3.4-9-101-secret-42-5-qx_no_such_program-9001-c-r-acct-11 ",
                    kStartRefusal + u"False\r\n1.2.3.4-9-101-***-42-5-qx_no_such_program-9001-c-r-acct-11"}),
    [](const auto& info) { return std::string(info.param.name); });

class StartOnEngine : public ::testing::Test {
protected:
    void SetUp() override { qxclient::ResetClient(); }
    void TearDown() override { qxclient::ResetClient(); }
    int Run(const std::u16string& argument = qxclient::CommandLine()) {
        Mod_Game::SetProgramFolder(install_.GameFolder());
        return Mod_Game::Main(argument);
    }
    qxclient::TempInstall install_{"start"};
};

TEST_F(StartOnEngine, NoRoomListEndsWithTheRoomTypeMessage) {
    EXPECT_EQ(Run(), 1);
    const auto boxes = qxclient::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"\u6e38\u620f\u542f\u52a8UI\u521d\u59cb\u5316\u5931\u8d25\uff1a\u623f\u95f4\u7c7b\u578b\u9519\u8bef\uff01");
    // The common windows were made from UI/tolmar.xml before the room type was refused.
    EXPECT_NE(Mod_CreateForm::FormNames.Main, 0);
    EXPECT_FALSE(mod_QuillonEx::EngineInitialised());
    EXPECT_TRUE(Mod_Game::IsUnloading);
}

TEST_F(StartOnEngine, TenPortsTakenEndsWithThePortMessage) {
    install_.CopySampleRoomList();
    std::vector<std::unique_ptr<platform::net::UdpSocket>> held;
    for (uint16_t port = 9000; port < 9010; ++port) {
        auto s = std::make_unique<platform::net::UdpSocket>();
        if (s->Bind(port) == platform::net::sckNoError) held.push_back(std::move(s));
    }
    EXPECT_EQ(Run(), 1);
    const auto boxes = qxclient::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"\u67e5\u627e\u7aef\u53e3\u5931\u8d25");
    EXPECT_EQ(Mod_CreateForm::FormNames.Main, 0);  // no game window exists
    held.clear();
    // Nothing of the run holds a port afterwards.
    platform::net::UdpSocket probe;
    EXPECT_EQ(probe.Bind(9000), platform::net::sckNoError);
}

TEST_F(StartOnEngine, NoDeviceEndsWithABoxAndTrappedErrorsAreLogged) {
    install_.CopySampleRoomList();
    mod_QuillonEx::SetExports({});  // an engine library that gives nothing
    EXPECT_EQ(Run(), 1);
    const auto boxes = qxclient::Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"\u6e38\u620f\u5f15\u64ce\u542f\u52a8\u5931\u8d25\uff01");
    // Each trapped failure of the engine start is one line, the statement after it still ran.
    const auto lines = install_.ErrorLogLines();
    ASSERT_GE(lines.size(), 2u);
    const std::regex line(R"(ErrMsg:\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d+,.*At Line\d+,[A-Za-z_]+,[A-Za-z_]+)");
    for (const auto& l : lines) EXPECT_TRUE(std::regex_match(l, line)) << l;
    bool scale = false, start = false;
    for (const auto& l : lines) {
        scale |= l.find(",453,Can't find DLL entry point QL_DeviceWidthAt Line0,EngineInit,Mod_EngineOper") != std::string::npos;
        start |= l.find("QL_SetGameStartAt Line0,EngineInit,Mod_EngineOper") != std::string::npos;
    }
    EXPECT_TRUE(scale);
    EXPECT_TRUE(start);
}

struct FieldsCase {
    const char* name;
    std::u16string line;
    uint16_t serverPort, hallPort;
    int32_t roomId, userId, relationId;
    double gold;
};

class CommandLineFields : public ::testing::TestWithParam<FieldsCase> {
protected:
    void SetUp() override { qxclient::ResetClient(); }
    void TearDown() override { qxclient::ResetClient(); }
};

// The main window's load takes the fields and makes the first connection attempt; ports are
// unsigned 16-bit, a field out of its range or not a number counts as 0.
TEST_P(CommandLineFields, LoadTakesTheFields) {
    const FieldsCase& c = GetParam();
    Mod_Game::CmdLine = c.line;
    Mod_Game::CmdFields = platform::text::Split(c.line, u"-");
    platform::sys::TestClock clock(4242);
    frmMain::Handle();
    const TableInfo& t = TableRecords::MyTableInfo;
    EXPECT_EQ(Mod_Game::ServerIp, u"127.0.0.1");
    EXPECT_EQ(Mod_Game::ServerPort, c.serverPort);
    EXPECT_EQ(Mod_Game::HallUdpPort, c.hallPort);
    EXPECT_EQ(t.Roomid, c.roomId);
    EXPECT_EQ(t.MyUserId, c.userId);
    EXPECT_EQ(t.RelationId, c.relationId);
    EXPECT_DOUBLE_EQ(t.Gold, c.gold);
    EXPECT_EQ(t.Token, u"tok");
    EXPECT_EQ(Mod_Game::UserAccount, u"acct");
    EXPECT_TRUE(Mod_Game::IsConnecting);
    EXPECT_EQ(Mod_Game::ConnectCount, 1);
    EXPECT_EQ(Mod_Game::ConnectTime, 4242u);
    EXPECT_EQ(platform::window::GetWindowText(frmMain::Handle()), u"tolmar");
    Mod_Game::Net().Disconnect();
    Mod_Game::CmdLine.clear();
    Mod_Game::CmdFields.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineFields,
    ::testing::Values(
        FieldsCase{"Plain", u"127.0.0.1-9527-101-tok-42-50000.5-w-9001-c-r-acct-11", 9527, 9001, 101, 42, 11, 50000.5},
        FieldsCase{"PortsAboveTheSignedRange", u"127.0.0.1-40000-101-tok-42-0-w-65535-c-r-acct-11", 40000, 65535, 101, 42, 11, 0},
        FieldsCase{"OutOfRangeAndNotNumbers", u"127.0.0.1-70000-x-tok-9999999999-abc-w-x9-c-r-acct-2.5", 0, 0, 0, 0, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Splash, CentredPictureOfItsOwnSize) {
    qxclient::ResetClient();
    Mod_Game::SetProgramFolder(std::string(QX_INSTALL_DIR) + "/games/tolmar");
    frmSplash::Show();
    const auto splash = frmSplash::Handle();
    ASSERT_NE(splash, 0);
    platform::window::RECT r{};
    platform::window::GetWindowRect(splash, &r);
    EXPECT_EQ(r.right - r.left, 180);  // 2700 x 930 twips
    EXPECT_EQ(r.bottom - r.top, 62);
    EXPECT_EQ(r.left, (1280 - 180) / 2);
    EXPECT_EQ(r.top, (1024 - 62) / 2);
    EXPECT_TRUE(platform::window::IsWindowVisible(splash));
    const std::string picture = platform::window::GetImageFile(frmSplash::Picture());
    EXPECT_EQ(picture, std::string(QX_INSTALL_DIR) + "/games/tolmar/data/UI/splash.png");
    FIBITMAP* image = FreeImage_Load(FIF_PNG, picture.c_str(), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(image), 180u);
    EXPECT_EQ(FreeImage_GetHeight(image), 62u);
    FreeImage_Unload(image);
    frmSplash::Unload();
    EXPECT_EQ(frmSplash::Handle(), 0);
    qxclient::ResetClient();
}

TEST(ErrorLog, LineFormat) {
    const std::string l = Mod_Game::ErrorLine(platform::sys::LocalDateTimeNow(), 9, "Subscript out of range", 120,
                                              "GameLogin", "Mod_RecMsg");
    EXPECT_TRUE(std::regex_match(
        l, std::regex(R"(ErrMsg:\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,9,Subscript out of rangeAt Line120,GameLogin,Mod_RecMsg)")))
        << l;
}

TEST_F(StartOnEngine, AWholeRunEndsByTheDelayedExit) {
    install_.CopySampleRoomList();
    platform::sys::TestClock clock(100000);
    // The leave was confirmed as the game began: the one-second slot ends the loop 2000 ms on.
    Mod_Game::IsExiting = true;
    Mod_Game::ExitTime = 100000;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(qxclient::Boxes().empty());
    // Room 101 of the sample list was read as a gold room and the token taken from the command
    // line; the end emptied the table record.
    bool goldRoom = false;
    for (const auto& room : Mod_Room::roominfo) goldRoom = goldRoom || (room.Roomid == 101 && room.rt == 1);
    EXPECT_TRUE(goldRoom);
    EXPECT_NE(Mod_Game::CmdLine.find(u"tok3n"), std::u16string::npos);
    EXPECT_EQ(TableRecords::MyTableInfo.RoomType, 0);
    EXPECT_EQ(TableRecords::MyTableInfo.Token, u"");
    EXPECT_EQ(Mod_Game::LocalPort >= 9000 && Mod_Game::LocalPort <= 9009, true);
    EXPECT_GT(Mod_EngineOper::Counts.uiFrames, 70u);
    // The one-second slot runs once more than 1000 ms have passed (100000, 101025, 102050): the
    // exit comes with its third run, in the 83rd frame.
    EXPECT_LE(Mod_EngineOper::Counts.frames, 83u);
    EXPECT_NE(Mod_CreateForm::FormNames.BianKuangTop, 0);
    EXPECT_NE(Mod_CreateForm::FormNames.EnterFillMoney, 0);
    EXPECT_TRUE(install_.ErrorLogLines().empty()) << install_.ErrorLogLines().front();
}

// The start values: every list of the extras back to its unused entry 0, the pages on the first of
// one, the timers at 0, the round record's flags cleared before its files are removed (and its
// written flag and count after). A run before leaves each of them set.
TEST(StartValues, InitGlobalsEmptiesListsPagesTimersAndTheRoundRecord) {
    namespace fn = Mod_Function;
    namespace rm = Mod_RecMsg;
    rm::Tasks.assign(3, {7, 2, 1, 0, {}, 0});
    rm::TaskText = u"task";
    fn::MyGoods.assign(3, {.id = 1, .count = 20});
    fn::MyGoodsCount = 2;
    fn::ShopGoods.assign(4, GoodsRecord{1, 0, u"", 2.5, 0, u""});
    fn::ShopGoodsCount = 3;
    fn::MyGoodsStacks.assign(3, {.id = 1, .count = 20});
    fn::PrizePoolShown = true;
    fn::SmokePrizeSlot = 4;
    rm::SortPage = rm::SortPageCount = 5;
    fn::HistoryPage = fn::HistoryPageCount = 0;
    Mod_EngineOper::FinalCardTime = 1234;
    Mod_Game::HoldTurnTip = true;
    Mod_Game::RocketTime = 99;
    RoundRecord::ReportMade = RoundRecord::RoundEnded = RoundRecord::SeatsRefreshed = RoundRecord::RecordUploaded = 1;
    RoundRecord::RecordCount = 3;
    std::string flagsAtCleanUp;
    fn::CallProbe = [&](std::string_view name, const std::vector<std::u16string>&) {
        if (name == "CleanUpFuPan")
            flagsAtCleanUp = std::to_string(RoundRecord::ReportMade) + std::to_string(RoundRecord::RoundEnded) +
                             std::to_string(RoundRecord::SeatsRefreshed);
    };
    Mod_Game::InitGlobals();
    fn::CallProbe = nullptr;
    EXPECT_EQ(rm::Tasks.size(), 1u);
    EXPECT_EQ(rm::TaskText, u"");
    EXPECT_EQ(fn::MyGoods.size(), 1u);
    EXPECT_EQ(fn::MyGoodsCount, 0);
    EXPECT_EQ(fn::ShopGoods.size(), 1u);
    EXPECT_EQ(fn::ShopGoodsCount, 0);
    EXPECT_EQ(fn::MyGoodsStacks.size(), 1u);
    EXPECT_FALSE(fn::PrizePoolShown);
    EXPECT_EQ(fn::SmokePrizeSlot, -1);
    EXPECT_EQ(rm::SortPage, 1);
    EXPECT_EQ(rm::SortPageCount, 1);
    EXPECT_EQ(fn::HistoryPage, 1);
    EXPECT_EQ(fn::HistoryPageCount, 1);
    EXPECT_EQ(Mod_EngineOper::FinalCardTime, 0u);
    EXPECT_FALSE(Mod_Game::HoldTurnTip);
    EXPECT_EQ(Mod_Game::RocketTime, 0u);
    EXPECT_EQ(TableRecords::HoverCardIndex, -1);
    EXPECT_EQ(flagsAtCleanUp, "000") << "the round-record files were not removed after the flags were cleared";
    EXPECT_EQ(RoundRecord::RecordUploaded, 0);
    EXPECT_EQ(RoundRecord::RecordCount, 0);
}

TEST(CmdLineToken, OnlyTheTokenIsOverwrittenInTheArgumentMemory) {
    const struct {
        std::vector<std::string> args, want;
    } cases[] = {
        {{"127.0.0.1-23456-101-0123abcd-1234567-12345-wendrel-9000-a-b-player1-11"},
         {"127.0.0.1-23456-101-********-1234567-12345-wendrel-9000-a-b-player1-11"}},
        // A line given in several arguments: the token spans two of them.
        {{"h-p", "r-x-to", "ken-u"}, {"h-p", "r-x-**", "***-u"}},
        {{"h-p-r"}, {"h-p-r"}},
        {{"h-p-r--u"}, {"h-p-r--u"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> memory = c.args;
        std::vector<char*> argv{const_cast<char*>("tolmar")};
        for (std::string& a : memory) argv.push_back(a.data());
        CmdLineToken::HideInArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(memory, c.want) << (c.args.empty() ? "" : c.args[0]);
    }
}

}  // namespace
