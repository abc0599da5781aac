// The quantity boxes' rules and their writing into the shop, reclaim and rose windows.
#include "hall/QuantityRules.h"

#include <cmath>
#include <limits>

#include "hall/HallWindows.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

namespace eo = Mod_EngineOper;
namespace txt = platform::text;

constexpr char16_t kGold[] = u"\u91d1";  // 金
constexpr double kMostPerBox = 999;

// The goods record at a box's position on the page shown: `first` is the list index of the page's
// first box; the own count is the user's count of that goods.
std::optional<QuantityGoods> GoodsAtPosition(const std::vector<GoodsRecord>& list, int16_t count, int64_t index) {
    // Entry 0 is not a goods record. The index must pass both the module's count and the vector's
    // real size, so a position past the last goods gives nothing.
    if (index < 1 || index > count || index >= static_cast<int64_t>(list.size())) return std::nullopt;
    const GoodsRecord& g = list[static_cast<size_t>(index)];
    return QuantityGoods{g.price, getMyNum(g.id)};
}

// The shop's and the reclaim window's lists of the goods module.
QuantityListHooks HallQuantityLists() {
    // The lambdas read the module's lists and page at each call, so a page turn needs no new
    // binding. Shop page 2, position 3 is entry 1 × 9 + 3 = 12; on the reclaim window it is 1 × 6
    // + 3 = 9.
    QuantityListHooks h;
    h.AnyShopGoods = [] { return Mod_Room::ShopGoodsNum > 0; };
    h.AnyReclaimGoods = [] { return Mod_Room::ReclaimGoodsNum > 0; };
    h.ShopGoodsAt = [](int16_t position) {
        return GoodsAtPosition(Mod_Room::ShopGoods, Mod_Room::ShopGoodsNum,
                               int64_t{Mod_Room::ShopPage - 1} * 9 + position);
    };
    h.ReclaimGoodsAt = [](int16_t position) {
        return GoodsAtPosition(Mod_Room::ReclaimGoods, Mod_Room::ReclaimGoodsNum,
                               int64_t{Mod_Room::ReclaimPage() - 1} * 6 + position);
    };
    return h;
}

// Nothing is rounded here: a total of 1.5 is written as "1.5".
std::u16string QuantityWhole(double v) { return txt::CStr(v); }

void QuantityStep(const std::function<void()>& f) { platform::sys::Trap("Form_KeyPress", "frmMain", f); }

// Must hold before Forms(w) is used: a window number of 0 or past the form count has no record to
// write to.
bool QuantityBuilt(int16_t w) { return w > 0 && w <= Mod_Form::FormCount(); }

}  // namespace

double QuantityValue(const std::u16string& text) {
    try {
        return txt::Val(text);
    } catch (const platform::sys::VbError&) {
        // A number too large to read counts as huge rather than as an error, so the caps that
        // follow cut it down like any other excess.
        return std::numeric_limits<double>::max();
    }
}

bool QuantityKeyAllowed(char16_t c, int32_t selLength, bool belowCeiling) {
    const bool digit = c == 8 || (c >= u'0' && c <= u'9');
    return digit && (selLength > 0 || belowCeiling);
}

double AffordableCount(double gold, double price) {
    // Written as a negation so that NaN is refused along with zero and negative prices.
    if (!(price > 0)) return 0;
    const double p = txt::RoundHalfEven(price);
    const double g = txt::RoundHalfEven(gold);
    // Gold 10 at price 3 gives 3. A price of 0.25 rounds to 0, which cannot divide, so 10 / 0.25
    // gives 40 from the unrounded figures.
    const double n = p >= 1 ? std::floor(g / p) : std::floor(gold / price);
    return n > 0 ? n : 0;
}

QuantityOutcome ShopQuantityRule(const std::u16string& text, bool anyGoods, const std::optional<QuantityGoods>& goods,
                                 double gold) {
    QuantityOutcome out;
    out.text = text == u"0" ? u"" : text;
    // Without a record there is no price to work with: the text passes through and `total` stays
    // unset, which leaves the label alone.
    if (!anyGoods || !goods) return out;
    double value = QuantityValue(out.text);
    // With "250" typed, price 3 and gold 100, 750 exceeds the gold, so the box becomes "33" and
    // the label "99金". The notice is raised only when not even one item can be paid for.
    if (value * goods->price > gold) {
        value = AffordableCount(gold, goods->price);
        out.text = QuantityWhole(value);
        out.notEnoughGold = value == 0;
    }
    // Comes after the gold cap because that result can still be too high: "5000" at price 1 with
    // 2000 gold is cut to 2000, then to 999. The total is computed last, from the final quantity.
    if (value > kMostPerBox) {
        value = kMostPerBox;
        out.text = QuantityWhole(value);
    }
    out.total = QuantityWhole(value * goods->price) + kGold;
    return out;
}

