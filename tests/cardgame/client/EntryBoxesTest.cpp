// The keyboard rules of the numeric entry boxes on a small stand-in for the windows (text box
// 1, its selection and the labels the limits come from), and the window's own keys: Alt+F4 and
// closing ask to leave once, Esc goes to the open panel.
#include <gtest/gtest.h>

#include <map>

#include "cardgame/EntryBoxes.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/rules/TableRecords.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace {

enum Window : int16_t { kBet = 1, kBetAffirm = 2, kCarry = 3, kFill = 4, kShop = 5 };

// Models a box without a caret: new text goes at the end, and a selection covers the whole text.
// It applies no limits of its own, so a refused or clamped entry in a case comes from EntryBoxes.
class WindowsStandIn : public EntryBoxes::Host {
public:
    struct Win {
        bool visible = true;
        std::u16string text;
        bool selected = false;
        std::map<int32_t, std::u16string> labels;
    };
    std::map<int16_t, Win> w;
    std::u16string clipboard;

    // Testing count first keeps a query about an unknown window from adding it. The accessors
    // below use operator[], which adds a missing window, and a new one starts out visible.
    bool Visible(int16_t f) override { return w.count(f) && w[f].visible; }
    std::u16string BoxText(int16_t f) override { return w[f].text; }
    void SetBoxText(int16_t f, std::u16string_view t) override { w[f].text = t; }
    bool BoxSelected(int16_t f) override { return w[f].selected; }
    std::u16string Label(int16_t f, int32_t i) override { return w[f].labels[i]; }
    void SetLabel(int16_t f, int32_t i, std::u16string_view t) override { w[f].labels[i] = t; }
    // Ctrl+V (86 with shift mask 2) pastes the clipboard unfiltered; other key-downs leave the box
    // alone, as characters arrive through BoxKeyPress.
    void BoxKeyDown(int16_t f, int16_t, int16_t key, int16_t shift) override {
        if (key == 86 && shift == 2) Type(f, clipboard);
    }
    void BoxKeyPress(int16_t f, int16_t, int16_t key) override {
        // Backspace clears a selected box whole, otherwise drops the last character. The empty
        // check is needed because pop_back on an empty string is undefined.
        if (key == 8) {
            if (w[f].selected) w[f].text.clear();
            else if (!w[f].text.empty()) w[f].text.pop_back();
            w[f].selected = false;
        } else {
            Type(f, std::u16string(1, static_cast<char16_t>(key)));
        }
    }
    std::u16string Clipboard() override { return clipboard; }

private:
    void Type(int16_t f, const std::u16string& t) {
        if (w[f].selected) w[f].text.clear();
        w[f].selected = false;
        w[f].text += t;
    }
};

// One row: the state before the keys, the keys, and the text expected afterwards. An empty
// wantLabel2 means the label is not compared, not that it must be blank.
struct KeyCase {
    const char* name;
    Window focus;
    std::u16string text;
    bool selected;
    std::u16string label;     // label 9 (bet), 4 (carry), 2 (fill) of the focused window
    double gold, dbc;
    int32_t lnum;
    std::vector<double> prices;
    // The paste marker is matched against the whole string, so a row either pastes once or types
    // characters, never both.
    std::u16string typed;     // characters typed; "^V" pastes `clip`
    std::u16string clip;
    std::u16string want;
    std::u16string wantLabel2;  // the shop's label 2, when checked
    bool affirmShown = false;
};

