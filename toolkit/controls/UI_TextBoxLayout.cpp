// The text box's input-box layout: the one-line box's line and horizontal window, the
// multi-line box's row flow and visible rows, and typed face codes turned into face cells.
#include <algorithm>

#include "platform/text/StringOps.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace txt = platform::text;

namespace {
// The one-line box measures with this scaled edge, because a tall face is drawn shrunk and its
// neighbour must follow the drawn width. The multi-line flow adds unscaled widths instead.
float RightEdge(const UI_TextCell& c) { return static_cast<float>(c.X) + c.Scale * static_cast<float>(c.Width); }
}  // namespace

// ---- one-line box --------------------------------------------------------------------------------

int32_t UI_clsTextBox::LineTop() const {
    // The integer division drops the odd pixel: a text height of 25 with a row height of 20 gives
    // 5 / 2 = 2.
    const int32_t m = RoundEven(s_.TextHeight - s_.RowHeight);
    return m / 2;
}

// Sets Y and Scale but not X. It has to run before a cell's right edge is used, since RightEdge
// reads Scale.
void UI_clsTextBox::PlaceOneLineCell(size_t i) {
    UI_TextCell& c = Cells_[i];
    const int32_t half = LineTop();
    const float R = s_.TextTop + static_cast<float>(half);
    if (c.Kind != 1) {
        // A text cell hangs from the line's top by its own offset, which lines up the baselines of
        // different characters.
        c.Y = RoundEven(R + static_cast<float>(c.OffsetY));
        c.Scale = 1;
        return;
    }
    const float h = static_cast<float>(c.Height);
    // A face that fits stands on the line's bottom margin. With TextTop 100, TextHeight 30 and
    // RowHeight 20 the margin is 5; a face 20 high passes the test (125 <= 130) and gets Y = 130 -
    // 5 - 20 = 105.
    if (R + h <= s_.TextTop + s_.TextHeight) {
        c.Y = RoundEven(s_.TextTop + s_.TextHeight - static_cast<float>(half) - h);
        c.Scale = 1;
    } else {
        c.Y = RoundEven(s_.TextTop);
        // A face too tall is shrunk to end at the bottom margin: 40 high in the box above gives
        // (30 - 5) / 40 = 0.625, so it is drawn 25 high from the box's top.
        c.Scale = h > 0 ? (s_.TextHeight - static_cast<float>(half)) / h : 1;
    }
}

// Lays the line out from its start and puts the caret after the last cell that fits. Cells_[0] is
// the origin cell that every position is chained from, so it must exist.
void UI_clsTextBox::RelayoutOneLine() {
    Cells_[0].X = RoundEven(s_.TextLeft);
    PlaceOneLineCell(0);
    s_.FirstVisible = 1;
    const float right = s_.TextLeft + s_.TextWidth;
    bool passed = false;
    for (size_t i = 1; i < Cells_.size(); ++i) {
        PlaceOneLineCell(i);
        // Cells beyond the right edge still get their Y and Scale, but keep their old X until a
        // later layout reaches them.
        if (passed) continue;
        const UI_TextCell& p = Cells_[i - 1];
        UI_TextCell& c = Cells_[i];
        c.X = RoundEven(RightEdge(p));
        if (RightEdge(p) + c.Scale * static_cast<float>(c.Width) > right) {
            s_.LastVisible = static_cast<int32_t>(i) - 1;
            passed = true;
        }
    }
    // When every cell fits the window ends at the last cell, so it always indexes a cell.
    if (!passed) s_.LastVisible = static_cast<int32_t>(Cells_.size()) - 1;
    s_.CaretColumn = s_.LastVisible;
}

// Turns a cell into a face cell; face must be a valid index of FaceList_. The code stays in Text,
// so the cell still reads as what was typed.
void UI_clsTextBox::MakeFaceCell(UI_TextCell& cell, int16_t face) {
    const UI_FaceRecord& f = FaceList_[static_cast<size_t>(face)];
    // The old character texture leaves the count before it is replaced. The face's picture is not
    // counted per cell: the face list has counted it already.
    UncountTexture(cell.Texture.get());
    cell.Text = f.FaceKey;
    cell.Kind = 1;
    cell.FaceIndex = face;
    cell.LinkHead = 0;
    cell.IsLink = kFalse;
    cell.LinkSpec.clear();
    cell.Frame = 0;
    cell.Texture = FaceTexture(face);
    cell.Width = f.SpriteWidth;
    cell.Height = f.SpriteHeight;
    cell.OffsetY = 0;
}

