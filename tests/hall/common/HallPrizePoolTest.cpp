// The hall's prize pool and gold ranking. On a hall window of bare controls (engine pictures
// stand in with their id as the width): the digits a pool value lays out, the first figure
// standing at once, a later one flashing, rolling from the lowest digit and ending in the final
// order on the 1 s work slot and the test clock, a figure of 0, and the ranking rows. On the
// loaded engine with the sample installation's hall: the ranking, the flash, the roll and the
// final figure compared with committed pictures (QX_UPDATE_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hall/EventServices.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_EngineOperUI.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomPrizePool.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Headless.h"
#include "platform/window/Window.h"
#include "tests/TestPaths.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tests/hall/common/TempFolder.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;

// The twelve slot pictures from the left.
constexpr int kPoolSlotsLeftToRight[] = {26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38};

class HallPrizePool : public toolkit::test::ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        InitFormTable();
        eo::ResetLoopState();
        ResetServices();
        ResetEventHooks();
        myinfo = MyInfoRecord{};
        CreateForm(FrameFiles{}, 0);
        eo::RoomForm = FormCount();
        FormRecord& f = Forms(eo::RoomForm);
        for (int i = 0; i < 42; ++i) f.Pictures.Grow().SetVisible(0);
        for (int i = 0; i < 15; ++i) f.Animations.Grow().SetVisible(0);
        toolkit::UI_clsListBox& list = f.ListBoxes.Grow();
        for (int16_t c = 1; c <= 3; ++c) list.SetColumn(c, static_cast<int16_t>(40 * c), 8);
        // Engine picture n of kind 7: one frame n pixels wide.
        EventHooks().PictureTextures = [](int32_t group, int32_t number) {
            mod_QuillonEx::EnginePictureSet set;
            if (group != 7) return set;
            set.Count = 1;
            set.Textures.emplace_back();
            set.Width.push_back(static_cast<float>(number));
            set.Height.push_back(28);
            set.OffsetX.push_back(0);
            set.OffsetY.push_back(0);
            return set;
        };
    }
    void TearDown() override {
        ResetEventHooks();
        ResetServices();
        eo::ResetLoopState();
        InitFormTable();
        myinfo = MyInfoRecord{};
        ControlsFixture::TearDown();
    }
    static FormRecord& Hall() { return Forms(eo::RoomForm); }
    uint32_t Now() const { return platform::sys::timeGetTime(); }
    // The shown slots ("picture=digit"), then the rolling animations shown ("~picture") and the
    // flash ("flash").
    static std::string Shown() {
        std::string out;
        for (int p : kPoolSlotsLeftToRight) {
            const toolkit::UI_clsPicture& slot = Hall().Pictures(p);
            if (slot.Visible() != 0)
                out += std::to_string(p) + "=" + std::to_string(static_cast<int>(slot.width()) - 256) + " ";
        }
        for (int p : kPoolSlotsLeftToRight)
            if (Hall().Animations(p - 23).Visible() != 0) out += "~" + std::to_string(p) + " ";
        if (Hall().Animations(2).Visible() != 0) out += "flash";
        return out;
    }
    // The digit keys of the final order ("" for 0).
    static std::string Keys() {
        std::string out;
        for (int p : kPoolSlotsLeftToRight) {
            const int32_t id = Hall().Pictures(p).Goods_ID();
            out += id == 0 ? "." : std::to_string(id - 256);
        }
        return out;
    }
    // One pass of the 1 s work slot, 1001 ms after the one before.
    void SecondPass() {
        clock->Advance(1001);
        eo::OneSecondsTimer();
    }
    static void Pool(const std::u16string& field) { Services().GetRoomPrizePool({field}); }
};

