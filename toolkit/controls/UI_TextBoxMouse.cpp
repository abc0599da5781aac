// The text box's mouse side, polled once a frame by the host: focus on a press inside and off on
// a press outside, the caret at the cell boundary nearest the press, drag selection (also beyond
// the box's edges), the wheel while the mouse is over the box, and a message list's link clicks.
#include <algorithm>

#include "platform/system/Clock.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"

namespace toolkit {

namespace {
// Rule of the cell under the mouse: -1 when x misses [x0, x0 + w), else the caret position
// before (index - 1) or after (index) the cell.
int32_t MouseCaretAt(int32_t index, float x0, float w, float x) {
    // The left edge is open and the right edge closed, so an x on the border of two adjoining
    // cells belongs to the left one. The half width is cut to a whole number: with x0 = 100 and w
    // = 9 it is 4, so x = 104 leaves 5 to the right and gives index - 1, while x = 105 leaves 4
    // and gives index.
    if (!(x0 < x && x <= x0 + w)) return -1;
    return x0 + w - x > static_cast<float>(static_cast<int32_t>(w) / 2) ? index - 1 : index;
}
}  // namespace

bool UI_clsTextBox::InBox(float x, float y) const {
    return s_.Left <= x && x <= s_.Left + s_.width && s_.Top <= y && y <= s_.Top + s_.height;
}

bool UI_clsTextBox::InTextArea(float x, float y) const {
    return s_.TextLeft <= x && x <= s_.TextLeft + s_.TextWidth && s_.TextTop <= y && y <= s_.TextTop + s_.TextHeight;
}

// Returns a 1-based count from the first row in view, not a row number, so the caller adds the
// bar's value and subtracts 1. With rows 20 high, a y 25 below TextTop gives 2, since 20 < 25 <=
// 40. 0 means that no row lies at that height.
int16_t UI_clsTextBox::RowAtY(float y) {
    const int32_t b = RoundEven(y - s_.TextTop);
    if (b < 0) return 0;
    const int32_t first = ScrollBar().Value();
    int32_t sum = 0, n = 0;
    for (int32_t r = first; r <= Cells_.back().Row; ++r) {
        sum += RowLineHeight(r);
        ++n;
        if (sum >= b) return ClampInt16(n);
    }
    return 0;
}

int32_t UI_clsTextBox::OneLineCaretAt(float x) const {
    const int32_t last = LastIndex();
    const UI_TextCell& end = Cells_[static_cast<size_t>(last)];
    // An x at or past the right edge of the last cell would hit no cell in the loop, so it is
    // answered first, but only while the last cell is in view.
    if (s_.LastVisible == last && !(static_cast<float>(end.X) + end.Scale * static_cast<float>(end.Width) > x))
        return last;
    // The search starts one cell before the view: ShowFromFirstVisible makes that cell end at
    // TextLeft, so an x exactly on this edge still finds a caret position.
    for (int32_t k = std::max(s_.FirstVisible - 1, 0); k <= s_.LastVisible && k <= last; ++k) {
        const UI_TextCell& c = Cells_[static_cast<size_t>(k)];
        const int32_t at = MouseCaretAt(k, static_cast<float>(c.X), static_cast<float>(RoundEven(c.Scale * c.Width)), x);
        if (at >= 0) return at;
    }
    return -1;
}

// A caret at the start of a row is stored as the cell before that row with CaretColumn 0. If the
// row's first cell is k = 12, its left half stores cell 11 and column 0, its right half cell 12
// and column 1. On a miss the caret is left as it was.
bool UI_clsTextBox::MultiLineCaretInRow(int32_t row, float x) {
    int32_t count = 0;
    for (int32_t k = 1; k <= LastIndex(); ++k) {
        const UI_TextCell& c = Cells_[static_cast<size_t>(k)];
        if (c.Row != row) continue;
        ++count;
        const int32_t at = MouseCaretAt(k, static_cast<float>(c.X), static_cast<float>(c.Width), x);
        if (at < 0) continue;
        s_.CaretCell = at;
        s_.CaretColumn = at == k ? count : count - 1;
        return true;
    }
    return false;
}

void UI_clsTextBox::CaretToEnd() {
    s_.CaretCell = LastIndex();
    s_.CaretColumn = s_.CaretCell == 0 ? 0 : CellsOnRow(Cells_.back().Row, LastIndex());
}

void UI_clsTextBox::PlaceCaretAtMouse(float x, float y) {
    s_.Focus = kTrue;
    const int32_t last = LastIndex();
    // Style 1 keeps its caret in CaretColumn alone, as an index into the whole text; Style 2 needs
    // CaretCell and CaretColumn together.
    if (s_.Style == 1) {
        if (x != s_.TextLeft && last > 0) {
            const int32_t at = OneLineCaretAt(x);
            if (at >= 0) s_.CaretColumn = at;
        } else {
            s_.CaretColumn = 0;
        }
    } else if (last == 0) {
        s_.CaretColumn = s_.CaretCell = 0;
    } else if (InTextArea(x, y)) {
        const int16_t n = RowAtY(y);
        if (n == 0) {
            CaretToEnd();
        } else if (!MultiLineCaretInRow(ScrollBar().Value() + n - 1, x)) {
            const UI_TextCell& end = Cells_.back();
            // In a row that was found but where no cell was hit, only the space right of the last
            // cell, at or below its top, moves the caret to the end. Elsewhere the caret stays.
            if (x >= static_cast<float>(end.X + end.Width) && y >= static_cast<float>(end.Y)) CaretToEnd();
        }
    }
    RestartBlink();
}

// Cells are placed left to right because each X comes from its predecessor's right edge. With
// TextLeft 10, scale 1 and widths 8, 8 and 6, the cell before the view goes to 2 and the visible
// ones to 10 and 18.
void UI_clsTextBox::ShowFromFirstVisible() {
    if (s_.FirstVisible < 1) return;
    UI_TextCell& before = Cells_[static_cast<size_t>(s_.FirstVisible - 1)];
    before.X = RoundEven(s_.TextLeft - before.Scale * static_cast<float>(before.Width));
    for (int32_t k = s_.FirstVisible; k <= s_.LastVisible; ++k) {
        const UI_TextCell& p = Cells_[static_cast<size_t>(k - 1)];
        Cells_[static_cast<size_t>(k)].X =
            k == s_.FirstVisible ? RoundEven(s_.TextLeft) : RoundEven(static_cast<float>(p.X) + p.Scale * p.Width);
    }
}

void UI_clsTextBox::DragBeyondBox(float x, float y) {
    if (s_.Dragging == 0) return;
    const int32_t last = LastIndex();
    if (s_.Style == 1) {
        if (last == 0) return;
        if (x < s_.Left) {
            s_.SelEnd = s_.CaretColumn = 0;
            s_.FirstVisible = 1;
            // ShowFromFirstVisible places cells up to LastVisible, so the scan for the new
            // FirstVisible has to come before it.
            ScanLastVisible();
            ShowFromFirstVisible();
        } else if (x > s_.Left + s_.width) {
            s_.SelEnd = s_.CaretColumn = s_.LastVisible = last;
            AnchorViewToLast();
        }
        return;
    }
    UI_clsScrollBar& bar = ScrollBar();
    const bool left = x < s_.Left, right = x > s_.Left + s_.width;
    const bool above = y < s_.TextTop, below = y > s_.TextTop + s_.TextHeight;
    if (above) {
        if (bar.Value() != 0) {
            bar.SetValue(0);
            LayoutVisibleRows();
        }
        // Row 0 begins at cell 1, so the count of its cells is also the index of its last cell and
        // serves for both fields.
        if (left) s_.CaretColumn = s_.CaretCell = 0;
        else if (right) s_.CaretColumn = s_.CaretCell = CellsOnRow(0, last);
        else MultiLineCaretInRow(0, x);
    } else if (below) {
        const int32_t lastRow = Cells_.back().Row;
        // Scrolls only if the last row is out of view: with a value of 2 and 5 visible rows, rows
        // 2 to 6 show, and a last row of 7 moves the bar.
        if (lastRow > bar.Value() + s_.VisibleRows - 1 && bar.Value() != bar.Max()) {
            bar.SetValue(bar.Max());
            LayoutVisibleRows();
        }
        if (left) {
            // Looks for the first cell of the last row; the caret then takes the cell before it
            // with column 0, the form used for a row start.
            int32_t k = 1;
            while (k <= last && Cells_[static_cast<size_t>(k)].Row != lastRow) ++k;
            s_.CaretColumn = 0;
            s_.CaretCell = k - 1;
        } else if (right) {
            CaretToEnd();
        } else {
            MultiLineCaretInRow(lastRow, x);
        }
    }
    // Beside the box at the text area's height the caret stays where it was.
    const int32_t cc = std::clamp(s_.CaretCell, 0, last);
    // Where the next cell is on another row, CaretCell alone cannot tell the end of this row from
    // the start of the next, so the column set above is kept.
    if (cc == 0) s_.CaretColumn = 0;
    else if (cc == last || Cells_[static_cast<size_t>(cc) + 1].Row == Cells_[static_cast<size_t>(cc)].Row)
        UpdateCaretColumn();
}

// Runs on each polled frame. SelStart is fixed when the drag begins and SelEnd follows the caret;
// -1 in either means no selection. A release only ends the drag and leaves the selection standing.
void UI_clsTextBox::DragSelect(float x, float y, int16_t mouseDown) {
    if (s_.Style != 1 && s_.Style != 2) return;
    if (mouseDown == 0) {
        s_.Dragging = 0;
        return;
    }
    if (mouseDown != kTrue) return;
    if (s_.Style == 1) {
        if (s_.Dragging == 0 && s_.Left <= x && x <= s_.Left + s_.width && s_.TextTop <= y &&
            y <= s_.TextTop + s_.TextHeight) {
            s_.SelStart = s_.CaretColumn;
            s_.SelEnd = -1;
            s_.Dragging = 1;
        }
        if (s_.Dragging != 0) {
            s_.Focus = kTrue;
            if (s_.TextLeft <= x && x <= s_.TextLeft + s_.TextWidth && LastIndex() > 0) {
                const int32_t at = OneLineCaretAt(x);
                if (at >= 0) s_.CaretColumn = at;
                s_.SelEnd = s_.CaretColumn;
            }
            DragBeyondBox(x, y);
        }
        return;
    }
    if (s_.Dragging == 0) {
        if (!InTextArea(x, y)) {
            s_.SelStart = s_.SelEnd = -1;
            return;
        }
        s_.SelStart = s_.CaretCell;
        s_.SelEnd = -1;
        s_.Dragging = 1;
    }
    s_.Focus = kTrue;
    if (InTextArea(x, y)) PlaceCaretAtMouse(x, y);
    DragBeyondBox(x, y);
    // Read last, after both calls above may have moved the caret. On a drag's first frame it can
    // equal SelStart, which the drawing code treats as nothing selected.
    s_.SelEnd = s_.CaretCell;
}

std::u16string UI_clsTextBox::MouseIn(int32_t x, int32_t y, int16_t& isClick, int16_t& mouseDown) {
    if (!RenderFlagOn()) return {};
    if (mouseDown == 0) PressOrigin_ = 0;
    // PressOrigin_ is 0 with no press, 1 for a press begun inside and 2 for one begun outside. The
    // frame that sets 2 still runs to the end and drops the focus; later frames of that press stop
    // here, even if the mouse moves over the box.
    if (mouseDown == kTrue && PressOrigin_ == 2) return {};
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    UI_clsScrollBar& bar = ScrollBar();
    // Taken before the bar sees the mouse, so that a scroll made by it shows up below as a changed
    // value and the rows are laid out again.
    const int16_t before = bar.Value();
    bar.MouseIn(x, y, isClick, mouseDown);
    std::u16string result;
    const bool inside = InBox(fx, fy);
    if (!inside) {
        if (mouseDown == kTrue && PressOrigin_ == 0) PressOrigin_ = 2;
        if (s_.Style == 1 && mouseDown != 0 && s_.Dragging == 0) {
            s_.Focus = 0;
            s_.SelStart = s_.SelEnd = -1;
        } else if (s_.Style != 1 && mouseDown == kTrue) {
            // For a Style 2 drag that has left the box this lasts only until DragSelect, which
            // sets the focus again while Dragging is on.
            s_.Focus = 0;
        }
        bar.SetMouseWheel(0);
    } else {
        if (mouseDown == kTrue && PressOrigin_ == 0) PressOrigin_ = 1;
        if ((s_.Style == 1 || s_.Style == 2) && PressOrigin_ == 1 && (mouseDown != 0 || isClick != 0) &&
            s_.Enabled == kTrue)
            PlaceCaretAtMouse(fx, fy);
        bar.SetMouseWheel(kTrue);
    }
    if (s_.Style == 3) {
        s_.Focus = 0;  // a message list never keeps the focus
        if (bar.Value() != before) PlaceMessageRows(2, true);
        if (isClick == kTrue) {
            const int32_t first = bar.Value(), lastRow = first + s_.VisibleRows - 1;
            for (size_t i = 1; i < MessageRuns_.size(); ++i) {
                const UI_MessageRun& r = MessageRuns_[i];
                if (r.Row < first || r.Row > lastRow || r.Link.empty()) continue;
                if (r.X <= x && x <= r.X + r.Width && r.Y <= y && y <= r.Y + r.Height) {
                    result = r.Link;
                    break;
                }
            }
        }
    } else if (bar.Value() != before && s_.Style == 2) {
        LayoutVisibleRows();
    }
    // Comes after PlaceCaretAtMouse, because a new drag takes the caret position as its SelStart.
    if (s_.Enabled == kTrue) DragSelect(fx, fy, mouseDown);
    return result;
}

// Also answers kTrue for a press on the scroll bar, not only on a link. Run 0 is passed over, as
// in the other loops over the runs.
int16_t UI_clsTextBox::IsMouseDownLink(int32_t x, int32_t y, int16_t bMouseDown) {
    if (s_.Style != 3 || bMouseDown != kTrue) return 0;
    for (size_t i = 1; i < MessageRuns_.size(); ++i) {
        const UI_MessageRun& r = MessageRuns_[i];
        if (r.Row >= 0 && !r.Link.empty() && r.X <= x && x <= r.X + r.Width && r.Y <= y && y <= r.Y + r.Height)
            return kTrue;
    }
    UI_clsScrollBar& bar = ScrollBar();
    const bool onBar = bar.Left() <= x && x <= bar.Left() + bar.width() && bar.Top() <= y && y <= bar.Top() + bar.height();
    return onBar ? kTrue : 0;
}

}  // namespace toolkit
