// The exchange window's pages and the ranking rewards table, built from the sample
// installation's description and filled from its items.ini and award.ini (and from files of a
// test's own where a case needs other data), with pictures of both windows on page 1.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cardgame/GameExports.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_GetInfo.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/toolkit/support/GoldenImage.h"

namespace {

namespace fs = std::filesystem;

class GoodsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.Started());
        dir_ = fs::temp_directory_path() / ("qx_tolmar_windows_" + std::to_string(platform::sys::CurrentProcessId()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        sampleIni_ = Mod_Game::HallIniPath;
        sampleGameIni_ = Mod_Game::GameIniPath;
    }
    void TearDown() override {
        Mod_CreateForm::FormNames = {};
        fs::remove_all(dir_);
    }
    Mod_Form::FormRecord& Exchange() {
        if (Mod_CreateForm::FormNames.ExchangDisplay == 0) Mod_CreateForm::FormNames.ExchangDisplay = client_.Build(u"兑换");
        return Mod_Form::Forms(Mod_CreateForm::FormNames.ExchangDisplay);
    }
    Mod_Form::FormRecord& Ranking() {
        if (Mod_CreateForm::FormNames.SortReward == 0) Mod_CreateForm::FormNames.SortReward = client_.Build(u"排行奖励");
        return Mod_Form::Forms(Mod_CreateForm::FormNames.SortReward);
    }
    // items.ini / award.ini of the test's own (UTF-8 here, GBK in the file).
    void OwnItems(const std::string& utf8) {
        std::ofstream(dir_ / "items.ini", std::ios::binary) << platform::text::Utf8ToGbk(utf8);
        Mod_Game::HallIniPath = dir_.string() + "/";
    }
    void OwnAward(const std::string& utf8) {
        std::ofstream(dir_ / "award.ini", std::ios::binary) << platform::text::Utf8ToGbk(utf8);
        Mod_Game::GameIniPath = dir_.string() + "/";
    }
    std::vector<std::u16string> Slot(Mod_Form::FormRecord& f, int s) {
        return {f.Labels(s + 1).caption(), f.Labels(2 * s + 9).caption(), f.Labels(2 * s + 10).caption()};
    }
    // The window shown in front; the back buffer's picture after a few frames (a list builds
    // its rows' pictures over the first frames).
    FIBITMAP* Shot(int16_t window) {
        Mod_Form::Forms(window).DxForm().SetVisible(toolkit::kTrue);
        Mod_EngineOper::UIMouseX = Mod_EngineOper::UIMouseY = 0;  // the pointer over no list row
        return qxclient::FramesShot(clock_, 4);
    }

    platform::sys::TestClock clock_{90000};
    qxclient::EngineClient client_;
    fs::path dir_;
    std::string sampleIni_, sampleGameIni_;
};

