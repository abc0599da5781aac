// The message panel: its block markup read into runs, the line layout, pages, hit texts,
// caption boxes that count down on the test clock, and the message lookup. Fake metrics (see
// ToolkitTestSupport.h) in 宋体 10: a letter 5 wide, a double-byte character 10; a line 12
// high (16 for a link).
#include <gtest/gtest.h>

#include <fstream>

#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/controls/UI_clsCmdFormat.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {
namespace {

using platform::text::FromUtf8;
using platform::text::ToUtf8;

// A run as "<kind>:<text>|size|colour|font|link" plus the picture or caption fields.
std::string Describe(const CmdRun& r) {
    // The string is indexed by the numeric value of Kind, so its letters must stay in the order of
    // the kind constants. A new or reordered kind needs the same change here, or runs are
    // described with the wrong letter.
    static const char* kinds = "-TPCtB";
    // Eight hex digits and the terminating zero fit with room to spare. The digits read alpha,
    // red, green, blue, so opaque green prints as FF00FF00.
    char colour[16];
    std::snprintf(colour, sizeof colour, "%08X", r.Color);
    std::string text = ToUtf8(r.RunText);
    // A break returns just its letter, so its size, colour, font and link are never compared. A
    // test that needs those has to look at the run itself.
    if (r.Kind == kCmdLineBreak) return "B";
    std::string out = std::string(1, kinds[r.Kind]) + ":" + text + "|" + std::to_string(r.FontSize) + "|" + colour +
                      "|" + ToUtf8(r.FontName) + "|" + ToUtf8(r.LinkKey);
    if (r.Kind == kCmdPicture)
        out += "|" + ToUtf8(r.PictureName) + " " + std::to_string(r.Width) + "x" + std::to_string(r.Height) + " " +
               ToUtf8(r.Align) + " " + ToUtf8(r.PictureKey);
    if (r.Kind == kCmdCaption) out += "|w" + std::to_string(r.Width) + " t" + std::to_string(r.CaptionType);
    return out;
}

std::vector<std::string> Describe(const std::vector<CmdRun>& runs) {
    std::vector<std::string> out;
    // Runs are numbered from 1 and entry 0 carries no content, so it is left out. A list holding
    // just that entry, or nothing, gives an empty result, which is what the cases without runs
    // expect.
    for (size_t i = 1; i < runs.size(); ++i) out.push_back(Describe(runs[i]));
    return out;
}

// The last three members have defaults, so a case that leaves them out still demands an empty
// title, an empty id and no caption boxes.
struct MarkupCase {
    const char* name;
    const char* markup;
    std::vector<std::string> runs;
    const char* title = "";
    const char* id = "";
    int captions = 0;
};

TEST(CmdMarkupTest, ReadsBlocksAndInlineElements) {
    // Expected colours are ARGB: (255,0,255,0) becomes FF00FF00, while (1,2,3) leaves the top byte
    // zero and becomes 00010203. A missing size shows as 0 and a missing font as an empty field,
    // because the reader fills in neither for plain text.
    const std::vector<MarkupCase> cases = {
        {"program sample",
         "<title font=雅黑;size=11;color=(255,255,255,0);id=1></title><body font=雅黑;size=10;color=(255,255,255,255)>"
         "<size=10><color=(255,0,255,0)>抽奖说明:</color></size><en><en>1.登录大厅即视为签到，</body>",
         {"T:抽奖说明:|10|FF00FF00|雅黑|", "B", "B", "T:1.登录大厅即视为签到，|10|FFFFFFFF|雅黑|"},
         "",
         "1"},
        {"empty title keeps the id", "<title font=雅黑;;;id=1></title>", {}, "", "1"},
        {"title text", "<title size=9>AB</title><body>c</body>", {"t:AB|9|00000000||", "T:c|0|00000000||"}, "AB"},
        {"three numbers have alpha 0", "<body color=(1,2,3)>x</body>", {"T:x|0|00010203||"}},
        {"p block", "<p size=14>x</p>", {"B", "T:    |14|00000000||", "T:x|14|00000000||", "B"}},
        {"p size 0 becomes 12, the blanks keep 0", "<p size=0>x</p>", {"B", "T:    |0|00000000||", "T:x|12|00000000||", "B"}},
        {"text outside blocks", "xx<body>a</body>yy<br>", {"T:a|0|00000000||"}},
        {"block link from the 7th character", "<body a     =k;color=(255,1,1,1)>t</body>", {"T:t|0|FF010101||k"}},
        {"align item is no link", "<body align=center>t</body>", {"T:t|0|00000000||"}},
        {"link green, inner colour wins",
         "<body><color=(255,9,9,9)><a=k>x<color=(1,2,3)>y</color></a></color></body>",
         {"T:x|0|FF00FF00||k", "T:y|0|00010203||k"}},
        {"invalid size is literal", "<body><size=x>a</size></body>", {"T:<size=x>a</size>|0|00000000||"}},
        {"unclosed opening is literal", "<body><font=f>a</body>", {"T:<font=f>a|0|00000000||"}},
        {"capital closing of p", "<p>a</P>", {"B", "T:    |0|00000000||", "T:a|0|00000000||", "B"}},
        {"capital opening is no block", "<P>a</p>", {}},
        {"blocks do not nest", "<body>a<body>b</body>c</body>", {"T:a<body>b|0|00000000||"}},
        {"line breaks with blanks", "<body>a< en ><en>b</body>", {"T:a|0|00000000||", "B", "B", "T:b|0|00000000||"}},
        {"caption boxes", "<body><empty;width=100;type=1>90</empty><empty;type=1></empty><empty>x</empty></body>",
         {"C:90|0|00000000|||w100 t1", "C:x|0|00000000|||w30 t0"},
         "",
         "",
         2},
        {"caption width defaults and halves", "<body><empty;type=0>a</empty><empty;width=500>b</empty></body>",
         {"C:a|0|00000000|||w30 t0", "C:b|0|00000000|||w100 t0"},
         "",
         "",
         2},
        {"picture defaults", "<body><img=pic;align=center>hov</img><img=q></img></body>",
         {"P:hov|0|00000000|||pic 30x30 center ", "P:|0|00000000|||q 30x30 left "}},
        {"picture without id has no key", "<body><img=a;id=k1>x</img><img=b>y</img></body>",
         {"P:x|0|00000000|||a 30x30 left k1", "P:y|0|00000000|||b 30x30 left "}},
        {"picture halves", "<body><img=p;width=500;height=201></img></body>", {"P:|0|00000000|||p 100x100 left "}},
        {"picture needs its img item", "<body><img;width=3>x</img></body>", {"T:<img;width=3>x</img>|0|00000000||"}},
        {"invalid inline colour gives none",
         "<body color=(255,1,2,3)><color=(a,b,c)>x</color><color=(255,0,0)>y</color></body>",
         {"T:x|0|FF010203||", "T:y|0|00FF0000||"}},
        {"closings pop their own kind",
         "<body><size=9><a=k1>x<a=k2>y</a>z</a>w</size></body>",
         {"T:x|9|FF00FF00||k1", "T:y|9|FF00FF00||k2", "T:z|9|FF00FF00||k1", "T:w|9|00000000||"}},
        {"CR LF removed", "\r\n <body>a\r\nb</body> \n", {"T:ab|0|00000000||"}},
    };
    for (const auto& c : cases) {
        // The two limits of 200 matter to the "halves" cases. A width or height above its limit is
        // replaced by half the limit, not clamped to it: 500 becomes 100 and so does 201, while a
        // width of 100 is kept.
        const CmdMarkupResult got = ReadCmdMarkup(FromUtf8(c.markup), 200, 200);
        EXPECT_EQ(Describe(got.Runs), c.runs) << c.name;
        EXPECT_EQ(ToUtf8(got.MessTitle), c.title) << c.name;
        EXPECT_EQ(ToUtf8(got.MessID), c.id) << c.name;
        EXPECT_EQ(got.CaptionCount, c.captions) << c.name;
    }
}

TEST(CmdMarkupTest, ColoursExplainAndCountdownTexts) {
    // The first of four numbers is the alpha byte, so this is opaque yellow, not a transparent
    // white.
    EXPECT_EQ(ReadCmdColour(u"(255,255,255,0)"), 0xFFFFFF00u);
    EXPECT_EQ(ReadCmdColour(u"( 1 , 2 , 3 )"), 0x00010203u);
    // Fractions round to the nearest whole number with halves going to the even one: 1.5 becomes
    // 2, and 2.5 becomes 2 as well.
    EXPECT_EQ(ReadCmdColour(u"(1.5,2.5,3)"), 0x00020203u);
    // Failure is an absent value and not 0, because 0 is itself a possible colour. The markup
    // reader depends on the difference: with an invalid inline colour the text keeps the colour of
    // its block.
    EXPECT_FALSE(ReadCmdColour(u"(1,2)").has_value());
    EXPECT_FALSE(ReadCmdColour(u"(1,2,x)").has_value());

    // Picture names are joined with "; ". The blank before b is trimmed, the width item and the
    // inner text are dropped, and the last element adds nothing because it has no closing bracket.
    EXPECT_EQ(ToUtf8(ExplainCmdMarkup(u"<img=a;width=3>x</img> <img= b>y</img><img=c")), "a; b");
    EXPECT_EQ(ToUtf8(ExplainCmdMarkup(u"<body>no pictures</body>")), "");

    // 3725 is 1 x 3600 + 2 x 60 + 5. Hours and minutes are left out when they are zero, even
    // between other parts as in 3600, but seconds are written each time. A negative number goes
    // straight to the seconds part.
    const std::vector<std::pair<int, const char*>> countdowns = {
        {3725, "1小时2分钟5秒"}, {3600, "1小时0秒"}, {61, "1分钟1秒"}, {5, "5秒"}, {0, "0秒"}, {-7, "-7秒"}, {90, "1分钟30秒"}};
    for (const auto& [n, want] : countdowns) EXPECT_EQ(ToUtf8(CountdownText(n)), want) << n;
}

// Gives each test a created panel at (10, 20) with a text area from x = 10 to 110 and a scroll bar
// to its right. The rectangles expected in the tests are absolute positions, so moving or resizing
// the panel here changes nearly every expected number.
class CmdFormatTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        // The flag lives in state shared beyond this fixture and some tests switch it, so its
        // value is kept here and put back in TearDown.
        renderFlag = UI().UIRenderFlag;
        RegisterFont("宋体", 10);
        RegisterFont("宋体", 120);
        clock = std::make_unique<platform::sys::TestClock>(5000);
        FIBITMAP* pieces[4];
        // The pieces are 12 pixels wide, which is what leaves 100 of the panel's 112 for text.
        for (auto& p : pieces) p = SolidBitmap(12, 12, 0xFF808080u);
        panel.CreateEx(pieces[0], pieces[1], pieces[2], pieces[3]);
        // The bitmaps still belong to the fixture after CreateEx and are freed here, so the panel
        // must not need them later.
        for (auto& p : pieces) FreeImage_Unload(p);
        panel.SetLeft(10);
        panel.SetTop(20);
        panel.Setheight(100);
        panel.Setwidth(112);  // a text area of 100
    }
    // The panel is a member and is destroyed only after TearDown has finished. It is therefore
    // deleted by hand while the test clock and the base fixture are still in place.
    void TearDown() override {
        UI().UIRenderFlag = renderFlag;
        panel.Delete();
        clock.reset();
        ToolkitFixture::TearDown();
    }
    // Wraps the markup in a body with the registered font and size, so that widths can be counted
    // by hand: 5 for a letter, 10 for a double-byte character.
    static std::u16string Body(const std::string& inner) {
        return FromUtf8("<body font=宋体;size=10>" + inner + "</body>");
    }
    // The rectangles of the runs as "l,t,r,b".
    std::vector<std::string> Rects() {
        std::vector<std::string> out;
        for (size_t i = 1; i < panel.Runs().size(); ++i) {
            const auto& r = panel.Runs()[i];
            out.push_back(std::to_string(r.RectLeft) + "," + std::to_string(r.RectTop) + "," +
                          std::to_string(r.RectRight) + "," + std::to_string(r.RectBottom));
        }
        return out;
    }

    std::unique_ptr<platform::sys::TestClock> clock;
    int16_t renderFlag = 0;
    UI_clsCmdFormat panel;
};

