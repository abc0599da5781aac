// The picture character: a 3D picture reference rendered into six frames of the picture
// target's size and anchor, the reduced assembly's rules, and the shadow sprites and picture
// character that come with the picture target.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstring>

#include "engine/core/device/RenderDevice.h"
#include "engine/core/resources/PictureRecords.h"
#include "engine/core/scene/Camera.h"
#include "engine/core/scene/SceneManager.h"
#include "engine/scene3d/PictureCharSprite3D.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/ShadowSprite.h"
#include "platform/gfx/D3dxMath.h"
#include "tests/engine/scene3d/FigureFixture.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;

// Pixels whose alpha is not zero, and the bounding rows of them.
int Drawn(FIBITMAP* b, int* top = nullptr, int* bottom = nullptr) {
    int n = 0;
    const int w = static_cast<int>(FreeImage_GetWidth(b)), h = static_cast<int>(FreeImage_GetHeight(b));
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = FreeImage_GetScanLine(b, h - 1 - y);
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3] != 0) {
                ++n;
                if (top && (*top < 0 || y < *top)) *top = y;
                if (bottom && y > *bottom) *bottom = y;
            }
    }
    return n;
}

struct PictureFigure : ::testing::Test {
    test::FigureRig rig{64, 64};
    void SetUp() override {
        ASSERT_TRUE(test::WritePictureFigurePack(rig.files, rig.dir.Path(), "pictures", 77, 2, 80.0f));
        rig.sources->AddSource(rig.dir.File("pictures.pdp").c_str(), 0, 0, 0, 0);
        rig.sources->AddSource(rig.dir.File("pictures.vnp").c_str(), 0, 0, 0, 0);
        ASSERT_TRUE(rig.root->GetRenderSystem()->CreatePictureTarget(512, 512, 12));
    }
    RenderSystem& System() { return *rig.root->GetRenderSystem(); }
};

TEST_F(PictureFigure, SixFramesOfTheTargetSizeAndAnchor) {
    ASSERT_TRUE(System().GetOwnPictureCharacter());
    ASSERT_TRUE(System().GetShadowSprite(0) && System().GetShadowSprite(1));
    EXPECT_EQ(System().GetShadowSprite(1)->GetPictureKey(), ResourceKey(64, ((uint64_t{6} << 32) | 13) << 16));

    const PictureRef ref = test::PictureFigureRef(77, 2, 2, 0);  // action byte 0: action 3, direction 2
    Picture* picture = PictureCharSprite3D::RenderReference(System(), ref);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->pieceCount, 6);
    EXPECT_EQ(picture->headerValue, static_cast<int32_t>(rig.files.length / 5));
    for (int i = 0; i < 6; ++i) {
        const PictureFrame& f = picture->frames[i];
        ASSERT_TRUE(f.bitmap);
        EXPECT_EQ(f.width, 512.0f);
        EXPECT_EQ(f.height, 512.0f);
        EXPECT_EQ(f.x, -256.0f);
        EXPECT_EQ(f.y, -376.0f);
        int top = -1, bottom = -1;
        const int drawn = Drawn(f.bitmap, &top, &bottom);
        EXPECT_GT(drawn, 3000) << "frame " << i;
        // The figure stands on the anchor 120 pixels below the centre and rises above it.
        EXPECT_NEAR(bottom, 256 + 120, 12) << i;
        EXPECT_LT(top, 256) << i;
    }
    // The clip is sampled from its start to its end: the dealing arm moves.
    int moved = 0;
    for (uint32_t y = 0; y < 512; ++y)
        moved += std::memcmp(FreeImage_GetScanLine(picture->frames[0].bitmap, static_cast<int>(y)),
                             FreeImage_GetScanLine(picture->frames[2].bitmap, static_cast<int>(y)), 512 * 4) != 0;
    EXPECT_GT(moved, 10);
    SourceFileManager::FreePicture(picture);

    // The character is taken down after each picture, and the next one is made the same way.
    EXPECT_EQ(System().GetOwnPictureCharacter()->Pending().state, PartSet::IDLE);
    Picture* again = PictureCharSprite3D::RenderReference(System(), test::PictureFigureRef(77, 2, 3, 9));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pieceCount, 6);
    SourceFileManager::FreePicture(again);
}

