// The own goods list (3,1) as far as the table's cigarette count needs it: the goods the game
// server says the user owns go into PropList and the main bar shows the cigarettes among them.
// The bag's pages, the goods' names and icons and the first refresh's bet come with the goods
// window and the cigarette shop.
#include <algorithm>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_RecMsg.h"
#include "client/Mod_Form.h"
#include "platform/text/StringOps.h"

namespace Mod_RecMsg {

namespace {

int32_t GoodsField(const Fields& msg, size_t index) {
    return index < msg.size() ? platform::text::ValWhole32(msg[index]) : 0;
}

}  // namespace

void GoodsList(const Fields& msg) {
    if (Probe) Probe("GoodsList", msg);
    auto& props = Mod_Function::PropList;
    props.assign(1, {});
    Mod_Function::PropCount = 0;
    // The count is one byte; entries the message does not hold read 0 and are skipped.
    const int32_t n = std::clamp(GoodsField(msg, 0), 0, 255);
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t id = GoodsField(msg, static_cast<size_t>(2 * i - 1));
        const int32_t count = GoodsField(msg, static_cast<size_t>(2 * i));
        if (id <= 0 || count <= 0) continue;
        props.push_back({id, count});
        ++Mod_Function::PropCount;
    }
    Mod_Function::ShowTabelSmoke();
}

}  // namespace Mod_RecMsg

namespace Mod_Function {

int32_t OwnCigarettes() {
    for (int32_t i = 1; i <= PropCount && static_cast<size_t>(i) < PropList.size(); ++i)
        if (PropList[static_cast<size_t>(i)].GoodsId == kCigaretteGoodsId) return PropList[static_cast<size_t>(i)].Count;
    return 0;
}

void ShowTabelSmoke() {
    const int16_t form = Mod_CreateForm::FormNames.Main;
    if (form <= 0 || form > Mod_Form::FormCount()) return;
    auto& main = Mod_Form::Forms(form);
    const int32_t owned = OwnCigarettes();
    if (main.Labels.Holds(9)) main.Labels(9).Setcaption(platform::text::CStr(int64_t{owned}));
    if (owned > 3 && main.Animations.Holds(11)) main.Animations(11).SetVisible(toolkit::kFalse);
}

}  // namespace Mod_Function
