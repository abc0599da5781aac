// The text box's deletion and clipboard: Delete and Backspace on one cell or the selection, and
// copy, cut and paste through the system clipboard as plain text. Faces travel as their face
// codes; the box keeps the pieces of its last copy, cut or paste, so that a paste of its own copy
// gives back the same cells.
#include <algorithm>

#include "platform/window/Clipboard.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {
// The width a cell takes up on screen. Positions are chained from it: a cell's X is the rounded
// right edge of the cell before it.
float ClipScaled(const UI_TextCell& c) { return c.Scale * static_cast<float>(c.Width); }
float ClipRightEdge(const UI_TextCell& c) { return static_cast<float>(c.X) + ClipScaled(c); }
std::u16string WithoutLineBreaks(std::u16string s) {
    std::erase_if(s, [](char16_t ch) { return ch == u'\n' || ch == u'\r'; });
    return s;
}
}  // namespace

// Takes the height from the first cell found in the row, as the cells of a row share one
// LineHeight. A row without cells, such as the one in an empty box, gets the default height.
int32_t UI_clsTextBox::RowLineHeight(int32_t row) const {
    for (size_t k = 1; k < Cells_.size(); ++k)
        if (Cells_[k].Row == row) return Cells_[k].LineHeight;
    return s_.RowHeight;
}

// ---- deletion ------------------------------------------------------------------------------------

void UI_clsTextBox::DeleteChars(int16_t backward, int16_t forward) {
    // Nothing is deleted while Dragging is set, and styles other than 1 and 2 are left alone.
    if (s_.Dragging != 0) return;
    if (s_.Style == 1) DeleteCharsOneLine(backward, forward);
    else if (s_.Style == 2) DeleteCharsMultiLine(backward, forward);
}

// A selection takes precedence over both arguments. Positions are gaps between cells, gap n lying
// after cell n, so a selection from 2 to 5 removes cells 3 to 5 and puts the caret at 2.
void UI_clsTextBox::DeleteCharsOneLine(int16_t backward, int16_t forward) {
    if (HasSelection()) {
        const int32_t lo = std::min(s_.SelStart, s_.SelEnd), hi = std::min(std::max(s_.SelStart, s_.SelEnd), LastIndex());
        // Links are handled before the removal, while these indexes still belong to the cells that
        // will go.
        for (int32_t k = lo + 1; k <= hi; ++k) BreakLinkAt(k, 2);
        RemoveCells(lo + 1, hi);
        const int32_t last = LastIndex();
        // The first visible cell has to stay within the shortened list; 0 stands for an empty box.
        s_.FirstVisible = std::min(s_.FirstVisible, last);
        if (last > 0) s_.FirstVisible = std::max(s_.FirstVisible, 1);
        if (s_.FirstVisible > 1) {
            // The cell just left of the view is placed so that its right edge meets the text's
            // left edge.
            UI_TextCell& before = Cells_[static_cast<size_t>(s_.FirstVisible - 1)];
            before.X = RoundEven(s_.TextLeft - ClipScaled(before));
        }
        s_.LastVisible = last;
        if (s_.FirstVisible >= 1) {
            Cells_[static_cast<size_t>(s_.FirstVisible)].X = RoundEven(s_.TextLeft);
            // Adds up widths until one cell no longer fits. With a text width of 30 and cells 12
            // wide from cell 1, the sum reaches 36 at cell 3, so cell 2 is the last visible.
            int32_t sum = 0;
            for (int32_t k = s_.FirstVisible; k <= last; ++k) {
                UI_TextCell& c = Cells_[static_cast<size_t>(k)];
                if (k > s_.FirstVisible) c.X = RoundEven(ClipRightEdge(Cells_[static_cast<size_t>(k - 1)]));
                sum = RoundEven(sum + ClipScaled(c));
                if (sum > s_.TextWidth) {
                    s_.LastVisible = k - 1;
                    break;
                }
            }
        }
        s_.SelStart = s_.SelEnd = -1;
        s_.CaretColumn = std::min(lo, last);
        return;
    }
    const int32_t p = std::clamp(s_.CaretColumn, 0, LastIndex());
    if (backward != 0) {
        if (p == 0) return;
        BreakLinkAt(p, 2);
        // The width is read before the cell is gone, because the cells that follow move left by
        // that amount.
        const float w = ClipScaled(Cells_[static_cast<size_t>(p)]);
        RemoveCells(p, p);
        for (size_t k = static_cast<size_t>(p); k < Cells_.size(); ++k)
            Cells_[k].X = RoundEven(static_cast<float>(Cells_[k].X) - w);
        const int32_t last = LastIndex();
        --s_.FirstVisible;
        s_.LastVisible = std::max(s_.LastVisible - 1, 0);
        if (s_.FirstVisible > last || s_.FirstVisible < 0) s_.FirstVisible = 0;
        s_.CaretColumn = p - 1;
        AnchorViewToLast();
    } else if (forward != 0) {
        const int32_t last = LastIndex();
        if (p >= last || last == 0) return;
        BreakLinkAt(p + 1, 2);
        RemoveCells(p + 1, p + 1);
        // Chains from the cell at the caret; with the caret at 0 that is the placeholder cell,
        // which serves as the left anchor.
        for (size_t k = static_cast<size_t>(p) + 1; k < Cells_.size(); ++k)
            Cells_[k].X = RoundEven(ClipRightEdge(Cells_[k - 1]));
        const int32_t now = LastIndex();
        s_.LastVisible = std::min(s_.LastVisible, now);
        if (s_.FirstVisible == 0) s_.FirstVisible = 1;
        if (s_.FirstVisible > now) s_.FirstVisible = 0;
        AnchorViewToLast();
    }
}

