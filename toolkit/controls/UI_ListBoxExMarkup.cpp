// The grouped list's markup reader and line breaker: finding the tags of a line, cutting it into
// runs of one colour and one link, breaking runs at the list's width, and the textures of runs
// (links at once in their normal and red hover colours; plain text as a pending image that
// becomes a texture when first drawn).
#include <algorithm>

#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsListBoxEx.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsFont.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// Characters from..to of `s`, 1-based and inclusive; empty when the stretch is empty.
std::u16string MarkupSpan(const std::u16string& s, int32_t from, int32_t to) {
    // Clamping both ends lets callers pass stretches that run past the text: in "abcdef", 5..9
    // gives "ef" and 4..3 gives nothing.
    if (from < 1) from = 1;
    if (to > static_cast<int32_t>(s.size())) to = static_cast<int32_t>(s.size());
    if (to < from) return {};
    return s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

// 1-based position of `find` at or after `start`, 0 when absent.
int32_t MarkupFind(const std::u16string& s, std::u16string_view find, int32_t start) {
    if (start < 1) start = 1;
    const size_t at = s.find(find, static_cast<size_t>(start - 1));
    return at == std::u16string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

// The part of a link before its first ";", or the whole link without one: "1;Expande;k;0" gives
// "1". It decides the run's state and how it is drawn.
std::u16string LinkKind(std::u16string_view link) {
    const size_t semi = link.find(u';');
    return std::u16string(semi == std::u16string_view::npos ? link : link.substr(0, semi));
}

// A run's text: characters from..to of `text` (MarkupSpan's), ending at `to`, on item `key`, in `color`.
void FillMarkupRun(UI_ListBoxExBlock& run, const std::u16string& text, int32_t from, int32_t to,
                   const std::u16string& key, uint32_t color) {
    run.Color = color;
    run.Text = MarkupSpan(text, from, to);
    run.EndPos = ClampInt16(to);
    run.ItemKey = key;
}

struct MarkupTag {
    std::u16string kind;
    int32_t pos = 0;
};

// An empty run after the last one, on its item, link and line, in `color`.
void OpenRunAfter(std::vector<UI_ListBoxExBlock>& blocks, uint32_t color, const std::u16string& pkey) {
    // `before` points into the vector, so it must not be used after push_back, which may move the
    // runs. State is not copied, so text after a hidden link starts in the default state.
    const UI_ListBoxExBlock& before = blocks.back();
    UI_ListBoxExBlock open;
    open.Color = color;
    open.Pkey = pkey;
    open.ItemKey = before.ItemKey;
    open.Link = before.Link;
    open.LinkText = before.LinkText;
    open.LineIndex = before.LineIndex;
    blocks.push_back(std::move(open));
}

}  // namespace

// For other kinds State keeps its value. Render and SetItemTop pass over runs that are not
// BlockShown.
void UI_clsListBoxEx::ApplyLinkState(UI_ListBoxExBlock& run) const {
    const std::u16string kind = LinkKind(run.Link);
    if (kind == u"98" || kind == u"99")
        run.State = BlockDataOnly;
    else if (kind == u"97")
        run.State = BlockCollapsed;
}

// Entry 0 is skipped because index 0 means "no such icon" to ParseItemText, LoadIcon and Render.
int32_t UI_clsListBoxEx::FindIcon(int32_t iconId) const {
    for (size_t i = 1; i < icons_.size(); ++i)
        if (icons_[i].IconId == iconId) return static_cast<int32_t>(i);
    return 0;
}

// Leaves the line's tags in tagList_ as "kind,position" strings for ParseItemText; closing tags
// before the first opening tag are ignored. "ab<c:255,255,0,0>x</c>" gives "<c,3" and "/c,19".
// Without an opening tag the list holds one empty string.
void UI_clsListBoxEx::FindTags(const std::u16string& text) {
    tagList_.assign(1, std::u16string());
    const int32_t c = MarkupFind(text, u"<c:", 1), l = MarkupFind(text, u"<l:", 1);
    int32_t first = 0;
    if (c && l)
        first = std::min(c, l);
    else
        first = c ? c : l;
    if (first == 0) return;
    tagList_[0] = (first == c ? u"<c," : u"<l,") + txt::CStr(first);
    for (int32_t p = first + 1; p <= static_cast<int32_t>(text.size()); ++p) {
        if (text[static_cast<size_t>(p - 1)] != u'<') continue;
        const std::u16string_view rest = std::u16string_view(text).substr(static_cast<size_t>(p - 1));
        std::u16string kind;
        if (rest.starts_with(u"<c:"))
            kind = u"<c";
        else if (rest.starts_with(u"<l:"))
            kind = u"<l";
        else if (rest.starts_with(u"</c>"))
            kind = u"/c";
        else if (rest.starts_with(u"</l>"))
            kind = u"/l";
        else
            continue;
        tagList_.push_back(kind + u"," + txt::CStr(p));
    }
}

// Appends one item's text to blocks_ as runs. The item must already be last in items_, and
// FindTags must have run on this same text, since tagList_ supplies the positions. One empty run
// is kept open at the end: each stretch between tags fills it, WrapBlock breaks it at the width,
// and OpenRunAfter supplies the next.
void UI_clsListBoxEx::ParseItemText(const std::u16string& text, int32_t iconId) {
    const std::u16string key = items_.back().ItemKey;
    colorStack_.assign(1, 0);
    nextX_ = 4;
    if (!curPkey_.empty() && Grouped()) nextX_ = ToggleIndent();
    bool iconAdded = false;
    if (iconId > 0) {
        UI_ListBoxExBlock icon;
        icon.LineIndex = LastRun() == 0 ? int16_t{0} : ClampInt16(blocks_.back().LineIndex + 1);
        icon.Pkey = curPkey_;
        icon.Alignment = curAlignment_;
        icon.IconIndex = FindIcon(iconId);
        icon.ItemKey = key;
        if (icon.IconIndex > 0) {
            icon.Width = icons_[static_cast<size_t>(icon.IconIndex)].Width;
            icon.Height = icons_[static_cast<size_t>(icon.IconIndex)].Height;
        }
        icon.Y = icon.LineIndex * itemHeight_;
        // The text starts at the icon's width plus 4: at 20 for a 16-pixel icon.
        nextX_ = icon.Width + 4;
        blocks_.push_back(std::move(icon));
        iconAdded = true;
    }
    colorStack_[0] = fontColor_;
    {
        UI_ListBoxExBlock open;
        open.Color = fontColor_;
        if (LastRun() == 0)
            open.LineIndex = 0;
        else if (iconAdded)
            open.LineIndex = blocks_.back().LineIndex;
        else
            open.LineIndex = ClampInt16(blocks_.back().LineIndex + 1);
        open.Pkey = curPkey_;
        open.Alignment = curAlignment_;
        blocks_.push_back(std::move(open));
    }
    std::vector<MarkupTag> tags;
    if (!tagList_[0].empty())
        for (const auto& t : tagList_) tags.push_back({t.substr(0, 2), txt::ValWhole32(t.substr(3))});
    // A line with fewer than two tags is shown as it stands, a lone tag included.
    if (tags.size() < 2) {
        UI_ListBoxExBlock& run = blocks_.back();
        run.FontName = fontName_;
        run.FontSize = fontSize_;
        run.Color = fontColor_;
        run.Text = text;
        run.ItemKey = key;
        run.Pkey = curPkey_;
        WrapBlock();
        return;
    }
    if (tags[0].pos >= 2) SetLeadRun(text, tags[0].pos);
    for (size_t k = 0; k < tags.size(); ++k) {
        const int32_t p = tags[k].pos;
        const bool last = k + 1 == tags.size();
        // The stretch of tag k is p..q-1; for the last tag q is one past the text, so the stretch
        // reaches the final character.
        const int32_t q = last ? static_cast<int32_t>(text.size()) + 1 : tags[k + 1].pos;
        const std::u16string& kind = tags[k].kind;
        if (kind == u"<c" || kind == u"<l") {
            // g is the tag's ">": 17 for "<c:255,255,0,0>" at 3, so its text starts at 18. A ">"
            // beyond q belongs to a later stretch.
            int32_t g = MarkupFind(text, u">", p);
            const bool closed = g != 0 && g < q;
            if (!closed) g = q - 1;  // an opening tag without ">" swallows its stretch
            if (kind == u"<c") {
                uint32_t colour = colorStack_.back();
                if (closed) {
                    const auto parts = txt::Split(MarkupSpan(text, p + 3, g - 1), u",");
                    // The parts are alpha, red, green and blue; with another count the current
                    // colour is kept.
                    if (parts.size() == 4) {
                        int32_t v[4];
                        for (int j = 0; j < 4; ++j) {
                            double d = 0;
                            // A part that makes Val throw counts as 0 and does not stop the line.
                            try {
                                d = txt::Val(parts[static_cast<size_t>(j)]);
                            } catch (...) {
                                d = 0;
                            }
                            v[j] = ClampInt16(RoundEven(d));
                        }
                        colour = ARGB(static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]),
                                      static_cast<uint32_t>(v[2]), static_cast<uint32_t>(v[3]));
                    }
                }
                // Every colour tag pushes one colour (the current one when it names none), so
                // its closing tag pops what it pushed.
                colorStack_.push_back(colour);
                if (last) break;
                UI_ListBoxExBlock& run = blocks_.back();
                FillMarkupRun(run, text, g + 1, q - 1, key, colorStack_.back());
                // A colour change inside a link keeps the link. In
                // "<l:2;a><c:255,255,0,0>x</c></l>" the link's own stretch is empty, so the run
                // stays open and the colour tag fills it with "x" as link text.
                if (!run.Link.empty()) {
                    run.LinkText = run.Text;
                    ApplyLinkState(run);
                }
            } else {
                UI_ListBoxExBlock& run = blocks_.back();
                if (closed) {
                    run.Link = MarkupSpan(text, p + 3, g - 1);
                    ApplyLinkState(run);
                }
                if (last) break;
                FillMarkupRun(run, text, g + 1, q - 1, key, colorStack_.back());
                run.LinkText = run.Text;
            }
        } else {
            UI_ListBoxExBlock& run = blocks_.back();
            if (kind == u"/c") {
                // Entry 0 is the font colour and must stay, or back() would read an empty stack
                // after an unmatched "</c>".
                if (colorStack_.size() > 1) colorStack_.pop_back();
            } else {
                // OpenRunAfter carried the link into this run, so it is cleared here or the text
                // after "</l>" would still be part of it.
                run.Link.clear();
                run.LinkText.clear();
            }
            run.Color = colorStack_.back();
            // After the last closing tag the rest of the line goes into this run. If nothing is
            // left the run stays empty, and MakeBlockTexture and SetItemTop skip it.
            if (last) {
                run.Text = MarkupSpan(text, p + 4, static_cast<int32_t>(text.size()));
                if (run.ItemKey.empty()) run.ItemKey = key;
                if (!run.Text.empty()) WrapBlock();
                return;
            }
            FillMarkupRun(run, text, p + 4, q - 1, key, run.Color);
            if (!run.Link.empty()) {
                run.LinkText = run.Text;
                ApplyLinkState(run);
            }
        }
        // WrapBlock may move the vector, so the last run is looked up again. If a break fell on
        // the final character, its empty continuation already serves as the open run and no other
        // is added.
        if (!blocks_.back().Text.empty()) WrapBlock();
        if (!blocks_.back().Text.empty()) OpenRunAfter(blocks_, colorStack_.back(), curPkey_);
    }
}