// Replaces typed codes with face cells, then repairs positions, caret and visible window. Returns
// 1 if at least one code was replaced, otherwise 0 with everything left as it was.
int16_t UI_clsTextBox::ReplaceFaceCodesOneLine() {
    int16_t made = 0;
    for (size_t i = 1; i < Cells_.size(); ++i) {
        // Link cells and existing faces end a run, so a code is not recognised across or inside a
        // link. One character per cell also makes an offset in the run equal to an offset in
        // cells.
        auto plain = [&](size_t k) {
            const UI_TextCell& c = Cells_[k];
            return c.Kind == 0 && c.IsLink == kFalse && c.Text.size() == 1;
        };
        if (!plain(i) || Cells_[i].Text[0] != kFaceLead) continue;
        std::u16string run;
        for (size_t k = i; k < Cells_.size() && plain(k); ++k) run += Cells_[k].Text;
        int16_t face = 0;
        size_t p = std::u16string::npos;
        // Faces are tried in list order and may match anywhere in the run, so an earlier face wins
        // even if a later one matches further left.
        for (size_t f = 1; f < FaceList_.size() && face == 0; ++f) {
            const std::u16string& key = FaceList_[f].FaceKey;
            if (key.empty()) continue;
            p = run.find(key);
            if (p != std::u16string::npos) face = static_cast<int16_t>(f);
        }
        if (face == 0) continue;
        // With i = 4, a match at offset 2 and a key of three characters, cell 6 becomes the face
        // and cells 7 and 8 are removed.
        const size_t c = i + p;
        const size_t extra = FaceList_[static_cast<size_t>(face)].FaceKey.size() - 1;
        MakeFaceCell(Cells_[c], face);
        // The textures must leave the count before erase destroys the cells that hold them.
        for (size_t k = c + 1; k <= c + extra; ++k) UncountTexture(Cells_[k].Texture.get());
        Cells_.erase(Cells_.begin() + static_cast<ptrdiff_t>(c + 1),
                     Cells_.begin() + static_cast<ptrdiff_t>(c + 1 + extra));
        // Everything from the face onwards moves to its left neighbour's edge. The face gets its
        // Scale before the next cell reads its right edge.
        for (size_t k = c; k < Cells_.size(); ++k) {
            Cells_[k].X = RoundEven(RightEdge(Cells_[k - 1]));
            if (k == c) PlaceOneLineCell(k);
        }
        const int32_t ci = static_cast<int32_t>(c), ex = static_cast<int32_t>(extra);
        // A caret within the replaced code goes to the face; one behind it moves back by the cells
        // removed. With the face at 6 and two cells removed, 8 becomes 6 and 10 becomes 8.
        if (s_.CaretColumn >= ci && s_.CaretColumn <= ci + ex) s_.CaretColumn = ci;
        else if (s_.CaretColumn > ci + ex) s_.CaretColumn -= ex;
        made = 1;
    }
    if (!made) return 0;
    const int32_t last = static_cast<int32_t>(Cells_.size()) - 1;
    const float right = s_.TextLeft + s_.TextWidth;
    // Moves the window's end to the last cell in an unbroken row of fitting ones. If even the
    // first does not fit, LastVisible keeps its value, so it must be valid beforehand.
    auto scanForward = [&] {
        for (int32_t k = s_.FirstVisible; k <= last; ++k) {
            if (RightEdge(Cells_[static_cast<size_t>(k)]) <= right) s_.LastVisible = k;
            else break;
        }
    };
    if (s_.FirstVisible < last) {
        if (s_.LastVisible > last) s_.LastVisible = s_.FirstVisible;
        scanForward();
        // A caret beyond the window becomes its new end, and the start is found by adding widths
        // backwards. With TextWidth 50, cells 20 wide and the caret at 9, cells 9 and 8 make 40
        // and cell 7 would make 60, so the window starts at 8.
        if (s_.CaretColumn > s_.LastVisible) {
            s_.LastVisible = s_.CaretColumn;
            int32_t sum = 0;
            // The window keeps at least the caret's cell: it never starts at the origin cell.
            for (int32_t k = s_.CaretColumn; k >= 1; --k) {
                sum = RoundEven(sum + Cells_[static_cast<size_t>(k)].Scale * Cells_[static_cast<size_t>(k)].Width);
                if (sum > s_.TextWidth) break;
                s_.FirstVisible = k;
            }
        }
    } else {
        s_.FirstVisible = 1;
        s_.LastVisible = 1;
        scanForward();
    }
    s_.LastVisible = std::clamp(s_.LastVisible, 0, last);
    return 1;
}

// ---- multi-line box ------------------------------------------------------------------------------

