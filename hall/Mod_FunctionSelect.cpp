#include "hall/Mod_FunctionSelect.h"

#include "client/FormSelect.h"
#include "hall/HallWindows.h"
#include "toolkit/core/UI_Types.h"

namespace Mod_Function {

int16_t MsgBoxForm = 0;

namespace {

// The hall names its grouped lists and asks a pixel-picked button with every flag set.
constexpr FormSelect::Rules kHallRules{true, toolkit::kTrue};

}  // namespace

std::u16string TheSelect(float x, float y) { return FormSelect::TheSelect(x, y, Mod_EngineOper::PressForm, kHallRules); }

void GetFormIndex(const std::u16string& key, int16_t& window, int16_t& index, std::u16string& kind) {
    FormSelect::GetFormIndex(key, window, index, kind);
}

std::u16string SelectMenu(float x, float y) { return FormSelect::SelectMenu(x, y); }

bool IsSelectMsgBox(int32_t x, int32_t y) { return MsgBoxForm != 0 && FormSelect::InForm(MsgBoxForm, x, y); }

bool IsFormBottom(int16_t window) { return window == Mod_EngineOper::RoomForm; }

}  // namespace Mod_Function
