// The list box's creation, properties and row, column, key, check-box and view operations.
#include "toolkit/controls/UI_clsListBox.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {

const std::u16string kListFace = u"\u5b8b\u4f53";
// Measured in place of real texts for the row height and the character size.
const std::u16string kListReferenceChar = u"\u6211";
// Lower bound for width and height in their setters, and the starting size in CreateEx.
constexpr int32_t kListMinSide = 48;
constexpr int kListOthers = static_cast<int>(SkinSection::Others);
constexpr int kListButtons = static_cast<int>(SkinSection::Buttons);

// The sort key of a text: the GBK code of its first character, a double-byte character read as
// a signed 16-bit number (so Chinese texts come before ASCII ones).
int32_t FirstCharCode(const std::u16string& text) {
    // The first UTF-16 unit decides alone; an empty text gives 0.
    const std::string gbk = platform::text::ToGbk(std::u16string_view(text).substr(0, 1));
    if (gbk.empty()) return 0;
    const auto b0 = static_cast<uint8_t>(gbk[0]);
    // The byte pair CE D2 of 我 makes 0xCED2, read as -12590, while A gives 65 and so sorts behind
    // it.
    if (gbk.size() >= 2) return static_cast<int16_t>(static_cast<uint16_t>(b0 << 8 | static_cast<uint8_t>(gbk[1])));
    return b0;
}

}  // namespace

UI_clsListBox::UI_clsListBox() = default;

UI_clsListBox::~UI_clsListBox() { Delete(); }

// Makes the bar on first use, so callers get a valid reference even before a Create call.
// ScrollBarName is const and answers with an empty name instead.
UI_clsScrollBar& UI_clsListBox::ScrollBar() {
    if (!bar_) bar_ = std::make_unique<UI_clsScrollBar>();
    return *bar_;
}

int32_t UI_clsListBox::ScrollWidth() { return ScrollBar().width(); }

std::u16string UI_clsListBox::ScrollBarName() const { return bar_ ? bar_->ScrollBarName() : std::u16string(); }

// Sets the row height to the character height plus 4, so 16 gives 20. It overwrites a height set
// by SetItemHeight or raised by an icon in add, and has to run before height_ is divided by
// itemHeight_.
void UI_clsListBox::Measure() {
    if (!measurer_) measurer_ = std::make_unique<UI_clsFont>();
    // CreateEx measures the row height at size 12 whatever the font size it sets.
    const int16_t size = fontSize_;
    itemHeight_ = static_cast<int16_t>(measurer_->Compute_Y(kListReferenceChar, fontName_, size) + 4);
    charWidth_ = measurer_->Compute_X(kListReferenceChar, fontName_, size);
    charHeight_ = measurer_->Compute_Y(kListReferenceChar, fontName_, size);
}

void UI_clsListBox::BuildBackgroundQuad(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4) {
    SetQuad(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(width_),
            static_cast<float>(height_), c1, c2, c3, c4, backQuad_);
}

// Puts the bar at the right edge: left 10, width 200 and a bar of 16 give 194, or 193 with a skin.
// The 4 at the top go with the 8 taken off the bar's height, which leaves 4 at the bottom.
void UI_clsListBox::PlaceScrollBar() {
    UI_clsScrollBar& bar = ScrollBar();
    bar.SetLeft(left_ + width_ - bar.width() - (skinnedBar_ ? 1 : 0));
    bar.SetTop(top_ + 4);
}

// Common start of the Create methods. It empties rows_ down to record 0, which is no shown row,
// and resets columns, colours and selection; position, size and font are left to the caller.
void UI_clsListBox::Init(int16_t checkBoxType) {
    active_ = kTrue;
    visible_ = kTrue;
    firstCurCount_ = 0;
    hoverRow_ = 0;
    alphaValue_ = 255;
    columnCount_ = 1;
    columnWidths_.assign(2, 0);
    columnsDefined_ = false;
    moveColor_ = 0x20FFC840u;
    moveColor1_ = 0xFFFFC840u;
    selectColor_ = 0x20FF9680u;
    selectColor1_ = 0xFFFF9680u;
    // Counted bytes are given back while the old textures are still held; assign below drops them.
    for (auto& image : images_) UncountTexture(image.Texture.get());
    rows_.assign(1, UI_ListBoxItem{});
    images_.assign(1, TextureInfo{});
    selectedIndex_ = 0;
    shownLimit_ = 0;
    limitSet_ = false;
    checkBoxType_ = checkBoxType;
}

