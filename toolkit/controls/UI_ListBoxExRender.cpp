// The grouped list as a control: properties and creation, the line pitch and scroll range, the
// visible range with its clips, drawing with hover and selection bars, the mouse result texts,
// link and toggle clicks, CheckRect, icons and bar textures.
#include <algorithm>

#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsListBoxEx.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// A bar picture taken over: the one it replaces is no longer counted, the new one is.
void TakeListExBar(TextureInfo& bar, TextureRef texture, int32_t width, int32_t height) {
    // Uncounting comes first, because the assignment may free the old texture.
    if (bar.Texture) UncountTexture(bar.Texture.get());
    bar.Texture = std::move(texture);
    bar.width = width;
    bar.height = height;
    if (bar.Texture) CountTexture(bar.Texture.get());
}

}  // namespace

// The line pitch is the sample character's height plus 3 pixels: 13 gives 16.
void UI_clsListBoxEx::MeasureItemHeight() {
    itemHeight_ = static_cast<int16_t>(measure_->Compute_Y(u"鹰", fontName_, fontSize_) + 3);
}

// With fromSkin, a size or font already set is kept; position and colours are reset either way.
// bar_ must have been created, since its width places it: with width_ 48 and a 16-pixel bar its
// left edge is 64, one bar width away from the text. The font has to be settled before
// MeasureItemHeight.
void UI_clsListBoxEx::Defaults(bool fromSkin) {
    visible_ = kTrue;
    left_ = 0;
    top_ = 0;
    if (!fromSkin || width_ == 0) width_ = 48;
    if (!fromSkin || height_ == 0) height_ = 200;
    if (!fromSkin || fontName_.empty()) fontName_ = u"宋体";
    if (!fromSkin || fontSize_ == 0) fontSize_ = 10;
    fontColor_ = 0xFFFFFFFFu;
    moveColor_ = 0x40FFFF00u;
    selectColor_ = 0x8080FF80u;
    rimColor_ = 0x00000001u;
    bar_->SetLeft(left_ + width_ + bar_->width());
    bar_->SetTop(top_);
    bar_->Setheight(height_);
    bar_->SetValue(0);
    bar_->SetMax(10);
    bar_->SetWheelValue(8);
    bar_->SetChangePerClick(4);
    MeasureItemHeight();
    firstShown_ = 1;
}

void UI_clsListBoxEx::Create(FIBITMAP* upImage, FIBITMAP* downImage, FIBITMAP* thumbImage, FIBITMAP* slotImage) {
    bar_->CreateEx(upImage, downImage, thumbImage, slotImage, 0);
    Defaults(false);
}

void UI_clsListBoxEx::CreateFromSkin(std::u16string_view skinName, std::u16string_view upName,
                                     std::u16string_view downName, std::u16string_view thumbName,
                                     std::u16string_view slotName) {
    bar_->CreateFromSkin(skinName, upName, downName, thumbName, slotName, 0);
    Defaults(true);
}

std::u16string UI_clsListBoxEx::SkinName() const { return bar_->SkinName(); }
std::u16string UI_clsListBoxEx::ScrollBarName() const { return bar_->ScrollBarName(); }

void UI_clsListBoxEx::SetLeft(int32_t v) {
    if (v == left_) return;
    left_ = v;
    bar_->SetLeft(left_ + width_ + bar_->width());
}

void UI_clsListBoxEx::SetTop(int32_t v) {
    if (v == top_) return;
    top_ = v;
    bar_->SetTop(top_);
}

// The total takes in the gap and the bar, 48 + 2 * 16 = 80, unless the bar is hidden and has no
// skin.
int32_t UI_clsListBoxEx::width() const {
    if (!bar_->Visible() && bar_->SkinName().empty()) return width_;
    return width_ + 2 * bar_->width();
}

