/*
 * Shows a scrollable background picture with keyed items placed on it, each with a tooltip and an
 * optional text label. Items and labels sit in two parallel vectors whose slot 0 is a placeholder,
 * so index 0 can mean "not found". Adding an item or changing its picture or label marks the
 * layout stale; the next Render finds the records in view and trims them, and the mouse code tests
 * against those stored positions. Scrolling goes through the bar, whose value counts steps of six
 * pixels. One of the three create methods must run first to set up the view, bar and tooltip.
 */
#include "toolkit/controls/UI_clsListView.h"

#include <algorithm>

#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {
constexpr uint32_t kListViewKey = 0xFFFF00FFu;  // opaque magenta
constexpr int32_t kListViewStep = 6;

// The position is relative to the scrolled content, not to the screen; Place later adds top_ and
// takes off the scroll offset.
void PlaceListViewItem(UI_ListViewItem& it, std::u16string_view key, std::u16string_view tooltiptext, int32_t left,
                       int32_t top, int32_t width, int32_t height, uint32_t colour) {
    it.left = left;
    it.top = top;
    it.width = width;
    it.height = height;
    it.tooltiptext = tooltiptext;
    it.key = key;
    it.colour = colour;
}
}  // namespace

UI_clsListView::UI_clsListView()
    : bar_(std::make_unique<UI_clsScrollBar>()), tip_(std::make_unique<UI_clsToolTip>()) {}

// Letting the members simply be destroyed would skip the UncountTexture calls that Delete makes.
UI_clsListView::~UI_clsListView() { Delete(); }

// The create methods differ in how the bar gets its images and then meet here. The view width
// leaves out the bar, which goes at its right edge: left 100 and width 200 put the bar at x 300.
void UI_clsListView::Build(int32_t left, int32_t top, int32_t width, int32_t height, bool withTipDefaults,
                           FIBITMAP* tipDIB) {
    visible_ = kTrue;
    left_ = left;
    top_ = top;
    viewWidth_ = width;
    height_ = height;
    bar_->SetLeft(left_ + viewWidth_);
    bar_->SetTop(top_);
    bar_->Setheight(height_);
    tip_->Create(TextureRef(), 0, 0, tipDIB);
    tip_->SetFillColor(0xFF000000u);
    tip_->SetTransparency(200);
    tip_->SetFrameColor(ARGB(255, 229, 189, 38));
    tip_->SetfontSize(9);
    if (withTipDefaults) {
        tip_->SetFontName(u"新宋体");
        tip_->SetIsPointFont(kTrue);
        tip_->SetIsRimFont(kFalse);
    }
    tip_->SetVisible(kFalse);
}

void UI_clsListView::Create(const std::string& TexScrollTop, const std::string& TexScrollBot,
                            const std::string& TexScrollMid, const std::string& TexScrollSlot, int32_t Left,
                            int32_t Top, int32_t width, int32_t height) {
    bar_->Create(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0, kFalse);
    Build(Left, Top, width, height, false, nullptr);
}

void UI_clsListView::CreateEx(FIBITMAP* TexScrollTop, FIBITMAP* TexScrollBot, FIBITMAP* TexScrollMid,
                              FIBITMAP* TexScrollSlot, int32_t Left, int32_t Top, int32_t width, int32_t height,
                              FIBITMAP* tipDIB) {
    bar_->CreateEx(TexScrollTop, TexScrollBot, TexScrollMid, TexScrollSlot, 0);
    Build(Left, Top, width, height, true, tipDIB);
}

void UI_clsListView::CreateFromSkin(std::u16string_view SkinName, std::u16string_view SB_ButtonUpName,
                                    std::u16string_view SB_ButtonDownName, std::u16string_view SB_ButtonRollName,
                                    std::u16string_view SB_ButtonSlotName, int32_t Left, int32_t Top, int32_t width,
                                    int32_t height, FIBITMAP* tipDIB) {
    bar_->CreateFromSkin(SkinName, SB_ButtonUpName, SB_ButtonDownName, SB_ButtonRollName, SB_ButtonSlotName, 0);
    Build(Left, Top, width, height, true, tipDIB);
}

void UI_clsListView::SetLeft(int32_t v) {
    if (v == left_) return;
    left_ = v;
    RefreshPosition();
}

void UI_clsListView::SetTop(int32_t v) {
    if (v == top_) return;
    top_ = v;
    RefreshPosition();
}

