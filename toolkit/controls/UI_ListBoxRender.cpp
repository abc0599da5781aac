// The list box's row images, drawing, mouse poll, keys and release.
#include <algorithm>
#include <string>

#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {

constexpr int kListBoxButtons = static_cast<int>(SkinSection::Buttons);
constexpr uint32_t kListHoverWait = 500;
constexpr uint32_t kListReleaseAfter = 60000;

struct ListPicture {
    platform::gfx::ITexture* texture = nullptr;
    int32_t width = 0, height = 0;
};

const TextureInfo kNoRowImage{};

// Copies `text` over `target` at (x, y) without blending; nothing when it would not fit whole.
void PasteCell(FIBITMAP* target, FIBITMAP* text, int32_t x, int32_t y) {
    if (!text) return;
    if (x >= 0 && y >= 0 && x + static_cast<int32_t>(FreeImage_GetWidth(text)) <= static_cast<int32_t>(FreeImage_GetWidth(target)) &&
        y + static_cast<int32_t>(FreeImage_GetHeight(text)) <= static_cast<int32_t>(FreeImage_GetHeight(target)))
        FreeImage_Paste(target, text, x, y, 256);
    FreeImage_Unload(text);
}

// Pinyin initials by GBK code ranges of the first level of GB2312 (the second level counts as Z).
struct InitialRange {
    uint16_t first, last;
    char16_t letter;
};
constexpr InitialRange kInitials[] = {
    {0xB0A1, 0xB0C4, u'A'}, {0xB0C5, 0xB2C0, u'B'}, {0xB2C1, 0xB4ED, u'C'}, {0xB4EE, 0xB6E9, u'D'},
    {0xB6EA, 0xB7A1, u'E'}, {0xB7A2, 0xB8C0, u'F'}, {0xB8C1, 0xB9FD, u'G'}, {0xB9FE, 0xBBF6, u'H'},
    {0xBBF7, 0xBFA5, u'J'}, {0xBFA6, 0xC0AB, u'K'}, {0xC0AC, 0xC2E7, u'L'}, {0xC2E8, 0xC4C2, u'M'},
    {0xC4C3, 0xC5B5, u'N'}, {0xC5B6, 0xC5BD, u'O'}, {0xC5BE, 0xC6D9, u'P'}, {0xC6DA, 0xC8BA, u'Q'},
    {0xC8BB, 0xC8F5, u'R'}, {0xC8F6, 0xCBF9, u'S'}, {0xCBFA, 0xCDD9, u'T'}, {0xCDDA, 0xCEF3, u'W'},
    {0xCEF4, 0xD1B8, u'X'}, {0xD1B9, 0xD4D0, u'Y'}, {0xD4D1, 0xF7FE, u'Z'},
};

}  // namespace

const TextureInfo& UI_clsListBox::RowImage(int16_t row) const {
    if (row < 1 || static_cast<size_t>(row) >= images_.size()) return kNoRowImage;
    return images_[static_cast<size_t>(row)];
}

int32_t UI_clsListBox::RowTextTop() const { return RoundEven((itemHeight_ - charHeight_) / 2.0); }

// Column 0 at 2, its room FirstColumnWidth wide (the list's width in a list without columns);
// then each column of a width above 0 in turn from FirstColumnWidth + 2, its text at the
// column's left (`Alignment` 1) or centred in it.
UI_clsListBox::CellPlace UI_clsListBox::CellPlaceOf(int16_t column, std::u16string_view text) const {
    if (column == 0) return {true, 2, 2, columnCount_ == 1 ? width_ : firstColumnWidth_ + 2};
    if (column < 0 || column >= columnCount_) return {};
    int32_t from = firstColumnWidth_ + 2;
    for (int16_t k = 1; k < column; ++k) {
        const int16_t cw = static_cast<size_t>(k) < columnWidths_.size() ? columnWidths_[static_cast<size_t>(k)] : 0;
        if (cw > 0) from += cw;
    }
    const int16_t cw = static_cast<size_t>(column) < columnWidths_.size() ? columnWidths_[static_cast<size_t>(column)] : 0;
    if (cw <= 0) return {};
    const int32_t x = alignment_ == 1 ? from : RoundEven((cw - GetTextWidth(text, fontName_, fontSize_)) / 2.0 + from);
    return {true, x, from, from + cw};
}