// Typed digits over a limit are cut down to it: with 300 gold and a price of 100, typing 5 leaves
// 3. Bet and fill pastes over the limit are refused and leave the box as it was, while shop pastes
// are cut: 1500 at price 10 with 5000 gold gives 500. For the price 0.4, 100 / 0.4 = 250 pieces,
// costing 100.
const KeyCase kKeyCases[] = {
    {"ShopTypesMoreThanGoldPays", kShop, u"", false, u"", 300, 0, 0, {100}, u"5", u"", u"3", u"300\u91d1"},
    {"ShopRefusesAtOneHundred", kShop, u"100", false, u"", 1e6, 0, 0, {10}, u"1", u"", u"100", u""},
    {"ShopTakesKeysOnceSelected", kShop, u"100", true, u"", 1e6, 0, 0, {100}, u"2", u"", u"2", u"200\u91d1"},
    {"ShopPasteCappedAt999", kShop, u"", false, u"", 1e9, 0, 0, {10}, u"^V", u"1500", u"999", u"9990\u91d1"},
    {"ShopPasteCappedByGold", kShop, u"", false, u"", 5000, 0, 0, {10}, u"^V", u"1500", u"500", u"5000\u91d1"},
    {"ShopZeroEmpties", kShop, u"", false, u"", 5000, 0, 0, {10}, u"0", u"", u"", u"0\u91d1"},
    // A price that rounds to 0 still caps by the gold, divided by the price as it is.
    {"ShopPriceRoundingToNothingCappedByGold", kShop, u"", false, u"", 100, 0, 0, {0.4}, u"^V", u"300", u"250",
     u"100\u91d1"},
    {"ShopFreeGoodsOnlyCappedAt999", kShop, u"", false, u"", 10, 0, 0, {0}, u"^V", u"1500", u"999", u"0\u91d1"},
    {"ShopLetterRefused", kShop, u"1", false, u"", 5000, 0, 0, {10}, u"x", u"", u"1", u""},
    {"PasteNotANumberRefused", kBet, u"", false, u"5", 0, 0, 10, {}, u"^V", u"12a", u"", u""},
    {"CarryPasteNotANumberRefused", kCarry, u"", false, u"50", 500, 0, 0, {}, u"^V", u"12a", u"", u""},
    {"FillPasteNotANumberRefused", kFill, u"", false, u"50", 0, 0, 0, {}, u"^V", u"12a", u"", u""},
    {"ShopPasteNotANumberRefused", kShop, u"", false, u"", 5000, 0, 0, {10}, u"^V", u"12a", u"", u""},
    {"BetPasteAboveLimitRefused", kBet, u"", false, u"5", 0, 0, 10, {}, u"^V", u"6", u"", u""},
    {"BetPasteAboveRoomBoundRefused", kBet, u"", false, u"50", 0, 0, 10, {}, u"^V", u"11", u"", u""},
    {"BetPasteAtLimitTaken", kBet, u"", false, u"5", 0, 0, 10, {}, u"^V", u"5", u"5", u""},
    {"BetBackspaceAtLimitRefused", kBet, u"5", false, u"5", 0, 0, 10, {}, u"\b", u"", u"5", u""},
    {"BetBackspaceAtLimitSelected", kBet, u"5", true, u"5", 0, 0, 10, {}, u"\b", u"", u"", u""},
    {"BetClampedToLimit", kBet, u"", false, u"7", 0, 0, 10, {}, u"9", u"", u"7", u""},
    {"BetLimitIsTheRoomBound", kBet, u"1", false, u"50", 0, 0, 12, {}, u"5", u"", u"12", u""},
    {"BetLetterRefused", kBet, u"", false, u"5", 0, 0, 10, {}, u"a", u"", u"", u""},
    {"BetBlockedWhileConfirming", kBet, u"", false, u"5", 0, 0, 10, {}, u"3", u"", u"", u"", true},
    {"CarryRefusedWhenGoldNotAboveTheCarryBound", kCarry, u"", false, u"50", 100, 100, 0, {}, u"1", u"", u"", u""},
    {"CarryTakenWhenGoldAboveTheCarryBound", kCarry, u"", false, u"50", 101, 100, 0, {}, u"1", u"", u"1", u""},
    {"CarryPasteRefusedWhenGoldNotAbove", kCarry, u"", false, u"50", 100, 100, 0, {}, u"^V", u"10", u"", u""},
    {"CarryClampedToLabel", kCarry, u"6", false, u"50", 500, 0, 0, {}, u"0", u"", u"50", u""},
    {"FillClampedToLabel", kFill, u"", false, u"30", 0, 0, 0, {}, u"45", u"", u"30", u""},
    {"FillPasteAboveRefused", kFill, u"", false, u"30", 0, 0, 0, {}, u"^V", u"31", u"", u""},
};

class EntryKeys : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override {
        qxclient::ResetClient();
        auto& n = Mod_CreateForm::FormNames;
        n.Main = kBet;
        n.AffirmChip = kBetAffirm;
        n.EnterFillMoney = kCarry;
        n.GameFillMoney = kFill;
        n.SmokeShop = kShop;
    }
    void TearDown() override {
        // The test body fills the global goods list and its count, which would otherwise carry
        // over into the next case.
        Mod_Function::ResetGoodsState();
        qxclient::ResetClient();
    }
};

