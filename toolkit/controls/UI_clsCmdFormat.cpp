/*
 * Keeps the message panel's geometry, content, hit testing and caption texts in step with its
 * scroll bar, which is made on first use. CmdFormat turns markup into runs, and mouse hits and
 * moves then work on the rectangles of those runs. The rectangles are absolute but unscrolled, so
 * the scroll offset is subtracted whenever they meet the pointer. Entry 0 of the run, caption,
 * page and sprite lists is a placeholder, so real entries start at 1. A texture that was counted
 * when kept must be uncounted before its reference is dropped.
 */
#include "toolkit/controls/UI_clsCmdFormat.h"

#include <algorithm>
#include <cmath>

#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

std::u16string HitNumber(int32_t v) { return txt::CStr(v); }

// Uncounting needs the pointer, so it comes before the reset. The emptied reference makes a second
// call skip the uncount.
void ReleaseCounted(TextureRef& t) {
    if (t) UncountTexture(t.get());
    t = TextureRef();
}

}  // namespace

UI_clsCmdFormat::~UI_clsCmdFormat() { Delete(); }

// Even a plain query such as width() may create the bar, which is why such getters are not const.
// After Delete the next call makes a new bar that no creator has set up.
UI_clsScrollBar& UI_clsCmdFormat::Bar() {
    if (!bar_) bar_ = std::make_unique<UI_clsScrollBar>();
    return *bar_;
}

// The bar's value counts steps, not pixels: value 3 with the default gap of 16 gives an offset of
// 48.
int32_t UI_clsCmdFormat::ScrollOffset() { return static_cast<int32_t>(Bar().Value()) * scrollGap_; }

// ---- position and size -----------------------------------------------------------------------

void UI_clsCmdFormat::SetTop(int32_t v) {
    if (v == top_) return;
    // Run and caption positions are absolute, so a move shifts them all by the same distance and
    // needs no new layout. Going from top 100 to 130 gives d = 30, and a run at 110 to 126 ends up
    // at 140 to 156.
    const int32_t d = v - top_;
    top_ = v;
    Bar().SetTop(v);
    for (size_t i = 1; i < runs_.size(); ++i) {
        CmdRun& r = runs_[i];
        r.RectTop += d;
        r.RectBottom += d;
    }
    for (auto& c : captions_) {
        c.BoxTop += d;
        c.DrawTop += d;
    }
}

void UI_clsCmdFormat::SetLeft(int32_t v) {
    if (v == left_) return;
    const int32_t d = v - left_;
    left_ = v;
    // The bar stands directly to the right of the text area, so its left edge depends on both
    // left_ and textWidth_.
    Bar().SetLeft(v + textWidth_);
    for (size_t i = 1; i < runs_.size(); ++i) {
        CmdRun& r = runs_[i];
        r.RectLeft += d;
        r.RectRight += d;
    }
    for (auto& c : captions_) {
        c.BoxLeft += d;
        c.DrawLeft += d;
    }
}

int32_t UI_clsCmdFormat::width() { return Bar().width() + textWidth_; }

void UI_clsCmdFormat::Setwidth(int32_t w) {
    if (w == width()) return;
    sizeChanged_ = 1;
    // The width given includes the bar: 300 with a bar 16 wide leaves 284 for the text. The runs
    // keep their rectangles here, and sizeChanged_ records that the size is different.
    textWidth_ = w - Bar().width();
    Bar().SetLeft(left_ + textWidth_);
}

void UI_clsCmdFormat::Setheight(int32_t h) {
    if (h == height_) return;
    sizeChanged_ = 1;
    height_ = h;
    Bar().Setheight(h);
}

int16_t UI_clsCmdFormat::ScrollStep() { return Bar().WheelValue(); }
void UI_clsCmdFormat::SetScrollStep(int16_t v) { Bar().SetWheelValue(v); }

// Takes the bottom of the last run as the end of the text. back() needs at least the placeholder
// in runs_, so the list must never be left empty.
int32_t UI_clsCmdFormat::GetTextHeight() const { return runs_.back().RectBottom - top_; }

std::u16string UI_clsCmdFormat::ScrollBarName() { return Bar().ScrollBarName(); }
std::u16string UI_clsCmdFormat::SkinName() { return Bar().SkinName(); }

