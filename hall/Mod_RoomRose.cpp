// The rose donation window's figures and replies.
#include "hall/Mod_RoomRose.h"

#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_CreateForm.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {

namespace {

namespace eo = Mod_EngineOper;
namespace ev = Mod_Events;
namespace tk = toolkit;
namespace txt = platform::text;

// Each step goes to the trap on its own, so a missing control or a short message is dealt with per
// step and not for the whole reply.
void RoseStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Room", f); }

std::u16string RoseNumber(int64_t v) { return txt::FromUtf8(std::to_string(v)); }

// Form indexes start at 1; 0 or an index above the form count means the window does not exist.
bool RoseBuilt() { return eo::RoseContributeForm > 0 && eo::RoseContributeForm <= Mod_Form::FormCount(); }
// Throws when the window is absent, so call it inside a RoseStep or after RoseBuilt has returned
// true.
Mod_Form::FormRecord& RoseWindow() {
    if (!RoseBuilt()) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return Mod_Form::Forms(eo::RoseContributeForm);
}
// The left test runs first, so RoseWindow is not reached without a window and this can be called
// outside a RoseStep.
bool RoseShown() { return RoseBuilt() && RoseWindow().DxForm().Visible() != 0; }

// A missing field throws instead of reading as 0; the assignment in the caller's step is then
// skipped and its variable keeps the value it had.
int32_t RoseField(const std::vector<std::u16string>& msg, size_t i) {
    if (i >= msg.size()) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return txt::ValWhole32(msg[i]);
}

// With a day limit of 100, 30 gives "30/100".
std::u16string RoseOfLimit(int64_t v) { return RoseNumber(v) + u"/" + RoseNumber(ev::RoseDayLimit); }

void ShowRoseGiven(const char* proc) {
    RoseStep(proc, [] { RoseWindow().Labels(7).Setcaption(RoseOfLimit(ev::RoseGivenToday)); });
    RoseStep(proc, [] { RoseWindow().Labels(9).Setcaption(RoseOfLimit(ev::RoseTaskProgress)); });
}

void ShowRoseTotal(const char* proc) {
    RoseStep(proc, [] { RoseWindow().Labels(3).Setcaption(RoseNumber(ev::RoseTotalNum)); });
    RoseStep(proc, [] {
        // Without a limit there is nothing to divide by, so label 5 keeps its text.
        if (ev::RoseDayLimit == 0) return;
        // Whole division counts full day limits: 250 roses at a limit of 100 show "2/999".
        RoseWindow().Labels(5).Setcaption(RoseNumber(ev::RoseTotalNum / ev::RoseDayLimit) + u"/999");
    });
}

void ShowRoseWindow(const char* proc) {
    RoseStep(proc, [] {
        RoseWindow().DxForm().SetVisible(tk::kTrue);
        eo::SelectedControlKey = u"Form" + RoseNumber(eo::RoseContributeForm);
    });
}

// The text of a donation's result, "" for none.
std::u16string RoseResultText(int32_t code, int32_t sub) {
    // Code 0 with a sub-code takes its text from draw.ini, with the sub-code as the key; a blank
    // text there means that no message is shown. Codes without a case, the caller's starting -1
    // included, get the default text.
    switch (code) {
    case 0: {
        if (sub == 0) return u"\u6350\u732e\u6210\u529f!";  // 捐献成功!
        clsIniFile ini;
        ini.SetINIFileName(Mod_Game::IniPath + u"draw.ini");
        return ini.GetIniKey(u"\u73ab\u7470\u4efb\u52a1", RoseNumber(sub));  // 玫瑰任务
    }
    case 1: return u"\u9053\u5177ID\u9519\u8bef";  // 道具ID错误
    case 2: return u"\u6350\u732e\u6570\u76ee\u8d85\u8fc7\u60a8\u62e5\u6709\u7684\u73ab\u7470\u82b1\u74e3\u6570\u76ee";  // 捐献数目超过您拥有的玫瑰花瓣数目
    case 4: return u"\u60a8\u4eca\u5929\u6350\u732e\u6570\u76ee\u5df2\u8fbe\u5230\u6700\u5927\u503c";  // 您今天捐献数目已达到最大值
    case 8: return u"\u6570\u636e\u5e93\u64cd\u4f5c\u5931\u8d25";  // 数据库操作失败
    default: return u"\u670d\u52a1\u5668\u8fd4\u56de\u5f02\u5e38\u9519\u8bef";  // 服务器返回异常错误
    }
}

}  // namespace

