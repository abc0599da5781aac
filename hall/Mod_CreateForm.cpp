#include "hall/Mod_CreateForm.h"

#include "hall/HallWindows.h"
#include "hall/Mod_Game.h"
#include "hall/common/Mod_Form.h"
#include "platform/system/ErrorTrap.h"

namespace Mod_CreateForm {

namespace {

void BuildStrip(const char* proc, const char16_t* element, int16_t& number) {
    platform::sys::Trap(proc, "Mod_CreateForm",
                        [&] { number = Mod_Form::CreateFormFromXml(element, Mod_Game::HallUiRoot, 0); });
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