// The order matters: Init sets the box type, Measure needs the font, and FinishCreate needs the
// size and row height for the bar and the visible rows.
void UI_clsListBox::Create(const std::string& upFile, const std::string& downFile, const std::string& thumbFile,
                           const std::string& slotFile, const std::string& backgroundFile, uint32_t alphaColor,
                           int16_t checkBoxType) {
    Init(checkBoxType);
    skinnedBar_ = false;
    ScrollBar().Create(upFile, downFile, thumbFile, slotFile, 0, kFalse);
    left_ = top_ = 0;
    width_ = height_ = 60;
    fontName_ = kListFace;
    fontSize_ = 12;
    fontColor_ = 0xFF000000u;
    alphaColor_ = alphaColor;
    UncountTexture(background_.Texture.get());
    background_ = TextureInfo{};
    if (!backgroundFile.empty()) {
        try {
            LoadTextureFile(background_, backgroundFile, 0xFFFF00FFu);
            CountTexture(background_.Texture.get());
        } catch (const platform::sys::VbError&) {
            background_ = TextureInfo{};  // the loader has told the user; the colour quad remains
        }
    }
    Measure();
    // With a height of 60 and rows of 20, three rows are visible; the division drops a partial
    // row.
    FinishCreate(ResTableBoxWidth(), static_cast<int16_t>(height_ / itemHeight_));
}

// Like Create, but with bitmaps and a ready texture in place of files. The row height comes from
// size 12, and the font size is then set to 10 without measuring again.
void UI_clsListBox::CreateEx(FIBITMAP* up, FIBITMAP* down, FIBITMAP* thumb, FIBITMAP* slot, TextureRef background,
                             uint32_t alphaColor, int16_t checkBoxType) {
    Init(checkBoxType);
    skinnedBar_ = false;
    ScrollBar().CreateEx(up, down, thumb, slot, 0);
    left_ = top_ = 0;
    width_ = height_ = kListMinSide;
    fontName_ = kListFace;
    fontSize_ = 12;
    Measure();
    fontSize_ = 10;
    fontColor_ = 0xFF000000u;
    alphaColor_ = alphaColor;
    UncountTexture(background_.Texture.get());
    background_ = TextureInfo{};
    if (background) {
        background_.Texture = std::move(background);
        // The size comes from the top level of the texture; if the query fails, the fields keep
        // their defaults.
        platform::gfx::SurfaceDesc desc;
        if (!platform::gfx::Failed(background_.Texture->GetLevelDesc(0, &desc))) {
            background_.width = static_cast<int32_t>(desc.width);
            background_.height = static_cast<int32_t>(desc.height);
        }
    }
    FinishCreate(ResTableBoxWidth(), static_cast<int16_t>(height_ / itemHeight_));
}