TEST_F(GoodsWindows, ExchangePagesOfTheSample) {
    auto& f = Exchange();
    ASSERT_NE(Mod_CreateForm::FormNames.ExchangDisplay, 0);
    ASSERT_EQ(f.Buttons.UBound(), 4);
    ASSERT_EQ(f.Labels.UBound(), 27);
    ASSERT_EQ(f.Pictures.UBound(), 8);
    Mod_GetInfo::initExchangDisplay(1);
    EXPECT_EQ(f.DxForm().Tag(), u"1");
    EXPECT_EQ(f.Labels(27).caption(), u"1/2");
    EXPECT_EQ(f.Buttons(3).Tag(), u"9");
    EXPECT_EQ(f.Buttons(4).Tag(), u"2");
    EXPECT_EQ(Slot(f, 1), (std::vector<std::u16string>{u"话费卡十元", u"香烟10包", u"奖券2张"}));
    EXPECT_EQ(Slot(f, 2), (std::vector<std::u16string>{u"香烟一条", u"奖券20张", u""}));
    EXPECT_EQ(Slot(f, 8), (std::vector<std::u16string>{u"奖券大礼包", u"奖券100张", u""}));
    for (int s = 1; s <= 8; ++s) EXPECT_TRUE(f.Pictures(s).Visible()) << s;
    // The sample's goods ids keep pictures of their own in the game's pack, apart from the
    // table's card faces (72 x 100) that share icon group 7.
    for (int32_t goods : {1, 5, 302, 303}) {
        const auto picture = mod_QuillonEx::GetPictureTextures(7, goods);
        ASSERT_FALSE(picture.Width.empty()) << goods;
        EXPECT_FALSE(picture.Width[0] == 72 && picture.Height[0] == 100) << goods;
    }
    toolkit::test::ExpectGolden(Shot(Mod_CreateForm::FormNames.ExchangDisplay),
                                std::string(QX_TEST_DATA_DIR) + "/exchange_page1.png");

    Mod_GetInfo::initExchangDisplay(2);
    EXPECT_EQ(Slot(f, 1), (std::vector<std::u16string>{u"话费卡百元", u"香烟100包", u"奖券20张"}));
    EXPECT_EQ(Slot(f, 2), (std::vector<std::u16string>{u"", u"", u""}));
    EXPECT_FALSE(f.Pictures(2).Visible());
    EXPECT_EQ(f.Labels(27).caption(), u"2/2");

    Mod_GetInfo::initExchangDisplay(3);  // beyond the last page
    EXPECT_EQ(Slot(f, 1), (std::vector<std::u16string>{u"", u"", u""}));
    EXPECT_FALSE(f.Pictures(1).Visible());
    EXPECT_EQ(f.Labels(27).caption(), u"3/2");
    EXPECT_EQ(f.DxForm().Tag(), u"3");

    for (int16_t page : {0, -1}) {  // nothing changes
        Mod_GetInfo::initExchangDisplay(page);
        EXPECT_EQ(f.Labels(27).caption(), u"3/2");
        EXPECT_EQ(f.DxForm().Tag(), u"3");
    }
}

TEST_F(GoodsWindows, ExchangePageCountsAndBadRecords) {
    auto& f = Exchange();
    const std::string goods = "[道具]\nnum=2\n1=1|香烟|10|1|包|说明\n2=5|奖券|0|1|张|说明\n";
    for (const auto& [total, pages] : std::vector<std::pair<int, const char16_t*>>{
             {8, u"1/1"}, {9, u"1/2"}, {16, u"1/2"}, {17, u"1/3"}}) {
        std::string offers = "[实物]\nnum=" + std::to_string(total) + "\n";
        for (int k = 1; k <= total; ++k) offers += std::to_string(k) + "=1|第" + std::to_string(k) + "|1:1\n";
        OwnItems(goods + offers);
        Mod_GetInfo::initExchangDisplay(1);
        EXPECT_EQ(f.Labels(27).caption(), pages) << total;
    }
    // A record whose detail entry lacks ":" keeps its title, but the next record takes its slot;
    // an empty or short record takes no slot; a third detail entry is not shown.
    OwnItems(goods +
             "[实物]\nnum=5\n1=1|坏的|1:3;5\n2=5|好的|5:4\n3=\n4=1|短的\n5=1|三项|1:1;5:2;1:3\n");
    Mod_GetInfo::initExchangDisplay(1);
    EXPECT_EQ(Slot(f, 1), (std::vector<std::u16string>{u"好的", u"奖券4张", u""}));
    EXPECT_EQ(Slot(f, 2), (std::vector<std::u16string>{u"三项", u"香烟1包", u"奖券2张"}));
    EXPECT_EQ(Slot(f, 3), (std::vector<std::u16string>{u"", u"", u""}));
    EXPECT_EQ(f.Labels(27).caption(), u"1/1");
    // Without items.ini the slots are emptied, the page text stays.
    Mod_Game::HallIniPath = (dir_ / "none").string() + "/";
    Mod_GetInfo::initExchangDisplay(2);
    EXPECT_EQ(Slot(f, 1), (std::vector<std::u16string>{u"", u"", u""}));
    EXPECT_EQ(f.Labels(27).caption(), u"1/1");
    EXPECT_EQ(f.DxForm().Tag(), u"2");
}

std::vector<std::u16string> Row(toolkit::UI_clsListBox& l, int16_t row, int16_t columns) {
    std::vector<std::u16string> out;
    for (int16_t c = 0; c < columns; ++c) out.push_back(l.GetColumnText(row, c));
    return out;
}

