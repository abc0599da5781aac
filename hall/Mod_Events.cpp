/*
 * Turns mouse events on the hall's windows into actions, by comparing the window number with the
 * known form numbers and calling the procedure that matches. Handlers first write the call to a
 * bounded log through Note, then do their work in lambdas handed to Trap, where a return ends just
 * that step. Form numbers of 0 or less are turned away before any comparison, because the number
 * of a window that is not built may be 0 too. Presses on the frame strips leave their result in
 * the Resize flags, which outlive the call.
 */
#include "hall/Mod_Events.h"

#include "hall/EventServices.h"
#include "hall/HallServices.h"
#include "hall/HallWindows.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/Mod_RoomMsg.h"
#include "hall/RoomInfo.h"
#include "client/Mod_Form.h"
#include "client/TipPlace.h"
#include "client/Mod_GameLog.h"
#include "client/clsIniFile.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"

namespace Mod_Room {
// Starts with one unused record at index 0, so room numbers index the table directly and RoomAt
// accepts them from 1.
std::vector<RoomRecord> roominfo(1);
}  // namespace Mod_Room

namespace Mod_Function {
// Slot 0 is a filler here as well: the recipe search starts at 1 and does nothing on a table of
// size 1.
std::vector<SynthesizeRecipe> SynthesizeRecipes(1);
}  // namespace Mod_Function

