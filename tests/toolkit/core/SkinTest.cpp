// Skin documents into the skin table: sections, slot rules and limits, colours, lookups.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/ToolkitTestSupport.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_Skin.h"
#include "tools/uiwriter/Base64.h"
#include "tools/uiwriter/SkinWriter.h"

namespace toolkit::test {
namespace {

using qx::uiwriter::SkinElementSpec;
using qx::uiwriter::SkinPiece;
using qx::uiwriter::SkinSectionSpec;
using qx::uiwriter::SkinSpec;

// A 64 x 32 skin bitmap: each 8 x 8 cell (column c, row r) has the colour 0xFF000000 | c << 16 | r << 8 | 0x40.
FIBITMAP* CellBitmap() {
    FIBITMAP* b = FreeImage_Allocate(64, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<uint32_t*>(FreeImage_GetScanLine(b, 31 - y))[x] =
                0xFF000040u | static_cast<uint32_t>(x / 8) << 16 | static_cast<uint32_t>(y / 8) << 8;
    // No test unloads this bitmap after passing it to LoadSkinEx; the loaded entry has it as
    // SkinDIB.
    return b;
}
// The colour expected from a piece cut out of cell (c, r). It must stay in step with the formula
// in CellBitmap, or the pixel checks compare against the wrong cell.
uint32_t Cell(int c, int r) { return 0xFF000040u | static_cast<uint32_t>(c) << 16 | static_cast<uint32_t>(r) << 8; }

// The position is given in cells but the size in pixels: Piece("1", 2, 0) starts at pixel x = 16
// and is 8 x 8. The split stays text so that cases can pass "2.5" or an empty string.
SkinPiece Piece(const std::string& split, int c, int r, int w = 8, int h = 8) { return {split, c * 8, r * 8, w, h}; }

class SkinTest : public ToolkitFixture {
protected:
    // The spec goes through the writer's XML and the real parser, with a fresh bitmap for every
    // load, so two loads in one test share no pixels.
    void Load(const SkinSpec& spec, std::u16string name = u"dating") {
        init.LoadSkinEx(name, platform::text::FromUtf8(qx::uiwriter::SkinXml(spec)), CellBitmap());
    }
    // The entry appended last. Call it again after a load or a resize of the table instead of
    // keeping the reference.
    const SkinEntry& Last() { return UI().SkinTable.back(); }
    // A document of one section holding one element, for tests where nothing else may influence
    // the result. A non-empty num goes into the section spec as given.
    static SkinSpec One(const std::string& section, SkinElementSpec element, std::string num = "") {
        SkinSpec s;
        s.sections.push_back({section, {std::move(element)}, std::move(num)});
        return s;
    }
};

TEST_F(SkinTest, AFrameElementCutsItsNinePiecesBySplitNumber) {
    SkinElementSpec frame{"Frame", {}, {}, ""};
    // Split numbers run row by row from the top left, starting at 1. Split 6 is j = 5 and is cut
    // from column 2, row 1; the loop below expects it in slot 5 with Cell(2, 1).
    for (int j = 0; j < 9; ++j) frame.pieces.push_back(Piece(std::to_string(j + 1), j % 3, j / 3));
    Load(One("Forms", frame));
    const SkinElement* e = FindSkinElement(u"dating", SkinSection::Forms, u"Frame");
    ASSERT_NE(e, nullptr);
    for (int k = 0; k < 9; ++k) {
        ASSERT_TRUE(e->pieces[k]) << k;
        EXPECT_EQ(e->widths[k], 8);
        EXPECT_EQ(e->heights[k], 8);
        // A pixel inside the 8 x 8 cell tells which cell was cut, so a piece taken from the wrong
        // column or row shows up as a different colour.
        EXPECT_EQ(BitmapPixel(e->pieces[k].get(), 3, 3), Cell(k % 3, k / 3)) << k;
    }
    // No split 10 was given, so the tenth slot stays empty.
    EXPECT_FALSE(e->pieces[9]);
    EXPECT_EQ(FindSkinElement(u"dating", SkinSection::Forms, u"frame"), nullptr);  // names compare exactly
    // An empty skin name is no wildcard: the element is loaded, yet this lookup fails.
    EXPECT_EQ(FindSkinElement(u"", SkinSection::Forms, u"Frame"), nullptr);
}

TEST_F(SkinTest, SlotRulesAndLimitsOfTheSections) {
    struct Case {
        const char* what;
        std::string section;
        std::string split;
        int slot;         // -1: no piece stored
        bool named;       // the skin keeps its name
    };
    // Slot numbers depend on the section. Forms, ProgressBars and Others store split n in slot n -
    // 1, Buttons use the style itself, and ScrollBars map 2, 8, 7 and 5 to slots 0, 1, 2 and 3. A
    // number past the limit (11, 10 or 12 here) costs the skin its name, while split 0 merely
    // loses its piece. The 2.5 goes to the even neighbour 2.
    const Case cases[] = {
        {"forms split 10 fills slot 9", "Forms", "10", 9, true},
        {"forms split 11 leaves the skin unnamed", "Forms", "11", -1, false},
        {"forms split 0 is skipped", "Forms", "0", -1, true},
        {"forms split 2.5 rounds to 2, slot 1", "Forms", "2.5", 1, true},
        {"buttons style 3 is slot 3", "Buttons", "3", 3, true},
        {"buttons style 10 leaves the skin unnamed", "Buttons", "10", -1, false},
        {"scroll bar split 2 is slot 0", "ScrollBars", "2", 0, true},
        {"scroll bar split 8 is slot 1", "ScrollBars", "8", 1, true},
        {"scroll bar split 5 is slot 3", "ScrollBars", "5", 3, true},
        {"scroll bar split 7 is slot 2", "ScrollBars", "7", 2, true},
        {"scroll bar split 12 leaves the skin unnamed", "ScrollBars", "12", -1, false},
        {"progress split 1 is slot 0", "ProgressBars", "1", 0, true},
        {"others split 3 is slot 2", "Others", "3", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the skin of the previous case and keeps the first entry, which was there before
        // any load, so Last() is the skin of this case.
        UI().SkinTable.resize(1);
        Load(One(c.section, {"E", {Piece(c.split, 1, 1)}, {}, ""}));
        EXPECT_EQ(Last().name, c.named ? u"dating" : u"");
        // Any text other than the four compared here falls through to Others, so a case for a
        // further section needs its own branch.
        const auto& elements = Last().sections[static_cast<int>(
            c.section == "Forms" ? SkinSection::Forms : c.section == "Buttons" ? SkinSection::Buttons
            : c.section == "ScrollBars" ? SkinSection::ScrollBars : c.section == "ProgressBars" ? SkinSection::ProgressBars
            : SkinSection::Others)];
        // Loaded elements start at index 1. The element is there even when its piece was refused,
        // which lets the cases with slot -1 look at it.
        const SkinElement& e = elements[1];
        // Going through every slot also proves that nothing landed elsewhere. With slot -1 no k
        // matches, so all of them have to be empty.
        for (int k = 0; k < kSkinSlots; ++k) {
            // Button pieces are kept as textures and those of the other sections as bitmaps, so
            // either one counts as filled.
            const bool has = e.pieces[k] || e.textures[k];
            EXPECT_EQ(has, k == c.slot) << "slot " << k;
        }
    }
}

TEST_F(SkinTest, ANumAboveTheLimitEndsParsingButTheSkinIsStillFound) {
    SkinSpec s;
    // The Num of 16 is set by hand, although the section holds one element.
    s.sections.push_back({"Forms", {{"F", {Piece("1", 0, 0)}, {}, ""}}, "16"});
    // This section is valid by itself; it goes missing because reading ended at the Num before it.
    s.sections.push_back({"Buttons", {{"B", {Piece("0", 1, 0)}, {}, ""}}, ""});
    Load(s);
    EXPECT_EQ(Last().name, u"dating");
    EXPECT_EQ(FindSkinElement(u"dating", SkinSection::Forms, u"F"), nullptr);
    EXPECT_EQ(FindSkinElement(u"dating", SkinSection::Buttons, u"B"), nullptr);
    // The list opens with an empty string before any names, so a single empty string means that no
    // button was loaded.
    EXPECT_EQ(init.GetSkinInfo(u"dating", u"Button"), std::vector<std::u16string>(1));
}

TEST_F(SkinTest, AnUnnamedSkinIsListedUnderTheEmptyName) {
    SkinSpec s;
    s.sections.push_back({"Forms", {{"F1", {Piece("1", 0, 0)}, {}, ""}}, ""});
    // Style 10 is past the limit for buttons, so the entry never receives its name. The Forms
    // section read before it stays in the table.
    s.sections.push_back({"Buttons", {{"B1", {Piece("10", 1, 0)}, {}, ""}}, ""});
    Load(s);
    // The lookup goes by skin name, and this entry's name is empty, so its loaded element can't be
    // reached as part of "dating".
    EXPECT_EQ(FindSkinElement(u"dating", SkinSection::Forms, u"F1"), nullptr);
    EXPECT_EQ(init.GetSkinInfo(u"", u"Form"), (std::vector<std::u16string>{u"", u"F1"}));
    // B1 is listed although its piece was refused: the element is added before its piece is
    // judged.
    EXPECT_EQ(init.GetSkinInfo(u"", u"Button"), (std::vector<std::u16string>{u"", u"B1"}));
}

TEST_F(SkinTest, APieceWithoutSplitIsSkippedAndTheOthersLoad) {
    // Unlike a split past the limit, a missing one skips just its own piece: the skin keeps its
    // name and the second piece still reaches slot 1.
    Load(One("Forms", {"F", {Piece("", 0, 0), Piece("2", 1, 0)}, {}, ""}));
    const SkinElement* e = FindSkinElement(u"dating", SkinSection::Forms, u"F");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->pieces[0]);
    ASSERT_TRUE(e->pieces[1]);
    EXPECT_EQ(BitmapPixel(e->pieces[1].get(), 0, 0), Cell(1, 0));
}

TEST_F(SkinTest, ButtonPiecesBecomeTexturesAndOnlyColoursOfExistingPiecesAreRead) {
    // Four colours but two pieces. The first two colours belong to slots 0 and 1 and are read; the
    // other two have no piece and stay 0.
    Load(One("Buttons", {"B", {Piece("0", 0, 0), Piece("1", 1, 0)}, {"255,128,0", "1,2,3", "4,5,6", "7,8,9"}, ""}));
    const SkinElement* e = FindSkinElement(u"dating", SkinSection::Buttons, u"B");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->textures[0]);
    EXPECT_TRUE(e->textures[1]);
    EXPECT_FALSE(e->pieces[0]);
    // The text is red, green, blue in decimal and alpha is set to 255: "255,128,0" becomes FF, FF,
    // 80, 00.
    EXPECT_EQ(e->NormalColor, 0xFFFF8000u);
    EXPECT_EQ(e->DisabledColor, 0xFF010203u);
    EXPECT_EQ(e->DownColor, 0u);
    EXPECT_EQ(e->HoverColor, 0u);
}

TEST_F(SkinTest, APieceOutsideTheBitmapKeepsItsSizeButHasNoBitmap) {
    // The first piece ends at x = 68 on a bitmap 64 wide, the second starts at -1. Neither can be
    // cut, but the sizes from the document are stored all the same.
    Load(One("Forms", {"F", {{"1", 60, 0, 8, 8}, {"2", -1, 0, 4, 4}}, {}, ""}));
    const SkinElement* e = FindSkinElement(u"dating", SkinSection::Forms, u"F");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->pieces[0]);
    EXPECT_EQ(e->widths[0], 8);
    EXPECT_FALSE(e->pieces[1]);
    EXPECT_EQ(e->heights[1], 4);
}

TEST_F(SkinTest, TwoSkinsOfOneNameTheFirstIsUsedBothAreListed) {
    Load(One("Others", {"O", {Piece("1", 0, 0)}, {}, ""}));
    Load(One("Others", {"O", {Piece("1", 2, 0)}, {}, ""}));
    const SkinElement* e = FindSkinElement(u"dating", SkinSection::Others, u"O");
    ASSERT_NE(e, nullptr);
    // The second skin took its piece from Cell(2, 0), so this colour proves that the lookup
    // stopped at the first.
    EXPECT_EQ(BitmapPixel(e->pieces[0].get(), 0, 0), Cell(0, 0));
    // The names of both skins follow one shared leading empty string, and duplicates are kept.
    EXPECT_EQ(init.GetSkinInfo(u"dating", u"Other"), (std::vector<std::u16string>{u"", u"O", u"O"}));
    // An unknown kind of element gives the same list as a kind without elements.
    EXPECT_EQ(init.GetSkinInfo(u"dating", u"Nothing"), std::vector<std::u16string>(1));
}

TEST_F(SkinTest, ADocumentThatDoesNotLoadStillGivesANamedEntry) {
    // Neither element is closed, so the XML is malformed.
    init.LoadSkinEx(u"tolmar", u"<Skin><Forms Num=\"1\">", CellBitmap());
    // The table holds one entry before any load, hence two now; UnLoadSkin below takes it back to
    // one.
    EXPECT_EQ(UI().SkinTable.size(), 2u);
    EXPECT_EQ(Last().name, u"tolmar");
    EXPECT_TRUE(Last().SkinDIB);
    init.UnLoadSkin();
    EXPECT_EQ(UI().SkinTable.size(), 1u);
}

TEST_F(SkinTest, SkinColourTexts) {
    struct Case {
        std::u16string text;
        uint32_t want;
    };
    // Fewer than three numbers give 0, and a fourth is ignored. Blanks around a number are
    // allowed. Halves go to the even neighbour, so 1.5 and 2.5 both become 2.
    for (const Case& c : {Case{u"255,128,0", 0xFFFF8000u}, Case{u"255,128", 0}, Case{u"", 0},
                          Case{u" 1.5, 2.5 ,3", 0xFF020203u}, Case{u"10,20,30,40", 0xFF0A141Eu}})
        EXPECT_EQ(ParseSkinColor(c.text), c.want) << platform::text::ToUtf8(c.text);
}

TEST_F(SkinTest, TheSampleInstallationSkinLoads) {
    std::ifstream in(std::string(QX_INSTALL_DIR) + "/UI/Skin.xml", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // The installed file is Base64 text. Decoded, it is XML in GBK, so it needs FromGbk below
    // where Load uses FromUtf8.
    const auto bytes = qx::uiwriter::Base64Decode(text.str());
    ASSERT_TRUE(bytes);
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, (std::string(QX_INSTALL_DIR) + "/UI/skin.png").c_str(), 0);
    ASSERT_NE(bitmap, nullptr);
    init.LoadSkinEx(u"dating", platform::text::FromGbk(std::string(bytes->begin(), bytes->end())), bitmap);
    const SkinElement* frame = FindSkinElement(u"dating", SkinSection::Forms, u"Frame");
    ASSERT_NE(frame, nullptr);
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(frame->pieces[k]) << k;
    const SkinElement* button = FindSkinElement(u"dating", SkinSection::Buttons, u"Button");
    ASSERT_NE(button, nullptr);
    // Four button states, in slots 0 to 3, all as textures.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(button->textures[k]) << k;
    EXPECT_EQ(button->NormalColor, 0xFFFFFFFFu);
    // The parts of the scroll bar are drawn as buttons, so they are looked up in that section; the
    // ScrollBars section has an element of its own, checked at the end.
    for (const char16_t* name : {u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot"})
        EXPECT_NE(FindSkinElement(u"dating", SkinSection::Buttons, name), nullptr);
    const SkinElement* bar = FindSkinElement(u"dating", SkinSection::ProgressBars, u"ProgressFrame");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->widths[1], 8);
    EXPECT_EQ(init.GetSkinInfo(u"dating", u"ScrollBar"), (std::vector<std::u16string>{u"", u"ScrollBar"}));
}

}  // namespace
}  // namespace toolkit::test
