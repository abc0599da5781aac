// The toolkit's tip window: a box (fill and 2-px frame, or a tiled background bitmap) drawn on
// top of everything, holding a text in the tip's reading of the inline markup:
//   <n> line end, <t:NN> pen to x (two digits at least), <c:a,r,g,b>…</c>, <f:name>…</f>,
//   <s:n>…</s>, <img:id,type,x,y> a tip resource, and inside a block <l:w>…</l> a label block
// shown by the tip's inner label. Tags are case-sensitive; CR and LF are dropped. The tip never
// places itself. In texture mode (Text2Texture, ShowTipTexture) it shows one composed texture
// that an item control keeps per item.
#pragma once

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/core/UI_Bitmap.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsFont;
class UI_clsLabel;
class UI_clsButton;
class UI_clsGetImg;

struct UI_TipRun {
    int32_t X = 0, Y = 0;
    int32_t StartPos = 0, EndPos = 0;
    uint32_t Color = 0;
    std::u16string Text;
    std::u16string FontName;
    int16_t FontSize = 0;
    int32_t TipResIndex = 0;
    int16_t IsLabel = 0;
    int32_t Height = 0, Width = 0;
    FIBITMAP* Bitmap = nullptr;
    int32_t BaselineOffset = 0;
};

class UI_clsToolTip {
public:
    UI_clsToolTip();
    ~UI_clsToolTip();
    UI_clsToolTip(const UI_clsToolTip&) = delete;
    UI_clsToolTip& operator=(const UI_clsToolTip&) = delete;

    void SetTransparency(int32_t trans);
    int16_t Transparency() const { return transparency_; }
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int16_t IsRimFont() const { return isRimFont_; }
    void SetIsRimFont(int16_t v) { isRimFont_ = v; }
    int16_t IsPointFont() const { return isPointFont_; }
    void SetIsPointFont(int16_t v) { isPointFont_ = v; }
    float Left() const { return left_; }
    void SetLeft(float v);
    float Top() const { return top_; }
    void SetTop(float v);
    int32_t LabelLeft() const { return labelLeft_; }
    void SetLabelLeft(int32_t v) { labelLeft_ = v; }
    int32_t LabelTop() const { return labelTop_; }
    void SetLabelTop(int32_t v) { labelTop_ = v; }
    int32_t RowSpace() const { return rowSpace_; }
    void SetRowSpace(int32_t v) { rowSpace_ = v; }
    float width() const { return static_cast<float>(width_); }
    void Setwidth(float v);
    float height() const { return static_cast<float>(height_); }
    void Setheight(float v);
    uint32_t fontcolor() const { return fontColor_; }
    void Setfontcolor(uint32_t v) { fontColor_ = v; }
    uint32_t RimColor() const { return rimColor_; }
    void SetRimColor(uint32_t v) { rimColor_ = v; }
    const std::u16string& FontName() const { return fontName_; }
    void SetFontName(std::u16string_view v);
    int16_t fontSize() const { return fontSize_; }
    void SetfontSize(int16_t v);
    int16_t UseFrame() const { return useFrame_; }
    void SetUseFrame(int16_t v) { useFrame_ = v; }
    uint32_t FrameColor() const { return frameColor_; }
    void SetFrameColor(uint32_t v);
    uint32_t FillColor() const { return fillColor_; }
    void SetFillColor(uint32_t v);
    const std::u16string& LastText() const { return lastText_; }
    void SetLastText(std::u16string_view v) { lastText_ = v; }
    const std::u16string& text() const { return text_; }
    void Settext(std::u16string_view v);
    std::u16string ActiveText();
    void SetActiveText(std::u16string_view v);
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }
    FIBITMAP* GetBGdib() const { return bgDib_; }

    void Create(TextureRef CloseButton, int32_t BtnWidth, int32_t BtnHeight, FIBITMAP* gbdib);
    void CreateFromSkin(std::u16string_view SkinName, std::u16string_view TooltipsName);
    void Render();
    void SetLabelCaption(std::u16string_view caption, uint32_t color);
    void LoadActFile(const std::string& filePath);
    void LoadTipRes(TextureRef Texture, int32_t ResId, int32_t ResType, int32_t width, int32_t height,
                    int32_t SpriteWidth, int32_t SpriteHeight, int32_t FrameNum, int32_t speed);
    TextureRef Text2Texture(std::u16string& TipText, int32_t* width, int32_t* height, std::vector<int32_t>& ResData);
    void ShowTipTexture(TextureRef tipTexture, int32_t width, int32_t height, const std::vector<int32_t>& ResData);
    int16_t MouseIn(int32_t x, int32_t y, int16_t& IsClick, int16_t& MouseDown, int16_t& Dclick);
    void Delete();

    // ---- for tests and tools
    const std::vector<UI_TipRun>& Runs() const { return runs_; }
    const std::vector<int32_t>& TipAnims() const { return tipAnims_; }
    int16_t LineCount() const { return lineCount_; }
    int16_t TextureMode() const { return textureMode_; }
    const TLVertex* BoxQuad(int i) const { return boxQuads_[static_cast<size_t>(i)].Quad; }
    UI_clsLabel& Label();
    // The position of the character whose width passes `room` (1-based, from `start`), or 0 with
    // the summed width in `rest` when the text ends first; c is the width of a double-byte character.
    static int32_t FindBreak(int32_t start, std::u16string_view text, int32_t c, int32_t room, int32_t* rest);

