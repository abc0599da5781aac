// The form builder over the fixture description data/forms.xml (Base64 file made at build time)
// on the toolkit's test skin "ctl".
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/hall/common/TempFolder.h"
#include "client/Mod_Form.h"
#include "client/clsOperXML.h"
#include "client/mod_QuillonEx.h"
#include "tests/TestPaths.h"
#include "tests/toolkit/controls/ControlsFixture.h"

namespace {

using namespace Mod_Form;
namespace tk = toolkit;

class FormBuilder : public tk::test::ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        InitFormTable();
        folder_ = ProcessTempPath("qx_form_builder");
        std::filesystem::create_directories(folder_);
        FIBITMAP* sheet = SolidBitmap(32, 8, 0xFF3060A0u);
        FreeImage_Save(FIF_PNG, sheet, (folder_ / "sheet.png").c_str());
        FreeImage_Unload(sheet);
        SetProgramFolder(folder_.string());
        root = xml.LoadXMLString(ReadBase64File(std::string(QX_BIN_DIR) + "/hall-forms.xml"));
        ASSERT_FALSE(root.IsNull());
    }
    void TearDown() override {
        InitFormTable();
        mod_QuillonEx::ResetExports();
        SetProgramFolder("");
        std::filesystem::remove_all(folder_);
        ControlsFixture::TearDown();
    }
    int16_t Build(std::u16string_view name, int16_t window = 0) { return CreateFormFromXml(name, root, window); }

    clsOperXML xml;
    platform::xml::Element root;
    std::filesystem::path folder_;
};

TEST_F(FormBuilder, WindowsWithoutACountListBuildNothing) {
    for (std::u16string_view name : {u"单数", u"空窗", u"没有", u"bad[name"}) {
        EXPECT_EQ(Build(name), 0);
        EXPECT_EQ(FormCount(), 0);
    }
    EXPECT_EQ(CreateFormFromXml(u"一个按钮", platform::xml::Element(), 0), 0);
    const int16_t w = Build(u"一个按钮");
    EXPECT_EQ(w, 1);
    EXPECT_EQ(FormCount(), 1);
    EXPECT_EQ(Forms(w).Buttons.UBound(), 1);
    EXPECT_EQ(Forms(w).Buttons(1).Left(), 50);
    EXPECT_EQ(Forms(w).Buttons(1).Top(), 50);
    EXPECT_EQ(Forms(w).Buttons(1).caption(), u"确定");
    const tk::UI_clsForm& form = Forms(w).DxForm();
    EXPECT_EQ(form.width(), 200);
    EXPECT_EQ(form.OriginalHeight(), 100);
    EXPECT_EQ(form.caption(), u"一个");
    EXPECT_EQ(Forms(w).DesignLeft, 40);
    // Rebuilding keeps the number and the controls' count.
    EXPECT_EQ(Build(u"一个按钮", w), w);
    EXPECT_EQ(FormCount(), 1);
    EXPECT_EQ(Forms(w).Buttons.UBound(), 1);
}

TEST_F(FormBuilder, ControlsTakeSlotsInBuildOrderAndCarryWorkingValues) {
    const int16_t w = Build(u"商城");
    ASSERT_EQ(w, 1);
    FormRecord& f = Forms(w);
    EXPECT_EQ(f.DxForm().Visible(), tk::kFalse);
    EXPECT_EQ(f.DxForm().canmove(), tk::kFalse);
    // Btn2 lacks "FC": no button, its "En" goes nowhere; Btn3 takes slot 2 at Btn2's position.
    ASSERT_EQ(f.Buttons.UBound(), 2);
    EXPECT_EQ(f.Buttons(1).caption(), u"一");
    EXPECT_EQ(f.Buttons(1).tooltiptext(), u"第一");
    EXPECT_EQ(f.Buttons(1).Enabled(), tk::kFalse);
    EXPECT_EQ(f.Buttons(1).fontcolor(), 0xFFFF0000u);
    EXPECT_EQ(f.Buttons(2).caption(), u"三");
    EXPECT_EQ(f.Buttons(2).Left(), 107);
    EXPECT_EQ(f.Buttons(2).Top(), 58);
    EXPECT_TRUE(f.Buttons(2).tooltiptext().empty());
    // Lab2 has no "X", "W", "H", "Ca": Lab1's values, an empty caption; Lab3's size is no 16-bit number.
    ASSERT_EQ(f.Labels.UBound(), 2);
    EXPECT_EQ(f.Labels(1).Style(), 8);
    EXPECT_EQ(f.Labels(2).Left(), 120);
    EXPECT_EQ(f.Labels(2).Top(), 110);
    EXPECT_EQ(f.Labels(2).width(), 120);
    EXPECT_TRUE(f.Labels(2).caption().empty());
    EXPECT_EQ(f.Labels(2).color(), 0xFF000000u);
    // The form part without "BLEND" painted nothing.
    EXPECT_EQ(f.DxForm().PaintList().size(), 1u);
}

TEST_F(FormBuilder, FirstControlWithoutWidthTakesTheWindowsWidth) {
    const int16_t w = Build(u"宽度");
    ASSERT_EQ(Forms(w).Labels.UBound(), 1);
    EXPECT_EQ(Forms(w).Labels(1).width(), 300);
}

