// The message panel's pages, drawing and caption boxes.
#include <algorithm>
#include <cmath>

#include "platform/system/Clock.h"
#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsCmdFormat.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// Text is compared by what it is drawn from, not by its size, because BuildPages writes the drawn
// Width and Height back into the runs. Pictures and captions compare their sizes too; for the
// remaining kinds an equal Kind is enough.
bool SameForPages(const CmdRun& a, const CmdRun& b) {
    if (a.Kind != b.Kind) return false;
    switch (a.Kind) {
        case kCmdText:
            return a.FontName == b.FontName && a.FontSize == b.FontSize && a.Color == b.Color &&
                   a.LinkKey == b.LinkKey && a.RunText == b.RunText;
        case kCmdPicture:
            return a.PictureName == b.PictureName && a.Width == b.Width && a.Height == b.Height &&
                   a.Align == b.Align;
        case kCmdCaption:
            return a.RunText == b.RunText && a.Width == b.Width && a.Height == b.Height;
        default:
            return true;
    }
}

int32_t HalfEven(double v) { return static_cast<int32_t>(txt::RoundHalfEven(v)); }

// The whole seconds of a countdown text, or nothing when it is not a number.
std::optional<int32_t> CountdownSeconds(const std::u16string& text) {
    if (text.empty() || !txt::IsNumeric(text)) return std::nullopt;
    try {
        const double v = txt::RoundHalfEven(txt::CDbl(text));
        // Checked before the clamp, which would let a NaN through to a cast that has no defined
        // result.
        if (!std::isfinite(v)) return std::nullopt;
        return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Rebuilds the pages when a run differs from the last call's copy, when the number of runs changed
// or when sizeChanged_ is set; that flag is used up here.
void UI_clsCmdFormat::RefreshPages() {
    bool stale = runs_.size() != builtRuns_.size();
    for (size_t i = 1; !stale && i < runs_.size(); ++i) stale = !SameForPages(runs_[i], builtRuns_[i]);
    if (sizeChanged_) {
        stale = true;
        sizeChanged_ = 0;
    }
    // Copied before BuildPages, so the copy holds the runs as laid out, without the sizes and
    // styles that drawing writes back.
    builtRuns_ = runs_;
    if (stale) BuildPages();
}

// Replaces the caption's texture. CountTexture and UncountTexture are kept in pairs: the old
// texture is uncounted while it is still held, the new one counted only if it was made.
void UI_clsCmdFormat::RenderCaption(CmdCaption& c, std::u16string_view shown, bool rim) {
    if (c.Texture) UncountTexture(c.Texture.get());
    c.Texture = TextureRef();
    int32_t w = 0, h = 0;
    c.Texture = TextToTexture(shown, c.FontName, c.FontSize, c.Color, &w, &h, false, false, false, rim,
                              IsPointFontFace(c.FontName, c.FontSize), kOutlineColour);
    if (c.Texture) CountTexture(c.Texture.get());
    // With a style set the text is centred in its box: 40 wide in a box of 100 starts 30 in from
    // the left. Wider text hangs over on both sides.
    c.DrawLeft = c.Style != 0 ? c.BoxLeft + HalfEven((c.BoxWidth - w) / 2.0) : c.BoxLeft;
    c.TextureWidth = w;
    c.TextureHeight = h;
}

void UI_clsCmdFormat::BuildPages() {
    const bool rim = isRimFont_ != kFalse;
    // Caption boxes take their places from their runs.
    size_t k = 0;
    for (size_t i = 1; i < runs_.size(); ++i) {
        const CmdRun& r = runs_[i];
        if (r.Kind != kCmdCaption) continue;
        // The k-th caption run belongs to captions_[k]; runs beyond the list have no entry to
        // fill.
        if (++k >= captions_.size()) continue;
        CmdCaption& c = captions_[k];
        c.FontSize = r.FontSize;
        c.Color = r.Color;
        c.FontName = r.FontName;
        c.LinkKey = r.LinkKey;
        c.Style = r.Style;
        c.CaptionType = r.CaptionType;
        c.CaptionText = r.RunText;
        c.BoxLeft = r.RectLeft;
        c.BoxTop = r.RectTop;
        c.BoxWidth = r.Width;
        c.BoxHeight = r.Height;
        // The row is that of the run just before this one; a height of 0 is replaced further down
        // by the texture's own height.
        c.RowHeight = static_cast<int16_t>(std::clamp(runs_[i - 1].Height, -32768, 32767));
    }

    // Pictures find their entries of the picture list.
    for (size_t i = 1; i < runs_.size(); ++i) {
        CmdRun& r = runs_[i];
        if (r.Kind != kCmdPicture) continue;
        // 0 means no entry, and Render skips such pictures.
        r.SpriteIndex = 0;
        for (size_t e = 1; e < sprites_.size(); ++e)
            if (sprites_[e].PictureName == r.PictureName) {
                r.SpriteIndex = static_cast<int16_t>(e);
                break;
            }
    }

    // Pages of at most about kPageLimit rows; the run that starts a page is not tested.
    struct Cut {
        size_t first, last;
        int64_t top;
    };
    std::vector<Cut> cuts;
    if (runs_.size() > 1) {
        Cut cur{1, 1, top_};
        for (size_t i = 2; i < runs_.size(); ++i) {
            // The distance is measured from the top of the page's first run; a run that would
            // reach too far down becomes the first of the next page.
            if (static_cast<int64_t>(runs_[i].RectBottom) - cur.top > kPageLimit) {
                cuts.push_back(cur);
                cur = {i, i, runs_[i].RectTop};
            } else {
                cur.last = i;
            }
        }
        cuts.push_back(cur);
    }
    for (auto& p : pages_) {
        if (p.Texture) UncountTexture(p.Texture.get());
    }
    pages_.assign(1, CmdPage{});
    // The row where the current page starts: top_ plus the heights of the pages before it, the
    // same stacking Render uses.
    int64_t origin = top_;
    for (const Cut& cut : cuts) {
        const int64_t h = static_cast<int64_t>(runs_[cut.last].RectBottom) + gapRow_ - cut.top;
        CmdPage page;
        page.Height = static_cast<int32_t>(std::clamp<int64_t>(h, -2147483647, 2147483647));
        if (h > 0 && textWidth_ > 0 && h < 1 << 24) {
            FIBITMAP* bitmap = FreeImage_Allocate(textWidth_, static_cast<int>(h) + 5, 32, FI_RGBA_RED_MASK,
                                                  FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
            for (size_t i = cut.first; bitmap && i <= cut.last; ++i) {
                CmdRun& r = runs_[i];
                if (r.Kind != kCmdText || r.IsLineBreak() || r.RunText.empty()) continue;
                const int32_t x = r.RectLeft - left_;
                int64_t y = r.RectTop - origin;
                if (!r.LinkKey.empty()) {
                    r.Style = CmdRun::kStyleLink;
                    y += 3;
                }
                if (y < 0) y = 0;
                int32_t w = 0, th = 0, baseline = 0;
                FIBITMAP* text = TextToBitmapEx(r.RunText, r.FontName, r.FontSize, r.Color, &w, &th, &baseline,
                                                (r.Style & CmdRun::kStyleLink) != 0, rim,
                                                IsPointFontFace(r.FontName, r.FontSize), kOutlineColour);
                if (!text) continue;
                r.Width = w;
                r.Height = th;
                r.BaselineOffset = baseline;
                // Plain text is shifted by its baseline offset; linked text is not and has only
                // the 3 rows added above.
                const int64_t py = r.LinkKey.empty() ? y + baseline : y;
                PasteBitmap(bitmap, text, x, static_cast<int32_t>(std::min<int64_t>(py, 1 << 24)));
                FreeImage_Unload(text);
            }
            if (bitmap) {
                int32_t tw = 0, th = 0;
                page.Texture = BitmapToTexture(bitmap, &tw, &th);
                page.Width = tw;
                FreeImage_Unload(bitmap);
                if (page.Texture) CountTexture(page.Texture.get());
            }
        }
        // A page whose texture could not be made is kept as long as its height is not 0, so that
        // the pages after it stay in place.
        if (h != 0) pages_.push_back(std::move(page));
        origin += h;
    }

    // Caption textures.
    for (size_t i = 1; i < captions_.size(); ++i) {
        CmdCaption& c = captions_[i];
        c.CaptionText = txt::Trim(c.CaptionText);
        if (c.CaptionText.empty()) continue;
        std::u16string shown = c.CaptionText;
        // CaptionText keeps the bare number of seconds and only the shown text is formatted,
        // because UpdateCaption counts that number down.
        if (c.CaptionType == 1) {
            const auto n = CountdownSeconds(c.CaptionText);
            if (!n) continue;
            shown = CountdownText(*n);
        }
        RenderCaption(c, shown, rim);
        if (c.RowHeight == 0) c.RowHeight = static_cast<int16_t>(std::clamp(c.TextureHeight, -32768, 32767));
        // Centres the box in its row: a box of 14 in a row of 20 moves down 3. RowHeight has to be
        // settled first.
        c.DrawTop = c.BoxTop + HalfEven((c.RowHeight - c.BoxHeight) / 2.0);
    }
    countdownClock_ = platform::sys::timeGetTime();
}

// An index inside the list redraws that caption at once. Any other value, such as the 0 Render
// passes, runs the countdowns, at most once in 1000 ms.
void UI_clsCmdFormat::UpdateCaption(int32_t index) {
    if (index >= 1 && static_cast<size_t>(index) < captions_.size()) {
        CmdCaption& c = captions_[static_cast<size_t>(index)];
        RenderCaption(c, c.CaptionText, isRimFont_ != kFalse);
        return;
    }
    const uint32_t now = platform::sys::timeGetTime();
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to 200 is
    // 456.
    if (now - countdownClock_ < 1000) return;
    countdownClock_ = now;
    for (size_t i = 1; i < captions_.size(); ++i) {
        CmdCaption& c = captions_[i];
        if (c.CaptionText.empty() || c.CaptionType != 1) continue;
        const auto n = CountdownSeconds(c.CaptionText);
        if (!n || *n <= 0) continue;
        c.CaptionText = txt::CStr(*n - 1);
        RenderCaption(c, CountdownText(*n - 1), true);
    }
}

void UI_clsCmdFormat::DrawClipped(platform::gfx::ITexture* texture, int32_t x, int32_t top, int32_t height,
                                  int32_t width) {
    const int64_t viewTop = top_, viewBottom = static_cast<int64_t>(top_) + height_;
    if (!(static_cast<int64_t>(top) + height >= viewTop && top <= viewBottom)) return;
    // With a view from 100 to 300, a texture of 40 rows at 90 loses 10 of them: rows 10 to 39 are
    // drawn at 100. `limit` cuts the bottom in the same way.
    const int64_t cut = std::max<int64_t>(0, viewTop - top);
    const int64_t limit = std::min<int64_t>(height, viewBottom - top);
    DrawSprite(texture, 0, static_cast<float>(cut), static_cast<float>(width), static_cast<float>(limit - cut),
               static_cast<float>(x), static_cast<float>(std::max<int64_t>(top, viewTop)));
}

// Draws the pages, then pictures, captions and the scroll bar over them. The countdowns come last,
// so a changed number shows on the next call.
void UI_clsCmdFormat::Render() {
    if (!visible_) return;
    // 1 asks for a refresh and 2 marks it done, so the runs are not compared again until the value
    // is set back to 1.
    if (htmlChange_ == 1) {
        RefreshPages();
        htmlChange_ = 2;
    }
    const int64_t s = ScrollOffset();

    // Pages: the slices that lie in the view, one below the other.
    int64_t y = top_, remaining = height_, sum = 0;
    bool first = true;
    for (size_t i = 1; i < pages_.size() && remaining >= 1; ++i) {
        const CmdPage& p = pages_[i];
        sum += p.Height;
        if (sum <= s) continue;
        // Only the first page in view starts part-way. With pages of 1000 and 800, a scroll of
        // 1200 and a view of 300, the first is skipped and the second is drawn from row 200, for
        // min(600, 300) = 300 rows.
        const int64_t row = first ? s - (sum - p.Height) : 0;
        const int64_t a = std::min<int64_t>(first ? sum - s : p.Height, remaining);
        first = false;
        if (p.Texture)
            DrawSprite(p.Texture.get(), 0, static_cast<float>(row), static_cast<float>(p.Width),
                       static_cast<float>(a), static_cast<float>(left_), static_cast<float>(y));
        // Moves on even without a texture, so the space of an undrawn page stays free.
        y += a;
        remaining -= a;
    }

    // Pictures and the selection frame.
    const int64_t viewTop = top_, viewBottom = static_cast<int64_t>(top_) + height_;
    for (size_t i = 1; i < runs_.size(); ++i) {
        const CmdRun& r = runs_[i];
        if (r.Kind != kCmdPicture || r.SpriteIndex <= 0 || static_cast<size_t>(r.SpriteIndex) >= sprites_.size())
            continue;
        const CmdSprite& sprite = sprites_[static_cast<size_t>(r.SpriteIndex)];
        if (!sprite.Texture) continue;
        const int64_t t = r.RectTop - s, h = static_cast<int64_t>(r.RectBottom) - r.RectTop;
        if (!(t + h >= viewTop && t <= viewBottom)) continue;
        const int64_t cut = std::max<int64_t>(0, viewTop - t);
        const int64_t limit = std::min<int64_t>(h, viewBottom - t);
        const int64_t right = static_cast<int64_t>(r.RectRight) - r.RectLeft;
        const float drawY = static_cast<float>(std::max(t, viewTop));
        DrawSprite(sprite.Texture.get(), 0, static_cast<float>(cut), static_cast<float>(right),
                   static_cast<float>(limit - cut), static_cast<float>(r.RectLeft), drawY);
        if (!r.PictureKey.empty() && r.PictureKey == selectedKey_ && frame_ && frameWidth_ > 0 &&
            frameHeight_ > 0 && right > 0 && limit > 0) {
            // The frame is stretched to the picture, so the visible rows are divided by the scale
            // to get rows of the frame: at a scale of 2, a picture cut by 20 cuts the frame by 10.
            const double kx = r.Width / frameWidth_, ky = r.Height / frameHeight_;
            if (kx <= 0 || ky <= 0) continue;
            const int32_t top = HalfEven(cut / ky), bottom = HalfEven(limit / ky), rightF = HalfEven(right / kx);
            DrawSprite(frame_.get(), 0, static_cast<float>(top), static_cast<float>(rightF),
                       static_cast<float>(bottom - top), static_cast<float>(r.RectLeft), drawY,
                       static_cast<float>(kx), static_cast<float>(ky));
        }
    }

    // Caption boxes.
    for (size_t i = 1; i < captions_.size(); ++i) {
        const CmdCaption& c = captions_[i];
        if (!c.Texture) continue;
        DrawClipped(c.Texture.get(), c.DrawLeft, static_cast<int32_t>(c.DrawTop - s), c.TextureHeight,
                    c.TextureWidth);
    }

    // Scroll bar.
    UI_clsScrollBar& bar = Bar();
    if (showScroll_ == 1) {
        bar.SetVisible(kTrue);
        bar.Render();
    } else if (showScroll_ == 0 && runs_.size() > 1) {
        // With showScroll_ at 0 the bar appears only when the runs reach further down than the
        // view is high; otherwise it is hidden and its mouse wheel turned off.
        if (static_cast<int64_t>(runs_.back().RectBottom) - top_ > height_) {
            bar.SetVisible(kTrue);
            bar.Render();
        } else {
            bar.SetVisible(kFalse);
            bar.SetMouseWheel(kFalse);
        }
    }

    UpdateCaption(0);
}

}  // namespace toolkit
