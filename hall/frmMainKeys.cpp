// The main window's key events. The hall's text boxes get no key messages of their own: the
// main window hands every key to the one box that has the focus, filtering on the way what the
// shop, reclaim and rose quantity boxes may receive and cutting those boxes back afterwards
// (QuantityRules.h). Alt+F4 opens the exit prompt; Esc without modifiers goes to EscEvent.
#include "hall/frmMain.h"

#include "hall/HallWindows.h"
#include "hall/Mod_Events.h"
#include "hall/Mod_FunctionLobby.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/QuantityRules.h"
#include "client/Mod_Form.h"
#include "platform/system/ErrorTrap.h"
#include "platform/window/Clipboard.h"

namespace frmMain {

namespace {

namespace eo = Mod_EngineOper;

constexpr int16_t kKeyV = 86, kKeyF4 = 115, kKeyEsc = 27;
constexpr int16_t kCtrl = 2, kAlt = 4;

enum class BoxKind { Other, Shop, Reclaim, Rose };

bool KeyWindowShown(int16_t w) { return w > 0 && w <= Mod_Form::FormCount() && Mod_Form::Forms(w).DxForm().Visible() != 0; }

bool KeysHaveFocusedBox() {
    const int16_t w = eo::FocusFormIndex, j = eo::FocusTextBoxIndex;
    return w > 0 && j > 0 && w <= Mod_Form::FormCount() && j <= Mod_Form::Forms(w).TextBoxes.UBound();
}

BoxKind FocusedBoxKind() {
    const int16_t w = eo::FocusFormIndex;
    if (w == eo::RoomShopForm && KeyWindowShown(w)) return BoxKind::Shop;
    if (w == eo::RoomReclaimForm && KeyWindowShown(w)) return BoxKind::Reclaim;
    if (w == eo::RoseContributeForm && KeyWindowShown(w)) return BoxKind::Rose;
    return BoxKind::Other;
}

toolkit::UI_clsTextBox& KeysFocusedBox() { return Mod_Form::Forms(eo::FocusFormIndex).TextBoxes(eo::FocusTextBoxIndex); }

void ApplyBoxRules(BoxKind kind) {
    if (kind == BoxKind::Shop) Mod_Function::ApplyShopQuantityRules(eo::FocusTextBoxIndex);
    if (kind == BoxKind::Reclaim) Mod_Function::ApplyReclaimQuantityRules(eo::FocusTextBoxIndex);
    if (kind == BoxKind::Rose) Mod_Function::ApplyRoseQuantityRules();
}

// Whether the box's value is below the ceiling of its kind.
bool BoxBelowCeiling(BoxKind kind, double value) {
    switch (kind) {
    case BoxKind::Shop: return value < 999;
    case BoxKind::Rose: return value < Mod_Events::RosePetals;
    case BoxKind::Reclaim: {
        // A position without goods counts as owning none.
        const auto goods = Mod_Function::QuantityLists().ReclaimGoodsAt(eo::FocusTextBoxIndex);
        return value <= (goods ? goods->own : 0);
    }
    default: return true;
    }
}

}  // namespace

void Form_KeyDown(int16_t keyCode, int16_t shift) {
    if (KeysHaveFocusedBox()) {
        const BoxKind kind = FocusedBoxKind();
        bool dropped = false;
        platform::sys::Trap("Form_KeyDown", "frmMain", [&] {
            if (shift == kCtrl && keyCode == kKeyV && kind != BoxKind::Other)
                dropped = !Mod_Function::JudgeInput(platform::window::GetClipboardText(), 1);
            if (!dropped) KeysFocusedBox().KeyDownChange(keyCode, shift);
        });
        if (dropped) return;
        ApplyBoxRules(kind);
    }
    if (keyCode == kKeyF4 && shift == kAlt && !Mod_Game::ShuttingDown && !Mod_Room::RoomExiting)
        Mod_Function::ShowExitQuery(u"ExitRoom");
}

void Form_KeyPress(int16_t keyAscii) {
    if (!KeysHaveFocusedBox() || keyAscii == 0) return;
    const BoxKind kind = FocusedBoxKind();
    bool dropped = false;
    platform::sys::Trap("Form_KeyPress", "frmMain", [&] {
        if (kind != BoxKind::Other) {
            toolkit::UI_clsTextBox& box = KeysFocusedBox();
            const double value = Mod_Function::QuantityValue(box.text());
            dropped = !Mod_Function::QuantityKeyAllowed(static_cast<char16_t>(keyAscii), box.SelLength(),
                                                        BoxBelowCeiling(kind, value));
        }
        if (!dropped) KeysFocusedBox().KeyPressChange(keyAscii);
    });
    if (!dropped) ApplyBoxRules(kind);
}

void Form_KeyUp(int16_t keyCode, int16_t shift) {
    if (keyCode == kKeyEsc && shift == 0) Mod_Function::EscEvent();
}

}  // namespace frmMain
