// The toolkit's drop-down chooser: a frame picture with a caption on its left and a down button
// on its right; a click on the closed part opens a list box below it, a click on a row takes
// that row's text and closes the list, and a press anywhere outside the control closes it.
// A combo box not made from a skin draws a thin light-blue border around its open list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <FreeImage.h>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

// Forward declarations are enough because the class holds its parts through unique_ptr. Code that
// creates or destroys a part needs the full type, so it belongs in a source file that includes the
// part's header.
class UI_clsListBox;
class UI_clsLabel;
class UI_clsButton;

constexpr uint32_t kComboBorderColour = 0xFFB8D5F9u;  // ARGB(255, 184, 213, 249)

class UI_clsComboBox {
public:
    // Neither the constructor nor the destructor can be defaulted in this header: both may have to
    // destroy the unique_ptr parts, and the part types are incomplete here.
    UI_clsComboBox();
    ~UI_clsComboBox();
    // Copying is barred because each part has a single owner.
    UI_clsComboBox(const UI_clsComboBox&) = delete;
    UI_clsComboBox& operator=(const UI_clsComboBox&) = delete;

    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    float Left() const { return left_; }
    void SetLeft(float v);
    float Top() const { return top_; }
    void SetTop(float v);
    float width() const { return width_; }
    // Stores the value and nothing else; no part is moved or resized by the call itself.
    void Setwidth(float v) { width_ = v; }
    float height() const { return height_; }
    // Sets both heights, so a height given here also becomes what ClosedHeight() reports:
    // Setheight(24) leaves height() and ClosedHeight() at 24.
    void Setheight(float v) { height_ = closedHeight_ = v; }
    int16_t fontSize();
    void SetfontSize(int16_t v);
    uint32_t fontcolor();
    void Setfontcolor(uint32_t v);
    float ListHeight();
    void SetListHeight(float v);
    float ListFontSize();
    void SetListFontSize(float v);
    float OriginalWidth() const { return originalWidth_; }
    void SetOriginalWidth(float v);
    float OriginalHeight() const { return originalHeight_; }
    void SetOriginalHeight(float v);
    // Returns a reference to the member, so later changes to the text show through it; copy the
    // string to keep the old value.
    const std::u16string& text() const { return text_; }
    void Settext(std::u16string_view v);
    uint32_t TextColor() const { return textColor_; }
    void SetTextColor(uint32_t v);
    int16_t ListCount();
    // Accepts a count and drops it, so the call changes neither the rows nor what ListCount()
    // answers.
    void SetListCount(int16_t) {}
    int16_t listindex();
    std::u16string ListIndexKey();
    void Setlistindex(int16_t v);
    const std::u16string& FontName() const { return fontName_; }
    void SetFontName(std::u16string_view v);
    const std::u16string& SkinName() const { return skinName_; }
    const std::u16string& ComboBoxName() const { return comboBoxName_; }
    std::u16string DownButtonName();
    std::u16string ScrollBarName();
    std::u16string ListBoxBGName();
    const std::u16string& Tag() const { return tag_; }
    // Copies the characters, so the buffer behind the view need not outlive the call.
    void SetTag(std::u16string_view v) { tag_ = v; }
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }

    void Create(const std::string& frameTexture, const std::string& adownTexture, const std::string& TexScrollTop,
                const std::string& TexScrollBot, const std::string& TexScrollMid, const std::string& TexScrollSlot);
    void CreateEx(TextureRef frameTexture, TextureRef adownTexture, FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot,
                  FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot);
    void CreateFromSkin(std::u16string_view SkinName, std::u16string_view ComboBoxName,
                        std::u16string_view DownButtonName, std::u16string_view SB_ButtonUpName,
                        std::u16string_view SB_ButtonDownName, std::u16string_view SB_ButtonRollName,
                        std::u16string_view SB_ButtonSlotName, std::u16string_view ListBoxBGName, int32_t width);
    void SetWidthHeight(int32_t ComboBoxWidth, int32_t ComboBoxHeight, int32_t buttonWidth, int32_t ButtonHeight);
    void AddItem(std::u16string_view itemText, std::u16string_view key);
    void Clear();
    std::u16string list(int16_t index);
    void RemoveItem(int16_t index);
    int32_t MouseIn(int32_t x, int32_t y, int16_t MouseDown, int16_t IsClick);
    void Render();
    void Delete();

    // The parts, made on first use.
    UI_clsListBox& InnerList();
    UI_clsLabel& CaptionLabel();
    UI_clsButton& DownButton();
    bool IsOpen();
    int16_t IsHover() const { return isHover_; }
    float ClosedHeight() const { return closedHeight_; }
    float FrameScaleX() const { return frameScaleX_; }
    float FrameScaleY() const { return frameScaleY_; }
    const TextureInfo& FrameImage() const { return frameImage_; }
    const TextureInfo& HoverFrameImage() const { return hoverFrameImage_; }
    // Border quads: 0 left, 1 top, 2 right, 3 bottom.
    const TextureInfo& ListBorder(int i) const { return listBorder_[static_cast<size_t>(i)]; }

private:
    void Defaults();
    void ArrangeParts();
    void BuildListBorder();
    void Close();

    // Starts as kFalse, so a new combo box reports itself hidden until a later call changes this.
    int16_t visible_ = kFalse;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0, closedHeight_ = 0;
    std::u16string text_, fontName_;
    uint32_t textColor_ = 0;
    int16_t lastListIndex_ = 0;
    float originalWidth_ = 0, originalHeight_ = 0;
    float frameScaleX_ = 0, frameScaleY_ = 0;
    std::u16string tag_, skinName_, comboBoxName_;
    int16_t zorder_ = 0;
    // Null until first use, so go through InnerList(), CaptionLabel() and DownButton() rather than
    // dereference the pointers. The combo box owns the parts and they die with it, so references
    // from those accessors must not be kept longer.
    std::unique_ptr<UI_clsListBox> list_;
    std::unique_ptr<UI_clsLabel> caption_;
    TextureInfo frameImage_, hoverFrameImage_;
    std::unique_ptr<UI_clsButton> button_;
    // The accessor ListBorder casts its int to size_t without a range check, so the index must be
    // 0 to 3; a -1 would turn into a huge offset.
    std::array<TextureInfo, 4> listBorder_;
    int16_t isHover_ = kFalse;
};

}  // namespace toolkit
