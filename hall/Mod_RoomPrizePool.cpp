// The prize-pool figure and the gold ranking of the hall window. Each statement runs under the
// error trap of module "Mod_Room": a failing one is logged and the procedure goes on.
#include "hall/Mod_RoomPrizePool.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "hall/EventServices.h"
#include "hall/Mod_EngineOper.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

bool PoolShownOnce = false;

namespace {

namespace eo = Mod_EngineOper;
namespace pptx = platform::text;

constexpr char kPoolModule[] = "Mod_Room";
constexpr int kPoolSlots = 12;
constexpr int32_t kFirstDigitPicture = 256;
constexpr int16_t kFlashAnimation = 2;
constexpr int16_t kStopped = 200;

void PoolStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kPoolModule, f); }

uint32_t PoolNow() { return platform::sys::timeGetTime(); }

bool PoolHallBuilt() { return eo::RoomForm > 0 && eo::RoomForm <= Mod_Form::FormCount(); }

Mod_Form::FormRecord& PoolHall() {
    if (!PoolHallBuilt()) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return Mod_Form::Forms(eo::RoomForm);
}

// Frame 0 of digit picture `id` into slot `p`, shown and fixed in place.
void LoadDigit(int16_t p, int32_t id) {
    const mod_QuillonEx::EnginePictureSet set = EventHooks().PictureTextures(7, id);
    toolkit::UI_clsPicture& slot = PoolHall().Pictures(p);
    if (set.Textures.empty() || set.Width.empty() || set.Height.empty())
        slot.LoadFromTexture({}, 1, 1, 0, 0);
    else
        slot.LoadFromTexture(set.Textures[0], pptx::CLng(set.Width[0]), pptx::CLng(set.Height[0]), 0, 0);
    slot.SetVisible(-1);
    slot.Setcanmove(0);
}

// The finished figure: the stop-order pictures hidden, the final-order slots from their keys.
void LayOutFinal(const char* proc) {
    for (int k = 1; k <= eo::PrizeDigitCount; ++k)
        PoolStep(proc, [k] { PoolHall().Pictures(PoolStopSlot(k)).SetVisible(0); });
    for (int j = 1; j <= eo::PrizeDigitCount; ++j)
        PoolStep(proc, [j] {
            const int16_t p = PoolFinalSlot(j);
            LoadDigit(p, PoolHall().Pictures(p).Goods_ID());
        });
}

}  // namespace

void ResetPrizePoolDisplay() { PoolShownOnce = false; }

int16_t PoolStopSlot(int k) { return static_cast<int16_t>(k <= 2 ? 39 - k : 38 - k); }
int16_t PoolFinalSlot(int j) { return static_cast<int16_t>(j <= 10 ? 25 + j : 26 + j); }
int16_t PoolRollAnimation(int16_t slot) { return static_cast<int16_t>(slot - 23); }

std::string PoolDigits(double pool) {
    if (!std::isfinite(pool)) return "";
    const double whole = std::trunc(std::fabs(pool));
    std::string s;
    if (whole < 9.2e18) {
        s = std::to_string(static_cast<int64_t>(whole));
    } else {
        // Beyond 64 bits: the double's exact whole value, still in plain digits.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", whole);
        s = buf;
    }
    if (s == "0") return "";
    return s.size() > kPoolSlots ? s.substr(s.size() - kPoolSlots) : s;
}

void GetRoomPrizePool(const std::vector<std::u16string>& fields) {
    PoolStep("GetRoomPrizePool", [&] {
        if (fields.empty()) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
        myinfo.prizePool = pptx::Val(fields[0]);
    });
    ShowRoomPrizePool();
}

