// The hall's goods: the goods texts of items.ini and the recipes of synthesize.xml, the own goods,
// trade and synthesis replies with the goods window's stacks and pages, the shop's and the
// reclaim window's lists and pages, their buttons (quantities, totals, buying and selling with
// the one-a-second guard, paging, switching) and the function pictures that open them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "client/ItemsIni.h"
#include "hall/EventServices.h"
#include "hall/GoodsSlots.h"
#include "hall/Mod_RoomEnter.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/MyInfo.h"
#include "hall/QuantityRules.h"
#include "hall/RoomInfo.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/WebPage.h"
#include "platform/text/StringOps.h"
#include "tests/hall/common/HallSetFixture.h"
#include "tests/hall/common/TempFolder.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;
namespace fs = std::filesystem;
namespace tk = toolkit;
using platform::text::FromUtf8;
using Fields = std::vector<std::u16string>;

std::u16string N(int64_t v) { return FromUtf8(std::to_string(v)); }

class HallGoods : public hall_test::HallSetFixture {
protected:
    void SetUp() override {
        HallSetFixture::SetUp();
        ResetGoodsState();
        myinfo.userId = 10001;
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "ini");
        Mod_Game::IniPath = FromUtf8((dir_ / "ini").string() + "/");
        Mod_Game::ProgramFolder = dir_.string();
        Mod_Room::GoodsRequests().TradeGoods = [this](int op, int32_t id, int32_t count) {
            sent.push_back("10,5:" + std::to_string(op) + "," + std::to_string(id) + "," + std::to_string(count));
        };
        Mod_Room::GoodsRequests().GetGoodsList = [this](int32_t user) { sent.push_back("10,7:" + std::to_string(user)); };
        EventHooks().OpenPage = [this](std::string_view url) { opened.emplace_back(url); };
        EventHooks().PictureTextures = [this](int32_t, int32_t id) {
            mod_QuillonEx::EnginePictureSet set;
            set.Count = static_cast<int16_t>(frames);
            set.Textures.resize(static_cast<size_t>(frames));
            set.Width.assign(static_cast<size_t>(frames), 48.f);
            set.Height.assign(static_cast<size_t>(frames), 40.f);
            pictures.push_back(id);
            return set;
        };
        eo::RoomForm = Window(8, 32, 1008, 688, 0, 0, 7, 0);
        eo::RoomShopForm = Window(152, 124, 720, 480, 39, 20, 18, 9);
        eo::RoomPropForm = Window(312, 164, 400, 400, 3, 2, 12, 0);
    }
    void TearDown() override {
        ResetGoodsState();
        Mod_Game::IniPath.clear();
        Mod_Game::ProgramFolder.clear();
        fs::remove_all(dir_);
        HallSetFixture::TearDown();
    }
    static void ResetGoodsState() {
        ResetEventHooks();
        Mod_Events::ResetEventState();
        eo::ResetHallWindows();
        Mod_Room::ResetGoodsRequests();
        Mod_Room::ResetGoodsLists();
        Mod_Function::SynthesizeRecipes.assign(1, SynthesizeRecipe{});
        myinfo = MyInfoRecord{};
    }
    // A window at (x, y), w x h with that many buttons, labels, pictures and text boxes and one
    // notice panel; hidden.
    static int16_t Window(int x, int y, int w, int h, int buttons, int labels, int pictures, int boxes) {
        CreateForm(FrameFiles{}, 0);
        const int16_t f = FormCount();
        FormRecord& r = Forms(f);
        r.DxForm().SetLeft(x);
        r.DxForm().SetTop(y);
        r.DxForm().Setwidth(w);
        r.DxForm().Setheight(h);
        for (int i = 0; i < buttons; ++i) r.Buttons.Grow().SetVisible(1);
        for (int i = 0; i < labels; ++i) r.Labels.Grow().SetVisible(1);
        for (int i = 0; i < pictures; ++i) r.Pictures.Grow().SetVisible(1);
        for (int i = 0; i < boxes; ++i) {
            r.TextBoxes.Grow().SetStyle(1);
            r.TextBoxes(static_cast<int16_t>(i + 1)).SetVisible(1);
        }
        r.Louvers.Grow().Fade(200, 1000, 1500);
        r.DxForm().SetVisible(0);
        return f;
    }
    static int16_t Reclaim() {
        eo::RoomReclaimForm = Window(152, 124, 720, 480, 30, 13, 12, 6);
        Forms(eo::RoomReclaimForm).DxForm().SetTag(u"1");
        return eo::RoomReclaimForm;
    }
    void Items(const std::string& utf8) {
        std::ofstream(dir_ / "ini" / "items.ini", std::ios::binary) << platform::text::Utf8ToGbk(utf8);
    }
    // The notice panel's last text; Mark puts a text of its own there.
    static std::u16string LastNotice(int16_t form) {
        const auto texts = Forms(form).Louvers(1).PieceTexts();
        return texts.empty() ? u"" : texts.front();
    }
    static void Mark(int16_t form) { Forms(form).Louvers(1).OpenLouver(u"-"); }
    // The (10,7) fields of `goods` (id, count pairs).
    static Fields OwnGoods(const std::vector<std::pair<int64_t, int64_t>>& goods) {
        Fields f{N(static_cast<int64_t>(goods.size()))};
        for (const auto& [id, count] : goods) {
            f.push_back(N(id));
            f.push_back(N(count));
        }
        return f;
    }
    // The (10,6) fields of list `kind` with `n` goods: ids 101.., prices `price`.
    static Fields List(int kind, int n, double price = 150) {
        Fields f{N(kind), N(n)};
        for (int k = 1; k <= n; ++k) {
            f.push_back(N(100 + k));
            f.push_back(platform::text::CStr(price));
        }
        return f;
    }
    static tk::UI_clsPicture& Pic(int16_t form, int16_t i) { return Forms(form).Pictures(i); }
    // What the error traps logged while `run` ran: "procedure,module,number" of each, joined.
    static std::string Trapped(const std::function<void()>& run) {
        std::string logged;
        platform::sys::SetTrapSink([&](const std::string& proc, const std::string& module, int number, const std::string&) {
            logged += proc + "," + module + "," + std::to_string(number);
        });
        run();
        platform::sys::SetTrapSink(nullptr);
        return logged;
    }

    fs::path dir_ = ProcessTempPath("qx_hall_goods");
    std::vector<std::string> sent, opened;
    std::vector<int32_t> pictures;
    int frames = 1;
};

