// A progress bar: a value between 0 and a maximum shown as a two-colour gradient or as a
// picture cropped or squeezed to the filled share (left to right, bottom up, right to left, or
// a circular sweep from the top), with a shaded frame, an outline or a background picture, and a
// centred text (a percentage or a caption) rebuilt lazily on the next draw.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsProgressBar {
public:
    UI_clsProgressBar();
    ~UI_clsProgressBar();
    UI_clsProgressBar(const UI_clsProgressBar&) = delete;
    UI_clsProgressBar& operator=(const UI_clsProgressBar&) = delete;

    void SetTransparency(int32_t t);
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    float Left() const { return left_; }
    void SetLeft(float v);
    float Top() const { return top_; }
    void SetTop(float v);
    float width() const { return width_; }
    void Setwidth(float v);
    float height() const { return height_; }
    void Setheight(float v);
    double Value() const { return value_; }
    void SetValue(double v);
    uint32_t StartColor() const { return startColor_; }
    void SetStartColor(uint32_t v);
    uint32_t EndColor() const { return endColor_; }
    void SetEndColor(uint32_t v);
    int16_t Border() const { return border_; }
    void SetBorder(int16_t v) { border_ = v; }
    int16_t IsUsePicture() const { return isUsePicture_; }
    void SetIsUsePicture(int16_t v) { isUsePicture_ = v; }
    int16_t IsUseBackGruond() const { return isUseBackground_; }
    void SetIsUseBackGruond(int16_t v) { isUseBackground_ = v; }
    int16_t Style() const { return style_; }
    void SetStyle(int16_t v) { style_ = v; }
    uint32_t TextColor() const { return textColor_; }
    void SetTextColor(uint32_t v);
    uint32_t picColor() const { return picColor_; }
    void SetpicColor(uint32_t v);
    int16_t TextType() const { return textType_; }
    void SetTextType(int16_t v);
    const std::u16string& FontName() const { return fontName_; }
    void SetFontName(std::u16string_view v);
    int16_t TextSize() const { return textSize_; }
    void SetTextSize(int16_t v);
    double Max() const { return max_; }
    void SetMax(double v);
    const std::u16string& text() const { return text_; }
    void Settext(std::u16string_view v);
    int16_t IsAlphaBlend() const { return isAlphaBlend_; }
    void SetIsAlphaBlend(int16_t v) { isAlphaBlend_ = v; }
    // Answers the stored colour, then gives the stored one the bar's transparency as alpha.
    uint32_t AlphaColor();
    void SetAlphaColor(uint32_t v) { alphaColor_ = v; }
    const std::u16string& Tag() const { return tag_; }
    void SetTag(std::u16string_view v) {
        if (tag_ != v) tag_ = v;
    }
    const std::u16string& tooltiptext() const { return tooltip_; }
    void Settooltiptext(std::u16string_view v) { tooltip_ = v; }
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }
    const std::u16string& SkinName() const { return skinName_; }
    const std::u16string& ProgressBarName() const { return progressBarName_; }

    void Create();
    void CreateFromSkin(std::u16string_view skinName, std::u16string_view elementName);
    void LoadPicture(const std::string& path, int32_t width, int32_t height, uint32_t colourKey);
    void LoadPictureEx(TextureRef texture, int32_t width, int32_t height, uint32_t colourKey, int32_t sourceX,
                       int32_t sourceY);
    void LoadBackGroundPicture(const std::string& path, int32_t width, int32_t height, uint32_t colourKey);
    void LoadBackGroundPictureEx(TextureRef texture, int32_t width, int32_t height, uint32_t colourKey,
                                 int32_t sourceX, int32_t sourceY);
    void Render();
    int32_t MouseIn(int32_t x, int32_t y, int16_t click, int16_t down, int16_t dclick) const;
    void Delete();

    float FillRatio() const { return fillRatio_; }
    // The text the bar shows (built by the next Render when marked).
    const std::u16string& ShownText() const { return shownText_; }
    int16_t TextDirty() const { return textDirty_; }
    int32_t TextWidth() const { return textWidth_; }
    // The circular sweep of the last Render: a fan from the centre.
    const std::vector<TLVertex>& CircleVertices() const { return circle_; }

    // "0%", "33.33%", "0.5%", "100%": the ratio as a percentage with at most two decimals.
    static std::u16string PercentText(float ratio);

private:
    void BuildText();
    void DrawPictureFill();
    void DrawCircle();

    int16_t visible_ = kFalse;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    double value_ = 0, max_ = 0;
    float fillRatio_ = 0;
    uint32_t startColor_ = 0, endColor_ = 0, textColor_ = 0, picColor_ = 0;
    int16_t transparency_ = 0;
    int16_t border_ = kFalse, isUsePicture_ = kFalse, isUseBackground_ = kFalse;
    int16_t style_ = 0, textType_ = 0;
    std::u16string text_, fontName_;
    int16_t textSize_ = 0;
    std::u16string skinName_, progressBarName_;
    TextureInfo fill_, back_;
    float pictureWidth_ = 0, pictureHeight_ = 0, pictureScaleX_ = 1, pictureScaleY_ = 1;
    TextureRef textTexture_;
    int32_t textWidth_ = 0, textHeight_ = 0;
    std::u16string shownText_;
    int16_t textDirty_ = kFalse;
    std::vector<TLVertex> circle_;
    uint32_t alphaColor_ = 0;
    int16_t isAlphaBlend_ = kFalse, zorder_ = 0;
    std::u16string tag_, tooltip_;
};

}  // namespace toolkit