// Puts the text before the first tag into the open run: with EndPos 0, a tag at 3 gives characters
// 1 to 2.
void UI_clsListBoxEx::SetLeadRun(const std::u16string& lineText, int32_t tagPosition) {
    UI_ListBoxExBlock& run = blocks_.back();
    if (tagPosition - run.EndPos <= 1) return;
    run.FontName = fontName_;
    run.FontSize = fontSize_;
    run.Color = colorStack_.back();
    run.Text = MarkupSpan(lineText, 1, tagPosition - 1);
    run.EndPos = ClampInt16(tagPosition - 1);
    run.Y = run.LineIndex * itemHeight_;
    run.ItemKey = items_.back().ItemKey;
    run.Pkey = curPkey_;
    if (!run.Text.empty()) WrapBlock();
    if (!blocks_.back().Text.empty()) OpenRunAfter(blocks_, colorStack_.back(), curPkey_);
}

// Breaks the last run at the list's width and has each piece's picture made. Afterwards nextX_ is
// where further text on the same line begins, and the last run may be an empty continuation.
void UI_clsListBoxEx::WrapBlock() {
    {
        UI_ListBoxExBlock& run = blocks_.back();
        if (run.Text.empty()) return;
        run.Y = run.LineIndex * itemHeight_;
        run.X = nextX_;
        int32_t total = 0, lineHeight = 0;
        MeasureChars(run.Text, fontName_, fontSize_, 0, run.CharMetrics, &total, &lineHeight, false, false, false,
                     isRimFont_ != 0, isPointFont_ != 0);
        if (run.Text.empty()) return;
    }
    // Copies are needed because the loop shortens the run's text and push_back may move the runs.
    const std::u16string text = blocks_.back().Text;
    const std::vector<CharMetric> metrics = blocks_.back().CharMetrics;
    const int32_t start = (curPkey_.empty() || !Grouped()) ? 4 : ToggleIndent();
    int32_t cx = nextX_;
    size_t pieceStart = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        // metrics[0] is a filler, so character i has entry i + 1. The character that reaches
        // width_ stays on its line: with width_ 48, a start at 4 and characters 12 wide, cx goes
        // 16, 28, 40, 52 and the break comes after the fourth.
        cx += i + 1 < metrics.size() ? metrics[i + 1].width : 0;
        if (cx < width_) continue;
        const int16_t completed = LastRun();
        {
            UI_ListBoxExBlock& run = blocks_.back();
            run.Text = text.substr(pieceStart, i + 1 - pieceStart);
            run.Color = colorStack_.back();
            run.FontName = fontName_;
            run.FontSize = fontSize_;
            run.X = nextX_;
            run.Y = run.LineIndex * itemHeight_;
            run.CharMetrics.assign(metrics.begin() + static_cast<ptrdiff_t>(pieceStart) + 1,
                                   metrics.begin() + static_cast<ptrdiff_t>(i) + 2);
            run.CharMetrics.insert(run.CharMetrics.begin(), CharMetric{});
        }
        nextX_ = start;
        cx = start;
        {
            const UI_ListBoxExBlock& before = blocks_.back();
            UI_ListBoxExBlock next;
            next.Pkey = curPkey_;
            next.ItemKey = before.ItemKey;
            // Link, LinkText and State go along, so the pieces of one link are lit and hidden
            // together.
            next.Link = before.Link;
            if (!next.Link.empty()) next.LinkText = before.LinkText;
            next.LineIndex = ClampInt16(before.LineIndex + 1);
            next.Y = next.LineIndex * itemHeight_;
            next.State = before.State;
            next.CharMetrics.assign(1, CharMetric{});
            next.CharMetrics.insert(next.CharMetrics.end(), metrics.begin() + static_cast<ptrdiff_t>(i) + 2,
                                    metrics.end());
            blocks_.push_back(std::move(next));
        }
        MakeBlockTexture(completed, 0);
        pieceStart = i + 1;
        // At the limit the remaining text stays unbroken in the last run.
        if (blocks_.size() >= 32000) break;  // 16-bit run indexes
    }
    if (pieceStart < n) {
        UI_ListBoxExBlock& run = blocks_.back();
        run.Text = text.substr(pieceStart);
        run.Color = colorStack_.back();
        run.FontName = fontName_;
        run.FontSize = fontSize_;
        run.X = nextX_;
        run.Y = run.LineIndex * itemHeight_;
        nextX_ = cx;
        // With isRimFont_ set the next start moves left by 2n - 1 pixels, 5 for three characters.
        if (isRimFont_) nextX_ -= 2 * static_cast<int32_t>(run.Text.size()) - 1;
        MakeBlockTexture(LastRun(), 0);
    }
}