void UI_clsListBox::UpdateRowImage(int16_t row) {
    if (row < 1 || row > Count()) {
        ReportIgnored("UpdateRowImage", "UI_clsListBox", 9, "row " + std::to_string(row) + " outside the list");
        return;
    }
    const UI_ListBoxItem& item = rows_[static_cast<size_t>(row)];
    const int32_t w = columnCount_ == 1
                          ? static_cast<int32_t>(item.ColumnTexts[0].size()) * charWidth_ + 50
                          : width_ + 50;
    const int32_t h = itemHeight_ + 10;
    FIBITMAP* bitmap = FreeImage_Allocate(std::max(w, 1), std::max(h, 1), 32);
    if (!bitmap) return;
    const int32_t y0 = RowTextTop();
    for (int16_t k = 0; k < columnCount_ && static_cast<size_t>(k) < item.ColumnTexts.size(); ++k) {
        const std::u16string& text = item.ColumnTexts[static_cast<size_t>(k)];
        const CellPlace place = CellPlaceOf(k, text);
        if (!place.drawn || text.empty()) continue;
        PasteCell(bitmap, TextToBitmap(text, fontName_, fontSize_, item.ColumnColors[static_cast<size_t>(k)], false,
                                       false, false, false, false),
                  place.x, y0);
    }
    TextureInfo& image = images_[static_cast<size_t>(row)];
    int32_t tw = 0, th = 0;
    TextureRef texture = BitmapToTexture(bitmap, &tw, &th, 1);  // drawn at its size only: no mip chain
    FreeImage_Unload(bitmap);
    if (!texture) return;  // tried again when the row is next shown
    UncountTexture(image.Texture.get());
    image = TextureInfo{};
    image.Texture = std::move(texture);
    image.width = tw;
    image.height = th;
    CountTexture(image.Texture.get());
}

void UI_clsListBox::ReleaseRowImage(int16_t row) {
    if (row < 1 || static_cast<size_t>(row) >= images_.size()) return;
    UncountTexture(images_[static_cast<size_t>(row)].Texture.get());
    images_.erase(images_.begin() + row);
}

// ---- drawing ----

void UI_clsListBox::DrawBand(int32_t y, uint32_t edge, uint32_t middle, float rightHalf) {
    const float sbW = static_cast<float>(ScrollWidth());
    const float half = (static_cast<float>(width_) - sbW) / 2;
    TLVertex quad[4];
    SetQuad(static_cast<float>(left_ + 2), static_cast<float>(y), half, static_cast<float>(itemHeight_), edge, middle,
            edge, middle, quad);
    DrawUntexturedQuad(quad);
    SetQuad(static_cast<float>(left_ + 2) + half, static_cast<float>(y), rightHalf, static_cast<float>(itemHeight_),
            middle, edge, middle, edge, quad);
    DrawUntexturedQuad(quad);
}

void UI_clsListBox::Render() {
    if (!visible_) return;
    const int32_t sbW = ScrollWidth();
    if (RenderFlagOn()) {
        UnbindTexture();
        if (!backGroundName_.empty()) {
            if (background_.Texture)
                DrawSprite(background_.Texture.get(), 0, 0, static_cast<float>(background_.width),
                           static_cast<float>(background_.height), static_cast<float>(left_),
                           static_cast<float>(top_));
        } else {
            DrawUntexturedQuad(backQuad_);
        }
        const int32_t shownSel = selectedIndex_ - firstCurCount_;
        if (shownSel > 0 && shownSel <= visibleRowCount_)
            DrawBand((selectedIndex_ - 1 - firstCurCount_) * itemHeight_ + top_ + 4, selectColor_, selectColor1_,
                     (static_cast<float>(width_) - static_cast<float>(sbW) - static_cast<float>(boxWidth_)) / 2);
        if (hoverRow_ > 0)
            DrawBand((hoverRow_ - 1) * itemHeight_ + top_ + 4, moveColor_, moveColor1_,
                     (static_cast<float>(width_) - static_cast<float>(sbW)) / 2);
    }
    DrawRows();
    if (isShowScrollBar_) ScrollBar().Render();
}