// ---- creation and release --------------------------------------------------------------------

void UI_clsCmdFormat::AfterCreate() {
    // Places the bar from the panel's own fields, so each creator sets position and size before
    // calling this.
    UI_clsScrollBar& bar = Bar();
    bar.SetMax(6);
    bar.SetWheelValue(1);
    bar.SetLeft(left_ + textWidth_);
    bar.SetTop(top_);
    bar.Setheight(height_);
}

void UI_clsCmdFormat::Create(const std::string& upFile, const std::string& downFile, const std::string& thumbFile,
                             const std::string& slotFile) {
    left_ = top_ = 0;
    textWidth_ = height_ = 200;
    gapRow_ = 3;
    visible_ = kTrue;
    Bar().Create(upFile, downFile, thumbFile, slotFile, 0, 0);
    AfterCreate();
}

void UI_clsCmdFormat::CreateEx(FIBITMAP* up, FIBITMAP* down, FIBITMAP* thumb, FIBITMAP* slot) {
    left_ = top_ = 0;
    textWidth_ = height_ = 200;
    gapRow_ = 3;
    visible_ = kTrue;
    Bar().CreateEx(up, down, thumb, slot, 0);
    AfterCreate();
}

void UI_clsCmdFormat::CreateFromSkin(std::u16string_view skinName, std::u16string_view upName,
                                     std::u16string_view downName, std::u16string_view thumbName,
                                     std::u16string_view slotName) {
    left_ = top_ = 0;
    // Unlike the other two creators, this one keeps a size set earlier and puts 200 only in place
    // of 0.
    if (textWidth_ == 0) textWidth_ = 200;
    if (height_ == 0) height_ = 200;
    gapRow_ = 3;
    visible_ = kTrue;
    Bar().CreateFromSkin(skinName, upName, downName, thumbName, slotName, 0);
    AfterCreate();
}

// With pictures false, only the textures that depend on the text go. The frame and the sprites
// outlive a change of text. The list entries themselves stay, with empty references.
void UI_clsCmdFormat::ReleaseTextures(bool pictures) {
    for (auto& c : captions_) ReleaseCounted(c.Texture);
    for (auto& p : pages_) ReleaseCounted(p.Texture);
    if (!pictures) return;
    ReleaseCounted(frame_);
    for (auto& s : sprites_) ReleaseCounted(s.Texture);
}

void UI_clsCmdFormat::Delete() {
    // Must run before the lists are reset below, because dropping the entries first would lose the
    // pointers that still have to be uncounted.
    ReleaseTextures(true);
    if (bar_) bar_->Delete();
    bar_.reset();
    pages_.assign(1, CmdPage{});
    sprites_.assign(1, CmdSprite{});
}

// ---- content ---------------------------------------------------------------------------------

void UI_clsCmdFormat::CmdFormat(std::u16string_view text) {
    // Stands before the comparison on purpose: giving the same text again still clears the picture
    // selection, though nothing is laid out anew.
    selectedKey_.clear();
    if (text == lastText_) return;
    lastText_ = text;
    htmlChange_ = 1;
    messTitle_.clear();
    messID_.clear();
    // Releases the old captions and pages while their entries still exist; the assignments that
    // follow discard them.
    ReleaseTextures(false);
    captions_.assign(1, CmdCaption{});
    pages_.assign(1, CmdPage{});
    runs_.assign(1, CmdRun{});

    CmdMarkupResult read = ReadCmdMarkup(text, textWidth_, height_);
    runs_ = std::move(read.Runs);
    messTitle_ = std::move(read.MessTitle);
    messID_ = std::move(read.MessID);
    // One extra entry for the placeholder: three captions give size 4 and the valid indices 1 to 3
    // that SetCaption and GetCaption accept.
    captions_.resize(1 + static_cast<size_t>(read.CaptionCount));
    MeasureRuns();
    ComputeF_Rect();
}

void UI_clsCmdFormat::LoadSprite(TextureRef texture, int16_t width, int16_t height, std::u16string_view name,
                                 int16_t mode) {
    if (mode == 1) {
        ReleaseCounted(frame_);
        frame_ = texture;
        frameWidth_ = width;
        frameHeight_ = height;
        selectedKey_.clear();
        if (frame_) CountTexture(frame_.get());
        return;
    }
    // The first picture of a name wins. A repeated name returns before the texture is stored or
    // counted.
    for (size_t i = 1; i < sprites_.size(); ++i)
        if (sprites_[i].PictureName == name) return;
    sprites_.push_back({static_cast<float>(width), static_cast<float>(height), texture, std::u16string(name)});
    if (texture) CountTexture(texture.get());
}

