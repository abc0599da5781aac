// A window of every control kind in the sample skin, built from its Base64 description on the
// loaded engine (engine pictures included), drawn in one UI pass and compared with a committed
// image (QX_UPDATE_GOLDEN=1 rewrites it). The list gets two rows before the frame. Kinds whose
// controls are not in this build yet (tree view, grouped list) add nothing to the picture. The sample installation's own description is built as well.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstdlib>
#include <filesystem>

#include "tests/hall/common/TempFolder.h"
#include "hall/common/Mod_Form.h"
#include "hall/common/clsOperXML.h"
#include "hall/common/mod_QuillonEx.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Window.h"
#include "tests/TestPaths.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tests/toolkit/support/EngineHost.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_clsInit.h"

namespace {

namespace gfx = platform::gfx;
using namespace Mod_Form;

FIBITMAP* Shot(gfx::IDevice* device, int w, int h) {
    gfx::RefPtr<gfx::ISurface> back;
    device->GetBackBuffer(0, gfx::BackBufferType::Mono, back.put());
    gfx::LockedRect locked;
    const gfx::Rect r{0, 0, w, h};
    back->LockRect(&locked, &r, 0);
    FIBITMAP* image = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
        BYTE* row = FreeImage_GetScanLine(image, h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[3 * x + FI_RGBA_RED] = (src[x] >> 16) & 0xFF;
            row[3 * x + FI_RGBA_GREEN] = (src[x] >> 8) & 0xFF;
            row[3 * x + FI_RGBA_BLUE] = src[x] & 0xFF;
        }
    }
    back->UnlockRect();
    return image;
}

int Differing(FIBITMAP* shot, const std::string& golden) {
    FIBITMAP* want = FreeImage_Load(FIF_PNG, golden.c_str(), 0);
    if (!want) return -1;
    FIBITMAP* want24 = FreeImage_ConvertTo24Bits(want);
    FreeImage_Unload(want);
    int differing = 0;
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    for (int y = 0; y < h; ++y) {
        const BYTE* a = FreeImage_GetScanLine(shot, y);
        const BYTE* b = FreeImage_GetScanLine(want24, y);
        for (int i = 0; i < 3 * w; ++i) differing += a[i] != b[i];
    }
    FreeImage_Unload(want24);
    if (differing) FreeImage_Save(FIF_PNG, shot, (::testing::TempDir() + "/actual_form.png").c_str(), 0);
    return differing;
}

TEST(GoldenForm, EveryKindFromItsDescriptionInTheSampleSkin) {
    platform::sys::TestClock clock(5000);
    mod_QuillonEx::ResetExports();
    const auto window = qxtest::HeadlessClientWindow(1024, 768, u"golden");
    const auto logDir = ProcessTempPath("qx_golden_form_log");
    std::filesystem::create_directories(logDir);
    ASSERT_TRUE(mod_QuillonEx::InitEngine(window, 1024, 768, 1, platform::text::FromUtf8(logDir.string())));
    mod_QuillonEx::AddResourceFolder(platform::text::FromUtf8(std::string(QX_INSTALL_DIR) + "/data/"));
    mod_QuillonEx::EndInitialize();
    {
        toolkit::UI_clsInit init;
        init.InitDX(mod_QuillonEx::EngineDevice(), window, std::string(QX_INSTALL_DIR) + "/fonts/msyh.ttf", u"", "");
        ASSERT_TRUE(toolkit::test::LoadSampleSkin(init, QX_INSTALL_DIR, u"dating"));
        InitFormTable();
        clsOperXML xml;
        const auto root = xml.LoadXMLString(ReadBase64File(std::string(QX_BIN_DIR) + "/hall-forms.xml"));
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
        EXPECT_NE(f.Pictures(1).OriginalWidth(), 40);
        EXPECT_EQ(f.ListBoxes(1).GetColumnWidth(2), 50);
        toolkit::UI_clsListBox& list = f.ListBoxes(1);
        const char16_t* rows[2][3] = {{u"一号桌", u"张三", u"3/4"}, {u"二号桌", u"李四", u"1/4"}};
        for (const auto& row : rows) {
            list.add(row[0], 0, u"", 0xFFFFFFFFu);
            list.AddColumnText(list.Count(), 1, row[1], 0);
            list.AddColumnText(list.Count(), 2, row[2], 0);
            list.SetColumnText(list.Count(), 0, row[0]);  // builds the row's image
        }
        list.Selected(1);
        constexpr int kW = 400, kH = 260;
        mod_QuillonEx::BeginFrame();
        init.BeginRender();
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
        FIBITMAP* shot = Shot(mod_QuillonEx::EngineDevice(), kW, kH);
        init.EndRender();
        const std::string golden = std::string(QX_TEST_DATA_DIR) + "/form.png";
        if (const char* update = std::getenv("QX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
            EXPECT_TRUE(FreeImage_Save(FIF_PNG, shot, golden.c_str(), 0));
        } else {
            EXPECT_EQ(Differing(shot, golden), 0) << "pixels differ from " << golden;
        }
        FreeImage_Unload(shot);
        // The sample installation's description builds the platform client's windows too.
        clsOperXML hall;
        const auto hallRoot = hall.LoadXMLString(ReadBase64File(std::string(QX_INSTALL_DIR) + "/data/UI/dating.xml"));
        const int16_t tip = CreateFormFromXml(u"大厅提示", hallRoot, 0);
        ASSERT_GT(tip, 0);
        EXPECT_EQ(Forms(tip).Buttons.UBound(), 2);
        EXPECT_EQ(Forms(tip).Labels.UBound(), 2);
        EXPECT_EQ(Forms(tip).Buttons(1).caption(), u"确定");
        const int16_t message = CreateFormFromXml(u"消息内容", hallRoot, 0);
        ASSERT_GT(message, 0);
        EXPECT_EQ(Forms(message).CmdFormats.UBound(), 1);
        EXPECT_EQ(Forms(message).Sliders.UBound(), 1);
        InitFormTable();
        init.Unload();
        toolkit::UI().Device = nullptr;
    }
    mod_QuillonEx::EndEngine();
    mod_QuillonEx::ResetExports();
    platform::window::DestroyWindow(window);
    std::filesystem::remove_all(logDir);
}

}  // namespace