constexpr char kItems[] =
    "[道具]\nnum=6\n"
    "1=1|香烟|10|q1|包|一包烟\n"
    "2=4|玫瑰花瓣|30|q2|片|送给心上人|可合成玫瑰|每日限捐\n"
    "3=1|重复|99|q1|个|后面的\n"
    "4=7|五段|1|q1|个\n"
    "5=7|六段|1|q1|个|说明\n"
    "6=9|怪品质|3|q3|盒|说明\n"
    "[品质]\nq1=普通|<c:255,1,2,3>\nq2=稀有|<c:255,4,5,6>\nq3=坏的|<c:255,7,8,9>|多余\n";

// ---- goods texts and recipes

TEST_F(HallGoods, GoodsTextsComeFromTheFirstRecordOfTheIdUpToAGap) {
    const std::u16string plain = u"</c:255,255,255,255><s:10>";
    struct Case {
        const char* name;
        std::string items;  // "" no file
        int32_t id;
        Fields info;
        std::u16string goodsName;
    } cases[] = {
        {"no file", "", 1, {u"", u"", u"", u"", u""}, u"未知"},
        {"first of two", kItems, 1, {u"1", u"香烟", u"10", u"q1", u"<c:255,1,2,3><s:10>香烟</s></c>一包烟"}, u"香烟"},
        {"eight fields", kItems, 4,
         {u"4", u"玫瑰花瓣", u"30", u"q2", u"<c:255,4,5,6><s:10>玫瑰花瓣</s></c>送给心上人|可合成玫瑰|每日限捐"},
         u"玫瑰花瓣"},
        {"five fields first", kItems, 7, {u"", u"", u"", u"", u""}, u"未知"},
        {"three quality parts", kItems, 9, {u"9", u"怪品质", u"3", u"q3", plain + u"怪品质</s></c>说明"}, u"怪品质"},
        {"not listed", kItems, 55, {u"", u"", u"", u"", plain + u"</s></c>"}, u"未知"},
        {"behind a gap", "[道具]\nnum=3\n1=1|香烟|10|q1|包|说明\n3=8|茶|1|q1|两|说明\n", 8,
         {u"", u"", u"", u"", u""}, u"未知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir_ / "ini" / "items.ini");
        if (!c.items.empty()) Items(c.items);
        Fields info(5, u"stale");
        Mod_Function::GetGoodsInfo(c.id, info);
        EXPECT_EQ(info, c.info);
        EXPECT_EQ(Mod_Function::GetGoodsName(c.id), c.goodsName);
    }
    Fields small(4, u"stale");
    Mod_Function::GetGoodsInfo(1, small);
    EXPECT_EQ(small, Fields(4));
}

TEST_F(HallGoods, AKeptTableFollowsTheFileWhenItChanges) {
    Items(kItems);
    fs::last_write_time(dir_ / "ini" / "items.ini", fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(Mod_Function::GetGoodsName(1), u"香烟");
    Items("[道具]\nnum=1\n1=1|雪茄|10|q1|支|一支雪茄\n");
    fs::last_write_time(dir_ / "ini" / "items.ini", fs::file_time_type::clock::now() - std::chrono::minutes(30));
    EXPECT_EQ(Mod_Function::GetGoodsName(1), u"雪茄");
}

TEST_F(HallGoods, RecipesLoadAtStartWithEveryMaterialFromR1AndN1) {
    EXPECT_EQ(Mod_Events::RoseLeftToday, 0);
    Mod_Game::InitGlobals();
    EXPECT_EQ(Mod_Function::SynthesizeRecipes.size(), 1u);  // no file
    EXPECT_EQ(Mod_Events::RoseLeftToday, 200);
    std::ofstream(dir_ / "ini" / "synthesize.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><tinfo n=\"3\">"
           "<a id=\"1\" fid=\"20\" fnu=\"1\" nu=\"1\" r1=\"4\" n1=\"10\"/>"
           "<b id=\"2\" nu=\"2\" r1=\"7\" n1=\"3\"/></tinfo></r>";
    Mod_Game::InitGlobals();
    const auto& r = Mod_Function::SynthesizeRecipes;
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].id, 1);
    EXPECT_EQ(r[1].fid, 20);
    EXPECT_EQ(r[1].materials, (std::vector<std::pair<int32_t, int32_t>>{{4, 10}}));
    EXPECT_EQ(r[2].materials, (std::vector<std::pair<int32_t, int32_t>>{{7, 3}, {7, 3}}));
    EXPECT_EQ(r[3].id, 0);
    EXPECT_TRUE(r[3].materials.empty());
    std::ofstream(dir_ / "ini" / "synthesize.xml") << "<r><other n=\"2\"/></r>";
    Mod_Game::InitGlobals();
    EXPECT_EQ(Mod_Function::SynthesizeRecipes.size(), 1u);
}

// ---- own goods, stacks and the goods window

TEST_F(HallGoods, OwnGoodsAreCutIntoStacksAndPagedByTwelve) {
    Items(kItems);
    const int16_t bag = eo::RoomPropForm;
    Mod_Room::RoomGoodsList(OwnGoods({{1, 1000000}, {4, 12}}));
    EXPECT_EQ(Mod_Function::MyGoodsNum, 2);
    EXPECT_EQ(Mod_Events::RosePetals, 12);
    EXPECT_EQ(Mod_Function::getMyNum(1), 1000000);
    EXPECT_EQ(Pic(bag, 1).text(), u"999999");
    EXPECT_EQ(Pic(bag, 2).text(), u"1");
    EXPECT_EQ(Pic(bag, 3).text(), u"12");
    EXPECT_EQ(Pic(bag, 3).Goods_ID(), 4);
    EXPECT_EQ(Pic(bag, 3).tooltiptext(), u"<c:255,4,5,6><s:10>玫瑰花瓣</s></c>送给心上人|可合成玫瑰|每日限捐");
    EXPECT_EQ(Pic(bag, 4).Visible(), 0);
    EXPECT_EQ(Pic(bag, 4).Goods_ID(), -1);
    EXPECT_EQ(Forms(bag).Labels(2).caption(), u"1/1");

    // 13 stacks: two pages; a page past the end shows the last one.
    Mod_Room::RoomGoodsList(OwnGoods({{1, 12 * 999999 + 5}}));
    EXPECT_EQ(Forms(bag).Buttons(2).Tag(), u"2");
    Mod_Room::ShowRoomGoodsList(3);
    EXPECT_EQ(Forms(bag).DxForm().Tag(), u"2");
    EXPECT_EQ(Forms(bag).Labels(2).caption(), u"2/2");
    EXPECT_EQ(Pic(bag, 1).text(), u"5");
    EXPECT_EQ(Pic(bag, 2).Visible(), 0);
    Mod_Room::RoomProp_ButtonClick(2);
    EXPECT_EQ(Forms(bag).DxForm().Tag(), u"1");
    Mod_Room::RoomProp_ButtonClick(3);
    EXPECT_EQ(Forms(bag).DxForm().Tag(), u"2");

    // No goods: every slot hidden, the page text kept. A count byte promising more goods than
    // arrived fills the ones that did.
    Mod_Room::RoomGoodsList(OwnGoods({}));
    EXPECT_EQ(Forms(bag).DxForm().Tag(), u"");
    EXPECT_EQ(Pic(bag, 1).Visible(), 0);
    EXPECT_EQ(Forms(bag).Labels(2).caption(), u"2/2");
    Mod_Room::RoomGoodsList({u"5", u"1", u"3"});
    EXPECT_EQ(Mod_Function::MyGoodsNum, 1);
    EXPECT_EQ(Mod_Function::getMyNum(1), 3);
    EXPECT_EQ(Mod_Events::RosePetals, 0);
    // A count past 32 bits is a logged overflow: the goods is listed with none (the reclaim
    // window built, so that its page, shown after the bag's, logs nothing of its own).
    Reclaim();
    EXPECT_EQ(Trapped([] { Mod_Room::RoomGoodsList(OwnGoods({{1, 3}, {4, 4294967299}})); }),
              "RoomGoodsList,Mod_Room,6");
    EXPECT_EQ(Mod_Function::MyGoodsNum, 2);
    EXPECT_EQ(Mod_Function::getMyNum(1), 3);
    EXPECT_EQ(Mod_Function::getMyNum(4), 0);
    EXPECT_EQ(Mod_Events::RosePetals, 0);

    // Leaving the hall empties the user's goods and the reclaim list; the shop's list stays.
    Mod_Room::RoomShopGoodsList(List(1, 3));
    Mod_Room::RoomShopGoodsList(List(2, 3));
    Mod_Room::ClearUserGoods();
    EXPECT_EQ(Mod_Function::getMyNum(1), 0);
    EXPECT_EQ(Mod_Function::GoodsStacks.size(), 1u);
    EXPECT_EQ(Mod_Room::ReclaimGoodsNum, 0);
    EXPECT_EQ(Mod_Room::ShopGoodsNum, 3);

    // Past 32767 stacks the pages go on: 184 goods of 2147483647 pieces, 2148 stacks each, make
    // 32936 pages. The page shown ends at 32767: paging on from there is a logged overflow and
    // the page stays; paging back still works.
    Mod_Room::RoomGoodsList(OwnGoods(std::vector<std::pair<int64_t, int64_t>>(184, {1, INT32_MAX})));
    EXPECT_EQ(Forms(bag).Buttons(2).Tag(), u"32936");
    Mod_Room::ShowRoomGoodsList(32767);
    EXPECT_EQ(Forms(bag).Labels(2).caption(), u"32767/32936");
    EXPECT_EQ(Pic(bag, 1).text(), u"999999");
    EXPECT_EQ(Trapped([] { Mod_Room::RoomProp_ButtonClick(3); }), "RoomProp_ButtonClick,Mod_Room,6");
    EXPECT_EQ(Forms(bag).DxForm().Tag(), u"32767");
    Mod_Room::RoomProp_ButtonClick(2);
    EXPECT_EQ(Forms(bag).Labels(2).caption(), u"32766/32936");
}

TEST_F(HallGoods, TradeAndSynthesisRepliesChangeTheGoodsAndTellTheUser) {
    Items(kItems);
    Reclaim();
    Mod_Room::RoomGoodsList(OwnGoods({{1, 3}}));
    const std::string overflow = "BugRoomShopGoods,Mod_Room,6";
    struct Case {
        Fields reply;
        int16_t form;
        std::u16string notice;
        int32_t goods, count;  // goods' own count after
        std::string logged;    // the trapped error, "" none
        // Before the row, when not 0: the user's list cut or padded to that many goods (goods
        // 1000 on, 0 pieces each, so no stacks). After it, when not -1: `MyGoodsNum`.
        int16_t owned = 0;
        int32_t goodsNum = -1;
    } cases[] = {
        {{u"1", u"1", u"2", u"0"}, eo::RoomShopForm, u"购买香烟成功", 1, 5, ""},
        {{u"1", u"4", u"6", u"0"}, eo::RoomShopForm, u"购买玫瑰花瓣成功", 4, 6, ""},
        {{u"1", u"1", u"9", u"1"}, eo::RoomShopForm, u"金币不足", 1, 5, ""},
        {{u"1", u"1", u"9", u"2"}, eo::RoomShopForm, u"服务器繁忙", 1, 5, ""},
        {{u"2", u"1", u"2", u"3"}, eo::RoomReclaimForm, u"卖出失败。。。", 1, 5, ""},
        {{u"2", u"1", u"9", u"0"}, eo::RoomReclaimForm, u"卖出香烟成功", 1, 0, ""},
        // A sale whose count carries the goods' count past the top of 32 bits, or a buy past the
        // top or the bottom, is a logged overflow and leaves it as it was (reaching the bottom is
        // no overflow).
        {{u"2", u"4", u"-2147483648", u"0"}, eo::RoomReclaimForm, u"卖出玫瑰花瓣成功", 4, 6, overflow},
        {{u"1", u"4", u"2147483642", u"0"}, eo::RoomShopForm, u"购买玫瑰花瓣成功", 4, 6, overflow},
        // So is a count that is itself past 32 bits, and a goods not owned bought with one is not
        // added.
        {{u"1", u"4", u"4294967298", u"0"}, eo::RoomShopForm, u"购买玫瑰花瓣成功", 4, 6, overflow},
        {{u"2", u"4", u"-4294967295", u"0"}, eo::RoomReclaimForm, u"卖出玫瑰花瓣成功", 4, 6, overflow},
        {{u"1", u"66", u"2147483648", u"0"}, eo::RoomShopForm, u"购买未知成功", 66, 0, overflow, 0, 2},
        {{u"1", u"1", u"-2147483648", u"0"}, eo::RoomShopForm, u"购买香烟成功", 1, INT32_MIN, ""},
        {{u"1", u"1", u"-1", u"0"}, eo::RoomShopForm, u"购买香烟成功", 1, INT32_MIN, overflow},
        // A sale leaves no goods below 0, however far below the difference falls.
        {{u"2", u"1", u"1", u"0"}, eo::RoomReclaimForm, u"卖出香烟成功", 1, 0, ""},
        {{u"2", u"77", u"1", u"0"}, eo::RoomReclaimForm, u"卖出未知成功", 77, 0, ""},
        // The list holds at most 32767 goods: reaching them is no overflow; past them the buy of
        // a goods not owned is a logged overflow, the list and its counter stay as they were (the
        // last goods kept), an owned goods is still found and still grows.
        {{u"1", u"88", u"3", u"0"}, eo::RoomShopForm, u"购买未知成功", 88, 3, "", 32766, 32767},
        {{u"1", u"99", u"5", u"0"}, eo::RoomShopForm, u"购买未知成功", 88, 3, overflow, 0, 32767},
        {{u"2", u"99", u"1", u"0"}, eo::RoomReclaimForm, u"卖出未知成功", 99, 0, "", 0, 32767},
        {{u"1", u"4", u"1", u"0"}, eo::RoomShopForm, u"购买玫瑰花瓣成功", 4, 7, "", 0, 32767},
        {{u"2", u"4", u"1", u"0"}, eo::RoomReclaimForm, u"卖出玫瑰花瓣成功", 4, 6, "", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.notice) + ", count " + platform::text::ToUtf8(c.reply[2]));
        if (c.owned != 0) {
            std::vector<GoodsRecord>& goods = Mod_Function::MyGoods;
            const size_t had = goods.size();
            goods.resize(static_cast<size_t>(c.owned) + 1);
            for (size_t k = had; k < goods.size(); ++k) goods[k].id = static_cast<int32_t>(1000 + k);
            Mod_Function::MyGoodsNum = c.owned;
        }
        const std::string logged = Trapped([&] { Mod_Room::BugRoomShopGoods(c.reply); });
        EXPECT_EQ(LastNotice(c.form), c.notice);
        EXPECT_EQ(Mod_Function::getMyNum(c.goods), c.count);
        EXPECT_EQ(logged, c.logged);
        if (c.goodsNum >= 0) {
            EXPECT_EQ(Mod_Function::MyGoodsNum, c.goodsNum);
            EXPECT_EQ(Mod_Function::MyGoods.size(), static_cast<size_t>(c.goodsNum) + 1);
        }
        // Every row leaves goods with stacks: the bag shows its page 1.
        EXPECT_EQ(Forms(eo::RoomPropForm).DxForm().Tag(), u"1");
    }
    // The goods sold out stay in the list with no stack; the bought rose petals show.
    EXPECT_EQ(Mod_Function::MyGoodsNum, 2);
    EXPECT_EQ(Pic(eo::RoomPropForm, 1).Goods_ID(), 4);
    EXPECT_EQ(Pic(eo::RoomPropForm, 2).Visible(), 0);

    const std::pair<const char16_t*, const char16_t*> synthesis[] = {
        {u"0", u"合成成功！！"}, {u"1", u"未知错误！！"}, {u"2", u"无法合成！！"}, {u"3", u"材料不足！！"}};
    for (const auto& [result, text] : synthesis) {
        Mod_Room::SynthesizeGoods({result, u"0", u"0"});
        EXPECT_EQ(LastNotice(eo::RoomPropForm), text);
    }
}

