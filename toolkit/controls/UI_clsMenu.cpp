/*
 * Keeps a pop-up menu of text rows over a plain or pictured background and reports the clicked row
 * by its caption. Create or CreateEx comes first, because AddMenuItem takes margins, font and
 * position from it when it places a row and renders its text. Real rows start at index 1, so a
 * hoverIndex_ of 0 can mean that no row is hit. MouseIn sets hoverIndex_ and Render draws the
 * highlight from it. Row positions are absolute, so moving the menu has to shift every row.
 */
#include "toolkit/controls/UI_clsMenu.h"

#include "platform/gfx/TextureLoader.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Files.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace gfx = platform::gfx;

namespace {

// The highlight is drawn over the finished text, so its alpha must stay low enough for the caption
// to show through.
constexpr uint32_t kHighlight = ARGB(100, 49, 106, 197);
constexpr uint32_t kGrey = ARGB(255, 100, 100, 100);

}  // namespace

UI_clsMenu::UI_clsMenu() = default;

UI_clsMenu::~UI_clsMenu() { Delete(); }

void UI_clsMenu::SetLeft(int16_t v) {
    // The shift must be taken before left_ is overwritten: moving from 100 to 130 adds 30 to each
    // row and keeps its place within the menu.
    const int32_t d = v - left_;
    for (size_t i = 1; i < rows_.size(); ++i) {
        rows_[i].textX += d;
        rows_[i].rowX += d;
    }
    left_ = v;
    FillBack();
}

void UI_clsMenu::SetTop(int16_t v) {
    const int32_t d = v - top_;
    for (size_t i = 1; i < rows_.size(); ++i) {
        rows_[i].textY += d;
        rows_[i].rowY += d;
    }
    top_ = v;
    FillBack();
}

// With a background picture the call is ignored altogether. Otherwise it replaces the row widths
// given to AddMenuItem: a width of 200 with margins of 10 makes each row 180 wide.
void UI_clsMenu::Setwidth(int16_t v) {
    if (backTexture_) return;
    width_ = v;
    for (size_t i = 1; i < rows_.size(); ++i) rows_[i].rowWidth = width_ - 2 * hMargin_;
    FillBack();
}

// With a picture no quad is needed, as Render passes height_ straight to the sprite. The rows stay
// where they are.
void UI_clsMenu::Setheight(int16_t v) {
    height_ = v;
    if (!backTexture_) FillBack();
}

// The quad holds copies of position, size and colour, so each change to one of them has to be
// followed by this call when the plain background is in use.
void UI_clsMenu::FillBack() {
    SetQuad(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(width_),
            static_cast<float>(height_), backColor_, backColor_, backColor_, backColor_, backQuad_);
}

void UI_clsMenu::Setup(int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight, int16_t iHorizontalMargin,
                       int16_t iVerticalMargin, int16_t iVerticalInterval, std::u16string_view strFontName,
                       int16_t iFontSize, uint32_t lngFontColor) {
    left_ = iLeft;
    top_ = iTop;
    width_ = iWidth;
    height_ = iHeight;
    hMargin_ = iHorizontalMargin;
    vMargin_ = iVerticalMargin;
    vInterval_ = iVerticalInterval;
    fontName_ = strFontName;
    fontSize_ = iFontSize;
    fontColor_ = lngFontColor;
    // The colour depends on whether a picture is present, so both callers set backTexture_ before
    // they call Setup.
    backColor_ = backTexture_ ? ARGB(255, 255, 255, 255) : ARGB(150, 255, 255, 255);
    FillBack();
}

