// The text box's keyboard side: typed characters (also those committed by the input method)
// become cells, the caret keys move the caret and the view follows it, and the key table sends
// Delete, Backspace and the clipboard keys on.
#include <algorithm>

#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {
float TypingRightEdge(const UI_TextCell& c) {
    return static_cast<float>(c.X) + c.Scale * static_cast<float>(c.Width);
}
float TypingScaled(const UI_TextCell& c) { return c.Scale * static_cast<float>(c.Width); }
}  // namespace

// ---- helpers -------------------------------------------------------------------------------------

std::u16string UI_clsTextBox::CharFromKeyCode(int16_t code) {
    // The cast to unsigned comes first, since two-byte codes arrive as negative numbers: -12590 is
    // 0xCED2 and gives the bytes CE D2, while 65 gives one byte. A code that decodes to nothing or
    // to NUL gives an empty string, which StartTyping takes as a refusal.
    const uint32_t v = static_cast<uint16_t>(code);
    const char hi = static_cast<char>(v / 256), lo = static_cast<char>(v % 256);
    std::string bytes;
    if (hi != 0) bytes = {hi, lo};
    else bytes = {lo};
    const std::u16string wide = platform::text::FromGbk(bytes);
    if (wide.empty() || wide[0] == 0) return {};
    return wide.substr(0, 1);
}

void UI_clsTextBox::RestartBlink() { s_.BlinkStart = platform::sys::timeGetTime() - 500; }

// A selection is a pair of caret positions in either order, with -1 for none. It covers the cells
// from the lower position plus 1 to the higher one, so equal positions cover nothing.
bool UI_clsTextBox::HasSelection() const {
    return s_.SelStart >= 0 && s_.SelEnd >= 0 && s_.SelStart != s_.SelEnd;
}

int32_t UI_clsTextBox::LastIndex() const { return static_cast<int32_t>(Cells_.size()) - 1; }

int32_t UI_clsTextBox::CellsOnRow(int32_t row, int32_t upTo) const {
    const int32_t last = std::min(upTo, LastIndex());
    int32_t n = 0;
    for (int32_t k = 1; k <= last; ++k)
        if (Cells_[static_cast<size_t>(k)].Row == row) ++n;
    return n;
}

// Both ends are inclusive and held to the cells present; from is raised to 1 so the origin stays.
// Caret, selection and layout are left to the caller.
void UI_clsTextBox::RemoveCells(int32_t from, int32_t to) {
    from = std::max(from, 1);
    to = std::min(to, LastIndex());
    if (from > to) return;
    for (int32_t k = from; k <= to; ++k) UncountTexture(Cells_[static_cast<size_t>(k)].Texture.get());
    Cells_.erase(Cells_.begin() + from, Cells_.begin() + to + 1);
}

// Cuts LastVisible back to the last cell that fits, counting from FirstVisible. With a TextWidth
// of 50 and cells of 15 the sums are 15, 30, 45, 60, so three cells stay. caretBound may stretch
// the window past the width again to hold the caret; AnchorViewToLast then settles it by moving
// FirstVisible.
void UI_clsTextBox::FitLastVisible(bool caretBound) {
    int32_t sum = 0;
    for (int32_t k = std::max(s_.FirstVisible, 1); k <= s_.LastVisible && k <= LastIndex(); ++k) {
        sum = RoundEven(sum + TypingScaled(Cells_[static_cast<size_t>(k)]));
        if (sum > s_.TextWidth) {
            s_.LastVisible = k - 1;
            break;
        }
    }
    if (caretBound) s_.LastVisible = std::max(s_.LastVisible, s_.CaretColumn);
}

// Starts from the last cell of the text, so unlike FitLastVisible it can also widen the window.
void UI_clsTextBox::ScanLastVisible() {
    const int32_t last = LastIndex();
    int32_t sum = 0;
    s_.LastVisible = last;
    for (int32_t k = std::max(s_.FirstVisible, 1); k <= last; ++k) {
        sum = RoundEven(sum + TypingScaled(Cells_[static_cast<size_t>(k)]));
        if (sum > s_.TextWidth) {
            s_.LastVisible = k - 1;
            break;
        }
    }
}