// Removes cells and lets FlowRows assign the rows again, so row numbers read before it no longer
// hold afterwards. The scroll bar's value is the first row in view.
void UI_clsTextBox::DeleteCharsMultiLine(int16_t backward, int16_t forward) {
    UI_clsScrollBar& bar = ScrollBar();
    auto rowsInUse = [&] {
        const int32_t last = LastIndex();
        // A caret after the last cell at column 0 stands on a new row that has no cells yet, so
        // that row is counted too.
        return Cells_.back().Row + (s_.CaretCell == last && s_.CaretColumn == 0 && last > 0 ? 1 : 0);
    };
    if (HasSelection()) {
        const int32_t lo = std::min(s_.SelStart, s_.SelEnd), hi = std::min(std::max(s_.SelStart, s_.SelEnd), LastIndex());
        for (int32_t k = lo + 1; k <= hi; ++k) BreakLinkAt(k, 2);
        RemoveCells(lo + 1, hi);
        FlowRows();
        const int32_t lastRow = Cells_.back().Row;
        // After a large deletion the view may start below the last row, so it is pulled back
        // before the layout.
        if (lastRow < bar.Value()) bar.SetValue(ClampInt16(lastRow));
        LayoutVisibleRows();
        UpdateScrollMax();
        s_.VisibleRows = CountFittingRows(bar.Value());
        int32_t sum = 0;
        for (int32_t r = bar.Value(); r <= lastRow; ++r) sum += RowLineHeight(r);
        // The rows left no longer fill the box, so the view moves up to show as many as fit. With
        // last row 9, rows 20 high and a text height of 60, three fit and the view starts at row
        // 7.
        if (sum < s_.TextHeight && bar.Value() > 0) {
            int32_t fit = 0, h = 0;
            for (int32_t r = lastRow; r >= 0; --r) {
                if (h + RowLineHeight(r) > s_.TextHeight) break;
                h += RowLineHeight(r);
                ++fit;
            }
            const int32_t v = std::max(lastRow - fit + 1, 0);
            if (v != bar.Value()) {
                bar.SetValue(ClampInt16(v));
                LayoutVisibleRows();
            }
        }
        s_.CaretCell = std::min(lo, LastIndex());
        UpdateCaretColumn();
        s_.SelStart = s_.SelEnd = -1;
    } else if (backward != 0) {
        const int32_t cc = std::clamp(s_.CaretCell, 0, LastIndex());
        if (cc == 0) return;
        // Has to be counted before the removal, to tell afterwards whether a row appeared or
        // vanished.
        const int32_t before = rowsInUse();
        BreakLinkAt(cc, 2);
        RemoveCells(cc, cc);
        FlowRows();
        LayoutVisibleRows();
        // Within a row the column simply steps back. From column 0 the caret passes to the row
        // above, whose column has to be worked out from its cells.
        if (s_.CaretColumn != 0) {
            --s_.CaretColumn;
            s_.CaretCell = cc - 1;
        } else {
            s_.CaretCell = cc - 1;
            UpdateCaretColumn();
        }
        if (rowsInUse() != before) {
            const int32_t lastRow = Cells_.back().Row, v = bar.Value();
            const int32_t caretRow = Cells_[static_cast<size_t>(s_.CaretCell)].Row;
            // Scrolls up one row if the view already reaches the last row and the caret would stay
            // in view. With v = 3 and four rows fitting from row 2, the caret must be on rows 2 to
            // 5.
            if (v + s_.VisibleRows - 1 >= lastRow && v > 0 && caretRow >= v - 1 &&
                caretRow <= v - 2 + CountFittingRows(v - 1)) {
                bar.SetValue(ClampInt16(v - 1));
                LayoutVisibleRows();
            } else if (lastRow > v + s_.VisibleRows - 1) {
                LayoutVisibleRows();
            }
        }
    } else if (forward != 0) {
        const int32_t cc = std::clamp(s_.CaretCell, 0, LastIndex());
        if (cc >= LastIndex()) return;
        BreakLinkAt(cc + 1, 2);
        RemoveCells(cc + 1, cc + 1);
        FlowRows();
        LayoutVisibleRows();
    }
    const int32_t cc = std::clamp(s_.CaretCell, 0, LastIndex());
    // The reflow may have shifted the caret within its row. A caret whose next cell is on another
    // row, or that has no next cell, keeps the column set above.
    if (cc < LastIndex() && Cells_[static_cast<size_t>(cc) + 1].Row == Cells_[static_cast<size_t>(cc)].Row)
        UpdateCaretColumn();
}