TEST_F(CmdFormatTest, CreationDefaults) {
    // A panel without CreateEx shows that the row gap of 3 comes from creation and not from the
    // constructor. The layout numbers below count on that gap.
    UI_clsCmdFormat fresh;
    EXPECT_EQ(fresh.GapRow(), 0);
    EXPECT_EQ(panel.GapRow(), 3);
    EXPECT_EQ(panel.Visible(), kTrue);
    EXPECT_EQ(panel.TextWidth(), 100);
    EXPECT_EQ(panel.width(), 112);
    EXPECT_EQ(panel.GetTextHeight(), -20);  // no runs
    // Zero is not accepted as a scroll step; the step reads 16 afterwards. The hit test below
    // relies on those 16 pixels per bar value.
    panel.SetScrollGap(0);
    EXPECT_EQ(panel.ScrollGap(), 16);
}

// The texts are optional: when a case gives none, just the rectangles are compared.
struct LayoutCase {
    const char* name;
    std::string inner;
    std::vector<std::string> rects;
    std::vector<std::string> texts = {};
};

TEST_F(CmdFormatTest, LaysOutLines) {
    const std::string a20(20, 'a'), a25(25, 'a');
    // Lines start at y = 20 and are 12 high with a gap of 3, so the second begins at 35. Twenty
    // letters are 100 wide and end exactly at 110; the other five of the 25 wrap. Items on a line
    // share its bottom: beside a picture 30 high the text runs from 50 - 12 = 38 to 50. A second
    // break in a row makes a line of 16, from 35 to 51, and the next text starts at 54.
    const std::vector<LayoutCase> cases = {
        {"one line, one bottom", "ab<color=(1,2,3)>cd</color>", {"10,20,20,32", "20,20,30,32"}},
        {"cut at the edge, exactly reaching it stays", a25, {"10,20,110,32", "10,35,35,47"}, {a20, "aaaaa"}},
        {"two breaks make a 16-px line", "a<en><en>b",
         {"10,20,15,32", "10,20,110,32", "10,35,110,51", "10,54,15,66"}},
        {"a leading break is 16 high", "<en>b", {"10,20,110,36", "10,39,15,51"}},
        // A title between two breaks ends the run of breaks: the second is no empty line of 16.
        {"a title resets the breaks", "a<en></body><title>T</title><body font=宋体;size=10><en>b",
         {"10,20,15,32", "10,20,110,32", "10,35,10,35", "10,35,110,35", "10,38,15,50"}},
        {"at the edge a text moves whole", a20 + "<color=(1,2,3)>bb</color>", {"10,20,110,32", "10,35,20,47"}},
        {"a taller picture raises the line", "ab<img=p;width=20;height=30></img>c",
         {"10,38,20,50", "20,20,40,50", "40,38,45,50"}},
        // The first line's height counts the picture before it moves.
        {"a picture that does not fit moves", std::string(18, 'a') + "<img=p;width=20;height=20></img>",
         {"10,28,100,40", "10,43,30,63"}},
        {"a character wider than the line stands alone", "<size=120>我我</size>",
         {"10,20,110,142", "10,145,110,267"}},
    };
    for (const auto& c : cases) {
        // One panel serves all cases. That works because the markup differs from case to case; the
        // same text again would not be laid out anew.
        panel.CmdFormat(Body(c.inner));
        EXPECT_EQ(Rects(), c.rects) << c.name;
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(ToUtf8(panel.Runs()[i + 1].RunText), c.texts[i]) << c.name << " run " << i + 1;
    }
}