private:
    void BuildBackground(bool rebuild);
    void RebuildBackgroundTexture(int32_t w, int32_t h);
    void LayoutText(std::u16string& text);
    void BuildTextTextures(bool update);
    void ParseTagBlock(std::u16string_view block, int32_t p, int32_t& x, int32_t& y);
    void FlushPlainText(std::u16string_view parsed, int32_t i, int32_t& x, int32_t& y);
    void PlaceRun(int32_t& x, int32_t& y);
    void RenderRun(size_t index);
    void EndLine(int32_t& x, int32_t& y);
    void FreeRunBitmaps();
    int32_t LineStart() const { return bgDib_ ? 8 : 4; }
    UI_clsFont& TextFont();
    UI_TipRun NewRun(int32_t x, int32_t y) const;
    // Width and height of a text in a font (no rim), as the font measures it.
    void MeasureText(std::u16string_view text, std::u16string_view font, int16_t size, int32_t* w, int32_t* h);
    struct RunMeasure {
        int32_t Width = 0, Height = 0, Baseline = 0;
    };
    // The kept measure under `key`, or null; measures older than the last layout are dropped.
    const RunMeasure* FindMeasure(const std::u16string& key);
    void KeepMeasure(std::u16string key, const RunMeasure& m);
    void AgeMeasures();

    int16_t visible_ = kTrue;
    float left_ = 1, top_ = 1;
    int32_t width_ = 40, height_ = 20;
    uint32_t fontColor_ = 0xFFFFFFFFu;
    std::u16string fontName_ = u"宋体";
    int16_t fontSize_ = 9;
    int16_t useFrame_ = kTrue;
    uint32_t frameColor_ = 0xFF9B9B00u;
    uint32_t fillColor_ = 0xB4000000u;
    int32_t labelLeft_ = 0, labelTop_ = 0;
    std::u16string text_;
    int32_t rowSpace_ = 2;
    int16_t isRimFont_ = kTrue, isPointFont_ = kTrue;
    uint32_t rimColor_ = 1;
    int16_t zorder_ = 0;
    std::u16string lastText_;

    std::vector<UI_TipRun> runs_ = std::vector<UI_TipRun>(1);
    std::vector<std::u16string> runKeys_ = std::vector<std::u16string>(1);
    std::unique_ptr<UI_clsFont> textFont_;
    std::unique_ptr<UI_clsLabel> tipLabel_;
    std::unique_ptr<UI_clsButton> closeBtn_;
    int16_t hasCloseButton_ = kFalse;
    std::unique_ptr<UI_clsGetImg> imagePack_;
    int16_t refLineHeight_ = 0;
    int32_t curLineHeight_ = 0;
    uint32_t curColor_ = 0;
    std::u16string curFontName_;
    int16_t curFontSize_ = 0;
    int16_t lineCount_ = 0;
    int16_t transparency_ = 255;
    std::array<TextureInfo, 5> boxQuads_;
    FIBITMAP* bgDib_ = nullptr;
    BitmapPtr ownedDib_;  // a background composed from a skin
    TextureRef bgTexture_;
    int32_t bgTextureWidth_ = 0, bgTextureHeight_ = 0;
    int16_t textureMode_ = kFalse;
    TextureRef tipTexture_;
    int32_t tipTextureWidth_ = 0, tipTextureHeight_ = 0;
    std::vector<int32_t> tipAnims_ = std::vector<int32_t>(1);
    int32_t savedWidth_ = 0, savedHeight_ = 0;
    std::u16string savedCaption_;
    // Measures of the last two layouts. The hover handlers lay the same text out again every
    // frame; outside texture mode a run's text is rendered only to be measured, so its measures
    // are kept (for as long as the fonts stay the same) instead of rendering it again.
    std::unordered_map<std::u16string, RunMeasure> measures_, lastMeasures_;
    uint32_t measureGeneration_ = 0;
};

}  // namespace toolkit