// Walks up from the last cell and counts the rows that fit together at the bottom; the highest
// scroll value then shows exactly these. With last row 9 and three rows fitting it is 7. `row`
// starts one past the last row so that the last cell opens the first count.
void UI_clsTextBox::UpdateScrollMax() {
    if (s_.Style != 2) return;
    int32_t sum = 0, n = 0, row = Cells_.back().Row + 1;
    for (int32_t k = LastIndex(); k >= 1; --k) {
        const UI_TextCell& c = Cells_[static_cast<size_t>(k)];
        if (c.Row == row) continue;
        row = c.Row;
        if (sum + c.LineHeight > s_.TextHeight) break;
        sum += c.LineHeight;
        ++n;
    }
    ScrollBar().SetMax(ClampInt16(static_cast<int64_t>(Cells_.back().Row) - n + 1));
}

// ---- clipboard -----------------------------------------------------------------------------------

void UI_clsTextBox::CopySelection() {
    if ((s_.Style == 1 && s_.bPassword == kTrue) || s_.Style == 3) return;
    ClipPieces_.clear();
    if (!HasSelection()) return;
    const int32_t lo = std::min(s_.SelStart, s_.SelEnd), hi = std::min(std::max(s_.SelStart, s_.SelEnd), LastIndex());
    std::u16string joined;
    for (int32_t k = lo + 1; k <= hi; ++k) {
        ClipPieces_.push_back(Cells_[static_cast<size_t>(k)].Text);
        joined += ClipPieces_.back();
    }
    if (joined.empty()) return;
    platform::window::EmptyClipboard();
    platform::window::SetClipboardText(joined);
}