// Position is kept, and font name, size and colour are replaced just where they are empty or 0, so
// values set earlier survive. Index 0 means not found for the skin and for the two box elements.
void UI_clsListBox::CreateFromSkin(std::u16string_view skinName, std::u16string_view upName,
                                   std::u16string_view downName, std::u16string_view thumbName,
                                   std::u16string_view slotName, int32_t width, int32_t height,
                                   std::u16string_view backGroundName, std::u16string_view checkBoxName,
                                   std::u16string_view checkBoxSelectName, int16_t checkBoxType) {
    Init(checkBoxType);
    rowTexts_.assign(1, std::u16string());
    skinnedBar_ = true;
    ScrollBar().CreateFromSkin(skinName, upName, downName, thumbName, slotName, 0);
    width_ = width;
    height_ = height;
    if (fontName_.empty()) fontName_ = kListFace;
    if (fontSize_ == 0) fontSize_ = 9;
    if (fontColor_ == 0) fontColor_ = 0xFF000000u;
    alphaColor_ = 0xFFFFFFFFu;
    skinName_ = skinName;
    backGroundName_ = backGroundName;
    checkBoxName_ = checkBoxName;
    checkBoxSelectName_ = checkBoxSelectName;
    skinIndex_ = 0;
    uncheckedElement_ = checkedElement_ = 0;
    UncountTexture(background_.Texture.get());
    background_ = TextureInfo{};
    if (!backGroundName.empty() || !checkBoxName.empty()) {
        // The last skin of the name is the one a list takes.
        const auto& table = UI().SkinTable;
        for (size_t s = 0; s < table.size(); ++s)
            if (!skinName.empty() && table[s].name == skinName) skinIndex_ = s;
        if (skinIndex_ > 0) {
            const auto& others = table[skinIndex_].sections[kListOthers];
            for (size_t e = 1; e < others.size() && !backGroundName.empty(); ++e) {
                if (others[e].name != backGroundName) continue;
                // The bitmap is needed until the texture has been made from it and is then
                // unloaded here.
                FIBITMAP* bitmap = ComposeFrameBitmap(others[e], width_, height_);
                if (bitmap) {
                    background_.Texture = BitmapToTexture(bitmap, &background_.width, &background_.height);
                    FreeImage_Unload(bitmap);
                    CountTexture(background_.Texture.get());
                }
                break;
            }
            const auto& buttons = table[skinIndex_].sections[kListButtons];
            for (size_t e = 0; e < buttons.size(); ++e) {
                // The first match above index 0 wins, as later ones find the field already set.
                if (!checkBoxName.empty() && buttons[e].name == checkBoxName && uncheckedElement_ == 0)
                    uncheckedElement_ = static_cast<int16_t>(e);
                if (!checkBoxSelectName.empty() && buttons[e].name == checkBoxSelectName && checkedElement_ == 0)
                    checkedElement_ = static_cast<int16_t>(e);
            }
        }
    }
    Measure();
    int32_t boxWidth = 0;
    const auto& skins = UI().SkinTable;
    // skinIndex_ is 0 when the lookup was skipped or found nothing; the box then has width 0.
    if ((checkBoxType_ == 1 || checkBoxType_ == 2) && skinIndex_ > 0 && skinIndex_ < skins.size())
        boxWidth = skins[skinIndex_].sections[kListButtons][static_cast<size_t>(uncheckedElement_)].widths[0];
    // Without a background name 8 is taken off first: height 100 and rows of 20 give four rows,
    // with a background five.
    FinishCreate(boxWidth,
                 static_cast<int16_t>(backGroundName.empty() ? (height_ - 8) / itemHeight_ : height_ / itemHeight_));
}

// Box types other than 1 and 2 have no width to look up. The table is read after both reloads, and
// one that is too short gives 0.
int32_t UI_clsListBox::ResTableBoxWidth() {
    if (checkBoxType_ != 1 && checkBoxType_ != 2) return 0;
    ReloadResTexture(73);
    ReloadResTexture(74);
    const auto& table = UI().ResTable;
    return table.size() > 73 ? table[73].width : 0;
}

// Last step of the Create methods. Type 1 moves the text right by the box width, type 2 has a box
// without that shift, and other types have none. Position and size must be settled by now, since
// bar and quad are placed from them.
void UI_clsListBox::FinishCreate(int32_t boxWidth, int16_t visibleRows) {
    boxWidth_ = checkBoxType_ == 1 || checkBoxType_ == 2 ? boxWidth : 0;
    textOffset_ = checkBoxType_ == 1 ? boxWidth_ : 0;
    visibleRowCount_ = visibleRows;
    ScrollBar().Setheight(height_ - 8);
    ScrollBar().SetValue(0);
    PlaceScrollBar();
    BuildBackgroundQuad(alphaColor_, alphaColor_, alphaColor_, alphaColor_);
}