// ---- shop and reclaim pages

TEST_F(HallGoods, ShopListsFillNineGoodsAPageWithQuantityOneAndItsTotal) {
    Items(kItems);
    const int16_t shop = eo::RoomShopForm;
    Mod_Room::RoomShopGoodsList(List(1, 18));
    EXPECT_EQ(Mod_Room::ShopPageNum, 2);
    Mod_Room::RoomShopGoodsList(List(1, 10));
    EXPECT_EQ(Forms(shop).Labels(20).caption(), u"1/2");
    EXPECT_EQ(Forms(shop).TextBoxes(9).text(), u"1");
    EXPECT_EQ(Forms(shop).Labels(19).caption(), u"150金币");
    Mod_Room::RoomShop_ButtonClick(38);
    EXPECT_EQ(Forms(shop).Labels(20).caption(), u"2/2");
    EXPECT_EQ(Pic(shop, 1).Goods_ID(), 110);
    EXPECT_EQ(Pic(shop, 1).Visible(), 1);
    for (int16_t b : {10, 11, 12}) EXPECT_EQ(Forms(shop).Buttons(b).Visible(), 1);
    EXPECT_EQ(Pic(shop, 2).Visible(), 0);
    EXPECT_EQ(Pic(shop, 11).Visible(), 0);
    for (int16_t b : {13, 14, 15}) EXPECT_EQ(Forms(shop).Buttons(b).Visible(), 0);
    EXPECT_EQ(Forms(shop).TextBoxes(2).Visible(), 0);
    Mod_Room::RoomShop_ButtonClick(38);  // no page 3
    EXPECT_EQ(Mod_Room::ShopPage, 2);

    Mod_Room::RoomShopGoodsList(List(1, 0));
    EXPECT_EQ(Mod_Room::ShopPageNum, 0);
    EXPECT_EQ(Forms(shop).Labels(20).caption(), u"1/0");
    EXPECT_EQ(Pic(shop, 1).Visible(), 0);
    // Five promised, two arrived.
    Fields shortList = List(1, 2);
    shortList[1] = u"5";
    Mod_Room::RoomShopGoodsList(shortList);
    EXPECT_EQ(Mod_Room::ShopGoodsNum, 2);
    EXPECT_EQ(Forms(shop).Labels(20).caption(), u"1/1");
}

