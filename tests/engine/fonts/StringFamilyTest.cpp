// The string family (QL_GetStringSize / QL_GetStringFiImg): bitmap widths plus 2, italic,
// framed boxes.
#include <FreeImage.h>

#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

using StringFamily = FontTest;

TEST_F(StringFamily, MeasureMatchesTheRenderedBitmap) {
    for (const std::string& key : {YaHei(12), SongTi(16), YaHei(24)}) {
        for (const char* utf8 : {"A", "欢迎光临", "Mixed 中文 text"}) {
            for (int style : {0, 2, 4, 6}) {
                SCOPED_TRACE(std::string(utf8) + " style " + std::to_string(style));
                std::string text = Gbk(utf8);
                int32_t w = 0, h = 0;
                int32_t baseline = fonts->GetStringSize(key.c_str(), text.c_str(), &w, &h, style);
                ASSERT_GT(baseline, 2);
                EXPECT_LT(baseline, h);
                Bitmap bmp(fonts->GetStringFiImg(key.c_str(), text.c_str(), 0xFF00FF00, style, 0, 0, 0));
                ASSERT_TRUE(bmp);
                EXPECT_EQ(static_cast<unsigned>(w), Width(bmp.get()));
                EXPECT_EQ(static_cast<unsigned>(h), Height(bmp.get()));
                // Two free columns at the left: the pen starts at 2.
                for (unsigned y = 0; y < Height(bmp.get()); ++y) {
                    EXPECT_EQ(0u, PixelAt(bmp.get(), 0, y) >> 24);
                    EXPECT_EQ(0u, PixelAt(bmp.get(), 1, y) >> 24);
                }
            }
        }
    }
}

TEST_F(StringFamily, ItalicWidensAndPlainIsStable) {
    std::string text = Gbk("斜体文字");
    int32_t w = 0, h = 0, wi = 0, hi = 0, w2 = 0, h2 = 0;
    fonts->GetStringSize(YaHei(16).c_str(), text.c_str(), &w, &h, 0);
    fonts->GetStringSize(YaHei(16).c_str(), text.c_str(), &wi, &hi, 2);
    fonts->GetStringSize(YaHei(16).c_str(), (text + text).c_str(), &w2, &h2, 0);
    EXPECT_GT(wi, w);
    EXPECT_EQ(h, hi);
    EXPECT_EQ(h, h2);
    EXPECT_GT(w2, w);
    // The terminating zero is measured once, whatever the length: 2 + steps of the characters + its step.
    int32_t zeroStep = 2 * w - w2 - 2;
    EXPECT_GE(zeroStep, 2);
}

TEST_F(StringFamily, BoxAddsEightAndKeepsTheFrame) {
    std::string text = Gbk("对话框");
    int32_t w = 0, h = 0;
    fonts->GetStringSize(YaHei(12).c_str(), text.c_str(), &w, &h, 0);
    Bitmap boxed(fonts->GetStringFiImg(YaHei(12).c_str(), text.c_str(), 0xFFFFFFFF, 0, 1, 0, 0));
    ASSERT_TRUE(boxed);
    EXPECT_EQ(static_cast<unsigned>(w + 8), Width(boxed.get()));
    EXPECT_EQ(static_cast<unsigned>(h + 8), Height(boxed.get()));
    EXPECT_EQ(0u, PixelAt(boxed.get(), 0, 0) >> 24);
    EXPECT_EQ(FontManager::BOX_BORDER, PixelAt(boxed.get(), 3, 0));
    EXPECT_EQ(FontManager::BOX_BORDER, PixelAt(boxed.get(), 0, 3));
    EXPECT_EQ(FontManager::BOX_BACKGROUND, PixelAt(boxed.get(), 2, 3));
}

TEST_F(StringFamily, MinimumBoxCentresTheText) {
    std::u16string text = u"中";
    int32_t w = 0, h = 0;
    fonts->MeasureString(text, YaHei(12), 0, &w, &h);
    // Large enough in both directions: the box takes the minimum size.
    Bitmap big(fonts->RenderString(YaHei(12), text, 0xFFFFFFFF, 0, true, false, 0, w + 40, h + 20, 0));
    ASSERT_TRUE(big);
    EXPECT_EQ(static_cast<unsigned>(w + 40), Width(big.get()));
    EXPECT_EQ(static_cast<unsigned>(h + 20), Height(big.get()));
    // Too small in one direction: the plain box.
    Bitmap narrow(fonts->RenderString(YaHei(12), text, 0xFFFFFFFF, 0, true, false, 0, w + 40, h, 0));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(static_cast<unsigned>(w + 8), Width(narrow.get()));
    // The centred text lies 16 columns further right than in the plain box: compare the
    // leftmost opaque white pixel of both.
    auto firstWhite = [](FIBITMAP* b) {
        for (unsigned x = 0; x < Width(b); ++x)
            for (unsigned y = 1; y + 1 < Height(b); ++y)
                if ((PixelAt(b, x, y) & 0xFFFFFF) == 0xFFFFFF) return static_cast<int>(x);
        return -1;
    };
    EXPECT_EQ(firstWhite(narrow.get()) + 16, firstWhite(big.get()));
}

TEST_F(StringFamily, ClearBoxAndUnderline) {
    std::u16string text = u"下划线";
    int32_t w = 0, h = 0;
    fonts->MeasureString(text, YaHei(12), 0, &w, &h);
    Bitmap clear(fonts->RenderString(YaHei(12), text, 0xFF112233, 8, true, false, 0, 0, 0, 1));
    ASSERT_TRUE(clear);
    int bw = static_cast<int>(Width(clear.get())), bh = static_cast<int>(Height(clear.get()));
    EXPECT_EQ(FontManager::CLEAR_BOX_BORDER, PixelAt(clear.get(), 3, 0));
    EXPECT_EQ(FontManager::CLEAR_BOX_BORDER, PixelAt(clear.get(), 0, 0));
    // The underline: scan line 1 from the bottom, columns 4 to width - 5, in the text colour.
    EXPECT_EQ(0u, PixelAt(clear.get(), 3, bh - 2) >> 24);
    for (int x = 4; x <= bw - 5; ++x) EXPECT_EQ(0xFF112233u, PixelAt(clear.get(), x, bh - 2)) << x;
    EXPECT_EQ(0u, PixelAt(clear.get(), bw - 4, bh - 2) >> 24);
    // Without a box the underline bit draws nothing of its own.
    Bitmap bare(fonts->RenderString(YaHei(12), text, 0xFF112233, 8, false, false, 0));
    ASSERT_TRUE(bare);
    EXPECT_EQ(static_cast<unsigned>(w), Width(bare.get()));
}

TEST_F(StringFamily, OutlineKeepsTheSize) {
    std::string text = Gbk("描边");
    int32_t w = 0, h = 0;
    fonts->GetStringSize(YaHei(16).c_str(), text.c_str(), &w, &h, 0);
    Bitmap rim(fonts->GetStringFiImg(YaHei(16).c_str(), text.c_str(), 0xFFFFFFFF, 0, 0, 1, 0xFF000000));
    ASSERT_TRUE(rim);
    EXPECT_EQ(static_cast<unsigned>(w), Width(rim.get()));
    bool dark = false;
    for (unsigned y = 0; y < Height(rim.get()); ++y)
        for (unsigned x = 0; x < Width(rim.get()); ++x) {
            uint32_t p = PixelAt(rim.get(), x, y);
            dark |= (p >> 24) > 128 && (p & 0xFFFFFF) == 0;
        }
    EXPECT_TRUE(dark);
}

}  // namespace
}  // namespace quillon::test
