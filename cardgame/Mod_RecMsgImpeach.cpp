// Reporting a round: the report switch (1,25) (on, with the number the record names start
// from), the cost reply (1,24) asking "举报将消耗…金币，是否举报？" in the report window (a second
// "客户端确认提示" tagged "复盘"), its yes sending (1,23), and the report reply: on success the
// report button is disabled and, once the round is over, the round's record is written.
#include <cmath>

#include "cardgame/FormAccess.h"
#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_RecMsg.h"
#include "cardgame/RoundRecord.h"
#include "cardgame/RoundRecordFile.h"
#include "cardgame/cls_sendMsg.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"

namespace Mod_RecMsg {

namespace {

namespace text = platform::text;

const std::u16string kReplayTag = u"\u590d\u76d8";  // 复盘

// A field the message lacks reads as empty text, so the handlers can ask for an index without
// checking the message length first.
std::u16string ImpeachField(const Fields& msg, size_t i) { return i < msg.size() ? msg[i] : std::u16string(); }

// The conversion runs inside the trap, so v keeps its 0 when it throws; an infinite or NaN result
// is turned into 0 as well.
double ImpeachNumber(const Fields& msg, size_t i) {
    double v = 0;
    platform::sys::Trap("RevImpeach", "Mod_RecMsg", [&] { v = text::Val(ImpeachField(msg, i)); });
    return std::isfinite(v) ? v : 0;
}

// The refusals both replies share; code 99 shows the server's own text.
bool ShowRefusal(int code, const std::u16string& own) {
    // A code not listed, such as 5, shows nothing and returns false. Both callers ignore the
    // result and stop there, because every nonzero code means the request was refused.
    switch (code) {
        case 1: Mod_Function::ShowGameMsg(u"\u672c\u5c40\u5df2\u6709\u4eba\u4e3e\u62a5\uff01"); return true;  // 本局已有人举报！
        case 2: Mod_Function::ShowGameMsg(u"\u60a8\u7684\u91d1\u5e01\u4e0d\u591f\uff01"); return true;        // 您的金币不够！
        case 3: Mod_Function::ShowGameMsg(u"\u5f53\u524d\u4e0d\u80fd\u4e3e\u62a5"); return true;              // 当前不能举报
        case 99: Mod_Function::ShowGameMsg(own); return true;
        default: return false;
    }
}

// Look and usability change together: (0, kTrue) offers the report, (1, kFalse) shows it as
// already made. Nothing happens while the bar is not built or has no button 4.
void ReportButton(int32_t state, int16_t enabled) {
    auto* bar = FormAccess::Built(Mod_CreateForm::FormNames.Trusteeship);
    if (!bar || !bar->Buttons.Holds(4)) return;
    bar->Buttons(4).SetState(state);
    bar->Buttons(4).SetEnabled(enabled);
}

}  // namespace

void RevImpeachKaiGuan(const Fields& msg) {
    if (Probe) Probe("RevImpeachKaiGuan", msg);
    // With another value than 1 the name base, the counter and ReportEnabled all keep what they
    // held.
    if (ImpeachNumber(msg, 0) != 1) return;
    // The wire's 4-byte number may pass the 32-bit signed range: an overflow, logged, and the
    // record names keep their number.
    platform::sys::Trap("RevImpeachKaiGuan", "Mod_RecMsg", [&] {
        const double base = ImpeachNumber(msg, 1);
        // The bounds lie one beyond the range because the cast drops the fraction: 2147483647.5
        // passes and becomes 2147483647, while 2147483648 throws.
        if (!(base > -2147483649.0 && base < 2147483648.0))
            throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
        RoundRecord::RecordNameBase = static_cast<int32_t>(base);
    });
    RoundRecord::RecordCount = 0;
    RoundRecord::ReportEnabled = -1;
    auto* bar = FormAccess::Built(Mod_CreateForm::FormNames.Trusteeship);
    // With the bar hidden only the flags are set; PlayFunctionBar reads ReportEnabled when it
    // opens the bar and shows button 4 then.
    if (!bar || !bar->DxForm().Visible() || !bar->Buttons.Holds(4)) return;
    ReportButton(0, toolkit::kTrue);
    bar->Buttons(4).SetVisible(toolkit::kTrue);
    // This has to follow the enabling above, so that a round already reported ends with the button
    // disabled.
    if (RoundRecord::ReportMade == 1) ReportButton(1, toolkit::kFalse);
}

void RevImpeachMoney(const Fields& msg) {
    if (Probe) Probe("RevImpeachMoney", msg);
    const int code = static_cast<int>(ImpeachNumber(msg, 0));
    if (code != 0) {
        // The server's own text is field 2 here because field 1 carries the cost; in RevImpeachMsg
        // it is field 1.
        ShowRefusal(code, ImpeachField(msg, 2));
        return;
    }
    auto& n = Mod_CreateForm::FormNames;
    // The window is created on first use. Since n is a reference, the next lookup reads the number
    // as it stands after the creation.
    if (n.ImpeachQuery == 0) Mod_CreateForm::Create_ImpeachAffirm();
    auto* query = FormAccess::Built(n.ImpeachQuery);
    if (!query) return;
    Mod_EngineOper::PressedControlName = u"Form" + text::CStr(int64_t{n.ImpeachQuery});
    // A question already on screen keeps its caption and tag; a second cost reply does not rewrite
    // them.
    if (query->DxForm().Visible()) return;
    query->DxForm().SetVisible(toolkit::kTrue);
    // ImpeachQuery_ButtonClick sends the report only while this tag is set; without it a yes would
    // merely close the window.
    query->DxForm().SetTag(kReplayTag);
    constexpr int32_t label = 2;
    if (query->Labels.Holds(label)) {
        // <c:255,255,255,0>举报将消耗<cost>金币，是否举报？</c>
        query->Labels(label).Setcaption(u"<c:255,255,255,0>\u4e3e\u62a5\u5c06\u6d88\u8017" + text::CStr(ImpeachNumber(msg, 1)) +
                                        u"\u91d1\u5e01\uff0c\u662f\u5426\u4e3e\u62a5\uff1f</c>");
        int16_t form = n.ImpeachQuery, index = label, unused = 0;
        Mod_Function::ExitFormFormat(form, index, unused);
    }
    query->DxForm().Setcanmove(toolkit::kFalse);
}

void RevImpeachMsg(const Fields& msg) {
    if (Probe) Probe("RevImpeachMsg", msg);
    const int code = static_cast<int>(ImpeachNumber(msg, 0));
    if (code != 0) {
        ShowRefusal(code, ImpeachField(msg, 1));
        return;
    }
    Mod_Function::ShowGameMsg(u"\u4e3e\u62a5\u6210\u529f\uff01");  // 举报成功！
    ReportButton(1, toolkit::kFalse);
    RoundRecord::ReportMade = 1;
    // While the round still runs, the handler ends here with ReportMade at 1, which GameRecon
    // checks after a reconnect to choose between writing and deleting the record.
    if (RoundRecord::RoundEnded != 1 && RoundRecord::SeatsRefreshed != 1) return;
    if (auto* bar = FormAccess::Built(Mod_CreateForm::FormNames.Trusteeship)) {
        if (bar->Buttons.Holds(4)) bar->Buttons(4).SetVisible(toolkit::kFalse);
        bar->DxForm().SetVisible(toolkit::kFalse);
    }
    if (RoundRecord::RecordUploaded == 1) return;
    Mod_Function::WriteFuPan();
    // Set again so that the flag is 1 on leaving, whatever WriteFuPan does with it.
    RoundRecord::ReportMade = 1;
}

}  // namespace Mod_RecMsg

namespace Mod_Function {

void ImpeachQuery_ButtonClick(int16_t form, int16_t button) {
    if (CallProbe) CallProbe("ImpeachQuery_ButtonClick", {platform::text::CStr(int64_t{form}), platform::text::CStr(int64_t{button})});
    auto* query = FormAccess::Built(form);
    if (!query || form != Mod_CreateForm::FormNames.ImpeachQuery) return;
    // Button 1 is the yes. Any other number only closes the window, which is how ClearRoundRecord
    // uses button 2 at login.
    if (button == 1 && query->DxForm().Tag() == u"\u590d\u76d8") SendMsg().SendImpeach(0);
    query->DxForm().SetVisible(toolkit::kFalse);
    // With the tag gone, another click cannot send a second report until RevImpeachMoney opens the
    // question again.
    query->DxForm().SetTag(u"");
}

}  // namespace Mod_Function