void UI_clsTextBox::CutSelection() {
    if ((s_.Style == 1 && s_.bPassword == kTrue) || s_.Style == 3 || !HasSelection()) return;
    // Copying comes first because the deletion removes the cells and the selection. DeleteChars
    // sees the selection and ignores its two arguments.
    CopySelection();
    DeleteChars(0, kTrue);
    if (s_.Style == 1) ReplaceFaceCodesOneLine();
    else ReplaceFaceCodesMultiLine();
}

// Cuts text into pieces of one face code or one character each. Where several keys match at one
// position the face earlier in the list wins, and matches inside a code already taken are skipped.
// With the key "#1", "a#1b" becomes "a", "#1", "b". Empty text leaves the former pieces in place.
void UI_clsTextBox::SplitClipText(std::u16string_view text) {
    if (text.empty()) return;
    ClipPieces_.clear();
    std::vector<int16_t> faceAt(text.size(), 0);
    for (size_t f = 1; f < FaceList_.size(); ++f) {
        const std::u16string& key = FaceList_[f].FaceKey;
        if (key.empty()) continue;
        for (size_t p = text.find(key); p != std::u16string_view::npos; p = text.find(key, p + 1))
            if (faceAt[p] == 0) faceAt[p] = static_cast<int16_t>(f);
    }
    for (size_t i = 0; i < text.size();) {
        if (faceAt[i] != 0) {
            const std::u16string& key = FaceList_[static_cast<size_t>(faceAt[i])].FaceKey;
            ClipPieces_.push_back(key);
            i += key.size();
        } else {
            ClipPieces_.emplace_back(1, text[i]);
            ++i;
        }
    }
}

UI_TextCell UI_clsTextBox::PastedCell(const std::u16string& piece) {
    const int16_t face = !piece.empty() && piece[0] == kFaceLead ? FaceAtStart(piece) : 0;
    if (face == 0) return CharCell(piece, s_.TextColor, false);
    UI_TextCell cell;
    MakeFaceCell(cell, face);
    // The cell keeps its face code as text, so that a later copy can write the code to the
    // clipboard.
    cell.Text = piece;
    return cell;
}

void UI_clsTextBox::PasteClipboard() {
    if (s_.Style == 1 && s_.bPassword == 0) PasteOneLine();
    else if (s_.Style == 2) PasteMultiLine();
}

