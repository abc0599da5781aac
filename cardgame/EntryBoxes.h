// The keyboard rules of the numeric entry boxes of five windows: the bet box of the main button
// bar (blocked while the bet confirmation shows), the carried-coins box, the top-up and
// cash-out box and the cigarette shop's box. Digits and Backspace only, each box capped by its
// limit, pastes checked before they reach the box, and the shop's count kept affordable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace EntryBoxes {

// The windows as the key rules see them: text box 1 of a window, its labels, the clipboard.
class Host {
public:
    virtual ~Host() = default;
    virtual bool Visible(int16_t form) = 0;
    virtual std::u16string BoxText(int16_t form) = 0;
    virtual void SetBoxText(int16_t form, std::u16string_view text) = 0;
    virtual bool BoxSelected(int16_t form) = 0;
    virtual std::u16string Label(int16_t form, int32_t index) = 0;
    virtual void SetLabel(int16_t form, int32_t index, std::u16string_view text) = 0;
    virtual void BoxKeyDown(int16_t form, int16_t box, int16_t keyCode, int16_t shift) = 0;
    virtual void BoxKeyPress(int16_t form, int16_t box, int16_t keyAscii) = 0;
    virtual std::u16string Clipboard() = 0;
};

// The windows of the forms table and the system clipboard.
Host& FormsHost();

// A key going down with the focus on a text box (the box gets it unless a rule drops it).
void KeyDown(Host& host, int16_t keyCode, int16_t shift);
// A typed character with the focus on a text box.
void KeyPress(Host& host, int16_t keyAscii);
// The shop's rule on its box: "0" empties it, more than the gold pays becomes the affordable
// count, more than 999 becomes 999; label 2 shows the count times the price and "金".
void ApplySmokeShopRule(Host& host);

}  // namespace EntryBoxes