// With a skinned bar v is the total width, so 80 with a 16-pixel bar leaves 48 for the text. Runs
// already broken keep their breaks; only later WrapBlock calls use the new width.
void UI_clsListBoxEx::Setwidth(int32_t v) {
    if (v == width_) return;
    width_ = bar_->SkinName().empty() ? v : v - 2 * bar_->width();
    bar_->SetLeft(left_ + width_ + bar_->width());
    if (selectTexture_.width == 0) selectTexture_.width = width_ + bar_->width();
    if (moveTexture_.width == 0) moveTexture_.width = width_ + bar_->width();
}

void UI_clsListBoxEx::Setheight(int32_t v) {
    if (v == height_) return;
    height_ = v;
    bar_->Setheight(height_);
    ScrollRange();
}

void UI_clsListBoxEx::SetFontName(std::u16string_view v) {
    if (v == fontName_) return;
    fontName_ = v;
    // A selection picture's height fixes the pitch, so the font decides it only while there is
    // none.
    if (selectTexture_.height == 0) MeasureItemHeight();
    ScrollRange();
}

void UI_clsListBoxEx::SetfontSize(int16_t v) {
    if (v == fontSize_) return;
    fontSize_ = v;
    if (selectTexture_.height == 0) MeasureItemHeight();
    ScrollRange();
}

// Style 0 turns alwaysSelect_ on; changing to another style does not turn it off.
void UI_clsListBoxEx::SetStyle(int16_t v) {
    style_ = v;
    if (v == 0) alwaysSelect_ = kTrue;
}

// In a height of 200, 13 lines of 16 need 208 and bring up the bar, while 12 need 192 and fit.
// When they fit, the bar's value goes back to 0 and the range is set here, because SetShownRange
// returns early in that case.
void UI_clsListBoxEx::ScrollRange() {
    if (height_ < itemHeight_ * curLineNum_) {
        bar_->SetMax(RangeMax());
        bar_->SetVisible(kTrue);
    } else {
        bar_->SetVisible(kFalse);
        bar_->SetValue(0);
        firstShown_ = LastRun() > 0 ? 1 : 0;
        lastShown_ = LastRun();
    }
    SetShownRange(curLineNum_);
}

// Pixels scrolled away: a bar value of 10 with ChangePerClick 4 gives 40.
int32_t UI_clsListBoxEx::ScrollOffset() { return bar_->Value() * static_cast<int32_t>(bar_->ChangePerClick()); }

// Finds the first and last run to draw and how far each is cut. ClipTop is the number of rows
// hidden above the list, ClipHeight the number taken off the drawn height. Zero `lines` stands for
// curLineNum_; when the lines fit, range and clips stay as they are.
void UI_clsListBoxEx::SetShownRange(int32_t lines) {
    if (LastRun() == 0) {
        firstShown_ = 0;
        lastShown_ = 0;
        return;
    }
    if (lines == 0) lines = curLineNum_;
    if (itemHeight_ * lines <= height_) return;
    const int32_t s = ScrollOffset();
    int32_t first = -1, last = -1;
    for (int32_t i = 1; i <= LastRun(); ++i) {
        UI_ListBoxExBlock& r = blocks_[static_cast<size_t>(i)];
        if (r.State != BlockShown) continue;
        // The run's lower edge, counted from the list's top. A run 14 high at Y 32 with offset 40
        // has bottom 6, so 8 rows are clipped and 6 remain.
        const int32_t bottom = r.Y + r.Height - s;
        if (bottom > 0 && bottom < r.Height) {
            if (first < 0) first = i;
            r.ClipTop = r.Height - bottom;
            r.ClipHeight = r.ClipTop;
        } else if (bottom <= 0) {
            r.ClipHeight = r.Height;
        } else {
            if (first < 0) first = i;
            r.ClipTop = 0;
            r.ClipHeight = 0;
            // Rows below the list's lower edge: with height_ 200, offset 0, Y 192 and Height 14 it
            // is 6, so 8 rows are drawn.
            const int32_t over = r.Y + r.Height - height_ - s;
            if (over >= 0 && over < r.Height) {
                last = i;
                r.ClipHeight = over;
            } else if (over < 0) {
                last = i;
            } else {
                if (last < 0) last = i - 1;
                // Text runs lie in display order: every later one is below the list too (an
                // icon run keeps the place the reader gave it, so only a text run ends the walk).
                if (!r.Text.empty()) break;
            }
        }
    }
    firstShown_ = static_cast<int16_t>(first < 0 ? 0 : first);
    lastShown_ = static_cast<int16_t>(last < 0 ? LastRun() : last);
}

