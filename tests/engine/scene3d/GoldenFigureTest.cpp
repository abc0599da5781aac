// The sample installation's skinned dealer figure, written to a pack by the figure tool and
// loaded through the resource groups' readers (mesh, skeleton stream, animation, model), posed
// on the injected clock and drawn through the render system at two animation times; each frame
// is compared with a committed image. QX_UPDATE_GOLDEN=1 in the environment rewrites them.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/scene3d/AnimationPlayer.h"
#include "engine/scene3d/DataStream.h"
#include "engine/scene3d/Entity.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/Model.h"
#include "engine/scene3d/ModelManager.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/SkeletalAnimation.h"
#include "engine/scene3d/Skeleton.h"
#include "engine/scene3d/TransformNode.h"
#include "platform/gfx/D3dxMath.h"
#include "platform/system/Clock.h"
#include "tests/engine/golden/GoldenFrame.h"
#include "tests/engine/core/Fixtures.h"
#include "tools/figurewriter/SkinnedFigure.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;
// Poses a skinned figure at two moments of its animation, draws each pose to the back buffer and
// checks the pixels. The generated pack goes to a temporary folder, and the sources opened on it
// feed the resource group, whose finished pieces give the mesh, animation and model as objects and
// the skeleton as raw bytes. The entity joins these, and the test clock decides which pose a draw
// shows. Loading and binding must come before the clock restarts, and the clock must be advanced
// before each draw. Loose pixel counts come first, then the comparison with the committed images.
constexpr uint32_t kWidth = 200, kHeight = 280;
constexpr uint32_t kBackground = 0x1E5A32u;  // card-table green

using qxtest::Bitmap;

Bitmap Shot(gfx::IDevice* device) { return qxtest::ReadBackBuffer(device, kWidth, kHeight); }

uint32_t At(FIBITMAP* b, uint32_t x, uint32_t y) {
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(b, static_cast<int>(kHeight - 1 - y)))[x] & 0xFFFFFFu;
}