namespace Mod_Events {

// Two flags set together mean a corner, such as ResizeLeft with ResizeTop.
bool ResizeLeft = false, ResizeTop = false, ResizeRight = false, ResizeBottom = false;
int32_t BgmHandle = 0;
int16_t HoverTile = 0;
int32_t RosePetals = 0;
int16_t RoseLeftToday = 0;
int16_t RoseGivenToday = 0;
int16_t RoseTaskProgress = 0;
// ResetEventState repeats this start value, so the two have to change together.
int16_t RoseDayLimit = 200;
int32_t RoseTotalNum = 0;

// Sets variables only: a playing sound is not closed when its handle goes to 0, and the call log
// stays until ClearRecorded.
void ResetEventState() {
    ResizeLeft = ResizeTop = ResizeRight = ResizeBottom = false;
    BgmHandle = 0;
    HoverTile = 0;
    RosePetals = 0;
    RoseLeftToday = 0;
    RoseGivenToday = 0;
    RoseTaskProgress = 0;
    RoseDayLimit = 200;
    RoseTotalNum = 0;
}

namespace {

std::vector<std::u16string>& EventLog() {
    static std::vector<std::u16string> log;
    return log;
}

// Joins the handler's name and its arguments: a picture click on window 3, index 1 at (40, 60)
// gives "PictureClick:3,1,40,60".
void Note(const char* handler, std::initializer_list<int64_t> args) {
    std::string line = std::string(handler) + ":";
    bool first = true;
    for (int64_t a : args) {
        if (!first) line += ",";
        line += std::to_string(a);
        first = false;
    }
    auto& log = EventLog();
    // A pointer resting on a window raises an event every frame: only the latest calls are kept.
    if (log.size() >= 4096) log.erase(log.begin(), log.begin() + 2048);
    log.push_back(platform::text::FromUtf8(line));
}

namespace eo = Mod_EngineOper;

void EventStep(const char* proc, const std::function<void()>& f) { platform::sys::Trap(proc, "Mod_Events", f); }

// A window number that names a built window.
bool Built(int16_t window) { return window > 0 && window <= Mod_Form::FormCount(); }

// The shared tooltip beside a control at (left, top): `width` before the text, `tipLeft` its
// left edge on the control's right.
void PlaceTooltip(const std::u16string& text, float width, float left, float top, float tipLeft) {
    // A control without text leaves the shared tooltip as it was; it is not hidden here.
    if (text.empty()) return;
    TipPlace::PlaceTip(Mod_Function::SharedTooltip(), text, width, left, top, tipLeft, eo::ScreenWidth, eo::ScreenHeight);
    Mod_Function::SharedTooltip().SetVisible(1);
}

// The built mark tells a missing strip from a real one at (0, 0). Without it the zero box of a
// strip that is not built would match a press at coordinate 0.
struct StripBox {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool built = false;
};
StripBox Strip(int16_t window) {
    StripBox b;
    if (!Built(window)) return b;
    toolkit::UI_clsForm& f = Mod_Form::Forms(window).DxForm();
    b = {f.Left(), f.Top(), f.width(), f.height(), true};
    return b;
}
// Tests one axis only: a press already known to be on one strip is checked for whether it also
// lies level with another, which makes it a corner.
bool WithinHeight(const StripBox& s, int32_t y) { return s.built && y >= s.top && y <= s.top + s.height; }
bool WithinWidth(const StripBox& s, int32_t x) { return s.built && x >= s.left && x <= s.left + s.width; }

// The title bar's 5-pixel upper band.
bool IsInBianKuangTop(int32_t x, int32_t y) {
    const StripBox top = Strip(eo::BianKuangTopForm);
    // Both ends count: with the strip's top at 0, y from 0 through 5 is in the band. A strip that
    // is not built fails the width test first.
    return WithinWidth(top, x) && y >= top.top && y <= top.top + 5;
}

// The goods picture's single-material recipe, when the user has enough of it.
void RightClickSynthesis(int16_t index) {
    toolkit::UI_clsPicture& p = Mod_Form::Forms(eo::RoomPropForm).Pictures(index);
    if (p.Visible() == 0 || p.Goods_ID() <= 0) return;
    const auto& recipes = Mod_Function::SynthesizeRecipes;
    for (size_t i = 1; i < recipes.size(); ++i) {
        const SynthesizeRecipe& r = recipes[i];
        // The pair holds the goods number and the amount needed. Recipes with several materials
        // are passed over, since one picture cannot stand for them.
        if (r.materials.size() != 1 || r.materials[0].first != p.Goods_ID()) continue;
        // With 3 needed, a user holding 5 sends a request for one synthesis, while a user holding
        // 2 gets the shortage notice.
        if (EventHooks().getMyNum(p.Goods_ID()) >= r.materials[0].second) {
            Mod_Room::SendRoomSynthesize(r.id, 1);
        } else {
            Mod_Form::Forms(eo::RoomPropForm).Louvers(1).OpenLouver(u"\u6750\u6599\u4e0d\u8db3\uff01\uff01", 0, 0);  // 材料不足！！
        }
        // The first recipe for these goods settles the matter, even when the amount is too small;
        // later ones are not tried.
        return;
    }
}

}  // namespace

void Labels_Click(int16_t window, int16_t index) {
    Note("Labels_Click", {window, index});
    EventStep("Labels_Click", [&] {
        // Only button 1 acts on labels, as on buttons further down; PictureClick takes 2 for the
        // right button.
        if (eo::MouseButton != 1 || window <= 0) return;
        if (window == eo::MessageListForm) Mod_Room::MessageList_LableClick(index);
        else if (window == eo::RoomForm) Room_LableClick(index);
    });
}

void Labels_MouseMove(int16_t window, int16_t index) {
    Note("Labels_MouseMove", {window, index});
    EventStep("Labels_MouseMove", [&] {
        if (window > 0 && window == eo::RoomForm) Room_LableMouseMove(index);
    });
}

void ButtonClick(int16_t window, int16_t index) {
    Note("ButtonClick", {window, index});
    const char* proc = "ButtonClick";
    // Comes before the mouse button and window tests, so a press that leads to no action still
    // sounds.
    EventStep(proc, [] { Services().PlaySound(u"\u70b9\u51fb\u6309\u94ae", 0, 0, 2); });  // 点击按钮
    if (eo::MouseButton != 1 || window <= 0) return;
    EventStep(proc, [&] {
        EventServices& h = EventHooks();
        // The first match wins, and a window in none of these branches gets the click sound and
        // nothing more.
        if (window == eo::RoomForm) Services().Room_ButtonClick(index);
        else if (window == eo::ExitQueryForm) Mod_Function::ExitQuery_ButtonClick(window, index);
        else if (window == eo::RoomShopForm) h.RoomShop_ButtonClick(index);
        else if (window == eo::RoomReclaimForm) h.RoomReclaim_ButtonClick(index);
        else if (window == eo::RoomCheckForm) h.RoomCheck_ButtonClick(index);
        else if (window == eo::RoomPropForm) h.RoomProp_ButtonClick(index);
        else if (window == eo::RoomMsgForm) Mod_Room::RoomMsg_ButtonClick(index);
        else if (window == eo::MessageListForm) Mod_Room::MessageList_ButtonClick(index);
        else if (window == eo::MessageDetailForm) Mod_Room::MessageDetail_ButtonClick(index);
        else if (window == eo::loadDownQueryForm) Services().loadDownQuery_ButtonClick(index);
        else if (window == eo::LoadDownShowForm) h.LoadDownShow_ButtonClick(index);
        else if (window == eo::BianKuangTopForm) h.BianKuangTop_ButtonClick(index);
        else if (window == eo::LastGameQueryForm) LastGameQuery_ButtonClick(index);
        else if (window == eo::RoseContributeForm) RoseContribute_ButtonClick(window, index);
    });
}

void ButtonMouseMove(int16_t window, int16_t index) {
    Note("ButtonMouseMove", {window, index});
    EventStep("ButtonMouseMove", [&] {
        if (!Built(window)) return;
        toolkit::UI_clsButton& b = Mod_Form::Forms(window).Buttons(index);
        // The text starts 10 to the right of the button's left edge, not past its right edge as
        // for pictures.
        PlaceTooltip(b.tooltiptext(), 10, b.Left(), b.Top(), b.Left() + 10);
    });
}

void PictureClick(int16_t window, int16_t index, int32_t x, int32_t y) {
    Note("PictureClick", {window, index, x, y});
    EventStep("PictureClick", [&] {
        if (window <= 0) return;
        if (window == eo::RoomForm) EventHooks().Room_PictureMouseClick(index);
        else if (window == eo::RoomPropForm && eo::MouseButton == 2) RightClickSynthesis(index);
    });
}

void PictureMouseMove(int16_t window, int16_t index, int16_t button, int16_t shift, int32_t x, int32_t y) {
    Note("PictureMouseMove", {window, index, button, shift, x, y});
    const char* proc = "PictureMouseMove";
    EventStep(proc, [&] {
        if (!Built(window)) return;
        toolkit::UI_clsPicture& p = Mod_Form::Forms(window).Pictures(index);
        // Clears the whole picture: with left 40 and width 60 the tooltip's left edge is asked for
        // at 110.
        PlaceTooltip(p.tooltiptext(), 255, p.Left(), p.Top(), p.Left() + p.width() + 10);
    });
    // A step of its own, so the early return of the tooltip step does not keep the hall from its
    // hover handling.
    EventStep(proc, [&] {
        if (window > 0 && window == eo::RoomForm) EventHooks().Room_PictureMouseMove(index);
    });
}

// Recorded and otherwise ignored, like FormClick below.
void ListBoxClick(int16_t window, int16_t index) { Note("ListBoxClick", {window, index}); }

void FormMouseMove(int16_t window, int16_t x, int16_t y) {
    Note("FormMouseMove", {window, x, y});
    // Needs no step here because Room_FormMouseMove wraps its own work.
    if (window > 0 && window == eo::RoomForm) Room_FormMouseMove();
}

void FormClick(int16_t window) { Note("FormClick", {window}); }

void FormMouseDown(int16_t window, int32_t x, int32_t y) {
    Note("FormMouseDown", {window, x, y});
    EventStep("FormMouseDown", [&] {
        if (window <= 0) return;
        const StripBox left = Strip(eo::BianKuangLeftForm), top = Strip(eo::BianKuangTopForm),
                       right = Strip(eo::BianKuangRightForm), bottom = Strip(eo::BianKuangBottomForm);
        if (window == eo::BianKuangLeftForm || window == eo::BianKuangRightForm) {
            // A side strip resizes its own edge, and a press level with the top or bottom strip
            // adds that edge. With the top strip covering y 0 to 30, a press on the left strip at
            // y 10 sets ResizeTop and ResizeLeft.
            if (WithinHeight(top, y)) ResizeTop = true;
            else if (WithinHeight(bottom, y)) ResizeBottom = true;
            (window == eo::BianKuangLeftForm ? ResizeLeft : ResizeRight) = true;
        } else if (window == eo::BianKuangBottomForm) {
            // The same corner rule on the other axis; left is tried first, so at most one side
            // joins the bottom edge.
            if (WithinWidth(left, x)) ResizeLeft = true;
            else if (WithinWidth(right, x)) ResizeRight = true;
            ResizeBottom = true;
        } else if (window == eo::BianKuangTopForm) {
            // The order matters: the bar's own buttons come first, then the resize band, and what
            // remains of the bar drags the window.
            if (EventHooks().IsBianKuangTopButton(x, y)) return;
            if (IsInBianKuangTop(x, y)) {
                if (WithinWidth(left, x)) ResizeLeft = true;
                else if (WithinWidth(right, x)) ResizeRight = true;
                ResizeTop = true;
                return;
            }
            // A resize already under way must not turn into a move of the window.
            if (ResizeLeft || ResizeTop || ResizeRight || ResizeBottom) return;
            EventHooks().SystemDrag();
            // The mouse-up of the system's drag does not reach the window.
            eo::MouseIsDown = false;
        }
    });
}

void FormMouseDCLICK(int16_t window, int32_t x, int32_t y) {
    Note("FormMouseDCLICK", {window, x, y});
    EventStep("FormMouseDCLICK", [&] {
        if (window <= 0 || window != eo::BianKuangTopForm) return;
        // Buttons and the resize band keep their own meaning, so a double click there does not
        // change the window size.
        if (EventHooks().IsBianKuangTopButton(x, y) || IsInBianKuangTop(x, y)) return;
        EventHooks().ToggleFormSize();
    });
}

void Animations_Click(int16_t window, int16_t index) {
    Note("Animations_Click", {window, index});
    const char* proc = "Animations_Click";
    clsIniFile ini;
    ini.SetINIFileName(Mod_Game::IniPath + u"GameSetting.ini");
    if (window <= 0 || window != eo::RoomForm || index != 13) return;
    const std::u16string section = u"\u97f3\u6548";  // 音效
    // A reference, so the assignments below switch the shared setting itself. Values other than 0
    // and 1 fall through both branches and change nothing.
    uint8_t& on = Mod_Function::SoundOn;
    if (on == 1) {
        on = 0;
        EventStep(proc, [&] { ini.WriteIniKey(section, u"state", u"0"); });
        if (BgmHandle > 0) {
            EventStep(proc, [] { EventHooks().CloseUserSound(BgmHandle); });
            // Zeroed after the close so the handle is not used again, and so switching the sound
            // back on finds it below 1 and starts the background music.
            BgmHandle = 0;
        }
        EventStep(proc, [] { EventHooks().ShowSoundSetting(); });
    } else if (on == 0) {
        on = 1;
        EventStep(proc, [&] { ini.WriteIniKey(section, u"state", u"1"); });
        // Music that already has a handle is left playing, which avoids starting a second copy.
        if (BgmHandle < 1) EventStep(proc, [] { Services().PlaySound(u"\u80cc\u666f", 0, 0, 1); });  // 背景
        EventStep(proc, [] { EventHooks().ShowSoundSetting(); });
    }
}

void Sim_AnimationOver(int16_t window, int16_t index) {
    Note("Sim_AnimationOver", {window, index});
    Mod_Game::LogTrace(u"Sim_AnimationOver", u"aIndex =" + platform::text::FromUtf8(std::to_string(index)));
}

// Hands out the live log, not a copy: later events add to it, and trimming invalidates iterators
// and references to its entries.
const std::vector<std::u16string>& Recorded() { return EventLog(); }
void ClearRecorded() { EventLog().clear(); }

}  // namespace Mod_Events
