// A pop-up text menu: a background (a picture, or half-transparent white without one) and a
// column of rows keyed by their captions. The row under the pointer is highlighted; a click on a
// row hides the menu and hands the row's caption to the host (disabled rows only close it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

// Copying is deleted below, so a menu has to be passed by reference or pointer, and its rows and
// texture references stay with the one object.
class UI_clsMenu {
public:
    // The text rectangle and the row rectangle are kept apart, so a caption can be placed and
    // sized independently of its row's bounds.
    struct MenuRow {
        std::u16string caption;
        int32_t textX = 0, textY = 0, textWidth = 0, textHeight = 0;
        TextureRef texture;
        int32_t rowX = 0, rowY = 0, rowWidth = 0, rowHeight = 0;
        // A row made from these defaults starts enabled; SetEnabledItem takes the same kind of
        // int16_t flag.
        int16_t enabled = kTrue;
    };

    UI_clsMenu();
    ~UI_clsMenu();
    UI_clsMenu(const UI_clsMenu&) = delete;
    UI_clsMenu& operator=(const UI_clsMenu&) = delete;

    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    // Positions and sizes are stored in 32 bits but handed out in 16, so a stored value has to
    // stay within -32768 to 32767 to come back unchanged.
    int16_t Left() const { return static_cast<int16_t>(left_); }
    void SetLeft(int16_t v);
    int16_t Top() const { return static_cast<int16_t>(top_); }
    void SetTop(int16_t v);
    int16_t width() const { return static_cast<int16_t>(width_); }
    void Setwidth(int16_t v);
    int16_t height() const { return static_cast<int16_t>(height_); }
    void Setheight(int16_t v);
    void SetEnabledItem(std::u16string_view strCaption, int16_t bEnabled);
    int16_t GetEnabledItem(std::u16string_view strCaption) const;
    // Differs from CreateEx only in the first argument, a picture path here and a ready texture
    // there; the remaining ten parameters are the same list that Setup takes.
    void Create(const std::string& strBgPath, int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                std::u16string_view strFontName, int16_t iFontSize, uint32_t lngFontColor);
    void CreateEx(TextureRef D3DTexture, int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                  int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                  std::u16string_view strFontName, int16_t iFontSize, uint32_t lngFontColor);
    void AddMenuItem(std::u16string_view strCaption, int16_t iWidth, int16_t iHeight);
    void DeleteMenuItem(std::u16string_view strCaption);
    // The returned text is a copy, so it stays valid after the rows change.
    std::u16string MouseIn(float x, float y, int16_t IsClick, int16_t MouseDown);
    void Render();
    void Delete();

    // Gives a reference to the live vector; adding or deleting rows can invalidate iterators and
    // references taken from it.
    const std::vector<MenuRow>& Rows() const { return rows_; }
    int16_t HoverIndex() const { return hoverIndex_; }
    uint32_t BackColor() const { return backColor_; }

private:
    void Setup(int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight, int16_t iHorizontalMargin,
               int16_t iVerticalMargin, int16_t iVerticalInterval, std::u16string_view strFontName, int16_t iFontSize,
               uint32_t lngFontColor);
    void FillBack();
    void RenderCaption(MenuRow& row, uint32_t colour);
    void LayoutRows();
    MenuRow* Find(std::u16string_view caption);

    // A new menu is hidden until its flag is set.
    int16_t visible_ = kFalse;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int16_t hMargin_ = 0, vMargin_ = 0, vInterval_ = 0;
    std::u16string fontName_;
    int16_t fontSize_ = 0;
    uint32_t fontColor_ = 0;
    uint32_t backColor_ = 0;
    TextureRef backTexture_;
    TLVertex backQuad_[4] = {};
    TLVertex highlightQuad_[4] = {};
    // The list starts with one blank row, so a new menu reports a size of 1, not 0, and code that
    // walks Rows() has to allow for that entry.
    std::vector<MenuRow> rows_ = std::vector<MenuRow>(1);
    int16_t hoverIndex_ = 0;
};

}  // namespace toolkit