void RevRoseContribute(const std::vector<std::u16string>& msg) {
    const char* proc = "RevRoseContribute";
    // Comes before any field is read, so even a reply too short to parse gives the button back.
    RoseStep(proc, [] { RoseWindow().Buttons(4).SetEnabled(tk::kTrue); });
    // These starting values stand when a field is missing: -1 leads to the default error text, and
    // sub-code 0 to the plain success text.
    int32_t code = -1, sub = 0;
    RoseStep(proc, [&] { code = RoseField(msg, 0); });
    RoseStep(proc, [&] { sub = RoseField(msg, 1); });
    if (code == 0) {
        int16_t n = 0;
        // The reply does not carry the amount; it is read back from the tag of button 4. If that
        // fails, n stays 0 and the three figures do not move.
        RoseStep(proc, [&] { n = txt::CInt(txt::Val(RoseWindow().Buttons(4).Tag())); });
        ev::RoseGivenToday = static_cast<int16_t>(ev::RoseGivenToday + n);
        ev::RoseLeftToday = static_cast<int16_t>(ev::RoseLeftToday - n);
        ev::RoseTaskProgress = static_cast<int16_t>(ev::RoseTaskProgress + n);
        // Progress past the limit starts over: at a limit of 100, 90 + 30 = 120 becomes 20, while
        // exactly 100 stays 100. The second test keeps the remainder from dividing by zero.
        if (ev::RoseTaskProgress > ev::RoseDayLimit && ev::RoseDayLimit > 0)
            ev::RoseTaskProgress = static_cast<int16_t>(ev::RoseTaskProgress % ev::RoseDayLimit);
        // The figures are kept even while the window is hidden; only the drawing depends on it.
        if (RoseShown()) ShowRoseGiven(proc);
    }
    const std::u16string text = RoseResultText(code, sub);
    if (!txt::Trim(text).empty()) RoseStep(proc, [&] { Services().ShowRoomMsg(text); });
}

void ChangeRoseNum(const std::vector<std::u16string>& msg) {
    const char* proc = "ChangeRoseNum";
    RoseStep(proc, [&] { ev::RoseTotalNum = RoseField(msg, 0); });
    if (RoseShown()) ShowRoseTotal(proc);
}

void GetLimitRoseNum(const std::vector<std::u16string>& msg) {
    const char* proc = "GetLimitRoseNum";
    int32_t left = 0, progress = 0;
    RoseStep(proc, [&] { left = RoseField(msg, 1); });
    RoseStep(proc, [&] { progress = RoseField(msg, 2); });
    // Without a window the reply is dropped here, before any shared figure changes.
    if (!RoseBuilt()) return;
    bool asked = false;
    // Must be read before the tag is overwritten below with the petals left, or the request that
    // waits for this reply would no longer be recognised.
    RoseStep(proc, [&] { asked = txt::Val(RoseWindow().DxForm().Tag()) == 1; });
    if (asked) ShowRoseWindow(proc);
    RoseStep(proc, [&] { RoseWindow().DxForm().SetTag(RoseNumber(left)); });
    RoseStep(proc, [&] { ev::RoseLeftToday = txt::CInt(static_cast<double>(left)); });
    RoseStep(proc, [&] { ev::RoseTaskProgress = txt::CInt(static_cast<double>(progress)); });
    // The given count is derived and not sent: limit 100 with 70 left makes 30.
    ev::RoseGivenToday = static_cast<int16_t>(ev::RoseDayLimit - ev::RoseLeftToday);
    // Comes after ShowRoseWindow, so a window opened by this very reply also gets its labels.
    if (RoseShown()) ShowRoseGiven(proc);
}

void RoseTaskClick(int16_t) {
    const char* proc = "RoseTaskClick";
    if (!RoseBuilt()) RoseStep(proc, [] { Mod_CreateForm::create_RoseContribute(); });
    // Creation may have failed inside its step, so the window is tested again before it is filled.
    if (!RoseBuilt()) return;
    ShowRoseTotal(proc);
    RoseStep(proc, [] { RoseWindow().Labels(7).Setcaption(RoseOfLimit(ev::RoseGivenToday)); });
    RoseStep(proc, [] { RoseWindow().Pictures(1).Settext(RoseNumber(ev::RosePetals)); });
    std::u16string tag;
    RoseStep(proc, [&] { tag = txt::Trim(RoseWindow().DxForm().Tag()); });
    // An empty tag means the limits were not asked for yet. The window then stays hidden until
    // GetLimitRoseNum shows it. Once the tag is set, further clicks skip the request and show the
    // window at once.
    if (ev::RoseGivenToday < ev::RoseDayLimit && tag.empty()) {
        // Set before the request goes out, because GetLimitRoseNum opens the window only if it
        // finds this mark.
        RoseStep(proc, [] { RoseWindow().DxForm().SetTag(u"1"); });
        RoseStep(proc, [] { SendRoomGetLimitRose(4); });
        return;
    }
    ShowRoseWindow(proc);
}

}  // namespace Mod_Room
