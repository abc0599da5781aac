// The goods at the table on windows of bare numbered controls, on the test clock: the own goods
// (3,1) cut into bag stacks and pages, the answers to using, buying and synthesising goods, the
// shop list, the cigarettes (first refresh, stake confirmation, lit seats, the shop's quantity
// rule), the bet panel's amounts and its digit reveal, the prize pool's digits, change effect and
// roll, the prize result (4,2), and the requests and the pool datagram on the wire.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/DoubleTo8Byte.h"
#include "client/Mod_Form.h"
#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"
#include "tests/cardgame/client/SessionRig.h"

namespace {

namespace fn = Mod_Function;
namespace eo = Mod_EngineOper;
using Fields = Mod_RecMsg::Fields;
using platform::text::ToUtf8;

class GoodsAtTable : public qxclient::SessionRig {
protected:
    void SetUp() override {
        StartSession("qx_tolmar_goods_");
        fn::ResetGoodsState();
        auto& n = Mod_CreateForm::FormNames;
        n.Main = qxclient::BareWindow({.labels = 12, .pictures = 10, .animations = 12, .buttons = 9, .textBoxes = 1});
        n.SelfInfo = qxclient::BareWindow({.animations = 4});
        n.RightPlayerInfo = qxclient::BareWindow({.animations = 4});
        n.LeftPlayerInfo = qxclient::BareWindow({.animations = 4});
        n.Prop = qxclient::BareWindow({.labels = 2, .pictures = 12, .buttons = 3, .visible = false});
        n.GameInfo = qxclient::BareWindow({.labels = 9, .pictures = 12, .animations = 14});
        n.SmokeShop = qxclient::BareWindow({.labels = 7, .buttons = 4, .textBoxes = 1, .visible = false});
        n.AffirmChip = qxclient::BareWindow({.labels = 1, .buttons = 2});
        Bag().DxForm().SetVisible(toolkit::kFalse);
        Shop().DxForm().SetVisible(toolkit::kFalse);
        auto& players = TableRecords::MyTableInfo.Players;
        players[0].UserId = 42;
        players[1].UserId = 43;
        players[2].UserId = 44;
        Mod_Game::ChipCount = Mod_Game::UserChipSetting = 0;
        Mod_Game::HallIniPath = std::string(QX_INSTALL_DIR) + "/ini/";  // the sample items.ini
        fn::ShowSmokePrize(0, 0);  // the panel as the login leaves it
        fn::CallProbe = [this](std::string_view name, const std::vector<std::u16string>& args) {
            if (name == "AddMsgToShowMessage") log_.push_back(ToUtf8(args.back()));
        };
        Mod_RecMsg::Probe = [this](std::string_view name, const Fields& args) {
            if (name == "PlaySoundNew") sounds_.push_back(ToUtf8(args.size() > 2 ? args[2] : u""));
        };
    }
    void TearDown() override {
        fn::CallProbe = nullptr;
        Mod_RecMsg::Probe = nullptr;
        fn::ResetGoodsState();
        Mod_Game::ChipCount = Mod_Game::UserChipSetting = 0;
        EndSession();
    }
    static Mod_Form::FormRecord& Form(int16_t n) { return Mod_Form::Forms(n); }
    static Mod_Form::FormRecord& Main() { return Form(Mod_CreateForm::FormNames.Main); }
    static Mod_Form::FormRecord& Bag() { return Form(Mod_CreateForm::FormNames.Prop); }
    static Mod_Form::FormRecord& Info() { return Form(Mod_CreateForm::FormNames.GameInfo); }
    static Mod_Form::FormRecord& Shop() { return Form(Mod_CreateForm::FormNames.SmokeShop); }
    // The bag slots shown: their captions in slot order.
    static std::vector<std::string> BagCaptions() {
        std::vector<std::string> out;
        for (int s = 1; s <= 12; ++s)
            if (Bag().Pictures(s).Visible()) out.push_back(ToUtf8(Bag().Pictures(s).text()));
        return out;
    }
    // The bet panel: the digit of each slot (Goods_ID), "." for none, a visible slot's digit in
    // upper case brackets: "[1][2][0][0]......" for 1200 shown left-aligned.
    static std::string Panel(int slots = 10) {
        std::string out;
        for (int s = 1; s <= slots; ++s) {
            const auto& p = Main().Pictures(s);
            const std::string d = p.Goods_ID() >= 0 ? std::to_string(p.Goods_ID()) : ".";
            out += p.Visible() ? "[" + d + "]" : d;
        }
        return out;
    }
    static std::string Rolling(Mod_Form::FormRecord& f, int slots) {
        std::string out;
        for (int s = 1; s <= slots; ++s) out += f.Animations(s).Visible() ? "r" : "-";
        return out;
    }
    // The pool's twelve slots: a visible slot shows its digit (its picture was loaded from the
    // right-aligned layout while hidden, from the left-aligned one when settled), "." otherwise.
    static std::string PoolShown() {
        std::string out;
        for (int s = 1; s <= 12; ++s) out += Info().Pictures(s).Visible() ? "#" : ".";
        return out;
    }
    static std::string PoolIds() {
        std::string out;
        for (int s = 1; s <= 12; ++s) {
            const int32_t id = Info().Pictures(s).Goods_ID();
            out += id > 0 ? std::to_string(id - fn::kDigitPicture) : ".";
        }
        return out;
    }
    // The one-second slot (it runs once more than 1000 ms have passed) and the pool's roll step.
    void Slots(uint32_t ms) {
        clock_.Advance(ms);
        eo::OneSecondsTimer();
        fn::UpdatePrizePoll();
    }

