// The goods messages of the game server (big command 3): the own goods (3,1), a seat's use of
// goods (3,2) with its reconnect copy (3,6), a purchase (3,3), the shop list (3,4) and a
// synthesis (3,5); and the prize-pool result of a seat (4,2). Fields arrive as texts; a field
// the message does not hold reads 0. Counts change only with the next (3,1): the other answers
// redraw the bag and the cigarettes from what MyGoods holds.
#include <algorithm>
#include <vector>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_GetInfo.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_RecMsg {

namespace {

namespace txt = platform::text;
constexpr char kGoodsMsgModule[] = "Mod_RecMsg";

int64_t GoodsWhole(const Fields& msg, size_t index) { return index < msg.size() ? txt::ValWhole(msg[index]) : 0; }

// The seat (0 own, 1 right, 2 left) whose user id is `userId`; -1 for none.
int32_t GoodsSeatOf(int64_t userId) {
    const auto& players = TableRecords::MyTableInfo.Players;
    for (int32_t s = 0; s < static_cast<int32_t>(players.size()); ++s)
        if (players[static_cast<size_t>(s)].UserId == userId) return s;
    return -1;
}

// Label 12 of "游戏功能": the own bet count of the round.
void ShowOwnBetCount(int64_t count) {
    const int16_t form = Mod_CreateForm::FormNames.Main;
    if (form <= 0 || form > Mod_Form::FormCount()) return;
    platform::sys::Trap("UseGoods", kGoodsMsgModule, [&] { Mod_Form::Forms(form).Labels(12).Setcaption(txt::CStr(count)); });
}

void RefreshBag() {
    int16_t page = 1;
    Mod_Function::ShowGoodsList(page);
    Mod_Function::ShowTabelSmoke();
}

// (3,2) and (3,6): result, user id, goods id, count.
struct GoodsUse {
    int64_t result, userId, goodsId, count;
    int32_t seat;
};
GoodsUse ReadUse(const Fields& msg) {
    GoodsUse u{GoodsWhole(msg, 0), GoodsWhole(msg, 1), GoodsWhole(msg, 2), GoodsWhole(msg, 3), -1};
    u.seat = GoodsSeatOf(u.userId);
    return u;
}

}  // namespace

void GoodsList(const Fields& msg) {
    if (Probe) Probe("GoodsList", msg);
    auto& goods = Mod_Function::MyGoods;
    goods.assign(1, {});
    Mod_Function::MyGoodsStacks.assign(1, {});
    Mod_Function::MyGoodsCount = 0;
    // The count is one byte; entries the message does not hold read 0 and are skipped.
    const int64_t n = std::clamp<int64_t>(GoodsWhole(msg, 0), 0, 255);
    for (int64_t i = 1; i <= n; ++i) {
        const int64_t id = GoodsWhole(msg, static_cast<size_t>(2 * i - 1));
        const int64_t count = GoodsWhole(msg, static_cast<size_t>(2 * i));
        if (id <= 0 || count <= 0) continue;
        // Numbers beyond 32 bits are held at the top instead of wrapping.
        GoodsRecord g;
        g.id = static_cast<int32_t>(std::min<int64_t>(id, INT32_MAX));
        g.count = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
        std::vector<std::u16string> info(5);
        Mod_GetInfo::GetGoodsInfo(g.id, info);
        g.name = info[1];
        g.picture = txt::ValWhole32(info[2]);
        g.tip = info[4];
        goods.push_back(g);
        ++Mod_Function::MyGoodsCount;
        Mod_Function::AppendStacks(Mod_Function::MyGoodsStacks, g);
    }
    RefreshBag();
}