void UI_clsMenu::Create(const std::string& strBgPath, int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                        int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                        std::u16string_view strFontName, int16_t iFontSize, uint32_t lngFontColor) {
    // An empty path loads nothing and keeps the picture already held, if there is one.
    if (!strBgPath.empty()) {
        auto& ui = UI();
        // Loading goes into a local reference, so a failure throws while the old picture and all
        // settings are still untouched.
        TextureRef texture;
        if (!ui.Device ||
            gfx::Failed(gfx::CreateTextureFromFileEx(ui.Device, platform::sys::ResolvePath(strBgPath),
                                                     gfx::kDefaultValue, gfx::kDefaultValue, 0, 0, gfx::Format::Unknown,
                                                     gfx::Pool::Managed, gfx::ImageFilter::None, gfx::ImageFilter::None,
                                                     ARGB(0, 255, 0, 0), nullptr, texture.put())))
            throw platform::sys::VbError(platform::sys::err::kFileNotFound, "cannot load the picture " + strBgPath);
        UncountTexture(backTexture_.get());
        backTexture_ = texture;
        CountTexture(backTexture_.get());
    }
    Setup(iLeft, iTop, iWidth, iHeight, iHorizontalMargin, iVerticalMargin, iVerticalInterval, strFontName, iFontSize,
          lngFontColor);
}

void UI_clsMenu::CreateEx(TextureRef D3DTexture, int16_t iLeft, int16_t iTop, int16_t iWidth, int16_t iHeight,
                          int16_t iHorizontalMargin, int16_t iVerticalMargin, int16_t iVerticalInterval,
                          std::u16string_view strFontName, int16_t iFontSize, uint32_t lngFontColor) {
    UncountTexture(backTexture_.get());
    // A null texture is accepted and gives the plain coloured background.
    backTexture_ = std::move(D3DTexture);
    Setup(iLeft, iTop, iWidth, iHeight, iHorizontalMargin, iVerticalMargin, iVerticalInterval, strFontName, iFontSize,
          lngFontColor);
}

// Replaces the row's texture, taking the old one out of the count before its reference is
// overwritten. It also overwrites textWidth and textHeight, which SetEnabledItem has to allow for.
void UI_clsMenu::RenderCaption(MenuRow& row, uint32_t colour) {
    UncountTexture(row.texture.get());
    row.texture = TextToTexture(row.caption, fontName_, fontSize_, colour, &row.textWidth, &row.textHeight, false,
                                false, false, false, false, ARGB(255, 55, 55, 55));
    CountTexture(row.texture.get());
}

// Places the row below the existing ones. With top_ 50, a vertical margin of 5, an interval of 3
// and two rows of 20, the third starts at 50 + 5 + 23 + 23 = 101. A text 14 high in a row of 20
// sits 3 pixels lower.
void UI_clsMenu::AddMenuItem(std::u16string_view strCaption, int16_t iWidth, int16_t iHeight) {
    int32_t y = top_ + vMargin_;
    for (size_t i = 1; i < rows_.size(); ++i) y += rows_[i].rowHeight + vInterval_;
    MenuRow row;
    row.rowX = left_ + hMargin_;
    row.rowY = y;
    row.rowWidth = iWidth;
    row.rowHeight = iHeight;
    row.caption = strCaption;
    RenderCaption(row, fontColor_);
    row.textX = row.rowX;
    row.textY = RoundEven((iHeight - row.textHeight) / 2.0 + row.rowY);
    rows_.push_back(std::move(row));
}

// Must use the same spacing rule as AddMenuItem, or rows would jump after a deletion. Only the
// vertical positions are recomputed.
void UI_clsMenu::LayoutRows() {
    int32_t y = top_ + vMargin_;
    for (size_t i = 1; i < rows_.size(); ++i) {
        rows_[i].rowY = y;
        rows_[i].textY = RoundEven((rows_[i].rowHeight - rows_[i].textHeight) / 2.0 + y);
        y += rows_[i].rowHeight + vInterval_;
    }
}

// Returns the first match, so a later row with the same caption can't be reached. Index 0 is
// skipped, which keeps an empty caption from matching the blank row. The pointer is good only
// until rows_ changes.
UI_clsMenu::MenuRow* UI_clsMenu::Find(std::u16string_view caption) {
    for (size_t i = 1; i < rows_.size(); ++i)
        if (rows_[i].caption == caption) return &rows_[i];
    return nullptr;
}

