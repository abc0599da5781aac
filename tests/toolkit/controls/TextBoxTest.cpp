// The text box on the CPU device with fake glyphs (宋体 10: RowHeight 12, letters 5 wide,
// Chinese characters 10 wide) and the test clock: creation geometry, input-box layout with
// face codes, chat links, faces and their keyword file, the message list, drawing and the caret,
// and the input-method object.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ime/InputMethods.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Ime.h"
#include "tests/platform/system/TempDir.h"
#include "tests/toolkit/controls/ControlsFixture.h"
#include "toolkit/controls/UI_ControlDraw.h"
#include "toolkit/controls/UI_clsIME.h"
#include "toolkit/controls/UI_clsScrollBar.h"
#include "toolkit/controls/UI_clsSpeak.h"
#include "toolkit/controls/UI_clsTextBox.h"

namespace toolkit {

struct TextBoxTestAccess {
    static bool Parse(const UI_clsTextBox& b, std::u16string_view spec, uint32_t& colour, bool& underline,
                      uint32_t link) {
        return b.ParseChatLink(spec, colour, underline, link);
    }
    static uint32_t Quality(int32_t q) { return UI_clsTextBox::GetQualityColor(q); }
    static void BreakLinkAt(UI_clsTextBox& b, int32_t p, int16_t mode) { b.BreakLinkAt(p, mode); }
    static void MakeLink(UI_clsTextBox& b, int32_t from, int32_t length, std::u16string spec) {
        for (int32_t k = from; k < from + length; ++k) {
            auto& c = b.Cells_[static_cast<size_t>(k)];
            c.IsLink = kTrue;
            c.LinkSpec = spec;
            c.LinkHead = k == from ? kTrue : 0;
            c.LinkLength = k == from ? static_cast<int16_t>(length) : 0;
        }
    }
};

namespace test {
namespace {

const std::u16string kSong = u"\u5b8b\u4f53";
constexpr char16_t kOpen = 30, kClose = 31, kSep = 28;

class TextBoxTest : public ControlsFixture {
protected:
    TextureRef FaceSheet(int w, int h, uint32_t argb = 0xFF20C040u) { return Texture(SolidBitmap(w, h, argb)); }
    void AddFace(UI_clsTextBox& box, std::u16string key, int w, int h, int16_t speed = 100) {
        box.LoadSpriteTexture(key, FaceSheet(w * 4, h), static_cast<int16_t>(w), static_cast<int16_t>(h),
                              static_cast<int16_t>(w * 4), static_cast<int16_t>(h), 4, speed, 0);
    }
    // A message list 200 x 100 at (10, 20) with the skin's bar on the right, frame 2.
    void MakeList(UI_clsTextBox& box, int16_t height = 100) {
        box.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 3, 200, height, 0, kSong);
        box.SetLeft(10);
        box.SetTop(20);
    }
    void MakeOneLine(UI_clsTextBox& box, float w = 100, float h = 30) {
        box.Create("", "", "", "", 0, 10, 1, 40, 24, 0, "", kSong);
        box.SetLeft(10);
        box.SetTop(20);
        box.Setheight(h);
        box.Setwidth(w);
    }
    void Draw(UI_clsTextBox& box) {
        init.BeginRender();
        box.Render();
        init.EndRender();
    }
    static std::u16string Link(std::u16string spec, std::u16string shown) {
        return std::u16string(1, kOpen) + spec + std::u16string(1, kSep) + shown + std::u16string(1, kClose);
    }
};

// ---- creation and properties ---------------------------------------------------------------------

TEST_F(TextBoxTest, CreationGeometry) {
    struct Case {
        const char* name;
        int16_t ScrPos, itype;
        bool skin;
        float textLeft, textTop, textWidth, textHeight;
        int16_t barStyle, widthFrame;
        int32_t barLeft;
    };
    // Skin bar pieces are 12 wide: ScrollColumn 14. A skin box keeps WidthFrame 0.
    const Case cases[] = {
        {"skin, bar left", 1, 3, true, 14, 0, 186, 100, 1, 0, 0},
        {"skin, bar right", 2, 2, true, 0, 0, 186, 100, 2, 0, 188},
        {"skin, one-line never gets a bar", 2, 1, true, 0, 0, 200, 100, 3, 0, -1},
        {"bitmaps, bar left, frame 2", 1, 3, false, 14, 2, 184, 96, 1, 2, 0},
        {"bitmaps, bar right, frame 2", 2, 3, false, 2, 2, 184, 96, 2, 2, 188},
        {"bitmaps, ScrPos 0: bar at 0, area unset", 0, 3, false, 0, 0, 0, 0, 0, 2, 0},
    };
    for (const auto& c : cases) {
        UI_clsTextBox box;
        if (c.skin) {
            box.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", c.ScrPos, 10, c.itype, 200, 100, 0, kSong);
        } else {
            FIBITMAP* pieces[4] = {SolidBitmap(12, 12, 0xFF0000FF), SolidBitmap(12, 12, 0xFF0000FF),
                                   SolidBitmap(12, 20, 0xFF00FF00), SolidBitmap(12, 12, 0xFF808080)};
            box.CreateEx(pieces[0], pieces[1], pieces[2], pieces[3], c.ScrPos, 10, c.itype, 200, 100, 0, kSong);
            for (FIBITMAP* p : pieces) FreeImage_Unload(p);  // the bitmaps stay the caller's
        }
        const auto& s = box.State();
        EXPECT_FLOAT_EQ(s.TextLeft, c.textLeft) << c.name;
        EXPECT_FLOAT_EQ(s.TextTop, c.textTop) << c.name;
        EXPECT_FLOAT_EQ(s.TextWidth, c.textWidth) << c.name;
        EXPECT_FLOAT_EQ(s.TextHeight, c.textHeight) << c.name;
        EXPECT_EQ(s.ScrollBarStyle, c.barStyle) << c.name;
        EXPECT_EQ(s.WidthFrame, c.widthFrame) << c.name;
        EXPECT_EQ(s.RowHeight, 12) << c.name;
        EXPECT_EQ(s.Enabled, c.itype == 3 ? kFalse : kTrue) << c.name;
        if (c.barLeft >= 0) {
            EXPECT_EQ(box.ScrollBar().Left(), c.barLeft) << c.name;
        }
    }
}

TEST_F(TextBoxTest, BuilderOneLineBoxAndPlainProperties) {
    UI_clsTextBox box;
    MakeOneLine(box);
    const auto& s = box.State();
    EXPECT_FLOAT_EQ(s.TextLeft, 10);
    EXPECT_FLOAT_EQ(s.TextTop, 20);
    EXPECT_FLOAT_EQ(s.TextWidth, 100);
    EXPECT_FLOAT_EQ(s.TextHeight, 30);
    EXPECT_EQ(box.Cells()[0].X, 10);
    EXPECT_EQ(box.Cells()[0].Y, 29);  // centred: 20 + (30 - 12) / 2
    EXPECT_EQ(s.ScrollBarStyle, 3);

    // The same Left again changes nothing, not even the background quad.
    const float bgX = s.BackgroundQuad[0].x;
    box.SetLeft(10);
    EXPECT_FLOAT_EQ(s.BackgroundQuad[0].x, bgX);
    box.SetLeft(30);
    EXPECT_FLOAT_EQ(s.BackgroundQuad[0].x, 30);

    struct Trans { int16_t let, alpha; uint32_t colour; } trans[] = {{256, 0, 0x00FFFFFFu}, {-1, -1, 0xFFFFFFFFu}, {300, 44, 0x2CFFFFFFu}};
    for (auto t : trans) {
        box.SetTransparency(t.let);
        EXPECT_EQ(s.Alpha, t.alpha) << t.let;
        EXPECT_EQ(s.FrameColor, t.colour) << t.let;
        EXPECT_EQ(s.BackgroundQuad[0].diffuse, t.colour) << t.let;
    }

    box.SetSelLength(3);  // no selection: SelEnd = -1 + 3
    EXPECT_EQ(s.SelEnd, 2);
    EXPECT_EQ(box.SelLength(), 3);

    box.SetRowHeight(-2);  // refused: no division by zero
    EXPECT_EQ(box.RowHeight(), 12);
    box.SetRowHeight(13);
    EXPECT_EQ(s.VisibleRows, 2);  // 30 \ 15

    UI_clsTextBox list;
    MakeList(list);
    clock->Set(5000);
    list.setFocus(kTrue);
    EXPECT_EQ(list.GetFocus(), kFalse);
    EXPECT_EQ(list.State().BlinkStart, 4500u);
    box.setFocus(kTrue);
    EXPECT_EQ(box.GetFocus(), kTrue);
    box.SetEnabled(kFalse);
    EXPECT_EQ(box.GetFocus(), kFalse);
}

TEST_F(TextBoxTest, DeleteKeepsLinesAndProperties) {
    UI_clsTextBox list;
    MakeList(list);
    AddFace(list, u"/a", 12, 12);
    list.AddText(u"hello", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    list.Delete();
    EXPECT_EQ(list.MessageRuns().size(), 1u);
    EXPECT_EQ(list.FaceList().size(), 1u);
    EXPECT_EQ(list.MessageLines().size(), 2u);
    EXPECT_EQ(list.MaxLine(), 100);
}

// ---- input-box layout ----------------------------------------------------------------------------

TEST_F(TextBoxTest, FaceCodesInInputBoxes) {
    struct Case {
        const char* name;
        bool longFirst;
        int16_t style;
        std::vector<std::u16string> cells;
    };
    const Case cases[] = {
        {"one-line, /1 before /12", false, 1, {u"a", u"/1", u"2", u"b"}},
        {"one-line, /12 before /1", true, 1, {u"a", u"/12", u"b"}},
        {"multi-line, /1 before /12", false, 2, {u"a", u"/1", u"2", u"b"}},
        {"multi-line, /12 before /1", true, 2, {u"a", u"/12", u"b"}},
    };
    for (const auto& c : cases) {
        UI_clsTextBox box;
        if (c.style == 1) {
            MakeOneLine(box);
        } else {
            box.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 120, 60, 0, kSong);
        }
        if (c.longFirst) {
            AddFace(box, u"/12", 20, 20);
            AddFace(box, u"/1", 16, 16);
        } else {
            AddFace(box, u"/1", 16, 16);
            AddFace(box, u"/12", 20, 20);
        }
        box.Settext(u"a/12b");
        std::vector<std::u16string> got;
        for (size_t i = 1; i < box.Cells().size(); ++i) got.push_back(box.Cells()[i].Text);
        EXPECT_EQ(got, c.cells) << c.name;
        EXPECT_EQ(box.Cells()[2].Kind, 1) << c.name;
        EXPECT_EQ(box.text(), u"a" + c.cells[1] + (c.cells.size() == 4 ? u"2b" : u"b")) << c.name;
        // Cells follow each other without gaps.
        for (size_t i = 2; i < box.Cells().size(); ++i) {
            if (box.Cells()[i].Row == box.Cells()[i - 1].Row) {
                EXPECT_EQ(box.Cells()[i].X, box.Cells()[i - 1].X + box.Cells()[i - 1].Width) << c.name;
            }
        }
    }
}

TEST_F(TextBoxTest, OneLineWindowFacesAndEdges) {
    UI_clsTextBox box;
    MakeOneLine(box, 30, 14);
    AddFace(box, u"/big", 20, 28);  // taller than the text area: shrunk
    box.Settext(u"/big");
    ASSERT_EQ(box.Cells().size(), 2u);
    const auto& face = box.Cells()[1];
    EXPECT_EQ(face.Y, 20);
    EXPECT_FLOAT_EQ(face.Scale, (14.0f - 1) / 28);
    EXPECT_EQ(box.State().CaretColumn, 1);

    // Text wider than the box: the window ends at the last cell that fits and the caret goes there.
    box.Settext(u"abcdefghij");  // letters 5 wide, 30 px: six cells fit
    EXPECT_EQ(box.State().FirstVisible, 1);
    EXPECT_EQ(box.State().LastVisible, 6);
    // Text that fits ends the window at its last cell, never past the cells.
    box.Settext(u"ab");
    EXPECT_EQ(box.State().LastVisible, 2);
    box.Settext(u"");
    EXPECT_EQ(box.State().FirstVisible, 0);
    EXPECT_LE(box.State().LastVisible, 0);

    // An empty key never matches.
    UI_clsTextBox plain;
    MakeOneLine(plain);
    AddFace(plain, u"", 10, 10);
    plain.Settext(u"a/b");
    EXPECT_EQ(plain.Cells().size(), 4u);
}

TEST_F(TextBoxTest, MultiLineRowsAndFittingRows) {
    UI_clsTextBox box;
    box.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 34, 50, 0, kSong);
    box.Settext(std::u16string(24, u'a'));  // 4 letters a row, 6 rows
    const auto& cells = box.Cells();
    EXPECT_EQ(cells[4].Row, 0);
    EXPECT_EQ(cells[5].Row, 1);
    EXPECT_EQ(cells[24].Row, 5);
    EXPECT_EQ(box.State().VisibleRows, 3);  // 3 x 12 and two gaps within 50; a fourth ends at 54
    EXPECT_EQ(cells[5].Y, 14);              // rows 2 px apart
    EXPECT_EQ(box.ScrollBar().Max(), 3);    // last row 5 - 3 + 1
    EXPECT_EQ(box.State().CaretColumn, 4);