void UseGoods(const Fields& msg) {
    if (Probe) Probe("UseGoods", msg);
    const GoodsUse u = ReadUse(msg);
    if (u.seat < 0) return;
    if (u.seat == 0) {
        if (u.result == 1) {
            const auto& goods = Mod_Function::MyGoods;
            for (int32_t i = 1; i <= Mod_Function::MyGoodsCount && static_cast<size_t>(i) < goods.size(); ++i) {
                if (goods[static_cast<size_t>(i)].id != u.goodsId) continue;
                // 使用 … 失败！
                Mod_Function::AddMsgToShowMessage(0, u"\u4f7f\u7528" + goods[static_cast<size_t>(i)].name + u"\u5931\u8d25\uff01",
                                                  3, 0);
                break;
            }
        } else if (u.result == 0) {
            RefreshBag();
            if (u.goodsId == Mod_Function::kCigaretteGoodsId) ShowOwnBetCount(u.count);
        }
    }
    if (u.result == 0 && u.goodsId == Mod_Function::kCigaretteGoodsId) Mod_Function::SetPlayerSmoke(u.seat, -1);
}

void BugShopGoods(const Fields& msg) {
    if (Probe) Probe("BugShopGoods", msg);
    if (GoodsWhole(msg, 2) == 0 && msg.size() > 2) RefreshBag();
}

void ShopGoodsList(const Fields& msg) {
    if (Probe) Probe("ShopGoodsList", msg);
    auto& shop = Mod_Function::ShopGoods;
    shop.assign(1, {});
    const int64_t n = std::clamp<int64_t>(GoodsWhole(msg, 0), 0, 255);
    for (int64_t i = 1; i <= n; ++i) {
        GoodsRecord g;
        g.id = static_cast<int32_t>(std::clamp<int64_t>(GoodsWhole(msg, static_cast<size_t>(2 * i - 1)), INT32_MIN, INT32_MAX));
        const size_t at = static_cast<size_t>(2 * i);
        if (at < msg.size()) platform::sys::Trap("ShopGoodsList", kGoodsMsgModule, [&] { g.price = txt::Val(msg[at]); });
        shop.push_back(g);
    }
    Mod_Function::ShopGoodsCount = static_cast<int16_t>(n);
    Mod_Function::ShowShopGoodsList();
}

void SynthesizeGoods(const Fields& msg) {
    if (Probe) Probe("SynthesizeGoods", msg);
    const int64_t result = GoodsWhole(msg, 0);
    const char16_t* text = result == 0   ? u"\u5408\u6210\u6210\u529f\uff01"   // 合成成功！
                           : result == 1 ? u"\u672a\u77e5\u9519\u8bef\uff01"   // 未知错误！
                           : result == 2 ? u"\u65e0\u6cd5\u5408\u6210\uff01"   // 无法合成！
                                         : u"\u6750\u6599\u4e0d\u8db3\uff01";  // 材料不足！
    Mod_Function::AddMsgToShowMessage(0, text, 3, 0);
}

void ReconnectUseGoods(const Fields& msg) {
    if (Probe) Probe("ReconnectUseGoods", msg);
    const GoodsUse u = ReadUse(msg);
    if (u.seat != 0 || u.result != 0 || u.goodsId != Mod_Function::kCigaretteGoodsId) return;
    ShowOwnBetCount(u.count);
    Mod_Function::ShowSmokePrize(static_cast<double>(static_cast<int32_t>(u.count * Mod_Function::kBetPerCigarette)), 0);
}

void GetPrizeResult(const Fields& msg) {
    if (Probe) Probe("GetPrizeResult", msg);
    // A result outside 16 bits counts as 0: like a seat other than the own, it shows nothing.
    const int64_t result = GoodsWhole(msg, 1);
    if (msg.empty() || GoodsWhole(msg, 0) != 0 || result <= 0 || result > INT16_MAX) return;
    double amount = 0;
    if (msg.size() > 2) platform::sys::Trap("GetPrizeResult", kGoodsMsgModule, [&] { amount = txt::Val(msg[2]); });
    Mod_Function::ShowSmokePrize(amount, -1);
}

}  // namespace Mod_RecMsg