void UI_clsMenu::DeleteMenuItem(std::u16string_view strCaption) {
    for (size_t i = 1; i < rows_.size(); ++i)
        if (rows_[i].caption == strCaption) {
            UncountTexture(rows_[i].texture.get());
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
            LayoutRows();
            // The removed row may have been the last one, leaving the hover index past the end.
            if (hoverIndex_ >= static_cast<int16_t>(rows_.size())) hoverIndex_ = 0;
            return;
        }
}

void UI_clsMenu::SetEnabledItem(std::u16string_view strCaption, int16_t bEnabled) {
    MenuRow* row = Find(strCaption);
    if (!row || row->enabled == bEnabled) return;
    row->enabled = bEnabled;
    // The old text size is put back after rendering, because textY was worked out from it and the
    // row is not laid out again.
    const int32_t w = row->textWidth, h = row->textHeight;
    RenderCaption(*row, bEnabled ? fontColor_ : kGrey);
    row->textWidth = w;
    row->textHeight = h;
}

int16_t UI_clsMenu::GetEnabledItem(std::u16string_view strCaption) const {
    // Find is not const but changes nothing, hence the cast. An unknown caption answers kFalse,
    // the same as a disabled row.
    return const_cast<UI_clsMenu*>(this)->Find(strCaption) ? const_cast<UI_clsMenu*>(this)->Find(strCaption)->enabled
                                                           : kFalse;
}

// Returns a caption only for a click on an enabled row; hovering, missing the rows or a hidden
// menu gives an empty string. The hover index is worked out afresh on each call that gets past the
// first test.
std::u16string UI_clsMenu::MouseIn(float x, float y, int16_t IsClick, int16_t) {
    if (!visible_ || !RenderFlagOn()) return {};
    hoverIndex_ = 0;
    for (size_t i = 1; i < rows_.size(); ++i) {
        const MenuRow& r = rows_[i];
        if (InsideRect(x, y, static_cast<float>(r.rowX), static_cast<float>(r.rowY), static_cast<float>(r.rowWidth),
                       static_cast<float>(r.rowHeight))) {
            hoverIndex_ = static_cast<int16_t>(i);
            break;
        }
    }
    if (hoverIndex_ == 0 || IsClick != kTrue) return {};
    // A click on a disabled row closes the menu too, but returns an empty string.
    visible_ = kFalse;
    const MenuRow& r = rows_[hoverIndex_];
    return r.enabled ? r.caption : std::u16string();
}

void UI_clsMenu::Render() {
    if (!visible_) return;
    UnbindTexture();
    if (backTexture_) DrawSprite(backTexture_.get(), 0, 0, static_cast<float>(width_), static_cast<float>(height_),
                                 static_cast<float>(left_), static_cast<float>(top_));
    else DrawUntexturedQuad(backQuad_);
    for (size_t i = 1; i < rows_.size(); ++i) {
        const MenuRow& r = rows_[i];
        DrawSprite(r.texture.get(), 0, 0, static_cast<float>(r.textWidth), static_cast<float>(r.textHeight),
                   static_cast<float>(r.textX), static_cast<float>(r.textY));
    }
    // The upper bound is checked because rows can be deleted between MouseIn and Render. The
    // highlight comes last so that it tints the row together with its text.
    if (hoverIndex_ >= 1 && hoverIndex_ < static_cast<int16_t>(rows_.size())) {
        const MenuRow& r = rows_[hoverIndex_];
        SetQuad(static_cast<float>(r.rowX), static_cast<float>(r.rowY), static_cast<float>(r.rowWidth),
                static_cast<float>(r.rowHeight), kHighlight, kHighlight, kHighlight, kHighlight, highlightQuad_);
        DrawUntexturedQuad(highlightQuad_);
    }
}

// Leaves one blank row, which keeps index 0 reserved for later AddMenuItem calls. The destructor
// runs this again after an owner's call and then finds only null textures.
void UI_clsMenu::Delete() {
    for (auto& r : rows_) UncountTexture(r.texture.get());
    UncountTexture(backTexture_.get());
    backTexture_ = nullptr;
    rows_.assign(1, MenuRow{});
    hoverIndex_ = 0;
}

}  // namespace toolkit
