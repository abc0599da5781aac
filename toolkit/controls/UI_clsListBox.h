// The toolkit's multi-column list box: rows of text in columns with an optional icon and check
// box per row, hover and selection bands, and a vertical scroll bar along its right edge. Rows
// are numbered from 1 (record 0 is an always-present empty row). Each row is drawn from one
// prepared image, built lazily about three rows a frame. The owner polls MouseIn and then calls
// Render once a frame; CheckKey moves the selection by arrows or by the pinyin initial of a row.
// Rows move whole: their ticks, texts and images stay together on removal, exchange and sort.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

class UI_clsScrollBar;
class UI_clsFont;

struct UI_ListBoxItem {
    std::vector<uint32_t> ColumnColors;
    std::vector<std::u16string> ColumnTexts;
    int16_t IconId = 0;
    uint32_t IconColor = 0;
    std::u16string Key;
    int16_t CheckValue = 0;
    int16_t BuildDelay = 0;
};

// What MouseIn answers for a click inside the list but outside its rows (the scroll-bar strip).
constexpr int32_t kHitListStrip = kHitOther;

class UI_clsListBox {
public:
    UI_clsListBox();
    ~UI_clsListBox();
    UI_clsListBox(const UI_clsListBox&) = delete;
    UI_clsListBox& operator=(const UI_clsListBox&) = delete;

    // Creators: scroll-bar picture files (up, down, thumb, slot), a background picture file;
    // ready bitmaps and a background texture; or a skin's elements.
    void Create(const std::string& upFile, const std::string& downFile, const std::string& thumbFile,
                const std::string& slotFile, const std::string& backgroundFile, uint32_t alphaColor,
                int16_t checkBoxType);
    void CreateEx(FIBITMAP* up, FIBITMAP* down, FIBITMAP* thumb, FIBITMAP* slot, TextureRef background,
                  uint32_t alphaColor, int16_t checkBoxType);
    void CreateFromSkin(std::u16string_view skinName, std::u16string_view upName, std::u16string_view downName,
                        std::u16string_view thumbName, std::u16string_view slotName, int32_t width, int32_t height,
                        std::u16string_view backGroundName, std::u16string_view checkBoxName,
                        std::u16string_view checkBoxSelectName, int16_t checkBoxType);