void UI_clsListView::Setheight(int32_t v) {
    if (v == height_) return;
    height_ = v;
    RefreshPosition();
}

int32_t UI_clsListView::width() const { return viewWidth_ + bar_->width(); }

// Turns pixels into bar steps: content of 400 in a view of 100 gives (400 - 100) / 6 = 50, and a
// value of 50 scrolls 300 pixels, just to the end. Subtracting in 64 bits avoids overflow before
// the clamp.
void UI_clsListView::SetScrollRange(int32_t contentHeight) {
    // Content heights are 32-bit here: the range is held to what the 16-bit bar can take.
    bar_->SetMax(ClampInt16((static_cast<int64_t>(contentHeight) - height_) / kListViewStep));
    // Reads Max(), so it must follow SetMax. Content of 106 in a view of 100 gives a range of 1
    // and a value of 1; LayoutItems takes its offset from the bar only for a range above 1.
    bar_->SetValue(bar_->Max() == 1 ? 1 : 0);
    bar_->SetWheelValue(kListViewStep);
    bar_->SetChangePerClick(kListViewStep);
}

// The two unnamed numbers are ignored; the scroll range follows the height held in the background
// record after loading.
void UI_clsListView::LoadPicture(const std::string& filePath, int32_t, int32_t) {
    TextureInfo loaded = background_;
    LoadTextureFile(loaded, filePath, kListViewKey);
    background_ = loaded;
    SetScrollRange(background_.height);
    CountTexture(background_.Texture.get());
}

void UI_clsListView::LoadPictureEx(TextureRef Texture, int32_t width, int32_t height) {
    // The old texture is uncounted while background_ still refers to it, since the move below
    // overwrites that reference.
    UncountTexture(background_.Texture.get());
    background_.Texture = std::move(Texture);
    background_.width = width;
    background_.height = height;
    SetScrollRange(height);
    CountTexture(background_.Texture.get());
}

// Both vectors grow together so that labels_[i] belongs to items_[i]. A repeated key is accepted,
// but FindIndex stops at the first match, so keyed calls reach the earlier item.
void UI_clsListView::AddItem(const std::string& ItemTexture, std::u16string_view itemkey,
                             std::u16string_view tooltiptext, int32_t Left, int32_t Top, int32_t width,
                             int32_t height, uint32_t TextureColor) {
    items_.emplace_back();
    labels_.emplace_back();
    layoutValid_ = false;
    UI_ListViewItem& it = items_.back();
    LoadTextureFile(it.picture, ItemTexture, kListViewKey);  // a failure leaves the empty records
    PlaceListViewItem(it, itemkey, tooltiptext, Left, Top, width, height, TextureColor);
}

void UI_clsListView::AddItemEx(TextureRef ItemTexture, std::u16string_view itemkey, std::u16string_view tooltiptext,
                               int32_t Left, int32_t Top, int32_t width, int32_t height, uint32_t TextureColor) {
    items_.emplace_back();
    labels_.emplace_back();
    UI_ListViewItem& it = items_.back();
    it.picture.Texture = std::move(ItemTexture);
    CountTexture(it.picture.Texture.get());
    PlaceListViewItem(it, itemkey, tooltiptext, Left, Top, width, height, TextureColor);
    layoutValid_ = false;
}

// The label's place is worked out once, in the same content coordinates as the item's. Moving or
// resizing the item later leaves the label where it was, so call this again afterwards.
void UI_clsListView::SetItemText(std::u16string_view itemkey, std::u16string_view ItemText, int32_t Left,
                                 int32_t Top, int16_t TextSize, uint32_t TextColor) {
    const int16_t i = FindIndex(itemkey);
    if (i == 0) return;
    UI_ListViewItem& label = labels_[static_cast<size_t>(i)];
    const UI_ListViewItem& item = items_[static_cast<size_t>(i)];
    UncountTexture(label.picture.Texture.get());
    int32_t w = 0, h = 0;
    label.picture.Texture = TextToTexture(ItemText, u"宋体", TextSize, TextColor, &w, &h, false, false, false, false,
                                          false, ARGB(255, 55, 55, 55));
    label.picture.width = w;
    label.picture.height = h;
    label.width = w;
    label.height = h;
    // With Left at 0 or below, Top is ignored too and the label goes to the item's lower right
    // corner. An item at 100, 50 of 32 by 32 with text of 12 by 10 gives left 100 + 32 - 12 - 1 =
    // 119 and top 50 + 32 - 10 - 2 = 70.
    if (Left > 0) {
        label.left = Left;
        label.top = Top;
    } else {
        label.left = item.left + item.width - w - 1;
        label.top = item.top + item.height - h - 2;
    }
    label.colour = TextColor;
    label.text = ItemText;
    layoutValid_ = false;
}