    // A cell wider than the text area takes a row of its own after an empty row.
    UI_clsTextBox narrow;
    narrow.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 22, 50, 0, kSong);
    narrow.Settext(u"\u9e70");
    EXPECT_EQ(narrow.Cells()[1].Row, 1);
    EXPECT_EQ(narrow.Cells()[1].Y, 2);
    // A short text adds the empty space below in whole rows, each with its gap: 12 + 2 x 14 of 50.
    UI_clsTextBox few;
    few.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 34, 50, 0, kSong);
    few.Settext(u"ab");
    EXPECT_EQ(few.State().VisibleRows, 1 + 38 / 14);
    // Every cell of a counted row is tested against the height left, not only the row's first:
    // rows of 12, 20 (a face) and 12 sum to 44, but after the face row's second cell 20 more do
    // not fit, so 2 rows are counted and the last one drawn ends inside the box.
    UI_clsTextBox faced;
    faced.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 34, 44, 0, kSong);
    AddFace(faced, u"/f", 10, 20);
    faced.Settext(u"aaaa/faaaa");  // rows: aaaa, face + aa, aa
    ASSERT_EQ(faced.Cells().back().Row, 2);
    EXPECT_EQ(faced.State().VisibleRows, 2);
    for (const auto& c : faced.Cells()) {
        if (c.Row < faced.State().VisibleRows) {
            EXPECT_LE(c.Y + c.LineHeight, 44);
        }
    }
    // The gaps between rows count: rows of 12, 12 and 20 (the face last) sum to 44 but are laid
    // out at 0, 14 and 28, so the face row would end 4 px below the box.
    UI_clsTextBox faceLast;
    faceLast.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 34, 44, 0, kSong);
    AddFace(faceLast, u"/f", 10, 20);
    faceLast.Settext(u"aaaaaaaa/f");  // rows: aaaa, aaaa, face
    ASSERT_EQ(faceLast.Cells().back().Row, 2);
    EXPECT_EQ(faceLast.State().VisibleRows, 2);
    for (const auto& c : faceLast.Cells()) {
        if (c.Row < faceLast.State().VisibleRows) {
            EXPECT_LE(c.Y + c.LineHeight, 44);
        }
    }
}

