// The toolkit's grouped list: lines written in a small markup of colour spans <c:a,r,g,b>…</c>
// and link spans <l:spec>…</l>, each with a unique key, an optional parent key that makes it a
// child line, an alignment and an optional icon. Lines are cut into runs (one colour, one link)
// broken to the list's width and kept in display order in TextBlock. In the grouped styles (1
// and 3) top lines carry a green toggle mark "－ "/"＋ " once they have a child line. Render
// draws the visible runs, hover and selection bars, and answers the mouse with a text:
// "" nothing, "2" a line click, "3" a double click, "1;"+link hover, "2;"+link a link click.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit {

// Forward declarations are enough because the class holds these types through unique_ptr and hands
// the bar out by reference. Code that works with the result of ScrollBar() must include the bar's
// own header.
class UI_clsFont;
class UI_clsScrollBar;

// The logical record of one line. The drawn pieces live apart in UI_ListBoxExBlock and carry
// ItemKey and Pkey again, so a key changed in one place has to be changed in the other.
struct UI_ListBoxExItem {
    std::u16string ItemKey;
    std::u16string Pkey;
    std::u16string ItemText;
    int16_t SubItemNum = 0;
};

// The fixed int16_t type lets these values go straight into a run's State field. BlockShown is 0,
// so a default-made run counts as shown.
enum UI_BlockState : int16_t { BlockShown = 0, BlockDataOnly = 1, BlockHidden = 2, BlockCollapsed = 3 };

struct UI_ListBoxExBlock {
    int16_t Alignment = 0;
    std::u16string ItemKey;
    std::u16string Pkey;
    int32_t X = 0, Y = 0;
    int16_t StartPos = 0, EndPos = 0;
    uint32_t Color = 0;
    std::u16string Text;
    std::u16string FontName;
    int16_t FontSize = 0;
    std::u16string Link;
    std::u16string LinkText;
    int32_t Width = 0, Height = 0;
    int16_t LineIndex = 0;
    // A new run already holds one blank metric, so a size of 1 does not mean that a character was
    // measured.
    std::vector<CharMetric> CharMetrics = std::vector<CharMetric>(1);
    // A plain pointer: copying a run copies the address and not the image, and destroying a run
    // frees nothing. Code that copies or erases runs must see that exactly one of them stays the
    // owner.
    FIBITMAP* Bitmap = nullptr;
    TextureRef Texture, HoverTexture;
    int32_t ClipHeight = 0, ClipTop = 0;
    int32_t IconIndex = 0;
    int16_t State = BlockShown;
};

struct UI_ListBoxExIcon {
    int32_t IconId = 0;
    TextureRef Texture;
    int32_t Width = 0, Height = 0;
};

class UI_clsListBoxEx {
public:
    UI_clsListBoxEx();
    // Defined out of line because unique_ptr needs the complete bar and font types to destroy
    // them.
    ~UI_clsListBoxEx();
    // With copying deleted and no move declared, a list can be neither copied nor moved, so two
    // lists cannot come to share the raw Bitmap pointers of the same runs.
    UI_clsListBoxEx(const UI_clsListBoxEx&) = delete;
    UI_clsListBoxEx& operator=(const UI_clsListBoxEx&) = delete;

    // ---- lines ----
    void AddItem(std::u16string_view strText, std::u16string_view Pkey, std::u16string_view itemkey,
                 int16_t Alignment = 0, int32_t imgid = 0);
    // Mind the order of the text arguments: itemkey comes second here and Pkey near the end, while
    // AddItem takes Pkey second and itemkey third. They are all string views, so a swap still
    // compiles.
    void InsertItem(std::u16string_view strText, std::u16string_view itemkey, std::u16string_view ToKey,
                    int16_t Alignment = 0, int32_t imgid = 0, std::u16string_view Pkey = {}, int16_t bToFront = kFalse);
    int16_t FindItem(std::u16string_view key) const;
    std::u16string SelectItemKey() const;
    void SetItemSelect(std::u16string_view key);
    void SetLink(std::u16string_view itemkey, std::u16string_view LinkKey, std::u16string_view NewLinkText,
                 std::u16string_view NewLinkKey);
    void DeleteItem(std::u16string_view key);
    void HideItem(std::u16string_view key);
    void ItemExpanded(std::u16string_view key, int16_t bExpanded);
    void ShowAllItem();
    void ShrinkAllItem();
    void ExpandedAllItem();
    // Returns nothing in spite of its name; a caller that wants the number reads CurLineNum().
    void GetCurLineNum();
    std::u16string ListItemKey(int16_t index) const;
    std::u16string ListItemText(int16_t index) const;
    std::u16string ListItemTextEx(std::u16string_view key) const;
    void SetListItemKey(std::u16string_view OldKey, std::u16string_view NewKey);
    int16_t GetSubItemNum(int16_t index) const;
    int16_t GetParentNum() const;
    // Hands out the member itself, so the text seen through the reference changes whenever the
    // list updates hideItemKeys_. Copy it if it must outlast later calls.
    const std::u16string& GetHideItemKey() const { return hideItemKeys_; }
    std::u16string GetHideItemNum() const;
    void SetItemColor(std::u16string_view itemkey, uint32_t NewColor);
    void Clear();