void UI_clsListView::SetItemTexture(std::u16string_view itemkey, const std::string& ItemTexture, int32_t Left,
                                    int32_t Top, int32_t width, int32_t height, uint32_t TextureColor) {
    const int16_t i = FindIndex(itemkey);
    if (i == 0) return;
    UI_ListViewItem& it = items_[static_cast<size_t>(i)];
    TextureInfo loaded = it.picture;
    LoadTextureFile(loaded, ItemTexture, kListViewKey);
    it.picture = loaded;
    // Zero or a negative number keeps the present value, so this call cannot move an item to 0.
    // The colour has no such rule and is replaced each time.
    if (Left > 0) it.left = Left;
    if (Top > 0) it.top = Top;
    if (width > 0) it.width = width;
    if (height > 0) it.height = height;
    it.colour = TextureColor;
    layoutValid_ = false;
}

// Despite its name, TextColor tints the item's picture; the label keeps its own colour.
void UI_clsListView::SetItemTextureEx(std::u16string_view itemkey, TextureRef ItemTexture, int32_t Left, int32_t Top,
                                      int32_t width, int32_t height, uint32_t TextColor) {
    const int16_t i = FindIndex(itemkey);
    if (i == 0) return;
    UI_ListViewItem& it = items_[static_cast<size_t>(i)];
    UncountTexture(it.picture.Texture.get());
    it.picture.Texture = std::move(ItemTexture);
    CountTexture(it.picture.Texture.get());
    if (Left > 0) it.left = Left;
    if (Top > 0) it.top = Top;
    if (width > 0) it.width = width;
    if (height > 0) it.height = height;
    it.colour = TextColor;
    layoutValid_ = false;
}

// Needs no new layout, because Render reads the colour from the record as it draws. An unknown key
// gives index 0 and is ignored.
void UI_clsListView::SetItemTextureColor(std::u16string_view itemkey, uint32_t ItemTextureColor) {
    if (const int16_t i = FindIndex(itemkey)) items_[static_cast<size_t>(i)].colour = ItemTextureColor;
}

void UI_clsListView::SetItemToolTipText(std::u16string_view itemkey, std::u16string_view tooltiptext) {
    if (const int16_t i = FindIndex(itemkey)) items_[static_cast<size_t>(i)].tooltiptext = tooltiptext;
}

TextureRef UI_clsListView::GetItemTexture(std::u16string_view itemkey) const {
    const int16_t i = FindIndex(itemkey);
    return i ? items_[static_cast<size_t>(i)].picture.Texture : TextureRef();
}

// An unknown key gives 0, which cannot be told from an item whose state is 0.
int16_t UI_clsListView::GetItemState(std::u16string_view itemkey) const {
    const int16_t i = FindIndex(itemkey);
    return i ? items_[static_cast<size_t>(i)].state : int16_t{0};
}

void UI_clsListView::SetItemState(std::u16string_view itemkey, int16_t newState) {
    if (const int16_t i = FindIndex(itemkey)) items_[static_cast<size_t>(i)].state = newState;
}

// Starts at 1 to pass over the placeholder, and stops at 32767 so that the index fits the 16-bit
// result.
int16_t UI_clsListView::FindIndex(std::u16string_view itemkey) const {
    for (size_t i = 1; i < items_.size() && i <= 32767; ++i)
        if (items_[i].key == itemkey) return static_cast<int16_t>(i);
    return 0;
}