TEST_F(CmdFormatTest, ScrollRangeFromTheContentBottom) {
    panel.SetGapRow(0);
    // A picture of 100 rows fills the panel height exactly and still gives a range of 4. Another
    // 100 rows add 6 steps, as 100 / 16 is a little over 6. Short or empty content keeps a range
    // of 1 and not 0.
    const std::vector<std::pair<std::string, int>> cases = {
        {"<img=p;width=100;height=100></img>", 4},
        {"<img=p;width=100;height=100></img><img=q;width=100;height=100></img>", 10},
        {"<img=p;width=100;height=60></img>", 1},
        {"<img=p;width=100;height=0></img>", 1},
    };
    for (const auto& [inner, range] : cases) {
        // The bar is moved away from the top first, so that the zero checked below shows CmdFormat
        // resetting it.
        panel.Bar().SetValue(2);
        panel.CmdFormat(Body(inner));
        EXPECT_EQ(panel.Bar().Max(), range) << inner;
        EXPECT_EQ(panel.Bar().Value(), 0) << inner;
    }
}

TEST_F(CmdFormatTest, SameTextLaysOutOnceAndClearsTheSelection) {
    panel.CmdFormat(Body("x"));
    panel.Render();
    // 2 is the value Render leaves once the pages are built. Finding it again after the second
    // CmdFormat means that no rebuild was asked for, although the selection was cleared.
    EXPECT_EQ(panel.HtmlChange(), 2);
    panel.SelectPicture(u"k");
    panel.CmdFormat(Body("x"));
    EXPECT_EQ(panel.HtmlChange(), 2);
    EXPECT_EQ(panel.SelectedPicture(), u"");
}