// Handles one frame: places the hover and selection bars, finds the run under the mouse, draws the
// runs and then feeds the scroll bar. The result is "2" for a click on an item, "3" for a double
// click, "1;" plus the link while hovering over it and "2;" plus the link when it is clicked. A
// link's text replaces an item's.
std::u16string UI_clsListBoxEx::Render(int32_t x, int32_t y, int16_t isClick, int16_t mouseDown, int16_t dblClick) {
    if (!visible_) return {};
    std::u16string result;
    const int32_t s = ScrollOffset();
    const int32_t sbw = bar_->width();
    if (style_ == 0 || style_ == 3) {
        // Indexes left from a longer list would read past blocks_, so the range is renewed and
        // both marks are dropped.
        if (firstShown_ > LastRun() || lastShown_ > LastRun()) SetShownRange(curLineNum_);
        if (moveItem_ > LastRun() || selectItem_ > LastRun()) moveItem_ = selectItem_ = 0;
        // The highlight ends before a visible bar (48 + 16 = 64) and covers its place when it is
        // hidden (80).
        const int32_t barWidth = bar_->Visible() ? width_ + sbw : width_ + 2 * sbw;
        selectTexture_.width = moveTexture_.width = barWidth;
        auto fill = [&](TextureInfo& bar, int16_t index, uint32_t colour) {
            const UI_ListBoxExBlock& r = blocks_[static_cast<size_t>(index)];
            // Undoes the centring of SetItemTop: with pitch 20, Height 14 and Y 23, m is 3, so the
            // bar starts at 20 and, 17 high, ends with the text at 37.
            const int32_t m = (itemHeight_ - r.Height) / 2;
            SetQuad(static_cast<float>(left_), static_cast<float>(top_ + r.Y - s + r.ClipTop - m),
                    static_cast<float>(barWidth), static_cast<float>(itemHeight_ - r.ClipHeight - m), colour, colour,
                    colour, colour, bar.Quad);
        };
        if (selectItem_ > 0) fill(selectTexture_, selectItem_, selectColor_);
        if (moveItem_ > 0) fill(moveTexture_, moveItem_, moveColor_);
        if (UI().UIRenderFlag) {
            UnbindTexture();
            if (selectItem_ > 0 && selectItem_ >= firstShown_ && selectItem_ <= lastShown_ &&
                blocks_[static_cast<size_t>(selectItem_)].State == BlockShown)
                DrawUntexturedQuad(selectTexture_.Quad);
            // The hover bar is drawn only when it lies wholly inside the list.
            if (moveItem_ > 0 && moveTexture_.Quad[0].y >= top_ && moveTexture_.Quad[2].y <= top_ + height_)
                DrawUntexturedQuad(moveTexture_.Quad);
        }
    }
    // The range is kept within the runs whatever the style (Clear leaves it as it was).
    const int32_t first = std::max<int32_t>(firstShown_, 1);
    const int32_t lastRun = std::min<int32_t>(lastShown_, LastRun());
    auto drawX = [&](const UI_ListBoxExBlock& r) {
        return r.Alignment == 8 ? left_ + r.X + (width_ + sbw - r.Width) / 2 : left_ + r.X;
    };
    std::u16string hoverLink, hoverLinkText;
    bool hoverSet = false;
    if (x >= left_ && x <= left_ + width_ + sbw && y >= top_ && y <= top_ + height_ && UI().UIRenderFlag) {
        for (int32_t i = first; i <= lastRun; ++i) {
            UI_ListBoxExBlock& r = blocks_[static_cast<size_t>(i)];
            if (r.State != BlockShown) continue;
            const int32_t top = top_ + r.Y - s + r.ClipTop;
            const int32_t drawn = r.Height - r.ClipHeight;
            if ((style_ == 0 || style_ == 3) && top <= y && y <= top + drawn) {
                moveItem_ = static_cast<int16_t>(i);
                // In style 3 a run without a Pkey can be hovered over but not selected here.
                if (mouseDown && r.Alignment == 0 && !(style_ == 3 && r.Pkey.empty()))
                    selectItem_ = static_cast<int16_t>(i);
                if (isClick) result = u"2";
                if (dblClick) result = u"3";
            }
            if (Grouped() && !r.Link.empty()) {
                const int32_t rx = drawX(r);
                if (rx <= x && x <= rx + r.Width && top <= y && y <= top + drawn) {
                    hoverLink = r.Link;
                    hoverLinkText = r.LinkText;
                    hoverSet = true;
                    // A click counts only after an earlier frame saw the button down over a link;
                    // that frame took the other branch and set linkPressed_.
                    if (isClick && linkPressed_) {
                        if (txt::Left(r.Link, 9) != u"1;Expande") {
                            result = u"2;" + r.Link;
                            selectItem_ = static_cast<int16_t>(i);
                        } else {
                            // The link's last character is the toggle's state: "0" makes `open`
                            // true and the link is rewritten with ";1", so the next click goes the
                            // other way. The run is reached by index afterwards, since `r` would
                            // dangle if blocks_ were reallocated.
                            const std::u16string key = r.ItemKey;
                            const bool open = !r.Link.empty() && r.Link.back() == u'0';
                            ItemExpanded(key, open ? kTrue : kFalse);
                            blocks_[static_cast<size_t>(i)].Link = u"1;Expande;" + key + (open ? u";1" : u";0");
                            SetLink(key, blocks_[static_cast<size_t>(i)].Link, open ? u"－ " : u"＋ ", u"");
                        }
                    } else {
                        linkPressed_ = mouseDown;
                        result = u"1;" + r.Link;
                    }
                    break;
                }
            }
        }
    }
    // A toggle click may have changed the runs and the range, so range and offset are read again
    // before drawing.
    const int32_t drawFirst = std::max<int32_t>(firstShown_, 1);
    const int32_t drawLast = std::min<int32_t>(lastShown_, LastRun());
    const int32_t offset = ScrollOffset();
    for (int32_t i = drawFirst; i <= drawLast; ++i) {
        if (!blocks_[static_cast<size_t>(i)].Texture && !blocks_[static_cast<size_t>(i)].Text.empty())
            LoadBlockTexture(static_cast<int16_t>(i));
        const UI_ListBoxExBlock& r = blocks_[static_cast<size_t>(i)];
        const int32_t rx = drawX(r);
        const int32_t top = top_ + r.Y - offset + r.ClipTop;
        if (top >= top_ + height_ || r.State != BlockShown) continue;
        platform::gfx::ITexture* image = nullptr;
        // Comparing link and text, not the index, turns the pieces of a wrapped link red together,
        // because WrapBlock gives them the same Link and LinkText.
        if (r.HoverTexture && hoverSet && r.Link == hoverLink && r.LinkText == hoverLinkText)
            image = r.HoverTexture.get();
        else if (r.IconIndex > 0 && r.IconIndex < static_cast<int32_t>(icons_.size()))
            image = icons_[static_cast<size_t>(r.IconIndex)].Texture.get();
        else
            image = r.Texture.get();
        // The source starts at ClipTop and loses ClipHeight rows, so a cut run is cropped and not
        // squeezed.
        DrawSprite(image, 0, static_cast<float>(r.ClipTop), static_cast<float>(r.Width),
                   static_cast<float>(r.Height - r.ClipHeight), static_cast<float>(rx), static_cast<float>(top));
    }
    // A strip one pitch high below the list still counts as inside. Beyond it the wheel is
    // released, and a click clears the selection unless alwaysSelect_ is set.
    if (x < left_ || x > left_ + width_ + 2 * sbw || y < top_ || y > top_ + height_ + itemHeight_) {
        bar_->SetMouseWheel(kFalse);
        moveItem_ = 0;
        if (isClick && !alwaysSelect_) selectItem_ = 0;
    } else {
        bar_->SetMouseWheel(kTrue);
        if (x >= left_ + width_ + sbw) moveItem_ = 0;
        // The hover mark lasts until the mouse is one pitch below its run: Y 23, Height 14, pitch
        // 20 and offset 0 give top_ + 57.
        int32_t limit = top_ + itemHeight_;
        if (moveItem_ > 0 && moveItem_ <= LastRun()) {
            const UI_ListBoxExBlock& r = blocks_[static_cast<size_t>(moveItem_)];
            limit = top_ + r.Y - offset + r.Height + itemHeight_;
        }
        if (y >= limit) {
            moveItem_ = 0;
            if (isClick && !alwaysSelect_) selectItem_ = 0;
        }
    }
    if (bar_->Visible()) {
        const int16_t before = bar_->Value();
        bar_->MouseIn(x, y, isClick, mouseDown);
        // The runs are already drawn by now, so a moved bar takes effect on them at the next
        // Render.
        if (bar_->Value() != before) SetShownRange(curLineNum_);
        bar_->Render();
    }
    return result;
}