void UI_clsTextBox::FlowRows() {
    UI_TextCell& origin = Cells_[0];
    origin.X = RoundEven(s_.TextLeft);
    origin.Y = RoundEven(s_.TextTop);
    origin.Row = 0;
    const double right = static_cast<double>(s_.TextLeft) + s_.TextWidth;
    for (size_t i = 1; i < Cells_.size(); ++i) {
        const UI_TextCell& p = Cells_[i - 1];
        UI_TextCell& c = Cells_[i];
        // A cell that ends exactly at the right edge still fits. With the edge at 110 and the
        // previous cell ending at 96, a width of 14 stays on the row and 15 starts the next.
        if (static_cast<double>(p.X) + p.Width + c.Width <= right) {
            c.Row = p.Row;
            c.X = p.X + p.Width;
        } else {
            c.Row = p.Row + 1;
            c.X = RoundEven(s_.TextLeft);
        }
    }
}

// Places the cells from the scroll bar's row onwards, including those below the box. Cells above
// that row keep their former positions and line heights.
void UI_clsTextBox::LayoutVisibleRows() {
    const int16_t first = ScrollBar().Value();
    s_.VisibleRows = CountFittingRows(first);
    const int32_t left = ClampInt16(RoundEven(s_.TextLeft));
    int32_t x = left, y = ClampInt16(RoundEven(s_.TextTop));
    size_t start = 0;
    while (start < Cells_.size() && Cells_[start].Row < first) ++start;
    if (start >= Cells_.size()) return;
    int32_t w = 0, h = 0;
    size_t rowStart = start;
    // A row is placed once its end is known, because its cells all receive the height of the
    // tallest one and the next row starts below that.
    auto close = [&](size_t end) {
        for (size_t k = rowStart; k < end; ++k) {
            Cells_[k].X = x;
            x += Cells_[k].Width;
            Cells_[k].Y = y + Cells_[k].OffsetY;
            Cells_[k].LineHeight = ClampInt16(h);
        }
        x = left;
        y += h + kTextRowGap;
    };
    for (size_t i = start; i < Cells_.size(); ++i) {
        const UI_TextCell& c = Cells_[i];
        if (static_cast<double>(w) + c.Width <= s_.TextWidth) {
            h = std::max(h, c.Height);
            w += c.Width;
        } else {
            // The cell that no longer fits closes the row before it and opens the next with its
            // own width and height.
            close(i);
            rowStart = i;
            w = c.Width;
            h = c.Height;
        }
    }
    close(Cells_.size());
    // The count taken before placing read the row heights of the previous layout (none on a new
    // text): count again over the heights just set.
    s_.VisibleRows = CountFittingRows(first);
}

// Counts the rows that fit in the box from firstRow on, using the line heights stored by the
// layout. If the text ends early, empty rows of RowHeight are added.
int16_t UI_clsTextBox::CountFittingRows(int32_t firstRow) {
    int32_t r = firstRow, s = 0, n = 0;
    for (size_t i = 1; i < Cells_.size(); ++i) {
        const UI_TextCell& c = Cells_[i];
        // Rows above the first shown one keep the heights of an older layout: not walked.
        if (c.Row < firstRow) continue;
        // Every cell walked is tested, not only a row's first: a later cell of a counted row thus
        // asks whether one more row of its row's height would still fit. Rows are laid out
        // kTextRowGap apart, so the gap above a further row counts too: a row that fits only without
        // it would be drawn past the bottom of the box.
        const int32_t gap = n > 0 ? kTextRowGap : 0;
        if (s + gap + c.LineHeight > s_.TextHeight) break;
        // r is the next row expected, so a row adds its height once, at its first cell.
        if (c.Row != r) continue;
        s += gap + c.LineHeight;
        ++n;
        ++r;
    }
    if (s >= s_.TextHeight) return ClampInt16(n);
    // When text rows remain below the last counted one, the space left over is too small for the
    // next row and no empty rows are added.
    if (Cells_.size() > 1 && firstRow + n - 1 < Cells_.back().Row) return ClampInt16(n);
    // The empty space below the text counts in whole rows, each but a first one with the gap above.
    const int32_t rowHeight = std::max<int32_t>(s_.RowHeight, 1);
    int32_t room = RoundEven(s_.TextHeight - static_cast<float>(s));
    // For an empty text the first empty row takes no gap. With TextHeight 100, RowHeight 20 and a
    // gap of 2, 80 remains after it and 80 / 22 = 3 more rows fit, which makes 4.
    if (n == 0) {
        if (room < rowHeight) return 0;
        room -= rowHeight;
        n = 1;
    }
    return ClampInt16(n + room / (rowHeight + kTextRowGap));
}

// Adds one LineHeight per row, read from the row's first cell, with a gap between rows but none
// above the first. The origin cell does not count. The result is as current as the heights the
// last layout stored.
int64_t UI_clsTextBox::RowsHeight() const {
    int64_t total = 0;
    for (size_t i = 1; i < Cells_.size(); ++i) {
        if (i > 1 && Cells_[i].Row == Cells_[i - 1].Row) continue;
        total += (i > 1 ? kTextRowGap : 0) + Cells_[i].LineHeight;
    }
    return total;
}

