// The text box's editing side on the CPU device with fake glyphs (宋体 10: RowHeight 12,
// letters 5 wide, Chinese characters 10 wide), the headless window's clipboard and the test
// clock: scripted sessions of typed characters and key presses, each row checked for the text,
// caret, selection, view and clipboard it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/TextCodec.h"
#include "platform/window/Clipboard.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "platform/window/Messages.h"
#include "platform/window/VirtualKeys.h"
#include "toolkit/controls/UI_KeyAdapter.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsTextBox.h"

namespace toolkit {

// Feeds typed codes, key presses, mouse steps and window messages into text boxes and compares
// what they leave behind. The scripted table carries the editing rules: a row's setup prepares the
// box, Play sends the keys, and one shared block of checks reads State, Cells and ClipPieces. The
// struct below writes the box's cells and state directly, so that a row can start with a link, a
// selection or a running drag without playing the input for it. Expected carets and views depend
// on the sizes set by the two Make helpers. The clipboard outlives a box, so tests that compare
// pasted text set it again for each row.
struct TextBoxEditTestAccess {
    // Turns the cells from..from + length - 1 into one link. Each cell carries the spec, but only
    // the first is the head and holds the length; the others keep 0. Cells count from 1, so (2, 2)
    // on "abcd" links b and c. The range must exist already, since nothing checks it here.
    static void MakeLink(UI_clsTextBox& b, int32_t from, int32_t length, std::u16string spec) {
        for (int32_t k = from; k < from + length; ++k) {
            auto& c = b.Cells_[static_cast<size_t>(k)];
            c.IsLink = kTrue;
            c.LinkSpec = spec;
            c.LinkHead = k == from ? kTrue : 0;
            c.LinkLength = k == from ? static_cast<int16_t>(length) : 0;
        }
    }
    // Sets the flag alone: no press position or anchor goes with it.
    static void SetDragging(UI_clsTextBox& b, int16_t v) { b.s_.Dragging = v; }
    // The ends are caret positions between cells, not cell numbers: 1 and 4 on "abcde" select
    // cells 2 to 4. The caret itself does not move.
    static void SetSelection(UI_clsTextBox& b, int32_t start, int32_t end) {
        b.s_.SelStart = start;
        b.s_.SelEnd = end;
    }
};

namespace test {
namespace {

const std::u16string kSongEdit = u"\u5b8b\u4f53";
using Access = TextBoxEditTestAccess;

class TextBoxEditTest : public ControlsFixture {
protected:
    void AddFace(UI_clsTextBox& box, std::u16string key) {
        // A 48 x 12 sheet holds four frames of 12 x 12.
        box.LoadSpriteTexture(key, Texture(SolidBitmap(48, 12, 0xFF20C040u)), 12, 12, 48, 12, 4, 100, 0);
    }
    // A one-line box with a text area 100 wide (20 letters).
    void MakeOneLine(UI_clsTextBox& box, int16_t password = 0) {
        box.Create("", "", "", "", 0, 10, 1, 40, 24, password, "", kSongEdit);
        box.SetLeft(10);
        box.SetTop(20);
        // These setters replace the 40 x 24 given to Create. The box then covers x 10 to 110 and y
        // 20 to 50, which the mouse test relies on.
        box.Setheight(30);
        box.Setwidth(100);
    }
    // A multi-line box with the skin's bar on the right: text area 50 wide (10 letters a row),
    // 42 high (three rows of 12 with their gaps).
    void MakeMultiLine(UI_clsTextBox& box) {
        box.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 64, 42, 0, kSongEdit);
    }
    // Plays a script: "cN" types code N, "kN" presses key N, "kN/M" with modifier mask M.
    static void Play(UI_clsTextBox& box, const std::string& script) {
        // Events are split at blanks. In "k67/3" the code is the text between the first letter and
        // the slash, 67, and the mask is 3, Shift (1) plus Ctrl (2). Codes may be negative, as in
        // "c-20319". An event without a number makes stoi throw, which ends the test.
        std::istringstream in(script);
        std::string ev;
        while (in >> ev) {
            const char kind = ev[0];
            const auto slash = ev.find('/');
            const int code = std::stoi(ev.substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
            const int shift = slash == std::string::npos ? 0 : std::stoi(ev.substr(slash + 1));
            if (kind == 'c') box.KeyPressChange(static_cast<int16_t>(code));
            else box.KeyDownChange(static_cast<int16_t>(code), static_cast<int16_t>(shift));
        }
    }
    // Typing n letters of kFive (no "i" or "l", which are narrower).
    static std::string Letters(int n) {
        std::string s;
        // Starts over after the last letter of kFive, so n may exceed its length.
        for (int i = 0; i < n; ++i) s += "c" + std::to_string(static_cast<int>(kFive[i % kFive.size()])) + " ";
        return s;
    }
    static inline const std::string kFive = "abcdefghjkmnopqrstuvwxyz";
    // The text in before is played first: Repeat("k37", 21, "k39") is one Right followed by 21
    // Lefts.
    static std::string Repeat(const std::string& ev, int n, std::string before = "") {
        for (int i = 0; i < n; ++i) before += " " + ev;
        return before;
    }
    static std::u16string U(const std::string& s) { return platform::text::FromUtf8(s); }
};

// Marks a value the row does not check. It cannot be -1, because that is a real result: no
// selection.
constexpr int32_t kAny = -99;

// One row of the session table. The meaning of several numbers depends on style, so a row copied
// from one style to another needs its caret and view figures worked out again. The last three
// counts default to "not checked".
struct EditCase {
    const char* name;
    int16_t style;  // 1 one-line, 2 multi-line, -1 one-line password box
    std::string start;
    std::function<void(UI_clsTextBox&)> setup;  // links, selection, focus, clipboard
    std::string script;
    std::string text;
    int32_t caret;         // CaretColumn (one-line) or CaretCell (multi-line)
    // Needed because one caret cell can stand for two places. With ten letters a row, cell 10 is
    // both the end of row 0 (column 10) and the start of row 1 (column 0).
    int32_t column;        // multi-line CaretColumn
    int32_t sel0, sel1;    // SelStart, SelEnd
    int32_t first, last;   // one-line FirstVisible/LastVisible; multi-line scroll Value, VisibleRows
    std::string clip;      // the clipboard afterwards (it starts as "clip")
    std::string pieces;    // the joined ClipPieces afterwards
    int32_t links = kAny;  // link cells afterwards
    int32_t faces = kAny;  // face cells afterwards
    int32_t cells = kAny;  // cells afterwards
};

TEST_F(TextBoxEditTest, ScriptedSessions) {
    auto link = [](int32_t from, int32_t n) {
        // Captures by value, since the returned function runs long after this call's parameters
        // are gone.
        return [=](UI_clsTextBox& b) { Access::MakeLink(b, from, n, u"2"); };
    };
    auto select = [](int32_t a, int32_t b) { return [=](UI_clsTextBox& x) { Access::SetSelection(x, a, b); }; };
    auto face = [this](UI_clsTextBox& b) { AddFace(b, u"/1"); };
    auto faceThenTwo = [this](UI_clsTextBox& b) {
        AddFace(b, u"/12");
        AddFace(b, u"/1");
        // The face is set first and the 2 typed after it, which leaves two cells, face and digit,
        // although their text reads "/12". Setting "/12" whole would match the longer key and give
        // a single cell.
        b.Settext(u"/1");
        b.KeyPressChange(u'2');
        Access::SetSelection(b, 0, 2);
    };
    // Five letters more than the one-line view holds. After Settext the view is 1 to 20 with the
    // caret at 20, so one Right moves the caret to 21 and the view to 2 to 21.
    const std::string twenty5 = "abcdefghjkmnopqrstuvwxyza";
    // Fills the three visible rows with ten letters each, so one more character opens a fourth row
    // and scrolls by 1.
    const std::string thirty = "abcdefghijklmnopqrstuvwxyzabcd";
    // Settext leaves the caret at the end of a short text, and each script counts from there. In
    // "abcd" with b and c linked, one Left reaches position 3, just behind the link, where typing
    // keeps it; two Lefts reach position 2, between b and c, where typing dissolves it.
    const EditCase cases[] = {
        // typing
        {"GBK code -20319 types 啊", 1, "", nullptr, "c-20319", "啊", 1, kAny, -1, -1, 1, 1, "clip", ""},
        {"codes 1-27 and 127 change nothing", 1, "ab", nullptr, "c1 c8 c9 c13 c27 c127", "ab", 2, kAny, -1, -1, 1, 2,
         "clip", ""},
        {"a letter replaces cells 2-4", 1, "abcde", select(1, 4), "c120", "axe", 2, kAny, -1, -1, 1, 3, "clip", ""},
        {"typing after a link's last char keeps it", 1, "abcd", link(2, 2), "k37 c120", "a\x1e" "2\x1c" "bc\x1f" "xd", 4, kAny, -1, -1, 1, 5,
         "clip", "", 2},
        {"typing inside a link dissolves it", 1, "abcd", link(2, 2), "k37 k37 c120", "abxcd", 3, kAny, -1, -1, 1, 5,
         "clip", "", 0},
        {"password box shows * and keeps letters, no face", -1, "", face, "c47 c49", "/1", 2, kAny, -1, -1, 1, 2,
         "clip", "", kAny, 0},
        {"a typed face code becomes a face", 1, "a", face, "c47 c49", "a/1", 2, kAny, -1, -1, 1, 2, "clip", "", kAny,
         1},
        // key table
        {"empty box: Ctrl+118 does nothing", 1, "", nullptr, "k118/2", "", 0, kAny, -1, -1, 0, 0, "clip", ""},
        {"empty box: Ctrl+86 pastes", 1, "", nullptr, "k86/2", "clip", 4, kAny, -1, -1, 1, 4, "clip", "clip"},
        {"Left unselects without focus", 1, "abcd",
         [](UI_clsTextBox& b) {
             // Without the focus, Left still drops this selection, but the caret stays at 4 and
             // the typed x is refused.
             Access::SetSelection(b, 1, 3);
             b.setFocus(0);
         },
         "k37 c120", "abcd", 4, kAny, -1, -1, 1, 4, "clip", ""},
        {"Ctrl+Shift+C does nothing", 1, "abcd", select(0, 2), "k67/3", "abcd", 4, kAny, 0, 2, 1, 4, "clip", ""},
        {"Right at LastVisible shifts the view", 1, twenty5, nullptr, "k39", twenty5, 21, kAny, -1, -1, 2, 21, "clip",
         ""},
        {"Left at FirstVisible-1 shifts back", 1, twenty5, nullptr, Repeat("k37", 21, "k39"),
         twenty5, 0, kAny, -1, -1, 1, 20, "clip", ""},
        {"Left at position 0 does nothing", 1, "ab", nullptr, "k37 k37 k37", "ab", 0, kAny, -1, -1, 1, 2, "clip", ""},
        {"typing past the window shifts it", 1, "", nullptr, Letters(21), "abcdefghjkmnopqrstuvw", 21, kAny, -1, -1, 2,
         21, "clip", ""},
        // multi-line: the two forms of a row end
        {"Left to the start of row 1", 2, "abcdefghijkl", nullptr, "k37 k37", "abcdefghijkl", 10, 0, -1, -1, 0, 3,
         "clip", ""},
        {"Left again: end of row 0", 2, "abcdefghijkl", nullptr, "k37 k37 k37", "abcdefghijkl", 10, 10, -1, -1, 0, 3,
         "clip", ""},
        {"Right at a row end: start of next row", 2, "abcdefghijkl", nullptr, "k37 k37 k37 k39", "abcdefghijkl", 10, 0,
         -1, -1, 0, 3, "clip", ""},
        {"Right again passes its first char", 2, "abcdefghijkl", nullptr, "k37 k37 k37 k39 k39", "abcdefghijkl", 11,
         1, -1, -1, 0, 3, "clip", ""},
        {"typing at the end of a full last row scrolls", 2, thirty, nullptr, "c120", thirty + "x", 31, 1, -1, -1, 1,
         3, "clip", ""},
        {"multi-line ignores bPassword; a face code", 2, "a", face, "c47 c49", "a/1", 2, 2, -1, -1, 0, 3, "clip", "",
         kAny, 1},
        // deletion
        {"Backspace at 0", 1, "ab", nullptr, "k37 k37 k8", "ab", 0, kAny, -1, -1, 1, 2, "clip", ""},
        {"Delete at the end", 1, "ab", nullptr, "k46", "ab", 2, kAny, -1, -1, 1, 2, "clip", ""},
        {"Backspace while dragging", 1, "ab", [](UI_clsTextBox& b) { Access::SetDragging(b, kTrue); }, "k8", "ab", 2,
         kAny, -1, -1, 1, 2, "clip", ""},
        {"Delete while dragging", 2, "ab",
         [](UI_clsTextBox& b) {
             // The drag blocks Delete but not Left: the caret goes from 2 to 1 and the text stays.
             Access::SetDragging(b, kTrue);
         },
         "k37 k46", "ab", 1, 1, -1, -1, 0, 3, "clip", ""},
        {"Backspace on a link char dissolves the link", 1, "abcd", link(2, 2), "k37 k8", "abd", 2, kAny, -1, -1, 1, 3,
         "clip", "", 0},
        {"Delete in a multi-line box", 2, "abcdefghijkl", nullptr, "k37 k37 k37 k46", "abcdefghijl", 10, 10, -1, -1,
         0, 3, "clip", ""},
        {"Backspace at a row start joins rows", 2, "abcdefghijkl", nullptr, "k37 k37 k8", "abcdefghikl", 9, 9, -1, -1,
         0, 3, "clip", ""},
        {"a selection deleted", 2, "abcdefghijkl", select(2, 11), "k8", "abl", 2, 2, -1, -1, 0, 3, "clip", ""},
        // clipboard
        {"Ctrl+C with nothing selected", 1, "abcd", nullptr, "k67/2", "abcd", 4, kAny, -1, -1, 1, 4, "clip", ""},
        {"Ctrl+C then paste over the end", 1, "abcd", select(1, 3), "k67/2 k39 k86/2", "abcdbc", 6, kAny, -1, -1, 1, 6,
         "bc", "bc"},
        {"an empty clipboard repastes the pieces", 1, "abcd",
         [](UI_clsTextBox& b) {
             Access::SetSelection(b, 1, 3);
             // The copy has to come before the clipboard is emptied, so that "bc" survives only in
             // the box's own pieces. Left then drops the selection and moves the caret to 3, and
             // the paste gives abc + bc + d.
             b.CopySelection();
             platform::window::EmptyClipboard();
         },
         "k37 k86/2", "abcbcd", 5, kAny, -1, -1, 1, 6, "", "bc"},
        {"paste drops line breaks", 1, "a", [](UI_clsTextBox&) { platform::window::SetClipboardText(u"x\r\ny"); },
         "k86/2", "axy", 3, kAny, -1, -1, 1, 3, "x\r\ny", "xy"},
        {"paste over a selection", 1, "abcd", select(1, 3), "k86/2", "aclipd", 5, kAny, -1, -1, 1, 6, "clip", "clip"},
        {"cut", 2, "abcdef", select(1, 3), "k88/2", "adef", 1, 1, -1, -1, 0, 3, "bc", "bc"},
        {"password box ignores C, X and V", -1, "abcd", select(1, 3), "k67/2 k88/2 k86/2", "abcd", 4, kAny, 1, 3, 1, 4,
         "clip", ""},
        {"a cut joins / and a face key", 1, "/ab1", [this](UI_clsTextBox& b) {
             AddFace(b, u"/1");
             // Selects a and b. Cutting them brings "/" and "1" together, and the box reads the
             // pair as the face: one cell, caret 1.
             Access::SetSelection(b, 1, 3);
         },
         "k88/2", "/1", 1, kAny, -1, -1, 1, 1, "ab", "ab", kAny, 1},
        {"long paste: the view follows the caret", 1, "ab",
         [](UI_clsTextBox&) { platform::window::SetClipboardText(u"0123456789012345678901234"); }, "k86/2",
         "ab0123456789012345678901234", 27, kAny, -1, -1, 8, 27, "0123456789012345678901234",
         "0123456789012345678901234"},
        // A face "/1" followed by "2" reads "/12", itself a face: a multi-line box pasting its own
        // copy takes the pieces back cell for cell, a one-line box splits the text again.
        {"same-box round trip, multi-line: cell for cell", 2, "", faceThenTwo, "k67/2 k39 k39 k86/2", "/12/12", 4,
         kAny, -1, -1, 0, 3, "/12", "/12", 0, 2, 4},
        {"same-box round trip, one-line: split again", 1, "", faceThenTwo, "k67/2 k39 k39 k86/2", "/12/12", 3, kAny,
         -1, -1, 1, 3, "/12", "/12", 0, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier rows copy, cut or empty the clipboard, so each row starts from the same content.
        platform::window::SetClipboardText(u"clip");
        UI_clsTextBox box;
        if (c.style == 2) MakeMultiLine(box);
        else MakeOneLine(box, c.style == -1 ? kTrue : 0);
        box.Settext(U(c.start));
        box.setFocus(kTrue);
        // Runs after Settext and setFocus, because setups address existing cells by number and one
        // of them takes the focus away again.
        if (c.setup) c.setup(box);
        Play(box, c.script);
        const auto& s = box.State();
        EXPECT_EQ(box.text(), U(c.text));
        if (c.style == 2) {
            EXPECT_EQ(s.CaretCell, c.caret);
            if (c.column != kAny) {
                EXPECT_EQ(s.CaretColumn, c.column);
            }
            EXPECT_EQ(box.ScrollBar().Value(), c.first);
            EXPECT_EQ(s.VisibleRows, c.last);
        } else {
            EXPECT_EQ(s.CaretColumn, c.caret);
            EXPECT_EQ(s.FirstVisible, c.first);
            EXPECT_EQ(s.LastVisible, c.last);
        }
        EXPECT_EQ(s.SelStart, c.sel0);
        EXPECT_EQ(s.SelEnd, c.sel1);
        EXPECT_EQ(platform::window::GetClipboardText(), U(c.clip));
        // The box's own copy is compared apart from the clipboard, since the two may differ: after
        // pasting "x\r\ny" the clipboard keeps the line break while the pieces join to "xy".
        std::u16string joined;
        for (const auto& p : box.ClipPieces()) joined += p;
        EXPECT_EQ(joined, U(c.pieces));
        int links = 0, faces = 0;
        // Cell 0 is not a character, so counting starts at 1 and the cell total below is the size
        // less one.
        for (size_t k = 1; k < box.Cells().size(); ++k) {
            links += box.Cells()[k].IsLink != 0;
            faces += box.Cells()[k].Kind == 1;
        }
        if (c.links != kAny) {
            EXPECT_EQ(links, c.links);
        }
        if (c.faces != kAny) {
            EXPECT_EQ(faces, c.faces);
        }
        if (c.cells != kAny) {
            EXPECT_EQ(static_cast<int32_t>(box.Cells().size()) - 1, c.cells);
        }
    }
}

// ---- whole text, insertion at the caret, own-speech history ----------------------------------

TEST_F(TextBoxEditTest, WholeTextRoundTrips) {
    // 30 opens a link, 28 parts its spec from the shown text, and 31 closes it. In a plain
    // literal, a hex escape would swallow a digit that follows: \x1e2 is one escape, not two
    // characters.
    const std::u16string open(1, 30), sep(1, 28), close(1, 31);
    struct Case {
        const char* name;
        int16_t style;
        std::u16string text;
        size_t cells;
        int links, faces;
    };
    // A valid link stores cells for its shown characters alone: x plus "go" makes 3, and the marks
    // and spec come back when the text is read. Without the separator or the close nothing is a
    // link, so the marks become ordinary cells: x, open, 2, separator, g, o makes 6.
    const Case cases[] = {
        {"letters and a face", 1, u"ab/1", 3, 0, 1},
        {"a type-2 link", 1, u"x" + open + u"2" + sep + u"go" + close, 3, 2, 0},
        {"without the separator: plain", 1, u"x" + open + u"2go" + close, 6, 0, 0},
        {"a link and a face, multi-line", 2, u"/1" + open + u"2" + sep + u"go" + close + u"z", 4, 2, 1},
        {"a link without its close: plain", 2, u"x" + open + u"2" + sep + u"go", 6, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsTextBox box;
        if (c.style == 2) MakeMultiLine(box);
        else MakeOneLine(box);
        // The face has to be known before Settext, which splits the text into cells.
        AddFace(box, u"/1");
        box.Settext(c.text);
        EXPECT_EQ(box.text(), c.text);
        ASSERT_EQ(box.Cells().size(), c.cells + 1);
        int links = 0, faces = 0;
        for (size_t k = 1; k < box.Cells().size(); ++k) {
            links += box.Cells()[k].IsLink != 0;
            faces += box.Cells()[k].Kind == 1;
        }
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(faces, c.faces);
    }
}

TEST_F(TextBoxEditTest, PasswordTextReadsBackAndMessageListText) {
    UI_clsTextBox pwd;
    MakeOneLine(pwd, kTrue);
    AddFace(pwd, u"/1");
    pwd.Settext(u"a/1");
    EXPECT_EQ(pwd.text(), u"a/1");  // the characters are kept, drawn as "*"
    // Three characters and the unused cell 0: in a password box "/1" stays two cells even though
    // that face is loaded.
    EXPECT_EQ(pwd.Cells().size(), 4u);

    UI_clsTextBox list;
    list.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 3, 200, 100, 0, kSongEdit);
    list.Settext(u"hello");
    // In style 3 the text becomes a message line, counted from 1 like the cells, and the editable
    // text read back below stays empty.
    ASSERT_EQ(list.MessageLines().size(), 2u);
    EXPECT_EQ(list.MessageLines()[1].Type, 100);
    EXPECT_EQ(list.MessageLines()[1].Color, 0x190000FFu);
    EXPECT_EQ(list.text(), u"");
}

TEST_F(TextBoxEditTest, AppendTextInsertPictureAndFaceCount) {
    UI_clsTextBox box;
    MakeOneLine(box);
    box.Settext(u"ab");
    // Passed in as the wish for a link and changed by the call to say whether one was made, so it
    // has to be a variable.
    int16_t asLink = kTrue;
    box.AppendText(u"x\r\nyz", asLink, u"2");
    EXPECT_EQ(asLink, kTrue);
    const std::u16string link = std::u16string(1, 30) + u"2" + std::u16string(1, 28) + u"xyz" + std::u16string(1, 31);
    EXPECT_EQ(box.text(), u"ab" + link);
    // The link begins behind a and b, at cell 3. Its length is 3 because the line break was
    // dropped, leaving x, y and z.
    EXPECT_EQ(box.Cells()[3].LinkHead, kTrue);
    EXPECT_EQ(box.Cells()[3].LinkLength, 3);
    int16_t refused = kTrue;
    box.AppendText(u"啊", refused, u"x");  // a spec whose type is not a number
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(box.text(), u"ab" + link + u"啊");
    EXPECT_EQ(box.Cells().back().IsLink, 0);

    UI_clsTextBox multi;
    MakeMultiLine(multi);
    AddFace(multi, u"/1");
    multi.Settext(u"abc");
    multi.setFocus(kTrue);
    // Puts the caret between b and c, so the face must land there and not at the end.
    multi.KeyDownChange(37, 0);
    // The key is matched at the start of the argument and the rest, "xyz", is ignored. The face
    // takes one cell, so the caret goes from 2 to 3.
    multi.InsertPicture(u"/1xyz");
    EXPECT_EQ(multi.text(), u"ab/1c");
    EXPECT_EQ(multi.State().CaretCell, 3);
    // A key with no loaded face leaves the text alone.
    multi.InsertPicture(u"/9");
    box.InsertPicture(u"/1");
    EXPECT_EQ(multi.text(), u"ab/1c");
    EXPECT_EQ(multi.GetTextFaceNum(u"/1/1a"), 2);
    EXPECT_EQ(multi.GetTextFaceNum(u"/9"), 0);
}

TEST_F(TextBoxEditTest, SpeechHistory) {
    auto make = [this](UI_clsTextBox& box) {
        MakeOneLine(box);
        // Added oldest first. Going up starts at the newest and wraps from the oldest back to it:
        // C, B, A, C.
        for (auto t : {u"A", u"B", u"C"}) box.AddSelfSpeak(t);
    };
    struct Case {
        const char* name;
        std::string steps;  // u up, d down
        std::u16string results;
    };
    // The first step down after the adds also answers the newest, C, and the next wraps to A. Both
    // directions share one position: after C and B going up, one down returns to C, and up gives B
    // again.
    const Case cases[] = {
        {"ups", "uuuu", u"CBAC"},
        {"downs after the adds", "dddd", u"CABC"},
        {"up, up, down, up", "uudu", u"CBCB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsTextBox box;
        make(box);
        std::u16string got;
        for (char st : c.steps) got += st == 'u' ? box.CrossUpText() : box.CrossDownText();
        EXPECT_EQ(got, c.results);
    }
    UI_clsTextBox box;
    MakeOneLine(box);
    // An empty history answers an empty text in place of wrapping.
    EXPECT_EQ(box.CrossUpText(), u"");
    // One more than the history holds: ten entries stay, and the ten steps up below read each of
    // them once.
    for (int i = 0; i < 11; ++i) box.AddSelfSpeak(std::u16string(1, static_cast<char16_t>(u'a' + i)));
    std::u16string seen;
    for (int i = 0; i < 10; ++i) seen += box.CrossUpText();
    EXPECT_EQ(seen, u"kjihgfedcb");  // "a" was dropped
}

// ---- mouse ---------------------------------------------------------------------------------------

TEST_F(TextBoxEditTest, MousePressAndDrag) {
    // With this flag off the message list answers no link click, as MessageListLinkClick shows, so
    // it is switched on before any pointer input.
    init.SetUIRenderFlag(kTrue);
    // The one-line box's text area starts at x 10; "abcd" cells span 10-15, 15-20, 20-25, 25-30.
    struct Step {
        int32_t x, y;
        // -1 means true. A press or a held button is {0, -1}, and the release that ends it is {-1,
        // 0}.
        int16_t click, down;
    };
    struct Case {
        const char* name;
        std::string start;
        std::vector<Step> steps;
        int32_t caret, sel0, sel1, first, last;  // a press alone leaves an empty selection at the caret
        int16_t focus;
    };
    const std::string long25 = "abcdefghjkmnopqrstuvwxyza";
    // In the cell from 15 to 20, x 17 leaves the caret before it, at 1, and x 18 puts it behind,
    // at 2. A drag keeps its anchor in SelStart, so dragging out to the left gives 1 and 0, with
    // the end below the start. Dragged out to the right, the caret jumps to 25 and the view to 6
    // to 25. A press that began outside never becomes a selection.
    const Case cases[] = {
        {"press at TextLeft", "abcd", {{10, 30, 0, -1}}, 0, 0, 0, 1, 4, kTrue},
        {"press 3 px before a cell's right edge: before it", "abcd", {{17, 30, 0, -1}}, 1, 1, 1, 1, 4, kTrue},
        {"press 2 px before it: after it", "abcd", {{18, 30, 0, -1}}, 2, 2, 2, 1, 4, kTrue},
        {"press right of the last cell", "abcd", {{60, 30, 0, -1}}, 4, 4, 4, 1, 4, kTrue},
        {"drag selection, then release", "abcd", {{13, 30, 0, -1}, {28, 30, 0, -1}, {28, 30, -1, 0}}, 4, 1, 4, 1, 4,
         kTrue},
        {"press outside, drag in: nothing", "abcd", {{0, 0, 0, -1}, {13, 30, 0, -1}}, 4, -1, -1, 1, 4, 0},
        {"drag out left", long25, {{13, 30, 0, -1}, {0, 30, 0, -1}}, 0, 1, 0, 1, 20, kTrue},
        {"drag out right", long25, {{13, 30, 0, -1}, {200, 30, 0, -1}}, 25, 1, 25, 6, 25, kTrue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UI_clsTextBox box;
        MakeOneLine(box);
        box.Settext(U(c.start));
        // The steps run on one box in order, because a drag depends on the press before it. An
        // edit box has no link click to report, hence the empty answer.
        for (auto st : c.steps) EXPECT_EQ(box.MouseIn(st.x, st.y, st.click, st.down), u"");
        const auto& s = box.State();
        EXPECT_EQ(s.CaretColumn, c.caret);
        EXPECT_EQ(s.SelStart, c.sel0);
        EXPECT_EQ(s.SelEnd, c.sel1);
        EXPECT_EQ(s.FirstVisible, c.first);
        EXPECT_EQ(s.LastVisible, c.last);
        EXPECT_EQ(box.GetFocus(), c.focus);
    }

    // Multi-line: rows 12 high from y 0, ten letters a row.
    UI_clsTextBox multi;
    MakeMultiLine(multi);
    multi.Settext(U(long25));
    int16_t no = 0, down = kTrue;
    // The 25 letters lie in rows of 10, 10 and 5, so the caret cell is 2 * 10 + 1 = 21.
    multi.MouseIn(7, 30, no, down);  // b = 30: the third row (row 2), before its second cell
    EXPECT_EQ(multi.State().CaretCell, 21);
    EXPECT_EQ(multi.State().CaretColumn, 1);
    EXPECT_EQ(multi.State().SelStart, 21);
    int16_t up = 0;
    // Releases the button, so that the next call is a fresh press with its own anchor and not more
    // of this drag.
    multi.MouseIn(7, 30, no, up);
    multi.MouseIn(7, 40, no, down);  // below the rows: the end of the text
    EXPECT_EQ(multi.State().CaretCell, 25);
    EXPECT_EQ(multi.State().CaretColumn, 5);
    multi.MouseIn(7, 40, no, up);
    // x 12 falls at column 2, which becomes the anchor for the two drag steps that follow.
    multi.MouseIn(12, 5, no, down);   // anchor in row 0
    // Above the box the row stays 0 and x still picks the column, so the caret is back on its
    // anchor and the selection is empty.
    multi.MouseIn(12, -20, no, down); // dragged above the box: row 0 at x
    EXPECT_EQ(multi.State().SelStart, 2);
    EXPECT_EQ(multi.State().SelEnd, 2);
    multi.MouseIn(200, -20, no, down);  // right of the box and above: end of row 0
    EXPECT_EQ(multi.State().CaretCell, 10);
    EXPECT_EQ(multi.State().SelEnd, 10);
    // Ends the drag before the outside press; with a drag running that press would be a different
    // case.
    multi.MouseIn(0, 0, no, up);
    multi.MouseIn(200, 200, no, down);  // a press outside takes the focus
    EXPECT_EQ(multi.GetFocus(), 0);
    EXPECT_EQ(multi.State().SelStart, -1);  // and, no drag running, the selection
}

TEST_F(TextBoxEditTest, MessageListLinkClick) {
    init.SetUIRenderFlag(kTrue);
    UI_clsTextBox list;
    list.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 3, 200, 100, 0, kSongEdit);
    // The link without its opening and closing marks: spec, separator and shown text. A click
    // answers exactly this string, not just the visible "go".
    const std::u16string content = u"2" + std::u16string(1, 28) + u"go";
    list.AddText(u"see " + std::u16string(1, 30) + content + std::u16string(1, 31), 0xFFFFFFFFu, 1, 0, 0xFF00FF00u,
                 0, kTrue);
    // The line is split into runs, and the one carrying a link is looked up by content, so the
    // test does not depend on its index or on the font's widths.
    const UI_MessageRun* link = nullptr;
    for (const auto& r : list.MessageRuns())
        if (!r.Link.empty()) link = &r;
    ASSERT_NE(link, nullptr);
    // One pixel in from the run's corner, to stay off its edge.
    const int32_t x = link->X + 1, y = link->Y + 1;
    int16_t click = kTrue, down = 0, none = 0;
    EXPECT_EQ(list.MouseIn(x, y, click, down), content);
    // Hovering without a click reports nothing.
    EXPECT_EQ(list.MouseIn(x, y, none, down), u"");
    EXPECT_EQ(list.IsMouseDownLink(x, y, kTrue), kTrue);
    EXPECT_EQ(list.IsMouseDownLink(x, y, 0), 0);
    // The same click that answered above now gives an empty text, which shows that the flag
    // decides.
    init.SetUIRenderFlag(kFalse);
    EXPECT_EQ(list.MouseIn(x, y, click, down), u"");
}

// ---- the key adapter -------------------------------------------------------------------------

TEST(KeyAdapter, TypedUnitsAsGbkCodes) {
    struct Case {
        char16_t unit;
        int16_t code;
    };
    // A two-byte GBK character becomes its byte pair read as a signed 16-bit number: 0xB0A1 is
    // 45217, less 65536 gives -20319. ASCII keeps its value, and 0 means there is nothing to type.
    const Case cases[] = {
        {u'a', 97},         {0x7F, 127},           {u'啊', -20319},  // B0A1
        {u'中', -10544},    {u'\u00e9', -22362},  // é: A8A6
        {0x0E01, 0},        // Thai: not in GBK, dropped
        {0xD83D, 0},        // half of a surrogate pair
        {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyPressCode(c.unit), c.code) << std::hex << static_cast<int>(c.unit);
    EXPECT_EQ(KeyShiftMask(true, false, false), 1);
    // The three flags are worth 1, 2 and 4 and are added up: the second and third give 6, all of
    // them 7.
    EXPECT_EQ(KeyShiftMask(false, true, true), 6);
    EXPECT_EQ(KeyShiftMask(true, true, true), 7);
}

TEST_F(TextBoxEditTest, KeyAdapterFollowsModifiersInMessageOrder) {
    namespace w = platform::window;
    using Msg = std::pair<w::UINT, w::WPARAM>;
    // No real key is held down here: the adapter has to learn about Ctrl from the messages it is
    // given, in their order.
    const Msg ctrlDown{w::WM_KEYDOWN, w::VK_CONTROL}, ctrlUp{w::WM_KEYUP, w::VK_CONTROL};
    const Msg vDown{w::WM_KEYDOWN, 'V'}, vUp{w::WM_KEYUP, 'V'};
    struct Case {
        const char* name;
        std::vector<Msg> messages;
        std::u16string text;
    };
    // One key press can bring two messages, and just one may act. Ctrl+V pastes on the key
    // message, and the character 22 behind it types nothing. Backspace deletes on WM_KEYDOWN, and
    // the character 8 is ignored, so "abcd" loses one letter, not two.
    const Case cases[] = {
        {"a GBK character", {{w::WM_CHAR, 0x554A}}, u"abcd啊"},
        {"a character GBK lacks is dropped", {{w::WM_CHAR, 0x0E01}}, u"abcd"},
        {"Ctrl+V in one burst pastes", {ctrlDown, vDown, {w::WM_CHAR, 22}, vUp, ctrlUp}, u"abcdclip"},
        {"after Ctrl's release V types v", {ctrlDown, ctrlUp, vDown, {w::WM_CHAR, 'v'}, vUp}, u"abcdv"},
        {"losing the focus lets Ctrl go", {ctrlDown, {w::WM_KILLFOCUS, 0}, vDown, {w::WM_CHAR, 'v'}}, u"abcdv"},
        {"Alt+V (a system key) is no paste", {{w::WM_SYSKEYDOWN, w::VK_MENU}, {w::WM_SYSKEYDOWN, 'V'}}, u"abcd"},
        {"Backspace", {{w::WM_KEYDOWN, w::VK_BACK}, {w::WM_CHAR, 8}, {w::WM_KEYUP, w::VK_BACK}}, u"abc"},
        {"a key release alone", {{w::WM_KEYUP, w::VK_BACK}}, u"abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::window::SetClipboardText(u"clip");
        UI_clsTextBox box;
        MakeOneLine(box);
        box.Settext(u"abcd");
        box.setFocus(kTrue);
        // A new adapter for each row, so that a Ctrl never released in one row, as in the lost
        // focus case, cannot reach the next.
        UI_KeyAdapter keys;
        for (const auto& [msg, wParam] : c.messages) keys.Route(box, msg, wParam);
        EXPECT_EQ(box.text(), c.text);
    }
}

}  // namespace
}  // namespace test
}  // namespace toolkit