TEST_F(CmdFormatTest, PagesCutAt1024Rows) {
    std::string inner;
    // Each line takes 12 + 3 = 15 rows, 1500 in all. A page is cut between lines: 68 lines make
    // 1020 rows, and a 69th would pass 1024. The other 32 lines make 480. The text height leaves
    // out the gap after the last line, hence 1497.
    for (int i = 0; i < 100; ++i) inner += "a<en>";
    panel.CmdFormat(Body(inner));
    panel.Render();
    ASSERT_EQ(panel.Pages().size(), 3u);
    EXPECT_EQ(panel.Pages()[1].Height, 1020);
    EXPECT_EQ(panel.Pages()[2].Height, 480);
    EXPECT_EQ(panel.Pages()[1].Width, 100);
    EXPECT_EQ(panel.GetTextHeight(), 1497);
}

TEST_F(CmdFormatTest, ContentBeyond32767RowsDrawsAndScrolls) {
    std::string inner;
    // 2500 lines of 15 rows are 37500, beyond the range of a signed 16-bit number, so positions
    // and heights have to be held in something wider. At 68 lines a page this needs 37 pages.
    for (int i = 0; i < 2500; ++i) inner += "a<en>";
    panel.CmdFormat(Body(inner));
    UI().UIRenderFlag = kTrue;
    // The bar goes to its end so that Render works with the largest scroll offset, where a narrow
    // integer would overflow first.
    panel.Bar().SetValue(panel.Bar().Max());
    EXPECT_NO_THROW(panel.Render());
    EXPECT_GT(panel.Pages().size(), 30u);
    EXPECT_EQ(panel.GetTextHeight(), 2500 * 15 - 3);
    panel.SetTop(40);
    EXPECT_EQ(panel.Runs().back().RectBottom, 40 + 2500 * 15 - 3);
    UI().UIRenderFlag = kFalse;
}