TEST_F(HallGoods, ReclaimListsFillSixAPageOfTheTaggedPageWithTheOwnCount) {
    Items(kItems);
    const int16_t reclaim = Reclaim();
    Mod_Room::RoomShopGoodsList(List(2, 0));
    EXPECT_EQ(Mod_Room::ReclaimPageNum, 1);
    Mod_Room::RoomGoodsList(OwnGoods({{108, 4}}));
    Mod_Room::RoomShopGoodsList(List(2, 8, 20));
    EXPECT_EQ(Pic(reclaim, 6).Goods_ID(), 106);
    EXPECT_EQ(Pic(reclaim, 6).text(), u"0");
    Forms(reclaim).DxForm().SetTag(u"0");
    Mod_Room::RoomReclaim_ButtonClick(30);
    EXPECT_EQ(Forms(reclaim).DxForm().Tag(), u"2");
    EXPECT_EQ(Pic(reclaim, 1).Goods_ID(), 107);
    EXPECT_EQ(Pic(reclaim, 2).Goods_ID(), 108);
    EXPECT_EQ(Pic(reclaim, 2).text(), u"4");
    EXPECT_EQ(Forms(reclaim).Buttons(23).Visible(), 1);
    EXPECT_EQ(Forms(reclaim).Buttons(24).Visible(), 1);
    EXPECT_EQ(Forms(reclaim).Buttons(25).Visible(), 0);
    EXPECT_EQ(Pic(reclaim, 3).Visible(), 0);
    EXPECT_EQ(Forms(reclaim).Labels(5).caption(), u"20金币");
    // A tag past the last page leaves every slot hidden.
    Forms(reclaim).DxForm().SetTag(u"5");
    Mod_Room::ShowReclaimGoodsList();
    EXPECT_EQ(Pic(reclaim, 1).Visible(), 0);
}

