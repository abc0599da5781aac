// A short Chinese line from GBK bytes, rendered and compared with a committed image.
// QX_UPDATE_GOLDEN=1 in the environment rewrites the image instead.
#include <FreeImage.h>

#include <cstdlib>
#include <string>

#include "tests/engine/fonts/FontTestSupport.h"

namespace quillon::test {
namespace {

using GoldenText = FontTest;

void CompareOrWrite(FIBITMAP* bitmap, const std::string& name) {
    std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    const char* update = std::getenv("QX_UPDATE_GOLDEN");
    if (update && *update == '1') {
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
        return;
    }
    Bitmap golden(FreeImage_Load(FIF_PNG, path.c_str(), 0));
    ASSERT_TRUE(golden) << path;
    ASSERT_EQ(32u, FreeImage_GetBPP(golden.get()));
    ASSERT_EQ(Width(bitmap), Width(golden.get()));
    ASSERT_EQ(Height(bitmap), Height(golden.get()));
    int differing = 0;
    for (unsigned y = 0; y < Height(bitmap); ++y)
        for (unsigned x = 0; x < Width(bitmap); ++x) differing += PixelAt(bitmap, x, y) != PixelAt(golden.get(), x, y);
    EXPECT_EQ(0, differing) << name;
}

TEST_F(GoldenText, ChineseLineFromGbkBytes) {
    // "欢迎来到游戏大厅！" as the clients pass it: GBK bytes.
    const std::string gbk = "\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xA3\xA1";
    ASSERT_EQ(Gbk("欢迎来到游戏大厅！"), gbk);
    Bitmap line(fonts->GetCharFiImg(YaHei(16).c_str(), gbk.c_str(), 0xFFFFE080, 1, 1, 0, 0xFF202020));
    ASSERT_TRUE(line);
    CompareOrWrite(line.get(), "chinese_line.png");
    Bitmap framed(fonts->GetStringFiImg(SongTi(12).c_str(), gbk.c_str(), 0xFFFFFFFF, 0, 1, 0, 0));
    ASSERT_TRUE(framed);
    CompareOrWrite(framed.get(), "chinese_box.png");
}

}  // namespace
}  // namespace quillon::test
