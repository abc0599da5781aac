// Drawing the text box: the background, the cells or runs of its style, the animated faces, the
// blinking caret (500 ms hidden, 500 ms shown), the selection, the message list's borders and
// the scroll bar. The focused box moves the input-method object to its caret.
#include <algorithm>
#include <limits>

#include "platform/system/Clock.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsIME.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_modFuns.h"

namespace toolkit {

namespace {
constexpr uint32_t kBlinkHalf = 500;
}

void UI_clsTextBox::Render() {
    if (!s_.Visible) return;
    // The background goes first so that the cells, caret and selection land on top of it.
    UnbindTexture();
    DrawUntexturedQuad(s_.BackgroundQuad);
    switch (s_.Style) {
        case 1: RenderOneLine(); break;
        case 2: RenderMultiLine(); break;
        case 3: RenderMessageList(); break;
        default: break;
    }
    if (s_.Style == 2) {
        // The rows are measured with their gaps, as when they are fitted to the box: a row that
        // fits only without its gap is not shown, so the bar must be there to reach it.
        if (RowsHeight() > s_.TextHeight) {
            ScrollBar().SetVisible(kTrue);
        } else {
            ScrollBar().SetVisible(kFalse);
            // Leaves before the bar is drawn; Style 2 is the only style that takes this way out.
            return;
        }
    }
    if (ScrollBar_) ScrollBar_->Render();
}

// ---- faces -------------------------------------------------------------------------------------

void UI_clsTextBox::MarkFaceSteps(uint32_t now) {
    // Decides once per frame which faces are due, so that all cells showing the same face step
    // together. With Speed 100 and a last step at 1000, a face is due at 1100 but not at 1099.
    // Entry 0 stays 0, as index 0 stands for no face.
    faceSteps_.assign(FaceList_.size(), 0);
    for (size_t i = 1; i < FaceList_.size(); ++i)
        faceSteps_[i] = static_cast<int64_t>(now - FaceList_[i].LastFrameTime) >= FaceList_[i].Speed ? 1 : 0;
}

// Advances the frame number held by one cell or run, which the caller passes in, and only if
// MarkFaceSteps found its face due. With 4 frames, 3 wraps to 0; the check on count keeps the
// remainder from dividing by zero.
void UI_clsTextBox::StepFace(int16_t face, int16_t& frame) {
    if (face < 1 || static_cast<size_t>(face) >= faceSteps_.size() || !faceSteps_[static_cast<size_t>(face)]) return;
    const int16_t count = FaceList_[static_cast<size_t>(face)].FrameCount;
    if (count < 1) return;
    frame = static_cast<int16_t>((frame + 1) % count);
}

// Stamps the due faces with the frame's own time, not with the time they fell due, so after a long
// pause a face moves on by one step and does not catch up.
void UI_clsTextBox::FinishFaceSteps(uint32_t now) {
    for (size_t i = 1; i < FaceList_.size() && i < faceSteps_.size(); ++i)
        if (faceSteps_[i]) FaceList_[i].LastFrameTime = now;
}

// The frames lie side by side in the sprite: frame 2 of a face 24 wide starts at 48. A face index
// out of range gives 0.
static float FaceSourceX(const std::vector<UI_FaceRecord>& faces, int16_t face, int16_t frame) {
    if (face < 1 || static_cast<size_t>(face) >= faces.size()) return 0;
    return static_cast<float>(frame) * static_cast<float>(faces[static_cast<size_t>(face)].SpriteWidth);
}

// ---- caret -------------------------------------------------------------------------------------

bool UI_clsTextBox::CaretShown() {
    // Below 500 ms since BlinkStart the caret is hidden, from 500 it is shown. The first call at
    // 1000 or later restarts the cycle but still returns true, so the hidden half begins with the
    // next call.
    if (platform::sys::timeGetTime() - s_.BlinkStart < kBlinkHalf) return false;
    if (platform::sys::timeGetTime() - s_.BlinkStart >= 2 * kBlinkHalf) s_.BlinkStart = platform::sys::timeGetTime();
    return true;
}

// One quad is reused for each rectangle. Style 2 may call this three times in a frame, which works
// because the quad is drawn before the next call fills it again.
void UI_clsTextBox::DrawSelectionRect(float x, float y, float w, float h) {
    const uint32_t c = kSelectionColour;
    SetQuad(x, y, w, h, c, c, c, c, s_.SelectionQuad);
    DrawUntexturedQuad(s_.SelectionQuad);
}

// ---- Style 1 -----------------------------------------------------------------------------------

void UI_clsTextBox::RenderOneLine() {
    const uint32_t now = platform::sys::timeGetTime();
    MarkFaceSteps(now);
    const int32_t last = static_cast<int32_t>(Cells_.size()) - 1;
    // Cell 0 is the position before the text and is never drawn, so a last index of 0 means an
    // empty box.
    if (last >= 1 && s_.FirstVisible > 0) {
        for (int32_t i = s_.FirstVisible; i <= std::min(s_.LastVisible, last); ++i) {
            UI_TextCell& c = Cells_[static_cast<size_t>(i)];
            if (c.Kind == 1) {
                DrawSprite(c.Texture.get(), FaceSourceX(FaceList_, c.FaceIndex, c.Frame), 0,
                           static_cast<float>(c.Width), static_cast<float>(c.Height), static_cast<float>(c.X),
                           static_cast<float>(c.Y), c.Scale, c.Scale);
                // Stepped after drawing, so the current frame is seen before it moves on. Cells
                // outside the view are not stepped here.
                StepFace(c.FaceIndex, c.Frame);
            } else {
                DrawSprite(c.Texture.get(), 0, 0, static_cast<float>(c.Width), static_cast<float>(c.Height),
                           static_cast<float>(c.X), static_cast<float>(c.Y));
            }
        }
    }
    FinishFaceSteps(now);
    UnbindTexture();
    // A box that is not enabled shows its text but neither caret nor selection.
    if (s_.Enabled != kTrue) return;

    // Half the height left over around the row, cut to a whole number: a text height of 30 and a
    // row height of 20 give m = 5, and a difference of 9 gives 4.
    const int32_t m = RoundEven(s_.TextHeight - s_.RowHeight) / 2;
    const float bandTop = s_.TextTop + static_cast<float>(m);
    if (s_.Focus) {
        const int32_t col = std::clamp(s_.CaretColumn, 0, last);
        const UI_TextCell& c = Cells_[static_cast<size_t>(col)];
        const float x = col == 0 ? s_.TextLeft : static_cast<float>(c.X) + c.Scale * static_cast<float>(c.Width);
        const uint32_t cc = s_.CursorColor;
        SetQuad(x, bandTop, 2, static_cast<float>(s_.RowHeight), cc, cc, cc, cc, s_.CaretQuad);
        SharedIME().SetLeft(c.X + 10);
        SharedIME().SetTop(RoundEven(s_.RowHeight + bandTop - 10));
        // CaretShown is asked first, so the blink cycle keeps restarting even while the caret is
        // scrolled out of view.
        if (CaretShown() && s_.CaretColumn >= s_.FirstVisible - 1 && s_.CaretColumn <= s_.LastVisible)
            DrawUntexturedQuad(s_.CaretQuad);
    }
    if (s_.SelStart < 0 || s_.SelEnd < 0 || s_.SelStart == s_.SelEnd) return;
    int32_t lo = std::min(s_.SelStart, s_.SelEnd), hi = std::max(s_.SelStart, s_.SelEnd);
    // Selection ends are caret positions, so the selected cells are lo + 1 to hi: ends 7 and 3
    // select cells 4 to 7. If the view starts at cell 6, lo becomes 5 and only cells 6 and 7 are
    // marked.
    lo = std::max(lo, s_.FirstVisible - 1);
    hi = std::min({hi, s_.LastVisible, last});
    if (lo >= hi) return;
    const float lower = s_.TextTop + s_.TextHeight - static_cast<float>(m);
    int32_t w = 0, h = 0, t = std::numeric_limits<int32_t>::max();
    for (int32_t k = lo + 1; k <= hi; ++k) {
        const UI_TextCell& c = Cells_[static_cast<size_t>(k)];
        // Rounded after each cell, in the way ShowFromFirstVisible rounds each X, so that the sum
        // keeps to the cells' own positions.
        w = RoundEven(static_cast<float>(w) + c.Scale * static_cast<float>(c.Width));
        t = std::min(t, c.Y);
        h = std::max(h, RoundEven(lower - static_cast<float>(c.Y)));
    }
    const UI_TextCell& from = Cells_[static_cast<size_t>(lo)];
    // The width is held to the text area first and then cut at the box's right edge.
    w = std::min(w, RoundEven(s_.TextWidth));
    const float start = static_cast<float>(from.X + from.Width);
    if (start + static_cast<float>(w) > s_.Left + s_.width) w = RoundEven(s_.Left + s_.width - start);
    const float x = lo == 0 ? s_.TextLeft : static_cast<float>(from.X) + from.Scale * static_cast<float>(from.Width);
    DrawSelectionRect(x, static_cast<float>(t), static_cast<float>(w), static_cast<float>(h));
}

// ---- Style 2 -----------------------------------------------------------------------------------

void UI_clsTextBox::RenderMultiLine() {
    const uint32_t now = platform::sys::timeGetTime();
    MarkFaceSteps(now);
    // Both ends are included: a value of 3 with 4 visible rows shows rows 3 to 6.
    const int32_t v = ScrollBar().Value(), lastRow = v + s_.VisibleRows - 1;
    auto visible = [&](int32_t row) { return row >= v && row <= lastRow; };
    for (size_t i = 1; i < Cells_.size(); ++i) {
        UI_TextCell& c = Cells_[i];
        if (!visible(c.Row)) continue;
        if (c.Kind == 1) {
            DrawSprite(c.Texture.get(), FaceSourceX(FaceList_, c.FaceIndex, c.Frame), 0, static_cast<float>(c.Width),
                       static_cast<float>(c.Height), static_cast<float>(c.X), static_cast<float>(c.Y));
            StepFace(c.FaceIndex, c.Frame);
        } else {
            DrawSprite(c.Texture.get(), 0, 0, static_cast<float>(c.Width), static_cast<float>(c.Height),
                       static_cast<float>(c.X), static_cast<float>(c.Y));
        }
    }
    FinishFaceSteps(now);

    if (s_.Focus) {
        const int32_t last = static_cast<int32_t>(Cells_.size()) - 1;
        const int32_t cc = std::clamp(s_.CaretCell, 0, last);
        const UI_TextCell& cell = Cells_[static_cast<size_t>(cc)];
        const UI_TextCell& origin = Cells_[0];
        const float rh = s_.RowHeight;
        const int32_t imeLeft = RoundEven(s_.TextLeft);
        bool placed = false;
        float x = 0, y = 0;
        // A column other than 0 puts the caret behind CaretCell, on that cell's row. It stands on
        // the cell's bottom edge, not its top: with Y 40, height 24 and a row height of 16 it
        // starts at 48. The input-method object is moved here even if the row is out of view.
        if (s_.CaretColumn != 0) {
            SharedIME().SetLeft(cell.X + cell.Width);
            SharedIME().SetTop(s_.RowHeight + cell.Y - 10);
            if (visible(cell.Row)) {
                placed = true;
                x = static_cast<float>(cell.X + cell.Width);
                y = static_cast<float>(cell.Y + cell.Height) - rh;
            }
        } else if (visible(cell.Row + 1)) {
            placed = true;
            x = s_.TextLeft;
            if (last == 0) {
                y = static_cast<float>(origin.Y);
                SharedIME().SetTop(s_.RowHeight + cell.Y - 10);
            } else if (cc == last) {
                // No cell follows to take a height from, so the caret goes directly below the last
                // cell.
                y = static_cast<float>(cell.Y + cell.Height);
                SharedIME().SetTop(s_.RowHeight + cell.Y - 10);
            } else {
                const UI_TextCell& next = Cells_[static_cast<size_t>(cc + 1)];
                y = static_cast<float>(next.Y + next.Height) - rh;
                SharedIME().SetTop(s_.RowHeight + next.Y - 10);
            }
            SharedIME().SetLeft(imeLeft);
        } else if (cc == 0 && visible(0)) {
            placed = true;
            x = s_.TextLeft;
            // The largest gap between line height and cell height on row 0 pushes the caret down:
            // a line height of 30 with a cell 20 high gives g = 10.
            int32_t g = 0;
            if (last > 0)
                for (size_t k = 1; k < Cells_.size() && Cells_[k].Row == 0; ++k)
                    g = std::max(g, Cells_[k].LineHeight - Cells_[k].Height);
            y = static_cast<float>(origin.Y + g);
            SharedIME().SetLeft(imeLeft);
            SharedIME().SetTop(last == 0 ? s_.RowHeight + origin.Y - 10 : origin.Y + g - 10);
        }
        if (placed) {
            const uint32_t c = s_.CursorColor;
            SetQuad(x, y, 2, rh, c, c, c, c, s_.CaretQuad);
            if (CaretShown()) {
                UnbindTexture();
                DrawUntexturedQuad(s_.CaretQuad);
            }
        }
    }
    RenderMultiLineSelection();
}

// Marks cells lo + 1 to hi with one rectangle on a single row, or else with one for the first row,
// one for all rows between and one for the last. The ends are clamped to the cells and may then
// meet, which draws nothing.
void UI_clsTextBox::RenderMultiLineSelection() {
    if (s_.SelStart < 0 || s_.SelEnd < 0 || s_.SelStart == s_.SelEnd) return;
    const int32_t last = static_cast<int32_t>(Cells_.size()) - 1;
    const int32_t lo = std::clamp(std::min(s_.SelStart, s_.SelEnd), 0, last);
    const int32_t hi = std::clamp(std::max(s_.SelStart, s_.SelEnd), 0, last);
    if (lo >= hi) return;
    auto cell = [&](int32_t i) -> const UI_TextCell& { return Cells_[static_cast<size_t>(i)]; };
    auto rowTop = [&](int32_t row) {
        // The smallest Y on the row counts, as cells of different heights need not share a top. A
        // row without cells falls back to the text top.
        int32_t t = std::numeric_limits<int32_t>::max();
        for (size_t k = 1; k < Cells_.size(); ++k)
            if (Cells_[k].Row == row) t = std::min(t, Cells_[k].Y);
        return t == std::numeric_limits<int32_t>::max() ? RoundEven(s_.TextTop) : t;
    };
    auto rowHeight = [&](int32_t row) {
        for (size_t k = 1; k < Cells_.size(); ++k)
            if (Cells_[k].Row == row) return Cells_[k].LineHeight + 2;
        return 2;
    };
    int32_t startRow, endRow;
    float startX, endX;
    // The index lo + 1 is valid because lo < hi <= last. If that cell is on another row, the
    // selection starts at its left edge there, which avoids an empty strip at the end of the row
    // before.
    if (cell(lo + 1).Row == cell(lo).Row) {
        startRow = cell(lo).Row;
        startX = static_cast<float>(cell(lo).X + cell(lo).Width);
    } else {
        startRow = cell(lo + 1).Row;
        startX = static_cast<float>(cell(lo + 1).X);
    }
    endRow = cell(hi).Row;
    endX = static_cast<float>(cell(hi).X + cell(hi).Width);
    const int32_t first = ScrollBar().Value(), lastRow = first + s_.VisibleRows - 1;
    if (endRow < first || startRow > lastRow) return;
    // Cuts the selection to the rows in view, and a cut end takes the full text width. With rows 4
    // to 6 in view, a selection from row 2 to 8 is drawn on rows 4 to 6, edge to edge.
    if (startRow < first) {
        startRow = first;
        startX = static_cast<float>(RoundEven(s_.TextLeft));
    }
    if (endRow > lastRow) {
        endRow = lastRow;
        endX = static_cast<float>(RoundEven(s_.TextLeft + s_.TextWidth));
    }
    if (startRow == endRow) {
        DrawSelectionRect(startX, static_cast<float>(rowTop(startRow)), endX - startX,
                          static_cast<float>(rowHeight(startRow)));
        return;
    }
    DrawSelectionRect(startX, static_cast<float>(rowTop(startRow)), s_.TextLeft + s_.TextWidth - startX,
                      static_cast<float>(rowHeight(startRow)));
    // The rows strictly between become one block: for rows 3 to 7 it adds up the heights of 4, 5
    // and 6 and starts at the top of row 4.
    if (endRow - startRow > 1) {
        int32_t h = 0;
        for (int32_t r = startRow + 1; r < endRow; ++r) h += rowHeight(r);
        DrawSelectionRect(s_.TextLeft, static_cast<float>(rowTop(startRow + 1)), s_.TextWidth, static_cast<float>(h));
    }
    DrawSelectionRect(s_.TextLeft, static_cast<float>(rowTop(endRow)), endX - s_.TextLeft,
                      static_cast<float>(rowHeight(endRow)));
}

// ---- Style 3 -----------------------------------------------------------------------------------

void UI_clsTextBox::RenderMessageList() {
    const uint32_t now = platform::sys::timeGetTime();
    MarkFaceSteps(now);
    for (size_t i = 1; i < MessageRuns_.size(); ++i) {
        UI_MessageRun& run = MessageRuns_[i];
        // Uses the stored FirstShownRow and LastShownRow, where Style 2 works out its range from
        // the bar's value.
        const bool shown = run.Row >= s_.FirstShownRow && run.Row <= s_.LastShownRow;
        if (run.FaceIndex == 0) {
            if (shown)
                DrawSprite(run.Texture.get(), 0, 0, static_cast<float>(run.Width), static_cast<float>(run.Height),
                           static_cast<float>(run.X), static_cast<float>(run.Y));
            continue;
        }
        if (shown)
            DrawSprite(run.Texture.get(), FaceSourceX(FaceList_, run.FaceIndex, run.Frame),
                       static_cast<float>(run.SliceTop), static_cast<float>(run.Width), static_cast<float>(run.Height),
                       static_cast<float>(run.X), static_cast<float>(run.Y));
        // Runs out of view are stepped too, unlike the cells of the other styles, so that runs of
        // the same face do not drift apart while some of them are scrolled away.
        StepFace(run.FaceIndex, run.Frame);
    }
    UnbindTexture();
    FinishFaceSteps(now);
    // The borders are drawn after the runs and so lie over them; other scroll bar styles have
    // none.
    if (s_.ScrollBarStyle == 1 || s_.ScrollBarStyle == 2)
        for (const auto& quad : s_.BorderQuads) DrawUntexturedQuad(quad);
}

}  // namespace toolkit
