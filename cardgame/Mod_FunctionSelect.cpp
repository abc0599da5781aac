// What a press in the game window hits, named by control key (the clients' shared rules with the
// game client's choices), the permanent table windows, and the shared and comparison tooltips.
#include <array>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "client/FormSelect.h"

namespace Mod_Function {

namespace {

namespace tk = toolkit;

// Grouped lists are never named; a pixel-picked button is asked without the double-click flag,
// with which its own test answers a click on its texture.
constexpr FormSelect::Rules kTableRules{false, tk::kFalse};

std::array<tk::UI_clsToolTip, 3>& Tips() {
    static std::array<tk::UI_clsToolTip, 3> tips;
    return tips;
}

void StyleTip(tk::UI_clsToolTip& tip, uint32_t frame) {
    tip.Create(tk::TextureRef{}, 0, 0, nullptr);
    tip.SetFillColor(0xFF000000u);
    tip.SetTransparency(200);
    tip.SetFrameColor(frame);
}

}  // namespace

std::u16string TheSelect(float x, float y) {
    return FormSelect::TheSelect(x, y, Mod_EngineOper::CaptureFormIndex, kTableRules);
}

void GetFormIndex(const std::u16string& key, int16_t& form, int16_t& index, std::u16string& kind) {
    FormSelect::GetFormIndex(key, form, index, kind);
}

std::u16string SelectMenu(float x, float y) { return FormSelect::SelectMenu(x, y); }

bool IsSelectMsgBox(int32_t& x, int32_t& y) {
    const int16_t box = Mod_CreateForm::FormNames.MsgBox;
    return box != 0 && FormSelect::InForm(box, x, y);
}

bool IsFormBottom(int16_t& form) {
    const auto& n = Mod_CreateForm::FormNames;
    for (int16_t bottom : {n.Main, n.GameInfo, n.Call, n.SelfInfo, n.RightPlayerInfo, n.LeftPlayerInfo, n.Trusteeship,
                           n.ChatSort})
        if (form == bottom) return true;
    return false;
}

void CreateqrTooltip() {
    tk::UI_clsToolTip& tip = Mod_EngineOper::SharedTip();
    StyleTip(tip, 0xC8E5BD26u);
    tip.SetFontName(u"\u96c5\u9ed1");  // 雅黑
    tip.SetfontSize(9);
    tip.Setwidth(255);
    tip.SetVisible(tk::kFalse);
}

void CreateArmsCompareTips() {
    for (size_t i = 1; i < Tips().size(); ++i) {
        tk::UI_clsToolTip& tip = Tips()[i];
        StyleTip(tip, 0xC899CCFFu);
        tip.SetfontSize(10);
        tip.Setwidth(255);
        tip.SetVisible(tk::kFalse);
    }
}

tk::UI_clsToolTip& CompareTips(int32_t index) { return Tips().at(static_cast<size_t>(index)); }

}  // namespace Mod_Function