void ShowRoomPrizePool() {
    const char* proc = "ShowRoomPrizePool";
    Mod_Game::LogTrace(u"ShowRoomPrizePool", u"\u65e0");  // 无
    if (!PoolHallBuilt()) return;
    for (int j = 1; j <= kPoolSlots; ++j)
        PoolStep(proc, [j] {
            const int16_t p = PoolFinalSlot(j);
            toolkit::UI_clsPicture& slot = PoolHall().Pictures(p);
            slot.SetVisible(0);
            slot.SetGoods_ID(0);
            PoolHall().Animations(PoolRollAnimation(p)).SetVisible(0);
        });
    // The digits from the right: the stop order's pictures, and the keys of the final order.
    const std::string digits = PoolDigits(myinfo.prizePool);
    const int count = static_cast<int>(digits.size());
    eo::PrizeDigitCount = static_cast<int16_t>(count);
    for (int k = 1; k <= count; ++k) {
        const int32_t id = kFirstDigitPicture + (digits[static_cast<size_t>(count - k)] - '0');
        PoolStep(proc, [k, id] { LoadDigit(PoolStopSlot(k), id); });
    }
    for (int j = 1; j <= count; ++j) {
        const int32_t id = kFirstDigitPicture + (digits[static_cast<size_t>(j - 1)] - '0');
        PoolStep(proc, [j, id] { PoolHall().Pictures(PoolFinalSlot(j)).SetGoods_ID(id); });
    }
    if (PoolShownOnce) {
        // The new digits stay visible under the flash; the 1 s slot turns them into rolling ones.
        PoolStep(proc, [] { PoolHall().Animations(kFlashAnimation).SetVisible(-1); });
        eo::PrizeRevealTime = PoolNow();
        return;
    }
    PoolStep(proc, [] { PoolHall().Animations(kFlashAnimation).SetVisible(0); });
    PoolShownOnce = true;
    LayOutFinal(proc);
}

void UpdateRoomPrizePool() {
    const char* proc = "UpdateRoomPrizePool";
    if (eo::PrizeStep == 0 || !PoolHallBuilt()) return;
    const auto since = [] { return static_cast<int32_t>(PoolNow() - eo::PrizeStepTime); };
    const int32_t e = since();
    if (eo::PrizeStep < 100 && ((eo::PrizeStep == 1 && e > 1000) || (eo::PrizeStep != 1 && e > 200))) {
        const int k = eo::PrizeStep;
        if (k > eo::PrizeDigitCount) {
            // Nothing to stop (a figure of 0, or a shorter figure than the roll under way).
            eo::PrizeStep = kStopped;
        } else {
            PoolStep(proc, [k] {
                const int16_t p = PoolStopSlot(k);
                PoolHall().Pictures(p).SetVisible(-1);
                PoolHall().Animations(PoolRollAnimation(p)).SetVisible(0);
            });
            eo::PrizeStepTime = PoolNow();
            ++eo::PrizeStep;
            if (eo::PrizeStep - 1 == eo::PrizeDigitCount || eo::PrizeStep > kPoolSlots) eo::PrizeStep = kStopped;
        }
    }
    // The finished figure comes a pass after the last digit stopped.
    if (eo::PrizeStep == kStopped && since() > 200) {
        eo::PrizeStep = 0;
        LayOutFinal(proc);
    }
}

void GoldTopTen(const std::vector<std::u16string>& fields) {
    const char* proc = "GoldTopTen";
    if (!PoolHallBuilt()) return;
    PoolStep(proc, [] { PoolHall().ListBoxes(1).Clear(); });
    int64_t n = 0;
    PoolStep(proc, [&] {
        if (fields.empty()) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
        n = pptx::ValWhole(fields[0]);
    });
    // Only the rows the reply holds whole.
    for (int64_t i = 1; i <= n && static_cast<size_t>(2 * i) < fields.size(); ++i)
        PoolStep(proc, [&fields, i] {
            toolkit::UI_clsListBox& list = PoolHall().ListBoxes(1);
            list.add(pptx::FromUtf8(std::to_string(i)), 0, u"", 0xFFFFFFFFu);
            const int16_t row = list.Count();
            list.AddColumnText(row, 1, fields[static_cast<size_t>(2 * i - 1)], 0);  // in the list's own colour
            list.AddColumnText(row, 2, fields[static_cast<size_t>(2 * i)], 0);
        });
}

}  // namespace Mod_Room