TEST_F(HallPrizePool, TheDigitsOfAValueArePlainDecimalTheLowestTwelveAtMost) {
    struct Case {
        double value;
        const char* digits;
    } cases[] = {
        {0, ""},
        {7, "7"},
        {123, "123"},
        {100, "100"},
        {12.9, "12"},
        {-45, "45"},
        {999999999999.0, "999999999999"},
        {1e12, "000000000000"},          // thirteen digits: the leading 1 dropped
        {1234567890123.0, "234567890123"},
        {1.2345678901234e15, "567890123400"},  // never the exponent form's characters
        {18446744073709551616.0, "073709551616"},
        {std::nan(""), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Mod_Room::PoolDigits(c.value), c.digits) << c.value;
}

// The first figure after start-up, from (10,8): laid out in the final order at once, no flash.
TEST_F(HallPrizePool, TheFirstFigureStandsAtOnceInTheFinalOrder) {
    struct Case {
        const char16_t* field;
        const char* shown;
        const char* keys;
    } cases[] = {
        {u"123", "26=1 27=2 28=3 ", "123........."},
        {u"0", "", "............"},
        {u"1234567890123", "26=2 27=3 28=4 29=5 30=6 31=7 32=8 33=9 34=0 35=1 37=2 38=3 ", "234567890123"},
        // An 8-byte value of 16 digits arrives in the exponent form of the message text.
        {u"1.2345678901234E+15", "26=5 27=6 28=7 29=8 30=9 31=0 32=1 33=2 34=3 35=4 37=0 38=0 ", "567890123400"},
    };
    for (const Case& c : cases) {
        Mod_Room::ResetPrizePoolDisplay();
        // Leftovers of a figure before: every slot and roll is laid out anew.
        for (int p : kPoolSlotsLeftToRight) {
            Hall().Pictures(p).SetVisible(-1);
            Hall().Pictures(p).SetGoods_ID(999);
            Hall().Animations(p - 23).SetVisible(-1);
        }
        Hall().Animations(2).SetVisible(-1);
        Pool(c.field);
        const std::string field = platform::text::ToUtf8(c.field);
        EXPECT_EQ(Shown(), c.shown) << field;
        EXPECT_EQ(Keys(), c.keys) << field;
        EXPECT_EQ(eo::PrizeRevealTime, 0u) << field;
        EXPECT_TRUE(Mod_Room::PoolShownOnce) << field;
        EXPECT_EQ(Hall().Pictures(36).Visible(), 0) << field;
    }
}

// A later figure flashes for more than 3 s; its digits roll and stop from the lowest one, a pass
// of the 1 s slot each, and the figure is laid out again from the first slot a pass later.
TEST_F(HallPrizePool, ALaterFigureFlashesRollsStopsFromTheLowestDigitAndEndsInTheFinalOrder) {
    Pool(u"55");
    ASSERT_EQ(Shown(), "26=5 27=5 ");
    eo::SecondSlotTime = Now();
    Pool(u"123");
    EXPECT_EQ(eo::PrizeRevealTime, Now());
    EXPECT_EQ(Keys(), "123.........");
    const std::vector<std::string> passes = {
        "35=1 37=2 38=3 flash",  // the stop order under the flash
        "35=1 37=2 38=3 flash",  // 1001 ms
        "35=1 37=2 38=3 flash",  // 2002 ms
        "~35 ~37 ~38 ",     // 3003 ms: rolling
        "38=3 ~35 ~37 ",    // 3 stops in picture 38
        "37=2 38=3 ~35 ",   // 2 in picture 37
        "35=1 37=2 38=3 ",  // 1 in picture 35
        "26=1 27=2 28=3 ",  // the final order
        "26=1 27=2 28=3 ",
    };
    // Before the flash and on the passes 1001 ms apart after it.
    std::vector<std::string> seen = {Shown()};
    for (size_t i = 1; i < passes.size(); ++i) {
        SecondPass();
        seen.push_back(Shown());
    }
    EXPECT_EQ(seen, std::vector<std::string>(passes.begin(), passes.end()));
    EXPECT_EQ(eo::PrizeStep, 0);
}

// The step times on the test clock: the first digit stops after more than 1000 ms of rolling,
// each further one after more than 200 ms, and the final layout more than 200 ms after the last.
TEST_F(HallPrizePool, TheStepsWaitMoreThanTheirTimes) {
    Pool(u"1");
    Pool(u"42");
    eo::PrizeRevealTime = Now() - 3001;
    eo::SecondSlotTime = Now() - 1001;
    Services().UpdateRoomPrizePool = [] {};
    eo::OneSecondsTimer();  // rolling from now
    ResetServices();
    struct Step {
        uint32_t advance;
        int16_t step;
        const char* shown;
    } steps[] = {
        {1000, 1, "~37 ~38 "},      {1, 2, "38=2 ~37 "},   {200, 2, "38=2 ~37 "},
        {1, 200, "37=4 38=2 "},     {200, 200, "37=4 38=2 "}, {1, 0, "26=4 27=2 "},
    };
    for (const Step& s : steps) {
        clock->Advance(s.advance);
        Services().UpdateRoomPrizePool();
        EXPECT_EQ(eo::PrizeStep, s.step) << s.advance;
        EXPECT_EQ(Shown(), s.shown) << s.advance;
    }
}

// A pool of 0 after an earlier figure: the flash runs, the roll shows nothing and ends at once.
TEST_F(HallPrizePool, AFigureOfZeroFlashesAndEndsWithNoDigitShown) {
    Pool(u"987");
    eo::SecondSlotTime = Now();
    Pool(u"0");
    EXPECT_EQ(Shown(), "flash");
    EXPECT_EQ(eo::PrizeDigitCount, 0);
    for (int i = 0; i < 4; ++i) SecondPass();
    EXPECT_EQ(eo::PrizeRevealTime, 0u);
    EXPECT_EQ(eo::PrizeStep, 0);
    EXPECT_EQ(Shown(), "");
}

// Nothing is touched without the hall window; the value is kept for the next layout.
TEST_F(HallPrizePool, WithoutTheHallWindowOnlyTheValueIsKept) {
    eo::RoomForm = 0;
    Pool(u"321");
    eo::PrizeStep = 1;
    Services().UpdateRoomPrizePool();
    Services().GoldTopTen({u"1", u"amy", u"10"});
    EXPECT_EQ(myinfo.prizePool, 321);
    EXPECT_FALSE(Mod_Room::PoolShownOnce);
    EXPECT_EQ(eo::PrizeStep, 1);
}

TEST_F(HallPrizePool, TheRankingListsTheRowsInTheServersOrder) {
    struct Case {
        HallFields fields;
        std::vector<std::string> rows;  // "rank|name|gold"
    } cases[] = {
        {{u"2", u"快乐的牌友", u"250000", u"amy", u"9000000000"}, {"1|快乐的牌友|250000", "2|amy|9000000000"}},
        {{u"0"}, {}},
        // Rows are kept as the server sent them: neither sorted nor reformatted.
        {{u"3", u"b", u"5", u"a", u"70", u"c", u"1.5E+16"}, {"1|b|5", "2|a|70", "3|c|1.5E+16"}},
        // A count larger than the rows the reply holds: the whole rows only.
        {{u"3", u"x", u"1", u"y"}, {"1|x|1"}},
    };
    toolkit::UI_clsListBox& list = Hall().ListBoxes(1);
    constexpr uint32_t kListColour = 0xFF80C0FFu;
    list.Setfontcolor(kListColour);
    for (const Case& c : cases) {
        Services().GoldTopTen(c.fields);
        std::vector<std::string> rows;
        for (int16_t r = 1; r <= list.Count(); ++r) {
            rows.push_back(platform::text::ToUtf8(list.GetColumnText(r, 0) + u"|" + list.GetColumnText(r, 1) + u"|" +
                                                  list.GetColumnText(r, 2)));
            // The rank in white, the name and the gold in the list's own colour.
            EXPECT_EQ(list.GetColumnColor(r, 0), 0xFFFFFFFFu);
            EXPECT_EQ(list.GetColumnColor(r, 1), kListColour);
            EXPECT_EQ(list.GetColumnColor(r, 2), kListColour);
        }
        EXPECT_EQ(rows, c.rows) << platform::text::ToUtf8(c.fields[0]);
    }
}

// ---- the sample hall on the loaded engine

class HallPrizePoolOnEngine : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_unique<platform::sys::TestClock>(500000);
        mod_QuillonEx::ResetExports();
        logDir_ = ProcessTempPath("qx_hall_prize_pool_log");
        std::filesystem::create_directories(logDir_);
        window_ = qxtest::HeadlessClientWindow(800, 600, u"wendrel");
        const std::string install = QX_INSTALL_DIR;
        ASSERT_TRUE(eo::EngineInit(window_, platform::text::FromUtf8(install + "/data/"),
                                   platform::text::FromUtf8(logDir_.string())));
        ASSERT_TRUE(eo::InitD3D());
        eo::ResetLoopState();
        Mod_Room::ResetSession();
        ResetServices();
        ResetEventHooks();
        myinfo = MyInfoRecord{};
        init_.InitDX(mod_QuillonEx::EngineDevice(), window_, install + "/fonts/msyh.ttf", u"", "");
        init_.CreateFont(install + "/fonts/msyh.ttf", u"雅黑");
        ASSERT_TRUE(toolkit::test::LoadSampleSkin(init_, install, u"dating"));
        eo::SetUiToolkit(&init_);
        programFolder_ = Mod_Form::ProgramFolder();
        Mod_Form::SetProgramFolder(install);
        Mod_Form::InitFormTable();
        Mod_Game::DataPath = platform::text::FromUtf8(install + "/data/");
        ASSERT_TRUE(Mod_Game::LoadHallUi(Mod_Game::DataPath + u"UI/dating.xml"));
        ASSERT_TRUE(Mod_Game::CreateHallForms());
        myinfo.userId = 1234567;
        myinfo.nickname = u"快乐的牌友";
        myinfo.gold = 12345;
        Services().ShowRoom();
        Services().ShowBaseInfo();
    }
    void TearDown() override {
        eo::SetUiToolkit(nullptr);
        Mod_Form::InitFormTable();
        Mod_Form::SetProgramFolder(programFolder_);
        Mod_Game::HallUiRoot = {};
        init_.Unload();
        toolkit::UI().Device = nullptr;
        ResetServices();
        eo::ResetLoopState();
        eo::ReleaseD3D();
        if (mod_QuillonEx::EngineInitialised()) mod_QuillonEx::EndEngine();
        mod_QuillonEx::ResetExports();
        platform::window::DestroyWindow(window_);
        platform::window::headless::Reset();
        std::filesystem::remove_all(logDir_);
        myinfo = MyInfoRecord{};
        clock_.reset();
    }
    // A hall frame, and the region (x, y, w, h) of the next one against data/<name>.
    void ExpectRegion(const std::string& name, int x, int y, int w, int h) {
        const auto endRender = mod_QuillonEx::Exports().EndRender;
        ASSERT_NE(endRender, nullptr);
        FIBITMAP* shot = nullptr;
        for (int frame = 0; frame < 2; ++frame) {
            mod_QuillonEx::BeginFrame();
            eo::MouseX = 500;
            eo::MouseY = 700;
            eo::UIRender();
            if (frame == 1) shot = toolkit::test::BackBuffer(mod_QuillonEx::EngineDevice(), 1024, 728);
            endRender();
        }
        ASSERT_NE(shot, nullptr);
        FIBITMAP* region = FreeImage_Copy(shot, x, y, x + w, y + h);
        FreeImage_Unload(shot);
        const std::string golden = std::string(QX_TEST_DATA_DIR) + "/" + name;
        if (toolkit::test::UpdatingGolden())
            EXPECT_TRUE(FreeImage_Save(FIF_PNG, region, golden.c_str(), 0));
        else
            EXPECT_EQ(toolkit::test::CompareWithGolden(region, golden), 0) << "pixels differ from " << golden;
        FreeImage_Unload(region);
    }
    void SecondPass() {
        clock_->Advance(1001);
        eo::OneSecondsTimer();
    }

    std::unique_ptr<platform::sys::TestClock> clock_;
    std::filesystem::path logDir_;
    platform::window::HWND window_ = 0;
    toolkit::UI_clsInit init_;
    std::string programFolder_;
};

