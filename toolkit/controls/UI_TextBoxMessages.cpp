// The text box as a message list (Style 3): messages laid out once into runs of rendered text
// and row slices of faces, the history bounded by MaxLine, filtering by message type, the
// placement of the shown rows and the re-layout after a move or resize.
#include <algorithm>

#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"

namespace toolkit {

namespace {
constexpr uint32_t kOutlineColour = 0xFF373737u;
constexpr size_t kHistoryLimit = 500;  // lines held while the user reads older lines (+1)
}  // namespace

// Looks through all runs instead of taking the last, because runs hidden by the filter have
// negative rows. Without visible runs it returns 0, the same as for a single row.
int32_t UI_clsTextBox::MaxRowTextBox3() const {
    int32_t m = 0;
    for (size_t i = 1; i < MessageRuns_.size(); ++i) m = std::max(m, MessageRuns_[i].Row);
    return m;
}

// True when the last row lies inside the shown window: with the bar at 8 and 5 visible rows that
// is 8 to 12. AddText asks this to decide whether to follow new messages.
bool UI_clsTextBox::IsShowLast() {
    const int32_t last = MaxRowTextBox3(), first = ScrollBar().Value();
    return first <= last && last <= first + s_.VisibleRows - 1;
}

int16_t UI_clsTextBox::GetSrollBarValue() { return ScrollBar().Value(); }

void UI_clsTextBox::ShowLast() {
    // The bar moves first, because placement in mode 2 takes its first row from the bar.
    ScrollBar().SetValue(ScrollBar().Max());
    PlaceMessageRows(2, true);
}

// ---- adding a message ----------------------------------------------------------------------------

void UI_clsTextBox::AddMessageRun(Layout& layout, std::u16string_view piece, uint32_t colour,
                                  std::u16string_view link, bool underline) {
    const float limit = s_.TextLeft + s_.TextWidth - static_cast<float>(BarWidth());
    const int32_t lineStart = ClampInt16(RoundEven(s_.TextLeft));
    std::u16string text(piece);
    int32_t total = 0, lineHeight = 0;
    const bool point = IsPointFontFace(s_.FontName, s_.fontSize);
    // Fills CharMetrics_, which counts from 1: the width of text[k] is at k + 1. The loops below
    // depend on that offset.
    MeasureChars(text, s_.FontName, s_.fontSize, colour, CharMetrics_, &total, &lineHeight, false, false, underline,
                 false, point);
    if (text.empty()) return;
    // Makes one drawn piece on the bottom row of the current line, so text beside a tall face
    // stands at its foot: a line at row 4 spanning 3 rows puts text on row 6. It does not advance
    // layout.x.
    auto makeRun = [&](size_t from, size_t count) {
        UI_MessageRun run;
        run.Text = text.substr(from, count);
        run.Link = std::u16string(link);
        run.Row = layout.row + layout.span - 1;
        run.X = layout.x;
        run.Color = colour;
        int32_t w = 0, h = 0;
        run.Texture = TextToTexture(run.Text, s_.FontName, s_.fontSize, colour, &w, &h, false, false, underline,
                                    s_.Style == 3, point, kOutlineColour);
        CountTexture(run.Texture.get());
        // A piece without a texture takes no room, so the text after it does not leave a hole.
        run.Width = run.Texture ? w : 0;
        run.Height = run.Texture ? h : 0;
        layout.runs.push_back(std::move(run));
    };
    auto newLine = [&] {
        layout.x = lineStart;
        // The whole span is skipped, so a line that holds a tall face does not overlap the next
        // one.
        layout.row += layout.span;
        layout.span = 1;
    };
    size_t placed = 0;  // first character not yet placed (0-based)
    int64_t remaining = total;
    // Breaks off full rows while the rest is too wide. With a line start of 10, a limit of 110 and
    // 20 characters 12 wide, 8 fit (106), then 8 more; the last 4 end at 58 and are placed after
    // the loop.
    while (placed < text.size() && layout.x + remaining > limit) {
        int64_t sum = 0;
        size_t k = placed;
        while (k < text.size()) {
            sum += CharMetrics_[k + 1].width;
            if (layout.x + sum > limit) break;
            ++k;
        }
        // At least one character is taken at a line's start, otherwise the loop would not advance.
        // Further along a line none is forced: the text moves to a new row and tries again.
        if (k == placed && layout.x == lineStart) ++k;  // wider than a whole line: it takes a row alone
        if (k > placed) makeRun(placed, k - placed);
        newLine();
        placed = k;
        remaining = 0;
        for (size_t j = placed; j < text.size(); ++j) remaining += CharMetrics_[j + 1].width;
    }
    if (placed < text.size()) {
        makeRun(placed, text.size() - placed);
        layout.x += layout.runs.back().Width;
    }
}

// Cuts a face taller than a row into slices, one per row, so that it scrolls with the rows. The
// slices share one texture and differ in SliceTop and SliceHeight.
void UI_clsTextBox::AddFaceSlices(Layout& layout, int16_t faceIndex, uint32_t colour) {
    const UI_FaceRecord& face = FaceList_[static_cast<size_t>(faceIndex)];
    const int32_t H = face.SpriteHeight, RH = s_.RowHeight, P = RH + 2;
    int32_t r = 1, first = H;
    if (H > RH) {
        const int32_t d = H - RH;
        // The bottom slice is one row high, the middle ones a full pitch, and the top takes the
        // remainder. With RH = 20 and H = 50, d = 30 and P = 22 give 3 rows of 8, 22 and 20. H =
        // 42 divides evenly into 22 and 20.
        r = d / P + (d % P != 0 ? 2 : 1);
        first = d % P != 0 ? d % P : P;
    }
    const TextureRef texture = FaceTexture(faceIndex);
    const int32_t rows = std::max(layout.span, r);
    // A face taller than the line pushes the line's earlier runs down to the new bottom row: text
    // on row 4 moves to row 6 when a face of three rows joins it.
    if (r > layout.span)
        for (auto& run : layout.runs)
            if (run.Row >= layout.row) run.Row += r - layout.span;
    for (int32_t k = 1; k <= r; ++k) {
        UI_MessageRun s;
        if (r == 1) {
            s.Kind = UI_MessageRun::kWholeFace;
            s.SliceTop = 0;
            s.SliceHeight = H;
        } else if (k == 1) {
            s.Kind = UI_MessageRun::kTopSlice;
            s.SliceTop = 0;
            s.SliceHeight = first;
        } else if (k < r) {
            s.Kind = UI_MessageRun::kMiddleSlice;
            s.SliceTop = first + (k - 2) * P;
            s.SliceHeight = P;
        } else {
            s.Kind = UI_MessageRun::kBottomSlice;
            s.SliceTop = first + (r - 2) * P;
            s.SliceHeight = RH;
        }
        s.FaceIndex = faceIndex;
        s.X = layout.x;
        s.Width = face.SpriteWidth;
        s.Height = s.SliceHeight;
        s.Color = colour;
        s.Texture = texture;
        // Slices are aligned to the line's bottom row. In a line at row 4 spanning 3 rows, a face
        // of two rows takes rows 5 and 6.
        s.Row = layout.row + rows - r + k - 1;
        layout.runs.push_back(std::move(s));
    }
    // Rows ascending; within a row, the runs in the order they were made.
    std::stable_sort(layout.runs.begin(), layout.runs.end(),
                     [](const UI_MessageRun& a, const UI_MessageRun& b) { return a.Row < b.Row; });
    layout.span = rows;
    layout.x += face.SpriteWidth;
}

// Lays a message out into runs and appends them to MessageRuns_. Lines and runs both count from 1,
// and each line keeps the range of its runs. bAgain = 0 adds a new message; kTrue lays out stored
// line textIndex again.
void UI_clsTextBox::AddText(std::u16string_view input, uint32_t lngColor, int16_t itype, int16_t bAgain,
                            uint32_t linkcolor, int16_t textIndex, int16_t AutoScollFlag) {
    std::u16string text;
    text.reserve(input.size());
    for (char16_t ch : input)
        if (ch != u'\r' && ch != u'\n') text += ch;
    if (text.empty()) return;

    // Asked before the new rows exist; afterwards a reader at the end would seem to have scrolled
    // up.
    const bool atEnd = IsShowLast();
    if (linkcolor == 0) linkcolor = lngColor;
    if (bAgain == 0) {
        UI_MessageLine line;
        line.Text = text;
        line.Type = itype;
        line.Color = lngColor;
        line.LinkColor = linkcolor;
        MessageLines_.push_back(std::move(line));
    }

    Layout layout;
    // Starts at -1, unlike MaxRowTextBox3, so the first message gets row 0. Hidden runs have
    // negative rows and do not push new text down.
    int32_t highest = -1;
    for (size_t i = 1; i < MessageRuns_.size(); ++i) highest = std::max(highest, MessageRuns_[i].Row);
    layout.row = highest + 1;
    const int32_t lineStart = ClampInt16(RoundEven(s_.TextLeft));
    layout.x = lineStart;
    const float faceLimit = s_.TextLeft + s_.TextWidth - 4;

    size_t pending = 0, i = 0;
    // Places the ordinary text collected since pending. It must run before a face or link is
    // placed, since that starts at the layout.x this leaves behind.
    auto flush = [&](size_t end) {
        if (end > pending)
            AddMessageRun(layout, std::u16string_view(text).substr(pending, end - pending), lngColor, {}, false);
    };
    while (i < text.size()) {
        const char16_t ch = text[i];
        if (ch == kFaceLead) {
            const int16_t f = FaceAtStart(std::u16string_view(text).substr(i));
            if (f != 0) {
                flush(i);
                const UI_FaceRecord& face = FaceList_[static_cast<size_t>(f)];
                if (layout.x + face.SpriteWidth > faceLimit) {  // also at a line's start: a row of its own
                    layout.x = lineStart;
                    layout.row += layout.span;
                    layout.span = 1;
                }
                AddFaceSlices(layout, f, lngColor);
                // A matched key is not empty, so the scan moves on, and pending moves with it so
                // the code itself is not shown as text.
                i += FaceList_[static_cast<size_t>(f)].FaceKey.size();
                pending = i;
                continue;
            }
        } else if (ch == kLinkOpen && text.size() - i - 1 >= 4) {
            // An opening mark without a closing one falls through and stays ordinary text.
            const size_t close = text.find(kLinkClose, i + 1);
            if (close != std::u16string::npos) {
                flush(i);
                const std::u16string content = text.substr(i + 1, close - i - 1);
                // The last separator divides the spec from the visible words. Without a separator
                // the bracketed part is skipped and nothing is shown for it.
                const size_t sep = content.rfind(kLinkSeparator);
                if (sep != std::u16string::npos) {
                    uint32_t colour = 0;
                    bool underline = false;
                    ParseChatLink(std::u16string_view(content).substr(0, sep), colour, underline, linkcolor);
                    // The run shows just the words but carries the full content, so its spec stays
                    // available.
                    AddMessageRun(layout, std::u16string_view(content).substr(sep + 1), colour, content, underline);
                }
                i = close + 1;
                pending = i;
                continue;
            }
        }
        ++i;
    }
    flush(text.size());

    // Taken before appending. If the layout made no runs, lastNew ends up one below firstNew,
    // which later loops read as an empty range.
    const int32_t firstNew = static_cast<int32_t>(MessageRuns_.size());
    for (auto& run : layout.runs) {
        run.Type = itype;
        MessageRuns_.push_back(std::move(run));
    }
    const int32_t lastNew = static_cast<int32_t>(MessageRuns_.size()) - 1;
    // A line without runs owns the empty range after the runs before it.
    if (bAgain == 0) {
        MessageLines_.back().FirstRun = firstNew;
        MessageLines_.back().LastRun = lastNew;
    } else if (bAgain == kTrue && textIndex >= 1 && static_cast<size_t>(textIndex) < MessageLines_.size()) {
        MessageLines_[static_cast<size_t>(textIndex)].FirstRun = firstNew;
        MessageLines_[static_cast<size_t>(textIndex)].LastRun = lastNew;
    }

    bool trimmed = false;
    // While the user reads older lines the history may exceed MaxLine, so that text does not
    // vanish under them; the 501st line ends that grace.
    if (s_.TypeRoll == 2 || atEnd || MessageLines_.size() - 1 > kHistoryLimit) trimmed = TrimMessageLines();
    if (s_.TypeRoll == 2 || atEnd) {
        PlaceMessageRows(1, AutoScollFlag != 0);
    } else {
        // The view stays where it is and just the scroll range grows. After trimming, the rows
        // have new numbers and must be placed again.
        const int64_t max = static_cast<int64_t>(MaxRowTextBox3()) - s_.VisibleRows + 1;
        ScrollBar().SetMax(ClampInt16(std::max<int64_t>(0, max)));
        if (trimmed) PlaceMessageRows(2, AutoScollFlag != 0);
    }
}

// ---- history -----------------------------------------------------------------------------------

bool UI_clsTextBox::TrimMessageLines() {
    const size_t n = MessageLines_.size() - 1;
    const size_t keep = static_cast<size_t>(std::max<int16_t>(s_.MaxLine, 0));
    if (n <= keep) return false;
    const size_t d = n - keep;
    const size_t c = static_cast<size_t>(std::max<int32_t>(MessageLines_[d].LastRun, 0));
    int32_t base = 0;
    if (c + 1 < MessageRuns_.size()) {
        // The first kept run's row becomes the new zero. If it is hidden, the shift is added back
        // first to get its row before hiding.
        base = MessageRuns_[c + 1].Row;
        if (base < 0) base += kHiddenRowShift;
    }
    // Face runs are left out because their textures were not counted per run.
    for (size_t k = 1; k <= c && k < MessageRuns_.size(); ++k)
        if (MessageRuns_[k].FaceIndex == 0) UncountTexture(MessageRuns_[k].Texture.get());
    const size_t dropEnd = std::min(c + 1, MessageRuns_.size());
    MessageRuns_.erase(MessageRuns_.begin() + 1, MessageRuns_.begin() + static_cast<ptrdiff_t>(dropEnd));
    for (size_t k = 1; k < MessageRuns_.size(); ++k) MessageRuns_[k].Row -= base;
    MessageLines_.erase(MessageLines_.begin() + 1, MessageLines_.begin() + static_cast<ptrdiff_t>(d + 1));
    for (size_t k = 1; k < MessageLines_.size(); ++k) {
        MessageLines_[k].FirstRun -= static_cast<int32_t>(c);
        MessageLines_[k].LastRun -= static_cast<int32_t>(c);
    }
    return true;
}

// Shows or hides messages by type without drawing them again: shown lines get consecutive rows,
// hidden ones negative rows. With bShowAllChat 0 the channel list decides, kTrue shows all, and
// other values hide all.
void UI_clsTextBox::FilterShow(const std::vector<int16_t>& iChatChannel, int16_t bShowAllChat) {
    if (s_.Style != 3) return;
    int32_t next = 0;
    for (size_t l = 1; l < MessageLines_.size(); ++l) {
        const UI_MessageLine& line = MessageLines_[l];
        bool shown = false;
        if (bShowAllChat == 0) {
            for (int16_t c : iChatChannel) {
                // A channel below 50 also covers the type 50 above it: 3 matches 3 and 53. From 50
                // on it is a lower bound: 60 matches every type from 60 up.
                if (c < 50 ? (line.Type == c || line.Type == c + 50) : line.Type >= c) {
                    shown = true;
                    break;
                }
            }
        } else {
            shown = bShowAllChat == kTrue;
        }
        const int32_t from = std::max(line.FirstRun, 1);
        const int32_t to = std::min(line.LastRun, static_cast<int32_t>(MessageRuns_.size()) - 1);
        if (shown) {
            int32_t row = next - 1, former = 0;
            for (int32_t k = from; k <= to; ++k) {
                UI_MessageRun& run = MessageRuns_[static_cast<size_t>(k)];
                // A new row starts where the old row number changes, so a message keeps its row
                // breaks. With next = 7, old rows 20, 20, 21 become 7, 7, 8 and next becomes 9.
                if (k == from || run.Row != former) ++row;
                // The old number must be saved before it is overwritten, as the next run is
                // compared with it.
                former = run.Row;
                run.Row = row;
            }
            if (to >= from) next = row + 1;
        } else {
            for (int32_t k = from; k <= to; ++k) {
                UI_MessageRun& run = MessageRuns_[static_cast<size_t>(k)];
                // The test stops a hidden run from being shifted again when the filter is applied
                // repeatedly; one shift can then be undone by adding it once.
                if (run.Row >= -(kHiddenRowShift / 2 - 1)) run.Row -= kHiddenRowShift;
            }
        }
    }
    UI_clsScrollBar& bar = ScrollBar();
    bar.SetMax(ClampInt16(std::max<int32_t>(next - s_.VisibleRows, 0)));
    // Roll type 2 jumps to the end, while type 1 moves the bar just when the filtered list has
    // become too short for its position.
    if (s_.TypeRoll == 2) bar.SetValue(bar.Max());
    else if (s_.TypeRoll == 1 && bar.Value() > bar.Max()) bar.SetValue(bar.Max());
    PlaceMessageRows(2, true);
}

void UI_clsTextBox::Clear() {
    if (s_.Style != 3) return;
    // One blank entry remains because line numbers start at 1 and the counts subtract it.
    MessageLines_.assign(1, UI_MessageLine{});
    ReleaseRuns(1);
    ScrollBar().SetValue(0);
}

// ---- placement -----------------------------------------------------------------------------------

void UI_clsTextBox::PlaceMessageRows(int16_t mode, bool follow) {
    UI_clsScrollBar& bar = ScrollBar();
    const int32_t top = ClampInt16(RoundEven(s_.TextTop));
    int32_t last = MaxRowTextBox3(), first = 0;
    const int32_t vr = s_.VisibleRows;
    // Mode 1 goes to the newest rows: with the last row 12 and 5 visible, the bar is set to 8.
    // Without follow the bar goes back to 0 and the first 5 rows are shown.
    if (mode == 1) {
        const int32_t to = last - vr + 1;
        bar.SetMax(ClampInt16(to));
        bar.SetValue(ClampInt16(to > 0 ? to : 0));
        first = bar.Value();
        if (!follow) {
            bar.SetValue(0);
            first = 0;
            last = vr - 1;
        }
    } else {
        const int32_t v = bar.Value();
        // Other modes keep the bar's position while rows remain below the window; otherwise the
        // window is filled backwards from the last row.
        if (v + vr - 1 < last) {
            first = v;
            last = v + vr - 1;
        } else {
            first = std::max(last - vr + 1, 0);
        }
    }
    // Two pixels lie between rows. AddFaceSlices cuts by the same pitch, so changing one without
    // the other would tear tall faces apart.
    const int32_t pitch = s_.RowHeight + 2;
    for (size_t i = 1; i < MessageRuns_.size(); ++i) {
        UI_MessageRun& run = MessageRuns_[i];
        // Rows outside the window keep an old Y, so drawing has to go by FirstShownRow and
        // LastShownRow.
        if (run.Row < first || run.Row > last) continue;
        const int32_t base = top + (run.Row - first) * pitch;
        if (run.FaceIndex == 0) run.Y = base + (s_.RowHeight - run.Height) / 2;
        else if (run.Kind == UI_MessageRun::kTopSlice) run.Y = base + s_.RowHeight + 2 - run.SliceHeight;
        else if (run.Kind == UI_MessageRun::kWholeFace) run.Y = base + s_.RowHeight - run.SliceHeight;
        else run.Y = base;
    }
    s_.FirstShownRow = first;
    s_.LastShownRow = last;
}

// Recomputes the text area after a move or resize, then does as much work as kind needs. The area
// comes first because placement and wrapping read it.
void UI_clsTextBox::RelayoutMessageList(int16_t kind, int32_t distance) {
    UI_clsScrollBar& bar = ScrollBar();
    if (s_.ScrollBarStyle == 1) {
        bar.SetLeft(RoundEven(s_.Left));
        s_.TextLeft = s_.Left + s_.ScrollColumn + s_.WidthFrame;
        s_.TextWidth = s_.width - s_.ScrollColumn - s_.WidthFrame;
    } else if (s_.ScrollBarStyle == 2) {
        bar.SetLeft(RoundEven(s_.Left + s_.width - static_cast<float>(bar.width())));
        s_.TextLeft = s_.Left;
        s_.TextWidth = s_.width - s_.ScrollColumn - s_.WidthFrame;
    } else {
        s_.TextLeft = s_.Left;
        s_.TextWidth = s_.width;
    }
    s_.TextTop = s_.Top + s_.WidthFrame;
    s_.TextHeight = s_.height - 2.0f * s_.WidthFrame;
    bar.SetTop(RoundEven(s_.Top));
    // Whole rows only: a text height of 115 with a row height of 20 gives 115 / 22 = 5.
    s_.VisibleRows = static_cast<int16_t>(RoundEven(s_.TextHeight) / (s_.RowHeight + 2));
    switch (kind) {
        case kMovedSideways:
            // A sideways move changes no line breaks, so shifting X is enough and no text is drawn
            // again.
            for (size_t i = 1; i < MessageRuns_.size(); ++i) MessageRuns_[i].X += distance;
            break;
        case kMovedUpDown:
            PlaceMessageRows(2, true);
            break;
        case kNewWidth: {
            // A new width changes the line breaks, so the runs are discarded and made again from
            // the stored messages.
            ReleaseRuns(1);
            const size_t n = MessageLines_.size() - 1;
            const size_t keep = static_cast<size_t>(std::max<int16_t>(s_.MaxLine, 0));
            // Surplus lines go before the loop, which saves drawing messages that would be dropped
            // anyway.
            if (n > keep)
                MessageLines_.erase(MessageLines_.begin() + 1,
                                    MessageLines_.begin() + static_cast<ptrdiff_t>(n - keep + 1));
            for (size_t l = 1; l < MessageLines_.size(); ++l) {
                // A copy, because AddText may erase entries of MessageLines_ while it still reads
                // this text.
                const UI_MessageLine line = MessageLines_[l];
                const size_t before = MessageLines_.size();
                // kTrue for bAgain keeps the message from being stored twice; l tells AddText
                // which line receives the new run range.
                AddText(line.Text, line.Color, line.Type, kTrue, line.LinkColor, static_cast<int16_t>(l), kTrue);
                if (MessageLines_.size() != before) break;  // the history changed under the re-layout
            }
            break;
        }
        case kNewHeight:
            bar.Setheight(RoundEven(s_.height));
            PlaceMessageRows(2, true);
            break;
        default:
            break;
    }
    const int32_t lastRow = MessageRuns_.size() > 1 ? MessageRuns_.back().Row : 0;
    bar.SetMax(ClampInt16(lastRow - s_.VisibleRows + 1));
}

void UI_clsTextBox::PlaceBorders() {
    if (s_.ScrollBarStyle == 1 || s_.ScrollBarStyle == 2) SetBorderQuads();
}

}  // namespace toolkit