TEST_F(CmdFormatTest, HitTexts) {
    // A link (16 high), plain text and a picture 20 high: the line is 20 high.
    panel.CmdFormat(Body("<a=key>abcd</a>xy<img=p;width=20;height=20;id=pk>hov</img><img=q;width=20;height=20>h2</img>"));
    ASSERT_EQ(Rects(), (std::vector<std::string>{"10,24,30,40", "30,28,40,40", "40,20,60,40", "60,20,80,40"}));
    using namespace std::string_literals;
    struct HitCase {
        float x, y;
        int16_t clicked;
        std::string want;
    };
    // Answers are fields separated by zero characters: 1 with the key for a clicked link, 0 with
    // the hover text for a picture under the pointer, 2 with the key for a clicked picture, the
    // last two followed by the rectangle. The s suffix keeps the embedded zeros. The literals are
    // split after \0 because "\040" would be read as one octal escape, a blank.
    const std::vector<HitCase> cases = {
        {15, 30, kTrue, "1\0key"s},
        {15, 30, kFalse, ""},
        {35, 30, kTrue, ""},
        {50, 30, kFalse, "0\0hov\0" "40\0" "20\0" "60\0" "40"s},
        {40, 20, kTrue, "2\0pk\0" "40\0" "20\0" "60\0" "40"s},  // the edges count as inside
        {70, 30, kTrue, "2\0\0" "60\0" "20\0" "80\0" "40"s},   // empty key: the selection stays
        {5, 30, kTrue, ""},
        {111, 30, kTrue, ""},                                    // on the scroll bar
    };
    // The order of the cases matters: the click that selects pk comes before the one on the
    // picture without a key, so the check after the loop shows that an empty key does not replace
    // the selection.
    for (const auto& c : cases)
        EXPECT_EQ(ToUtf8(panel.check_Area(c.x, c.y, c.clicked)), c.want) << c.x << "," << c.y;
    EXPECT_EQ(panel.SelectedPicture(), u"pk");
    EXPECT_EQ(panel.Bar().MouseWheel(), kFalse);

    // Scrolled by one step the picture reports its place on screen.
    panel.Bar().SetValue(1);
    // One step moves the content up by 16, so the picture's rows 20 to 40 are reported as 4 to 24,
    // and the point at y = 20 still hits it.
    EXPECT_EQ(ToUtf8(panel.check_Area(50, 20, kFalse)), "0\0hov\0" "40\0" "4\0" "60\0" "24"s);

    // MouseIn answers nothing while the UI render flag is off.
    panel.Bar().SetValue(0);
    UI().UIRenderFlag = kFalse;
    EXPECT_EQ(ToUtf8(panel.MouseIn(15, 30, kTrue, kFalse)), "");
    UI().UIRenderFlag = kTrue;
    EXPECT_EQ(ToUtf8(panel.MouseIn(15, 30, kTrue, kFalse)), "1\0key"s);
    UI().UIRenderFlag = kFalse;
}