// The pool's row below "奖池" and the ranking list under "金币排行".
constexpr int kPoolX = 696, kPoolY = 586, kPoolW = 288, kPoolH = 76;
constexpr int kRankX = 12, kRankY = 148, kRankW = 320, kRankH = 140;

TEST_F(HallPrizePoolOnEngine, TheRankingTheFlashTheRollAndTheFinalFigureOnScreen) {
    Services().GoldTopTen({u"3", u"快乐的牌友", u"250000", u"amy", u"98000", u"牌王", u"7600"});
    Services().GetRoomPrizePool({u"8888"});
    ExpectRegion("prize_ranking.png", kRankX, kRankY, kRankW, kRankH);

    eo::SecondSlotTime = platform::sys::timeGetTime();
    Services().GetRoomPrizePool({u"123456789012"});
    clock_->Advance(360);
    ExpectRegion("prize_flash.png", kPoolX, kPoolY, kPoolW, kPoolH);

    // The reveal, then four digits stopped: 2, 1, 0, 9 from the right.
    for (int i = 0; i < 7; ++i) SecondPass();
    ASSERT_EQ(eo::PrizeStep, 5);
    clock_->Advance(40);  // the rolling digits half way between two
    ExpectRegion("prize_roll.png", kPoolX, kPoolY, kPoolW, kPoolH);

    for (int i = 0; i < 9; ++i) SecondPass();
    ASSERT_EQ(eo::PrizeStep, 0);
    ExpectRegion("prize_final.png", kPoolX, kPoolY, kPoolW, kPoolH);
}

}  // namespace