// ---- properties ----

void UI_clsListBox::SetActive(int16_t v) {
    active_ = v;
    // The selection is dropped even when the value stays the same.
    selectedIndex_ = 0;
}

// The quad stores absolute positions and is built anew, from its own corner colours so that tint
// and alpha stay. The bar has to follow.
void UI_clsListBox::SetLeft(int32_t v) {
    if (v == left_) return;
    left_ = v;
    BuildBackgroundQuad(backQuad_[0].diffuse, backQuad_[1].diffuse, backQuad_[2].diffuse, backQuad_[3].diffuse);
    PlaceScrollBar();
}

void UI_clsListBox::SetTop(int32_t v) {
    if (v == top_) return;
    top_ = v;
    BuildBackgroundQuad(backQuad_[0].diffuse, backQuad_[1].diffuse, backQuad_[2].diffuse, backQuad_[3].diffuse);
    PlaceScrollBar();
}

void UI_clsListBox::Setwidth(int32_t v) {
    if (v == width_) return;
    width_ = std::max(v, kListMinSide);
    BuildBackgroundQuad(backQuad_[0].diffuse, backQuad_[1].diffuse, backQuad_[2].diffuse, backQuad_[3].diffuse);
    PlaceScrollBar();
}

// The value is clamped before the test, so asking for 20 at height 48 does nothing. A new height
// changes the number of visible rows, and RerangeLet adjusts the bar if the rows overflow.
void UI_clsListBox::Setheight(int32_t v) {
    v = std::max(v, kListMinSide);
    if (v == height_) return;
    height_ = v;
    if (itemHeight_ > 0) visibleRowCount_ = static_cast<int16_t>(height_ / itemHeight_);
    BuildBackgroundQuad(backQuad_[0].diffuse, backQuad_[1].diffuse, backQuad_[2].diffuse, backQuad_[3].diffuse);
    ScrollBar().Setheight(height_ - 8);
    RerangeLet(false);
}

// Values outside 0 to Count() are ignored without a report, and the bar keeps its value.
void UI_clsListBox::SetFirstCurCount(int16_t v) {
    if (v >= 0 && v <= Count()) firstCurCount_ = v;
}

// Refuses values below 1, as the row height is a divisor. A later font change measures again and
// replaces it.
void UI_clsListBox::SetItemHeight(int16_t v) {
    if (v < 1) {
        ReportIgnored("ItemHeight", "UI_clsListBox", 11, "row height below 1");
        return;
    }
    itemHeight_ = v;
    visibleRowCount_ = static_cast<int16_t>(height_ / itemHeight_);
    RerangeLet(false);
}

// Keeps the colour as given but tints the quad with alphaValue_ applied, so the list's
// transparency survives a new colour.
void UI_clsListBox::SetAlphaColor(uint32_t v) {
    alphaColor_ = v;
    const auto c = static_cast<uint32_t>(SetAlpha(alphaValue_, v));
    for (auto& vertex : backQuad_) vertex.diffuse = c;
}

void UI_clsListBox::SetFontName(std::u16string_view v) {
    fontName_ = v;
    Measure();
    visibleRowCount_ = static_cast<int16_t>(height_ / itemHeight_);
    RerangeLet(false);
}

// Measures first, since the visible rows follow from the new row height. If the rows overflow, the
// list goes to its end and the bar with it.
void UI_clsListBox::SetfontSize(int16_t v) {
    fontSize_ = v;
    Measure();
    visibleRowCount_ = static_cast<int16_t>(height_ / itemHeight_);
    RerangeLet(true);
}

// Sorts at once and again after each add; 0 stops that but leaves the rows in their present order.
void UI_clsListBox::SetSort(int16_t v) {
    sort_ = v;
    if (v != 0) SortRows();
}