    // ---- view ----
    void Create(FIBITMAP* upImage, FIBITMAP* downImage, FIBITMAP* thumbImage, FIBITMAP* slotImage);
    void CreateFromSkin(std::u16string_view skinName, std::u16string_view upName, std::u16string_view downName,
                        std::u16string_view thumbName, std::u16string_view slotName);
    // The click flag comes before the button flag, whereas UI_clsListView::MouseIn takes MouseDown
    // first. Both are int16_t, so the compiler does not notice a mix-up.
    std::u16string Render(int32_t x, int32_t y, int16_t isClick, int16_t mouseDown, int16_t dblClick);
    bool CheckRect(int16_t x, int16_t y);
    void LoadIcon(int32_t iconId, TextureRef texture, int32_t iconWidth, int32_t iconHeight);
    void LoadItemMoveTexture(TextureRef texture, int32_t barWidth, int32_t barHeight);
    void LoadItemSelectTexture(TextureRef texture, int32_t barWidth, int32_t barHeight);
    void Delete();

    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int16_t IsRimFont() const { return isRimFont_; }
    void SetIsRimFont(int16_t v) { isRimFont_ = v; }
    int16_t IsPointFont() const { return isPointFont_; }
    void SetIsPointFont(int16_t v) { isPointFont_ = v; }
    int16_t AlwaysSelect() const { return alwaysSelect_; }
    void SetAlwaysSelect(int16_t v) { alwaysSelect_ = v; }
    int32_t Left() const { return left_; }
    void SetLeft(int32_t v);
    int32_t Top() const { return top_; }
    void SetTop(int32_t v);
    int32_t width() const;
    void Setwidth(int32_t v);
    int32_t height() const { return height_; }
    void Setheight(int32_t v);
    const std::u16string& FontName() const { return fontName_; }
    void SetFontName(std::u16string_view v);
    int16_t fontSize() const { return fontSize_; }
    void SetfontSize(int16_t v);
    // Record 0 is the blank one that items_ is created with, so lines are numbered from 1: three
    // lines make a size of 4 and a count of 3.
    int16_t Count() const { return static_cast<int16_t>(items_.size() - 1); }
    int16_t ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int16_t v) { itemHeight_ = v; }
    uint32_t fontcolor() const { return fontColor_; }
    void Setfontcolor(uint32_t v) { fontColor_ = v; }
    uint32_t RimColor() const { return rimColor_; }
    void SetRimColor(uint32_t v) { rimColor_ = v; }
    int16_t Style() const { return style_; }
    void SetStyle(int16_t v);
    uint32_t MoveColor() const { return moveColor_; }
    void SetMoveColor(uint32_t v) { moveColor_ = v; }
    uint32_t SelectColor() const { return selectColor_; }
    void SetSelectColor(uint32_t v) { selectColor_ = v; }
    int32_t selectitem() const { return selectItem_; }
    // Takes 32 bits but keeps 16, so the line number must not exceed 32767.
    void Setselectitem(int32_t v) { selectItem_ = static_cast<int16_t>(v); }
    std::u16string SkinName() const;
    std::u16string ScrollBarName() const;

    // Read-only views for the owner's checks.
    const std::vector<UI_ListBoxExItem>& ItemList() const { return items_; }
    // Includes the blank run at index 0, so a loop over real runs begins at 1. Pointers and
    // iterators into the vector go stale once runs are added or removed.
    const std::vector<UI_ListBoxExBlock>& TextBlock() const { return blocks_; }
    int16_t MoveItem() const { return moveItem_; }
    int32_t CurLineNum() const { return curLineNum_; }
    int16_t HideLineNum() const { return hideLineNum_; }
    int16_t FirstShown() const { return firstShown_; }
    int16_t LastShown() const { return lastShown_; }
    // Dereferences bar_ without a check, so bar_ must hold an object whenever this is called.
    UI_clsScrollBar& ScrollBar() { return *bar_; }
    const TextureInfo& SelectBar() const { return selectTexture_; }
    const TextureInfo& MoveBar() const { return moveTexture_; }