void UI_clsListBox::DrawCheckBox(int16_t row, int32_t rowTop) {
    const UI_ListBoxItem& item = rows_[static_cast<size_t>(row)];
    ListPicture picture;
    if (!checkBoxName_.empty()) {
        const auto& table = UI().SkinTable;
        if (skinIndex_ == 0 || skinIndex_ >= table.size()) return;
        const auto& buttons = table[skinIndex_].sections[kListBoxButtons];
        const size_t element = static_cast<size_t>(item.CheckValue != 0 ? checkedElement_ : uncheckedElement_);
        if (element >= buttons.size()) return;
        const size_t piece = static_cast<size_t>(selectedIndex_ == row ? boxPiece_ : 0);
        const SkinElement& el = buttons[element];
        if (piece >= el.textures.size()) return;
        picture = {el.textures[piece].get(), el.widths[piece], el.heights[piece]};
    } else {
        const auto& res = UI().ResTable;
        const size_t key = item.CheckValue != 0 ? 74 : 73;
        if (res.size() <= key) return;
        picture = {res[key].Texture.get(), res[key].width, res[key].height};
    }
    if (!picture.texture) return;
    const int32_t x = checkBoxType_ == 1 ? left_ + 4 : left_ + width_ - ScrollWidth() - picture.width + 2;
    DrawSprite(picture.texture, 0, 0, static_cast<float>(picture.width), static_cast<float>(picture.height),
               static_cast<float>(x), static_cast<float>(rowTop + (itemHeight_ - picture.height) / 2), 1, 1, 0,
               item.IconColor);
}

void UI_clsListBox::DrawRows() {
    if (limitSet_ && shownLimit_ == 0) return;
    const bool draw = RenderFlagOn();
    for (int32_t i = firstCurCount_; i < firstCurCount_ + visibleRowCount_; ++i) {
        if (Count() == 0 || i >= shownLimit_ || i >= Count()) continue;
        const auto r = static_cast<int16_t>(i + 1);
        const int32_t t = static_cast<int16_t>((i - firstCurCount_) * itemHeight_ + top_ + 4);
        UI_ListBoxItem& item = rows_[static_cast<size_t>(r)];
        if (draw && decorationsOn_)
            for (size_t d = 1; d < decorations_.size(); ++d) {
                const Decoration& dec = decorations_[d];
                DrawSprite(dec.texture.get(), 0, 0, dec.width, dec.height, static_cast<float>(left_ + dec.left),
                           static_cast<float>(t + (dec.height - itemHeight_) / 2), 1, 1, 0, 0xFFFFFFFFu);
            }
        const bool hadImage = static_cast<bool>(images_[static_cast<size_t>(r)].Texture);
        if (!hadImage) {
            const int32_t p = i - firstCurCount_ + 1;
            if (item.BuildDelay == 0) item.BuildDelay = static_cast<int16_t>(RoundEven(p / 3.0));
            else --item.BuildDelay;
            if (item.BuildDelay <= 0) {
                item.BuildDelay = 0;
                UpdateRowImage(r);
            }
        } else if (draw && (checkBoxType_ == 1 || checkBoxType_ == 2)) {
            DrawCheckBox(r, t);
        }
        if (!draw) continue;
        if (item.IconId != 0) {
            const auto& res = UI().ResTable;
            if (item.IconId < 0 || static_cast<size_t>(item.IconId) >= res.size()) {
                ReportIgnored("Render", "UI_clsListBox", 9, "icon " + std::to_string(item.IconId) + " outside the image table");
            } else if (const TextureInfo& icon = res[static_cast<size_t>(item.IconId)]; icon.Texture) {
                DrawSprite(icon.Texture.get(), 0, 0, static_cast<float>(icon.width), static_cast<float>(icon.height),
                           static_cast<float>(left_ + 4 + textOffset_),
                           static_cast<float>(t + (itemHeight_ - icon.height) / 2), 1, 1, 0, item.IconColor);
            }
        }
        const TextureInfo& image = images_[static_cast<size_t>(r)];
        if (image.Texture)
            DrawSprite(image.Texture.get(), 0, 0, static_cast<float>(image.width), static_cast<float>(image.height),
                       static_cast<float>(left_ + 4 + textOffset_), static_cast<float>(t));
    }
}

