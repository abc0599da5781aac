// The speech bubble: link colours, pieces and lines, its size and its countdown on the test
// clock. The bubble writes in 宋体 9: a letter 4 wide, a line 11 high.
#include <gtest/gtest.h>

#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/controls/UI_clsSpeak.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {
namespace {

using platform::text::ToUtf8;

// Checks the speech bubble from its link parser up to laid-out pieces, outer size and countdown.
// Link builds a link body for the parser: each field is followed by the 0x1C separator, then comes
// the shown text. The fixture loads a bubble with known measures and two face records, Talk lays a
// text out, and Pieces turns the result into short strings to compare. Time moves by the test
// clock alone, and the bubble notices it when Render runs.
std::u16string Link(const std::vector<std::u16string>& fields, const std::u16string& shown) {
    std::u16string body;
    for (const auto& f : fields) body += f + u'\x1c';
    return body + shown;
}

TEST(SpeakLinkTest, Colours) {
    struct Case {
        std::vector<std::u16string> fields;
        uint32_t colour;
    };
    // Type 1 takes its colour from the fifth field, with white for a number outside the four
    // listed, and gives 0 when that field is absent. Type 0 is yellow with exactly three fields; a
    // fourth gives 0. Other types give 0 too, yet the shown text is still extracted.
    const std::vector<Case> cases = {
        {{u"1", u"a", u"b", u"c", u"2"}, 0xFFF2E805u}, {{u"1", u"a", u"b", u"c", u"4"}, 0xFF00FF00u},
        {{u"1", u"a", u"b", u"c", u"8"}, 0xFFFB7803u}, {{u"1", u"a", u"b", u"c", u"16"}, 0xFF8000FFu},
        {{u"1", u"a", u"b", u"c", u"3"}, 0xFFFFFFFFu}, {{u"1", u"a", u"b", u"c"}, 0u},
        {{u"0", u"a", u"b"}, 0xFFFFFF00u},             {{u"0", u"a", u"b", u"c"}, 0u},
        {{u"2", u"a", u"b"}, 0u},                      {{u"x", u"a", u"b"}, 0u},
    };
    for (const auto& c : cases) {
        std::u16string shown;
        EXPECT_EQ(UI_clsSpeak::ParseLink(Link(c.fields, u"goods"), &shown), c.colour) << ToUtf8(c.fields[0]);
        EXPECT_EQ(shown, u"goods");
    }
    // Starts non-empty to prove that a failed parse clears the output.
    std::u16string shown = u"x";
    EXPECT_EQ(UI_clsSpeak::ParseLink(u"no fields", &shown), 0u);
    EXPECT_EQ(shown, u"");
}

class SpeakTest : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        RegisterFont("宋体", 9);
        clock = std::make_unique<platform::sys::TestClock>(1000);
        panel = SolidBitmap(3, 3, 0xFF202020u);
        tail = SolidBitmap(4, 4, 0xFF202020u);
        bubble.CreateEx(panel, tail, 2);
        bubble.SetLeft(10);
        bubble.SetTop(20);
        bubble.SetOriginalWidth(62);  // lines of 50
        bubble.Setcolor(0xFFFFFFFFu);
        UI_FaceRecord face;
        face.FaceKey = u"/1";
        face.SpriteWidth = face.SpriteHeight = 20;
        face.TexWidth = 40;
        face.TexHeight = 20;
        face.FrameCount = 2;
        face.Speed = 100;
        UI().SpeakFaceTable.push_back(face);
        // A second record with an empty key would match at any position if the lookup did not skip
        // it.
        face.FaceKey = u"";
        UI().SpeakFaceTable.push_back(face);
    }
    void TearDown() override {
        bubble.Delete();
        // The face table is shared state, so the two records added in SetUp are cut off again and
        // entry 0 stays.
        UI().SpeakFaceTable.resize(1);
        FreeImage_Unload(panel);
        FreeImage_Unload(tail);
        clock.reset();
        ToolkitFixture::TearDown();
    }
    // Index 0 of the bubble's list is not a piece, so reading starts at 1. A face prints as # and
    // its table index, a text as itself, then position and line.
    std::vector<std::string> Pieces() {
        std::vector<std::string> out;
        for (size_t i = 1; i < bubble.Pieces().size(); ++i) {
            const auto& p = bubble.Pieces()[i];
            out.push_back((p.FaceIndex ? "#" + std::to_string(p.FaceIndex) : ToUtf8(p.Text)) + "@" +
                          std::to_string(p.X) + "," + std::to_string(p.Y) + " L" + std::to_string(p.LineNo));
        }
        return out;
    }

    std::unique_ptr<platform::sys::TestClock> clock;
    FIBITMAP* panel = nullptr;
    FIBITMAP* tail = nullptr;
    UI_clsSpeak bubble;
};