// ---- view bookkeeping ----------------------------------------------------------------------------

void UI_clsTextBox::AnchorViewToLast() {
    // Holds LastVisible and walks back to find FirstVisible. With a TextWidth of 50, cells of 15
    // and LastVisible 8, cells 8, 7 and 6 sum to 45 and cell 5 would make 60, so FirstVisible
    // becomes 6. A walk that reaches cell 1 without overflow starts the window there.
    const int32_t last = LastIndex();
    s_.LastVisible = std::clamp(s_.LastVisible, 0, last);
    int32_t sum = 0;
    bool found = false;
    for (int32_t k = s_.LastVisible; k >= 1; --k) {
        sum = RoundEven(sum + TypingScaled(Cells_[static_cast<size_t>(k)]));
        if (sum > s_.TextWidth) {
            // The window keeps at least its last cell, however wide.
            s_.FirstVisible = std::min(k + 1, s_.LastVisible);
            found = true;
            break;
        }
    }
    if (!found && last > 0) s_.FirstVisible = 1;
    if (s_.FirstVisible <= 0 || last == 0) return;
    // The cell left of the window is placed too, with its right edge on TextLeft, because the
    // caret can stand on it: CaretLeftOneLine treats FirstVisible - 1 as the leftmost column.
    UI_TextCell& before = Cells_[static_cast<size_t>(s_.FirstVisible - 1)];
    before.X = RoundEven(s_.TextLeft - TypingScaled(before));
    Cells_[static_cast<size_t>(s_.FirstVisible)].X = RoundEven(s_.TextLeft);
    for (int32_t k = s_.FirstVisible + 1; k <= s_.LastVisible; ++k)
        Cells_[static_cast<size_t>(k)].X = RoundEven(TypingRightEdge(Cells_[static_cast<size_t>(k - 1)]));
}

void UI_clsTextBox::ScrollForNewRow(int16_t newRow) {
    if (newRow == 0 || Cells_.size() < 2) return;
    UI_clsScrollBar& bar = ScrollBar();
    const int32_t lastRow = Cells_.back().Row;
    // Rows that fit from the bottom, each row's height from its last cell.
    {
        // row starts one past the last row, so the last cell opens the first counted row. With a
        // TextHeight of 60 and lines of 16, each taking 18, three rows make 54 and a fourth would
        // make 72; a last row of 7 then gives a maximum of 7 - 3 + 1 = 5.
        int32_t sum = 0, n = 0, row = lastRow + 1;
        for (int32_t k = LastIndex(); k >= 1; --k) {
            const UI_TextCell& c = Cells_[static_cast<size_t>(k)];
            if (c.Row == row) continue;
            row = c.Row;
            if (sum + c.LineHeight + 2 > s_.TextHeight) break;
            sum += c.LineHeight + 2;
            ++n;
        }
        s_.VisibleRows = ClampInt16(n);
        bar.SetMax(ClampInt16(static_cast<int64_t>(lastRow) - n + 1));
    }
    // Row heights from each row's first cell.
    auto rowHeight = [&](int32_t row) -> int32_t {
        for (size_t k = 1; k < Cells_.size(); ++k)
            if (Cells_[k].Row == row) return Cells_[k].LineHeight;
        return s_.RowHeight;
    };
    const int32_t caretRow = Cells_[static_cast<size_t>(std::clamp(s_.CaretCell, 0, LastIndex()))].Row;
    // The view stays put when the rows from the top one through the caret's row fit; otherwise it
    // moves by one row.
    int32_t sum = 0;
    for (int32_t r = bar.Value(); r <= caretRow; ++r) sum += rowHeight(r) + 2;
    if (sum <= s_.TextHeight) return;
    bar.SetValue(ClampInt16(bar.Value() + 1));
    const int32_t first = bar.Value();
    int32_t n = 0;
    sum = 0;
    for (int32_t r = first; r <= lastRow; ++r) {
        if (sum + rowHeight(r) + 2 > s_.TextHeight) break;
        sum += rowHeight(r) + 2;
        ++n;
    }
    s_.VisibleRows = ClampInt16(n);
    int32_t top = RoundEven(s_.TextTop), row = first;
    for (size_t k = 1; k < Cells_.size(); ++k) {
        UI_TextCell& c = Cells_[k];
        if (c.Row < first) continue;
        if (c.Row >= first + n) break;
        while (row < c.Row) {
            top += rowHeight(row) + 2;
            ++row;
        }
        c.Y = top + c.OffsetY;
    }
}