// The bar shows exactly when the rows, laid out 2 px apart, pass the box: by the rule that counts
// the rows that fit, so a row that is not shown can always be scrolled to.
TEST_F(TextBoxTest, MultiLineBarShowsWhenRowsAndTheirGapsPassTheBox) {
    struct Case {
        const char* name;
        int32_t height;
        size_t letters;  // 4 a row of 12 px
        bool typed;      // typed key by key, else set as the text
        bool bar;
    } cases[] = {
        {"three rows and two gaps pass 36 px", 36, 12, false, true},
        {"three rows typed into 36 px", 36, 12, true, true},
        {"three rows and two gaps fill 40 px", 40, 12, false, false},
        {"two rows and a gap within 36 px", 36, 8, false, false},
    };
    for (const Case& c : cases) {
        UI_clsTextBox box;
        box.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 34, c.height, 0, kSong);
        if (c.typed) {
            box.setFocus(kTrue);
            for (size_t k = 0; k < c.letters; ++k) box.KeyPressChange('a');
        } else {
            box.Settext(std::u16string(c.letters, u'a'));
        }
        Draw(box);
        EXPECT_EQ(box.ScrollBar().Visible(), c.bar ? kTrue : kFalse) << c.name;
        // Every row is shown or reachable through the bar.
        if (!c.bar) {
            EXPECT_EQ(box.ScrollBar().Value(), 0) << c.name;
            EXPECT_GE(box.State().VisibleRows, box.Cells().back().Row + 1) << c.name;
        }
    }
}

// ---- chat links ------------------------------------------------------------------------------------