// alphaValue_ is set first because SetAlphaColor reads it. alphaColor_ itself takes on the alpha
// too, so the quad can be built straight from it.
void UI_clsListBox::SetTransparency(int32_t trans) {
    alphaValue_ = WrapAlpha(trans);
    SetAlphaColor(static_cast<uint32_t>(SetAlpha(alphaValue_, alphaColor_)));
    BuildBackgroundQuad(alphaColor_, alphaColor_, alphaColor_, alphaColor_);
}

// ---- re-range ----

void UI_clsListBox::RerangeLet(bool toMax) {
    // A list that fits is left alone. Otherwise the last page is shown, so 30 rows with 12 visible
    // give an offset of 18.
    if (Count() <= visibleRowCount_) return;
    UI_clsScrollBar& bar = ScrollBar();
    bar.SetVisible(kTrue);
    firstCurCount_ = static_cast<int16_t>(Count() - visibleRowCount_);
    bar.SetMax(firstCurCount_);
    // SetMax has to come first, as the value is taken from Max().
    if (toMax) bar.SetValue(bar.Max());
}

// Widens the range if the rows overflow and returns the view to the top, so adding a row undoes
// scrolling.
void UI_clsListBox::RerangeAdd(bool showBar) {
    UI_clsScrollBar& bar = ScrollBar();
    if (Count() > visibleRowCount_) {
        bar.SetVisible(kTrue);
        bar.SetMax(static_cast<int16_t>(Count() - visibleRowCount_));
        if (showBar) isShowScrollBar_ = kTrue;
    }
    bar.SetValue(0);
    firstCurCount_ = 0;
}

// ---- rows ----

bool UI_clsListBox::CheckRow(int16_t row, const char* procedure) const {
    // Row 0, the hidden record, passes; methods that must not touch it test for it themselves.
    if (row >= 0 && row <= Count()) return true;
    ReportIgnored(procedure, "UI_clsListBox", 9, "row " + std::to_string(row) + " outside the list");
    return false;
}

// Tests against the row's own column list, because add sizes it by the column count of that
// moment; a row added before SetColumn lacks the newer columns.
bool UI_clsListBox::CheckCell(int16_t row, int16_t column, const char* procedure) const {
    if (!CheckRow(row, procedure)) return false;
    if (column >= 0 && static_cast<size_t>(column) < rows_[static_cast<size_t>(row)].ColumnTexts.size()) return true;
    // Record 0 takes any column its owner stores into; it is never shown.
    ReportIgnored(procedure, "UI_clsListBox", 9, "column " + std::to_string(column) + " outside the row");
    return false;
}

// Appends to rowTexts_, rows_ and images_ together, since the same index is used in all three.
// Limit, scroll range and sorting come afterwards, as they need the new row in place.
void UI_clsListBox::add(std::u16string_view text, int32_t iconId, std::u16string_view key, uint32_t colour) {
    auto& table = UI().ResTable;
    // IconId is 16 bits wide, hence 32767. A bad id costs the icon, not the row.
    if (iconId < 0 || iconId > 32767) {
        ReportIgnored("add", "UI_clsListBox", 9, "icon " + std::to_string(iconId) + " outside the image table");
        iconId = 0;
    }
    rowTexts_.emplace_back(text);
    if (iconId > 0) ReloadResTexture(iconId);
    const int32_t iconHeight = static_cast<size_t>(iconId) < table.size() ? table[static_cast<size_t>(iconId)].height : 0;
    // Rows share one height, which grows to fit a taller icon and does not shrink here for a
    // smaller one.
    if (itemHeight_ < iconHeight) itemHeight_ = static_cast<int16_t>(iconHeight);
    UI_ListBoxItem item;
    item.ColumnColors.assign(static_cast<size_t>(columnCount_), 0);
    item.ColumnTexts.assign(static_cast<size_t>(columnCount_), std::u16string());
    item.ColumnTexts[0] = text;
    item.ColumnColors[0] = colour;
    item.Key = key;
    item.IconColor = 0xFFFFFFFFu;
    item.IconId = static_cast<int16_t>(iconId);
    rows_.push_back(std::move(item));
    images_.emplace_back();
    // The limit follows the count until ShowItemNum fixes it.
    if (!limitSet_) shownLimit_ = Count();
    RerangeAdd(true);
    // SortRows makes the row images anew, so a single image is needed just for an unsorted list
    // without columns.
    if (sort_ != 0) SortRows();
    else if (!columnsDefined_) UpdateRowImage(Count());
}