// Turns a content position into a source rectangle and a screen y. Items and labels go through it
// separately, so a label is trimmed by its own height, not by its item's.
void UI_clsListView::Place(UI_ListViewItem& r, int32_t barScroll) {
    r.srcX = 0;
    r.srcY = 0;
    r.srcHeight = r.height;
    r.drawTop = top_ + r.top - offset_;
    const int64_t cut = static_cast<int64_t>(offset_) - r.top;
    // Cut by the top edge: at offset 60, an item at top 48 of height 32 has a cut of 12, so 20
    // pixels are drawn from row 12 of the picture, starting at the view's top.
    if (cut > 0 && cut < r.height) {
        r.srcY = static_cast<int32_t>(cut);
        r.srcHeight = r.height - static_cast<int32_t>(cut);
        r.drawTop = top_;
    } else {
        const int64_t over = static_cast<int64_t>(r.top) + r.height - (static_cast<int64_t>(barScroll) + height_);
        // Cut by the bottom edge: with barScroll 60 and a view of 100, an item at top 150 of
        // height 32 is over by 182 - 160 = 22 and keeps 10 pixels. The floor of -1 is a height
        // that the hit test in MouseIn cannot match.
        if (over > 0) r.srcHeight = static_cast<int32_t>(std::max<int64_t>(r.height - over, -1));
    }
    r.srcWidth = r.width;
}

// Searches from both ends: forward to the first record that reaches below the offset, backward to
// the last that overlaps the view. The indexes between them form the range to place, which suits
// items added from top to bottom.
void UI_clsListView::LayoutItems() {
    first_ = last_ = 0;
    if (bar_->Max() > 1) offset_ = bar_->Value() * kListViewStep;
    const int16_t count = static_cast<int16_t>(std::min<size_t>(items_.size() - 1, 32767));
    for (int16_t i = 1; i <= count; ++i) {
        const UI_ListViewItem& it = items_[static_cast<size_t>(i)];
        if (static_cast<int64_t>(it.top) + it.height > offset_) {
            first_ = i;
            break;
        }
    }
    for (int16_t i = count; i >= 1; --i) {
        const UI_ListViewItem& it = items_[static_cast<size_t>(i)];
        if (it.top < static_cast<int64_t>(offset_) + height_ && static_cast<int64_t>(it.top) + it.height > offset_) {
            last_ = i;
            break;
        }
    }
    const int32_t barScroll = bar_->Value() * kListViewStep;
    // Real indexes begin at 1, so 0 means that no item was found. If just the backward search
    // fails, last_ stays 0 and the loop does not run.
    if (first_ > 0)
        for (int16_t j = first_; j <= last_; ++j) {
            Place(items_[static_cast<size_t>(j)], barScroll);
            Place(labels_[static_cast<size_t>(j)], barScroll);
        }
    layoutValid_ = true;
}

// Keeps the range found by the last LayoutItems and renews the vertical placing. A sideways move
// needs nothing stored, since left_ is added when drawing and hit testing.
void UI_clsListView::RefreshPosition() {
    bar_->SetLeft(left_ + viewWidth_);
    bar_->SetTop(top_);
    bar_->Setheight(height_);
    const int32_t barScroll = bar_->Value() * kListViewStep;
    const int16_t last = static_cast<int16_t>(std::min<int32_t>(last_, static_cast<int32_t>(items_.size()) - 1));
    if (first_ > 0)
        for (int16_t j = first_; j <= last; ++j) {
            Place(items_[static_cast<size_t>(j)], barScroll);
            Place(labels_[static_cast<size_t>(j)], barScroll);
        }
}

void UI_clsListView::Render() {
    if (!visible_) return;
    // Waiting until here lets many additions share one pass. A new item can therefore be hit only
    // after a Render or after a bar movement has redone the layout.
    if (!layoutValid_) LayoutItems();
    // The source starts at offset_, so the background scrolls together with the items.
    DrawSprite(background_.Texture.get(), 0, static_cast<float>(offset_), static_cast<float>(background_.width),
               static_cast<float>(height_), static_cast<float>(left_), static_cast<float>(top_));
    // A range left by Delete names no records until the next layout.
    const int16_t last = static_cast<int16_t>(std::min<int32_t>(last_, static_cast<int32_t>(items_.size()) - 1));
    if (first_ > 0)
        for (int16_t i = first_; i <= last; ++i)
            for (const UI_ListViewItem* r : {&items_[static_cast<size_t>(i)], &labels_[static_cast<size_t>(i)]})
                DrawSprite(r->picture.Texture.get(), static_cast<float>(r->srcX), static_cast<float>(r->srcY),
                           static_cast<float>(r->srcWidth), static_cast<float>(r->srcHeight),
                           static_cast<float>(left_ + r->left), static_cast<float>(r->drawTop), 1, 1, 0, r->colour);
    bar_->Render();
    tip_->Render();
}