TEST_F(CmdFormatTest, CountdownStepsOncePerSecondOfRender) {
    panel.CmdFormat(Body("<empty;width=100;type=1>90</empty>"));
    panel.Render();
    ASSERT_EQ(panel.Captions().size(), 2u);
    // The glyph layer receives GBK bytes, so the expected text is converted before comparing. The
    // box shows the formatted time, while GetCaption returns the bare number.
    EXPECT_EQ(Glyphs().renders.back().text, platform::text::Utf8ToGbk("1分钟30秒"));
    // One millisecond short of a full second must not count; the next Advance completes the 1000
    // and the number drops from 90 to 89.
    clock->Advance(999);
    panel.Render();
    EXPECT_EQ(ToUtf8(panel.GetCaption(1)), "90");
    clock->Advance(1);
    panel.Render();
    EXPECT_EQ(ToUtf8(panel.GetCaption(1)), "89");
    EXPECT_EQ(Glyphs().renders.back().text, platform::text::Utf8ToGbk("1分钟29秒"));
    EXPECT_TRUE(Glyphs().renders.back().rim);
    EXPECT_EQ(ToUtf8(panel.Runs()[1].RunText), "90");  // the run keeps its text

    // SetCaption shows the bare number until the next step counts down from it.
    panel.SetCaption(1, u"1");
    // The new text is drawn inside SetCaption itself, as no Render has run since the call.
    EXPECT_EQ(Glyphs().renders.back().text, "1");
    clock->Advance(1000);
    panel.Render();
    EXPECT_EQ(ToUtf8(panel.GetCaption(1)), "0");
    // The count stops at zero: another full second leaves 0 and does not go on to -1. A caption
    // number past the end reads as empty text.
    clock->Advance(1000);
    panel.Render();
    EXPECT_EQ(ToUtf8(panel.GetCaption(1)), "0");
    EXPECT_EQ(ToUtf8(panel.GetCaption(2)), "");
}

TEST_F(CmdFormatTest, CaptionCentredInItsBox) {
    // Eight letters are 40 wide, which leaves (100 - 40) / 2 = 30 on each side.
    panel.CmdFormat(Body("<empty;width=100>abcdefgh</empty>"));
    panel.Render();
    const CmdCaption& c = panel.Captions()[1];
    EXPECT_EQ(c.BoxWidth, 100);
    EXPECT_EQ(c.TextureWidth, 40);
    EXPECT_EQ(c.DrawLeft, c.BoxLeft + 30);
    panel.SetCaption(1, u"hgfedcba");
    EXPECT_EQ(panel.Captions()[1].DrawLeft, c.BoxLeft + 30);
    // SetCaption writes the text back into the run, unlike a countdown step, which leaves the run
    // as it was read.
    EXPECT_EQ(ToUtf8(panel.Runs()[1].RunText), "hgfedcba");
}