// ---- typing --------------------------------------------------------------------------------------

void UI_clsTextBox::KeyPressChange(int16_t KeyAscii) {
    if (s_.Enabled == 0 || KeyAscii == 127) return;
    if (s_.Style == 1) InsertCharOneLine(KeyAscii, 0, 0, 0, u"", 0, 0);
    else if (s_.Style == 2) InsertCharMultiLine(KeyAscii, 0, 0, 0, u"", 0, 0);
}

// Common first half of both insert methods. The checks come before the selection is removed, so a
// refused key leaves the text as it was. A full box still takes a character while something is
// selected, since the removal makes room.
bool UI_clsTextBox::StartTyping(int16_t code, bool keepLinks, int32_t& caret, UI_TextCell& cell, bool isLink,
                                uint32_t linkColor) {
    if (s_.Focus == 0) return false;
    if (code >= 1 && code <= 27) return false;
    const std::u16string ch = CharFromKeyCode(code);
    if (ch.empty()) return false;
    if (!HasSelection() && LastIndex() >= kMaxCells) return false;
    if (HasSelection()) {
        // With SelStart 5 and SelEnd 2, cells 3 to 5 go and the caret moves to 2.
        const int32_t lo = std::min(s_.SelStart, s_.SelEnd), hi = std::max(s_.SelStart, s_.SelEnd);
        RemoveCells(lo + 1, hi);
        if (s_.Style == 1) s_.CaretColumn = lo;
        else s_.CaretCell = lo;
        s_.SelStart = s_.SelEnd = -1;
    }
    caret = std::clamp(s_.Style == 1 ? s_.CaretColumn : s_.CaretCell, 0, LastIndex());
    if (!keepLinks) BreakLinkAt(caret, 1);
    cell = CharCell(ch, isLink ? linkColor : s_.TextColor, isLink);
    return true;
}

namespace {
void SetTypedLink(UI_TextCell& c, int16_t isLink, int16_t linkHead, int16_t linkLength, std::u16string_view spec) {
    if (isLink != 0) {
        c.IsLink = kTrue;
        c.LinkHead = linkHead;
        c.LinkLength = linkLength;
        c.LinkSpec = std::u16string(spec);
    } else {
        c.IsLink = kFalse;
        c.LinkHead = 0;
        c.LinkLength = 0;
        c.LinkSpec.clear();
    }
}
}  // namespace

void UI_clsTextBox::InsertCharOneLine(int16_t code, int16_t isLink, int16_t linkHead, int16_t linkLength,
                                      std::u16string_view linkSpec, uint32_t linkColor, int16_t keepLinks) {
    int32_t caret = 0;
    UI_TextCell cell;
    if (!StartTyping(code, keepLinks != 0, caret, cell, isLink != 0, linkColor)) return;
    SetTypedLink(cell, isLink, linkHead, linkLength, linkSpec);
    const size_t at = static_cast<size_t>(caret) + 1;
    Cells_.insert(Cells_.begin() + static_cast<ptrdiff_t>(at), std::move(cell));
    for (size_t k = at; k < Cells_.size(); ++k) Cells_[k].X = RoundEven(TypingRightEdge(Cells_[k - 1]));
    PlaceOneLineCell(at);
    s_.CaretColumn = caret;
    // Window and caret grow before face codes are replaced. That step may leave fewer cells, so
    // both are held to the text again below.
    ++s_.LastVisible;
    ++s_.CaretColumn;
    if (s_.bPassword == 0) ReplaceFaceCodesOneLine();
    const int32_t last = LastIndex();
    s_.LastVisible = std::min(s_.LastVisible, last);
    s_.CaretColumn = std::min({s_.CaretColumn, last, std::max(s_.LastVisible, 0)});
    // FitLastVisible goes first, as AnchorViewToLast derives FirstVisible from LastVisible. Four
    // cells of 15 in a TextWidth of 50 with the caret at 4: the fit gives 3, the caret raises it
    // to 4, and the anchor moves FirstVisible from 1 to 2.
    if (TypingRightEdge(Cells_[static_cast<size_t>(s_.LastVisible)]) > s_.TextLeft + s_.TextWidth) {
        FitLastVisible(true);
        AnchorViewToLast();
    } else if (s_.FirstVisible == 0) {
        s_.FirstVisible = 1;
    }
    RestartBlink();
}

