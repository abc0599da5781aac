// The tip's text layout: its reading of the inline markup, runs and line breaks at the tip's
// width, the label block, the tip's size, and the run textures (or one composed texture).
#include <algorithm>
#include <cmath>

#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsToolTip.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsFont.h"
#include "toolkit/core/UI_modFreeType.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;

namespace {

// 1-based helpers over the parsed text.
std::u16string TipMid(std::u16string_view s, int32_t start, int32_t count = -1) {
    // Positions in this layout are 1-based. A start below 1 counts as 1, one past the end gives an
    // empty string, and a negative count takes the rest. Position 2 and count 2 of "abcd" give
    // "bc".
    if (start < 1) start = 1;
    if (static_cast<size_t>(start) > s.size()) return {};
    const size_t from = static_cast<size_t>(start - 1);
    if (count < 0) return std::u16string(s.substr(from));
    return std::u16string(s.substr(from, static_cast<size_t>(count)));
}

int32_t TipFind(std::u16string_view s, int32_t start, std::u16string_view what) {
    // 0 can mean "not found" because positions start at 1; a start past the end gives 0 as well.
    if (start < 1) start = 1;
    if (static_cast<size_t>(start) > s.size()) return 0;
    const size_t at = s.find(what, static_cast<size_t>(start - 1));
    return at == std::u16string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

bool TipAt(std::u16string_view s, int32_t i, std::u16string_view what) {
    // i has to be at least 1, as i - 1 is cast to an unsigned type.
    return static_cast<size_t>(i - 1) + what.size() <= s.size() && s.substr(static_cast<size_t>(i - 1), what.size()) == what;
}

// The leading numeric value, 0 when none (or out of range).
double TipVal(std::u16string_view s) {
    try {
        return txt::Val(s);
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t TipRound(double v) { return RoundEven(v); }

}  // namespace

// Starts right behind the text covered by the last run, so runs_ must not be empty; LayoutText
// puts an empty run at index 0 for this. EndPos is left to the caller.
UI_TipRun UI_clsToolTip::NewRun(int32_t x, int32_t y) const {
    UI_TipRun r;
    r.StartPos = runs_.back().EndPos + 1;
    r.Color = curColor_;
    r.FontName = curFontName_;
    r.FontSize = curFontSize_;
    r.X = x;
    r.Y = y;
    return r;
}

// Estimates instead of measuring: c is the width of a wide character, and a character of more than
// one ANSI byte counts c + 1, others c / 2 + 0.5. Returns the 1-based index of the character that
// passes room, or 0 with the summed width in rest. With c 16 and room 40 the sums are 17, 34, 51,
// so the third character is returned.
int32_t UI_clsToolTip::FindBreak(int32_t start, std::u16string_view text, int32_t c, int32_t room, int32_t* rest) {
    double sum = 0;
    for (int32_t i = std::max(start, 1); static_cast<size_t>(i) <= text.size(); ++i) {
        const std::u16string_view ch = text.substr(static_cast<size_t>(i - 1), 1);
        sum += txt::AnsiByteLength(ch) > 1 ? c + 1.0 : c / 2.0 + 0.5;
        if (sum > room) {
            *rest = 0;
            return i;
        }
    }
    *rest = TipRound(sum);
    return 0;
}

// Called once per layout. The previous layout's measures move to lastMeasures_, where FindMeasure
// can still pick them up; those not asked for during a whole layout are gone after the next call.
// A changed font generation empties both maps.
void UI_clsToolTip::AgeMeasures() {
    if (measureGeneration_ != FontGeneration()) {
        measureGeneration_ = FontGeneration();
        measures_.clear();
    }
    lastMeasures_.swap(measures_);
    measures_.clear();
}

const UI_clsToolTip::RunMeasure* UI_clsToolTip::FindMeasure(const std::u16string& key) {
    if (measureGeneration_ != FontGeneration()) {
        measureGeneration_ = FontGeneration();
        measures_.clear();
        lastMeasures_.clear();
        return nullptr;
    }
    if (auto it = measures_.find(key); it != measures_.end()) return &it->second;
    auto old = lastMeasures_.find(key);
    if (old == lastMeasures_.end()) return nullptr;
    // A hit in the older map is copied over so that it outlives the next AgeMeasures.
    return &measures_.emplace(key, old->second).first->second;
}

void UI_clsToolTip::KeepMeasure(std::u16string key, const RunMeasure& m) {
    // A size measured while the font generation changed is not kept.
    if (measureGeneration_ != FontGeneration()) return;
    measures_.emplace(std::move(key), m);
}

void UI_clsToolTip::MeasureText(std::u16string_view text, std::u16string_view font, int16_t size, int32_t* w,
                                int32_t* h) {
    // The leading m here and r in RenderRun keep the two kinds of entry apart in the shared maps.
    // The NUL between fields stops different fields from joining to the same key.
    std::u16string key = u"m" + std::u16string(font) + u'\0' + txt::CStr(size) + u'\0' + std::u16string(text);
    if (const RunMeasure* m = FindMeasure(key)) {
        *w = m->Width;
        *h = m->Height;
        return;
    }
    GetTextSize(text, font, size, w, h, false);
    KeepMeasure(std::move(key), RunMeasure{*w, *h, 0});
}

// Sets the run's size and baseline. In texture mode it leaves a bitmap that BuildTextTextures
// pastes and frees; otherwise a known key spares the rendering and a fresh bitmap is dropped once
// measured.
void UI_clsToolTip::RenderRun(size_t index) {
    UI_TipRun& r = runs_[index];
    if (r.Bitmap) FreeImage_Unload(r.Bitmap);
    r.Bitmap = nullptr;
    if (r.Text.empty()) return;
    // Outside texture mode the tip's font draws the run from its key: only its measures count.
    std::u16string key;
    if (!textureMode_) {
        key = u"r" + r.FontName + u'\0' + txt::CStr(r.FontSize) + u'\0' + txt::CStr(static_cast<int64_t>(r.Color)) +
              u'\0' + txt::CStr(isRimFont_) + txt::CStr(isPointFont_) + u'\0' +
              txt::CStr(static_cast<int64_t>(rimColor_)) + u'\0' + r.Text;
        if (const RunMeasure* m = FindMeasure(key)) {
            r.Width = m->Width;
            r.Height = m->Height;
            r.BaselineOffset = m->Baseline;
            return;
        }
    }
    int32_t w = 0, h = 0, baseline = 0;
    r.Bitmap = TextToBitmapEx(r.Text, r.FontName, r.FontSize, r.Color, &w, &h, &baseline, false, isRimFont_ != 0,
                              isPointFont_ != 0, rimColor_);
    r.Width = w;
    r.Height = h;
    r.BaselineOffset = baseline;
    if (!textureMode_) {
        if (r.Bitmap) FreeImage_Unload(r.Bitmap);
        r.Bitmap = nullptr;
        KeepMeasure(std::move(key), RunMeasure{w, h, baseline});
    }
}

void UI_clsToolTip::EndLine(int32_t& x, int32_t& y) {
    x = LineStart();
    // The back run belongs to the line-break tag, so the one before it is tested: behind a picture
    // the line is as high as the picture.
    if (runs_.size() >= 2 && runs_[runs_.size() - 2].TipResIndex > 0) {
        const int32_t step = runs_[runs_.size() - 2].Height + rowSpace_;
        y += step;
        height_ += step;
    } else {
        // A line without measured text takes the height of a reference character, so an empty line
        // still has space.
        if (curLineHeight_ == 0) {
            int32_t w = 0, h = 0;
            MeasureText(u"我", curFontName_, curFontSize_, &w, &h);
            curLineHeight_ = std::min(h, 32767);
        }
        y += curLineHeight_ + rowSpace_;
        height_ += curLineHeight_ + rowSpace_;
    }
    ++lineCount_;
    if (runs_.back().Text.empty()) curLineHeight_ = 0;
}

// Places the last run at x, y and moves them on. Text that does not fit is cut into pieces, each a
// run of its own. The last piece takes over the EndPos of the whole, because the following run
// starts from it.
void UI_clsToolTip::PlaceRun(int32_t& x, int32_t& y) {
    const int32_t savedEnd = runs_.back().EndPos;
    runs_.back().X = x;
    runs_.back().Y = y;
    if (runs_.back().Text.empty()) return;
    const std::u16string text = runs_.back().Text;
    int32_t w = 0, h = 0;
    MeasureText(text, curFontName_, curFontSize_, &w, &h);
    if (h > 0 && (curLineHeight_ == 0 || curLineHeight_ < h)) curLineHeight_ = h;
    if (x + w < width_) {
        x += w;
        RenderRun(runs_.size() - 1);
        return;
    }
    int32_t c = 0, ch = 0;
    MeasureText(u"赢", curFontName_, curFontSize_, &c, &ch);
    c = std::min(c, 32767);
    const int32_t n = static_cast<int32_t>(text.size());
    int32_t q = 1, e = 4;
    bool broke = false;
    // A pass that breaks uses up at least one character, so n passes are enough. Five wide
    // characters with c 16, width_ 60 and x 4 have room 60: the sums 17, 34, 51, 68 pass it at the
    // fourth, characters 1 to 4 form the first piece and q becomes 5.
    for (int32_t pass = 0; pass < n; ++pass) {
        int32_t rest = 0;
        const int32_t b = FindBreak(q, text, c, width_ - x + 4, &rest);
        if (b <= 0) {
            e = x + rest;
            break;
        }
        UI_TipRun& piece = runs_.back();
        piece.StartPos = runs_[runs_.size() - 2].EndPos + 1;
        piece.EndPos = piece.StartPos + b - q;
        piece.Color = curColor_;
        piece.FontName = curFontName_;
        piece.FontSize = curFontSize_;
        piece.Text = TipMid(text, q, b - q + 1);
        piece.X = x;
        piece.Y = y;
        x = LineStart();
        y += h + rowSpace_;
        height_ += h + rowSpace_;
        // NewRun reads the piece's EndPos, so that is set before. push_back may move the runs and
        // end the life of the piece reference, hence the index in the next call.
        runs_.push_back(NewRun(x, y));
        RenderRun(runs_.size() - 2);
        ++lineCount_;
        q = b + 1;
        e = 4;
        broke = true;
        if (q > n) break;
    }
    if (e > 4) {
        UI_TipRun& last = runs_.back();
        last.Text = TipMid(text, q);
        last.Color = curColor_;
        last.FontName = curFontName_;
        last.FontSize = curFontSize_;
        last.StartPos = runs_.size() >= 2 ? runs_[runs_.size() - 2].EndPos + 1 : 1;
        last.EndPos = savedEnd;
        last.X = x;
        last.Y = y;
        x = e;
        RenderRun(runs_.size() - 1);
    } else if (broke) {
        // The text ended exactly at a break: the empty run opened for the next line is taken away
        // again and the piece before it gets the saved end.
        if (runs_.back().Bitmap) FreeImage_Unload(runs_.back().Bitmap);
        runs_.pop_back();
        runs_.back().EndPos = savedEnd;
    } else {
        RenderRun(runs_.size() - 1);
    }
}

void UI_clsToolTip::FlushPlainText(std::u16string_view parsed, int32_t i, int32_t& x, int32_t& y) {
    const int32_t end = runs_.back().EndPos;
    // A tag directly behind the last run, i = end + 1, leaves nothing to flush. With end 0 and a
    // tag at 4, characters 1 to 3 become a run.
    if (i < end + 2) return;
    UI_TipRun r = NewRun(x, y);
    r.Text = TipMid(parsed, end + 1, i - 1 - end);
    r.EndPos = i - 1;
    runs_.push_back(std::move(r));
    PlaceRun(x, y);
}

// block reaches from an opening tag through its closing one, and p is its position in the parsed
// text. The loop reads opening tags from the outside in; a complete one narrows the run to its
// content, so the last one read decides the text. LayoutText has already found both ends of the
// outer tag.
void UI_clsToolTip::ParseTagBlock(std::u16string_view block, int32_t p, int32_t& x, int32_t& y) {
    const int32_t blockEnd = p + static_cast<int32_t>(block.size()) - 1;
    runs_.push_back(NewRun(x, y));
    const int32_t len = static_cast<int32_t>(block.size());
    for (int32_t k = 1; k <= len; ++k) {
        const bool colour = TipAt(block, k, u"<c:"), font = TipAt(block, k, u"<f:"), size = TipAt(block, k, u"<s:");
        if (!colour && !font && !size) continue;
        const int32_t gt = TipFind(block, colour ? k + 2 : k, u">");
        if (gt == 0) continue;
        const std::u16string_view closing = colour ? u"</c>" : font ? u"</f>" : u"</s>";
        const int32_t close = TipFind(block, gt + 1, closing);
        if (close == 0) continue;  // an inner tag without its end stays text
        const std::u16string value = TipMid(block, k + 3, gt - k - 3);
        if (colour) {
            const auto parts = txt::Split(value, u",");
            // Four numbers fill the colour from the high byte down: 255, 255, 0, 0 gives
            // 0xFFFF0000. A list of another form leaves the colour as it was, yet the tag is still
            // taken out of the text.
            bool numeric = parts.size() == 4;
            for (const auto& v : parts) numeric = numeric && txt::IsNumeric(v);
            if (numeric) {
                uint32_t c = 0;
                for (const auto& v : parts) c = c << 8 | (static_cast<uint32_t>(TipRound(TipVal(v))) & 0xFF);
                curColor_ = c;
            }
        } else if (font) {
            curFontName_ = value;
        } else if (txt::IsNumeric(value)) {
            curFontSize_ = static_cast<int16_t>(std::clamp(TipRound(TipVal(value)), -32768, 32767));
        }
        // With p 1, gt 15 and close 18, StartPos is 16 and EndPos 21, the last character of the
        // closing tag. closeStart below is then 18 and the text is the two characters from 16.
        runs_.back().StartPos = p + gt;
        runs_.back().EndPos = p + close + 3 - 1;
        k = gt;
    }
    UI_TipRun& run = runs_.back();
    run.Color = curColor_;
    run.FontName = curFontName_;
    run.FontSize = curFontSize_;
    const int32_t closeStart = run.EndPos - 3;  // the "<" of the closing tag
    // Positions are in the parsed text; the block starts at p.
    run.Text = TipMid(block, run.StartPos - p + 1, closeStart - run.StartPos);

    const std::u16string text = run.Text;
    const size_t l = text.find(u"<l:");
    const size_t g = l == std::u16string::npos ? l : text.find(u'>', l);
    const size_t e = g == std::u16string::npos ? g : text.find(u"</l>", g);
    if (e == std::u16string::npos) {
        PlaceRun(x, y);
    } else {
        // The text is split in three, before, label and behind, each with a run of its own, and x
        // carries on through them.
        runs_.back().Text = text.substr(0, l);
        PlaceRun(x, y);
        UI_TipRun labelRun = NewRun(x + 4, y);
        labelRun.IsLabel = kTrue;
        labelRun.Text.clear();
        runs_.push_back(std::move(labelRun));
        UI_clsLabel& label = Label();
        label.SetFontName(curFontName_);
        label.SetfontSize(curFontSize_);
        label.SetIsRimFont(isRimFont_);
        label.SetIsPointFont(isPointFont_);
        label.SetRimColor(rimColor_);
        const int32_t w = TipRound(TipVal(text.substr(l + 3)));
        // A width that is missing or not a number also reads as 0 and becomes 256.
        if (w == 0) {
            label.Setwidth(256);
        } else {
            label.Setwidth(static_cast<float>(w));
            if (label.width() > 1) label.SetStyle(8);
            else label.Setwidth(static_cast<float>(width_));
        }
        label.Setcaption(text.substr(g + 1, e - g - 1));
        x += TipRound(label.width());
        // Read after font and caption are set. The label is centred on the line: a line height of
        // 16 and a label height of 12 put it 2 below y, and a rim font adds 2 more.
        runs_.back().Y = TipRound((isRimFont_ ? 2 : 0) + (curLineHeight_ - label.height()) / 2.0 + y);
        const std::u16string after = text.substr(e + 4);
        if (!after.empty()) {
            UI_TipRun r = NewRun(x, y);
            r.Text = after;
            runs_.push_back(std::move(r));
            PlaceRun(x, y);
        }
    }
    // The end moves to the block's last character so the next run starts behind it, and the style
    // returns to the tip's own.
    runs_.back().EndPos = blockEnd;
    curColor_ = fontColor_;
    curFontName_ = fontName_;
    curFontSize_ = fontSize_;
}

// Changes text in place by removing CR and LF. A tag that is not complete is passed over without
// moving EndPos, so its characters join the next plain run. An empty text returns before the old
// runs are touched.
void UI_clsToolTip::LayoutText(std::u16string& text) {
    std::u16string clean;
    clean.reserve(text.size());
    for (char16_t ch : text)
        if (ch != u'\r' && ch != u'\n') clean.push_back(ch);
    text = clean;
    if (text.empty()) return;
    const std::u16string_view s = text;
    const int32_t len = static_cast<int32_t>(s.size());

    // The run bitmaps are raw FreeImage handles, so they are freed before runs_ is replaced.
    FreeRunBitmaps();
    AgeMeasures();
    runs_.assign(1, UI_TipRun{});
    int32_t x = LineStart(), y = bgDib_ ? 12 : 4;
    height_ = refLineHeight_ + 6;
    curColor_ = fontColor_;
    curFontName_ = fontName_;
    curFontSize_ = fontSize_;
    lineCount_ = 0;
    Label().Setwidth(0);
    Label().Setcaption(u"");
    runKeys_.assign(1, std::u16string());
    tipAnims_.assign(1, 0);

    for (int32_t i = 1; i <= len; ++i) {
        if (TipAt(s, i, u"<n>")) {
            // With two characters before the tag, the tag is at 3: the run holds characters 1 and
            // 2, EndPos is 5 and the scan goes on at 6.
            UI_TipRun r = NewRun(x, y);
            r.EndPos = i + 2;
            r.Text = TipMid(s, r.StartPos, i - r.StartPos);
            runs_.push_back(std::move(r));
            PlaceRun(x, y);
            EndLine(x, y);
            i += 2;
            continue;
        }
        if (TipAt(s, i, u"<t:")) {
            const int32_t gt = TipFind(s, i + 3, u">");
            // A position of fewer than two characters is not accepted, and such a tag stays text.
            if (gt == 0 || gt - (i + 3) < 2) continue;
            FlushPlainText(s, i, x, y);
            // A position is held to the range of a tip's coordinates, so no sum with it can overflow.
            x = std::clamp(TipRound(TipVal(TipMid(s, i + 3, gt - i - 3))), -32768, 32767);
            i = gt;
            UI_TipRun r = NewRun(x, y);
            r.EndPos = gt;
            runs_.push_back(std::move(r));
            continue;
        }
        if (TipAt(s, i, u"<c:") || TipAt(s, i, u"<f:") || TipAt(s, i, u"<s:")) {
            const int32_t gt = TipFind(s, i + 3, u">");
            if (gt == 0) continue;
            // i is 1-based, so s[i] is the letter behind the opening bracket: c, f or s.
            const std::u16string closing = u"</" + std::u16string(1, s[static_cast<size_t>(i)]) + u">";
            const int32_t close = TipFind(s, gt + 1, closing);
            if (close == 0) continue;
            FlushPlainText(s, i, x, y);
            ParseTagBlock(s.substr(static_cast<size_t>(i - 1), static_cast<size_t>(close + 3 - i + 1)), i, x, y);
            i = close + 3;
            continue;
        }
        if (TipAt(s, i, u"<img:")) {
            const int32_t gt = TipFind(s, i + 5, u">");
            if (gt == 0) continue;
            FlushPlainText(s, i, x, y);
            UI_TipRun r;
            r.StartPos = runs_.back().EndPos + 1;
            r.EndPos = gt;
            const auto parts = txt::Split(TipMid(s, i + 5, gt - i - 5), u",");
            int32_t v[4] = {0, 0, 0, 0};  // missing values read 0
            // The values are resource id, type, x and y. A positive x or y is used as given,
            // otherwise the picture goes to the running position; with both 0 it also moves x on
            // by its width. Without a match in the table the run is still added, which takes the
            // tag out of the text.
            for (size_t k = 0; k < 4 && k < parts.size(); ++k) v[k] = TipRound(TipVal(parts[k]));
            const auto& table = UI().TipResTable;
            for (size_t k = 1; k < table.size(); ++k) {
                if (table[k].ResId != v[0] || table[k].ResType != v[1]) continue;
                r.TipResIndex = static_cast<int32_t>(k);
                r.X = v[2] > 0 ? v[2] : x + 4;
                r.Y = v[3] > 0 ? v[3] : y;
                r.Height = table[k].TexHeight;
                if (v[2] == 0 && v[3] == 0) x += table[k].SpriteWidth;
                break;
            }
            runs_.push_back(std::move(r));
            i = gt;
            continue;
        }
    }

    const UI_TipRun& last = runs_.back();
    // Text ending in a tag needs no further run. A single run means no tag was accepted, so run 0
    // takes the whole text; otherwise the rest becomes the last run.
    if (last.EndPos >= len) {
        if (last.TipResIndex > 0) height_ += last.Height;
    } else if (runs_.size() == 1) {
        UI_TipRun& r0 = runs_[0];
        r0.Color = curColor_;
        r0.FontName = curFontName_;
        r0.FontSize = curFontSize_;
        r0.X = x;
        r0.Y = y;
        r0.Text = text_;
    } else {
        UI_TipRun r = NewRun(x, y);
        r.Text = TipMid(s, last.EndPos + 1);
        r.EndPos = len;
        runs_.push_back(std::move(r));
        PlaceRun(x, y);
    }

    if (lineCount_ > 0) {
        if (!textureMode_) height_ += curLineHeight_ + 2;
        height_ += 2;
        width_ += 4 + (bgDib_ ? 10 : 0);
    } else if (runs_.size() == 1) {
        FreeRunBitmaps();
        runs_.assign(1, UI_TipRun{});
        UI_TipRun& r0 = runs_[0];
        r0.Text = text_;
        r0.FontSize = fontSize_;
        r0.FontName = fontName_;
        r0.Color = fontColor_;
        width_ = 4 + TextFont().Compute_X(text_, fontName_, fontSize_) + 4;
        height_ = 4 + TextFont().Compute_Y(text_, fontName_, fontSize_) + 4;
        if (bgDib_) width_ += 20;
        if (textureMode_) {
            // The composed texture holds the text with or without a background bitmap.
            RenderRun(0);
            if (bgDib_) {
                width_ = std::max<int32_t>(width_, static_cast<int32_t>(FreeImage_GetWidth(bgDib_)));
                // The 4 taken off comes back when BuildTextTextures pastes at X + 4: a width of
                // 128 and a run of 100 give 14 - 4 = 10, pasted at 14.
                r0.X = (width_ - r0.Width) / 2 - 4;
                r0.Y = (height_ - r0.Height) / 2 + 8;
            } else {
                r0.X = 0;
                r0.Y = (height_ - r0.Height) / 2 - r0.BaselineOffset;
            }
        }
    } else {
        width_ = 4;
        height_ = 4;
        for (const auto& r : runs_) {
            int32_t w = 0, h = 0;
            if (!r.Text.empty()) MeasureText(r.Text, r.FontName, r.FontSize, &w, &h);
            width_ += w;
            // Two runs of 16 give 4 + 16 = 20 for the first and nothing for the second, as 20 is
            // not below 16; the closing 4 makes 24.
            if (height_ < h) height_ += h;
        }
        height_ += 4;
        width_ += 8 + (bgDib_ ? 8 : 0);
    }
    // The background comes second because BuildTextTextures may still change width_ and height_.
    BuildTextTextures(true);
    BuildBackground(true);
}

// In texture mode an update pastes the run bitmaps into one texture and frees them, so a call
// without update just moves the label. Otherwise new keys are made from the current left_ and top_
// and drawn.
void UI_clsToolTip::BuildTextTextures(bool update) {
    const bool bg = bgDib_ != nullptr;
    auto placeLabel = [this] {
        Label().SetLeft(left_ + static_cast<float>(labelLeft_));
        Label().SetTop(top_ + static_cast<float>(labelTop_));
    };
    if (txt::Trim(text_).empty()) {
        if (textureMode_) placeLabel();
        return;
    }
    if (runs_.size() == 1 && !textureMode_) {
        width_ = GetTextWidth(text_, fontName_, fontSize_) + 8 + (bg ? 14 : 0);
        BuildBackground(bg);
        const IntRect rect = MakeRect(left_ + (bg ? 12.f : 4.f),
                                      top_ + static_cast<float>((height_ - refLineHeight_) / 2),
                                      left_ + static_cast<float>(width_), static_cast<float>(height_));
        runKeys_.assign(1, MakeTextKey(text_, fontName_, fontSize_, fontColor_, 0, rect));
        if (runs_[0].Bitmap) FreeImage_Unload(runs_[0].Bitmap);
        runs_[0].Bitmap = nullptr;
        TextFont().DrawText(runKeys_, kTrue, isRimFont_, isPointFont_);
        return;
    }
    runKeys_.assign(runs_.size(), std::u16string());
    FIBITMAP* composed = nullptr;
    if (textureMode_ && update)
        composed = FreeImage_Allocate(std::max(1, width_ + 10), std::max(1, height_ + 10), 32, FI_RGBA_RED_MASK,
                                      FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    // Three numbers are appended per picture, so LayoutText first cuts the list back to one
    // element.
    if (update)
        for (const auto& r : runs_)
            if (r.TipResIndex > 0) tipAnims_.insert(tipAnims_.end(), {r.TipResIndex, r.X, r.Y});
    for (size_t i = 0; i < runs_.size(); ++i) {
        UI_TipRun& r = runs_[i];
        if (update && r.IsLabel) {
            Label().SetLeft(left_ + static_cast<float>(r.X));
            Label().SetTop(top_ + static_cast<float>(r.Y));
            // Kept relative to the tip, so that placeLabel can move the label along later.
            labelLeft_ = r.X;
            labelTop_ = r.Y;
        }
        if (textureMode_) {
            if (update && r.Bitmap) {
                // An alpha above 255 makes FreeImage_Paste copy the pixels without blending. If
                // the allocation failed, the run bitmap is still freed.
                if (composed) FreeImage_Paste(composed, r.Bitmap, r.X + 4, r.Y + r.BaselineOffset, 1000);
                FreeImage_Unload(r.Bitmap);
                r.Bitmap = nullptr;
            }
        } else {
            const IntRect rect = MakeRect(left_ + static_cast<float>(r.X + (bg ? 6 : 4)),
                                          top_ + static_cast<float>(r.Y + r.BaselineOffset),
                                          left_ + static_cast<float>(width_), static_cast<float>(height_));
            runKeys_[i] = MakeTextKey(r.Text, r.FontName, r.FontSize, r.Color, 0, rect);
            if (r.Bitmap) FreeImage_Unload(r.Bitmap);
            r.Bitmap = nullptr;
        }
    }
    if (textureMode_ && update) {
        if (tipTexture_) UncountTexture(tipTexture_.get());
        tipTexture_ = TextureRef();
        if (composed) {
            int32_t tw = 0, th = 0;
            tipTexture_ = BitmapToTexture(composed, &tw, &th);
            // A height_ of 40 gave a bitmap of 50 and becomes 56 here, so the background texture
            // is rebuilt after this.
            height_ = static_cast<int32_t>(FreeImage_GetHeight(composed)) + 6;
            FreeImage_Unload(composed);
            if (tipTexture_) CountTexture(tipTexture_.get());
        }
        if (bg) RebuildBackgroundTexture(width_, height_);
        return;
    }
    if (!(textureMode_ && !update)) TextFont().DrawText(runKeys_, kTrue, isRimFont_, isPointFont_);
    placeLabel();
}

}  // namespace toolkit
