// The message panel's line layout: measuring the runs and placing them in lines of the text
// area, each item on its line's bottom, text runs cut at the right edge.
#include <algorithm>
#include <limits>

#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_clsCmdFormat.h"

namespace toolkit {

namespace {

// The place a look-ahead starts from, which settles its edge cases: kAfterMove still counts a
// zero-width picture or caption standing exactly on the right edge, and kAfterCut lets linked text
// take room without raising the line.
enum class LookAhead { kAfterBreak, kAfterMove, kAfterCut };

// Chars[0] is a placeholder, so positions start at 1. An empty range such as from = to + 1 gives
// 0.
int64_t AdvanceSum(const CmdRun& r, size_t from, size_t to) {  // characters from..to, 1-based, inclusive
    int64_t sum = 0;
    for (size_t k = from; k <= to && k < r.Chars.size(); ++k) sum += r.Chars[k].width;
    return sum;
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Raises `lineHeight` by the runs from `from` on that still fit on the current line.
int32_t LookAheadHeight(const std::vector<CmdRun>& runs, size_t from, int64_t x, int64_t right, LookAhead mode,
                        int32_t lineHeight) {
    for (size_t j = from; j < runs.size(); ++j) {
        const CmdRun& r = runs[j];
        if (r.IsLineBreak()) break;
        if (r.Kind == kCmdText) {
            // Text can be cut, so its first character is enough to put it on this line, yet its
            // full advance is added. With right 100, x 90, a first character of 8 and a run of 50,
            // the height counts and x becomes 140, which ends the search at the next text or
            // picture.
            const int64_t firstAdvance = r.Chars.size() > 1 ? r.Chars[1].width : 0;
            if (!(x + firstAdvance <= right && x <= right)) break;
            x += AdvanceSum(r, 1, r.Chars.size() - 1);
            if (mode != LookAhead::kAfterCut || r.LinkKey.empty()) lineHeight = std::max(lineHeight, r.Height);
            if (mode == LookAhead::kAfterBreak && x >= right) break;
        } else if (r.Kind == kCmdPicture || r.Kind == kCmdCaption) {
            const bool edge = mode == LookAhead::kAfterMove ? x <= right : x < right;
            if (!(x + r.Width <= right && edge)) break;
            x += r.Width;
            lineHeight = std::max(lineHeight, r.Height);
            if (mode != LookAhead::kAfterMove && x >= right) break;
        }
    }
    return lineHeight;
}

}  // namespace

// Fills in Width, Height and Chars, which ComputeF_Rect reads to place and cut the runs. Slot 0 of
// runs_ is a placeholder; line breaks are left as they are.
void UI_clsCmdFormat::MeasureRuns() {
    const bool rim = isRimFont_ != kFalse;
    for (size_t i = 1; i < runs_.size(); ++i) {
        CmdRun& r = runs_[i];
        if (r.Kind == kCmdText || r.Kind == kCmdTitle || r.Kind == kCmdCaption) {
            if (r.IsLineBreak()) continue;
            int32_t total = 0, lineHeight = 0;
            const bool link = !r.LinkKey.empty() && r.Kind != kCmdCaption;
            MeasureChars(r.RunText, r.FontName, r.FontSize, r.Color, r.Chars, &total, &lineHeight, false, false, link,
                         rim, IsPointFontFace(r.FontName, r.FontSize));
            r.Height = lineHeight;
            // A caption that comes with a width keeps it as its box width and is flagged, which
            // makes RenderCaption centre the text. Without one, the box is as wide as the text.
            if (r.Kind != kCmdCaption) {
                r.Width = total;
            } else if (r.Width != 0) {
                r.Style |= CmdRun::kStyleBoxWidth;
            } else {
                r.Width = total;
                r.Style &= static_cast<uint8_t>(~CmdRun::kStyleBoxWidth);
            }
        } else {
            r.Width = std::max(r.Width, 0);
            r.Height = std::max(r.Height, 0);
        }
    }
}

// Places the runs in one forward pass. Items stand on the bottom of their line, so a line's height
// is looked ahead for before they are placed. The new list replaces runs_ only at the end, since
// the pass and its look-aheads read the old one. The returned string is empty.
std::u16string UI_clsCmdFormat::ComputeF_Rect() {
    const int64_t right = static_cast<int64_t>(left_) + textWidth_;
    const std::vector<CmdRun>& runs = runs_;

    // The first line's height.
    int32_t lineHeight = 0;
    {
        int64_t x = left_;
        bool first = true;
        for (size_t i = 1; i < runs.size(); ++i) {
            const CmdRun& r = runs[i];
            if (r.Kind == kCmdTitle) continue;
            if (x > right) break;
            const bool lineBreak = r.IsLineBreak();
            if (lineBreak && !first) break;
            const int32_t h = lineBreak ? 0 : r.Height;
            // A linked run does not raise a height already set, but it does count when it opens
            // the line or the height is still 0.
            if ((h > lineHeight && r.LinkKey.empty()) || first || lineHeight == 0) lineHeight = h;
            first = false;
            x += lineBreak ? 0 : r.Width;
            if (x > right + 2) break;
        }
    }

    std::vector<CmdRun> placed(1);
    int64_t bottom = 0;
    int64_t x = left_, lineTop = top_;
    // Starts at 2 so that a break at the very top makes an empty row of height 16. After text the
    // count is 0: the first break ends the line at its own height, the second makes an empty row.
    int32_t breaks = 2;
    auto place = [&](const CmdRun& r, int64_t l, int64_t t, int64_t rr, int64_t b) {
        placed.push_back(r);
        CmdRun& p = placed.back();
        p.RectLeft = Clamp32(l);
        p.RectTop = Clamp32(t);
        p.RectRight = Clamp32(rr);
        p.RectBottom = Clamp32(b);
        bottom = std::max<int64_t>(bottom, p.RectBottom);
    };
    // lineTop moves by the height of the line being left, so it has to change before lineHeight
    // does.
    auto newLine = [&](int32_t height) {
        x = left_;
        lineTop += static_cast<int64_t>(lineHeight) + gapRow_;
        lineHeight = height;
    };

    for (size_t i = 1; i < runs.size(); ++i) {
        const CmdRun& r = runs[i];
        if (r.IsLineBreak()) {
            if (++breaks >= 2) lineHeight = 16;
            place(r, left_, lineTop, right, lineTop + lineHeight);
            newLine(0);
            lineHeight = LookAheadHeight(runs, i + 1, left_, right, LookAhead::kAfterBreak, lineHeight);
            continue;
        }
        breaks = 0;  // any run but a line break ends a run of breaks, a title too
        if (r.Kind == kCmdTitle) {
            place(r, x, lineTop + lineHeight, x, lineTop + lineHeight);
            continue;
        }
        const int64_t lineBottom = lineTop + lineHeight;
        if (x + r.Width <= right) {
            place(r, x, lineBottom - r.Height, x + r.Width, lineBottom);
            x += r.Width;
            continue;
        }
        if (x > right) continue;  // dropped until the next line break
        if (r.Kind == kCmdPicture || r.Kind == kCmdCaption) {
            // A picture or caption is not cut but moves to the next line whole. Taller runs after
            // it raise that line first, so that its bottom is known before the item is placed.
            newLine(std::max(r.Height, 0));
            lineHeight = LookAheadHeight(runs, i + 1, left_ + static_cast<int64_t>(r.Width), right,
                                         LookAhead::kAfterMove, lineHeight);
            place(r, left_, lineTop + lineHeight - r.Height, left_ + static_cast<int64_t>(r.Width),
                  lineTop + lineHeight);
            x = left_ + static_cast<int64_t>(r.Width);
            continue;
        }
        if (r.Kind != kCmdText) continue;

        // Cutting a text run at the right edge.
        const size_t n = r.Chars.size() - 1;
        size_t k = 1;
        bool edge = true;
        // Each turn handles characters k to m. With a line from 0 to 100, x at 70 and ten
        // characters of 12, two fit (24 of 30) and their box runs to 100; the other eight take 0
        // to 96 on the next line. If none fits, m is k - 1 and the turn only opens a new line.
        while (k <= n) {
            size_t m;
            if (x + AdvanceSum(r, k, n) <= right) {
                m = n;
            } else {
                int64_t sum = 0;
                m = k - 1;
                while (m + 1 <= n && sum + r.Chars[m + 1].width <= right - x) sum += r.Chars[++m].width;
                // A character wider than the whole line stands alone on its line.
                if (m < k && x == left_) m = k;
                edge = true;
            }
            const int64_t pieceWidth = AdvanceSum(r, k, m);
            const int64_t pieceBottom = lineTop + lineHeight;
            if (m >= k) {
                CmdRun piece = r;
                // RunText counts from 0 and Chars from 1, so character k is RunText[k - 1]. The
                // placeholder at Chars[0] is put back below to keep that numbering in the piece.
                piece.RunText = r.RunText.substr(k - 1, m - k + 1);
                piece.Chars.assign(r.Chars.begin() + static_cast<std::ptrdiff_t>(k),
                                   r.Chars.begin() + static_cast<std::ptrdiff_t>(m + 1));
                piece.Chars.insert(piece.Chars.begin(), CharMetric{});
                place(piece, x, pieceBottom - r.Height, edge ? right : x + pieceWidth, pieceBottom);
            }
            x += pieceWidth;
            if (edge && !(k == 1 && m == n)) {
                newLine(r.Height);
                edge = false;
            }
            const int64_t rest = AdvanceSum(r, m + 1, n);
            if (rest < textWidth_)
                lineHeight = LookAheadHeight(runs, i + 1, x + rest, right, LookAhead::kAfterCut, lineHeight);
            k = m + 1;
        }
    }

    runs_ = std::move(placed);
    contentBottom_ = Clamp32(bottom);
    // The rows beyond the view plus 60, in steps of scrollGap_: 500 rows of content in a view of
    // 300 with a step of 20 give 260 / 20 = 13. The clamp keeps at least 1 and fits int16_t.
    const double range =
        platform::text::RoundHalfEven(static_cast<double>(bottom - top_ - height_ + 60) / scrollGap_);
    Bar().SetMax(static_cast<int16_t>(std::clamp(range, 1.0, 32767.0)));
    Bar().SetValue(0);
    return {};
}

}  // namespace toolkit
