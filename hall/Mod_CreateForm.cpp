/*
 * Four public creators share one builder: each passes its name for the error trap, its element and
 * the Mod_EngineOper variable that receives the window number. BuildStrip creates the form in one
 * trapped step and hides and pins it in a second.
 */
#include "hall/Mod_CreateForm.h"

#include "hall/HallWindows.h"
#include "hall/Mod_Game.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"

namespace Mod_CreateForm {

namespace {

// A frame strip: built hidden and fixed in place.
void BuildStrip(const char* proc, const char16_t* element, int16_t& number) {
    platform::sys::Trap(proc, "Mod_CreateForm",
                        [&] { number = Mod_Form::CreateFormFromXml(element, Mod_Game::HallUiRoot, 0); });
    platform::sys::Trap(proc, "Mod_CreateForm", [&] {
        // A number of 0 or less means no form was made. Throwing here keeps the lines below from
        // hiding and pinning entry 0, which is the screen-level entry and not a strip.
        if (number <= 0) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
        toolkit::UI_clsForm& strip = Mod_Form::Forms(number).DxForm();
        strip.SetVisible(toolkit::kFalse);
        strip.Setcanmove(toolkit::kFalse);
    });
}

}  // namespace

void create_BianKuangLeft() {
    BuildStrip("create_BianKuangLeft", u"\u7a97\u4f53\u8fb9\u6846-\u5de6", Mod_EngineOper::BianKuangLeftForm);  // 窗体边框-左
}
void create_BianKuangTop() {
    BuildStrip("create_BianKuangTop", u"\u7a97\u4f53\u8fb9\u6846-\u4e0a", Mod_EngineOper::BianKuangTopForm);  // 窗体边框-上
}
void create_BianKuangRight() {
    BuildStrip("create_BianKuangRight", u"\u7a97\u4f53\u8fb9\u6846-\u53f3", Mod_EngineOper::BianKuangRightForm);  // 窗体边框-右
}
void create_BianKuangBottom() {
    BuildStrip("create_BianKuangBottom", u"\u7a97\u4f53\u8fb9\u6846-\u4e0b", Mod_EngineOper::BianKuangBottomForm);  // 窗体边框-下
}

}  // namespace Mod_CreateForm