TEST_F(FormBuilder, TextBoxStylesAndTransparency) {
    const int16_t w = Build(u"文本");
    FormRecord& f = Forms(w);
    // "St" 4 and "St" 1 without "Pwd" make nothing.
    ASSERT_EQ(f.TextBoxes.UBound(), 2);
    EXPECT_EQ(f.TextBoxes(1).Top(), 70);
    EXPECT_EQ(f.TextBoxes(1).TextColor(), 0xFF00FF00u);
    EXPECT_EQ(f.TextBoxes(1).bPassword(), tk::kTrue);
    EXPECT_EQ(f.TextBoxes(1).Zorder(), 1);
    EXPECT_EQ(f.TextBoxes(1).CursorColor(), 0xFF0000FFu);
    EXPECT_EQ(f.TextBoxes(2).Zorder(), 0);
    EXPECT_EQ(f.TextBoxes(2).Visible(), tk::kFalse);
    EXPECT_EQ(f.TextBoxes(2).Style(), 2);
}

TEST_F(FormBuilder, AnimationsShowAndRunWhateverVisibleSays) {
    const int16_t w = Build(u"动画");
    FormRecord& f = Forms(w);
    // Ani2's speed is no number: no animation.
    ASSERT_EQ(f.Animations.UBound(), 1);
    tk::UI_clsAnimation& a = f.Animations(1);
    EXPECT_EQ(a.Visible(), tk::kTrue);
    EXPECT_EQ(a.IsLoop(), tk::kFalse);
    EXPECT_EQ(a.Left(), 15);
    EXPECT_EQ(a.Top(), 25);
    EXPECT_EQ(a.Picture(), "/sheet.png");
}

TEST_F(FormBuilder, FormPartsBarsPanelsAndSliders) {
    const int16_t w = Build(u"部件");
    FormRecord& f = Forms(w);
    ASSERT_EQ(f.ProgressBars.UBound(), 1);
    EXPECT_EQ(f.ProgressBars(1).Value(), 50);
    EXPECT_EQ(f.ProgressBars(1).TextType(), 1);
    EXPECT_EQ(f.ProgressBars(1).TextColor(), 0xFF00FF00u);
    ASSERT_EQ(f.CmdFormats.UBound(), 1);
    EXPECT_EQ(f.CmdFormats(1).ShowScroll(), 0);
    // Sub1 (no "BLEND") and Sub3 (unreadable reference) paint nothing; Sub2 is copied at (32, 8).
    const auto& paints = f.DxForm().PaintList();
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[1].left, 32);
    EXPECT_EQ(paints[1].top, 8);
    FIBITMAP* pending = f.DxForm().PendingBitmap();
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(tk::test::Near(BitmapPixel(pending, 33, 9) & 0xFFFFFFu, tk::test::CellColour(0, 5)));  // the panel's corner
    EXPECT_FALSE(tk::test::Near(BitmapPixel(pending, 9, 9) & 0xFFFFFFu, tk::test::CellColour(0, 5)));  // Sub1: nothing
    ASSERT_EQ(f.Sliders.UBound(), 1);
    EXPECT_EQ(f.ScrollBars.UBound(), 0);
    EXPECT_EQ(f.Sliders(1).width(), 60);
}

