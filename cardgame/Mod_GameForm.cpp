/*
 * Turns a control's window and index into a text key, stores it, then calls the matching event
 * handler, so the key is already current while the handler runs.
 */
#include "cardgame/Mod_GameForm.h"

#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Events.h"
#include "platform/text/StringOps.h"

namespace Mod_GameForm {

std::u16string LastClickKey;

// A press is no click: LastClickKey keeps its earlier value.
void FormMouseDown(int16_t form, int32_t x, int32_t y) { Mod_Events::FormMouseDown(form, x, y); }

void ButtonClick(int16_t form, int16_t index) {
    // Window 3, button 2 gives "3_Button2".
    LastClickKey = platform::text::CStr(form) + u"_Button" + platform::text::CStr(index);
    Mod_Events::ButtonClick(form, index);
}

void ListBoxClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_ListBox" + platform::text::CStr(index);
    Mod_Events::ListBoxClick(form, index);
}

void AnimationClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Animation" + platform::text::CStr(index);
    Mod_Events::Animations_Click(form, index);
}

void PictureClick(int16_t form, int16_t index) {
    LastClickKey = platform::text::CStr(form) + u"_Picture" + platform::text::CStr(index);
    // The caller passes no position, so the handler gets the engine's pointer coordinates as they
    // stand now.
    Mod_Events::PictureClick(form, index, Mod_EngineOper::UIMouseX, Mod_EngineOper::UIMouseY);
}

}  // namespace Mod_GameForm