// Turns the caret's cell index into its place within its row, counting from 1; the origin cell
// gives 0. If row 1 starts at cell 6, a caret at cell 8 gets column 3. Rows must be up to date
// first.
void UI_clsTextBox::UpdateCaretColumn() {
    const int32_t cc = std::clamp<int32_t>(s_.CaretCell, 0, static_cast<int32_t>(Cells_.size()) - 1);
    if (cc == 0) {
        s_.CaretColumn = 0;
        return;
    }
    const int32_t row = Cells_[static_cast<size_t>(cc)].Row;
    int32_t n = 0;
    for (int32_t k = 1; k <= cc; ++k)
        if (Cells_[static_cast<size_t>(k)].Row == row) ++n;
    s_.CaretColumn = n;
}

// Unlike the one-line search, this takes one face at a time through the whole text, and only keys
// that begin with kFaceLead. List order therefore decides between keys that share a beginning.
int16_t UI_clsTextBox::ReplaceFaceCodesMultiLine() {
    int16_t made = 0;
    for (size_t f = 1; f < FaceList_.size(); ++f) {
        const std::u16string key = FaceList_[f].FaceKey;
        if (key.empty() || key[0] != kFaceLead) continue;
        for (size_t j = 1; j < Cells_.size(); ++j) {
            if (Cells_[j].Text != std::u16string_view(&kFaceLead, 1)) continue;
            // The key's last character must still have a cell: a key of three at cell 8 needs cell
            // 10, so a list of 10 cells (0 to 9) is refused before the comparison reads past its
            // end.
            if (j + key.size() - 1 >= Cells_.size()) continue;
            bool match = true;
            for (size_t k = 1; k < key.size() && match; ++k)
                match = Cells_[j + k].Text.size() == 1 && Cells_[j + k].Text[0] == key[k];
            if (!match) continue;
            const size_t extra = key.size() - 1;
            MakeFaceCell(Cells_[j], static_cast<int16_t>(f));
            for (size_t k = j + 1; k <= j + extra; ++k) UncountTexture(Cells_[k].Texture.get());
            Cells_.erase(Cells_.begin() + static_cast<ptrdiff_t>(j + 1),
                         Cells_.begin() + static_cast<ptrdiff_t>(j + 1 + extra));
            const int32_t ji = static_cast<int32_t>(j), ex = static_cast<int32_t>(extra);
            // A caret on the replaced code moves to the face, one further on moves back by the
            // cells removed. With j = 6 and two removed, 7 becomes 6 and 9 becomes 7.
            if (s_.CaretCell >= ji) s_.CaretCell = s_.CaretCell <= ji + ex ? ji : s_.CaretCell - ex;
            made = 1;
        }
    }
    if (!made) return 0;
    // The order matters: the visible rows are placed by the new row numbers, and the scroll range
    // needs the new count of visible rows. With the last row 12 and 5 rows visible, the maximum is
    // 12 - 5 + 1 = 8.
    FlowRows();
    LayoutVisibleRows();
    ScrollBar().SetMax(ClampInt16(static_cast<int64_t>(Cells_.back().Row) - s_.VisibleRows + 1));
    UpdateCaretColumn();
    return 1;
}

// Fits the text area beside the scroll bar, then wraps the text again, since a new width changes
// the rows. Styles 1 and 2 put the bar at the left and right; other styles give the text the full
// width.
void UI_clsTextBox::RelayoutMultiLine() {
    UI_clsScrollBar& bar = ScrollBar();
    if (s_.ScrollBarStyle == 1) {
        bar.SetLeft(RoundEven(s_.Left));
        s_.TextLeft = s_.Left + s_.ScrollColumn;
        s_.TextWidth = s_.width - s_.ScrollColumn - s_.WidthFrame;
    } else if (s_.ScrollBarStyle == 2) {
        bar.SetLeft(RoundEven(s_.Left + s_.width - static_cast<float>(bar.width())));
        s_.TextLeft = s_.Left;
        s_.TextWidth = s_.width - s_.ScrollColumn - s_.WidthFrame;
    } else {
        s_.TextLeft = s_.Left;
        s_.TextWidth = s_.width;
    }
    s_.TextTop = s_.Top;
    s_.TextHeight = s_.height;
    bar.SetTop(RoundEven(s_.Top));
    bar.Setheight(RoundEven(s_.height));
    s_.VisibleRows = CountFittingRows(bar.Value());
    FlowRows();
    LayoutVisibleRows();
}

}  // namespace toolkit
