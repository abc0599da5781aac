/*
 * Gives the goods windows safe readings of window numbers and reply texts, and fills or clears
 * goods slots. Reading runs in layers: a field goes through `GoodsTextWhole` to `GoodsTextNumber`,
 * and what cannot be read comes out as 0 rather than as an error. The request hooks are one shared
 * set, replaceable through the reference and restored by `ResetGoodsRequests`.
 */
#include "hall/GoodsSlots.h"

#include <cmath>

#include "client/Mod_Form.h"
#include "hall/EventServices.h"
#include "hall/Mod_Room.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Room {

namespace {

GoodsRequestHooks SendersOfTheHall() { return {SendRoomTradeGoods, SendRoomGetGoodsList}; }

GoodsRequestHooks& CurrentGoodsRequests() {
    // Built on the first call, so its start does not depend on the order in which other files set
    // up their globals.
    static GoodsRequestHooks h = SendersOfTheHall();
    return h;
}

}  // namespace

GoodsRequestHooks& GoodsRequests() { return CurrentGoodsRequests(); }
void ResetGoodsRequests() { CurrentGoodsRequests() = SendersOfTheHall(); }

bool FormBuilt(int16_t form) { return form > 0 && form <= Mod_Form::FormCount(); }

// The built check must come first, because `Forms(form)` is reached only for a number from 1 to
// the form count.
bool FormShown(int16_t form) { return FormBuilt(form) && Mod_Form::Forms(form).DxForm().Visible() != 0; }

double GoodsTextNumber(std::u16string_view text) {
    try {
        const double v = platform::text::Val(text);
        // Infinity and NaN become 0 here, so the rounding and range test in `GoodsTextWhole` meet
        // finite values only.
        return std::isfinite(v) ? v : 0;
    } catch (const platform::sys::VbError&) {
        return 0;
    }
}

int64_t GoodsTextWhole(std::u16string_view text) {
    const double v = platform::text::RoundHalfEven(GoodsTextNumber(text));
    // Converting a double outside the 64-bit range is undefined, so the limit sits just below 2^63
    // (about 9.223e18). With halves to even, "2.5" gives 2 and "3.5" gives 4.
    if (v >= 9.2e18 || v <= -9.2e18) return 0;
    return static_cast<int64_t>(v);
}

int64_t GoodsField(const std::vector<std::u16string>& fields, size_t i) {
    return i < fields.size() ? GoodsTextWhole(fields[i]) : 0;
}

void OpenNotice(const char* proc, int16_t form, std::u16string_view text) {
    if (!FormBuilt(form)) return;
    platform::sys::Trap(proc, "Mod_Room", [&] { Mod_Form::Forms(form).Louvers(1).OpenLouver(text, 0, 0); });
}

void EmptySlotPicture(toolkit::UI_clsPicture& slot) {
    slot.SetGoods_ID(-1);
    slot.Settooltiptext(u"");
    slot.SetVisible(0);
}

void FillSlotPicture(toolkit::UI_clsPicture& slot, int32_t goodsId, int32_t pictureId, const std::u16string& tip) {
    // The windows pass picture ids to the engine as 16-bit numbers; a larger id shows the
    // placeholder of id 0.
    const int32_t id = pictureId >= 0 && pictureId <= 32767 ? pictureId : 0;
    const mod_QuillonEx::EnginePictureSet set = EventHooks().PictureTextures(7, id);
    // Without a texture or its size the load is skipped, but the slot still takes its id and
    // tooltip and is shown.
    if (!set.Textures.empty() && !set.Width.empty() && !set.Height.empty())
        slot.LoadFromTexture(set.Textures[0], platform::text::CLng(set.Width[0]),
                             platform::text::CLng(set.Height[0]), 0, 0);
    slot.SetGoods_ID(goodsId);
    slot.Settooltiptext(tip);
    slot.Setcanmove(0);
    slot.SetVisible(1);
}

}  // namespace Mod_Room
