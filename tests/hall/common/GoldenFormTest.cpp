// A window of every control kind in the sample skin, built from its Base64 description on the
// loaded engine (engine pictures included), drawn in one UI pass and compared with a committed
// image (QX_UPDATE_GOLDEN=1 rewrites it). The list gets two rows, the tree view an opened
// branch and the grouped list two groups before the frame. The sample installation's own
// description is built as well.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstdlib>
#include <filesystem>

#include "tests/hall/common/TempFolder.h"
#include "client/Mod_Form.h"
#include "client/clsOperXML.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Window.h"
#include "tests/TestPaths.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

using namespace Mod_Form;

// The steps build on each other: the engine starts on a window, the toolkit takes the engine's
// device, the skin is loaded, and only then are windows built from their descriptions. Teardown
// runs the other way round.
TEST(GoldenForm, EveryKindFromItsDescriptionInTheSampleSkin) {
    // Test time replaces the real clock, so the frame does not depend on when the test runs. It is
    // declared first and therefore outlives everything below.
    platform::sys::TestClock clock(5000);
    // The engine's exports are shared by the whole process, so they are reset here and again at
    // the end to keep other tests out of the picture.
    mod_QuillonEx::ResetExports();
    const auto window = qxtest::HeadlessClientWindow(1024, 768, u"golden");
    const auto logDir = ProcessTempPath("qx_golden_form_log");
    std::filesystem::create_directories(logDir);
    ASSERT_TRUE(mod_QuillonEx::InitEngine(window, 1024, 768, 1, platform::text::FromUtf8(logDir.string())));
    mod_QuillonEx::AddResourceFolder(platform::text::FromUtf8(std::string(QX_INSTALL_DIR) + "/data/"));
    mod_QuillonEx::EndInitialize();
    {
        // The inner scope makes the toolkit object and the XML readers go away before EndEngine is
        // called.
        toolkit::UI_clsInit init;
        init.InitDX(mod_QuillonEx::EngineDevice(), window, std::string(QX_INSTALL_DIR) + "/fonts/msyh.ttf", u"", "");
        ASSERT_TRUE(toolkit::test::LoadSampleSkin(init, QX_INSTALL_DIR, u"dating"));
        InitFormTable();
        clsOperXML xml;
        const auto root = xml.LoadXMLString(ReadBase64File(std::string(QX_BIN_DIR) + "/hall-forms.xml"));
        // Number 0 asks for a new window; the name picks the entry under the root, and a result
        // above 0 is the window's number.
        const int16_t w = CreateFormFromXml(u"样张", root, 0);
        ASSERT_GT(w, 0);
        FormRecord& f = Forms(w);
        EXPECT_EQ(f.Buttons.UBound(), 2);
        EXPECT_EQ(f.Labels.UBound(), 3);
        EXPECT_EQ(f.Animations.UBound(), 1);  // two frames of the engine's cursor picture
        ASSERT_EQ(f.Pictures.UBound(), 1);
        ASSERT_EQ(f.ListBoxes.UBound(), 1);
        ASSERT_EQ(f.ComboBoxes.UBound(), 1);
        // The engine picture keeps its frame's size as the original one and is drawn at 40 x 40.
        EXPECT_EQ(f.Pictures(1).PicturePath(), "UseRes:7:110");
        EXPECT_EQ(f.Pictures(1).width(), 40);
        // The size drawn and the size of the source frame are kept apart, so scaling to 40 x 40
        // must not overwrite the original width.
        EXPECT_NE(f.Pictures(1).OriginalWidth(), 40);
        EXPECT_EQ(f.ListBoxes(1).GetColumnWidth(2), 50);
        toolkit::UI_clsListBox& list = f.ListBoxes(1);
        const char16_t* rows[2][3] = {{u"一号桌", u"张三", u"3/4"}, {u"二号桌", u"李四", u"1/4"}};
        for (const auto& row : rows) {
            // Count() is the number of the row just added, so the column calls after it fill that
            // same row. Column 0 is written last, once the other two texts are in place, because
            // that call builds the image.
            list.add(row[0], 0, u"", 0xFFFFFFFFu);
            list.AddColumnText(list.Count(), 1, row[1], 0);
            list.AddColumnText(list.Count(), 2, row[2], 0);
            list.SetColumnText(list.Count(), 0, row[0]);  // builds the row's image
        }
        list.Selected(1);
        ASSERT_EQ(f.TreeViews.UBound(), 1);
        toolkit::UI_clsTreeView& tree = f.TreeViews(1);
        // Each entry is parent key, own key, text. An empty parent makes a top node, and parents
        // are listed before their children.
        const char16_t* nodes[][3] = {{u"", u"hall", u"游戏大厅"},    {u"hall", u"casual", u"休闲区"},
                                      {u"casual", u"cards", u"斗地主"},  {u"cards", u"happy", u"欢乐场"},
                                      {u"casual", u"chess", u"象棋"},    {u"hall", u"arena", u"竞技区"},
                                      {u"arena", u"duel", u"单挑场"},    {u"", u"shop", u"商城"}};
        for (const auto& n : nodes) {
            std::u16string text = n[2];
            tree.Add_Node(n[0], n[1], text, -1, 0);
        }
        // The six rows are hall, casual, cards, chess, arena and shop; the children of cards and
        // arena stay folded away.
        tree.Node_OpenClose(u"casual", toolkit::kTrue);  // and its parent; six rows for five places
        ASSERT_EQ(f.ListBoxExs.UBound(), 1);
        toolkit::UI_clsListBoxEx& grouped = f.ListBoxExs(1);
        // Here the order is text, group key, own key. An entry without a group key is itself a
        // group, and its own key is what the members below it name.
        const char16_t* items[][3] = {{u"好友", u"", u"friends"}, {u"张三", u"friends", u"f1"},
                                      {u"<c:255,255,128,128>李四</c>", u"friends", u"f2"},
                                      {u"陌生人", u"", u"others"}, {u"王五", u"others", u"o1"}};
        for (const auto& item : items) grouped.AddItem(item[0], item[1], item[2]);
        constexpr int kW = 520, kH = 260;
        mod_QuillonEx::BeginFrame();
        init.BeginRender();
        // The window is drawn first so that its controls lie on top of it, and the order of the
        // loops decides which kind covers another. They start at 1 because slot 0 is unused.
        f.DxForm().Render();
        for (int i = 1; i <= f.Pictures.UBound(); ++i) f.Pictures(i).Render();
        for (int i = 1; i <= f.Labels.UBound(); ++i) f.Labels(i).Render();
        for (int i = 1; i <= f.ListBoxes.UBound(); ++i) f.ListBoxes(i).Render();
        for (int i = 1; i <= f.Buttons.UBound(); ++i) f.Buttons(i).Render();
        for (int i = 1; i <= f.ProgressBars.UBound(); ++i) f.ProgressBars(i).Render();
        for (int i = 1; i <= f.TextBoxes.UBound(); ++i) f.TextBoxes(i).Render();
        for (int i = 1; i <= f.CmdFormats.UBound(); ++i) f.CmdFormats(i).Render();
        for (int i = 1; i <= f.Animations.UBound(); ++i) f.Animations(i).Render();
        for (int i = 1; i <= f.Sliders.UBound(); ++i) f.Sliders(i).Render();
        for (int i = 1; i <= f.ComboBoxes.UBound(); ++i) f.ComboBoxes(i).Render();
        for (int i = 1; i <= f.TreeViews.UBound(); ++i) f.TreeViews(i).Render();
        for (int i = 1; i <= f.ListBoxExs.UBound(); ++i)
            f.ListBoxExs(i).Render(-1, -1, toolkit::kFalse, toolkit::kFalse, toolkit::kFalse);
        // The pixels are read before EndRender, while the back buffer still holds this frame, and
        // only a 520 x 260 part of the 1024 x 768 window is taken.
        FIBITMAP* shot = toolkit::test::BackBuffer(mod_QuillonEx::EngineDevice(), kW, kH);
        init.EndRender();
        // FormTableTest loads this same form.png as its sample picture, so moving or renaming it
        // affects that test too.
        const std::string golden = std::string(QX_TEST_DATA_DIR) + "/form.png";
        // An updating run writes the image and compares nothing, so it says nothing about whether
        // the drawing changed.
        if (toolkit::test::UpdatingGolden()) {
            EXPECT_TRUE(FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0));
        } else {
            EXPECT_EQ(toolkit::test::CompareWithGolden(shot, golden), 0) << "pixels differ from " << golden;
        }
        // The bitmap belongs to this test. The checks above are EXPECTs, so this line is reached
        // even when the images differ.
        FreeImage_Unload(shot);
        // The sample installation's description builds the platform client's windows too.
        clsOperXML hall;
        const auto hallRoot = hall.LoadXMLString(ReadBase64File(std::string(QX_INSTALL_DIR) + "/data/UI/dating.xml"));
        // Both windows come from one parsed root, each picked by name, and are added to the table
        // beside the first.
        const int16_t tip = CreateFormFromXml(u"大厅提示", hallRoot, 0);
        ASSERT_GT(tip, 0);
        EXPECT_EQ(Forms(tip).Buttons.UBound(), 2);
        EXPECT_EQ(Forms(tip).Labels.UBound(), 2);
        EXPECT_EQ(Forms(tip).Buttons(1).caption(), u"确定");
        const int16_t message = CreateFormFromXml(u"消息内容", hallRoot, 0);
        ASSERT_GT(message, 0);
        EXPECT_EQ(Forms(message).CmdFormats.UBound(), 1);
        EXPECT_EQ(Forms(message).Sliders.UBound(), 1);
        // The controls go first, then the toolkit that draws them, then the shared device pointer,
        // which must not outlast the engine that owns the device.
        InitFormTable();
        init.Unload();
        toolkit::UI().Device = nullptr;
    }
    mod_QuillonEx::EndEngine();
    mod_QuillonEx::ResetExports();
    platform::window::DestroyWindow(window);
    // The folder is removed last because the engine was given it for its log.
    std::filesystem::remove_all(logDir);
}

}  // namespace
