// A built 3D character drawn by its own Render: the figure through the render system, the
// shadow quad under its feet and its colour tint; compared with a committed image
// (QX_UPDATE_GOLDEN=1 in the environment rewrites it).
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/resources/ResourceGroup.h"
#include "engine/scene3d/CharSprite3D.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/ShadowSprite.h"
#include "platform/gfx/D3dxMath.h"
#include "tests/engine/golden/GoldenFrame.h"
#include "tests/engine/scene3d/FigureFixture.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;
constexpr uint32_t kWidth = 200, kHeight = 280;
constexpr uint32_t kBackground = 0x1E5A32u;

using qxtest::Bitmap;

Bitmap Shot(gfx::IDevice* device) { return qxtest::ReadBackBuffer(device, kWidth, kHeight); }

uint32_t At(FIBITMAP* b, uint32_t x, uint32_t y) {
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(b, static_cast<int>(kHeight - 1 - y)))[x] & 0xFFFFFFu;
}

TEST(GoldenCharacter, FigureShadowAndTint) {
    test::FigureRig rig(kWidth, kHeight);
    ASSERT_TRUE(test::WritePictureFigurePack(rig.files, rig.dir.Path(), "pictures", 77, 2, 80.0f));
    rig.sources->AddSource(rig.dir.File("pictures.pdp").c_str(), 0, 0, 0, 0);
    rig.sources->AddSource(rig.dir.File("pictures.vnp").c_str(), 0, 0, 0, 0);
    RenderSystem& system = *rig.root->GetRenderSystem();
    ASSERT_TRUE(system.CreatePictureTarget(64, 64, 12));

    // The shadow picture: a 64 x 33 half-transparent black ellipse, delivered to the first sprite.
    gfx::RefPtr<gfx::ITexture> texture;
    ASSERT_EQ(rig.device->CreateTexture(64, 64, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, texture.put()),
              gfx::kOk);
    gfx::LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), gfx::kOk);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = (x - 31.5f) / 32.0f, dy = (y - 31.5f) / 32.0f;
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] =
                dx * dx + dy * dy < 1.0f ? 0x90000000u : 0u;
        }
    texture->UnlockRect(0);
    GroupEntry entry;
    FrameRecord frame;
    frame.width = 64;
    frame.height = 33;
    entry.frame = &frame;
    entry.pieces.resize(1);
    entry.pieces[0].texture = texture.get();
    NotificationMessage message;
    message.state = GroupEntry::COMPLETE;
    message.resource = &entry;
    system.GetShadowSprite(0)->OnNotify(message, 0);
    ASSERT_TRUE(system.GetShadowSprite(0)->IsBuilt());

    // The dealer as a plain body (kind-8 keys), facing the viewer and tinted red.
    CharSprite3D figure("player", nullptr, 0);
    ASSERT_TRUE(figure.Initialise());
    figure.BeginCompose(0);
    figure.AddPart(77, 2, 2, 0, 0);
    figure.Assemble(9, 1);
    figure.EnsureLoaded();
    rig.queue.Dispatch();
    ASSERT_TRUE(figure.EnsureLoaded());
    figure.SetColorMode(3, 255, 110, 110);
    figure.SetPosition(Vector3(0, -100, 200));

    Light* light = rig.root->CreateLight();
    light->type = Light::DIRECTIONAL;
    light->direction = Vector3(0.3f, -0.5f, 0.8f).NormalisedCopy();
    system.SetLight(light, 0);
    system.SetAmbientLight(0.35f, 0.35f, 0.35f);
    const gfx::Matrix identity = gfx::MatrixIdentity();
    rig.device->SetTransform(gfx::TransformState::View, &identity);

    rig.clock.Advance(450);
    rig.device->Clear(0, nullptr, gfx::ClearFlags::Target | gfx::ClearFlags::ZBuffer, 0xFF000000u | kBackground, 1.0f, 0);
    rig.device->BeginScene();
    figure.Render();
    rig.device->EndScene();
    Bitmap shot = Shot(rig.device.get());

    // Whatever the committed image: the table shows at the corner, the shadow darkens the cloth
    // beside the feet (91 pixels below the centre, 9 above the figure's position), and the
    // white shirt comes out red.
    EXPECT_EQ(At(shot.get(), 1, 1), kBackground);
    const uint32_t shadow = At(shot.get(), 100 + 28, 140 + 91);
    EXPECT_LT((shadow >> 8) & 0xFF, (kBackground >> 8) & 0xFF) << std::hex << shadow;
    int red = 0, white = 0, drawn = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const uint32_t p = At(shot.get(), x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            drawn += p != kBackground;
            if (r > 0xC0 && g < 0x90 && b < 0x90) ++red;
            if (r > 0xD0 && g > 0xD0 && b > 0xD0) ++white;
        }
    EXPECT_GT(drawn, 3000);
    EXPECT_GT(red, 200) << "the tint turns the shirt red";
    EXPECT_EQ(white, 0);
    qxtest::ExpectMatchesGolden(shot.get(), "character_render.png");
}

}  // namespace
}  // namespace quillon