// Takes the row out of the parallel lists and clears the selection, whose index could now mean
// another row.
void UI_clsListBox::ReMove(int16_t row) {
    if (row >= 1 && row <= Count()) {
        // The whole row goes, its tick with it.
        rows_.erase(rows_.begin() + row);
        rowTexts_.erase(rowTexts_.begin() + row);
        ReleaseRowImage(row);
        selectedIndex_ = 0;
    }
    if (Count() < shownLimit_) shownLimit_ = Count();
    if (Count() < visibleRowCount_) {
        ScrollBar().SetValue(0);
    } else {
        ScrollBar().SetMax(static_cast<int16_t>(Count() - visibleRowCount_));
        // Keeps a list at its end: with 20 rows, 12 visible and offset 8, a removal leaves a
        // maximum of 7, and the offset goes to 7 as well.
        if (firstCurCount_ > 0) --firstCurCount_;
    }
}

// Removes the rows but keeps columns, sort mode and a limit set by ShowItemNum. Record 0 is made
// anew in each list, as row numbers start at 1.
void UI_clsListBox::Clear() {
    rowTexts_.assign(1, std::u16string());
    rows_.assign(1, UI_ListBoxItem{});
    for (auto& image : images_) UncountTexture(image.Texture.get());
    images_.assign(1, TextureInfo{});
    selectedIndex_ = 0;
    hoverRow_ = 0;
    if (!limitSet_) shownLimit_ = 0;
}

// Rows out of range, 0 included, give an empty text without a report, unlike in GetColumnText.
std::u16string UI_clsListBox::list(int16_t row) const {
    if (row < 1 || row > Count()) return {};
    return rows_[static_cast<size_t>(row)].ColumnTexts[0];
}

std::u16string UI_clsListBox::GetColumnText(int16_t row, int16_t column) const {
    if (!CheckCell(row, column, "GetColumnText")) return {};
    return rows_[static_cast<size_t>(row)].ColumnTexts[static_cast<size_t>(column)];
}

uint32_t UI_clsListBox::GetColumnColor(int16_t row, int16_t column) const {
    if (!CheckCell(row, column, "GetColumnColor")) return 0;
    return rows_[static_cast<size_t>(row)].ColumnColors[static_cast<size_t>(column)];
}

// Colour 0 stands for the current font colour. It is copied in, so a later change of fontColor_
// does not reach this cell.
void UI_clsListBox::AddColumnText(int16_t row, int16_t column, std::u16string_view text, uint32_t colour) {
    if (!CheckCell(row, column, "AddColumnText")) return;
    auto& item = rows_[static_cast<size_t>(row)];
    item.ColumnTexts[static_cast<size_t>(column)] = text;
    item.ColumnColors[static_cast<size_t>(column)] = colour == 0 ? fontColor_ : colour;
}

// Column 0 goes to rowTexts_ as well, because SortRows takes its keys from there. Row 0 is caught
// before CheckCell, so it is reported once.
void UI_clsListBox::SetColumnText(int16_t row, int16_t column, std::u16string_view text) {
    if (row == 0 || !CheckCell(row, column, "SetColumnText")) {
        if (row == 0) ReportIgnored("SetColumnText", "UI_clsListBox", 9, "row 0");
        return;
    }
    rows_[static_cast<size_t>(row)].ColumnTexts[static_cast<size_t>(column)] = text;
    if (column == 0) rowTexts_[static_cast<size_t>(row)] = text;
    UpdateRowImage(row);
}