QuantityOutcome ReclaimQuantityRule(const std::u16string& text, bool anyGoods,
                                    const std::optional<QuantityGoods>& goods) {
    QuantityOutcome out;
    out.text = text == u"0" ? u"" : text;
    if (!anyGoods || !goods) return out;
    double value = QuantityValue(out.text);
    // "7" with 5 owned at price 20 becomes "5" with the total "100金". An empty box reads as 0 and
    // sets no total, so the label keeps its caption.
    if (value > goods->own) {
        value = goods->own;
        out.text = QuantityWhole(value);
    }
    if (value > 0) out.total = QuantityWhole(value * goods->price) + kGold;
    return out;
}

std::u16string RoseQuantityRule(const std::u16string& text, int32_t petals, int32_t leftToday) {
    const std::u16string emptied = text == u"0" ? u"" : text;
    if (petals <= 0) return emptied;
    const double value = QuantityValue(emptied);
    // Past the petals, the smaller limit must be taken at once: 12 typed with 10 petals and 4 left
    // today gives "4". Typing 6 passes this test and is cut to "4" by the next one.
    if (value > petals) return QuantityWhole(static_cast<double>(petals < leftToday ? petals : leftToday));
    if (value > leftToday) return QuantityWhole(static_cast<double>(leftToday));
    return emptied;
}

QuantityListHooks& QuantityLists() {
    // Filled on the first call and returned by reference, so assigning to the result rebinds the
    // lists for every later caller.
    static QuantityListHooks h = HallQuantityLists();
    return h;
}
void ResetQuantityLists() { QuantityLists() = HallQuantityLists(); }

namespace {

// The outcome written into text box `position` of `window` and its label 2 × position + 1.
void WriteQuantityOutcome(int16_t window, int16_t position, const QuantityOutcome& out) {
    Mod_Form::FormRecord& f = Mod_Form::Forms(window);
    toolkit::UI_clsTextBox& box = f.TextBoxes(position);
    // The box is written only when a rule changed its text. Position 3 has its total in label 7.
    if (box.text() != out.text) box.Settext(out.text);
    if (out.total) f.Labels(2 * position + 1).Setcaption(*out.total);
}

}  // namespace

void ApplyShopQuantityRules(int16_t position) {
    QuantityStep([position] {
        const int16_t w = eo::RoomShopForm;
        if (!QuantityBuilt(w)) return;
        const QuantityOutcome out =
            ShopQuantityRule(Mod_Form::Forms(w).TextBoxes(position).text(), QuantityLists().AnyShopGoods(),
                             QuantityLists().ShopGoodsAt(position), myinfo.gold);
        // The box and label are written before the notice opens, so the notice appears over a box
        // already cut to "0".
        WriteQuantityOutcome(w, position, out);
        // 您的金币不足以购买1个该道具！
        if (out.notEnoughGold)
            Mod_Form::Forms(w).Louvers(1).OpenLouver(
                u"\u60a8\u7684\u91d1\u5e01\u4e0d\u8db3\u4ee5\u8d2d\u4e701\u4e2a\u8be5\u9053\u5177\uff01", 0, 0);
    });
}

void ApplyReclaimQuantityRules(int16_t position) {
    QuantityStep([position] {
        const int16_t w = eo::RoomReclaimForm;
        if (!QuantityBuilt(w)) return;
        WriteQuantityOutcome(w, position,
                     ReclaimQuantityRule(Mod_Form::Forms(w).TextBoxes(position).text(),
                                         QuantityLists().AnyReclaimGoods(), QuantityLists().ReclaimGoodsAt(position)));
    });
}

void ApplyRoseQuantityRules() {
    QuantityStep([] {
        const int16_t w = eo::RoseContributeForm;
        if (!QuantityBuilt(w)) return;
        toolkit::UI_clsTextBox& box = Mod_Form::Forms(w).TextBoxes(1);
        const std::u16string text = RoseQuantityRule(box.text(), Mod_Events::RosePetals, Mod_Events::RoseLeftToday);
        if (text != box.text()) box.Settext(text);
    });
}

}  // namespace Mod_Function