    // Properties.
    int16_t Active() const { return active_; }
    void SetActive(int16_t v);
    int16_t Alignment() const { return alignment_; }
    void SetAlignment(int16_t v) { alignment_ = v; }
    int16_t IsShowScrollBar() const { return isShowScrollBar_; }
    void SetIsShowScrollBar(int16_t v) { isShowScrollBar_ = v; }
    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int16_t AlwaysSelect() const { return alwaysSelect_; }
    void SetAlwaysSelect(int16_t v) { alwaysSelect_ = v; }
    int32_t Left() const { return left_; }
    void SetLeft(int32_t v);
    int32_t Top() const { return top_; }
    void SetTop(int32_t v);
    int32_t width() const { return width_; }
    void Setwidth(int32_t v);
    int32_t height() const { return height_; }
    void Setheight(int32_t v);
    int16_t FirstCurCount() const { return firstCurCount_; }
    void SetFirstCurCount(int16_t v);
    int16_t ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int16_t v);
    int16_t Count() const { return static_cast<int16_t>(rowTexts_.size() - 1); }
    int16_t CheckBoxType() const { return checkBoxType_; }
    void SetCheckBoxType(int16_t v) { checkBoxType_ = v; }
    uint32_t MoveColor() const { return moveColor_; }
    void SetMoveColor(uint32_t v) { moveColor_ = v; }
    uint32_t MoveColor1() const { return moveColor1_; }
    void SetMoveColor1(uint32_t v) { moveColor1_ = v; }
    uint32_t SelectColor() const { return selectColor_; }
    void SetSelectColor(uint32_t v) { selectColor_ = v; }
    uint32_t SelectColor1() const { return selectColor1_; }
    void SetSelectColor1(uint32_t v) { selectColor1_ = v; }
    uint32_t fontcolor() const { return fontColor_; }
    void Setfontcolor(uint32_t v) { fontColor_ = v; }
    uint32_t AlphaColor() const { return alphaColor_; }
    void SetAlphaColor(uint32_t v);
    const std::u16string& FontName() const { return fontName_; }
    void SetFontName(std::u16string_view v);
    int16_t fontSize() const { return fontSize_; }
    void SetfontSize(int16_t v);
    int16_t Sort() const { return sort_; }
    void SetSort(int16_t v);
    const std::u16string& SkinName() const { return skinName_; }
    const std::u16string& BackGroundName() const { return backGroundName_; }
    const std::u16string& CheckBoxName() const { return checkBoxName_; }
    const std::u16string& CheckBoxSelectName() const { return checkBoxSelectName_; }
    std::u16string ScrollBarName() const;
    const std::u16string& ColumnInfo() const { return columnInfo_; }
    void SetColumnInfo(std::u16string_view v) { columnInfo_ = v; }
    int16_t Zorder() const { return zorder_; }
    void SetZorder(int16_t v) { zorder_ = v; }

    // Rows, columns, keys, check boxes and the view.
    void SetTransparency(int32_t trans);
    void add(std::u16string_view text, int32_t iconId, std::u16string_view key, uint32_t colour);
    void ReMove(int16_t row);
    void Clear();
    std::u16string list(int16_t row) const;
    std::u16string GetColumnText(int16_t row, int16_t column) const;
    // The colour a cell is written in.
    uint32_t GetColumnColor(int16_t row, int16_t column) const;
    void AddColumnText(int16_t row, int16_t column, std::u16string_view text, uint32_t colour);
    void SetColumnText(int16_t row, int16_t column, std::u16string_view text);
    void SetColumnColor(int16_t row, int16_t column, uint32_t colour);
    void SetColumnIcon(int16_t row, int16_t iconId);
    void SetIconColor(int16_t row, uint32_t colour);
    std::u16string GetItemKey(int16_t row) const;
    void SetItemKey(int16_t row, std::u16string_view key);
    int16_t GetCheckBoxValue(int16_t row) const;
    void SetCheckBoxValue(int16_t row, int16_t value);
    void SetColumn(int16_t column, int16_t columnWidth, int16_t alignment);
    int16_t GetColumnWidth(int16_t column) const;
    void SwitchItem(int16_t a, int16_t b);
    void ShowItemNum(int16_t n);
    void Selected(int16_t row);
    int16_t selectitem() const { return selectedIndex_; }
    void UnSelectItem() { selectedIndex_ = 0; }
    int16_t MoveItem() const { return hoverRow_ > 0 ? static_cast<int16_t>(hoverRow_ + firstCurCount_) : int16_t{0}; }
    void AddItemIcon(TextureRef texture, int16_t left, int16_t width, int16_t height);
    void ClearItemIcon();

    // Drawing, mouse and keys.
    void Render();
    int32_t MouseIn(int32_t x, int32_t y, int16_t click, int16_t down, int16_t dclick);
    void CheckKey(int16_t keyCode);
    void CheckAutoRelease(int16_t drawn);
    void Delete();

    // The first letter ("A".."Z", no I, U, V) of a text's first character by its GBK code;
    // empty for anything else.
    static std::u16string PinyinInitial(std::u16string_view text);

    // State read by hosts and tests.
    int16_t ColumnCount() const { return columnCount_; }
    int16_t FirstColumnWidth() const { return firstColumnWidth_; }
    int16_t VisibleRowCount() const { return visibleRowCount_; }
    int16_t HoverRow() const { return hoverRow_; }
    int16_t ShownLimit() const { return shownLimit_; }
    int16_t CharWidth() const { return charWidth_; }
    int16_t CharHeight() const { return charHeight_; }
    int32_t BoxWidth() const { return boxWidth_; }
    int16_t BoxPiece() const { return boxPiece_; }
    int16_t AlphaValue() const { return alphaValue_; }
    UI_clsScrollBar& ScrollBar();
    // The row's prepared image (empty while not built); width and height 0 for none.
    const TextureInfo& RowImage(int16_t row) const;
    // Where a row's image puts the text of cell `column`, in pixels from the image's left (the
    // image is drawn at `Left` + 4 + TextOffset, at the row's top): `x` where the text begins
    // and the room its column gives, [from, to). `drawn` false for a column the image leaves
    // out (width 0 or less, or past the last column).
    struct CellPlace {
        bool drawn = false;
        int32_t x = 0, from = 0, to = 0;
    };
    CellPlace CellPlaceOf(int16_t column, std::u16string_view text) const;
    // The top of every cell's text in a row image: (`ItemHeight` - CharHeight) / 2, halves to even.
    int32_t RowTextTop() const;
    int32_t TextOffset() const { return textOffset_; }
    const std::vector<std::u16string>& RowTexts() const { return rowTexts_; }