    std::vector<std::string> log_, sounds_;
};

// Eight bytes most significant first, from the last byte until the rest is 0; the bytes before
// keep what they held.
TEST(DoubleTo8Byte, WritesFromTheLastByteUntilNothingIsLeft) {
    struct Case {
        double value;
        const char* want;  // the ten bytes, the eight from index 1 filled with AA before
    } cases[] = {
        {0, "00 AA AA AA AA AA AA AA 00 00"},
        {258, "00 AA AA AA AA AA AA 01 02 00"},
        {-1, "00 FF FF FF FF FF FF FF FF 00"},
        {-258, "00 FF FF FF FF FF FF FE FE 00"},
        {18446744073709551616.0, "00 00 00 00 00 00 00 00 00 00"},  // 2^64: its low 64 bits
        {18446744073709551616.0 + 4096.0 * 65536.0 * 65536.0 * 65536.0 + 512.0 * 65536.0 * 65536.0 * 65536.0,
         "00 12 00 00 00 00 00 00 00 00"},  // 2^64 + 0x12 << 56
        {1234567890123.0, "00 AA AA 01 1F 71 FB 04 CB 00"},
        {2.5, "00 AA AA AA AA AA AA AA 02 00"},  // a fraction rounds half to even first
    };
    for (const Case& c : cases) {
        std::string bytes = std::string(1, '\0') + std::string(8, '\xAA') + std::string(1, '\0');
        fn::DoubleTo8Byte(c.value, bytes, 1);
        EXPECT_EQ(qxclient::HexOf(bytes), c.want) << c.value;
    }
    // No trap of its own: the caller's trap sees the overflow and the subscript error.
    std::string bytes(8, '\0');
    EXPECT_THROW(fn::DoubleTo8Byte(std::nan(""), bytes, 0), platform::sys::VbError);
    EXPECT_THROW(fn::DoubleTo8Byte(1, bytes, 1), platform::sys::VbError);
    EXPECT_EQ(qxclient::HexOf(bytes), "00 00 00 00 00 00 00 00");
    // The prize-pool notice: header (1,2), 0F FF, length 18, then the amount.
    EXPECT_EQ(qxclient::HexOf(fn::PrizePoolDatagram(4506)), "00 01 00 02 0F FF 00 12 00 00 00 00 00 00 00 00 11 9A");
    EXPECT_EQ(qxclient::HexOf(fn::PrizePoolDatagram(-1)), "00 01 00 02 0F FF 00 12 00 00 FF FF FF FF FF FF FF FF");
}

// (3,1): every goods with an id and a count enters MyGoods, cut into stacks of 999999 for the
// bag; twelve stacks a page, the page label "page/pages", a page past the last shows the last.
TEST_F(GoodsAtTable, OwnGoodsFillTheBagInStacksAndPages) {
    struct Case {
        const char* name;
        Fields fields;
        std::vector<std::string> slots;
    } cases[] = {
        {"two million", {u"1", u"1", u"2000000"}, {"999999", "999999", "2"}},
        {"exactly one stack", {u"1", u"1", u"999999"}, {"999999"}},
        {"two full stacks", {u"2", u"302", u"1999998", u"0", u"5"}, {"999999", "999999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mod_RecMsg::GoodsList(c.fields);
        EXPECT_EQ(BagCaptions(), c.slots);
        EXPECT_EQ(ToUtf8(Bag().DxForm().Tag()), "1");
        EXPECT_EQ(ToUtf8(Bag().Labels(2).caption()), "1/1");
        EXPECT_EQ(Bag().Pictures(1).Goods_ID(), std::stoi(ToUtf8(c.fields[1])));
    }
    EXPECT_EQ(fn::MyGoodsCount, 1);  // the entry of count 0 was skipped
    // Thirteen stacks: two pages; page 3 asked for shows page 2.
    Fields thirteen = {u"13"};
    for (int id = 1; id <= 13; ++id) thirteen.insert(thirteen.end(), {platform::text::CStr(int32_t{id}), u"7"});
    Mod_RecMsg::GoodsList(thirteen);
    EXPECT_EQ(BagCaptions().size(), 12u);
    EXPECT_EQ(ToUtf8(Bag().Labels(2).caption()), "1/2");
    int16_t page = 3;
    fn::ShowGoodsList(page);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(BagCaptions(), std::vector<std::string>{"7"});
    EXPECT_EQ(Bag().Pictures(1).Goods_ID(), 13);
    EXPECT_EQ(ToUtf8(Bag().Labels(2).caption()), "2/2");
    fn::Prop_ButtonClick(3);  // no page after the last
    EXPECT_EQ(ToUtf8(Bag().DxForm().Tag()), "2");
    fn::Prop_ButtonClick(2);
    EXPECT_EQ(ToUtf8(Bag().DxForm().Tag()), "1");
    EXPECT_EQ(BagCaptions().size(), 12u);
    fn::Prop_ButtonClick(3);
    EXPECT_EQ(ToUtf8(Bag().DxForm().Tag()), "2");
    // Nothing owned: every slot hidden, the Tag empty, the page label as it was.
    Mod_RecMsg::GoodsList({u"2", u"0", u"5", u"6", u"0"});
    EXPECT_TRUE(BagCaptions().empty());
    EXPECT_EQ(ToUtf8(Bag().DxForm().Tag()), "");
    EXPECT_EQ(ToUtf8(Bag().Labels(2).caption()), "2/2");
    EXPECT_EQ(Bag().Pictures(1).Goods_ID(), -1);
    Bag().DxForm().SetVisible(toolkit::kTrue);
    fn::Prop_ButtonClick(1);
    EXPECT_EQ(Bag().DxForm().Visible(), 0);
}

// (3,2) by seat and result: the own failure names the goods, the own success refreshes the bag
// and shows the bet count, any seat's cigarette bet lights its cigarette.
TEST_F(GoodsAtTable, GoodsUsedBySeatAndResult) {
    Mod_RecMsg::GoodsList({u"2", u"1", u"9", u"302", u"4"});
    Bag().Pictures(1).SetVisible(toolkit::kFalse);  // a bag refresh shows it again
    // Another seat's cigarettes: its cigarette lit, nothing else.
    Mod_RecMsg::UseGoods({u"0", u"43", u"1", u"3"});
    EXPECT_NE(Form(Mod_CreateForm::FormNames.RightPlayerInfo).Animations(4).Visible(), 0);
    EXPECT_EQ(TableRecords::MyTableInfo.Players[1].SmokeState, -1);
    EXPECT_EQ(Bag().Pictures(1).Visible(), 0);
    EXPECT_EQ(ToUtf8(Main().Labels(12).caption()), "");
    EXPECT_EQ(Panel(), "..........");
    // A user at no seat, and a failure of goods the user does not hold: nothing.
    Mod_RecMsg::UseGoods({u"0", u"77", u"1", u"3"});
    Mod_RecMsg::UseGoods({u"1", u"42", u"999", u"1"});
    EXPECT_TRUE(log_.empty());
    // The own failure with a goods the user holds.
    Mod_RecMsg::UseGoods({u"1", u"42", u"302", u"1"});
    EXPECT_EQ(log_, std::vector<std::string>{"使用啤酒失败！"});
    // The own bet of 5: bag refreshed, label 12, own cigarette lit and 1000 in slots 1-4.
    Mod_RecMsg::UseGoods({u"0", u"42", u"1", u"5"});
    EXPECT_NE(Bag().Pictures(1).Visible(), 0);
    EXPECT_EQ(ToUtf8(Main().Labels(12).caption()), "5");
    EXPECT_NE(Form(Mod_CreateForm::FormNames.SelfInfo).Animations(4).Visible(), 0);
    EXPECT_EQ(Panel(), "[1][0][0][0]......");
    EXPECT_EQ(sounds_, (std::vector<std::string>{"点烟", "点烟"}));
    // Put out.
    fn::SetPlayerSmoke(1, 0);
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.RightPlayerInfo).Animations(4).Visible(), 0);
}

// (3,3), (3,4), (3,5), (3,6).
TEST_F(GoodsAtTable, PurchaseShopListSynthesisAndRestore) {
    Mod_RecMsg::GoodsList({u"1", u"1", u"6"});
    Bag().Pictures(1).SetVisible(toolkit::kFalse);
    Mod_RecMsg::BugShopGoods({u"1", u"5", u"1"});  // refused: nothing
    EXPECT_EQ(Bag().Pictures(1).Visible(), 0);
    Mod_RecMsg::BugShopGoods({u"1", u"5", u"0"});
    EXPECT_NE(Bag().Pictures(1).Visible(), 0);

    Mod_RecMsg::ShopGoodsList({u"2", u"1", u"250", u"999", u"0.5"});
    ASSERT_EQ(fn::ShopGoodsCount, 2);
    EXPECT_EQ(fn::ShopGoods[1].id, 1);
    EXPECT_EQ(fn::ShopGoods[1].price, 250);
    EXPECT_EQ(ToUtf8(fn::ShopGoods[1].name), "香烟");
    EXPECT_EQ(ToUtf8(fn::ShopGoods[2].name), "未知");
    EXPECT_EQ(fn::ShopGoods[2].price, 0.5);
    Mod_RecMsg::ShopGoodsList({u"0"});
    EXPECT_EQ(fn::ShopGoodsCount, 0);
    EXPECT_EQ(fn::ShopGoods.size(), 1u);

    for (const char16_t* result : {u"0", u"1", u"2", u"3", u"255"}) Mod_RecMsg::SynthesizeGoods({result, u"0", u"0"});
    EXPECT_EQ(log_, (std::vector<std::string>{"合成成功！", "未知错误！", "无法合成！", "材料不足！", "材料不足！"}));

    // After a reconnect: the own bet count and amount, no lit cigarette; other seats nothing.
    Mod_RecMsg::ReconnectUseGoods({u"0", u"43", u"1", u"4"});
    EXPECT_EQ(ToUtf8(Main().Labels(12).caption()), "");
    Mod_RecMsg::ReconnectUseGoods({u"0", u"42", u"1", u"4"});
    EXPECT_EQ(ToUtf8(Main().Labels(12).caption()), "4");
    EXPECT_EQ(Panel(), "[8][0][0].......");
    EXPECT_EQ(Form(Mod_CreateForm::FormNames.SelfInfo).Animations(4).Visible(), 0);
}

// The first cigarette refresh presets the stake box and bets a stake above 1 that the owned
// cigarettes cover; the low-stock hint goes above three.
TEST_F(GoodsAtTable, FirstRefreshPresetsAndBetsTheStake) {
    struct Case {
        const char* name;
        int32_t chip, owned;
        const char* box;
        bool bet, hint;
    } cases[] = {
        {"stake 1 never bet", 1, 5, "1", false, false},
        {"stake 2 of 5 owned", 2, 5, "2", true, false},
        {"stake above owned", 6, 5, "1", false, false},
        {"no stake", 0, 3, "1", false, true},
        {"three owned keep the hint", 2, 3, "2", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main().Buttons(9).SetTag(u"0");
        Main().Buttons(9).SetEnabled(toolkit::kTrue);
        Main().Buttons(9).SetState(0);
        Main().Animations(11).SetVisible(toolkit::kTrue);
        Mod_Game::ChipCount = c.chip;
        Mod_RecMsg::GoodsList({u"1", u"1", platform::text::CStr(c.owned)});
        EXPECT_EQ(ToUtf8(Main().Labels(9).caption()), std::to_string(c.owned));
        EXPECT_EQ(ToUtf8(Main().TextBoxes(1).text()), c.box);
        EXPECT_EQ(Main().Buttons(9).Enabled() == 0, c.bet);
        EXPECT_EQ(Main().Animations(11).Visible() != 0, c.hint);
        EXPECT_EQ(ToUtf8(Main().Buttons(9).Tag()), "1");
    }
    // Later refreshes bet nothing; a box reading 1 takes the stake once the cigarettes cover it.
    Mod_Game::ChipCount = 3;
    Main().Buttons(9).SetEnabled(toolkit::kTrue);
    Main().TextBoxes(1).Settext(u"1");
    Mod_RecMsg::GoodsList({u"1", u"1", u"4"});
    EXPECT_EQ(ToUtf8(Main().TextBoxes(1).text()), "3");
    EXPECT_NE(Main().Buttons(9).Enabled(), 0);
}

// The bet panel: a static amount left-aligned at once; an animated one hidden right-aligned,
// revealed after the intro by rolls from slot 10 leftwards every 500 ms and stops more than
// 1000 ms apart, then redrawn left-aligned.
TEST_F(GoodsAtTable, BetPanelShowsAndRevealsAmounts) {
    fn::ShowSmokePrize(200, 0);
    EXPECT_EQ(Panel(), "[2][0][0].......");
    fn::ShowSmokePrize(12345678901234.0, 0);  // the last ten digits
    EXPECT_EQ(Panel(), "[5][6][7][8][9][0][1][2][3][4]");
    fn::ShowSmokePrize(0, -1);  // nothing, no intro
    EXPECT_EQ(Panel(), "..........");
    EXPECT_EQ(Main().Animations(12).Visible(), 0);

    fn::ShowSmokePrize(1200, -1);
    EXPECT_EQ(Panel(), "......1200");
    EXPECT_EQ(Rolling(Main(), 10), "---------r");
    EXPECT_EQ(ToUtf8(Main().Labels(11).caption()), "投注结果:");
    EXPECT_NE(Main().Animations(12).Visible(), 0);
    fn::SmokePrizeIntroOver();
    EXPECT_EQ(Main().Animations(12).Visible(), 0);
    // What the panel shows after each step of 100 ms from the intro's end.
    struct Step {
        uint32_t at;  // ms since the intro's end
        const char* panel;
        const char* rolling;
    } steps[] = {
        {500, "......1200", "---------r"},          {600, "......1200", "--------rr"},
        {1100, "......1200", "--------rr"},         {1200, "......1200", "-------rrr"},
        {1800, "......1200", "------rrrr"},         {3300, "......1200", "------rrrr"},
        {3400, "......120[0]", "------rrr-"},       {4500, "......12[0][0]", "------rr--"},
        {5600, "......1[2][0][0]", "------r---"},   {6700, "......[1][2][0][0]", "----------"},
        // the final step redraws the digits in slots 1-4; the slots' digits (Goods_ID) stay where
        // the reveal put them
        {7700, "......[1][2][0][0]", "----------"}, {7800, "[.][.][.][.]..1200", "----------"},
    };
    uint32_t now = 0;
    for (const Step& st : steps) {
        while (now < st.at) {
            clock_.Advance(100);
            now += 100;
            fn::UpdateSmokePrize();
        }
        SCOPED_TRACE(st.at);
        EXPECT_EQ(Panel(), st.panel);
        EXPECT_EQ(Rolling(Main(), 10), st.rolling);
    }
    EXPECT_EQ(fn::SmokePrizeSlot, -1);
    // The break's buttons finish a running reveal at once.
    fn::ShowSmokePrize(305, -1);
    fn::SmokePrizeIntroOver();
    fn::FinishSmokePrize();
    EXPECT_EQ(Panel(), "[.][.][.]....305");
    EXPECT_EQ(Rolling(Main(), 10), "----------");
}

// (4,2): only the own seat's win starts the reveal.
TEST_F(GoodsAtTable, PrizeResultOfTheOwnWinningSeatOnly) {
    for (const Fields& f : {Fields{u"1", u"1", u"300"}, Fields{u"2", u"5", u"300"}, Fields{u"0", u"0", u"300"},
                            Fields{u"0", u"70000", u"300"}}) {
        frmMain::MsgRecv_ReceiveMessage(4, 2, 1, f);
        EXPECT_EQ(Panel(), "..........");
    }
    frmMain::MsgRecv_ReceiveMessage(4, 2, 1, {u"0", u"1", u"300"});
    EXPECT_EQ(Panel(), ".......300");
    EXPECT_NE(Main().Animations(12).Visible(), 0);
}

// The stake confirmation: cancel leaves the bet button on; a confirmed stake turns it off.
TEST_F(GoodsAtTable, StakeConfirmation) {
    auto& affirm = Form(Mod_CreateForm::FormNames.AffirmChip).DxForm();
    Main().Buttons(9).SetEnabled(toolkit::kTrue);
    Main().TextBoxes(1).Settext(u"5");
    fn::AffirmChip_ButtonClick(2);
    EXPECT_NE(Main().Buttons(9).Enabled(), 0);
    EXPECT_EQ(affirm.Visible(), 0);
    affirm.SetVisible(toolkit::kTrue);
    fn::AffirmChip_ButtonClick(1);
    EXPECT_EQ(Main().Buttons(9).Enabled(), 0);
    EXPECT_EQ(Main().Buttons(9).State(), 1);
    EXPECT_EQ(Mod_Game::ChipCount, 5);
    EXPECT_EQ(affirm.Visible(), 0);
}

// The confirmed stake is kept for the account as chip<i> of userinfo.ini, beside its remembered
// login i; a stake equal to the kept one writes nothing, and an account the file does not list
// keeps nothing while the stake in use still changes.
TEST_F(GoodsAtTable, ConfirmedStakeIsKeptForTheAccount) {
    const std::string savedUserPath = Mod_Game::HallUserPath;
    const std::u16string savedAccount = Mod_Game::UserAccount;
    std::filesystem::create_directories(dir_ / "user");
    Mod_Game::HallUserPath = (dir_ / "user").string() + "/";
    Mod_Game::UserAccount = u"abc";
    const auto userinfo = dir_ / "user" / "userinfo.ini";
    std::ofstream(userinfo) << "[user]\nnum=2\nusername1=zed\nchip1=3\nusername2=abc\n";
    auto chip = [&](const char16_t* key) {
        clsIniFile ini;
        ini.SetINIFileName(platform::text::FromUtf8(userinfo.string()));
        return ToUtf8(ini.GetIniKey(u"user", key));
    };
    auto confirm = [](const char16_t* stake) {
        Main().Buttons(9).SetEnabled(toolkit::kTrue);
        Main().TextBoxes(1).Settext(stake);
        fn::AffirmChip_ButtonClick(1);
    };
    confirm(u"5");
    EXPECT_EQ(chip(u"chip2"), "5");
    EXPECT_EQ(chip(u"chip1"), "3");
    EXPECT_EQ(Mod_Game::UserChipSetting, 5);
    // The platform client changed the file meanwhile: the same stake again writes nothing.
    std::ofstream(userinfo) << "[user]\nnum=2\nusername1=zed\nchip1=3\nusername2=abc\nchip2=9\n";
    confirm(u"5");
    EXPECT_EQ(chip(u"chip2"), "9");
    confirm(u"4");
    EXPECT_EQ(chip(u"chip2"), "4");
    EXPECT_EQ(Mod_Game::UserChipSetting, 4);
    // An account the file does not list.
    Mod_Game::UserAccount = u"nobody";
    confirm(u"7");
    EXPECT_EQ(Mod_Game::ChipCount, 7);
    EXPECT_EQ(Mod_Game::UserChipSetting, 4);
    EXPECT_EQ(chip(u"chip2"), "4");
    EXPECT_EQ(chip(u"chip3"), "");
    Mod_Game::HallUserPath = savedUserPath;
    Mod_Game::UserAccount = savedAccount;
}

// The own lit cigarette shows the bet of label 12 at 200 a cigarette: 200 for one and for an
// empty label; a new static amount during a reveal does not stop the reveal, which goes on over
// the new contents from the slot it had reached.
TEST_F(GoodsAtTable, LitCigaretteAmountsAndAShowDuringAReveal) {
    const std::pair<const char16_t*, const char*> bets[] = {
        {u"", "[2][0][0]......."}, {u"1", "[2][0][0]......."}, {u"5", "[1][0][0][0]......"}, {u"12", "[2][4][0][0]......"}};
    for (const auto& [label, panel] : bets) {
        Main().Labels(12).Setcaption(label);
        fn::SetPlayerSmoke(0, -1);
        EXPECT_EQ(Panel(), panel) << ToUtf8(label);
    }
    fn::ShowSmokePrize(1200, -1);
    fn::SmokePrizeIntroOver();
    for (int i = 0; i < 34; ++i) {  // rolls in slots 10 to 7, the units digit stopped
        clock_.Advance(100);
        fn::UpdateSmokePrize();
    }
    ASSERT_EQ(fn::SmokePrizeSlot, 9);
    fn::ShowSmokePrize(300, 0);
    EXPECT_EQ(Panel(), "[3][0][0].......");
    EXPECT_EQ(fn::SmokePrizeSlot, 9);
    for (int i = 0; i < 150; ++i) {
        clock_.Advance(100);
        fn::UpdateSmokePrize();
    }
    EXPECT_EQ(fn::SmokePrizeSlot, -1);
    EXPECT_EQ(Panel(), "[3][0][0].......");
    EXPECT_EQ(Rolling(Main(), 10), "----------");
}

// The cigarette shop: quantity 1 at opening, plus up to what the gold pays and never past 999,
// minus without a cap, close; a price that rounds to 0 still caps by the gold.
TEST_F(GoodsAtTable, ShopQuantityFollowsTheGold) {
    Mod_RecMsg::ShopGoodsList({u"1", u"1", u"250"});
    TableRecords::MyTableInfo.Gold = 1000;
    fn::MySmoke_PictureClick(0);
    ASSERT_NE(Shop().DxForm().Visible(), 0);
    EXPECT_EQ(ToUtf8(Shop().TextBoxes(1).text()), "1");
    EXPECT_EQ(ToUtf8(Shop().Labels(2).caption()), "250金");
    EXPECT_EQ(ToUtf8(Shop().Labels(6).caption()), "1000");
    EXPECT_EQ(ToUtf8(eo::PressedControlName), "Form" + std::to_string(Mod_CreateForm::FormNames.SmokeShop));
    for (int i = 0; i < 5; ++i) fn::SmokeShop_ButtonClick(1);
    EXPECT_EQ(ToUtf8(Shop().TextBoxes(1).text()), "4");
    EXPECT_EQ(ToUtf8(Shop().Labels(2).caption()), "1000金");
    fn::SmokeShop_ButtonClick(2);
    EXPECT_EQ(ToUtf8(Shop().TextBoxes(1).text()), "3");
    EXPECT_EQ(ToUtf8(Shop().Labels(2).caption()), "750金");
    TableRecords::MyTableInfo.Gold = 1e9;
    Shop().TextBoxes(1).Settext(u"999");
    fn::SmokeShop_ButtonClick(1);
    EXPECT_EQ(ToUtf8(Shop().TextBoxes(1).text()), "999");
    // A price of 0.4: 100 gold buy 250, not an unbounded count.
    Mod_RecMsg::ShopGoodsList({u"1", u"1", u"0.4"});
    TableRecords::MyTableInfo.Gold = 100;
    Shop().TextBoxes(1).Settext(u"250");
    fn::SmokeShop_ButtonClick(1);
    EXPECT_EQ(ToUtf8(Shop().TextBoxes(1).text()), "250");
    EXPECT_EQ(ToUtf8(Shop().Labels(2).caption()), "100金");
    fn::SmokeShop_ButtonClick(4);
    EXPECT_EQ(Shop().DxForm().Visible(), 0);
    fn::MySmoke_PictureClick(0);
    fn::MySmoke_PictureClick(0);  // a second press closes it
    EXPECT_EQ(Shop().DxForm().Visible(), 0);
}

// The result panel's pictures 2 to 4 open the cigarette shop and close it when it is open; its
// other pictures, or a panel never built, do nothing.
TEST_F(GoodsAtTable, ResultPanelPicturesTwoToFourOpenAndCloseTheShop) {
    auto& n = Mod_CreateForm::FormNames;
    n.Result = 0;
    fn::Result_PictureMouseClick(2);
    EXPECT_EQ(Shop().DxForm().Visible(), 0);
    n.Result = qxclient::BareWindow({.pictures = 5});
    const std::pair<int16_t, bool> clicks[] = {{1, false}, {5, false}, {2, true}, {3, false}, {4, true}, {0, true}};
    for (const auto& [picture, shown] : clicks) {
        fn::Result_PictureMouseClick(picture);
        EXPECT_EQ(Shop().DxForm().Visible() != 0, shown) << picture;
    }
}

// The prize pool: the first amount at once, left-aligned; a later one behind the change effect
// for 3 to 4 s, then every digit place rolls, the units digit stops 1000 ms later and each further
// one 200 ms after, and 200 ms after the last the number stands left-aligned.
TEST_F(GoodsAtTable, PrizePoolFirstAtOnceThenChangeRollAndSettle) {
    Slots(1001);
    frmMain::MsgRecv_ReceiveMessage(4, 1, 1, {u"120"});
    EXPECT_EQ(PoolIds(), "120.........");
    EXPECT_EQ(PoolShown(), "###.........");
    EXPECT_EQ(Info().Animations(14).Visible(), 0);

    frmMain::MsgRecv_ReceiveMessage(4, 1, 1, {u"4506"});
    EXPECT_EQ(PoolIds(), "4506........");
    EXPECT_EQ(PoolShown(), "............");
    EXPECT_NE(Info().Animations(14).Visible(), 0);
    struct Step {
        uint32_t at;  // ms since the amount arrived, in slot runs of 100 ms
        const char* shown;
        const char* rolling;
        bool change;
    } steps[] = {
        // the one-second slot runs 1100, 2200 and 3300 ms after the amount: the third starts the roll
        {3200, "............", "------------", true},  {3300, "............", "--------rrrr", false},
        {4300, "............", "--------rrrr", false}, {4400, "...........#", "--------rrr-", false},
        {4600, "...........#", "--------rrr-", false}, {4700, "..........##", "--------rr--", false},
        {5000, ".........###", "--------r---", false}, {5300, "........####", "------------", false},
        {5500, "........####", "------------", false}, {5600, "####........", "------------", false},
    };
    uint32_t now = 0;
    for (const Step& st : steps) {
        while (now < st.at) {
            Slots(100);
            now += 100;
        }
        SCOPED_TRACE(st.at);
        EXPECT_EQ(PoolShown(), st.shown);
        EXPECT_EQ(Rolling(Info(), 12), st.rolling);
        EXPECT_EQ(Info().Animations(14).Visible() != 0, st.change);
    }
    EXPECT_EQ(eo::PrizeRollStep, 0);
    EXPECT_EQ(PoolIds(), "4506........");
}

// Amounts of more than twelve digits, with a fraction, and 0 after an amount.
TEST_F(GoodsAtTable, PrizePoolDigitsAndAnEmptyAmount) {
    TableRecords::MyTableInfo.PrizePool = 1234567890123.0;
    fn::ShowPrizePool();
    EXPECT_EQ(PoolIds(), "234567890123");
    EXPECT_EQ(PoolShown(), "############");
    TableRecords::MyTableInfo.PrizePool = 44.5;  // halves to even
    fn::ShowPrizePool();
    EXPECT_EQ(PoolIds(), "44..........");
    // 0 after an amount: the change effect, then it settles empty without showing the earlier
    // digits in any step.
    TableRecords::MyTableInfo.PrizePool = 0;
    fn::ShowPrizePool();
    EXPECT_EQ(PoolIds(), "............");
    for (int i = 0; i < 60; ++i) {
        Slots(100);
        EXPECT_EQ(PoolShown(), "............") << i;
        EXPECT_EQ(Rolling(Info(), 12), "------------") << i;
    }
    EXPECT_EQ(eo::PrizeRollStep, 0);
    EXPECT_EQ(Info().Animations(14).Visible(), 0);
}

// On the wire: the confirmed stake (3,2), the first refresh's bet, the purchase (3,3); each pool
// amount of (4,1) goes to the platform client as (1,2) while it runs, and not when it does not.
TEST_F(GoodsAtTable, RequestsAndThePoolDatagram) {
    ASSERT_NO_FATAL_FAILURE(ConnectToPeer());
    Main().Buttons(9).SetEnabled(toolkit::kTrue);
    Main().TextBoxes(1).Settext(u"5");
    fn::AffirmChip_ButtonClick(1);
    auto use = Got(peer_, 3, 2, 1);
    ASSERT_EQ(use.size(), 1u);
    EXPECT_EQ(qxclient::HexOf(use[0].body), "2A 00 00 00 01 00 00 00 05 00");
    Mod_Game::ChipCount = 2;
    Mod_RecMsg::GoodsList({u"1", u"1", u"5"});
    use = Got(peer_, 3, 2, 2);
    ASSERT_EQ(use.size(), 2u);
    EXPECT_EQ(qxclient::HexOf(use[1].body), "2A 00 00 00 01 00 00 00 02 00");
    Mod_RecMsg::ShopGoodsList({u"1", u"1", u"250"});
    TableRecords::MyTableInfo.Gold = 1000;
    fn::MySmoke_PictureClick(0);
    fn::SmokeShop_ButtonClick(1);
    fn::SmokeShop_ButtonClick(3);
    const auto buy = Got(peer_, 3, 3, 1);
    ASSERT_EQ(buy.size(), 1u);
    EXPECT_EQ(qxclient::HexOf(buy[0].body), "01 00 00 00 02 00 00 00");
    EXPECT_EQ(Shop().DxForm().Visible(), 0);

    frmMain::MsgRecv_ReceiveMessage(4, 1, 1, {u"4506"});
    std::string d;
    ASSERT_TRUE(platform_.Receive(d, nullptr, 2000));
    EXPECT_EQ(qxclient::HexOf(d), "00 01 00 02 0F FF 00 12 00 00 00 00 00 00 00 00 11 9A");
    Mod_Game::HallExeName = u"no-such-platform-client.exe";
    frmMain::MsgRecv_ReceiveMessage(4, 1, 1, {u"5000"});
    EXPECT_EQ(TableRecords::MyTableInfo.PrizePool, 5000);
    EXPECT_FALSE(platform_.Receive(d, nullptr, 0));  // a sent datagram would be waiting already
}

}  // namespace
