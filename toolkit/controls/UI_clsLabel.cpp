/*
 * Turns a caption with inline tags into positioned text textures and a picture list, draws them
 * and answers mouse hit tests. The setters for caption, style, colour, font and width store a
 * changed value and call Layout, which cuts the caption at its tags and hands the pieces to
 * LayoutText, AddPicture and LineBreak. Those share the pen position, the line number and
 * current_, and append to runs_ in caption order. Layout then centres lines and settles the size,
 * so Render can draw without measuring. Until a non-empty caption has been laid out, Render draws
 * nothing.
 */
#include "toolkit/controls/UI_clsLabel.h"

#include <algorithm>

#include "platform/system/ErrorTrap.h"
#include "platform/text/StringOps.h"
#include "toolkit/core/UI_ErrorReport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;
using markup::TagKind;

namespace {
constexpr char16_t kWo[] = u"\u6211";  // 我: the height of a line
int32_t Round(double v) { return static_cast<int32_t>(txt::RoundHalfEven(v)); }
}  // namespace

UI_clsLabel::UI_clsLabel() = default;
UI_clsLabel::~UI_clsLabel() { ReleaseRuns(); }

// Values below 1 become 1, and a width of at most 1 makes the layout take the measured text width.
// That width then stays for later captions unless it is set again.
void UI_clsLabel::Setwidth(float v) {
    v = v < 1 ? 1 : v;
    if (v == width_) return;
    width_ = v;
    Layout();
}

// Stores the width without a layout. The minimum of 1 means a lock cannot be lifted here, since 0
// is the unlocked state.
void UI_clsLabel::SetLockWidth(float v) {
    const int32_t w = Round(v);
    lockWidth_ = w < 1 ? 1 : w;
}

// Compared with the caption as Layout cleaned it, so a raw text that cleaning alters is laid out
// again each time it is passed.
void UI_clsLabel::Setcaption(std::u16string_view v) {
    if (v == caption_) return;
    caption_ = v;
    Layout();
}

void UI_clsLabel::SetStyle(int16_t v) {
    if (v == style_) return;
    style_ = v;
    Layout();
}

void UI_clsLabel::Setcolor(uint32_t v) {
    if (v == color_) return;
    color_ = v;
    Layout();
}

void UI_clsLabel::SetfontSize(int16_t v) {
    if (v == fontSize_) return;
    fontSize_ = v;
    Layout();
}

void UI_clsLabel::SetFontName(std::u16string_view v) {
    if (v == fontName_) return;
    fontName_ = v;
    Layout();
}

void UI_clsLabel::Create() {
    // Textures are released before assign drops the runs, or their bytes would stay in the count.
    ReleaseRuns();
    caption_.clear();
    fontName_ = u"\u5b8b\u4f53";
    fontSize_ = 10;
    width_ = 0;
    height_ = 10;
    color_ = 0xFFFFFFFFu;
    visible_ = kTrue;
    rowSpace_ = 3;
    alpha_ = 255;
    UI().D3DX = true;
    runs_.assign(1, UI_LabelRun{});
    runs_[0].colour = color_;
}

void UI_clsLabel::ReleaseRuns() {
    const bool counting = UI().UILogOn != 0;
    for (auto& run : runs_) {
        if (run.texture && counting) SubTextureBytes(run.texture.get());
        run.texture.reset();
    }
}

void UI_clsLabel::Delete() {
    ReleaseRuns();
    runs_.resize(1);
}

int32_t UI_clsLabel::LineHeight(std::u16string_view face, int16_t size) const {
    return GetTextHeight(kWo, face, size);
}

// Renders the text in current_ and records it at the pen. Moving x_ on is left to the caller,
// because a wrapped line goes back to 0 instead. A failed texture gives a run of size 0.
void UI_clsLabel::AddTextRun(std::u16string text, std::vector<CharMetric> metrics, int32_t first) {
    UI_LabelRun run;
    int32_t w = 0, h = 0;
    run.texture = TextToTexture(text, current_.face, current_.size, current_.colour, &w, &h, false, false, false,
                                isRimFont_ != 0, isPointFont_ != 0, 1);
    run.width = run.texture ? w : 0;
    run.height = run.texture ? h : 0;
    run.x = x_;
    // Centres the run in its line: a line height of 20 and a run of 16 put it 2 below y_.
    run.y = y_ + (LineHeight(current_.face, current_.size) - run.height) / 2;
    run.first = first;
    // Inclusive end: first 5 with 3 characters gives 7. It is taken before text is moved away.
    run.last = first + static_cast<int32_t>(text.size()) - 1;
    run.colour = current_.colour;
    run.fontName = current_.face;
    run.size = current_.size;
    run.lineNumber = iLineNum_;
    run.text = std::move(text);
    run.metrics = std::move(metrics);
    runs_.push_back(std::move(run));
}