private:
    void Init(int16_t checkBoxType);
    void Measure();
    // The check box width of the image table's boxes (keys 73 and 74, loaded here), 0 without boxes.
    int32_t ResTableBoxWidth();
    // What every creator ends with: the box width (taken with boxes only), the rows shown, the
    // scroll bar's height, value and place, and the background quad.
    void FinishCreate(int32_t boxWidth, int16_t visibleRows);
    void BuildBackgroundQuad(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4);
    void PlaceScrollBar();
    void RerangeLet(bool toMax);
    void RerangeAdd(bool showBar);
    bool CheckRow(int16_t row, const char* procedure) const;
    bool CheckCell(int16_t row, int16_t column, const char* procedure) const;
    void UpdateRowImage(int16_t row);
    void ReleaseRowImage(int16_t row);
    void SortRows();
    void DrawBand(int32_t y, uint32_t edge, uint32_t middle, float rightHalf);
    void DrawRows();
    void DrawCheckBox(int16_t row, int32_t rowTop);
    void FindByInitial(int16_t keyCode);
    int32_t ScrollWidth();

    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TextureInfo background_;
    TLVertex backQuad_[4];
    int16_t alphaValue_ = 255;
    uint32_t alphaColor_ = 0;
    uint32_t moveColor_ = 0, moveColor1_ = 0, selectColor_ = 0, selectColor1_ = 0;
    std::u16string fontName_;
    int16_t fontSize_ = 0;
    uint32_t fontColor_ = 0;
    int16_t itemHeight_ = 0, charWidth_ = 0, charHeight_ = 0;
    int16_t alignment_ = 0;
    std::u16string skinName_, backGroundName_, checkBoxName_, checkBoxSelectName_, columnInfo_;
    int16_t zorder_ = 0;
    std::unique_ptr<UI_clsScrollBar> bar_;
    std::unique_ptr<UI_clsFont> measurer_;
    bool skinnedBar_ = false;

    int16_t checkBoxType_ = 0;
    int32_t boxWidth_ = 0, textOffset_ = 0;
    size_t skinIndex_ = 0;
    int16_t uncheckedElement_ = 0, checkedElement_ = 0;
    int16_t boxPiece_ = 0;

    std::vector<UI_ListBoxItem> rows_ = std::vector<UI_ListBoxItem>(1);
    std::vector<std::u16string> rowTexts_ = std::vector<std::u16string>(1);
    std::vector<TextureInfo> images_ = std::vector<TextureInfo>(1);

    int16_t columnCount_ = 1;
    std::vector<int16_t> columnWidths_ = std::vector<int16_t>(2);
    int16_t firstColumnWidth_ = 0;
    bool columnsDefined_ = false;

    int16_t visibleRowCount_ = 0, firstCurCount_ = 0, selectedIndex_ = 0, hoverRow_ = 0;
    int16_t shownLimit_ = 0;
    bool limitSet_ = false;
    int16_t isShowScrollBar_ = kFalse, visible_ = kFalse, alwaysSelect_ = kFalse, active_ = kFalse;
    int16_t sort_ = 0;

    struct Decoration {
        TextureRef texture;
        int16_t left = 0, width = 0, height = 0;
    };
    std::vector<Decoration> decorations_ = std::vector<Decoration>(1);
    bool decorationsOn_ = false;

    std::vector<int16_t> typeAheadMatches_ = std::vector<int16_t>(1);
    int16_t typeAheadCursor_ = 0, lastTypeAheadKey_ = 0;
    uint32_t hoverStart_ = 0;
    int16_t lastHoverRow_ = 0;
    bool pressLatch_ = false;
    uint32_t hiddenSince_ = 0;
    bool imagesReleased_ = false;
};

}  // namespace toolkit
