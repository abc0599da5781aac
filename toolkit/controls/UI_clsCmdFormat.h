// The message panel: a scrolling rich-text panel showing a text in the block markup
// (UI_CmdMarkup.h). The laid-out text is pre-rendered into page textures of about 1024 rows;
// a frame draws the visible slices, the pictures and the live caption boxes (some of which
// count down in seconds) and the panel's own vertical scroll bar. MouseIn answers a hit text:
//   "1" NUL link key                                  a click on a link,
//   "2" NUL key NUL left NUL top NUL right NUL bottom a click on a picture,
//   "0" NUL hover text NUL left ...                   the mouse over a picture,
// and an empty text otherwise. Positions and sums are 32-bit throughout.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/UI_CmdMarkup.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_Types.h"

namespace toolkit {

// One live caption box of the panel.
struct CmdCaption {
    int16_t FontSize = 0;
    uint32_t Color = 0;
    std::u16string FontName;
    std::u16string LinkKey;
    uint8_t Style = 0;
    int16_t CaptionType = 0;
    TextureRef Texture;
    int32_t BoxLeft = 0, BoxTop = 0, BoxWidth = 0, BoxHeight = 0;
    int32_t DrawLeft = 0, DrawTop = 0;
    int32_t TextureWidth = 0, TextureHeight = 0;
    std::u16string CaptionText;
    int16_t RowHeight = 0;
};

// One pre-rendered slice of the laid-out text (its text runs only).
struct CmdPage {
    TextureRef Texture;
    int32_t Width = 0;
    int32_t Height = 0;
};

// One picture of the panel's picture list.
struct CmdSprite {
    float Width = 0, Height = 0;
    TextureRef Texture;
    std::u16string PictureName;
};

class UI_clsCmdFormat {
public:
    static constexpr int32_t kPageLimit = 1024;
    static constexpr uint32_t kOutlineColour = 0xFF373737u;

    UI_clsCmdFormat() = default;
    ~UI_clsCmdFormat();
    UI_clsCmdFormat(const UI_clsCmdFormat&) = delete;
    UI_clsCmdFormat& operator=(const UI_clsCmdFormat&) = delete;

    // ---- position and size
    int32_t Top() const { return top_; }
    void SetTop(int32_t v);
    int32_t Left() const { return left_; }
    void SetLeft(int32_t v);
    int32_t width();
    void Setwidth(int32_t w);
    int32_t height() const { return height_; }
    void Setheight(int32_t h);
    int32_t TextWidth() const { return textWidth_; }

    // ---- plain members
    int16_t ScrollStep();
    void SetScrollStep(int16_t v);
    int16_t GapRow() const { return gapRow_; }
    void SetGapRow(int16_t v) { gapRow_ = v; }
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int16_t IsRimFont() const { return isRimFont_; }
    void SetIsRimFont(int16_t v) { isRimFont_ = v; }
    uint8_t HtmlChange() const { return htmlChange_; }
    void SetHtmlChange(int32_t v) { htmlChange_ = static_cast<uint8_t>(v & 0xFF); }
    int16_t ScrollGap() const { return scrollGap_; }
    // Steps below 1 pixel are refused (the scroll range would be undefined).
    void SetScrollGap(int16_t v) {
        if (v >= 1) scrollGap_ = v;
    }
    const std::u16string& MessTitle() const { return messTitle_; }
    void SetMessTitle(std::u16string_view v) { messTitle_ = v; }
    const std::u16string& MessID() const { return messID_; }
    void SetMessID(std::u16string_view v) { messID_ = v; }
    uint8_t ShowScroll() const { return showScroll_; }
    void SetShowScroll(int32_t v) { showScroll_ = static_cast<uint8_t>(v & 0xFF); }
    const std::u16string& Cmd_String() const { return cmdString_; }
    int16_t MessageNum() const { return messageNum_; }
    int16_t GetCurMessID() const { return curMessID_; }
    int32_t GetTextHeight() const;
    std::u16string ScrollBarName();
    std::u16string SkinName();
    const std::u16string& SelectedPicture() const { return selectedKey_; }

    // ---- creation and release
    void Create(const std::string& upFile, const std::string& downFile, const std::string& thumbFile,
                const std::string& slotFile);
    void CreateEx(FIBITMAP* up, FIBITMAP* down, FIBITMAP* thumb, FIBITMAP* slot);
    void CreateFromSkin(std::u16string_view skinName, std::u16string_view upName, std::u16string_view downName,
                        std::u16string_view thumbName, std::u16string_view slotName);
    void Delete();

    // ---- content
    void CmdFormat(std::u16string_view text);
    std::u16string Explain(std::u16string_view text) const { return ExplainCmdMarkup(text); }
    std::u16string ComputeF_Rect();
    void SelectPicture(std::u16string_view key) { selectedKey_ = key; }
    void LoadSprite(TextureRef texture, int16_t width, int16_t height, std::u16string_view name, int16_t mode);
    void SetCaption(int16_t index, std::u16string_view text);
    std::u16string GetCaption(int16_t index) const;

    // ---- message lookup
    std::u16string SearchMess(const std::string& path, std::u16string_view id);
    void ShowMess(std::u16string_view text, std::u16string_view id);
    bool ShowMessEx(std::u16string_view text, std::u16string_view id);

    // ---- frame
    void Render();
    std::u16string MouseIn(float x, float y, int16_t clicked, int16_t mouseDown);
    std::u16string check_Area(float x, float y, int16_t clicked);

    // ---- for tests and tools
    const std::vector<CmdRun>& Runs() const { return runs_; }
    const std::vector<CmdCaption>& Captions() const { return captions_; }
    const std::vector<CmdPage>& Pages() const { return pages_; }
    int32_t ContentBottom() const { return contentBottom_; }
    UI_clsScrollBar& Bar();
    // The scroll offset in pixels.
    int32_t ScrollOffset();

private:
    void MeasureRuns();
    void RefreshPages();
    void BuildPages();
    void UpdateCaption(int32_t index);
    void RenderCaption(CmdCaption& c, std::u16string_view shown, bool rim);
    void ReleaseTextures(bool pictures);
    void AfterCreate();
    void DrawClipped(platform::gfx::ITexture* texture, int32_t x, int32_t top, int32_t height, int32_t width);

    std::unique_ptr<UI_clsScrollBar> bar_;
    std::vector<CmdCaption> captions_ = std::vector<CmdCaption>(1);
    int16_t scrollGap_ = 16;
    std::vector<CmdPage> pages_ = std::vector<CmdPage>(1);
    uint8_t htmlChange_ = 0;
    std::u16string lastText_;
    std::vector<CmdRun> runs_ = std::vector<CmdRun>(1);
    std::vector<CmdRun> builtRuns_;
    int32_t left_ = 0, top_ = 0;
    int32_t textWidth_ = 200;
    int32_t height_ = 200;
    int16_t gapRow_ = 0;
    int16_t zorder_ = 0;
    int16_t visible_ = kFalse;
    uint8_t showScroll_ = 1;
    int16_t isRimFont_ = kFalse;
    std::u16string cmdString_, messTitle_;
    uint8_t sizeChanged_ = 0;
    int32_t contentBottom_ = 0;
    std::u16string messID_;
    std::vector<CmdSprite> sprites_ = std::vector<CmdSprite>(1);
    float frameWidth_ = 0, frameHeight_ = 0;
    TextureRef frame_;
    std::u16string selectedKey_;
    uint32_t countdownClock_ = 0;
    int16_t messageNum_ = 0;
    int16_t curMessID_ = 0;
};

}  // namespace toolkit