TEST_F(TextBoxTest, LinkSpecs) {
    UI_clsTextBox box;
    MakeList(box);
    box.SetTextColor(0xFF112233);
    struct Case {
        const char* name;
        std::u16string spec;
        bool accepted;
        uint32_t colour;
        bool underline;
    };
    auto goods = [](std::u16string quality, int fields) {
        std::u16string s = u"1";
        for (int i = 2; i <= fields; ++i) s += std::u16string(1, kSep) + (i == 5 ? quality : u"x");
        return s;
    };
    const std::u16string sep(1, kSep);
    const Case cases[] = {
        {"goods 1", goods(u"1", 8), true, 0xFFFFFFFF, true},
        {"goods 2", goods(u"2", 8), true, 0xFFFFD700, true},
        {"goods 4", goods(u"4", 8), true, 0xFF00FF00, true},
        {"goods 8", goods(u"8", 8), true, 0xFFFB7803, true},
        {"goods 16", goods(u"16", 8), true, 0xFF8000FF, true},
        {"goods 32", goods(u"32", 8), true, 0xFFFF0000, true},
        {"goods 64", goods(u"64", 8), true, 0xFFFF0000, true},
        {"goods 3", goods(u"3", 8), true, 0xFFFFFFFF, true},
        {"goods, 7 fields", goods(u"16", 7), false, 0xFF112233, false},
        {"goods, quality no number", goods(u"q", 8), true, 0xFF112233, false},
        {"plain, 3 fields", u"0" + sep + u"a" + sep + u"b", true, 0xFF445566, false},
        {"plain, colour field", u"0" + sep + u"a" + sep + u"b" + sep + u"-16711936", true, 0xFF00FF00, false},
        {"plain, hex colour", u"0" + sep + u"a" + sep + u"b" + sep + u"&HFF0000", true, 0x00FF0000, false},
        {"plain, 2 fields", u"0" + sep + u"a", false, 0xFF112233, false},
        {"type 2", u"2", true, 0xFF445566, true},
        {"other type", u"7" + sep + u"z", true, 0xFF112233, false},
        {"type no number", u"x" + sep + u"a" + sep + u"b", false, 0xFF112233, false},
        {"type out of range", u"99999", false, 0xFF112233, false},
        {"colour out of range", u"0" + sep + u"a" + sep + u"b" + sep + u"99999999999", false, 0xFF112233, false},
        {"empty spec", u"", true, 0xFF112233, false},
    };
    for (const auto& c : cases) {
        uint32_t colour = 0;
        bool underline = true;
        EXPECT_EQ(TextBoxTestAccess::Parse(box, c.spec, colour, underline, 0xFF445566), c.accepted) << c.name;
        EXPECT_EQ(colour, c.colour) << c.name;
        EXPECT_EQ(underline, c.underline) << c.name;
    }
}

TEST_F(TextBoxTest, LinksInMessages) {
    UI_clsTextBox box;
    MakeList(box);
    const std::u16string sep(1, kSep);
    // The content splits at its last chr28; the run keeps the whole content.
    const std::u16string content = u"0" + sep + u"a" + sep + u"b" + sep + u"go";
    box.AddText(u"x" + std::u16string(1, kOpen) + content + std::u16string(1, kClose) + u"y", 0xFFFFFFFF, 1, 0,
                0xFF00FFFF, 0, kTrue);
    const auto& runs = box.MessageRuns();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[2].Text, u"go");
    EXPECT_EQ(runs[2].Link, content);
    EXPECT_EQ(runs[1].Link, u"");
    // A refused link (a type field that is no number) still shows, in TextColor, and the line
    // keeps its other runs.
    box.AddText(Link(u"zz" + sep + u"1", u"bad") + u"tail", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    ASSERT_EQ(box.MessageRuns().size(), 6u);
    EXPECT_EQ(box.MessageRuns()[4].Text, u"bad");
    EXPECT_EQ(box.MessageRuns()[4].Color, box.TextColor());
    EXPECT_EQ(box.MessageRuns()[5].Text, u"tail");
    // A chr30 with fewer than 4 characters after it, or without a chr31, is plain text.
    box.AddText(std::u16string(1, kOpen) + u"abc", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    EXPECT_EQ(box.MessageRuns().back().Link, u"");
}

TEST_F(TextBoxTest, BreakLinkAtByMode) {
    UI_clsTextBox box;
    MakeOneLine(box);
    box.Settext(u"abcd");
    struct Case { int32_t at; int16_t mode; bool breaks; } cases[] = {{3, 1, false}, {3, 2, true}, {2, 1, true}, {4, 2, false}};
    for (auto c : cases) {
        TextBoxTestAccess::MakeLink(box, 1, 3, u"2");
        TextBoxTestAccess::BreakLinkAt(box, c.at, c.mode);
        EXPECT_EQ(box.Cells()[1].IsLink == kFalse, c.breaks) << c.at << " " << c.mode;
    }
}

// ---- faces ---------------------------------------------------------------------------------------

TEST_F(TextBoxTest, FaceKeywordFileAndCopies) {
    qxtest::TempDir dir("qx-textbox-faces");
    {
        std::ofstream(dir / "faces.xml") << R"(<?xml version="1.0" encoding="utf-8"?>
<faces><facenum>4</facenum>
<face1 facekey="1" spritewidth="24" spriteheight="24" textwidth="96" textheight="48" speed="100" facepath="3"/>
<face2 facekey="12" spritewidth="24" spriteheight="24" textwidth="96" textheight="24" speed="50" facepath="x.png"/>
<face3 facekey="bad" spritewidth="0" spriteheight="24" textwidth="96" textheight="24" speed="50" facepath="4"/>
<face4 facekey="never" spritewidth="8" spriteheight="8" textwidth="8" textheight="8" speed="50" facepath="4"/>
<channelnum>1</channelnum>
<channel1 facekey="ch" spritewidth="8" spriteheight="8" textwidth="16" textheight="8" speed="0" facepath="5"/>
</faces>)";
    }
    UI_clsTextBox box;
    MakeOneLine(box);
    box.LoadKeyWordRes(dir / "faces.xml", 1);  // stops at the frame size 0, keeping the two before
    box.LoadKeyWordRes(dir / "faces.xml", 2);
    const auto& faces = box.FaceList();
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[1].FaceKey, u"/1");
    EXPECT_EQ(faces[1].FrameCount, 8);  // 96 x 48 of 24 x 24
    EXPECT_EQ(faces[1].ResId, 3);
    EXPECT_EQ(faces[2].ResId, 0);
    EXPECT_EQ(faces[3].FaceKey, u"/ch");

    // PictureInfoCopy appends the whole face table each time.
    auto& table = UI().FaceTable;
    table.resize(3);
    table[1].FaceKey = u"/t1";
    table[2].FaceKey = u"/t2";
    UI_clsTextBox copy;
    MakeOneLine(copy);
    copy.PictureInfoCopy();
    copy.PictureInfoCopy();
    ASSERT_EQ(copy.FaceList().size(), 5u);
    EXPECT_EQ(copy.FaceList()[3].FaceKey, u"/t1");
    table.resize(1);

    // The bubble reads its faces once for the whole toolkit.
    UI_clsSpeak speak;
    speak.LoadKeyWordRes(dir / "faces.xml");
    const size_t once = UI().SpeakFaceTable.size();
    speak.LoadKeyWordRes(dir / "faces.xml");
    EXPECT_EQ(once, 3u);
    EXPECT_EQ(UI().SpeakFaceTable.size(), once);
}