TEST_F(GoodsWindows, RankingTableOfTheSample) {
    auto& f = Ranking();
    // The columns as the gold room's windows set them: the rank column takes what the others leave.
    for (int16_t list : {1, 2})
        for (int16_t c : {1, 2, 3}) f.ListBoxes(list).SetColumn(c, 90, 0);
    Mod_GetInfo::initSortPrizeDeail();
    auto& titles = f.ListBoxes(1);
    auto& prizes = f.ListBoxes(2);
    ASSERT_EQ(titles.Count(), 1);
    EXPECT_EQ(Row(titles, 1, 4), (std::vector<std::u16string>{u"名次", u"金币", u"奖券", u"香烟"}));
    EXPECT_EQ(titles.Zorder(), 2);
    EXPECT_EQ(titles.GetItemKey(1), u"||张|包");
    ASSERT_EQ(prizes.Count(), 4);
    const struct {
        std::vector<std::u16string> cells;
        std::u16string key;
    } rows[] = {
        {{u"冠军", u"500", u"待定", u"3"}, u"0.05"},
        {{u"亚军", u"200", u"待定", u"2"}, u"0.035"},
        {{u"3-5", u"100", u"待定", u"1"}, u"0.025"},
        {{u"6-10", u"50", u"待定", u"1"}, u"0.012"},
    };
    for (int16_t r = 1; r <= 4; ++r) {
        EXPECT_EQ(Row(prizes, r, 4), rows[r - 1].cells) << r;
        EXPECT_EQ(prizes.GetItemKey(r), rows[r - 1].key) << r;
    }
    toolkit::test::ExpectGolden(Shot(Mod_CreateForm::FormNames.SortReward),
                                std::string(QX_TEST_DATA_DIR) + "/ranking_rewards.png");
}

TEST_F(GoodsWindows, RankingTableEdges) {
    auto& f = Ranking();
    auto& titles = f.ListBoxes(1);
    auto& prizes = f.ListBoxes(2);
    // Key 3 empty: rows 1 and 2, an empty row 3, no more. Upper-case G, a goods column the line
    // lacks, and the gold cell are handled per cell.
    OwnAward("[排名奖励1]\nnum=5\n0=5;-1\n"
             "1=1-3|G900|i5r0n0.10|i7r0n4|g100\n"
             "2=2|i5R0N0.00\n"
             "4=4|i5r0n0.5\n");
    Mod_GetInfo::initSortPrizeDeail();
    EXPECT_EQ(Row(titles, 1, 2), (std::vector<std::u16string>{u"名次", u"奖券"}));
    EXPECT_EQ(titles.Zorder(), 1);
    EXPECT_EQ(titles.GetItemKey(1), u"|张");
    ASSERT_EQ(prizes.Count(), 3);
    EXPECT_EQ(Row(prizes, 1, 2), (std::vector<std::u16string>{u"冠军", u"待定"}));
    EXPECT_EQ(prizes.GetItemKey(1), u"0.10");
    EXPECT_EQ(Row(prizes, 2, 2), (std::vector<std::u16string>{u"亚军", u"--"}));
    EXPECT_EQ(prizes.GetItemKey(2), u"0");
    EXPECT_EQ(Row(prizes, 3, 2), (std::vector<std::u16string>{u"", u""}));
    EXPECT_EQ(prizes.GetItemKey(3), u"9999");

    // No goods 5 in the line: Zorder 9999; a descriptor of goods 0 ends the titles.
    OwnAward("[排名奖励1]\nnum=1\n0=g;-1|0;-1|1;-1\n1=1|g5\n");
    Mod_GetInfo::initSortPrizeDeail();
    EXPECT_EQ(titles.Zorder(), 9999);
    EXPECT_EQ(Row(titles, 1, 2), (std::vector<std::u16string>{u"名次", u"金币"}));
    EXPECT_EQ(titles.GetItemKey(1), u"");
    EXPECT_EQ(prizes.Count(), 0);

    // Without award.ini the lists keep what they hold.
    titles.add(u"", 0, u"kept", 0xFFFFFFFFu);
    Mod_Game::GameIniPath = (dir_ / "none").string() + "/";
    Mod_GetInfo::initSortPrizeDeail();
    EXPECT_EQ(titles.Count(), 2);
}

}  // namespace