// Places one piece of equal style, whole if it fits and otherwise in several lines. Index 0 of
// metrics is a filler, so character i is measured by entry i + 1.
void UI_clsLabel::LayoutText(std::u16string_view source, int32_t firstPosition) {
    std::u16string text(source);
    std::vector<CharMetric> metrics;
    int32_t total = 0, lineHeight = 0;
    MeasureChars(text, current_.face, current_.size, current_.colour, metrics, &total, &lineHeight, false, false, false,
                 true, false);
    if (width_ <= 1) width_ = static_cast<float>(total);
    if (width_ > static_cast<float>(x_ + total)) {
        AddTextRun(std::move(text), std::move(metrics), firstPosition);
        x_ += runs_.back().width;
        return;
    }
    // Wrapped character by character against the width plus the line's byte length.
    size_t lineBegin = 0;
    int64_t advance = 0;
    const int32_t startX = x_;
    int32_t lineX = startX;
    for (size_t i = 0; i < text.size(); ++i) {
        advance += metrics[i + 1].width;
        const int64_t h = lineX + advance;
        const std::u16string_view line = std::u16string_view(text).substr(lineBegin, i - lineBegin + 1);
        // The character that reaches the limit stays on the line. With width 100 and characters 14
        // wide of two bytes, eight give 112 against 116 and go on, nine give 126 against 118 and
        // close the line.
        if (h < static_cast<int64_t>(width_) + txt::AnsiByteLength(line)) continue;
        std::vector<CharMetric> lineMetrics(1);
        lineMetrics.insert(lineMetrics.end(), metrics.begin() + 1 + lineBegin, metrics.begin() + 2 + i);
        AddTextRun(std::u16string(line), std::move(lineMetrics), firstPosition + static_cast<int32_t>(lineBegin));
        const int32_t textHeight = runs_.back().height > 0 ? runs_.back().height : lineHeight;
        x_ = 0;
        y_ += textHeight + rowSpace_;
        height_ += static_cast<float>(textHeight);
        ++iLineNum_;
        lineBegin = i + 1;
        advance = 0;
        lineX = 0;
    }
    // Nothing is left if the last character closed a line; the pen then waits at the start of the
    // next one.
    if (lineBegin < text.size()) {
        std::vector<CharMetric> rest(1);
        rest.insert(rest.end(), metrics.begin() + 1 + lineBegin, metrics.end());
        AddTextRun(text.substr(lineBegin), std::move(rest), firstPosition + static_cast<int32_t>(lineBegin));
        x_ += runs_.back().width;
    }
}

// A bad key is reported and skipped with the pen unmoved, so the rest of the caption still gets
// laid out.
void UI_clsLabel::AddPicture(std::u16string_view argument) {
    int32_t key;
    try {
        key = Round(txt::Val(argument));
    } catch (const platform::sys::VbError& e) {
        ReportIgnored("caption", "UI_clsLabel", e.Number(), "picture key is no number");
        return;
    }
    auto& table = UI().ResTable;
    if (key < 1 || key >= static_cast<int32_t>(table.size())) {
        ReportIgnored("caption", "UI_clsLabel", 9, "picture key " + std::to_string(key) + " is not in the resource table");
        return;
    }
    ReloadResTexture(key);
    const TextureInfo& image = table[key];
    UI_LabelRun run;
    run.pictureKey = key;
    run.x = x_ + 1;
    // Centred on the run before it, which must be read before this one is pushed: 16 there and a
    // picture of 24 give y_ - 4.
    run.y = y_ + Round((runs_.back().height - image.height) / 2.0);
    run.width = image.width;
    run.height = image.height;
    run.lineNumber = iLineNum_;
    run.size = current_.size;
    runs_.push_back(std::move(run));
    x_ += image.width + 2;
}

void UI_clsLabel::LineBreak() {
    x_ = 0;
    const UI_LabelRun* beforeLast = runs_.size() >= 2 ? &runs_[runs_.size() - 2] : nullptr;
    if (!(beforeLast && beforeLast->pictureKey > 0)) {
        // The blank run 0 has size 0, so a break near the start falls back to the label's own
        // size.
        const int16_t breakSize = beforeLast && beforeLast->size > 0 ? beforeLast->size : fontSize_;
        const int32_t step = LineHeight(fontName_, breakSize) + rowSpace_;
        y_ += step;
        height_ += static_cast<float>(step);
    }
    ++iLineNum_;
}

// Sets the runs of a line side by side around the middle: width 200 with runs of 50 and 30 gives x
// 60 and 110. A line wider than the label starts at a negative x.
void UI_clsLabel::CentreLine(int16_t line) {
    int32_t sum = 0;
    for (size_t i = 1; i < runs_.size(); ++i)
        if (runs_[i].lineNumber == line) sum += runs_[i].width;
    int32_t x = Round((width_ - static_cast<float>(sum)) / 2.0);
    for (size_t i = 1; i < runs_.size(); ++i) {
        if (runs_[i].lineNumber != line) continue;
        runs_[i].x = x;
        x += runs_[i].width;
    }
}

