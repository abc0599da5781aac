// The lobby helpers the hall's window set and passes need, in the form they have until the
// lobby module is complete: the shared tooltip, the sound switch, the notice label's place
// and the mailbox page (the exit prompt and leaving the hall: Mod_FunctionExit.cpp).
#include "hall/Mod_FunctionLobby.h"

#include <array>
#include <cctype>

#include "hall/GameLink.h"
#include "hall/HallWindows.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomMsg.h"
#include "hall/MyInfo.h"
#include "client/Mod_Form.h"
#include "client/LabelPlacement.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_Function {

uint8_t SoundOn = 1;

namespace {

constexpr char kLobbyModule[] = "Mod_Function";
namespace eo = Mod_EngineOper;
namespace tk = toolkit;
using platform::text::FromUtf8;

// Runs one piece of work under Trap with the procedure name and this module's name, so a failure
// is reported against the procedure that was running.
void LobbyStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, kLobbyModule, f); }
std::u16string LobbyNumber(int64_t v) { return FromUtf8(std::to_string(v)); }

}  // namespace

// The tip is a function-local static: it is built on the first call, and every caller gets a
// reference to that same object.
tk::UI_clsToolTip& SharedTooltip() {
    static tk::UI_clsToolTip tip;
    return tip;
}

void CreateqrTooltip() {
    tk::UI_clsToolTip& tip = SharedTooltip();
    LobbyStep("CreateqrTooltip", [&] {
        tip.Create(nullptr, 0, 0, nullptr);
        tip.SetFillColor(0xFF000000u);
        tip.SetTransparency(200);
        tip.SetFrameColor(0xC8E5BD26u);  // ARGB(200, 229, 189, 38)
        tip.SetFontName(u"\u96c5\u9ed1");  // 雅黑
        tip.SetfontSize(10);
        tip.Setwidth(255);
        tip.SetVisible(tk::kFalse);
    });
}

std::array<tk::UI_clsToolTip, 3>& ArmsCompareTips() {
    static std::array<tk::UI_clsToolTip, 3> tips;
    return tips;
}

void CreateArmsCompareTips() {
    for (size_t k = 1; k < ArmsCompareTips().size(); ++k)
        LobbyStep("CreateArmsCompareTips", [k] {
            tk::UI_clsToolTip& tip = ArmsCompareTips()[k];
            tip.Create(nullptr, 0, 0, nullptr);
            tip.SetFillColor(0xFF000000u);
            tip.SetTransparency(200);
            tip.SetFrameColor(0xC899CCFFu);  // ARGB(200, 153, 204, 255)
            tip.SetfontSize(10);
            tip.Setwidth(255);
            tip.SetVisible(tk::kFalse);
        });
}

// Empty text passes in mode 1, since the loop finds nothing to reject. A sign, space or decimal
// point fails. Length is not checked, so a passing text can still be too large for an integer.
bool JudgeInput(const std::u16string& text, int16_t mode) {
    if (mode != 1) return true;
    for (char16_t c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

int32_t LabelLinesOffset(int32_t lines) { return Mod_Form::LabelLinesOffset(lines); }

void GetSetting() {
    // Set before the file is looked at, so a missing file or a rejected value leaves the sound on.
    SoundOn = 1;
    LobbyStep("GetSetting", [] {
        const std::u16string file = Mod_Game::IniPath + u"GameSetting.ini";
        if (!platform::sys::FileExists(platform::text::ToUtf8(file))) return;
        clsIniFile ini;
        ini.SetINIFileName(file);
        // The number as stored: 1 on, 0 off; any other byte plays but does not toggle.
        const int64_t state = platform::text::ValWhole(ini.GetIniKey(u"\u97f3\u6548", u"state"));  // 音效
        // The range is checked before the cast to a byte: 256 would otherwise wrap to 0 and read
        // as sound off.
        if (state < 0 || state > 255) throw platform::sys::VbError(platform::sys::err::kOverflow, "Overflow");
        SoundOn = static_cast<uint8_t>(state);
    });
}

void LabelsFormat(int16_t window, int16_t label) {
    Mod_Game::LogTrace(u"LabelsFormat", u" LabelsIndex =" + LobbyNumber(label));
    if (window == 0) return;
    LobbyStep("LabelsFormat", [&] {
        Mod_Form::FormRecord& f = Mod_Form::Forms(window);
        // A label number above the window's last label is ignored.
        if (f.Labels.UBound() < label) return;
        Mod_Form::PlaceMessageLabel(f, label);
    });
}

void UpdateMessageList(int32_t page) {
    Mod_Game::LogTrace(u"UpdateMessageList", u"pagenum=" + LobbyNumber(page));
    // Leaves before the clearing below, so a page of 0 or less keeps the list as it stands.
    if (page <= 0) return;
    Mod_Room::ClearFormInfo();
    // Six messages to a page, rounded up, and at least one page: 0 gives 1, 6 gives 1, 7 gives 2.
    int32_t pages = Mod_Room::MessageCount / 6;
    if (Mod_Room::MessageCount % 6 != 0 || Mod_Room::MessageCount == 0) ++pages;
    if (page > pages) page = pages;
    // The ordinal of the page's first message, counted from 1: page 2 starts at 7.
    const int32_t first = (page - 1) * 6 + 1;
    int32_t ordinal = 0, row = 0;
    for (size_t k = 0; k < Mod_Room::MessageItems.size() && row < 6; ++k) {
        const Mod_Room::MessageItem& m = Mod_Room::MessageItems[k];
        // Entries with status 3 take no ordinal and no row. MessageCount has to leave them out
        // too, or the page count and the rows disagree.
        if (m.Status == 3) continue;
        if (++ordinal < first) continue;
        ++row;
        LobbyStep("UpdateMessageList", [&] {
            Mod_Form::FormRecord& list = Mod_Form::Forms(eo::MessageListForm);
            // Row 1 uses labels 5 and 6, button 4 and picture 1; row 6 uses labels 15 and 16,
            // button 9 and picture 6.
            list.Labels(2 * row + 3).Setcaption(m.Text);
            list.Labels(2 * row + 4).Setcaption(LobbyNumber(m.Mark));
            tk::UI_clsButton& tick = list.Buttons(row + 3);
            // An ID without a fraction is written as a whole number, so 12 becomes "12" and not
            // "12.000000".
            const double whole = static_cast<double>(static_cast<int64_t>(m.ID));
            tick.SetTag(whole == m.ID ? LobbyNumber(static_cast<int64_t>(m.ID)) : FromUtf8(std::to_string(m.ID)));
            tick.SetVisible(tk::kTrue);
            tick.SetZorder(m.Ticked == 1 ? 1 : 0);
            tick.SetState(m.Ticked == 1 ? 8 : 0);
            // The hidden picture carries the entry's index in MessageItems, from 0 and with
            // skipped entries counted, so it holds only while that list keeps its order.
            list.Pictures(row).SetGoods_ID(static_cast<int32_t>(k));
            list.Pictures(row).SetVisible(tk::kFalse);
        });
    }
    LobbyStep("UpdateMessageList", [&] {
        tk::UI_clsLabel& pageLabel = Mod_Form::Forms(eo::MessageListForm).Labels(4);
        // The label's z-order stores the page shown, after the limit to the last page. An empty
        // mailbox gives "1/1".
        pageLabel.SetZorder(static_cast<int16_t>(page));
        pageLabel.Setcaption(LobbyNumber(page) + u"/" + LobbyNumber(pages));
    });
}

}  // namespace Mod_Function