TEST_F(SpeakTest, PiecesAndLines) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<std::string> pieces;
    };
    // Text starts 6 inside the bubble, at (16, 26). Twelve letters take 48 of the 50, so the
    // thirteenth wraps, 11 + 2 lower at y 39. Beside a face 20 high, text drops to 26 + 20 - 11 =
    // 35. Nine letters and a face need 56 and break the line.
    const std::vector<Case> cases = {
        {"a run cut at characters", u"aaaaaaaaaaaaaaa", {"aaaaaaaaaaaa@16,26 L1", "aaa@16,39 L2"}},
        {"a face on the line, text on its bottom", u"ab/1c", {"ab@16,35 L1", "#1@24,26 L1", "c@44,35 L1"}},
        {"a face that does not fit starts a line", u"aaaaaaaaa/1", {"aaaaaaaaa@16,26 L1", "#1@16,39 L2"}},
        {"an empty key never matches", u"/x", {"/x@16,26 L1"}},
        {"a link between texts", u"a\x1e" u"0\x1cx\x1cy\x1cgo\x1f" u"b", {"a@16,26 L1", "go@20,26 L1", "b@28,26 L1"}},
    };
    for (const auto& c : cases) {
        bubble.Talk(c.text);
        EXPECT_EQ(Pieces(), c.pieces) << c.name;
    }
    bubble.Talk(u"a\x1e" u"2\x1cx\x1cy\x1cgo\x1f");
    EXPECT_EQ(bubble.Pieces()[2].Color, 0u);  // type 2: invisible

    // A character wider than the line stands alone on its line.
    bubble.SetOriginalWidth(15);
    // 15 less the two margins of 6 leaves 3, narrower than a letter's 4.
    bubble.Talk(u"aa");
    EXPECT_EQ(Pieces(), (std::vector<std::string>{"a@16,39 L2", "a@16,52 L3"}));  // after an empty first line
}

TEST_F(SpeakTest, SizeAndMoves) {
    bubble.Talk(u"");
    EXPECT_EQ(bubble.width(), 12);
    EXPECT_EQ(bubble.height(), 12 + 4);
    bubble.Talk(u"ab");
    EXPECT_EQ(bubble.width(), 8 + 12);
    EXPECT_EQ(bubble.height(), 11 + 2 + 12 + 4);
    // Moving the bubble shifts pieces already laid out; no new Talk is needed.
    bubble.SetLeft(30);
    bubble.SetTop(25);
    EXPECT_EQ(Pieces(), (std::vector<std::string>{"ab@36,31 L1"}));
}

TEST_F(SpeakTest, HidesAfterDisappearTimeSecondsOfRender) {
    bubble.Setid(7);
    bubble.Talk(u"ab/1");
    EXPECT_EQ(bubble.Visible(), kTrue);
    clock->Advance(999);
    // At 999 ms no whole second has passed, so the count stays at 2; one more millisecond takes it
    // to 1.
    bubble.Render(kFalse);
    EXPECT_EQ(bubble.Remaining(), 2);
    clock->Advance(1);
    bubble.Render(kFalse);
    EXPECT_EQ(bubble.Remaining(), 1);
    EXPECT_EQ(bubble.Pieces()[2].Frame, 1);  // the face stepped
    clock->Advance(1000);
    bubble.Render(kTrue);
    EXPECT_EQ(bubble.Visible(), kFalse);
    EXPECT_EQ(bubble.id(), 0);
}

}  // namespace
}  // namespace toolkit::test