// Stores 0 as it is, where AddColumnText would put the font colour.
void UI_clsListBox::SetColumnColor(int16_t row, int16_t column, uint32_t colour) {
    if (row == 0 || !CheckCell(row, column, "SetColumnColor")) {
        if (row == 0) ReportIgnored("SetColumnColor", "UI_clsListBox", 9, "row 0");
        return;
    }
    rows_[static_cast<size_t>(row)].ColumnColors[static_cast<size_t>(column)] = colour;
    UpdateRowImage(row);
}

void UI_clsListBox::SetColumnIcon(int16_t row, int16_t iconId) {
    if (row == 0 || !CheckRow(row, "SetColumnIcon")) {
        if (row == 0) ReportIgnored("SetColumnIcon", "UI_clsListBox", 9, "row 0");
        return;
    }
    rows_[static_cast<size_t>(row)].IconId = iconId;
    UpdateRowImage(row);
}

void UI_clsListBox::SetIconColor(int16_t row, uint32_t colour) {
    if (CheckRow(row, "SetIconColor")) rows_[static_cast<size_t>(row)].IconColor = colour;
}

std::u16string UI_clsListBox::GetItemKey(int16_t row) const {
    if (!CheckRow(row, "GetItemKey")) return {};
    return rows_[static_cast<size_t>(row)].Key;
}

// Keys are not compared between rows, so two rows can share one.
void UI_clsListBox::SetItemKey(int16_t row, std::u16string_view key) {
    if (CheckRow(row, "SetItemKey")) rows_[static_cast<size_t>(row)].Key = key;
}

int16_t UI_clsListBox::GetCheckBoxValue(int16_t row) const {
    if (!CheckRow(row, "GetCheckBoxValue")) return 0;
    return rows_[static_cast<size_t>(row)].CheckValue;
}

void UI_clsListBox::SetCheckBoxValue(int16_t row, int16_t value) {
    if (CheckRow(row, "SetCheckBoxValue")) rows_[static_cast<size_t>(row)].CheckValue = value;
}

// Columns from 1 up have set widths and column 0 gets the rest: width 300, a bar of 16 and columns
// of 80 and 60 leave 144. Call it once per column in rising order, before rows are added, because
// each call raises columnCount_ and resize cuts off widths above the given column.
void UI_clsListBox::SetColumn(int16_t column, int16_t columnWidth, int16_t) {
    if (column < 1) {
        ReportIgnored("SetColumn", "UI_clsListBox", 9, "column " + std::to_string(column));
        return;
    }
    // From here on SortRows returns at once and add makes no row image.
    columnsDefined_ = true;
    columnWidths_.resize(static_cast<size_t>(std::max<int16_t>(column, 1)) + 1, 0);
    columnWidths_[static_cast<size_t>(column)] = columnWidth;
    ++columnCount_;
    int32_t sum = 0;
    for (int16_t k = 1; k < columnCount_ && static_cast<size_t>(k) < columnWidths_.size(); ++k)
        sum += columnWidths_[static_cast<size_t>(k)];
    firstColumnWidth_ = static_cast<int16_t>(width_ - ScrollWidth() - sum);
}

// Column 0 is worked out on each call and includes the room under the bar: 300 less 140 gives 160.
// Unknown columns give 0.
int16_t UI_clsListBox::GetColumnWidth(int16_t column) const {
    if (column < 0 || static_cast<size_t>(column) >= columnWidths_.size()) return 0;
    if (column == 0) {
        int32_t sum = 0;
        for (int16_t k = 1; k < columnCount_ && static_cast<size_t>(k) < columnWidths_.size(); ++k)
            sum += columnWidths_[static_cast<size_t>(k)];
        return static_cast<int16_t>(width_ - sum);
    }
    return columnWidths_[static_cast<size_t>(column)];
}

