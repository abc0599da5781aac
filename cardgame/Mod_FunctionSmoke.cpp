// The cigarettes at the table (goods 1, the betting chips): the table display in "游戏功能"
// (label 9 the owned count, text box 1 the stake, button 9 the bet button, animation 11 the
// low-stock hint), the stake confirmation "下注确认提示", the seats' lit cigarettes (animation 4
// of the seat windows), the cigarette shop "购烟" and the bet panel: ten digit slots (pictures and
// rolling animations 1-10 of "游戏功能", a slot's Goods_ID its digit, -1 empty) that show a bet
// amount at once or reveal a won amount digit by digit after the intro (animation 12).
#include <cmath>
#include <cstdio>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

// State the reveal keeps between calls of UpdateSmokePrize: the slot whose digit settles next (-1
// while none is due), the leftmost slot in use, and how many slots still have to start rolling.
// For an amount of 250 they stand at 10, 8 and 2 when the intro ends.
int16_t SmokePrizeSlot = -1, SmokePrizeFirst = 0, SmokePrizeSteps = 0;
// The timeGetTime reading from which the next step is measured; it may lie in the future, see the
// end of UpdateSmokePrize.
int32_t SmokePrizeTime = 0;
bool SmokeIntroOn = false;

namespace {

namespace txt = platform::text;
constexpr char kSmokeModule[] = "Mod_Function";
constexpr int32_t kPanelSlots = 10;
constexpr char16_t kShopGoldUnit[] = u"\u91d1";  // 金

// Form numbers run from 1 to FormCount; anything else, such as the 0 of a window not built, gives
// nullptr, which callers must test.
Mod_Form::FormRecord* SmokeForm(int16_t form) {
    if (form <= 0 || form > Mod_Form::FormCount()) return nullptr;
    return &Mod_Form::Forms(form);
}

// A number read from a control's text; a text Val refuses reads 0.
double SmokeNumber(std::u16string_view t) {
    double v = 0;
    platform::sys::Trap("Number", kSmokeModule, [&] { v = txt::Val(t); });
    return std::isfinite(v) ? v : 0;
}

void SmokeCall(std::string_view name, const std::vector<std::u16string>& args) {
    if (CallProbe) CallProbe(name, args);
}

// Subtracting as unsigned keeps the result right when the millisecond counter wraps: from
// 0xFFFFFFF0 to 0x10 is 32. The signed result lets a start time set ahead of now read as negative,
// which UpdateSmokePrize relies on.
int32_t SmokeElapsed(int32_t since) { return static_cast<int32_t>(platform::sys::timeGetTime() - static_cast<uint32_t>(since)); }

// The digit picture of `digit` into `picture` (first frame, its size, offsets 0, 0), not movable.
void LoadDigit(toolkit::UI_clsPicture& picture, int32_t digit) {
    const mod_QuillonEx::EnginePictureSet set = mod_QuillonEx::GetPictureTextures(7, kDigitPicture + digit);
    // With no texture found, the slot keeps the picture it had.
    if (!set.Textures.empty())
        picture.LoadFromTexture(set.Textures[0], static_cast<int32_t>(set.Width[0]), static_cast<int32_t>(set.Height[0]), 0, 0);
    picture.Setcanmove(toolkit::kFalse);
}

// The digits of a whole amount (rounded, halves to even), without exponent form.
std::u16string WholeDigits(double amount) {
    // The longest finite double has 309 digits before the point, so sign and terminator fit as
    // well.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", txt::RoundHalfEven(amount));
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

double ShopQuantity(Mod_Form::FormRecord& shop) { return SmokeNumber(shop.TextBoxes(1).text()); }

// The quantity rule after a change: the gold cap, then label 2 the total.
void ApplyQuantityRule(Mod_Form::FormRecord& shop) {
    // The product on sale is entry 1 of ShopGoods, so a list of fewer than two entries has no
    // price to work with. With 50 gold and a price of 10, a quantity of 8 is cut to 5 and the
    // total reads 50.
    if (ShopGoodsCount <= 0 || ShopGoods.size() < 2) return;
    const double price = ShopGoods[1].price;
    double q = ShopQuantity(shop);
    const double capped = ShopGoldCap(q, TableRecords::MyTableInfo.Gold, price);
    if (capped != q) {
        q = capped;
        shop.TextBoxes(1).Settext(txt::CStr(q));
    }
    shop.Labels(2).Setcaption(txt::CStr(q * price) + kShopGoldUnit);
}

}  // namespace

// Refreshes the owned count on each call but places the remembered stake only once per table
// window, using the bet button's tag as the marker.
void ShowTabelSmoke() {
    Mod_Form::FormRecord* main = SmokeForm(Mod_CreateForm::FormNames.Main);
    if (!main) return;
    const int32_t owned = OwnCigarettes();
    const int32_t chip = Mod_Game::ChipCount;
    platform::sys::Trap("ShowTabelSmoke", kSmokeModule, [&] { main->Labels(9).Setcaption(txt::CStr(owned)); });
    if (owned > 3 && main->Animations.Holds(11)) main->Animations(11).SetVisible(toolkit::kFalse);
    platform::sys::Trap("ShowTabelSmoke", kSmokeModule, [&] {
        auto& bet = main->Buttons(9);
        // An empty tag reads as 0, so the first call goes on and later ones stop here. The tag is
        // set before the stake is sent, so a failure further down does not lead to a second try.
        if (SmokeNumber(bet.Tag()) != 0) return;
        bet.SetTag(u"1");
        // Without a remembered stake, or with more than is owned, the box falls back to 1: a stake
        // of 5 with 3 owned shows 1.
        const bool short_ = chip == 0 || SmokeNumber(main->Labels(9).caption()) < chip;
        main->TextBoxes(1).Settext(short_ ? std::u16string(u"1") : txt::CStr(chip));
        // A remembered stake of 1 is only filled in; from 2 up, and if the stock covers it, the
        // bet goes out without a press and the button is locked.
        if (chip > 1 && chip <= owned) {
            bet.SetEnabled(toolkit::kFalse);
            bet.SetState(1);
            SendMsg().SendUseGoodsNum(TableRecords::MyTableInfo.MyUserId, kCigaretteGoodsId, static_cast<int16_t>(chip));
        }
    });
    // Runs on later calls too: once the stock covers the stake, a 1 in the box is replaced by it.
    // With a stake of 5, the 1 shown for 3 owned becomes 5 when 8 are owned. This only fills the
    // box and sends no bet.
    platform::sys::Trap("ShowTabelSmoke", kSmokeModule, [&] {
        if (chip > 1 && chip <= owned && main->TextBoxes(1).text() == u"1") main->TextBoxes(1).Settext(txt::CStr(chip));
    });
}

void AffirmChip_ButtonClick(int16_t button) {
    Mod_Form::FormRecord* main = SmokeForm(Mod_CreateForm::FormNames.Main);
    platform::sys::Trap("AffirmChip_ButtonClick", kSmokeModule, [&] {
        const double n = main ? SmokeNumber(main->TextBoxes(1).text()) : 0;
        // Any other button, or a stake of 0 or less, places no bet, yet the window is still closed
        // below.
        if (button != 1 || n <= 0) return;
        main->Buttons(9).SetEnabled(toolkit::kFalse);
        main->Buttons(9).SetState(1);
        const int16_t stake = txt::CInt(n);
        Mod_Game::ChipCount = stake;
        SendMsg().SendUseGoodsNum(TableRecords::MyTableInfo.MyUserId, kCigaretteGoodsId, stake);
        // The stake is saved only when it differs from the stored setting, and the setting follows
        // only if updateUserChip returns a positive value.
        if (Mod_Game::ChipCount != Mod_Game::UserChipSetting) {
            const int16_t stored = Mod_Game::updateUserChip(stake);
            if (stored > 0) Mod_Game::UserChipSetting = stored;
        }
    });
    if (Mod_Form::FormRecord* affirm = SmokeForm(Mod_CreateForm::FormNames.AffirmChip))
        affirm->DxForm().SetVisible(toolkit::kFalse);
}

void SetPlayerSmoke(int32_t seat, int16_t lit) {
    SmokeCall("SetPlayerSmoke", {txt::CStr(seat), txt::CStr(lit)});
    const auto& n = Mod_CreateForm::FormNames;
    if (!SmokeForm(n.SelfInfo) || seat < 0 || seat > 2) return;
    // The state is recorded before the seat's window is looked up, so it is kept even when that
    // window is not built or has no cigarette animation.
    TableRecords::MyTableInfo.Players[static_cast<size_t>(seat)].SmokeState = lit;
    const int16_t windows[3] = {n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo};
    Mod_Form::FormRecord* panel = SmokeForm(windows[seat]);
    if (panel && !panel->Animations.Holds(4)) panel = nullptr;  // a seat window without the cigarette
    if (lit == 0) {
        if (panel) panel->Animations(4).SetVisible(toolkit::kFalse);
        return;
    }
    if (panel)
        platform::sys::Trap("SetPlayerSmoke", kSmokeModule, [&] {
            panel->Animations(4).SetVisible(toolkit::kTrue);
            panel->Animations(4).StartAnimation(1);
        });
    if (seat == 0) {
        Mod_Form::FormRecord* main = SmokeForm(n.Main);
        double count = 0;
        if (main && main->Labels.Holds(12)) count = SmokeNumber(main->Labels(12).caption());
        // A count of 1, 0 or an unreadable label is shown as one cigarette's worth; a count of 3
        // gives three times kBetPerCigarette. The 0 asks for the amount at once, without the
        // reveal.
        ShowSmokePrize(count > 1 ? count * kBetPerCigarette : kBetPerCigarette, 0);
    }
    PlaySoundNew(seat, 3, u"\u70b9\u70df", 0, -1, 0, 0, 0, 0, 0);  // 点烟
}

double ShopGoldCap(double quantity, double gold, double price) {
    // An affordable quantity comes back untouched, as does any quantity when the price is not
    // positive, which also keeps the division below from meeting a zero.
    if (!(price > 0) || !(quantity * price > gold)) return quantity;
    const double wholeGold = txt::RoundHalfEven(gold), wholePrice = txt::RoundHalfEven(price);
    // A price that rounds to 0 cannot be the divisor, so the unrounded one is used: 10 gold at 0.3
    // gives 33. At a price of 10, 50 gold gives 5.
    const double cap = wholePrice >= 1 ? std::trunc(wholeGold / wholePrice) : std::trunc(wholeGold / price);
    return cap > 0 ? cap : 0;
}

// Works as a toggle: a visible shop is closed, a hidden one is opened and reset to a quantity of 1
// with its price and the current gold. Each label has its own trap, so one missing control does
// not stop the rest.
void MySmoke_PictureClick(int16_t) {
    if (Mod_CreateForm::FormNames.SmokeShop == 0) Mod_CreateForm::Create_SmokeShop();
    const int16_t form = Mod_CreateForm::FormNames.SmokeShop;
    Mod_Form::FormRecord* shop = SmokeForm(form);
    if (!shop) return;
    if (shop->DxForm().Visible()) {
        shop->DxForm().SetVisible(toolkit::kFalse);
        return;
    }
    shop->DxForm().SetVisible(toolkit::kTrue);
    platform::sys::Trap("MySmoke_PictureClick", kSmokeModule, [&] { shop->Labels(1).SetVisible(toolkit::kFalse); });
    platform::sys::Trap("MySmoke_PictureClick", kSmokeModule, [&] { shop->TextBoxes(1).Settext(u"1"); });
    if (ShopGoodsCount > 0 && ShopGoods.size() > 1)
        platform::sys::Trap("MySmoke_PictureClick", kSmokeModule,
                            [&] { shop->Labels(2).Setcaption(txt::CStr(ShopGoods[1].price) + kShopGoldUnit); });
    platform::sys::Trap("MySmoke_PictureClick", kSmokeModule,
                        [&] { shop->Labels(6).Setcaption(txt::CStr(TableRecords::MyTableInfo.Gold)); });
    Mod_EngineOper::PressedControlName = u"Form" + txt::CStr(int64_t{form});  // in front from the next frame
    platform::sys::Trap("MySmoke_PictureClick", kSmokeModule, [&] { shop->Labels(5).SetVisible(toolkit::kFalse); });
}

void SmokeShop_ButtonClick(int16_t button) {
    Mod_Form::FormRecord* shop = SmokeForm(Mod_CreateForm::FormNames.SmokeShop);
    if (!shop) return;
    platform::sys::Trap("SmokeShop_ButtonClick", kSmokeModule, [&] {
        const double q = ShopQuantity(*shop);
        const bool priced = ShopGoodsCount > 0 && ShopGoods.size() > 1;
        switch (button) {
        case 1:
            if (q >= kShopMost) return;
            shop->TextBoxes(1).Settext(txt::CStr(q + 1));
            // The raised quantity goes through the gold cap, so a step that cannot be paid is
            // taken back at once: with 50 gold and a price of 10, 5 becomes 6 and then 5 again.
            ApplyQuantityRule(*shop);
            return;
        case 2:
            if (q <= 0) return;
            shop->TextBoxes(1).Settext(txt::CStr(q - 1));
            // Going down skips the gold cap and only refreshes the total.
            if (priced) shop->Labels(2).Setcaption(txt::CStr((q - 1) * ShopGoods[1].price) + kShopGoldUnit);
            return;
        case 3:
            if (q <= 0 || !priced) return;
            SendMsg().SendBuyShopGoods(ShopGoods[1].id, txt::CLng(q));
            shop->DxForm().SetVisible(toolkit::kFalse);
            return;
        case 4: shop->DxForm().SetVisible(toolkit::kFalse); return;
        default: return;
        }
    });
}

void ShowSmokePrize(double amount, int16_t animated) {
    SmokeCall("ShowSmokePrize", {txt::CStr(amount), txt::CStr(animated)});
    Mod_Form::FormRecord* main = SmokeForm(Mod_CreateForm::FormNames.Main);
    if (!main) return;
    // A window without the panel's controls (a table window of another description) is left
    // alone.
    if (!main->Pictures.Holds(kPanelSlots) || !main->Animations.Holds(kPanelSlots)) return;
    for (int32_t s = 1; s <= kPanelSlots; ++s) {
        // Clearing the ids matters as much as hiding the pictures, because FinishSmokePrize takes
        // each slot with an id of 0 or more as a digit of the amount.
        main->Pictures(s).SetGoods_ID(-1);
        main->Pictures(s).SetVisible(toolkit::kFalse);
        main->Animations(s).SetVisible(toolkit::kFalse);
    }
    SmokePrizeFirst = 0;
    std::u16string s = amount > 0 ? WholeDigits(amount) : txt::CStr(amount);
    // A longer amount keeps its last ten digits, so 12345678901 is shown as 2345678901.
    if (s.size() > static_cast<size_t>(kPanelSlots)) s = s.substr(s.size() - kPanelSlots);
    const int32_t len = static_cast<int32_t>(s.size());
    // An amount shown at once is aligned left and an animated one right: 250 fills slots 1 to 3 or
    // slots 8 to 10. The loop fills from the last digit backwards.
    int32_t slot = animated != 0 ? kPanelSlots : len;
    for (int32_t pos = len; amount > 0 && pos > 0; --pos, --slot) {
        const int32_t digit = s[static_cast<size_t>(pos - 1)] - u'0';
        platform::sys::Trap("ShowSmokePrize", kSmokeModule, [&] {
            auto& picture = main->Pictures(slot);
            LoadDigit(picture, digit);  // (loading shows the picture)
            picture.SetVisible(animated == 0 ? toolkit::kTrue : toolkit::kFalse);
            // Only the rightmost slot starts rolling here; UpdateSmokePrize starts the others one
            // by one.
            if (animated != 0 && slot == kPanelSlots) main->Animations(slot).SetVisible(toolkit::kTrue);
            picture.SetGoods_ID(digit);
        });
        SmokePrizeFirst = static_cast<int16_t>(slot);
    }
    SmokePrizeSteps = static_cast<int16_t>(len - 1);
    if (amount > 0 && animated != 0) {
        platform::sys::Trap("ShowSmokePrize", kSmokeModule,
                            [&] { main->Labels(11).Setcaption(u"\u6295\u6ce8\u7ed3\u679c:"); });  // 投注结果:
        platform::sys::Trap("ShowSmokePrize", kSmokeModule, [&] {
            auto& intro = main->Animations(12);
            intro.StartAnimation(1);
            // The intro must not loop, since UpdateSmokePrize waits for its isOver before the
            // digits start.
            intro.SetIsLoop(toolkit::kFalse);
            intro.SetVisible(toolkit::kTrue);
        });
        SmokePrizeTime = static_cast<int32_t>(platform::sys::timeGetTime());
        SmokeIntroOn = true;
    }
}

void SmokePrizeIntroOver() {
    SmokeIntroOn = false;
    if (Mod_Form::FormRecord* main = SmokeForm(Mod_CreateForm::FormNames.Main))
        platform::sys::Trap("SmokePrizeIntroOver", kSmokeModule, [&] { main->Animations(12).SetVisible(toolkit::kFalse); });
    // Settling begins at the rightmost slot. SmokePrizeTime is not renewed, so the first delay
    // counts from the start of the intro.
    SmokePrizeSlot = kPanelSlots;
}

// Ends the reveal and lays the digits out from slot 1, so 250 moves from slots 8 to 10 into slots
// 1 to 3, as an amount shown at once would stand.
void FinishSmokePrize() {
    // Reset before the window is looked up, so the reveal stops even when the window is gone.
    SmokePrizeSlot = -1;
    SmokeIntroOn = false;
    Mod_Form::FormRecord* main = SmokeForm(Mod_CreateForm::FormNames.Main);
    if (!main) return;
    std::vector<int32_t> digits;
    for (int32_t s = kPanelSlots; s >= 1; --s)
        platform::sys::Trap("FinishSmokePrize", kSmokeModule, [&] {
            main->Animations(s).SetVisible(toolkit::kFalse);
            main->Pictures(s).SetVisible(toolkit::kFalse);
        });
    for (int32_t s = 1; s <= kPanelSlots; ++s)
        if (main->Pictures.Holds(s) && main->Pictures(s).Goods_ID() >= 0) digits.push_back(main->Pictures(s).Goods_ID());
    for (size_t i = 0; i < digits.size(); ++i)
        platform::sys::Trap("FinishSmokePrize", kSmokeModule, [&] {
            auto& picture = main->Pictures(static_cast<int32_t>(i + 1));
            LoadDigit(picture, digits[i]);
            picture.SetVisible(toolkit::kTrue);
        });
}

// Advances the reveal by at most one step per call, so it has to be called repeatedly. For 250,
// slots 9 and 8 start rolling in turn, then slots 10, 9 and 8 settle on their digits, and at last
// FinishSmokePrize moves the number left.
void UpdateSmokePrize() {
    SmokeCall("UpdateSmokePrize", {});
    Mod_Form::FormRecord* main = SmokeForm(Mod_CreateForm::FormNames.Main);
    if (!main) return;
    // The intro's end (its last frame played) starts the reveal.
    if (SmokePrizeSlot < 0 && SmokeIntroOn && main->Animations.Holds(12) && main->Animations(12).isOver() != 0)
        SmokePrizeIntroOver();
    if (SmokePrizeSlot < 0) return;
    const int32_t now = static_cast<int32_t>(platform::sys::timeGetTime());
    // Every digit has settled once the slot has passed the leftmost one. This must be tested
    // before the steps, which are still 0 then and would otherwise uncover an empty slot.
    if (SmokePrizeSlot == SmokePrizeFirst - 1) {
        if (SmokeElapsed(SmokePrizeTime) > 1000) FinishSmokePrize();
        return;
    }
    // All slots are rolling, so each further second stops one and shows its digit, from right to
    // left. A single-digit amount has no steps and comes here directly after the intro.
    if (SmokePrizeSteps <= 0) {
        if (SmokeElapsed(SmokePrizeTime) <= 1000) return;
        const int32_t slot = SmokePrizeSlot;
        platform::sys::Trap("UpdateSmokePrize", kSmokeModule, [&] {
            main->Animations(slot).SetVisible(toolkit::kFalse);
            main->Pictures(slot).SetVisible(toolkit::kTrue);
        });
        SmokePrizeTime = now;
        --SmokePrizeSlot;
        return;
    }
    if (SmokeElapsed(SmokePrizeTime) <= 500) return;
    --SmokePrizeSteps;
    // Counting the steps down first gives the next slot to the left: with the leftmost slot 8 and
    // 2 steps, slot 9 starts, then slot 8.
    const int32_t slot = SmokePrizeFirst + SmokePrizeSteps;
    platform::sys::Trap("UpdateSmokePrize", kSmokeModule, [&] { main->Animations(slot).SetVisible(toolkit::kTrue); });
    SmokePrizeTime = now;
    // Moving the start time ahead makes the first digit settle about 1.5 seconds after the last
    // slot began to roll, instead of 1.
    if (SmokePrizeSteps == 0) SmokePrizeTime += 500;
}

}  // namespace Mod_Function
