// The rules of the hall's quantity boxes: the purchase boxes of the shop window (positions 1 to
// 9 of a page), the sale boxes of the reclaim window (1 to 6) and the donation box of the rose
// window. Typed and pasted keys are filtered before they reach a box (digits and Backspace only,
// none past the box's ceiling unless text is selected); after every key the box is cut back to
// what the rules allow and a shop or reclaim box's total label follows it. The pure rules below
// take the box's text and the figures they need and say what the box and its label become;
// `ApplyShopQuantityRules`, `ApplyReclaimQuantityRules` and `ApplyRoseQuantityRules` write
// them into a window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Mod_Function {

// The number a box's text begins with: 0 without one, the largest double past the range.
double QuantityValue(const std::u16string& text);

// The goods record of a box's position: its price and the user's own count of it.
struct QuantityGoods {
    double price = 0;
    int32_t own = 0;
};

// Whether a typed character may reach a quantity box: Backspace or a digit, and only while the
// box has a selection or its value is below its ceiling.
bool QuantityKeyAllowed(char16_t c, int32_t selLength, bool belowCeiling);

// Items `gold` buys at `price`: both rounded half to even and divided with the remainder
// dropped; a price that rounds to 0 divides unrounded; no price buys nothing.
double AffordableCount(double gold, double price);

// What a box and its total label become after a key.
struct QuantityOutcome {
    std::u16string text;                // the box's text
    std::optional<std::u16string> total;  // the label's new caption; none: unchanged
    bool notEnoughGold = false;         // the shop's notice "您的金币不足以购买1个该道具！"
};

// Shop box: "0" empties; then, with goods listed and a record at the position, the gold caps
// the quantity, 999 caps it, and the label shows quantity × price followed by "金".
QuantityOutcome ShopQuantityRule(const std::u16string& text, bool anyGoods, const std::optional<QuantityGoods>& goods,
                                 double gold);
// Reclaim box: "0" empties; the own count caps it; the label shows the total only above 0.
QuantityOutcome ReclaimQuantityRule(const std::u16string& text, bool anyGoods,
                                    const std::optional<QuantityGoods>& goods);
// Rose box: "0" empties; with petals, never more than the petals or what is left today.
std::u16string RoseQuantityRule(const std::u16string& text, int32_t petals, int32_t leftToday);

// The goods lists the shop and reclaim boxes look up, bound by the goods module: whether a list
// holds goods, and the record shown at a box's position on the window's current page (none when
// the page has fewer goods than boxes). By default the goods module's lists; tests bind their own.
struct QuantityListHooks {
    std::function<bool()> AnyShopGoods, AnyReclaimGoods;
    std::function<std::optional<QuantityGoods>(int16_t position)> ShopGoodsAt, ReclaimGoodsAt;
};
QuantityListHooks& QuantityLists();
void ResetQuantityLists();

// The rules written into text box `position` of the shop window / reclaim window and its label
// 2 × position + 1 (the shop's notice panel for the gold notice); the rose window's text box 1.
void ApplyShopQuantityRules(int16_t position);
void ApplyReclaimQuantityRules(int16_t position);
void ApplyRoseQuantityRules();

}  // namespace Mod_Function