// Colour 0 means the run's own. A link gets its two textures now, another run only a Bitmap for
// LoadBlockTexture. The run owns that Bitmap, so an older one is unloaded first. Width and Height
// are taken from the picture, and drawing and hit tests rely on them.
void UI_clsListBoxEx::MakeBlockTexture(int16_t runIndex, uint32_t colour) {
    UI_ListBoxExBlock& run = blocks_[static_cast<size_t>(runIndex)];
    if (run.Text.empty()) return;
    const uint32_t c = colour ? colour : run.Color;
    const std::u16string kind = LinkKind(run.Link);
    if (run.Bitmap) FreeImage_Unload(run.Bitmap);
    run.Bitmap = nullptr;
    if (!run.Link.empty() && kind != u"0" && kind != u"98") {
        // The "1;Expande" toggles are of kind "1" and so have no underline.
        const bool underline = kind != u"1" && kind != u"97";
        int32_t w = run.Width, h = run.Height;
        run.Texture = TextToTexture(run.Text, run.FontName, run.FontSize, c, &w, &h, false, false, underline,
                                    isRimFont_ != 0, isPointFont_ != 0, rimColor_);
        run.Width = w;
        run.Height = h;
        int32_t hw = 0, hh = 0;
        run.HoverTexture = TextToTexture(run.Text, run.FontName, run.FontSize, 0xFFFF0000u, &hw, &hh, false, false,
                                         underline, isRimFont_ != 0, isPointFont_ != 0, rimColor_);
    } else {
        int32_t w = 0, h = 0, baseline = 0;
        run.Bitmap = TextToBitmapEx(run.Text, run.FontName, run.FontSize, c, &w, &h, &baseline, false,
                                    isRimFont_ != 0, isPointFont_ != 0, rimColor_);
        run.Width = w;
        run.Height = h;
    }
}

