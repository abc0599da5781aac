// The call-score window "叫分": the own call's choices (pictures 1-3 for one, two and three
// points, only those above the highest call so far), the pass button, and the bar counting the
// call time down. A click sends the call; the window stays until the server's answer hides it,
// and nothing is sent when the time runs out (the server decides).
#include <cstdint>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/cls_sendMsg.h"
#include "cardgame/rules/TableRecords.h"
#include "client/Mod_Form.h"
#include "platform/system/Clock.h"

namespace Mod_Function {

namespace {

// The score pictures' places from the window's left edge.
constexpr int32_t kCallPictureOffsets[3] = {28, 158, 288};

Mod_Form::FormRecord* CallScoreWindow() {
    const int16_t form = Mod_CreateForm::FormNames.Call;
    return form > 0 && form <= Mod_Form::FormCount() ? &Mod_Form::Forms(form) : nullptr;
}

}  // namespace

void ShowCall() {
    Mod_Form::FormRecord* f = CallScoreWindow();
    if (!f) return;
    const TableInfo& t = TableRecords::MyTableInfo;
    if (t.CallScoreNow <= 2) {
        const int32_t left = f->DxForm().Left();
        for (int32_t i = 1; i <= 3; ++i) {
            if (!f->Pictures.Holds(i)) continue;
            toolkit::UI_clsPicture& p = f->Pictures(i);
            p.SetVisible(i > t.CallScoreNow ? toolkit::kTrue : toolkit::kFalse);
            p.SetLeft(static_cast<float>(left + kCallPictureOffsets[i - 1]));
        }
    }
    f->DxForm().SetVisible(toolkit::kTrue);
    if (f->ProgressBars.Holds(1)) {
        f->ProgressBars(1).SetMax(t.CallTimeTotal);
        f->ProgressBars(1).SetValue(t.CallTimeLeft);
    }
}

void UpdateCallProgressBars() {
    if (CallProbe) CallProbe("UpdateCallProgressBars", {});
    TableInfo& t = TableRecords::MyTableInfo;
    if (t.TableState != TableStateBidding || t.CallSeat != 0 || t.CallTimeLeft <= 0) return;
    // Counted on the clock's 32 bits, right across its wrap.
    const uint32_t since = platform::sys::timeGetTime() - static_cast<uint32_t>(t.CallStartTime);
    const int64_t left = int64_t{t.CallTimeTotal} - since;
    t.CallTimeLeft = left <= 0 ? 0 : static_cast<int32_t>(left);
    Mod_Form::FormRecord* f = CallScoreWindow();
    if (f && f->ProgressBars.Holds(1)) f->ProgressBars(1).SetValue(t.CallTimeLeft);
}

void Call_PictureClick(int16_t pindex) {
    if (pindex >= 1 && pindex <= 3) SendMsg().SendCall(static_cast<uint8_t>(pindex));
}

void Call_ButtonClick(int16_t bindex) {
    if (bindex == 1) SendMsg().SendCall(0);
}

}  // namespace Mod_Function