TEST_F(CmdFormatTest, ShowScrollModes) {
    struct Case {
        int mode;
        bool tall;
        int16_t before, after;
    };
    std::string tall;
    // Ten lines of 15 rows are about 150 high, more than the panel's 100, so this content needs
    // scrolling.
    for (int i = 0; i < 10; ++i) tall += "a<en>";
    // Mode 0 shows the bar just when the content is too tall, mode 1 shows it even for short
    // content, and mode 2 leaves it as it was. For modes 0 and 1 the bar starts in the opposite
    // state, so a Render that did nothing would fail.
    const std::vector<Case> cases = {
        {0, false, kTrue, kFalse}, {0, true, kFalse, kTrue}, {1, false, kFalse, kTrue},
        {2, true, kFalse, kFalse}, {2, false, kTrue, kTrue},
    };
    for (const auto& c : cases) {
        panel.SetShowScroll(c.mode);
        panel.CmdFormat(Body(c.tall ? tall : std::string("a") + std::to_string(c.mode)));
        // Set after CmdFormat and before Render, so that the state checked below is the one Render
        // decided on.
        panel.Bar().SetVisible(c.before);
        panel.Render();
        EXPECT_EQ(panel.Bar().Visible(), c.after) << c.mode << " " << c.tall;
    }
}

TEST_F(CmdFormatTest, MovingShiftsWithoutRebuilding) {
    panel.CmdFormat(Body("ab<empty;width=40>x</empty>"));
    panel.Render();
    // The address of the page texture is kept to prove that moving the panel reuses the page.
    // Runs, caption boxes and the bar shift by the same distance instead.
    const auto* page = panel.Pages()[1].Texture.get();
    const int32_t box = panel.Captions()[1].BoxTop;
    panel.SetTop(30);
    panel.SetLeft(15);
    panel.Render();
    EXPECT_EQ(panel.Pages()[1].Texture.get(), page);
    EXPECT_EQ(panel.Captions()[1].BoxTop, box + 10);
    EXPECT_EQ(Rects()[0], "15,30,25,42");
    EXPECT_EQ(panel.Bar().Left(), 115);
    // The number of glyph renders shows whether pages were rebuilt, since building them draws the
    // text again.
    const size_t renders = Glyphs().renders.size();
    panel.SetHtmlChange(1);
    panel.Render();
    EXPECT_EQ(Glyphs().renders.size(), renders);  // the same runs: no rebuild
    panel.Setheight(150);
    panel.SetHtmlChange(1);
    panel.Render();
    EXPECT_GT(Glyphs().renders.size(), renders);  // a new size rebuilds the pages
}

// ---- message lookup