TEST_F(PictureFigure, ReferencesThatCannotBeDrawnGiveNoPicture) {
    PictureRef direct = test::PictureFigureRef(77, 2, 2, 0);
    direct.bytes[0] = 16;  // a direct type-25 part: attached, without a body
    EXPECT_EQ(PictureCharSprite3D::RenderReference(System(), direct), nullptr);
    EXPECT_EQ(PictureCharSprite3D::RenderReference(System(), test::PictureFigureRef(78, 2, 2, 0)), nullptr)
        << "no such look";
    PictureCharSprite3D& c = *System().GetOwnPictureCharacter();
    c.BeginCompose(0);
    c.AddPart(77, 2, 25, 0, 0);
    c.Assemble(7, 1);
    EXPECT_FALSE(c.BuildNow()) << "the single model has no clip for action 7";
    c.Reset();
}

// With a scene, the picture character stands on the scene's layer like every character, and
// the picture still shows it whole, whether the device holds no view yet (no frame drawn) or
// the scene camera's (which turns z around).
TEST_F(PictureFigure, OnTheScenesLayerAndStillInThePicture) {
    RenderDevice sceneDevice{1024.0f, 768.0f};
    SceneManager scene{1024.0f, 768.0f, &sceneDevice};
    const float depth = scene.GetCameraDistance();
    ASSERT_GT(depth, 10.0f);

    PictureCharSprite3D& c = *System().GetOwnPictureCharacter();
    c.BeginCompose(0);
    c.AddPart(77, 2, 25, 0, 0);
    c.Assemble(3, 1);
    ASSERT_TRUE(c.BuildNow());
    c.SetScreenPosition(5.0f, 7.0f);
    const Vector3 at = c.PictureSlot()->node.GetPosition();
    EXPECT_FLOAT_EQ(at.x, 5.0f);
    EXPECT_FLOAT_EQ(at.y, 7.0f);
    EXPECT_FLOAT_EQ(at.z, -depth) << "minus the layer depth, as the character sprite places itself";
    EXPECT_FLOAT_EQ(c.GetDepth(), -depth);
    c.ReleaseNow();
    c.Reset();

    scene.GetCamera()->UpdateView();
    const Matrix4 camera = RenderDevice::ToDeviceViewMatrix(scene.GetCamera()->GetViewMatrix());
    gfx::Matrix cameraView;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) cameraView.m[r][k] = camera[r][k];
    const gfx::Matrix views[] = {gfx::MatrixIdentity(), cameraView};
    int counts[2] = {};
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(v);
        rig.device->SetTransform(gfx::TransformState::View, &views[v]);
        Picture* picture = PictureCharSprite3D::RenderReference(System(), test::PictureFigureRef(77, 2, 2, 0));
        ASSERT_TRUE(picture);
        for (int i = 0; i < picture->pieceCount; i += 5) {
            int top = -1, bottom = -1;
            const int drawn = Drawn(picture->frames[i].bitmap, &top, &bottom);
            EXPECT_GT(drawn, 3000) << "frame " << i;
            EXPECT_NEAR(bottom, 256 + 120, 12) << i;
            EXPECT_LT(top, 256) << i;
            if (i == 0) counts[v] = drawn;
        }
        SourceFileManager::FreePicture(picture);
        gfx::Matrix restored;
        rig.device->GetTransform(gfx::TransformState::View, &restored);
        EXPECT_EQ(std::memcmp(&restored, &views[v], sizeof restored), 0) << "the view is given back";
    }
    // Not cut by the near plane in either view: about as many pixels both ways.
    EXPECT_NEAR(counts[0], counts[1], counts[0] / 10);
}

}  // namespace
}  // namespace quillon
