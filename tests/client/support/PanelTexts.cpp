/*
 * Turns the visible controls of a form window into flat rectangles in window pixels and checks
 * those rectangles against each other. TextsOf walks the window's labels, list rows and obstacles,
 * asking the controls for their own layout figures, and records for each text both the space it
 * may use and the space it takes. Misfits then works on that vector alone, without touching the
 * controls, so the texts must be gathered after the window has reached the state to be tested. Its
 * result is a list of readable fault lines, empty when nothing is wrong.
 */
#include "tests/client/support/PanelTexts.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "client/Mod_Form.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"
#include "toolkit/controls/UI_clsButton.h"
#include "toolkit/controls/UI_clsLabel.h"
#include "toolkit/controls/UI_clsListBox.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_modFreeType.h"

namespace qxtest {

namespace {

// A cell's text as the row image gets it from the engine: its size, and how far its own top
// lies below the top of a full line (the row image puts every text's own top on one line).
struct CellInk {
    // These stay zero if the engine writes nothing, so a text it can't render counts as a
    // rectangle without size.
    int32_t width = 0, height = 0, rise = 0;
};
// Renders the text just to learn its measurements: the engine fills the three fields through
// pointers, and the bitmap itself is thrown away.
CellInk MeasureCell(std::u16string_view text, std::u16string_view font, int16_t size) {
    CellInk ink;
    FIBITMAP* bitmap = toolkit::TextToBitmapEx(text, font, size, 0xFFFFFFFFu, &ink.width, &ink.height, &ink.rise, false,
                                               false, false, 0);
    if (bitmap) FreeImage_Unload(bitmap);
    return ink;
}

// Takes the runs as the label has laid them out, so a caption broken into several runs gives
// several entries, all under the one control name. Misfits relies on that shared name to leave
// them uncompared.
void AddLabels(Mod_Form::FormRecord& w, std::vector<PlacedText>& out) {
    for (int32_t i = 1; i <= w.Labels.UBound(); ++i) {
        if (!w.Labels.Holds(i)) continue;
        const toolkit::UI_clsLabel& l = w.Labels(i);
        if (!l.Visible() || l.caption().empty()) continue;
        for (const toolkit::UI_LabelRun& run : l.Runs()) {
            if (run.width <= 0 || run.pictureKey > 0) continue;
            PlacedText t;
            t.control = "Lab" + std::to_string(i);
            t.text = run.text;
            // A caption that wraps breaks a line only once it is as wide as the label and the
            // line's own GBK byte count together: that is the room of each of its lines.
            const float allowance =
                l.iLineNum() > 0 ? static_cast<float>(platform::text::AnsiByteLength(run.text)) : 0.0f;
            // With a label 200 wide that wraps, a run of five Chinese characters (10 bytes in GBK)
            // gets a room 210 wide; without wrapping it stays 200.
            t.room = {l.Left(), l.Top(), l.width() + allowance, l.height()};
            // Run positions count from the label's corner, so the label's own position is added.
            t.ink = {l.Left() + static_cast<float>(run.x), l.Top() + static_cast<float>(run.y),
                     static_cast<float>(run.width), static_cast<float>(run.height)};
            out.push_back(std::move(t));
        }
    }
}

// Rebuilds the window position of each drawn cell from the list's scroll position, row height and
// column places. Rows scrolled out of view are not measured.
void AddListCells(Mod_Form::FormRecord& w, std::vector<PlacedText>& out) {
    for (int32_t i = 1; i <= w.ListBoxes.UBound(); ++i) {
        if (!w.ListBoxes.Holds(i)) continue;
        toolkit::UI_clsListBox& l = w.ListBoxes(i);
        if (!l.Visible()) continue;
        const float imageLeft = static_cast<float>(l.Left() + 4 + l.TextOffset());
        // A shown scroll bar takes its width off the right side, so a cell reaching under it will
        // count as leaving its room.
        const float usableRight =
            static_cast<float>(l.Left() + l.width() - (l.IsShowScrollBar() ? l.ScrollBar().width() : 0));
        const int32_t first = l.FirstCurCount();
        // The end is the smallest of three bounds: with 12 rows, a limit of 10, first row 8 and 5
        // rows in view, it is 10, so rows 8 and 9 are taken.
        const int32_t shown = std::min<int32_t>({l.Count(), l.ShownLimit(), first + l.VisibleRowCount()});
        for (int32_t r = first; r < shown; ++r) {
            // The loop counts rows from 0, while GetColumnText is given numbers from 1.
            const auto row = static_cast<int16_t>(r + 1);
            // With first row 3, row height 20 and list top 100, row 5 begins at 2 * 20 + 100 + 4 =
            // 144.
            const float rowTop = static_cast<float>((r - first) * l.ItemHeight() + l.Top() + 4);
            for (int16_t c = 0; c < l.ColumnCount(); ++c) {
                const std::u16string text = l.GetColumnText(row, c);
                const toolkit::UI_clsListBox::CellPlace place = l.CellPlaceOf(c, text);
                if (text.empty() || !place.drawn) continue;
                const CellInk ink = MeasureCell(text, l.FontName(), l.fontSize());
                PlacedText t;
                t.control = "Lis" + std::to_string(i) + " row " + std::to_string(row) + " column " + std::to_string(c);
                t.text = text;
                const float from = imageLeft + static_cast<float>(place.from);
                // A column that begins beyond the usable edge gets a negative width here, and then
                // no text fits its room.
                const float to = std::min(imageLeft + static_cast<float>(place.to), usableRight);
                t.room = {from, rowTop, to - from, static_cast<float>(l.ItemHeight())};
                // The cells of a row all get the same ink top, so differences in their text lines
                // can't be seen from the rectangles; `rise` carries them instead.
                t.ink = {imageLeft + static_cast<float>(place.x), rowTop + static_cast<float>(l.RowTextTop()),
                         static_cast<float>(ink.width), static_cast<float>(ink.height)};
                t.wholeRoom = true;
                t.list = static_cast<int16_t>(i);
                t.rise = ink.rise;
                out.push_back(std::move(t));
            }
        }
    }
}

// Room and ink are the same rectangle for an obstacle, since the whole control must be kept clear,
// not just its caption.
void AddObstacles(Mod_Form::FormRecord& w, std::vector<PlacedText>& out) {
    for (int32_t i = 1; i <= w.Buttons.UBound(); ++i) {
        if (!w.Buttons.Holds(i)) continue;
        const toolkit::UI_clsButton& b = w.Buttons(i);
        // A caption of blanks alone counts as none, but the text recorded below is the untrimmed
        // one.
        if (!b.Visible() || platform::text::Trim(b.caption()).empty()) continue;
        PlacedText t;
        t.control = "Btn" + std::to_string(i);
        t.text = b.caption();
        t.room = t.ink = {b.Left(), b.Top(), b.width(), b.height()};
        t.obstacle = true;
        out.push_back(std::move(t));
    }
    for (int32_t i = 1; i <= w.ListBoxes.UBound(); ++i) {
        if (!w.ListBoxes.Holds(i)) continue;
        toolkit::UI_clsListBox& l = w.ListBoxes(i);
        if (!l.Visible() || !l.IsShowScrollBar() || !l.ScrollBar().Visible()) continue;
        const toolkit::UI_clsScrollBar& bar = l.ScrollBar();
        PlacedText t;
        t.control = "Lis" + std::to_string(i) + " scroll bar";
        t.room = t.ink = {float(bar.Left()), float(bar.Top()), float(bar.width()), float(bar.height())};
        t.obstacle = true;
        // The list number lets Misfits pass over this list's own cells, whose rooms already end at
        // the bar.
        t.list = static_cast<int16_t>(i);
        out.push_back(std::move(t));
    }
    // Unlike buttons, text boxes count even when empty.
    for (int32_t i = 1; i <= w.TextBoxes.UBound(); ++i) {
        if (!w.TextBoxes.Holds(i)) continue;
        toolkit::UI_clsTextBox& b = w.TextBoxes(i);
        if (!b.Visible()) continue;
        PlacedText t;
        t.control = "Tex" + std::to_string(i);
        t.text = b.text();
        t.room = t.ink = {b.Left(), b.Top(), b.width(), b.height()};
        t.obstacle = true;
        out.push_back(std::move(t));
    }
}

std::string Named(const PlacedText& t) {
    return t.control + " \"" + platform::text::ToUtf8(t.text) + "\" at " + Describe(t.ink);
}

}  // namespace

// The gap widens the test sideways only. With a gap of 4, a text ending at 100 meets one starting
// at 103 but not one starting at 104; rectangles that merely touch vertically do not meet.
bool TextRect::Meets(const TextRect& o, float gap) const {
    return left < o.Right() + gap && o.left - gap < Right() && top < o.Bottom() && o.top < Bottom();
}

// Shared edges count as inside, so a text exactly as wide as its room fits.
bool TextRect::Holds(const TextRect& o) const {
    return o.left >= left && o.top >= top && o.Right() <= Right() && o.Bottom() <= Bottom();
}

std::string Describe(const TextRect& r) {
    std::ostringstream s;
    s << r.left << "," << r.top << " " << r.width << "x" << r.height;
    return s.str();
}

// Obstacles come last, so in a fault about a text and an obstacle the text is named first.
std::vector<PlacedText> TextsOf(Mod_Form::FormRecord& window) {
    std::vector<PlacedText> out;
    AddLabels(window, out);
    AddListCells(window, out);
    AddObstacles(window, out);
    return out;
}

// One text can give several lines, as room, frame and neighbours are tested separately.
std::vector<std::string> Misfits(std::string_view panel, const TextRect& window, const std::vector<PlacedText>& texts,
                                 const std::vector<TextRect>& alsoInside) {
    std::vector<std::string> out;
    const std::string name(panel);
    for (const PlacedText& t : texts) {
        if (t.obstacle) continue;
        // Labels are tested sideways only; cells, which set wholeRoom, must also stay within their
        // row's height.
        const bool fits = t.ink.left >= t.room.left && t.ink.Right() <= t.room.Right() &&
                          (!t.wholeRoom || (t.ink.top >= t.room.top && t.ink.Bottom() <= t.room.Bottom()));
        if (!fits) out.push_back(name + ": " + Named(t) + " runs out of its room " + Describe(t.room));
        // A window 800x600 at 0,0 leaves 3,3 794x594, so ink ending at 798 is a fault unless an
        // `alsoInside` rectangle holds it whole.
        const TextRect framed{window.left + kFrameEdge, window.top + kFrameEdge, window.width - 2 * kFrameEdge,
                              window.height - 2 * kFrameEdge};
        const bool inside = framed.Holds(t.ink) || std::any_of(alsoInside.begin(), alsoInside.end(),
                                                               [&](const TextRect& r) { return r.Holds(t.ink); });
        if (!inside) out.push_back(name + ": " + Named(t) + " runs over the frame of the window " + Describe(window));
    }
    for (size_t a = 0; a < texts.size(); ++a)
        for (size_t b = a + 1; b < texts.size(); ++b) {
            const PlacedText &x = texts[a], &y = texts[b];
            // Skips two obstacles, two runs of one label, and a list's cell against its own scroll
            // bar. The test for a list above 0 matters: labels, buttons and text boxes all carry 0
            // and would otherwise pass for one list.
            if ((x.obstacle && y.obstacle) || x.control == y.control ||
                (x.list > 0 && x.list == y.list && (x.obstacle || y.obstacle)))
                continue;
            if (x.ink.Meets(y.ink, kTextGap)) out.push_back(name + ": " + Named(x) + " runs into " + Named(y));
        }
    // Gathers just the lists that have at least one cell, which is why both pointers below are set
    // by the time they are read.
    std::vector<int16_t> lists;
    for (const PlacedText& t : texts)
        if (t.list > 0 && !t.obstacle && std::find(lists.begin(), lists.end(), t.list) == lists.end())
            lists.push_back(t.list);
    for (int16_t l : lists) {
        // A cell's line lies `rise` pixels above a full line's: the row image puts every text's
        // own top at one height, so a text with short letters stands high in its row.
        const PlacedText *level = nullptr, *raised = nullptr;
        for (const PlacedText& t : texts) {
            if (t.list != l || t.obstacle) continue;
            if (!level || t.rise < level->rise) level = &t;
            if (!raised || t.rise > raised->rise) raised = &t;
        }
        // Compares the extremes over all the list's cells in view, not row by row: rises of 0, 2
        // and 9 give one fault, naming the cells with 9 and 0, while 0 and 2 pass.
        if (raised->rise - level->rise > kLineSlack)
            out.push_back(name + ": the cells of Lis" + std::to_string(l) + " stand on different lines: " +
                          Named(*raised) + " stands " + std::to_string(raised->rise - level->rise) +
                          " pixels above the line of " + Named(*level));
    }
    return out;
}

}  // namespace qxtest
