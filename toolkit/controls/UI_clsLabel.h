// A caption in the inline markup (UI_TagMarkup.h), cut into runs that are rendered once into
// textures whenever a layout property changes, and drawn every frame without engine calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/UI_TagMarkup.h"
#include "toolkit/core/UI_Types.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit {

// One stretch of text or one picture, as Layout placed it. Picture runs hold no texture; Render
// finds their image in ResTable through the key.
struct UI_LabelRun {
    int32_t x = 0, y = 0;           // relative to Left, Top
    int32_t width = 0, height = 0;  // rendered size
    int32_t first = 0, last = 0;    // 1-based positions in the cleaned caption
    uint32_t colour = 0;
    std::u16string text, fontName;
    int16_t size = 0;
    int32_t pictureKey = 0;  // above 0: a picture run of ResTable
    int16_t link = 0;
    TextureRef texture;
    // Counts from 0; CentreLine gathers the runs of a line by it.
    int16_t lineNumber = 0;
    // Index 0 is a filler, so character i of text has entry i + 1. Empty for pictures and for an
    // untagged caption in run 0.
    std::vector<CharMetric> metrics;
};

// Run positions are relative to the label, so moving it needs no new layout.
class UI_clsLabel {
public:
    UI_clsLabel();
    ~UI_clsLabel();
    // A copy would hold the same textures and subtract their bytes from the count a second time in
    // its destructor.
    UI_clsLabel(const UI_clsLabel&) = delete;
    UI_clsLabel& operator=(const UI_clsLabel&) = delete;

    // Wraps into 0 to 255, for negative values too: -1 gives 255 and 300 gives 44. Render applies
    // it, so no layout is needed.
    void SetTransparency(int32_t trans) { alpha_ = static_cast<int16_t>(((trans % 256) + 256) % 256); }
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int16_t IsRimFont() const { return isRimFont_; }
    // Stored without a layout, so existing textures keep their look until another change runs
    // Layout. The point font flag and the row space wait in the same way.
    void SetIsRimFont(int16_t v) { isRimFont_ = v; }
    int16_t IsPointFont() const { return isPointFont_; }
    void SetIsPointFont(int16_t v) { isPointFont_ = v; }
    float Left() const { return left_; }
    void SetLeft(float v) { left_ = v; }
    float Top() const { return top_; }
    void SetTop(float v) { top_ = v; }
    float width() const { return width_; }
    void Setwidth(float v);
    int32_t LockWidth() const { return lockWidth_; }
    void SetLockWidth(float v);
    float height() const { return height_; }
    // Changes the area MouseIn tests; the next Layout replaces it with the height of the text.
    void Setheight(float v) { height_ = v < 1 ? 1 : v; }
    int16_t iLineNum() const { return iLineNum_; }
    const std::u16string& caption() const { return caption_; }
    void Setcaption(std::u16string_view v);
    int16_t Style() const { return style_; }
    void SetStyle(int16_t v);
    uint32_t color() const { return color_; }
    void Setcolor(uint32_t v);
    uint32_t RimColor() const { return rimColor_; }
    void SetRimColor(uint32_t v) { rimColor_ = v; }
    int32_t RowSpace() const { return rowSpace_; }
    void SetRowSpace(int32_t v) { rowSpace_ = v; }
    int16_t fontSize() const { return fontSize_; }
    void SetfontSize(int16_t v);
    const std::u16string& FontName() const { return fontName_; }
    void SetFontName(std::u16string_view v);
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }
    const std::u16string& tooltiptext() const { return tooltip_; }
    void Settooltiptext(std::u16string_view v) { tooltip_ = v; }

    void Create();
    void Render();
    int16_t MouseIn(float x, float y, int16_t IsClick, int16_t MouseDown, int16_t Dclick) const;
    void Delete();

    // The runs (index 0 always exists) and the picture list (key, x, y from index 1).
    const std::vector<UI_LabelRun>& Runs() const { return runs_; }
    // Holds 1 + 3n entries for n pictures. Layout refills this list and the runs, so references to
    // elements do not survive a change of caption or font.
    const std::vector<int32_t>& Pictures() const { return pictures_; }

private:
    void Layout();
    void LayoutText(std::u16string_view text, int32_t firstPosition);
    void AddTextRun(std::u16string text, std::vector<CharMetric> metrics, int32_t first);
    void AddPicture(std::u16string_view argument);
    void LineBreak();
    void CentreLine(int16_t line);
    int32_t LineHeight(std::u16string_view face, int16_t size) const;
    void ReleaseRuns();

    std::vector<UI_LabelRun> runs_ = std::vector<UI_LabelRun>(1);
    int16_t visible_ = kTrue;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 10;
    int16_t style_ = 0;
    std::u16string caption_;
    int16_t fontSize_ = 10;
    std::u16string fontName_ = u"\u5b8b\u4f53";
    uint32_t color_ = 0xFFFFFFFFu;
    // 0 means no lock.
    int32_t lockWidth_ = 0;
    int32_t rowSpace_ = 3;
    int16_t isRimFont_ = kFalse, isPointFont_ = kFalse;
    uint32_t rimColor_ = 0;
    std::u16string tooltip_;
    int16_t zorder_ = 0;
    std::vector<int32_t> pictures_ = std::vector<int32_t>(1);
    // Style of the text being placed; Layout switches it for a block and then restores the label's
    // own.
    markup::Style current_;
    // Number of the last line, counted from 0, so three lines give 2.
    int16_t iLineNum_ = 0;
    int16_t alpha_ = 255;
    int32_t x_ = 0, y_ = 0;  // drawing position during layout
};

}  // namespace toolkit
