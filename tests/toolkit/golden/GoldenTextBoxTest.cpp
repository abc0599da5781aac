// A chat list and a focused one-line box on the loaded libQuillonEx.so: Chinese text, a goods
// link, a plain link and faces of the sample face keyword file (pictures from the sample image
// pack), laid out with the engine's glyphs and compared with a committed image.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/system/Clock.h"
#include "tests/toolkit/support/EngineHost.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "toolkit/controls/UI_clsTextBox.h"
#include "toolkit/core/UI_SharedState.h"

namespace toolkit::test {

namespace {

TEST(EngineTextBox, GoldenChatList) {
    // Declared before the host, the clock is also destroyed after it, so time stands still for the
    // engine's whole life and every run draws the same moment.
    platform::sys::TestClock clock(100000);
    EngineHost host(QX_INSTALL_DIR);
    ASSERT_TRUE(host.Started()) << host.Error();
    ASSERT_TRUE(LoadSampleSkin(host.Init(), QX_INSTALL_DIR, u"dating"));
    host.Init().LoadResFromAct(std::string(QX_INSTALL_DIR) + "/data/UI/images.act");
    // The pack and the face keywords are loaded before either control calls PictureInfoCopy, and
    // both controls call that before they receive text with faces.
    host.Init().LoadKeyWordRes(std::string(QX_INSTALL_DIR) + "/data/UI/faces.xml", 1);
    ASSERT_EQ(UI().FaceTable.size(), 3u);

    UI_clsTextBox list;
    list.CreateFromSkin(u"dating", u"ScrollUp", u"ScrollDown", u"ScrollThumb", u"ScrollSlot", 2, 12, 3, 300, 200, 0,
                        u"宋体");
    list.SetLeft(10);
    list.SetTop(10);
    list.SetWidthFrame(2);
    list.SetFrameColor(0xFF1C2630);
    list.SetVisibleScrollBar(kTrue);
    list.PictureInfoCopy();
    const std::u16string s(1, char16_t(28));
    // A link is character 30, the fields of its spec, character 28, the shown text and character
    // 31. The spec's own fields are separated by 28 as well, so the shown text is simply the last
    // field.
    auto link = [](const std::u16string& spec, const std::u16string& shown) {
        return std::u16string(1, char16_t(30)) + spec + std::u16string(1, char16_t(28)) + shown +
               std::u16string(1, char16_t(31));
    };
    list.AddText(u"欢迎来到牌桌！Welcome", 0xFFFFFFFF, 100, 0, 0, 0, kTrue);
    // The first field tells the two kinds of link apart: 1 for the goods link here, 0 for the
    // plain link in the next line.
    list.AddText(u"获得 " + link(u"1" + s + u"1001" + s + u"2" + s + u"3" + s + u"16" + s + u"6" + s + u"7" + s + u"8",
                                  u"[紫色宝石]") + u" 一颗",
                 0xFFFFFFFF, 1, 0, 0, 0, kTrue);
    list.AddText(u"点这里 " + link(u"0" + s + u"a" + s + u"b", u"[牌局规则]"), 0xFFFFFFFF, 1, 0, 0xFF40C0FF, 0, kTrue);
    // "/1" is also the beginning of "/12", so this line shows whether the longer keyword is
    // recognised.
    list.AddText(u"笑一个/1和星星/12好", 0xFFFFE070, 2, 0, 0, 0, kTrue);
    list.AddText(u"系统：这是一条很长的公告，它会在列表的右边折到下一行继续显示。", 0xFF60FF60, 100, 0, 0, 0, kTrue);

    UI_clsTextBox box;
    box.Create("", "", "", "", 0, 12, 1, 40, 24, 0, "", u"宋体");
    box.SetLeft(10);
    // The box ends at x = 310 and y = 244, inside the 320 x 250 shot.
    box.SetTop(220);
    box.Setheight(24);
    box.Setwidth(300);
    box.PictureInfoCopy();
    box.Settext(u"你好/1");
    box.setFocus(kTrue);

    constexpr int kW = 320, kH = 250;
    host.Pass([&] {
        list.Render();
        box.Render();
    });
    FIBITMAP* shot = BackBuffer(host.Device(), kW, kH);
    host.EndFrame();
    const std::string golden = std::string(QX_TEST_DATA_DIR) + "/textbox.png";
    ExpectGolden(shot, golden);
    // This is reached even when the golden image is rewritten, because the skip in ExpectGolden
    // leaves just that helper.
    list.Delete();
    box.Delete();
}

}  // namespace
}  // namespace toolkit::test