// Returns 0 for no item, 1 for a hover, 2 for button down and 3 for a click; 2 wins if both flags
// are set. A hover does not store its key, so retValue_ belongs to the last 2 or 3.
int32_t UI_clsListView::MouseIn(int32_t x, int32_t y, int16_t MouseDown, int16_t IsClick) {
    if (!visible_ || !UI().UIRenderFlag) return 0;
    const int16_t before = bar_->Value();
    // The bar gets the mouse before the bounds test, so it also hears of movement outside the
    // list. If its value changes, the layout is redone at once and the hit test uses the new
    // positions.
    if (bar_->Max() > 1) {
        bar_->MouseIn(x, y, IsClick, MouseDown);
        if (bar_->Value() != before) LayoutItems();
    }
    if (x < left_ || x > left_ + viewWidth_ + bar_->width() || y < top_ || y > top_ + height_) {
        bar_->SetMouseWheel(kFalse);
        retValue_.clear();
        tip_->SetVisible(kFalse);
        return 0;
    }
    bar_->SetMouseWheel(kTrue);
    const int16_t last = static_cast<int16_t>(std::min<int32_t>(last_, static_cast<int32_t>(items_.size()) - 1));
    if (first_ > 0)
        for (int16_t i = first_; i <= last; ++i) {
            const UI_ListViewItem& it = items_[static_cast<size_t>(i)];
            // An item without a picture shows nothing, so it has no size to hit, whatever place
            // and size it was given (nor has one whose file failed to load).
            if (!it.picture.Texture || it.width <= 0 || it.height <= 0) continue;
            // Tests the trimmed height, so a part scrolled out of view does not react. The
            // comparisons are strict: an item at screen x 100 of width 32 answers from 101 to 131.
            if (!(left_ + it.left < x && x < left_ + it.left + it.srcWidth && it.drawTop < y &&
                  y < it.drawTop + it.srcHeight))
                continue;
            if (MouseDown || IsClick) {
                retValue_ = it.key;
                tip_->SetVisible(kFalse);
                return MouseDown ? 2 : 3;
            }
            float tipLeft = static_cast<float>(left_ + it.left + it.srcWidth);
            float tipTop = static_cast<float>(it.drawTop);
            tip_->Settext(u"");
            tip_->Setwidth(255);
            // Set before the limits below, which read the tooltip's height and width.
            tip_->Settext(it.tooltiptext);
            if (tipTop < 0) tipTop = 0;
            // Keeps the tooltip within 1024 by 768. One 100 tall at y 700 moves up to 668; one 200
            // wide at x 900 would end at 1100, so it goes left to 900 - 200 - 30 = 670, clear of
            // the item's right edge.
            if (tipTop + tip_->height() > 768) tipTop = 768 - tip_->height();
            if (tipLeft + tip_->width() > 1024) tipLeft = tipLeft - tip_->width() - 30;
            tip_->SetLeft(tipLeft);
            tip_->SetTop(tipTop);
            tip_->SetVisible(kTrue);
            return 1;
        }
    tip_->SetVisible(kFalse);
    return 0;
}

// Drops tooltips and labels but keeps the items with their pictures and keys. Labels are reset in
// place, not erased, so that labels_ stays as long as items_.
void UI_clsListView::Clear() {
    for (auto& it : items_) it.tooltiptext.clear();
    for (auto& label : labels_) {
        UncountTexture(label.picture.Texture.get());
        label = UI_ListViewItem{};
    }
}

void UI_clsListView::Delete() {
    UncountTexture(background_.Texture.get());
    background_ = TextureInfo{};
    for (auto* list : {&items_, &labels_}) {
        for (auto& r : *list) UncountTexture(r.picture.Texture.get());
        // Back to the lone placeholder, not to an empty vector, because the layout takes size() -
        // 1 as the number of items.
        list->assign(1, UI_ListViewItem{});
    }
    if (bar_) bar_->Delete();
    if (tip_) tip_->Delete();
    // New objects take the place of the old ones because other methods use bar_ and tip_ without a
    // null check; a create method can then set the list up again.
    bar_ = std::make_unique<UI_clsScrollBar>();
    tip_ = std::make_unique<UI_clsToolTip>();
}

}  // namespace toolkit