private:
    int16_t LastRun() const { return static_cast<int16_t>(blocks_.size() - 1); }
    bool Grouped() const { return style_ == 1 || style_ == 3; }
    int32_t ToggleIndent();
    int32_t ScrollOffset();
    int16_t RangeMax();
    bool AddLine(std::u16string_view strText, std::u16string_view Pkey, std::u16string_view itemkey,
                 int16_t Alignment, int32_t imgid, std::u16string& stored, int16_t& oldCount);
    void MoveNewRuns(int16_t oldCount, int16_t s);
    void MoveNewRecord(std::u16string_view key);
    void RefreshToEnd();
    void RefreshInPlace();
    // Opens every closed top-level group that has a toggle (closes every open one when `open` is
    // false) and changes its mark.
    void ToggleAllGroups(bool open);
    void WriteLog(const std::u16string& line);
    void ReleaseRun(UI_ListBoxExBlock& run);

    // Markup and layout.
    void FindTags(const std::u16string& text);
    // Returns nothing and takes its text as const, so what it finds can reach the other layout
    // steps only through the object's members.
    void ParseItemText(const std::u16string& text, int32_t iconId);
    void SetLeadRun(const std::u16string& lineText, int32_t tagPosition);
    void WrapBlock();
    // The run is named by index, which still means the same slot after blocks_ grows and moves its
    // storage; a reference would not survive that.
    void MakeBlockTexture(int16_t runIndex, uint32_t colour);
    void LoadBlockTexture(int16_t runIndex);
    void SetItemTop();
    void SetShownRange(int32_t lines);
    void ScrollRange();
    int32_t FindIcon(int32_t iconId) const;
    void ApplyLinkState(UI_ListBoxExBlock& run) const;
    void MeasureItemHeight();
    void Defaults(bool fromSkin);

    // Starts with one blank element, as do the four vectors below. Code that empties items_ or
    // blocks_ must put the blank back, or Count() and LastRun() would give -1 instead of 0.
    std::vector<UI_ListBoxExItem> items_ = std::vector<UI_ListBoxExItem>(1);
    std::vector<UI_ListBoxExBlock> blocks_ = std::vector<UI_ListBoxExBlock>(1);
    std::vector<UI_ListBoxExIcon> icons_ = std::vector<UI_ListBoxExIcon>(1);
    std::vector<std::u16string> tagList_ = std::vector<std::u16string>(1);
    // Written as vector(1) and not as {1}: braces would make one element holding the value 1
    // instead of one zero colour.
    std::vector<uint32_t> colorStack_ = std::vector<uint32_t>(1);
    int16_t selectItem_ = 0, moveItem_ = 0;
    int32_t curLineNum_ = 0;
    int16_t hideLineNum_ = 0, hideItemNum_ = 0;
    std::u16string hideItemKeys_;
    int16_t firstShown_ = 0, lastShown_ = 0;
    std::u16string curPkey_;
    int16_t curAlignment_ = 0;
    int32_t nextX_ = 0;

    int16_t visible_ = kFalse;
    int16_t style_ = 0;
    int16_t alwaysSelect_ = kFalse;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int16_t itemHeight_ = 14;
    std::u16string fontName_;
    int16_t fontSize_ = 0;
    uint32_t fontColor_ = 0;
    int16_t isRimFont_ = kFalse, isPointFont_ = kFalse;
    uint32_t rimColor_ = 0;
    TextureInfo moveTexture_, selectTexture_;
    uint32_t moveColor_ = 0, selectColor_ = 0;
    int16_t linkPressed_ = kFalse;
    std::unique_ptr<UI_clsScrollBar> bar_;
    std::unique_ptr<UI_clsFont> measure_;
};

}  // namespace toolkit
