// A view rectangle over a tall background picture, scrolled vertically in steps of 6 pixels,
// with free-placed picture items (key, tip text, draw colour, a state kept for the caller and an
// optional text label). A vertical scroll bar stands right of the view; the control's own tip
// shows the tip text of the hovered item. MouseIn answers 0 nothing, 1 hover, 2 pressed,
// 3 clicked, and RetValue keeps the key of the last pressed or clicked item.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/core/UI_Types.h"

namespace toolkit {

// A forward declaration is enough for both helper classes, because this header holds them only
// through unique_ptr and hands them out by reference. Code that calls ScrollBar() or Tip() and
// uses the result must include their headers itself.
class UI_clsScrollBar;
class UI_clsToolTip;

// One record type serves both items_ and labels_, so a change to a field here reaches pictures and
// text labels alike.
struct UI_ListViewItem {
    std::u16string text;
    std::u16string tooltiptext;
    std::u16string key;
    TextureInfo picture;
    int16_t state = 0;
    uint32_t colour = 0;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t drawTop = 0;
    int32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
};

class UI_clsListView {
public:
    UI_clsListView();
    // Declared here and defined out of line, because destroying bar_ and tip_ needs the complete
    // types, which this header only forward-declares.
    ~UI_clsListView();
    // bar_ and tip_ each have a single owner, so a view can't be copied; pass it by reference.
    UI_clsListView(const UI_clsListView&) = delete;
    UI_clsListView& operator=(const UI_clsListView&) = delete;

    int16_t Visible() const { return visible_; }
    void SetVisible(int16_t v) { visible_ = v; }
    int32_t Left() const { return left_; }
    void SetLeft(int32_t v);
    int32_t Top() const { return top_; }
    void SetTop(int32_t v);
    int32_t width() const;
    // Stores the number and does nothing else: it neither clears layoutValid_ nor touches the
    // scroll bar. width() has its own body elsewhere, so don't take it for granted that it returns
    // viewWidth_ as SetLeft's partner returns left_.
    void Setwidth(int32_t v) { viewWidth_ = v; }
    int32_t height() const { return height_; }
    void Setheight(int32_t v);
    const std::u16string& RetValue() const { return retValue_; }
    // Copies the characters into the view's own string, so the caller's buffer may go away
    // afterwards. A reference taken earlier from RetValue() shows the new text.
    void SetRetValue(std::u16string_view v) { retValue_ = v; }

    void Create(const std::string& TexScrollTop, const std::string& TexScrollBot, const std::string& TexScrollMid,
                const std::string& TexScrollSlot, int32_t Left, int32_t Top, int32_t width, int32_t height);
    void CreateEx(FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid, FIBITMAP* TexScrollSlot,
                  int32_t Left, int32_t Top, int32_t width, int32_t height, FIBITMAP* tipDIB);
    void CreateFromSkin(std::u16string_view SkinName, std::u16string_view SB_ButtonUpName,
                        std::u16string_view SB_ButtonDownName, std::u16string_view SB_ButtonRollName,
                        std::u16string_view SB_ButtonSlotName, int32_t Left, int32_t Top, int32_t width,
                        int32_t height, FIBITMAP* tipDIB);
    void LoadPicture(const std::string& filePath, int32_t width, int32_t height);
    void LoadPictureEx(TextureRef Texture, int32_t width, int32_t height);
    void AddItem(const std::string& ItemTexture, std::u16string_view itemkey, std::u16string_view tooltiptext,
                 int32_t Left, int32_t Top, int32_t width, int32_t height, uint32_t TextureColor);
    void AddItemEx(TextureRef ItemTexture, std::u16string_view itemkey, std::u16string_view tooltiptext, int32_t Left,
                   int32_t Top, int32_t width, int32_t height, uint32_t TextureColor);
    void SetItemText(std::u16string_view itemkey, std::u16string_view ItemText, int32_t Left, int32_t Top,
                     int16_t TextSize, uint32_t TextColor);
    void SetItemTexture(std::u16string_view itemkey, const std::string& ItemTexture, int32_t Left, int32_t Top,
                        int32_t width, int32_t height, uint32_t TextureColor);
    void SetItemTextureEx(std::u16string_view itemkey, TextureRef ItemTexture, int32_t Left, int32_t Top,
                          int32_t width, int32_t height, uint32_t TextColor);
    void SetItemTextureColor(std::u16string_view itemkey, uint32_t ItemTextureColor);
    void SetItemToolTipText(std::u16string_view itemkey, std::u16string_view tooltiptext);
    TextureRef GetItemTexture(std::u16string_view itemkey) const;
    int16_t GetItemState(std::u16string_view itemkey) const;
    void SetItemState(std::u16string_view itemkey, int16_t newState);
    void Render();
    int32_t MouseIn(int32_t x, int32_t y, int16_t MouseDown, int16_t IsClick);
    // The result is an int16_t, as are first_ and last_, so positions above 32767 can't be
    // expressed through these members.
    int16_t FindIndex(std::u16string_view itemkey) const;
    void Clear();
    void Delete();

    // Read-only views for the owner's checks.
    const std::vector<UI_ListViewItem>& Items() const { return items_; }
    // Returns a reference to the live vector. Anything that adds or removes entries can invalidate
    // references and iterators taken from it, so don't keep them across such calls.
    const std::vector<UI_ListViewItem>& Labels() const { return labels_; }
    int32_t ScrollOffset() const { return offset_; }
    int16_t FirstVisible() const { return first_; }
    int16_t LastVisible() const { return last_; }
    // Dereferences bar_ without a check, as Tip() does with tip_; both need the object to exist
    // when they are called.
    UI_clsScrollBar& ScrollBar() { return *bar_; }
    UI_clsToolTip& Tip() { return *tip_; }

private:
    void Build(int32_t left, int32_t top, int32_t width, int32_t height, bool withTipDefaults, FIBITMAP* tipDIB);
    void SetScrollRange(int32_t contentHeight);
    void LayoutItems();
    void RefreshPosition();
    void Place(UI_ListViewItem& r, int32_t barScroll);

    // Flags are 16-bit integers compared with kFalse and kTrue rather than bool, so keep to those
    // constants when setting them.
    int16_t visible_ = kFalse;
    int32_t left_ = 0, top_ = 0, viewWidth_ = 0, height_ = 0;
    int32_t offset_ = 0;
    int16_t first_ = 0, last_ = 0;
    bool layoutValid_ = false;
    TextureInfo background_;
    // Both vectors start with one default element, so a new vector has size 1, not 0. Code that
    // counts or walks the entries must allow for that first element.
    std::vector<UI_ListViewItem> items_ = std::vector<UI_ListViewItem>(1);
    std::vector<UI_ListViewItem> labels_ = std::vector<UI_ListViewItem>(1);
    // unique_ptr frees the bar and the tip with the view, so pointers or references from
    // ScrollBar() and Tip() must not outlive it.
    std::unique_ptr<UI_clsScrollBar> bar_;
    std::unique_ptr<UI_clsToolTip> tip_;
    std::u16string retValue_;
};

}  // namespace toolkit