TEST(GoldenFigure, SampleDealerAtTwoAnimationTimes) {
    platform::sys::TestClock clock(10000);
    test::TempDir dir;
    const qx::figure::FigureFiles files = qx::figure::MakeDealerFigure();
    ASSERT_GE(files.boneCount, 2u);
    ASSERT_TRUE(qx::figure::WriteFigurePack(files, dir.Path().c_str(), "figures"));

    gfx::RefPtr<gfx::IDevice> device;
    gfx::PresentParameters pp;
    pp.backBufferWidth = kWidth;
    pp.backBufferHeight = kHeight;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = gfx::Format::D24S8;
    ASSERT_EQ(gfx::CreateDevice(0, 0, &pp, device.put()), gfx::kOk);
    Root3D root(device.get(), gfx::Format::D24S8);
    ModelManager models;
    SourceFileManager sources;
    ResourceGroupManager groups(device.get(), false);
    sources.AddSource(dir.File("figures.pdp").c_str(), 0, 0, 0, 0);
    sources.AddSource(dir.File("figures.vnp").c_str(), 0, 0, 0, 0);

    // The dealer: look 60, body part 3; each file is one frame of its block.
    ResourceGroup* group = groups.CreateGroup("player", 700, 7000);
    // The entry is looked up straight after the request, so the load has to finish inside
    // RequestResource. A piece that is not COMPLETE is reported with its code and frame and comes
    // back as null, which the ASSERT after the four calls turns into a stop.
    auto load = [&](int32_t code, int32_t frame, int32_t loadType) -> PieceLoad* {
        const ResourceKey key = ResourceKey::MakeKind16(60, 3, code, frame);
        group->RequestResource(nullptr, key, 0, loadType, 0);
        GroupEntry* entry = group->FindEntry(key);
        EXPECT_TRUE(entry && entry->state == GroupEntry::COMPLETE) << code << " " << frame;
        return entry && entry->state == GroupEntry::COMPLETE ? &entry->pieces[0] : nullptr;
    };
    PieceLoad* meshPiece = load(1, 0, 9);
    PieceLoad* skeletonPiece = load(2, 0, 3);
    PieceLoad* animationPiece = load(3, 9, 7);
    PieceLoad* modelPiece = load(4, 0, 5);
    ASSERT_TRUE(meshPiece && skeletonPiece && animationPiece && modelPiece);
    // The object pointer does not tell its type, so each cast must match the load type asked for
    // above: 9 gave the mesh, 7 the animation, 5 the model. The skeleton has no cast, as its piece
    // is read as a byte stream.
    auto* mesh = static_cast<Mesh*>(meshPiece->object);
    auto* animation = static_cast<SkeletalAnimation*>(animationPiece->object);
    auto* model = static_cast<Model*>(modelPiece->object);
    EXPECT_TRUE(mesh->current);
    EXPECT_EQ(animation->length, files.length);
    ASSERT_TRUE(model->FindTexture(1) && model->FindTexture(1)->IsLoaded());

    Skeleton skeleton;
    DataStream stream(skeletonPiece->stream.data(), skeletonPiece->stream.size());
    ASSERT_TRUE(models.GetSkeletonSerializer().ImportSkeleton(skeleton, stream));
    Entity entity;
    ASSERT_TRUE(entity.SetMesh(mesh, &model->materials));
    ASSERT_TRUE(entity.BindSkeleton(&skeleton));
    TransformNode node;
    node.SetOrientation(Quaternion::FromAngleAxis(0.35f, Vector3(0, 1, 0)));  // three-quarter view
    entity.SetNode(&node);
    AnimationClock animClock;
    animClock.CreatePlayback(0.0f, 1.0f, 1.0f, 1);
    entity.SetClock(&animClock);
    AnimationPlayer player;
    player.animation = animation;
    AnimationPlayer::Attach(&skeleton, &player);
    animClock.Restart();

    RenderSystem& system = *root.GetRenderSystem();
    Light* light = root.CreateLight();
    light->type = Light::DIRECTIONAL;
    light->direction = Vector3(0.3f, -0.5f, 0.8f).NormalisedCopy();
    system.SetLight(light, 0);
    system.SetAmbientLight(0.35f, 0.35f, 0.35f);
    const gfx::Matrix view = gfx::MatrixLookAtLH({0, 1.3f, -3.1f}, {0, 1.02f, 0}, {0, 1, 0});
    // The cast makes the division a float one: 200 / 280 is 0.714, where whole numbers would give
    // 0.
    const gfx::Matrix projection = gfx::MatrixPerspectiveFovLH(0.78f, float(kWidth) / kHeight, 0.5f, 20.0f);
    device->SetTransform(gfx::TransformState::View, &view);
    device->SetTransform(gfx::TransformState::Projection, &projection);

    Bitmap frames[2];
    const uint32_t times[2] = {450, 1250};
    uint32_t at = 0;
    for (int i = 0; i < 2; ++i) {
        // Advance takes a step, not a moment: 450 for the first frame, then 1250 - 450 = 800 for
        // the second.
        clock.Advance(times[i] - at);
        at = times[i];
        // Depth is cleared with the colour, or the first pose would hide parts of the second.
        device->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, 0xFF000000u | kBackground, 1.0f, 0);
        device->BeginScene();
        system.DrawEntity(true, entity, nullptr, nullptr, nullptr);
        device->EndScene();
        frames[i] = Shot(device.get());
    }

    // Whatever the committed images: the figure stands on the table cloth with its dark vest and
    // white shirt, and the dealing arm has moved between the two times.
    for (const Bitmap& f : frames) {
        EXPECT_EQ(At(f.get(), 1, 1), kBackground);
        int vest = 0, shirt = 0;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t p = At(f.get(), x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // The cloth colour 0x1E5A32 has green 0x5A, above 0x40, so background pixels never
                // count as vest.
                if (r < 0x40 && g < 0x40 && b < 0x48) ++vest;
                if (r > 0xD0 && g > 0xD0 && b > 0xD0) ++shirt;
            }
        EXPECT_GT(vest, 800);
        EXPECT_GT(shirt, 300);
    }
    // Two equal frames would mean that the clock no longer moves the skin; of 56000 pixels more
    // than 200 must differ.
    int moved = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) moved += At(frames[0].get(), x, y) != At(frames[1].get(), x, y);
    EXPECT_GT(moved, 200);

    qxtest::ExpectMatchesGolden(frames[0].get(), "figure_450.png");
    qxtest::ExpectMatchesGolden(frames[1].get(), "figure_1250.png");
}

}  // namespace
}  // namespace quillon
