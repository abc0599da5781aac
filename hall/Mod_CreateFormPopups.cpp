// The hall's windows built the first time they are needed: reclaim, download list, the download
// and unfinished-game questions (built again from the exit prompt's entry) and the rose
// donation. Each is built hidden; its callers fill, place and show it.
#include "hall/Mod_CreateForm.h"

#include "hall/HallWindows.h"
#include "hall/Mod_Game.h"
#include "client/Mod_Form.h"
#include "client/Mod_GameLog.h"
#include "platform/system/ErrorTrap.h"

namespace Mod_CreateForm {

namespace {

namespace eo = Mod_EngineOper;
namespace tk = toolkit;

constexpr char16_t kExitPromptEntry[] = u"\u5927\u5385\u9000\u51fa\u63d0\u793a";  // 大厅退出提示

void PopupStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_CreateForm", f); }

// The built window `w`; without one (its entry is missing) the step fails and is logged, and
// the screen-level entry 0 is left alone.
Mod_Form::FormRecord& Popup(int16_t w) {
    if (w <= 0) throw platform::sys::VbError(platform::sys::err::kSubscript, "Subscript out of range");
    return Mod_Form::Forms(w);
}

// A new hidden window from `entry`; its number (0 when the entry is missing) into `number`.
void BuildHidden(const char* proc, const char16_t* entry, int16_t& number) {
    PopupStep(proc, [&] { number = Mod_Form::CreateFormFromXml(entry, Mod_Game::HallUiRoot, 0); });
    PopupStep(proc, [&] { Popup(number).DxForm().SetVisible(tk::kFalse); });
}

// The exit prompt turned into a yes/no question: button 1 moves 26 right, button 2 hides and
// button 3 takes its place 26 left of where button 2 stood.
void TwoButtonQuestion(const char* proc, int16_t window, const char16_t* yes, const char16_t* no) {
    PopupStep(proc, [&] {
        tk::UI_clsButton& b2 = Popup(window).Buttons(2);
        b2.SetVisible(tk::kFalse);
        b2.SetEnabled(tk::kFalse);
    });
    PopupStep(proc, [&] {
        tk::UI_clsButton& b1 = Popup(window).Buttons(1);
        b1.SetLeft(b1.Left() + 26);
    });
    PopupStep(proc, [&] {
        tk::UI_clsButton& b2 = Popup(window).Buttons(2);
        b2.SetLeft(b2.Left() - 26);
    });
    PopupStep(proc, [&] { Popup(window).Buttons(3).SetLeft(Popup(window).Buttons(2).Left()); });
    PopupStep(proc, [&] { Popup(window).Buttons(1).Setcaption(yes); });
    PopupStep(proc, [&] { Popup(window).Buttons(3).Setcaption(no); });
}

}  // namespace

const char16_t kRoseRules[] =
    u"<title font=\u96c5\u9ed1;;;id=1></title><body font=\u96c5\u9ed1;size=8;color=(255,255,255,255)>"
    u"<en>*\u6bcf\u4e2a\u5e10\u53f7\u6bcf\u5929\u6700\u591a\u6350\u732e<color=(255,0,255,0)>200</color>"
    u"\u4e2a\u73ab\u7470\u82b1\u74e3<en>*\u5b8c\u6210<color=(255,0,255,0)>1</color>\u6b21\u73ab\u7470\u4efb\u52a1"
    u"\u5bf9\u5e94\u83b7\u5f97:<color=(255,0,255,0)>5</color>\u4e2a\u7fe1\u7fe0+<color=(255,0,255,0)>50000</color>"
    u"\u91d1\u5e01<en>*\u73ab\u7470\u4efb\u52a1\u5b8c\u6210\u5c06\u5929\u964d\u8d22\u795e,\u70df\u5956\u6c60\u91d1"
    u"\u5e01\u589e\u52a0<color=(255,0,255,0)>500</color>\u4e07"
    u"</body>";

void Create_RoomReclaim() {
    const char* proc = "Create_RoomReclaim";
    Mod_Game::LogTrace(u"Create_RoomReclaim", u"\u65e0");  // 无
    int16_t& w = eo::RoomReclaimForm;
    BuildHidden(proc, u"\u56de\u6536", w);  // 回收
    PopupStep(proc, [&] { Popup(w).Buttons(3).SetState(8); });
    PopupStep(proc, [&] { Popup(w).DxForm().SetTag(u"1"); });
    PopupStep(proc, [&] {
        Popup(w);
        Mod_Form::AddLouver(w, 219, 200, 280, 20, tk::kFalse, 0xFFFF7000u, u"\u96c5\u9ed1", 20, tk::kFalse, tk::kFalse, 0);
    });
    PopupStep(proc, [&] { Popup(w).Louvers(1).Fade(200, 1000, 1500); });
}

void Create_LoadDownShow() {
    const char* proc = "Create_LoadDownShow";
    Mod_Game::LogTrace(u"Create_LoadDownShow", u"\u65e0");
    int16_t& w = eo::LoadDownShowForm;
    BuildHidden(proc, u"\u4e0b\u8f7d\u6846", w);  // 下载框
    PopupStep(proc, [&] { Popup(w).Labels(2).Setcaption(u""); });
    PopupStep(proc, [&] {
        tk::UI_clsButton& pause = Popup(w).Buttons(2);
        pause.SetVisible(tk::kFalse);
        pause.SetEnabled(tk::kFalse);
    });
}

void Create_loadDownQuery() {
    const char* proc = "Create_loadDownQuery";
    Mod_Game::LogTrace(u"Create_loadDownQuery", u"\u65e0");
    int16_t& w = eo::loadDownQueryForm;
    BuildHidden(proc, kExitPromptEntry, w);
    PopupStep(proc, [&] { Popup(w).Labels(2).Setcaption(u""); });
    TwoButtonQuestion(proc, w, u"\u4e0b \u8f7d", u"\u53d6 \u6d88");  // 下 载, 取 消
}

void Create_LastGameQuery() {
    const char* proc = "Create_LastGameQuery";
    Mod_Game::LogTrace(u"Create_LastGameQuery", u"\u65e0");
    int16_t& w = eo::LastGameQueryForm;
    BuildHidden(proc, kExitPromptEntry, w);
    PopupStep(proc, [&] {
        Mod_Form::FormRecord& f = Popup(w);
        tk::UI_clsLabel& question = f.Labels(2);
        question.SetLeft(static_cast<float>(f.DxForm().Left() + 16));
        question.Setwidth(260);
        question.Setcaption(u"");
    });
    TwoButtonQuestion(proc, w, u"\u662f", u"\u5426");  // 是, 否
    PopupStep(proc, [&] { Popup(w).DxForm().SetTag(u""); });
    PopupStep(proc, [&] { Popup(w).Buttons(1).SetTag(u""); });
    PopupStep(proc, [&] { Popup(w).Buttons(3).SetTag(u""); });
}

void create_RoseContribute() {
    const char* proc = "create_RoseContribute";
    int16_t& w = eo::RoseContributeForm;
    BuildHidden(proc, u"\u6350\u732e", w);  // 捐献
    PopupStep(proc, [&] { Popup(w).DxForm().Setcanmove(tk::kTrue); });
    PopupStep(proc, [&] { Popup(w).DxForm().SetTag(u""); });
    PopupStep(proc, [&] {
        auto& pictures = Popup(w).Pictures;
        for (int32_t i = 1; i <= pictures.UBound(); ++i) {
            pictures(i).SetVisible(tk::kTrue);
            pictures(i).Setcanmove(tk::kFalse);
            pictures(i).Settext(u"");
        }
    });
    PopupStep(proc, [&] { Popup(w).Buttons(4).SetEnabled(tk::kTrue); });
    PopupStep(proc, [&] { Popup(w).TextBoxes(1).Settext(u"0"); });
    PopupStep(proc, [&] { Popup(w).CmdFormats(1).ShowMess(u"", u"1"); });
    PopupStep(proc, [&] { Popup(w).CmdFormats(1).ShowMessEx(kRoseRules, u"1"); });
}

}  // namespace Mod_CreateForm