void UI_clsTextBox::InsertCharMultiLine(int16_t code, int16_t isLink, int16_t linkHead, int16_t linkLength,
                                        std::u16string_view linkSpec, uint32_t linkColor, int16_t keepLinks) {
    int32_t caret = 0;
    UI_TextCell cell;
    if (!StartTyping(code, keepLinks != 0, caret, cell, isLink != 0, linkColor)) return;
    SetTypedLink(cell, isLink, linkHead, linkLength, linkSpec);
    const size_t at = static_cast<size_t>(caret) + 1;
    Cells_.insert(Cells_.begin() + static_cast<ptrdiff_t>(at), std::move(cell));
    FlowRows();
    LayoutVisibleRows();
    // Compared before ReplaceFaceCodesMultiLine, which may change the cells, so that at still
    // names the new one.
    const bool newRow = Cells_[at].Row != Cells_[at - 1].Row;
    s_.CaretCell = caret + 1;
    UpdateCaretColumn();
    if (newRow) ScrollForNewRow(kTrue);
    ReplaceFaceCodesMultiLine();
    const UI_TextCell& cc = Cells_[static_cast<size_t>(std::clamp(s_.CaretCell, 0, LastIndex()))];
    // Column 0 behind a cell other than the origin means the start of the next row: a cell on row
    // 2 then gives caret row 3.
    const int32_t caretRow = cc.Row + (s_.CaretColumn == 0 && s_.CaretCell != 0 ? 1 : 0);
    if (caretRow > ScrollBar().Value() + s_.VisibleRows - 1) ScrollForNewRow(kTrue);
    RestartBlink();
    s_.SelStart = s_.SelEnd = -1;
}

// ---- keys ----------------------------------------------------------------------------------------

void UI_clsTextBox::KeyDownChange(int16_t KeyCode, int16_t Shift) {
    if (s_.Style != 1 && s_.Style != 2) return;
    // The codes are Windows virtual keys: 37 and 39 are the left and right arrows, 46 Delete, 8
    // Backspace, and 67, 86 and 88 the letters C, V and X, with Shift 2 for Ctrl. In an empty box
    // there is nothing to move over, delete or copy.
    if (LastIndex() == 0 && !(Shift == 2 && KeyCode == 86)) return;
    // Stands above the focus test, so an arrow key drops the selection of an enabled box even
    // without focus.
    if ((KeyCode == 37 || KeyCode == 39) && s_.Enabled == kTrue) s_.SelStart = s_.SelEnd = -1;
    if (s_.Focus != kTrue) return;
    const bool enabled = s_.Enabled == kTrue;
    if (KeyCode == 39 && enabled) {
        if (s_.Style == 1) CaretRightOneLine();
        else CaretRightMultiLine();
        RestartBlink();
    } else if (KeyCode == 37 && enabled) {
        if (s_.Style == 1) CaretLeftOneLine();
        else CaretLeftMultiLine();
        RestartBlink();
    } else if (KeyCode == 46 && enabled) {
        DeleteChars(0, kTrue);
        RestartBlink();
    } else if (KeyCode == 8 && enabled) {
        DeleteChars(kTrue, 0);
        RestartBlink();
    } else if (Shift == 2 && (KeyCode == 67 || KeyCode == 99)) {
        CopySelection();
    } else if (Shift == 2 && (KeyCode == 86 || KeyCode == 118) && enabled &&
               !(s_.Style == 1 && s_.bPassword == kTrue)) {
        PasteClipboard();
    } else if (Shift == 2 && (KeyCode == 88 || KeyCode == 120) && enabled) {
        CutSelection();
    }
}