TEST_F(CmdFormatTest, ShowMessAndShowMessEx) {
    const std::u16string titled = FromUtf8("<title font=宋体;id=1>T</title><body font=宋体;size=10>b</body>");
    // ShowMess displays just the body part: the title run, the title and the id stay empty, though
    // Cmd_String keeps the whole text it was given.
    panel.ShowMess(titled, u"1");
    EXPECT_EQ(Describe(panel.Runs()), (std::vector<std::string>{"T:b|10|00000000|宋体|"}));
    EXPECT_EQ(panel.MessTitle(), u"");
    EXPECT_EQ(panel.MessID(), u"");
    EXPECT_EQ(panel.Cmd_String(), titled);

    // The closing marker before the opening one: the whole text.
    panel.ShowMess(u"</Message1><title>x</title><body>c</body>Message_ID='1'", u"1");
    EXPECT_EQ(Describe(panel.Runs()), (std::vector<std::string>{"T:c|0|00000000||"}));
    // A message cut out by its markers.
    panel.ShowMess(u"<Message1 Message_ID='1'><title>x</title><body>d</body></Message1><body>e</body>", u"1");
    EXPECT_EQ(Describe(panel.Runs()), (std::vector<std::string>{"T:d|0|00000000||"}));
    // Empty text clears Cmd_String but leaves the runs of the previous message in place.
    panel.ShowMess(u"", u"1");
    EXPECT_EQ(panel.Cmd_String(), u"");
    EXPECT_EQ(Describe(panel.Runs()), (std::vector<std::string>{"T:d|0|00000000||"}));

    EXPECT_TRUE(panel.ShowMessEx(titled, u"1"));
    EXPECT_EQ(panel.MessTitle(), u"T");
    EXPECT_EQ(panel.MessID(), u"1");
    // A lookup that finds no message returns false and changes nothing: the id of the message
    // shown before is still there.
    EXPECT_FALSE(panel.ShowMessEx(titled, u"2"));
    EXPECT_EQ(panel.MessID(), u"1");

    EXPECT_TRUE(panel.ShowMessEx(u"<title id=12>A</title><body>a</body><title id=1>B</title><body>b</body>", u"1"));
    EXPECT_EQ(panel.MessTitle(), u"A");
    // A message ends where the next "<title" begins, even inside a body. What is left here has no
    // closing body tag, so just the title becomes a run.
    EXPECT_TRUE(panel.ShowMessEx(u"<title id=3>C</title><body>c<title x</body>", u"3"));
    EXPECT_EQ(Describe(panel.Runs()), (std::vector<std::string>{"t:C|0|00000000||"}));  // the body lost its end
    EXPECT_THROW(panel.ShowMessEx(u"</title><title id=1>", u"1"), platform::sys::VbError);
}

class CmdFormatFileTest : public CmdFormatTest {
protected:
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = ::testing::TempDir() + name;
        // Binary mode writes the bytes unchanged, and the temporary stream closes at the end of
        // the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
};

TEST_F(CmdFormatFileTest, SearchMess) {
    const std::string good = Write("cmd_messages.xml",
                                   "<?xml version=\"1.0\" encoding=\"utf-8\"?><Messages><Message_Num>3</Message_Num>"
                                   "<Message1 Message_ID=\"5\">one</Message1>"
                                   "<Message2 Message_ID=\"7\">&amp;lt;body&amp;gt;seven&amp;lt;/body&amp;gt;</Message2>"
                                   "<Message3 Message_ID=\"7\">later</Message3>"
                                   "<Message4 Message_ID=\"9\">beyond</Message4></Messages>");
    // Of two messages with id 7 the first wins. Its text is escaped twice: parsing the XML turns
    // &amp;lt; into &lt;, and SearchMess then turns that into the bracket.
    EXPECT_EQ(ToUtf8(panel.SearchMess(good, u"7")), "<body>seven</body>");
    EXPECT_EQ(panel.MessageNum(), 3);
    EXPECT_EQ(panel.GetCurMessID(), 7);
    // The count of 3 limits the search, so the fourth message is not reached although its id
    // matches. The id asked for is stored even when nothing is found.
    EXPECT_EQ(ToUtf8(panel.SearchMess(good, u"9")), "");
    EXPECT_EQ(panel.GetCurMessID(), 9);

    EXPECT_EQ(ToUtf8(panel.SearchMess(good + ".missing", u"5")), "");
    const std::string text = Write("cmd_messages.txt", "<a><Message_Num>1</Message_Num></a>");
    EXPECT_EQ(ToUtf8(panel.SearchMess(text, u"5")), "");
    // Neither a missing file nor one with another extension gets as far as storing the id, so 9
    // from the earlier search remains and not 5.
    EXPECT_EQ(panel.GetCurMessID(), 9);

    // The capital extension is accepted like the small one; otherwise the search would return
    // empty text instead of raising the error for the absent count.
    const std::string noCount = Write("cmd_nocount.XML", "<a><Message1 Message_ID=\"1\">x</Message1></a>");
    try {
        panel.SearchMess(noCount, u"1");
        ADD_FAILURE() << "no error";
    } catch (const platform::sys::VbError& e) {
        EXPECT_EQ(e.Number(), platform::sys::err::kTypeMismatch);
    }
    // The error comes before the count is stored, so the number from the last good file is kept.
    EXPECT_EQ(panel.MessageNum(), 3);
}

}  // namespace
}  // namespace toolkit::test