// ---- message list --------------------------------------------------------------------------------

TEST_F(TextBoxTest, TallFacesAreCutIntoRowSlices) {
    struct Case {
        int h;
        std::vector<uint8_t> kinds;
        std::vector<int32_t> heights, tops;
    };
    const Case cases[] = {
        {12, {4}, {12}, {0}},
        {24, {1, 3}, {12, 12}, {0, 12}},
        {26, {1, 3}, {14, 12}, {0, 14}},
        {27, {1, 2, 3}, {1, 14, 12}, {0, 1, 15}},
    };
    for (const auto& c : cases) {
        UI_clsTextBox box;
        MakeList(box);
        AddFace(box, u"/f", 20, c.h);
        box.AddText(u"ab/f", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
        const auto& runs = box.MessageRuns();
        ASSERT_EQ(runs.size(), c.kinds.size() + 2) << c.h;
        std::vector<uint8_t> kinds;
        std::vector<int32_t> heights, tops;
        for (size_t i = 1; i < runs.size(); ++i) {
            if (runs[i].FaceIndex == 0) {
                // The text stands in the visual line's bottom row, beside the last slice.
                EXPECT_EQ(runs[i].Row, static_cast<int32_t>(c.kinds.size()) - 1) << c.h;
                continue;
            }
            kinds.push_back(runs[i].Kind);
            heights.push_back(runs[i].SliceHeight);
            tops.push_back(runs[i].SliceTop);
        }
        EXPECT_EQ(kinds, c.kinds) << c.h;
        EXPECT_EQ(heights, c.heights) << c.h;
        EXPECT_EQ(tops, c.tops) << c.h;
        // Placed rows: a top slice stands on the row's lower edge with the gap, a whole face on
        // the text's lower edge.
        const int32_t top = 20;
        size_t f = 1;
        while (runs[f].FaceIndex == 0) ++f;
        const auto& first = runs[f];
        if (c.kinds.size() == 1) EXPECT_EQ(first.Y, top + 12 - 12) << c.h;
        else EXPECT_EQ(first.Y, top + 14 - first.SliceHeight) << c.h;
    }
}

TEST_F(TextBoxTest, WrapsAndRefusesNothing) {
    UI_clsTextBox box;
    MakeList(box);
    // 186 wide less the 12 px bar: 174 px; letters 5 wide (the outline adds 2 to the drawn width).
    box.AddText(std::u16string(40, u'a'), 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    ASSERT_EQ(box.MessageRuns().size(), 3u);
    EXPECT_EQ(box.MessageRuns()[1].Text.size(), 34u);
    EXPECT_EQ(box.MessageRuns()[2].Row, 1);
    // CR and LF are removed; an empty text records nothing.
    box.AddText(u"\r\n\r", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    EXPECT_EQ(box.MessageLines().size(), 2u);
    box.AddText(u"a\r\nb", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    EXPECT_EQ(box.MessageLines().back().Text, u"ab");
    // A character wider than a line takes a row alone instead of looping.
    UI_clsTextBox thin;
    thin.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 3, 20, 100, 0, kSong);
    thin.AddText(u"\u9e70\u9e70", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    ASSERT_EQ(thin.MessageRuns().size(), 3u);
    EXPECT_EQ(thin.MessageRuns()[2].Row, 1);
    // A face wider than the line (past TextLeft + TextWidth - 4) starts a new visual line, also
    // at the start of a message; after text it does the same.
    for (const char16_t* text : {u"/w", u"a/w"}) {
        UI_clsTextBox wide;
        MakeList(wide);
        AddFace(wide, u"/w", 190, 12);
        wide.AddText(text, 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
        const auto& runs = wide.MessageRuns();
        ASSERT_GE(runs.size(), 2u);
        EXPECT_EQ(runs.back().FaceIndex, 1);
        EXPECT_EQ(runs.back().Row, 1) << platform::text::ToUtf8(text);
        EXPECT_EQ(runs.back().X, 10) << platform::text::ToUtf8(text);
    }
}

TEST_F(TextBoxTest, FilterShowByChannel) {
    struct Case {
        const char* name;
        std::vector<int16_t> channels;
        int16_t all;
        std::vector<bool> shown;  // types 1, 51, 2, 60, 100
    };
    const Case cases[] = {
        {"(1)", {1}, 0, {true, true, false, false, false}},
        {"(60)", {60}, 0, {false, false, false, true, true}},
        {"all -1", {}, -1, {true, true, true, true, true}},
        {"all 1", {1}, 1, {false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        UI_clsTextBox box;
        MakeList(box);
        for (int16_t type : {1, 51, 2, 60, 100}) box.AddText(u"m", 0xFFFFFFFF, type, 0, 0, 0, kTrue);
        box.FilterShow(c.channels, c.all);
        int32_t next = 0;
        for (size_t l = 1; l < box.MessageLines().size(); ++l) {
            const auto& run = box.MessageRuns()[static_cast<size_t>(box.MessageLines()[l].FirstRun)];
            EXPECT_EQ(run.Row >= 0, c.shown[l - 1]) << c.name << " line " << l;
            if (c.shown[l - 1]) {  // shown lines renumbered from 0
                EXPECT_EQ(run.Row, next++) << c.name;
            }
        }
    }
}

TEST_F(TextBoxTest, TrimsAtMaxLineAtTheEndAndAt501Otherwise) {
    UI_clsTextBox box;
    MakeList(box);  // 96 high: 6 rows
    for (int i = 0; i < 101; ++i) box.AddText(u"m", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    EXPECT_EQ(box.MessageLines().size() - 1, 100u);
    EXPECT_EQ(box.MessageRuns()[1].Row, 0);  // renumbered from the first kept line
    EXPECT_TRUE(box.IsShowLast());
    box.ScrollBar().SetValue(0);
    box.AddText(u"m", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    EXPECT_FALSE(box.IsShowLast());
    while (box.MessageLines().size() - 1 < 500) box.AddText(u"m", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    EXPECT_EQ(box.ScrollBar().Value(), 0);  // the view does not move
    box.AddText(u"m", 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    EXPECT_EQ(box.MessageLines().size() - 1, 100u);
    EXPECT_EQ(box.MessageLines()[1].FirstRun, 1);
    box.Clear();
    EXPECT_EQ(box.ScrollBar().Value(), 0);
    EXPECT_EQ(box.MessageRuns().size(), 1u);
}

TEST_F(TextBoxTest, MovesAndResizesOfAList) {
    UI_clsTextBox box;
    MakeList(box);
    for (int i = 0; i < 4; ++i) box.AddText(std::u16string(40, u'a'), 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    ASSERT_EQ(box.MessageRuns().size(), 9u);  // each line wraps once
    const int32_t x = box.MessageRuns()[1].X;
    box.SetLeft(30);  // sideways: every run moves by the distance
    EXPECT_EQ(box.MessageRuns()[1].X, x + 20);
    box.SetMaxLine(3);
    box.Setwidth(400);  // new width: the kept lines laid out again, the oldest beyond MaxLine dropped
    EXPECT_EQ(box.MessageLines().size() - 1, 3u);
    EXPECT_EQ(box.MessageRuns().size(), 4u);  // one run a line now
    EXPECT_EQ(box.MessageLines()[3].FirstRun, 3);
    EXPECT_EQ(box.MessageRuns()[3].Row, 2);
    box.Setheight(40);  // new height: fewer rows shown from the kept position
    EXPECT_EQ(box.State().VisibleRows, 2);
    EXPECT_EQ(box.State().FirstShownRow, 0);
    EXPECT_EQ(box.State().LastShownRow, 1);
    box.ShowLast();
    EXPECT_EQ(box.State().FirstShownRow, 1);
    EXPECT_EQ(box.State().LastShownRow, 2);
}

// ---- drawing -------------------------------------------------------------------------------------

TEST_F(TextBoxTest, CaretBlinksHalfASecondEach) {
    UI_clsTextBox box;
    MakeOneLine(box);
    box.SetCursorColor(0xFFFF0000);
    clock->Set(10000);
    box.setFocus(kTrue);  // shown at once, for a full shown half
    // Caret at TextLeft (10), band top 20 + 9.
    struct Step { uint32_t at; bool shown; } steps[] = {
        {10000, true}, {10499, true}, {10500, true}, {10750, false}, {10999, false}, {11000, true}, {11499, true}};
    for (auto s : steps) {
        clock->Set(s.at);
        ClearBackBuffer(0);
        Draw(box);
        EXPECT_EQ(Near(Pixel(10, 32), 0xFFFF0000), s.shown) << s.at;
    }
    EXPECT_FLOAT_EQ(box.State().CaretQuad[1].x - box.State().CaretQuad[0].x, 2);
    EXPECT_FLOAT_EQ(box.State().CaretQuad[2].y - box.State().CaretQuad[0].y, 12);
    // Without the focus no caret is drawn.
    box.setFocus(kFalse);
    clock->Set(12000);
    ClearBackBuffer(0);
    Draw(box);
    EXPECT_FALSE(Near(Pixel(10, 32), 0xFFFF0000));
}

TEST_F(TextBoxTest, FacesStepEverySpeedMilliseconds) {
    UI_clsTextBox box;
    MakeOneLine(box);
    AddFace(box, u"/f", 10, 10, 100);
    box.Settext(u"/f/f");
    clock->Set(1000);
    std::vector<int16_t> frames;
    for (int f = 0; f < 9; ++f) {
        Draw(box);
        frames.push_back(box.Cells()[1].Frame);
        EXPECT_EQ(box.Cells()[1].Frame, box.Cells()[2].Frame);  // all cells of a face step together
        clock->Advance(25);
    }
    EXPECT_EQ(frames, (std::vector<int16_t>{1, 1, 1, 1, 2, 2, 2, 2, 3}));
}

TEST_F(TextBoxTest, SelectionAndBorders) {
    UI_clsTextBox box;
    MakeOneLine(box);
    box.SetTextColor(0xFFFFFFFF);
    box.Settext(u"abcd");
    box.SetSelStart(1);
    box.SetSelLength(2);
    ClearBackBuffer(0);
    Draw(box);
    EXPECT_EQ(box.State().SelectionQuad[0].diffuse, 0x960000FFu);
    EXPECT_FLOAT_EQ(box.State().SelectionQuad[0].x, 15);
    EXPECT_FLOAT_EQ(box.State().SelectionQuad[1].x, 25);
    EXPECT_TRUE(Near(Pixel(17, 31), ARGB(255, 105, 105, 255)));  // blue 150 over the white glyph
    EXPECT_TRUE(Near(Pixel(12, 31), 0xFFFFFFFF));                // first cell not selected

    UI_clsTextBox list;
    MakeList(list);
    list.SetWidthFrame(2);
    ClearBackBuffer(0);
    Draw(list);
    EXPECT_EQ(list.State().BorderQuads[0][0].diffuse, 0xFF149CA5u);
    EXPECT_TRUE(Near(Pixel(50, 20), 0xFF149CA5));
    EXPECT_TRUE(Near(Pixel(11, 60), 0xFF149CA5));  // the side border opposite the bar
}

TEST_F(TextBoxTest, MultiLineSelectionClippedToVisibleRows) {
    UI_clsTextBox box;
    box.CreateFromSkin(u"ctl", u"Up", u"Down", u"Thumb", u"Slot", 2, 10, 2, 34, 54, 0, kSong);
    box.Settext(std::u16string(24, u'a'));  // rows 0-5, rows 0-3 visible (4 x 12 and 3 gaps)
    box.SetSelStart(12);                     // the end of row 2
    box.SetSelLength(10);                    // to cell 22, mid row 5
    Draw(box);
    const auto& q = box.State().SelectionQuad;
    EXPECT_FLOAT_EQ(q[0].x, 0);   // the first cell of row 3
    EXPECT_FLOAT_EQ(q[1].x, 20);  // TextLeft + TextWidth
    EXPECT_FLOAT_EQ(q[0].y, 42);  // row 3's top
    EXPECT_FLOAT_EQ(q[2].y - q[0].y, 14);
}

// ---- input method --------------------------------------------------------------------------------

TEST_F(TextBoxTest, InputMethodObject) {
    UI().MainWindow = mouse->Window();
    UI_clsIME ime;
    ime.UseInputMethods(nullptr);  // never the desktop's input methods
    ime.Create(0, 0, 210, 220);
    ime.SetLeft(40);
    EXPECT_EQ(platform::window::ImmGetCompositionPos(mouse->Window()).x, 40);
    platform::window::ImmSetCompositionPos(mouse->Window(), 1, 1);
    ime.SetLeft(40);  // the same value again does not move the window
    EXPECT_EQ(platform::window::ImmGetCompositionPos(mouse->Window()).x, 1);

    // A composition of nothing leaves the caret mark alone, which hides the bar.
    ime.OnWM_IME_COMPOSITION(mouse->Window(), 0x8);
    EXPECT_EQ(ime.GetIMECompStr(), u"|");
    EXPECT_EQ(ime.Visible(), kFalse);

    // Candidate pages from CANDIDATELIST bytes (GBK strings).
    auto list = [](std::vector<std::string> strings, int pageSize, int badOffsetAt = -1) {
        std::vector<uint8_t> b(24 + 4 * strings.size(), 0);
        b[20] = static_cast<uint8_t>(pageSize);
        for (size_t j = 0; j < strings.size(); ++j) {
            size_t off = static_cast<int>(j) == badOffsetAt ? 5000 : b.size();
            b[24 + 4 * j] = static_cast<uint8_t>(off & 0xFF);
            b[25 + 4 * j] = static_cast<uint8_t>(off >> 8);
            if (static_cast<int>(j) != badOffsetAt) {
                b.insert(b.end(), strings[j].begin(), strings[j].end());
                b.push_back(0);
            }
        }
        return b;
    };
    const std::string a = platform::text::Utf8ToGbk("啊"), b2 = platform::text::Utf8ToGbk("阿");
    ime.GetCandidateString(list({a, b2}, 2));
    EXPECT_EQ(ime.CandList(), (std::vector<std::u16string>{u"1.\u554a", u"2.\u963f"}));
    ime.GetCandidateString(list({a, "x", b2}, 3));  // a one-byte string ends the page
    EXPECT_EQ(ime.CandList(), (std::vector<std::u16string>{u"1.\u554a", u"", u""}));
    ime.GetCandidateString(list({a, b2}, 2, 1));  // an offset past the list ends the page
    EXPECT_EQ(ime.CandList()[1], u"");
    ime.GetCandidateString(list({a, b2}, 9));  // a page larger than its offsets
    EXPECT_EQ(ime.CandList()[0], u"1.\u554a");
    ime.GetCandidateString(std::vector<uint8_t>(24, 0));
    EXPECT_EQ(ime.CandList().size(), 1u);
    ime.GetCandidateString(list({a, b2}, 2));
    ime.Delete();  // keeps the candidate list
    EXPECT_EQ(ime.CandList().size(), 2u);
    EXPECT_TRUE(ime.GetIMEStr().empty());

    // The focused box moves the toolkit's object, and with it the composition window.
    UI_clsTextBox box;
    MakeOneLine(box);
    box.Settext(u"ab");
    box.setFocus(kTrue);
    Draw(box);
    const auto p = platform::window::ImmGetCompositionPos(mouse->Window());
    EXPECT_EQ(p.x, box.Cells()[2].X + 10);
    EXPECT_EQ(p.y, 12 + 29 - 10);
    UI().MainWindow = 0;
}

// An input-method service whose engines, modes and candidate page the test sets; it notes every
// engine it is asked to select.
struct FakeInputMethods : platform::ime::InputMethods {
    std::vector<std::string> engines;
    std::string current;
    std::map<platform::ime::Mode, bool> modes;
    std::vector<std::u16string> page;
    std::vector<std::string> selected;

    std::vector<std::string> Engines() override { return engines; }
    std::string CurrentEngine() override { return current; }
    bool SelectEngine(const std::string& name) override {
        selected.push_back(name);
        current = name;
        return true;
    }
    std::optional<bool> ModeState(platform::ime::Mode mode) override {
        const auto it = modes.find(mode);
        return it == modes.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    bool ToggleMode(platform::ime::Mode mode) override {
        const auto it = modes.find(mode);
        if (it == modes.end()) return false;
        it->second = !it->second;
        return true;
    }
    std::vector<std::u16string> CandidatePage() override { return page; }
};

// The object with a fake service; `fake` is left pointing at it.
void WithFake(UI_clsIME& ime, FakeInputMethods*& fake) {
    auto owned = std::make_unique<FakeInputMethods>();
    fake = owned.get();
    ime.UseInputMethods(std::move(owned));
}

TEST_F(TextBoxTest, DisableImeStepsToAKeyboardLayout) {
    struct Case {
        const char* name;
        std::vector<std::string> engines;
        std::string current;
        std::vector<std::string> selected;
    } cases[] = {
        {"the next engine is a layout", {"xkb:us::eng", "pinyin", "xkb:fr::fra"}, "pinyin", {"xkb:fr::fra"}},
        {"past an input method, round the end", {"xkb:us::eng", "pinyin", "rime"}, "pinyin", {"rime", "xkb:us::eng"}},
        {"only input methods: each tried once", {"pinyin", "rime"}, "pinyin", {"rime", "pinyin"}},
        {"a layout in use already", {"xkb:us::eng", "pinyin"}, "xkb:us::eng", {}},
        {"no engine in use", {"xkb:us::eng", "pinyin"}, "", {}},
        {"no list to step through", {}, "pinyin", {}},
    };
    for (const Case& c : cases) {
        UI_clsIME ime;
        FakeInputMethods* fake = nullptr;
        WithFake(ime, fake);
        fake->engines = c.engines;
        fake->current = c.current;
        ime.EnableIME();
        ime.OnWM_IME_COMPOSITION(0, 0x8);
        ime.DisableIME();
        EXPECT_EQ(fake->selected, c.selected) << c.name;
        EXPECT_EQ(ime.GetIMEState(), kFalse) << c.name;
        EXPECT_TRUE(ime.GetIMECompStr().empty()) << c.name;
    }
}

TEST_F(TextBoxTest, NextImeTakesTheUsersNextEngineWhileSwitchedOn) {
    UI_clsIME ime;
    FakeInputMethods* fake = nullptr;
    WithFake(ime, fake);
    fake->engines = {"xkb:us::eng", "pinyin", "rime"};
    fake->current = "pinyin";
    ime.NextIME();  // switched off: nothing
    EXPECT_TRUE(fake->selected.empty());
    ime.EnableIME();
    ime.NextIME();
    ime.NextIME();  // from the last round to the first
    EXPECT_EQ(fake->selected, (std::vector<std::string>{"rime", "xkb:us::eng"}));
    fake->current = "anthy";  // not in the list: the first
    ime.NextIME();
    EXPECT_EQ(fake->current, "xkb:us::eng");
}

TEST_F(TextBoxTest, ShapeAndSymbolTogglesAndTheirFlags) {
    using platform::ime::Mode;
    UI_clsIME ime;
    FakeInputMethods* fake = nullptr;
    WithFake(ime, fake);
    fake->current = "pinyin";
    fake->modes = {{Mode::FullShape, false}, {Mode::FullSymbol, false}};
    ime.SharpIME(0);
    EXPECT_EQ(ime.IfIMESharp(), kTrue);
    EXPECT_EQ(ime.IfIMESymbol(), kFalse);
    ime.SymbolIME(0);
    ime.SharpIME(0);
    EXPECT_EQ(ime.IfIMESharp(), kFalse);
    EXPECT_EQ(ime.IfIMESymbol(), kTrue);
    // A changed conversion mode is read while an input method is in use, not under a layout.
    fake->modes[Mode::FullShape] = true;
    fake->current = "xkb:us::eng";
    ime.OnWM_IME_NOTIFY(0, 6);
    EXPECT_EQ(ime.IfIMESharp(), kFalse);
    fake->current = "pinyin";
    ime.OnWM_IME_NOTIFY(0, 6);
    EXPECT_EQ(ime.IfIMESharp(), kTrue);
    // An engine without the modes reads as both off.
    fake->modes.clear();
    ime.OnWM_INPUTLANGCHANGE(0);
    EXPECT_EQ(ime.IfIMESharp(), kFalse);
    EXPECT_EQ(ime.IfIMESymbol(), kFalse);
}

TEST_F(TextBoxTest, CandidatePageOfTheService) {
    struct Case {
        const char* name;
        std::vector<std::u16string> page;
        std::vector<std::u16string> list;
    } cases[] = {
        {"numbered from 1", {u"\u554a", u"\u963f"}, {u"1.\u554a", u"2.\u963f"}},
        {"an empty candidate ends the page", {u"\u554a", u"", u"\u963f"}, {u"1.\u554a", u"", u""}},
        {"no page", {}, {u""}},
    };
    for (const Case& c : cases) {
        UI_clsIME ime;
        FakeInputMethods* fake = nullptr;
        WithFake(ime, fake);
        fake->page = c.page;
        ime.OnWM_IME_NOTIFY(0, 3);  // the page opens
        EXPECT_EQ(ime.CandList(), c.list) << c.name;
    }
}

TEST_F(TextBoxTest, WithoutAnInputMethodServiceTheSwitchesDoNothing) {
    qxtest::TempDir dir("qx-no-ibus");
    qxtest::ScopedEnv address("IBUS_ADDRESS", ("unix:path=" + (dir / "none")).c_str());
    UI_clsIME ime;
    ime.EnableIME();
    testing::internal::CaptureStderr();
    ime.NextIME();
    ime.SharpIME(0);
    ime.SymbolIME(0);
    ime.OnWM_IME_NOTIFY(0, 3);
    ime.DisableIME();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ime.IfIMESharp(), kFalse);
    EXPECT_EQ(ime.CandList(), std::vector<std::u16string>(1));
    EXPECT_EQ(ime.GetIMEState(), kFalse);
    // Said once, at the first member that needed the service.
    const size_t at = log.find("input method: ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("input method: ", at + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace test
}  // namespace toolkit
