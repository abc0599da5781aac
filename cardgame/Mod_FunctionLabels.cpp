// The label layouts of the jade task notice and the report cost question: the label sits at a
// fixed offset from its window's corner, higher or lower by whether its caption wraps.
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_Function {

namespace {

struct LabelPlace {
    const char* proc;
    int32_t left, oneLine, moreLines;
};

void PlaceLabel(const LabelPlace& place, int16_t form, int16_t labelsIndex) {
    const std::string proc = place.proc;
    Mod_Game::LogTrace(std::u16string(proc.begin(), proc.end()),
                       u" LabelsIndex =" + platform::text::CStr(int64_t{labelsIndex}));
    if (form == 0) return;
    bool beyond = false;
    platform::sys::Trap(place.proc, "Mod_Function",
                        [&] { beyond = labelsIndex > Mod_Form::Forms(form).Labels.UBound(); });
    if (beyond) return;
    auto label = [&]() -> toolkit::UI_clsLabel& { return Mod_Form::Forms(form).Labels(labelsIndex); };
    auto window = [&]() -> toolkit::UI_clsForm& { return Mod_Form::Forms(form).DxForm(); };
    platform::sys::Trap(place.proc, "Mod_Function",
                        [&] { label().SetLeft(static_cast<float>(window().Left() + place.left)); });
    platform::sys::Trap(place.proc, "Mod_Function", [&] {
        const int32_t offset = label().iLineNum() == 0 ? place.oneLine : place.moreLines;
        label().SetTop(static_cast<float>(window().Top() + offset));
    });
}

}  // namespace

void LabelsFormat2(int16_t& form, int16_t& labelsIndex, int16_t&) {
    PlaceLabel({"LabelsFormat", 14, 28, 23}, form, labelsIndex);
}

void ExitFormFormat(int16_t& form, int16_t& labelsIndex, int16_t&) {
    PlaceLabel({"ExitFormFormat", 46, 30, 49}, form, labelsIndex);
}

}  // namespace Mod_Function
