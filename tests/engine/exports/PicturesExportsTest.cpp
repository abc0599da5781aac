// QL_GetPicture through the loaded library for a clip rendered from a 3D model: six frames of
// the picture target's size, hung 120 pixels below its centre, with the figure drawn in them.
#include <cstring>
#include <string>

#include <FreeImage.h>
#include <gtest/gtest.h>

#include "engine/core/resources/PictureRecords.h"
#include "tests/engine/exports/EngineClientTest.h"
#include "tests/engine/scene3d/PictureFigurePack.h"

namespace {

class PictureExports : public qxtest::EngineClientTest {
protected:
    PictureExports() : EngineClientTest(640, 480) {}
};

TEST_F(PictureExports, ThreeDimensionalClipAnswersWithRenderedFrames) {
    ASSERT_NE(StartEngine(), nullptr);
    const qx::figure::FigureFiles files = qx::figure::MakeDealerFigure();
    ASSERT_TRUE(quillon::test::WritePictureFigurePack(files, folder_, "pictures", 77, 2, 80.0f));
    QX_FN(QL_AddSource2FilePath)((folder_ + "/pictures.pdp").c_str(), 0, 0, 0, 0);
    QX_FN(QL_AddSource2FilePath)((folder_ + "/pictures.vnp").c_str(), 0, 0, 0, 0);
    QX_FN(QL_EndInitialize)();

    const quillon::PictureRef ref = quillon::test::PictureFigureRef(77, 2, 2, 0);
    auto* picture = static_cast<quillon::Picture*>(QX_FN(QL_GetPicture)(&ref));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->pieceCount, 6);
    EXPECT_EQ(picture->headerValue, static_cast<int32_t>(files.length / 5));
    for (int i = 0; i < picture->pieceCount; ++i) {
        const quillon::PictureFrame& f = picture->frames[i];
        ASSERT_NE(f.bitmap, nullptr);
        EXPECT_EQ(f.width, 512.0f);
        EXPECT_EQ(f.height, 512.0f);
        EXPECT_EQ(f.x, -256.0f);
        EXPECT_EQ(f.y, -376.0f);
        // Transparent around the figure, opaque on it: the corner and the body's middle.
        const auto alphaAt = [&](int x, int y) { return FreeImage_GetScanLine(f.bitmap, 511 - y)[x * 4 + 3]; };
        EXPECT_EQ(alphaAt(2, 2), 0);
        int drawn = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) drawn += alphaAt(x, y) != 0;
        EXPECT_GT(drawn, 3000) << "frame " << i;
        EXPECT_NE(alphaAt(256, 300), 0) << "the body covers the point above the anchor, frame " << i;
    }
    QX_FN(QL_ReleasePicture)(picture);

    // A reference whose clip is not 3D, or that names nothing, keeps the plain answers.
    quillon::PictureRef missing = quillon::test::PictureFigureRef(78, 2, 2, 0);
    EXPECT_EQ(QX_FN(QL_GetPicture)(&missing), nullptr);
}

}  // namespace
