// The texts a window of the forms table draws, each where the toolkit lays it out with its fonts
// and with the room its control gives it: the runs of every shown label with a caption, the
// cells of the rows a shown list has in view (placed as the list's row image places them), and,
// as things a text must keep clear of, the shown buttons with a caption, the shown lists' scroll
// bars and the shown text boxes.
// `Misfits` names every text that leaves its room or its window, every two texts that meet, and
// every list whose cells do not stand on one line; both clients' layout tests check their
// panels with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Mod_Form {
struct FormRecord;
}

namespace qxtest {

// A rectangle in window pixels.
struct TextRect {
    float left = 0, top = 0, width = 0, height = 0;
    float Right() const { return left + width; }
    float Bottom() const { return top + height; }
    // True when the two share pixels, the other taken `gap` pixels wider on either side.
    bool Meets(const TextRect& o, float gap = 0) const;
    bool Holds(const TextRect& o) const;
};
// "x,y wxh".
std::string Describe(const TextRect& r);

struct PlacedText {
    std::string control;  // "Lab5", "Lis2 row 3 column 1", "Btn4", "Lis2 scroll bar", "Tex1"
    std::u16string text;
    TextRect room;        // the label's box, the cell's column in its row, the button's piece
    TextRect ink;         // where the text is drawn: the rendered text's rectangle
    bool obstacle = false;  // a button or text box: kept clear of, not measured
    bool wholeRoom = false; // the room bounds the text vertically too (list cells)
    int16_t list = 0;       // the list of a cell or a scroll bar
    int32_t rise = 0;       // a cell's text top below a full line's top (0 for a full line)
};

// Every text window `window` draws now (hidden controls and empty captions left out).
std::vector<PlacedText> TextsOf(Mod_Form::FormRecord& window);

// The longest nickname the registration allows, as its own hint gives it ("16个字符(8个汉字)"):
// sixteen GBK bytes, eight Chinese characters.
inline constexpr char kLongestNickname[] = "欢乐斗地主的玩家";
// The window's frame: a text keeps this far inside the window's edges.
constexpr float kFrameEdge = 3;
// Texts closer than this on one line run into each other.
constexpr float kTextGap = 4;
// The most a list's cells' text lines may stand apart (digits stand 2 pixels below a line of
// Chinese characters; dashes 9).
constexpr int32_t kLineSlack = 2;

// What is wrong with the texts of panel `panel` lying in `window` (each text whole inside its
// room, horizontally, and inside the window's frame or one of `alsoInside`; no two texts nor a text and
// an obstacle closer than kTextGap on one line; a list's cells on one line): one line per
// fault naming the panel, the controls, the texts and the rectangles.
std::vector<std::string> Misfits(std::string_view panel, const TextRect& window, const std::vector<PlacedText>& texts,
                                 const std::vector<TextRect>& alsoInside = {});

}  // namespace qxtest