// ---- mouse ----

int32_t UI_clsListBox::MouseIn(int32_t x, int32_t y, int16_t click, int16_t down, int16_t dclick) {
    int32_t result = 0;
    UI_clsScrollBar& bar = ScrollBar();
    const int32_t sbW = bar.width();
    const uint32_t now = platform::sys::timeGetTime();
    if (visible_ && active_ && RenderFlagOn() && itemHeight_ > 0) {
        const bool inRows = left_ <= x && x <= left_ + width_ - sbW && top_ <= y && y <= top_ + height_;
        const bool inWhole = InsideRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(left_),
                                        static_cast<float>(top_), static_cast<float>(width_), static_cast<float>(height_));
        if (!inRows) {
            hoverStart_ = 0;
            lastHoverRow_ = 0;
            if (!down) pressLatch_ = false;
            bar.SetMouseWheel(kFalse);
            hoverRow_ = 0;
            if (down && !alwaysSelect_ && !inWhole) selectedIndex_ = 0;
        } else {
            const int32_t v = (y - top_) / itemHeight_;
            hoverRow_ = static_cast<int16_t>(v + 1);
            if (Count() == 0 || hoverRow_ > visibleRowCount_ || hoverRow_ > shownLimit_) hoverRow_ = 0;
            if (down && !pressLatch_) {
                selectedIndex_ = static_cast<int16_t>(v + firstCurCount_ + 1);
                pressLatch_ = true;
            } else if (!down && pressLatch_) {
                selectedIndex_ = static_cast<int16_t>(v + firstCurCount_ + 1);
                pressLatch_ = false;
            }
            if (Count() == 0 || selectedIndex_ > shownLimit_) selectedIndex_ = 0;
            if (lastHoverRow_ != hoverRow_) {
                lastHoverRow_ = hoverRow_;
                hoverStart_ = 0;
            }
            if (hoverRow_ > 0 && hoverStart_ == 0) {
                hoverStart_ = now;
                lastHoverRow_ = hoverRow_;
            }
            if (hoverRow_ > 0 && now - hoverStart_ >= kListHoverWait && lastHoverRow_ == hoverRow_) result = 1;
            if (checkBoxType_ == 1 || checkBoxType_ == 2) {
                const double margin = (itemHeight_ - boxWidth_) / 2.0;
                const double bandTop = static_cast<double>(v) * itemHeight_ + top_ + margin;
                const double bandBottom = static_cast<double>(v + 1) * itemHeight_ + top_ - margin;
                const bool onBoxColumn = checkBoxType_ == 1
                                             ? x <= left_ + boxWidth_
                                             : x >= left_ + width_ - sbW - 1.5 * boxWidth_;
                if (y >= bandTop && y <= bandBottom) {
                    const int32_t row = v + firstCurCount_ + 1;
                    if (click && row >= 1 && row <= Count()) {
                        int16_t& tick = rows_[static_cast<size_t>(row)].CheckValue;
                        tick = tick == 0 ? int16_t{1} : int16_t{0};
                    }
                    if (onBoxColumn) boxPiece_ = (click || down) ? int16_t{2} : int16_t{3};
                } else {
                    boxPiece_ = 0;
                }
                if (onBoxColumn) hoverRow_ = 0;
            }
            if (click) result = kHitClick;
            else if (down) result = kHitDown;
            else if (dclick) result = kHitDoubleClick;
        }
        if (inWhole) {
            if (click && result == 0) result = kHitListStrip;
            bar.SetMouseWheel(kTrue);
        }
    }
    if (isShowScrollBar_) bar.MouseIn(x, y, click, down);
    if (shownLimit_ > visibleRowCount_ && bar.Value() != firstCurCount_) firstCurCount_ = bar.Value();
    return result;
}