// Rebuilds runs_, pictures_ and the size from the properties. After the cleaning caption_ must not
// change, because text is a view into it and the run positions count in it.
void UI_clsLabel::Layout() {
    caption_ = markup::RemoveLineBreaks(caption_);
    ReleaseRuns();
    runs_.assign(1, UI_LabelRun{});
    pictures_.assign(1, 0);
    const markup::Style labelStyle{color_, fontName_, fontSize_};
    current_ = labelStyle;
    height_ = static_cast<float>(LineHeight(fontName_, fontSize_));
    iLineNum_ = 0;
    x_ = 0;
    y_ = 0;
    if (caption_.empty()) return;

    const std::u16string_view text = caption_;
    size_t runStart = 0;
    for (size_t p = 0; p < text.size();) {
        const markup::Tag tag = markup::TagAt(text, p);
        if (tag.kind == TagKind::None) {
            ++p;
            continue;
        }
        LayoutText(text.substr(runStart, p - runStart), static_cast<int32_t>(runStart) + 1);
        if (tag.kind == TagKind::LineBreak) {
            LineBreak();
        } else if (tag.kind == TagKind::Picture) {
            AddPicture(text.substr(tag.argBegin, tag.argEnd - tag.argBegin));
        } else {
            const markup::BlockResult block = markup::EvaluateBlock(text.substr(p, tag.end - p), labelStyle);
            current_ = block.style;
            // Skips the one character between argument and text: argEnd 5 gives the 1-based
            // position 7, which is offset 6.
            LayoutText(block.text, static_cast<int32_t>(tag.argEnd) + 2);
            current_ = labelStyle;
        }
        p = tag.end;
        runStart = p;
    }
    // With no run added so far, the whole caption is rendered into run 0 as one texture, without
    // wrapping.
    const bool fromTags = runs_.size() > 1;
    if (fromTags) {
        LayoutText(text.substr(runStart), static_cast<int32_t>(runStart) + 1);
    } else {
        UI_LabelRun& run = runs_[0];
        int32_t w = 0, h = 0;
        run.texture = TextToTexture(caption_, fontName_, fontSize_, color_, &w, &h, false, false, false,
                                    isRimFont_ != 0, isPointFont_ != 0, 1);
        run.width = run.texture ? w : 0;
        run.height = run.texture ? h : 0;
        run.text = caption_;
        run.fontName = fontName_;
        run.size = fontSize_;
        run.colour = color_;
        run.first = 1;
        run.last = static_cast<int32_t>(caption_.size());
    }

    // For several lines the height was summed while placing them; a single line takes that of its
    // tallest run.
    if (iLineNum_ > 0) {
        if (style_ == 8)
            for (int16_t line = 0; line <= iLineNum_; ++line) CentreLine(line);
    } else if (!fromTags) {
        UI_LabelRun& run = runs_[0];
        if (width_ <= 1) width_ = static_cast<float>(run.width);
        if (style_ == 8) run.x = static_cast<int32_t>((width_ - static_cast<float>(run.width)) / 2);
        height_ = static_cast<float>(run.height);
    } else {
        if (style_ == 8) CentreLine(0);
        int32_t tallest = 0;
        for (const auto& run : runs_) tallest = std::max(tallest, run.height);
        height_ = static_cast<float>(tallest);
    }
    // Set after wrapping and centring, so the locked width shapes lines from the next layout on.
    if (lockWidth_ > 0) width_ = static_cast<float>(lockWidth_);
    for (const auto& run : runs_) {
        if (run.pictureKey <= 0) continue;
        pictures_.push_back(run.pictureKey);
        pictures_.push_back(run.x);
        pictures_.push_back(run.y);
    }
}

void UI_clsLabel::Render() {
    if (caption_.empty() || !visible_) return;
    // TextToTexture already received the text colour, so the sprite colour is white plus alpha:
    // 128 gives 0x80FFFFFF.
    const uint32_t colour = static_cast<uint32_t>(alpha_ & 0xFF) << 24 | 0xFFFFFFu;
    for (const auto& run : runs_) {
        if (!run.texture) continue;
        DrawSprite(run.texture.get(), 0, 0, static_cast<float>(run.width), static_cast<float>(run.height),
                   left_ + static_cast<float>(run.x), top_ + static_cast<float>(run.y), 1, 1, 0, colour, kFalse);
    }
    const auto& table = UI().ResTable;
    for (size_t i = 1; i + 2 < pictures_.size(); i += 3) {
        const int32_t key = pictures_[i];
        // The table may have changed since the layout, so the key is tested again.
        if (key < 1 || key >= static_cast<int32_t>(table.size())) continue;
        const TextureInfo& image = table[key];
        DrawSprite(image.Texture.get(), 0, 0, static_cast<float>(image.width), static_cast<float>(image.height),
                   left_ + static_cast<float>(pictures_[i + 1]), top_ + static_cast<float>(pictures_[i + 2]), 1, 1, 0,
                   0xFFFFFFFFu, kFalse);
    }
}

// Edges count as inside. A click wins over a double click when both flags are set.
int16_t UI_clsLabel::MouseIn(float x, float y, int16_t IsClick, int16_t, int16_t Dclick) const {
    if (!visible_) return kHitOutside;
    if (x < left_ || x > left_ + width_ || y < top_ || y > top_ + height_) return kHitOutside;
    if (IsClick) return kHitClick;
    if (Dclick) return kHitDoubleClick;
    return kHitHover;
}

}  // namespace toolkit