// ---- trading

TEST_F(HallGoods, ShopQuantitiesStayWithin999AndTheGold) {
    Items(kItems);
    const int16_t shop = eo::RoomShopForm;
    myinfo.gold = 1000;
    Mod_Room::RoomShopGoodsList(List(1, 2, 150));
    tk::UI_clsTextBox& box = Forms(shop).TextBoxes(1);
    struct Case {
        const char* name;
        double gold;
        std::u16string before;
        int16_t button;
        std::u16string after, total;
        bool poorNotice;
    } cases[] = {
        {"raise", 1000, u"1", 10, u"2", u"300金", false},
        {"raise past the gold", 1000, u"6", 10, u"6", u"900金", false},
        {"nothing affordable", 100, u"0", 10, u"0", u"0金", true},
        {"999 stays", 1e9, u"999", 10, u"999", u"", false},
        {"lower 999", 1e9, u"999", 11, u"998", u"149700金", false},
        {"lower 1", 1000, u"1", 11, u"0", u"0金", false},
        {"lower 0 stays", 1000, u"0", 11, u"0", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo.gold = c.gold;
        box.Settext(c.before);
        Forms(shop).Labels(3).Setcaption(u"");
        Mark(shop);
        Mod_Room::RoomShop_ButtonClick(c.button);
        EXPECT_EQ(box.text(), c.after);
        EXPECT_EQ(Forms(shop).Labels(3).caption(), c.total);
        EXPECT_EQ(LastNotice(shop) != u"-", c.poorNotice);
        if (c.poorNotice) {
            EXPECT_EQ(LastNotice(shop), u"您的金币不足以购买1个该道具！");
        }
    }
    // A price below half a gold divides unrounded.
    EXPECT_EQ(Mod_Function::AffordableCount(10, 0.4), 25);
    EXPECT_EQ(Mod_Function::AffordableCount(10, 0), 0);
    EXPECT_EQ(Mod_Function::AffordableCount(1000.6, 150.4), 6);
}

// A typed quantity is held by the goods shown at the box's position: in the shop by the price
// and the gold, in the reclaim window by the user's own count of that goods.
TEST_F(HallGoods, TypedQuantitiesFollowTheListsShown) {
    Items(kItems);
    const int16_t shop = eo::RoomShopForm, reclaim = Reclaim();
    myinfo.gold = 250;
    Mod_Room::RoomShopGoodsList(List(1, 2, 100));
    Mod_Room::RoomGoodsList(OwnGoods({{101, 3}}));
    Mod_Room::RoomShopGoodsList(List(2, 2, 20));
    Forms(shop).TextBoxes(1).Settext(u"3");
    Mod_Function::ApplyShopQuantityRules(1);
    EXPECT_EQ(Forms(shop).TextBoxes(1).text(), u"2");
    EXPECT_EQ(Forms(shop).Labels(3).caption(), u"200金");
    Forms(reclaim).TextBoxes(1).Settext(u"7");
    Mod_Function::ApplyReclaimQuantityRules(1);
    EXPECT_EQ(Forms(reclaim).TextBoxes(1).text(), u"3");
    Forms(reclaim).TextBoxes(2).Settext(u"7");  // the second goods: none owned
    Mod_Function::ApplyReclaimQuantityRules(2);
    EXPECT_EQ(Forms(reclaim).TextBoxes(2).text(), u"0");
}

TEST_F(HallGoods, ABuyOrSellButtonSendsOnceASecondAndARefusalSetsNoStamp) {
    Items(kItems);
    platform::sys::TestClock clock(0xFFFFFF00u);  // the clock wraps between presses
    const int16_t shop = eo::RoomShopForm, reclaim = Reclaim();
    myinfo.gold = 500;
    Mod_Room::RoomShopGoodsList(List(1, 2, 150));
    Mod_Room::RoomGoodsList(OwnGoods({{101, 3}}));
    Mod_Room::RoomShopGoodsList(List(2, 2, 20));
    Forms(shop).TextBoxes(1).Settext(u"4");
    Mod_Room::RoomShop_ButtonClick(12);  // 600 gold asked
    EXPECT_EQ(LastNotice(shop), u"金币不够！！");
    Forms(shop).TextBoxes(1).Settext(u"3");
    Mod_Room::RoomShop_ButtonClick(12);  // at once: no stamp from the refusal
    clock.Advance(600);
    Mod_Room::RoomShop_ButtonClick(12);
    EXPECT_EQ(LastNotice(shop), u"操作太频繁！！");
    Mod_Room::RoomShop_ButtonClick(15);  // another slot
    clock.Advance(401);
    Mod_Room::RoomShop_ButtonClick(12);
    Forms(shop).TextBoxes(1).Settext(u"0");
    clock.Advance(1001);
    Mod_Room::RoomShop_ButtonClick(12);  // nothing to buy
    EXPECT_EQ(sent, (std::vector<std::string>{"10,5:1,101,3", "10,5:1,102,1", "10,5:1,101,3"}));

    sent.clear();
    Forms(reclaim).TextBoxes(1).Settext(u"4");
    Mod_Room::RoomReclaim_ButtonClick(23);
    EXPECT_EQ(LastNotice(reclaim), u"您没有该物品！");
    Forms(reclaim).TextBoxes(1).Settext(u"3");
    Mod_Room::RoomReclaim_ButtonClick(23);
    Mod_Room::RoomReclaim_ButtonClick(23);
    EXPECT_EQ(LastNotice(reclaim), u"操作太频繁!！");
    EXPECT_EQ(sent, (std::vector<std::string>{"10,5:2,101,3"}));
}

TEST_F(HallGoods, ReclaimQuantitiesStopAtTheOwnCount) {
    Items(kItems);
    const int16_t reclaim = Reclaim();
    Mod_Room::RoomGoodsList(OwnGoods({{101, 2}}));
    Mod_Room::RoomShopGoodsList(List(2, 2, 20));
    tk::UI_clsTextBox& box = Forms(reclaim).TextBoxes(1);
    Mod_Room::RoomReclaim_ButtonClick(11);
    EXPECT_EQ(box.text(), u"2");
    EXPECT_EQ(Forms(reclaim).Labels(3).caption(), u"40金");
    Mod_Room::RoomReclaim_ButtonClick(11);
    EXPECT_EQ(box.text(), u"2");
    Mod_Room::RoomReclaim_ButtonClick(13);  // slot 2: not owned
    EXPECT_EQ(Forms(reclaim).TextBoxes(2).text(), u"1");
    box.Settext(u"1");
    Mod_Room::RoomReclaim_ButtonClick(12);
    EXPECT_EQ(box.text(), u"0");
    EXPECT_EQ(Forms(reclaim).Labels(3).caption(), u"40金");  // kept at 0
}

// ---- switching and the function pictures

TEST_F(HallGoods, FunctionPicturesOpenTheBagTheShopOrReclaimAndTheSitePages) {
    Items(kItems);
    std::ofstream(dir_ / "setting.ini") << "[site]\r\nurl=http://site.example/root\r\n";
    clsOperXML xml;
    Mod_Game::HallUiRoot = xml.LoadXMLString(
        u"<界面><回收 W=\"720\" H=\"480\" SN=\"ctl\" FSN=\"Frame\" X=\"100\" Y=\"100\" Vi=\"False\" CM=\"True\" "
        u"Ca=\"回收\">3,0</回收></界面>");
    frames = 3;
    const int16_t bag = eo::RoomPropForm, shop = eo::RoomShopForm;
    auto click = [](int16_t p) { Mod_Room::Room_PictureMouseClick(p); };

    click(2);
    EXPECT_EQ(Forms(bag).DxForm().Visible(), 1);
    EXPECT_EQ(eo::SelectedControlKey, u"Form" + N(bag));
    click(2);
    EXPECT_EQ(Forms(bag).DxForm().Visible(), 0);
    EXPECT_EQ(sent, (std::vector<std::string>{"10,7:10001"}));

    click(3);  // marker 0: the shop
    EXPECT_EQ(Pic(eo::RoomForm, 3).Goods_ID(), 1);
    EXPECT_EQ(Forms(shop).DxForm().Visible(), 1);
    Forms(shop).DxForm().SetLeft(200);
    Mod_Room::RoomShop_ButtonClick(2);  // builds the reclaim window at the shop's place
    ASSERT_GT(eo::RoomReclaimForm, 0);
    const int16_t reclaim = eo::RoomReclaimForm;
    EXPECT_EQ(Forms(shop).DxForm().Visible(), 0);
    EXPECT_EQ(Forms(reclaim).DxForm().Visible(), 1);
    EXPECT_EQ(Forms(reclaim).DxForm().Left(), 200);
    EXPECT_EQ(Forms(reclaim).DxForm().Top(), 124);
    EXPECT_EQ(Pic(eo::RoomForm, 3).Goods_ID(), 2);
    EXPECT_EQ(eo::SelectedControlKey, u"Form" + N(reclaim));
    click(3);  // marker 2: the reclaim window, shown: hidden
    EXPECT_EQ(Forms(reclaim).DxForm().Visible(), 0);
    click(3);
    EXPECT_EQ(Forms(reclaim).DxForm().Visible(), 1);
    Mod_Room::RoomReclaim_ButtonClick(2);
    EXPECT_EQ(Forms(shop).DxForm().Visible(), 1);
    EXPECT_EQ(Pic(eo::RoomForm, 3).Goods_ID(), 1);
    Mod_Room::RoomShop_ButtonClick(39);
    EXPECT_EQ(Forms(shop).DxForm().Visible(), 0);

    click(1);
    click(4);
    pictures.clear();
    sent.clear();
    click(5);
    click(6);
    // 5 and 6 only look pressed.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://site.example/root/", "http://site.example/root/duihuan/"}));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(pictures, (std::vector<int32_t>{248, 250}));
    EXPECT_EQ(Pic(eo::RoomForm, 5).width(), 48);  // frame 2 sized as frame 0
    // A site in the program folder: a folder's page is its index.html.
    std::ofstream(dir_ / "setting.ini") << "[site]\r\nurl=site\r\n";
    opened.clear();
    click(1);
    click(4);
    const std::string root = "file://" + dir_.string() + "/site/";
    EXPECT_EQ(opened, (std::vector<std::string>{root + "index.html", root + "duihuan/index.html"}));
    Mod_Game::HallUiRoot = {};
}

// The desktop's opener missing: the click's error trap logs it, naming the opener.
TEST_F(HallGoods, AnOpenerThatCannotStartIsLogged) {
    std::ofstream(dir_ / "setting.ini") << "[site]\r\nurl=http://site.example/\r\n";
    const EventServices recording = EventHooks();
    ResetEventHooks();
    const auto openPage = EventHooks().OpenPage;
    EventHooks() = recording;
    EventHooks().OpenPage = openPage;
    const std::string opener = (dir_ / "no-such-opener").string();
    platform::sys::SetWebPageOpener({opener});
    std::vector<std::string> logged;
    platform::sys::SetTrapSink([&](const std::string& proc, const std::string& module, int number, const std::string& text) {
        logged.push_back(proc + "," + module + "," + std::to_string(number) + "," + text);
    });
    Mod_Room::Room_PictureMouseClick(1);
    platform::sys::SetTrapSink(nullptr);
    platform::sys::SetWebPageOpener({});
    EXPECT_EQ(logged, (std::vector<std::string>{"Room_PictureMouseClick,Mod_Room,53,The web page opener could not be started: " +
                                                opener}));
}

}  // namespace