// ---- keys ----

std::u16string UI_clsListBox::PinyinInitial(std::u16string_view text) {
    if (text.empty()) return {};
    const std::string gbk = platform::text::ToGbk(text.substr(0, 1));
    if (gbk.size() < 2) return {};
    const auto code = static_cast<uint16_t>(static_cast<uint8_t>(gbk[0]) << 8 | static_cast<uint8_t>(gbk[1]));
    for (const InitialRange& r : kInitials)
        if (code >= r.first && code <= r.last) return std::u16string(1, r.letter);
    return {};
}

void UI_clsListBox::FindByInitial(int16_t keyCode) {
    if (keyCode == lastTypeAheadKey_) {
        const auto matches = static_cast<int16_t>(typeAheadMatches_.size() - 1);
        if (matches >= 2) typeAheadCursor_ = static_cast<int16_t>(typeAheadCursor_ >= matches ? 1 : typeAheadCursor_ + 1);
        return;
    }
    typeAheadMatches_.assign(1, 0);
    typeAheadCursor_ = 0;
    for (int16_t i = 1; i <= Count(); ++i) {
        const std::u16string& text = rowTexts_[static_cast<size_t>(i)];
        if (text.empty()) {
            ReportIgnored("CheckKey", "UI_clsListBox", 9, "row " + std::to_string(i) + " has no text");
            return;
        }
        const std::u16string initial = PinyinInitial(text);
        if (initial.empty()) return;
        const int16_t upper = static_cast<int16_t>(initial[0]);
        if (keyCode == upper || keyCode == upper + 32) {
            typeAheadMatches_.push_back(i);
            typeAheadCursor_ = 1;
        }
    }
    lastTypeAheadKey_ = keyCode;
}

void UI_clsListBox::CheckKey(int16_t keyCode) {
    if (selectedIndex_ == 0) return;
    UI_clsScrollBar& bar = ScrollBar();
    if (keyCode == 40 || keyCode == 38) {
        typeAheadMatches_.assign(1, 0);
        typeAheadCursor_ = 0;
        lastTypeAheadKey_ = 0;
    }
    if (keyCode == 40) {
        if (selectedIndex_ < Count()) ++selectedIndex_;
        if (selectedIndex_ == firstCurCount_ + visibleRowCount_ + 1) bar.SetValue(static_cast<int16_t>(bar.Value() + 1));
    } else if (keyCode == 38) {
        if (selectedIndex_ < 2) return;
        const int16_t previous = selectedIndex_--;
        if (previous == firstCurCount_ + 1) bar.SetValue(static_cast<int16_t>(bar.Value() - 1));
    } else {
        FindByInitial(keyCode);
        if (typeAheadCursor_ > 0) Selected(typeAheadMatches_[static_cast<size_t>(typeAheadCursor_)]);
    }
}

void UI_clsListBox::CheckAutoRelease(int16_t drawn) {
    if (drawn) {
        imagesReleased_ = false;
        hiddenSince_ = 0;
        return;
    }
    if (imagesReleased_) return;
    const uint32_t now = platform::sys::timeGetTime();
    if (hiddenSince_ == 0) hiddenSince_ = now;
    if (now - hiddenSince_ >= kListReleaseAfter) {
        for (size_t i = 1; i < images_.size(); ++i) {
            UncountTexture(images_[i].Texture.get());
            images_[i] = TextureInfo{};
        }
        imagesReleased_ = true;
    }
}

void UI_clsListBox::Delete() {
    UncountTexture(background_.Texture.get());
    background_ = TextureInfo{};
    if (measurer_) measurer_->Delete();
    measurer_.reset();
    if (bar_) bar_->Delete();
    bar_.reset();
    for (auto& image : images_) {
        UncountTexture(image.Texture.get());
        image = TextureInfo{};
    }
    ClearItemIcon();
    typeAheadMatches_.assign(1, 0);
    typeAheadCursor_ = 0;
}

}  // namespace toolkit