// ---- hit test --------------------------------------------------------------------------------

std::u16string UI_clsCmdFormat::check_Area(float x, float y, int16_t clicked) {
    UI_clsScrollBar& bar = Bar();
    // All four edges count as inside. The sums are made in double so that a large position plus a
    // size can't overflow 32 bits.
    if (x < left_ || x > static_cast<double>(left_) + textWidth_ || y < top_ ||
        y > static_cast<double>(top_) + height_) {
        bar.SetMouseWheel(kFalse);
        return {};
    }
    bar.SetMouseWheel(bar.Visible());
    const int32_t s = ScrollOffset();
    for (size_t i = 1; i < runs_.size(); ++i) {
        const CmdRun& r = runs_[i];
        // Converts to screen rows: a run at 340 with an offset of 48 is tested at 292.
        const double top = static_cast<double>(r.RectTop) - s, bottom = static_cast<double>(r.RectBottom) - s;
        // The first run under the pointer decides. Where two runs share an edge the earlier one is
        // taken, and the search ends there even if that run has no answer to give.
        if (!(r.RectLeft <= x && x <= r.RectRight && top <= y && y <= bottom)) continue;
        const char16_t nul = u'\0';
        auto box = [&] {
            std::u16string out;
            for (int32_t v : {r.RectLeft, r.RectTop - s, r.RectRight, r.RectBottom - s}) {
                out += nul;
                out += HitNumber(v);
            }
            return out;
        };
        // The NUL is added as a counted one-character string, since a plain literal would be cut
        // off at it. Text without a link key, or without a click, falls through to the empty
        // result.
        if (r.Kind == kCmdText && !r.LinkKey.empty() && clicked) return u"1" + std::u16string(1, nul) + r.LinkKey;
        if (r.Kind == kCmdPicture) {
            if (clicked) {
                // A picture without a key leaves the former selection in place but is still
                // reported, with an empty key field.
                if (!r.PictureKey.empty()) selectedKey_ = r.PictureKey;
                return u"2" + std::u16string(1, nul) + r.PictureKey + box();
            }
            return u"0" + std::u16string(1, nul) + r.RunText + box();
        }
        return {};
    }
    return {};
}

std::u16string UI_clsCmdFormat::MouseIn(float x, float y, int16_t clicked, int16_t mouseDown) {
    if (!RenderFlagOn()) return {};
    // Runs before the bar gets the mouse, so the hit is judged with the offset from before this
    // input can scroll the panel. It also switches the bar's wheel on or off first.
    std::u16string hit = check_Area(x, y, clicked);
    UI_clsScrollBar& bar = Bar();
    if (bar.Visible())
        bar.MouseIn(RoundEven(x), RoundEven(y), clicked, mouseDown);
    return hit;
}

// ---- captions --------------------------------------------------------------------------------

void UI_clsCmdFormat::SetCaption(int16_t index, std::u16string_view text) {
    if (index < 1 || static_cast<size_t>(index) >= captions_.size()) return;
    CmdCaption& c = captions_[static_cast<size_t>(index)];
    if (c.CaptionText == text) return;
    c.CaptionText = text;
    UpdateCaption(index);
    // The index-th caption run belongs to captions_[index]. With runs text, caption, picture,
    // caption, index 2 skips the first caption and updates the fourth run, keeping its text equal
    // to the box.
    int16_t k = 0;
    for (size_t i = 1; i < runs_.size(); ++i)
        if (runs_[i].Kind == kCmdCaption && ++k == index) {
            runs_[i].RunText = text;
            break;
        }
}

std::u16string UI_clsCmdFormat::GetCaption(int16_t index) const {
    // An index out of range gives the same empty text as an empty caption, so the result can't
    // tell the two apart.
    if (index < 1 || static_cast<size_t>(index) >= captions_.size()) return {};
    return captions_[static_cast<size_t>(index)].CaptionText;
}

}  // namespace toolkit