// Row 0 is reported here, a row past the end by CheckRow, and a negative one is refused silently.
// The selection keeps its index, so a selected row hands it to its partner.
void UI_clsListBox::SwitchItem(int16_t a, int16_t b) {
    if (a < 1 || b < 1 || !CheckRow(a, "SwitchItem") || !CheckRow(b, "SwitchItem")) {
        if (a == 0 || b == 0) ReportIgnored("SwitchItem", "UI_clsListBox", 9, "row 0");
        return;
    }
    // The rows change places whole: texts, colours, icon, key, tick and image.
    std::swap(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(b)]);
    std::swap(rowTexts_[static_cast<size_t>(a)], rowTexts_[static_cast<size_t>(b)]);
    std::swap(images_[static_cast<size_t>(a)], images_[static_cast<size_t>(b)]);
}

// Sets the limit without removing rows. From now on add no longer raises it, while ReMove lowers
// it if fewer rows remain. With n 30 and 12 visible the bar ends at 18.
void UI_clsListBox::ShowItemNum(int16_t n) {
    if (n < 0 || n > Count()) return;
    shownLimit_ = n;
    limitSet_ = true;
    if (n < visibleRowCount_) {
        ScrollBar().SetValue(0);
        if (Count() > 0) firstCurCount_ = 0;
    } else {
        ScrollBar().SetVisible(kTrue);
        ScrollBar().SetMax(static_cast<int16_t>(n - visibleRowCount_));
    }
}

// Scrolls so that the row is the last visible one: row 15 with 12 visible gives offset 3. Row 0
// clears the selection and goes to the top.
void UI_clsListBox::Selected(int16_t row) {
    if (row > Count()) return;
    selectedIndex_ = row;
    UI_clsScrollBar& bar = ScrollBar();
    if (row > visibleRowCount_) {
        bar.SetValue(static_cast<int16_t>(row - visibleRowCount_));
        // Read back from the bar, so the list follows whatever value the bar accepted.
        firstCurCount_ = bar.Value();
    } else {
        bar.SetValue(0);
        firstCurCount_ = 0;
    }
}

void UI_clsListBox::AddItemIcon(TextureRef texture, int16_t left, int16_t width, int16_t height) {
    decorations_.push_back(Decoration{std::move(texture), left, width, height});
    decorationsOn_ = true;
}

void UI_clsListBox::ClearItemIcon() {
    for (auto& d : decorations_) UncountTexture(d.texture.get());
    decorations_.assign(1, Decoration{});
    decorationsOn_ = false;
}

// Orders the rows by the first character of rowTexts_. A list with columns stays as it is, and
// with two or more rows a single empty text cancels the sort before a row has moved.
void UI_clsListBox::SortRows() {
    if (Count() == 0 || columnsDefined_) return;
    const size_t n = static_cast<size_t>(Count());
    if (n >= 2)
        for (size_t i = 1; i <= n; ++i)
            if (rowTexts_[i].empty()) {
                ReportIgnored("SortRows", "UI_clsListBox", 9, "row " + std::to_string(i) + " has no text to sort by");
                return;
            }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{1});
    // Stable, so rows with the same first character keep their order: Bob, Ann, Bill become Ann,
    // Bob, Bill.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        return FirstCharCode(rowTexts_[x]) < FirstCharCode(rowTexts_[y]);
    });
    // Whole rows follow their texts, so every row shows the text the type-ahead finds there.
    std::vector<UI_ListBoxItem> rows(1);
    std::vector<std::u16string> texts(1);
    for (size_t i : order) {
        // Moving empties the old entries, so the old lists must not be read again until the new
        // ones replace them below.
        rows.push_back(std::move(rows_[i]));
        texts.push_back(std::move(rowTexts_[i]));
    }
    // The old images belong to old positions; they are uncounted and dropped here and made anew
    // once the rows are in place.
    for (auto& image : images_) UncountTexture(image.Texture.get());
    images_.assign(n + 1, TextureInfo{});
    rows_ = std::move(rows);
    rowTexts_ = std::move(texts);
    // Both indices could point at different rows now.
    selectedIndex_ = 0;
    hoverRow_ = 0;
    for (size_t i = 1; i <= n; ++i) UpdateRowImage(static_cast<int16_t>(i));
    // Back to the top; false leaves isShowScrollBar_ as it was.
    RerangeAdd(false);
}

}  // namespace toolkit