// The bitmap is released even when no texture comes out, so a failure is not retried: the next
// call finds no bitmap and returns.
void UI_clsListBoxEx::LoadBlockTexture(int16_t runIndex) {
    UI_ListBoxExBlock& run = blocks_[static_cast<size_t>(runIndex)];
    if (!run.Bitmap) return;
    int32_t w = 0, h = 0;  // BitmapToTexture counts the texture while the UI log is on
    if (TextureRef texture = BitmapToTexture(run.Bitmap, &w, &h)) run.Texture = std::move(texture);
    FreeImage_Unload(run.Bitmap);
    run.Bitmap = nullptr;
}

void UI_clsListBoxEx::SetItemTop() {
    int32_t ordinal = 0;
    bool any = false;
    int32_t previous = 0;
    for (size_t i = 1; i < blocks_.size(); ++i) {
        UI_ListBoxExBlock& r = blocks_[i];
        r.ClipTop = 0;
        r.ClipHeight = 0;
        // Icon runs have no text and keep the Y that ParseItemText gave them.
        if (r.Text.empty() || r.State != BlockShown) continue;
        // `any` keeps the first shown run at ordinal 0 even when its LineIndex is higher.
        if (any && r.LineIndex > previous) ++ordinal;
        any = true;
        previous = r.LineIndex;
        r.Y = ordinal * itemHeight_ + (itemHeight_ - r.Height) / 2;
    }
}

}  // namespace toolkit