TEST_P(EntryKeys, BoxEndsAsExpected) {
    const KeyCase& c = GetParam();
    WindowsStandIn host;
    // Visible answers false for a window missing from the map, so the four windows are entered
    // here before any key is sent.
    for (Window f : {kBet, kCarry, kFill, kShop}) host.w[f].visible = true;
    host.w[kBetAffirm].visible = c.affirmShown;
    // The reference stays valid although host calls may add windows later, since inserting into a
    // std::map does not move its elements.
    auto& focused = host.w[c.focus];
    focused.text = c.text;
    focused.selected = c.selected;
    const int32_t labelIndex = c.focus == kBet ? 9 : c.focus == kCarry ? 4 : 2;
    // The shop's label 2 is a result of the keys rather than a limit, so it is not preset.
    if (c.focus != kShop) focused.labels[labelIndex] = c.label;
    host.clipboard = c.clip;
    TableInfo& t = TableRecords::MyTableInfo;
    t.Gold = c.gold;
    t.RoomDbc = c.dbc;
    t.RoomLnum = c.lnum;
    // Goods count from 1: slot 0 is a blank record and the prices follow it. One price gives a
    // list of size 2 and a ShopGoodsCount of 1.
    Mod_Function::ShopGoods.assign(1, {});
    for (double price : c.prices) Mod_Function::ShopGoods.push_back(GoodsRecord{1, 0, u"", price, 0, u""});
    Mod_Function::ShopGoodsCount = static_cast<int16_t>(c.prices.size());
    Mod_EngineOper::FocusFormIndex = c.focus;
    Mod_EngineOper::FocusTextIndex = 1;
    if (c.typed == u"^V") {
        // A paste is a key-down alone; no key press follows it.
        EntryBoxes::KeyDown(host, 86, 2);
    } else {
        // Each character goes down and is then pressed, one after the other, so a limit is applied
        // to the text left by the character before: "45" with limit 30 passes through 4 and ends
        // at 30.
        for (char16_t ch : c.typed) {
            EntryBoxes::KeyDown(host, ch == u'\b' ? 8 : static_cast<int16_t>(ch), 0);
            EntryBoxes::KeyPress(host, static_cast<int16_t>(ch));
        }
    }
    EXPECT_EQ(focused.text, c.want);
    if (!c.wantLabel2.empty()) {
        EXPECT_EQ(host.w[kShop].labels[2], c.wantLabel2);
    }
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, EntryKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No focus is set after the reset. Had the key reached the shop's box, its text would read 12.
TEST(EntryKeysNoFocus, KeysWithoutAFocusedBoxReachNoBox) {
    qxclient::ResetClient();
    WindowsStandIn host;
    Mod_CreateForm::FormNames.SmokeShop = kShop;
    host.w[kShop].text = u"1";
    EntryBoxes::KeyPress(host, u'2');
    EXPECT_EQ(host.w[kShop].text, u"1");
}

// The steps build on each other: the counters run on through the test, and the two exit flags stay
// set once raised.
TEST(WindowKeys, AltF4AndCloseAskOnceEscGoesToThePanel) {
    qxclient::ResetClient();
    // 115 is F4; the shift mask adds 1 for Shift, 2 for Ctrl and 4 for Alt, so the 5 below is
    // Shift with Alt.
    frmMain::KeyDown(115, 4);
    EXPECT_EQ(Mod_Function::ExitQueryCount, 1);
    frmMain::KeyDown(115, 5);  // Shift+Alt+F4 is not the exit key
    EXPECT_EQ(Mod_Function::ExitQueryCount, 1);
    EXPECT_TRUE(frmMain::QueryUnload());  // the close is refused and asks
    EXPECT_EQ(Mod_Function::ExitQueryCount, 2);
    Mod_Game::IsExiting = true;  // during an exit nothing is asked
    frmMain::KeyDown(115, 4);
    // True still refuses the close, but the count stays at 2 because an exit is already under way.
    EXPECT_TRUE(frmMain::QueryUnload());
    EXPECT_EQ(Mod_Function::ExitQueryCount, 2);
    Mod_Game::IsUnloading = true;  // once the loop has ended the window closes
    // IsExiting is still true here, so IsUnloading has to win over it for the window to close.
    EXPECT_FALSE(frmMain::QueryUnload());
    frmMain::KeyUp(27, 1);  // Esc with Shift: nothing
    EXPECT_EQ(Mod_Function::EscEventCount, 0);
    frmMain::KeyUp(27, 0);
    EXPECT_EQ(Mod_Function::EscEventCount, 1);
    qxclient::ResetClient();
}

}  // namespace