// Tests the same clipped rectangles as Render, so the part of a link scrolled out of view does not
// react. A link starting with "0" does not count.
bool UI_clsListBoxEx::CheckRect(int16_t x, int16_t y) {
    if (!visible_) return false;
    const int32_t s = ScrollOffset();
    const int32_t sbw = bar_->width();
    const int32_t first = std::max<int32_t>(firstShown_, 1);
    const int32_t last = std::min<int32_t>(lastShown_, LastRun());
    for (int32_t i = first; i <= last; ++i) {
        const UI_ListBoxExBlock& r = blocks_[static_cast<size_t>(i)];
        if (!r.Link.empty()) {
            const int32_t rx = r.Alignment == 8 ? left_ + r.X + (width_ + sbw - r.Width) / 2 : left_ + r.X;
            const int32_t top = top_ + r.Y - s + r.ClipTop;
            if (rx <= x && x <= rx + r.Width && top <= y && y <= top + r.Height - r.ClipHeight && r.Link[0] != u'0')
                return true;
        } else if (bar_->Visible() && bar_->Left() <= x && x <= bar_->Left() + sbw && bar_->Top() <= y &&
                   y <= bar_->Top() + bar_->height()) {
            return true;
        }
    }
    return false;
}

// An id already present keeps its first picture. Icons must be loaded before the lines that use
// them, because ParseItemText stores the icon's index and size in the run.
void UI_clsListBoxEx::LoadIcon(int32_t iconId, TextureRef texture, int32_t iconWidth, int32_t iconHeight) {
    if (FindIcon(iconId) != 0) return;
    icons_.push_back({iconId, std::move(texture), iconWidth, iconHeight});
}

void UI_clsListBoxEx::LoadItemMoveTexture(TextureRef texture, int32_t barWidth, int32_t barHeight) {
    TakeListExBar(moveTexture_, std::move(texture), barWidth, barHeight);
    itemHeight_ = static_cast<int16_t>(barHeight);
}

// A height above 0 here also stops SetFontName and SetfontSize from measuring the pitch again.
void UI_clsListBoxEx::LoadItemSelectTexture(TextureRef texture, int32_t barWidth, int32_t barHeight) {
    TakeListExBar(selectTexture_, std::move(texture), barWidth, barHeight);
    itemHeight_ = static_cast<int16_t>(barHeight);
}

// UncountTexture needs the pointer, so it comes before reset. LoadIcon does not count its
// pictures, so they are only released.
void UI_clsListBoxEx::Delete() {
    if (bar_) bar_->Delete();
    if (moveTexture_.Texture) UncountTexture(moveTexture_.Texture.get());
    if (selectTexture_.Texture) UncountTexture(selectTexture_.Texture.get());
    moveTexture_.Texture.reset();
    selectTexture_.Texture.reset();
    for (auto& icon : icons_) icon.Texture.reset();
    Clear();
}

}  // namespace toolkit