// Inside the window the caret moves; at its right edge the window slides one cell. FirstVisible is
// then recounted by width, since a wide cell coming in may push out more than one.
void UI_clsTextBox::CaretRightOneLine() {
    const int32_t last = LastIndex();
    if (s_.CaretColumn < s_.LastVisible) {
        ++s_.CaretColumn;
    } else if (s_.LastVisible < last) {
        ++s_.FirstVisible;
        ++s_.LastVisible;
        s_.CaretColumn = s_.LastVisible;
    }
    AnchorViewToLast();
    if (TypingRightEdge(Cells_[static_cast<size_t>(s_.LastVisible)]) > s_.TextLeft + s_.TextWidth)
        FitLastVisible(false);
}

// From FirstVisible 4, LastVisible 6 and caret 3 the window slides to 3 and 5 and the caret to 2.
// LastVisible is then refitted from the new FirstVisible before AnchorViewToLast sets the
// positions.
void UI_clsTextBox::CaretLeftOneLine() {
    if (s_.CaretColumn > s_.FirstVisible - 1) {
        if (s_.CaretColumn != 0) --s_.CaretColumn;
    } else if (s_.CaretColumn == s_.FirstVisible - 1 && s_.CaretColumn > 0) {
        s_.FirstVisible = std::max(s_.FirstVisible - 1, 1);
        s_.LastVisible = std::max(s_.LastVisible - 1, 0);
        s_.CaretColumn = s_.FirstVisible - 1;
    }
    s_.LastVisible = std::clamp(s_.LastVisible, 0, LastIndex());
    if (TypingRightEdge(Cells_[static_cast<size_t>(s_.LastVisible)]) > s_.TextLeft + s_.TextWidth)
        FitLastVisible(false);
    else
        ScanLastVisible();
    AnchorViewToLast();
}

// Crossing a row end takes a press of its own. With cells 1 to 5 on row 0 and the caret behind
// cell 5, the first press sets column 0 and keeps CaretCell at 5, meaning the start of row 1; the
// next gives cell 6, column 1.
void UI_clsTextBox::CaretRightMultiLine() {
    const int32_t last = LastIndex();
    const int32_t cc = std::clamp(s_.CaretCell, 0, last);
    const int32_t r = s_.CaretColumn != 0 ? Cells_[static_cast<size_t>(cc)].Row
                      : cc != 0            ? Cells_[static_cast<size_t>(cc)].Row + 1
                                           : 0;
    const int32_t c = CellsOnRow(r, last);
    if (s_.CaretColumn < c) {
        ++s_.CaretColumn;
        ++s_.CaretCell;
        return;
    }
    if (r < s_.VisibleRows - 1) {
        if (cc < last) s_.CaretColumn = 0;
    } else if (r < Cells_.back().Row) {
        s_.CaretColumn = 0;
        ScrollBar().SetValue(ClampInt16(ScrollBar().Value() + 1));
        LayoutVisibleRows();
    }
}

void UI_clsTextBox::CaretLeftMultiLine() {
    if (s_.CaretColumn > 0) {
        --s_.CaretColumn;
        --s_.CaretCell;
        return;
    }
    // At column 0 CaretCell is already the last cell of the row above, so it stays and the column
    // is recomputed.
    const int32_t cc = std::clamp(s_.CaretCell, 0, LastIndex());
    UI_clsScrollBar& bar = ScrollBar();
    // The caret's row counted from the top visible one. A cell on row 4 with a scroll value of 5
    // gives 0, so the view first moves up one row.
    const int32_t rel = cc == 0 ? 0 : Cells_[static_cast<size_t>(cc)].Row + 1 - bar.Value();
    if (rel < 1 && bar.Value() > 0) {
        bar.SetValue(ClampInt16(bar.Value() - 1));
        LayoutVisibleRows();
    }
    if (cc != 0) UpdateCaretColumn();
}

}  // namespace toolkit