// Puts the pieces in place of the selection or at the caret and returns the gap they start after;
// the last new cell is then p + k. On -1 nothing has changed. Positions, rows, caret and selection
// fields are left to the caller.
int32_t UI_clsTextBox::InsertPieces() {
    const bool selected = HasSelection();
    const int32_t lo = std::min(s_.SelStart, s_.SelEnd), hi = std::min(std::max(s_.SelStart, s_.SelEnd), LastIndex());
    const int32_t removed = selected ? std::max(hi - lo, 0) : 0;
    const int32_t k = static_cast<int32_t>(ClipPieces_.size());
    // The box holds at most kMaxCells cells: a paste that would pass it is refused whole.
    if (k == 0 || LastIndex() - removed + k > kMaxCells) return -1;
    int32_t p = s_.Style == 1 ? s_.CaretColumn : s_.CaretCell;
    if (selected) {
        RemoveCells(lo + 1, hi);
        p = lo;
    }
    p = std::clamp(p, 0, LastIndex());
    std::vector<UI_TextCell> made;
    made.reserve(ClipPieces_.size());
    for (const auto& piece : ClipPieces_) made.push_back(PastedCell(piece));
    Cells_.insert(Cells_.begin() + p + 1, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    return p;
}

void UI_clsTextBox::PasteOneLine() {
    const std::u16string clip = WithoutLineBreaks(platform::window::GetClipboardText());
    if (!clip.empty()) SplitClipText(clip);
    // Read before the insertion, which changes the cells the selection refers to.
    const bool selected = HasSelection();
    const int32_t p = InsertPieces();
    if (p < 0) return;
    const int32_t k = static_cast<int32_t>(ClipPieces_.size());
    // The new cells push all later ones along, so X is chained to the end of the list, but only
    // the new cells need placing.
    for (size_t i = static_cast<size_t>(p) + 1; i < Cells_.size(); ++i) {
        Cells_[i].X = RoundEven(ClipRightEdge(Cells_[i - 1]));
        if (i <= static_cast<size_t>(p + k)) PlaceOneLineCell(i);
    }
    if (s_.FirstVisible == 0) s_.FirstVisible = 1;
    ScanLastVisible();
    // The pasted end lies outside the view, so the last pasted cell becomes the last visible and
    // the view fills leftwards. With a text width of 30 and cells 12 wide ending at cell 8, the
    // sum passes 30 at cell 6, so cell 7 comes first. The min keeps a single cell that is too wide
    // in view.
    if (!selected && s_.LastVisible < p + k) {
        s_.LastVisible = p + k;
        int32_t sum = 0;
        for (int32_t j = s_.LastVisible; j >= 1; --j) {
            sum = RoundEven(sum + ClipScaled(Cells_[static_cast<size_t>(j)]));
            if (sum > s_.TextWidth) {
                s_.FirstVisible = std::min(j + 1, s_.LastVisible);
                break;
            }
        }
        Cells_[static_cast<size_t>(s_.FirstVisible)].X = RoundEven(s_.TextLeft);
        for (int32_t j = s_.FirstVisible + 1; j <= s_.LastVisible; ++j)
            Cells_[static_cast<size_t>(j)].X = RoundEven(ClipRightEdge(Cells_[static_cast<size_t>(j - 1)]));
    }
    s_.CaretColumn = p + k;
    s_.SelStart = s_.SelEnd = -1;
}

void UI_clsTextBox::PasteMultiLine() {
    std::u16string joined;
    for (const auto& piece : ClipPieces_) joined += piece;
    const std::u16string clip = platform::window::GetClipboardText();
    // The comparison is with the raw clipboard text. If it equals the remembered pieces, or the
    // clipboard has no text, they are used again without splitting.
    if (clip != joined && !clip.empty()) SplitClipText(WithoutLineBreaks(clip));
    const int32_t p = InsertPieces();
    if (p < 0) return;
    const int32_t k = static_cast<int32_t>(ClipPieces_.size());
    // The caret's column depends on the new rows, so the flow comes before it.
    FlowRows();
    s_.CaretCell = p + k;
    UpdateCaretColumn();
    LayoutVisibleRows();
    UpdateScrollMax();
    UI_clsScrollBar& bar = ScrollBar();
    s_.VisibleRows = CountFittingRows(bar.Value());
    const int32_t caretRow = Cells_[static_cast<size_t>(s_.CaretCell)].Row;
    // The caret left the view, so its row becomes the last one shown. With caret row 12, rows 20
    // high and a text height of 60, three fit and the view starts at row 10.
    if (caretRow < bar.Value() || caretRow > bar.Value() + s_.VisibleRows - 1) {
        int32_t n = 0, h = 0;
        for (int32_t r = caretRow; r >= 0; --r) {
            if (h + RowLineHeight(r) > s_.TextHeight) break;
            h += RowLineHeight(r);
            ++n;
        }
        // A row taller than the box gives 0 above, which would start the view below the caret's
        // row.
        n = std::max(n, 1);
        s_.VisibleRows = ClampInt16(n);
        bar.SetValue(ClampInt16(caretRow - n + 1));
        LayoutVisibleRows();
    }
    s_.SelStart = s_.SelEnd = -1;
}

}  // namespace toolkit