TEST_F(FormBuilder, ListsPicturesAndCombosWithTheirAfterSteps) {
    // An engine that has no picture 7:110: Pic3 is made from the one placeholder frame.
    mod_QuillonEx::QuillonExportTable noPictures;
    noPictures.GetPicture = [](const void*) -> void* { return nullptr; };
    mod_QuillonEx::SetExports(noPictures);
    const int16_t w = Build(u"列表");
    FormRecord& f = Forms(w);
    // Pic2 lacks "Ti": no picture; Pic3 keeps the frame's size as its original one, drawn at W x H.
    ASSERT_EQ(f.Pictures.UBound(), 2);
    EXPECT_EQ(f.Pictures(2).PicturePath(), "UseRes:7:110");
    EXPECT_EQ(f.Pictures(2).OriginalWidth(), 1);
    EXPECT_EQ(f.Pictures(2).width(), 8);
    EXPECT_EQ(f.Pictures(2).height(), 8);
    EXPECT_EQ(f.Pictures(2).Left(), 150);
    EXPECT_EQ(f.Pictures(1).Left(), 110);
    EXPECT_EQ(f.Pictures(1).width(), 16);
    EXPECT_EQ(f.Pictures(1).height(), 12);
    EXPECT_EQ(f.Pictures(1).tooltiptext(), u"图一");
    EXPECT_TRUE(f.Pictures(1).Texture());
    // Lis3 has no "CBT" and Lis4 would compose a 100000-pixel square: no lists; Lis2 carries
    // Lis1's Y, W and H.
    ASSERT_EQ(f.ListBoxes.UBound(), 2);
    tk::UI_clsListBox& l1 = f.ListBoxes(1);
    tk::UI_clsListBox& l2 = f.ListBoxes(2);
    EXPECT_EQ(l1.Visible(), tk::kFalse);
    EXPECT_EQ(l1.AlwaysSelect(), tk::kTrue);
    EXPECT_EQ(l1.fontcolor(), 0xFF00FF00u);
    EXPECT_EQ(l1.fontSize(), 12);
    EXPECT_EQ(l1.Zorder(), 1);
    EXPECT_EQ(l1.AlphaValue(), 0);  // "Tra" 1: a fully transparent background
    EXPECT_EQ(l2.AlphaValue(), 255);
    EXPECT_EQ(l2.Left(), 270);
    EXPECT_EQ(l2.Top(), 90);
    EXPECT_EQ(l2.height(), 90);
    // "100|80|": columns 1 and 2; "100|80": column 1 only.
    EXPECT_EQ(l1.ColumnInfo(), u"100|80|");
    EXPECT_EQ(l1.ColumnCount(), 3);
    EXPECT_EQ(l1.GetColumnWidth(1), 100);
    EXPECT_EQ(l1.GetColumnWidth(2), 80);
    EXPECT_EQ(l2.ColumnCount(), 2);
    EXPECT_EQ(l2.GetColumnWidth(1), 100);
    // Com2 has no "Vi" (a creating attribute), Com3 is far wider than any screen: one combo box.
    ASSERT_EQ(f.ComboBoxes.UBound(), 1);
    tk::UI_clsComboBox& c = f.ComboBoxes(1);
    EXPECT_EQ(c.Left(), 110);
    EXPECT_EQ(c.Top(), 200);
    EXPECT_EQ(c.width(), 120);
    EXPECT_EQ(c.Visible(), tk::kFalse);
    EXPECT_EQ(c.fontSize(), 14);
    EXPECT_EQ(c.fontcolor(), 0xFFFF0000u);
    EXPECT_EQ(c.text(), u"第一项");
    // Tre2 lacks "SB_Slot" (a creating attribute): one tree view, with its after steps.
    ASSERT_EQ(f.TreeViews.UBound(), 1);
    tk::UI_clsTreeView& t = f.TreeViews(1);
    EXPECT_EQ(t.Left(), 300);
    EXPECT_EQ(t.Top(), 70);
    EXPECT_EQ(t.width(), 90);
    EXPECT_EQ(t.height(), 60);
    EXPECT_EQ(t.iRow_Height(), 20);
    EXPECT_EQ(t.Visible(), tk::kTrue);
    EXPECT_EQ(t.IsRimFont(), tk::kTrue);
    EXPECT_EQ(t.FontName(), u"黑体");
    EXPECT_EQ(t.fontSize(), 14);
    EXPECT_EQ(t.TextColor(), 0xFF00FF00u);
    // Grouped lists: Lie2 carries Lie1's Y, W and H and, without "FS", keeps the adder's font
    // size; Lie3 would be 100000 pixels wide and Lie4 two thousand million pixels off: none.
    ASSERT_EQ(f.ListBoxExs.UBound(), 2);
    tk::UI_clsListBoxEx& g1 = f.ListBoxExs(1);
    tk::UI_clsListBoxEx& g2 = f.ListBoxExs(2);
    EXPECT_EQ(g1.Left(), 110);
    EXPECT_EQ(g1.Top(), 290);
    EXPECT_EQ(g1.width(), 150);
    EXPECT_EQ(g1.Visible(), tk::kFalse);
    EXPECT_EQ(g1.FontName(), u"黑体");
    EXPECT_EQ(g1.fontSize(), 11);
    EXPECT_EQ(g1.fontcolor(), 0xFFFF0000u);
    EXPECT_EQ(g1.Style(), 0);
    EXPECT_EQ(g1.AlwaysSelect(), tk::kTrue);
    EXPECT_EQ(g1.IsRimFont(), tk::kTrue);
    EXPECT_EQ(g2.Left(), 270);
    EXPECT_EQ(g2.Top(), 290);
    EXPECT_EQ(g2.width(), 150);
    EXPECT_EQ(g2.height(), 60);
    EXPECT_EQ(g2.fontSize(), 9);
    EXPECT_EQ(g2.Style(), 1);
    EXPECT_EQ(g2.IsRimFont(), tk::kFalse);
}

TEST_F(FormBuilder, CountsThatAreNoSixteenBitNumberBuildNothingOfTheirKind) {
    // "40000" buttons and "x" labels build nothing; the 14th entry names no kind.
    const int16_t w = Build(u"大数");
    ASSERT_GT(w, 0);
    EXPECT_EQ(Forms(w).Buttons.UBound(), 0);
    EXPECT_EQ(Forms(w).Labels.UBound(), 0);
    EXPECT_EQ(Forms(w).Sliders.UBound(), 0);
}

TEST_F(FormBuilder, WindowWithAMissingPictureFileHasNoImage) {
    const int16_t w = Build(u"无图");
    const tk::UI_clsForm& form = Forms(w).DxForm();
    EXPECT_EQ(form.width(), 120);
    EXPECT_EQ(form.height(), 90);
    EXPECT_FALSE(form.FormPicture().Texture);
}

}  // namespace
