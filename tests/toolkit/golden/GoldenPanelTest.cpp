// The toolkit started on the device of the loaded libQuillonEx.so, measuring and rendering
// through its exported glyph functions; one frame of a skin-composed panel is compared with a
// committed image.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/text/TextCodec.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tests/toolkit/support/SamplePanel.h"
#include "toolkit/controls/UI_clsAnimation.h"
#include "toolkit/core/UI_EngineLink.h"
#include "toolkit/core/UI_SharedState.h"
#include "toolkit/core/UI_modFreeType.h"

namespace toolkit::test {
namespace {

namespace gfx = platform::gfx;

// Each test gets a freshly started engine with the sample skin loaded, and ends it again in
// TearDown, so device state does not pass from one test to the next.
class EngineToolkit : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<EngineHost>(QX_INSTALL_DIR);
        ASSERT_TRUE(host->Started()) << host->Error();
        ASSERT_TRUE(LoadSampleSkin(host->Init(), QX_INSTALL_DIR, u"dating"));
    }
    void TearDown() override { host.reset(); }
    std::unique_ptr<EngineHost> host;
};

TEST_F(EngineToolkit, LabelTexturesAreAsWideAsTheEngineMeasuresAndRenderedOnce) {
    UI_clsLabel label;
    label.Create();
    label.SetfontSize(16);
    // The count may already include earlier renders, so the test compares against a reading taken
    // just before the caption is set.
    const uint64_t before = TextRenderCount();
    label.Setcaption(u"欢迎 Quillon");
    EXPECT_EQ(TextRenderCount(), before + 1);
    ASSERT_EQ(label.Runs().size(), 1u);
    ASSERT_TRUE(label.Runs()[0].texture);
    // The engine's font key is the font name followed by the size, and both key and text go in as
    // GBK. The label's width must equal this measurement exactly.
    const int32_t engineWidth = host->EngineTextWidth(platform::text::Utf8ToGbk("宋体16"), platform::text::Utf8ToGbk("欢迎 Quillon"));
    EXPECT_GT(engineWidth, 60);
    EXPECT_EQ(label.Runs()[0].width, engineWidth);
    EXPECT_EQ(label.width(), engineWidth);
    // Two frames leave the count unchanged: the texture made when the caption was set is drawn
    // again and not rendered anew.
    host->Frame([&] { label.Render(); });
    host->Frame([&] { label.Render(); });
    EXPECT_EQ(TextRenderCount(), before + 1);
    // "雅黑" was not registered: text in it renders as nothing.
    UI_clsLabel other;
    other.Create();
    other.SetFontName(u"雅黑");
    other.Setcaption(u"abc");
    EXPECT_FALSE(other.Runs()[0].texture);
    host->Init().CreateFont(std::string(QX_INSTALL_DIR) + "/fonts/msyh.ttf", u"雅黑");
    // Changing the name away and back makes the label build its text again, now that the font is
    // registered.
    other.SetFontName(u"宋体");
    other.SetFontName(u"雅黑");
    EXPECT_TRUE(other.Runs()[0].texture);
}

TEST_F(EngineToolkit, DeviceLossAndResetKeepTheToolkitDrawing) {
    UI_clsLabel label;
    label.Create();
    label.SetfontSize(16);
    label.Setcolor(0xFFFF0000u);
    label.SetLeft(10);
    label.SetTop(10);
    label.Setcaption(u"国国国");
    // The label is made before the loss, so it must survive the whole sequence of loss, reset and
    // re-creation and still draw.
    host->Init().OnLostDevice();
    host->Init().OnResetDevice();
    host->Init().ReCreateObj();
    host->Pass([&] { label.Render(); });
    bool red = false;
    for (int y = 10; y < 30 && !red; ++y)
        for (int x = 10; x < 60 && !red; ++x) red = (host->Pixel(x, y) >> 16) > 0x80;
    host->EndFrame();
    EXPECT_TRUE(red);
}

TEST_F(EngineToolkit, AnimationsReachTheScreenParticleExportsByName) {
    const UI_EngineFunctions& f = EngineFunctions();
    EXPECT_NE(f.AddScreenParticleEffect, nullptr);
    EXPECT_NE(f.DeleteScreenParticleEffect, nullptr);
    EXPECT_NE(f.SetScreenParticleEffectPos, nullptr);
    EXPECT_NE(f.RenderScreenParticleEffect, nullptr);
    // A hosted effect is placed, drawn (restoring the toolkit's drawing state) and deleted
    // through the engine without harm, whether or not its template loads.
    UI_clsAnimation a;
    a.CreateParticleEffect(1, 200, 150);
    EXPECT_EQ(a.width(), 64);
    host->Frame([&] { a.Render(); });
    a.Delete();
    // A handle of 0 means that the animation no longer holds an effect.
    EXPECT_EQ(a.hParticleID(), 0);
}

TEST_F(EngineToolkit, GoldenPanel) {
    SamplePanel panel;
    constexpr int kW = 512, kH = 360;
    host->Pass([&] { panel.Render(); });
    // The shot is taken between Pass and EndFrame, while the drawn pixels are still in the back
    // buffer. ExpectGolden then takes it over and unloads it.
    FIBITMAP* shot = BackBuffer(host->Device(), kW, kH);
    host->EndFrame();
    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/panel.png";
    ExpectGolden(shot, golden);
}

}  // namespace
}  // namespace toolkit::test
