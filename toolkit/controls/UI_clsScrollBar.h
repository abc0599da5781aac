// The toolkit's scroll bar: an up (left) button, a down (right) button, a thumb and a slot,
// holding a position Value from 0 to Max. The owner draws it and then feeds it the frame's
// pointer state; held end buttons repeat in frames (at once, then every second frame from the
// eleventh), the thumb drags, a slot click jumps the thumb, and a vertical bar can take the
// mouse wheel. Style 0 is vertical, any other value horizontal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <FreeImage.h>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

// Two sets of parallel arrays describe the four pieces: pieces_ holds the pictures and bindings_
// the state each one shows, both indexed by PieceIndex. The owner talks to the bar through Value
// and Max, while the thumb's own place is kept apart in float, so the two have to be brought back
// into step after either one changes.
class UI_clsScrollBar {
public:
    // These numbers index pieces_ and bindings_, which hold four entries each, so a new piece
    // needs both arrays enlarged.
    enum PieceIndex { kUp = 0, kDown = 1, kThumb = 2, kSlot = 3 };
    enum PieceState : int16_t { kNormal = 0, kHover = 1, kPressed = 2, kDimmed = 3 };

    UI_clsScrollBar();
    ~UI_clsScrollBar();
    // With copying deleted, an owner keeps the bar in place or by pointer; the text box holds it
    // in a unique_ptr.
    UI_clsScrollBar(const UI_clsScrollBar&) = delete;
    UI_clsScrollBar& operator=(const UI_clsScrollBar&) = delete;

    void SetTransparency(int32_t t);
    int16_t Transparency() const { return transparency_; }
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    // The position is stored in float but read and set here in whole pixels.
    int32_t Left() const;
    void SetLeft(int32_t v);
    int32_t Top() const;
    void SetTop(int32_t v);
    int32_t width() const { return width_; }
    void Setwidth(int32_t v);
    int32_t height() const { return height_; }
    void Setheight(int32_t v);
    int16_t Value();
    void SetValue(int16_t v);
    int16_t ChangePerClick() const { return changePerClick_; }
    void SetChangePerClick(int16_t v) { changePerClick_ = v; }
    int16_t Max() const { return max_; }
    void SetMax(int16_t v);
    int16_t Style() const { return style_; }
    // The argument is dropped, so style_ and with it Vertical() stay as they were; a style is
    // passed to Create, CreateEx or CreateFromSkin instead.
    void SetStyle(int16_t) {}
    int16_t WheelValue() const { return wheelValue_; }
    void SetWheelValue(int16_t v);
    int16_t MouseWheel() const { return mouseWheel_; }
    void SetMouseWheel(int16_t v) { mouseWheel_ = v; }
    const std::u16string& SkinName() const { return skinName_; }
    const std::u16string& ScrollBarName() const { return scrollBarName_; }
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }
    uint32_t AlphaColor() const { return alphaColor_; }
    void SetAlphaColor(uint32_t v) { alphaColor_ = v; }
    int16_t IsAlphaBlend() const { return isAlphaBlend_; }
    void SetIsAlphaBlend(int16_t v) { isAlphaBlend_ = v; }

    void Create(const std::string& upFile, const std::string& downFile, const std::string& thumbFile,
                const std::string& slotFile, int16_t style, int16_t alphaBlend);
    void CreateEx(FIBITMAP* up, FIBITMAP* down, FIBITMAP* thumb, FIBITMAP* slot, int16_t style);
    void CreateFromSkin(std::u16string_view skinName, std::u16string_view upName, std::u16string_view downName,
                        std::u16string_view thumbName, std::u16string_view slotName, int16_t style);
    void Render();
    // Call it once a frame, after Render. The repeat of a held button is counted in frames, not in
    // time, so its speed follows the frame rate: at 60 frames a second the eleventh frame comes
    // after about a sixth of a second, and from there the bar makes 30 steps a second.
    void MouseIn(int32_t x, int32_t y, int16_t click, int16_t down);
    void Delete();

    float ThumbPos() const { return thumbPos_; }
    float ThumbTravel() const { return thumbTravel_; }
    int16_t Dragging() const { return dragging_; }
    // piece must be a PieceIndex, 0 to 3: neither this accessor nor Piece checks the range before
    // indexing.
    int16_t PieceStateOf(int piece) const { return bindings_[static_cast<size_t>(piece)].state; }
    const TextureInfo& Piece(int piece) const { return pieces_[static_cast<size_t>(piece)]; }

private:
    struct Binding {
        int16_t element = 0;
        int16_t state = kNormal;
    };
    void Reset(int16_t style);
    bool Vertical() const { return style_ == 0; }
    float Start() const;
    float End() const;
    void PlaceThumb();
    void ClampThumb();
    int16_t ValueFromThumb() const;
    void GoTo(int piece, int16_t state);
    void StepThumb(float delta, int32_t valueDelta);
    void EndClamp(bool setsValue);
    void MouseInVertical(int32_t x, int32_t y, int16_t click, int16_t down);
    void MouseInHorizontal(int32_t x, int32_t y, int16_t click, int16_t down);
    bool EndButton(int piece, bool hit, int16_t down, bool up);

    int16_t visible_ = kFalse;
    float left_ = 0, top_ = 0;
    int32_t width_ = 0, height_ = 0;
    int16_t style_ = 0;
    int16_t max_ = 0, value_ = 0;
    int16_t changePerClick_ = 0, wheelValue_ = 0;
    int16_t mouseWheel_ = kFalse;
    std::u16string skinName_, scrollBarName_;
    int16_t zorder_ = 0, isAlphaBlend_ = kFalse;
    uint32_t alphaColor_ = 0;
    int16_t transparency_ = 0;
    std::array<TextureInfo, 4> pieces_;
    std::array<Binding, 4> bindings_;
    int16_t skinIndex_ = 0;
    // Float, unlike the int16_t value_, so the thumb can stand on a fraction of a pixel; StepThumb
    // likewise takes its thumb delta in float and its value delta in whole units.
    float thumbTravel_ = 0, thumbPos_ = 0;
    int16_t dragging_ = kFalse;
    int32_t grabOffset_ = 0;
    float repeatCount_ = 0;
    int16_t repeatWait_ = kFalse;
};

}  // namespace toolkit
