// The 3D root and its render system: lights and ambient light, the distortion shader on devices
// with and without pixel shader 1.4, and characters rendered into pictures.
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <cmath>

#include "engine/core/resources/PictureRecords.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/scene3d/AttachmentManager.h"
#include "engine/scene3d/HardwareBufferManager.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/PictureCharacter.h"
#include "engine/scene3d/RenderSystem.h"
#include "engine/scene3d/Root3D.h"
#include "engine/scene3d/ShaderRegistry.h"
#include "engine/scene3d/Surface.h"
#include "tests/engine/scene3d/RecordingDevice.h"

namespace quillon {
namespace {

namespace gfx = platform::gfx;
using test::RecordingDevice;

// The inner block ends the root's life before the test does, so the last checks can see that the
// instance pointers are cleared. The device is declared outside the block because the root uses it
// until it is destroyed.
TEST(Root3DTest, MakesItsManagersAndNumbersLights) {
    RecordingDevice device(64, 64);
    {
        Root3D root(&device, gfx::Format::D24S8);
        EXPECT_EQ(Root3D::Instance(), &root);
        EXPECT_EQ(RenderSystem::Instance(), root.GetRenderSystem());
        EXPECT_EQ(HardwareBufferManager::Instance(), root.GetHardwareBufferManager());
        EXPECT_EQ(AttachmentManager::Instance(), root.GetAttachmentManager());
        EXPECT_EQ(root.GetMaterialManager()->Count(), 0u);
        EXPECT_EQ(root.CreateLight()->id, 1);
        Light* second = root.CreateLight();
        EXPECT_EQ(second->id, 2);
        EXPECT_EQ(second->type, Light::POINT);
        EXPECT_FLOAT_EQ(second->range, 100000.0f);
        EXPECT_FLOAT_EQ(second->attenuationConstant, 1.0f);
        // Counting on from -1 would give 0; the next light gets 1 instead.
        root.SetLightCounter(-1);
        EXPECT_EQ(root.CreateLight()->id, 1) << "0 is never an id";
        // Shutdown drops the lights and the attachment manager, while the render system goes when
        // the root itself is destroyed. Code that runs between the two can still reach the render
        // system.
        root.Shutdown();
        EXPECT_EQ(root.LightCount(), 0u);
        EXPECT_EQ(AttachmentManager::Instance(), nullptr);
        EXPECT_NE(RenderSystem::Instance(), nullptr) << "the render system stays until the end";
    }
    EXPECT_EQ(Root3D::Instance(), nullptr);
    EXPECT_EQ(RenderSystem::Instance(), nullptr);
    EXPECT_EQ(HardwareBufferManager::Instance(), nullptr);
}

TEST(RenderSystemLights, LightFieldsByTypeAndAmbient) {
    RecordingDevice device(64, 64);
    RenderSystem system(&device);
    Light light;
    light.type = Light::DIRECTIONAL;
    light.position = {1, 2, 3};
    light.direction = {0, 0, -1};
    light.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    light.range = 50.0f;
    // Drops whatever was recorded while the render system was made, so the next Take holds the
    // light calls alone.
    device.Take();
    system.SetLight(&light, 2);
    // The light's fields are sent first and the light is switched on after that.
    EXPECT_EQ(device.Take(), (std::vector<std::string>{"LIGHT 2", "LIGHTON 2=1"}));
    gfx::Light d;
    // Reads the light back from the device, since the recorded text holds just its index.
    device.GetLight(2, &d);
    EXPECT_EQ(d.type, gfx::LightType::Directional);
    EXPECT_FLOAT_EQ(d.position.x, 0.0f) << "a directional light has no position";
    EXPECT_FLOAT_EQ(d.direction.z, -1.0f);
    EXPECT_FLOAT_EQ(d.diffuse.g, 0.25f);
    EXPECT_FLOAT_EQ(d.range, 50.0f);
    EXPECT_FLOAT_EQ(d.falloff, 0.0f);
    EXPECT_FLOAT_EQ(d.theta, 0.0f);

    // The same light is reused with nothing but its type changed. Position and direction stay
    // filled in, so a zero on the device shows that the type decided which fields are passed on.
    light.type = Light::POINT;
    system.SetLight(&light, 1);
    device.GetLight(1, &d);
    EXPECT_EQ(d.type, gfx::LightType::Point);
    EXPECT_FLOAT_EQ(d.position.z, 3.0f);
    EXPECT_FLOAT_EQ(d.direction.z, 0.0f) << "a point light has no direction";
    light.type = Light::SPOT;
    // Index 1 still holds the point light, so this also shows that setting a light replaces the
    // one before it.
    system.SetLight(&light, 1);
    device.GetLight(1, &d);
    EXPECT_EQ(d.type, gfx::LightType::Spot);
    EXPECT_FLOAT_EQ(d.position.y, 2.0f);
    EXPECT_FLOAT_EQ(d.direction.z, -1.0f);

    system.SetLight(nullptr, 1);
    // Starts as true so that the check fails if the query leaves the variable untouched.
    bool on = true;
    device.GetLightEnable(1, &on);
    EXPECT_FALSE(on);

    // Each channel is scaled by 255 and cut off, not rounded: 0.35 gives 89.25 and so 0x59, and
    // 0.5 gives 127.5 and so 0x7F. Alpha is 0xFF in each case.
    struct Case {
        float r, g, b;
        uint32_t state;
    } cases[] = {{0.35f, 0.35f, 0.35f, 0xFF595959u}, {1.0f, 0.0f, 0.5f, 0xFFFF007Fu}, {0.0f, 0.0f, 0.0f, 0xFF000000u}};
    for (const auto& c : cases) {
        system.SetAmbientLight(c.r, c.g, c.b);
        uint32_t ambient = 0;
        device.GetRenderState(gfx::RenderState::Ambient, &ambient);
        EXPECT_EQ(ambient, c.state);
    }
}

TEST(ShaderRegistryTest, DistortionShaderOnlyWithPixelShader14AndRepeat8) {
    RecordingDevice device(64, 64);
    {
        ShaderRegistry shaders(&device);
        const int32_t id = shaders.CreateDistortionShader();
        // The registry hands out its own ids from 1 up; GetPixelShaderHandle turns an id into the
        // device's handle. An id of 0 means that no shader was made.
        EXPECT_EQ(id, 1);
        EXPECT_NE(shaders.GetPixelShaderHandle(id), 0u);
        EXPECT_EQ(shaders.CreateDistortionShader(), 2) << "ids count up";
    }
    // Both shaders are deleted on the device with the registry.
    std::vector<std::string> calls = device.Take();
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // test for the prefix. The registry was destroyed at the end of the block above, before Take
    // was called.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("PSDEL", 0) == 0; }),
              2);

    // The rows with a repeat of 8192 fail on the version alone, and 2.0 is among them, so a higher
    // version does not count as 1.4. The 1.4 row fails on its repeat of 4.
    struct Case {
        uint32_t version, repeat;
    } refused[] = {{gfx::PixelShaderVersion(2, 0), 8192}, {gfx::PixelShaderVersion(1, 1), 8192},
                   {gfx::PixelShaderVersion(1, 4), 4}, {0, 8192}};
    for (const auto& c : refused) {
        device.overrideCaps = true;
        // Starts from the adapter's real capabilities and changes two fields, so a refusal can be
        // put down to those two.
        gfx::GetAdapterCaps(&device.caps);
        device.caps.pixelShaderVersion = c.version;
        device.caps.maxTextureRepeat = c.repeat;
        ShaderRegistry shaders(&device);
        // Clears the list after the registry is made; a "PS" text after this point would mean the
        // device had been asked for a shader.
        device.Take();
        EXPECT_EQ(shaders.CreateDistortionShader(), 0) << std::hex << c.version << " " << c.repeat;
        EXPECT_TRUE(device.Take().empty()) << "no shader asked of the device";
    }
}

// A character that paints a square of its own colour, by frame.
class SquareCharacter : public PictureCharacter {
public:
    explicit SquareCharacter(gfx::IDevice* d) : device(d) {}
    // The view test below repeats this position, 10 and 20, as its input point, so change both
    // together.
    void GetPosition(float& x, float& y) override {
        x = 10;
        y = 20;
    }
    // Counts the call before answering, so a refusal is counted too.
    bool BeginPicture() override {
        ++begins;
        return accept;
    }
    uint32_t GetAnimationLength() override { return length; }
    float GetDepth() override { return depth; }
    void DrawAtFraction(float fraction) override {
        // The view is read while drawing because the picture's own view is in effect at that
        // moment.
        device->GetTransform(gfx::TransformState::View, &view);
        fractions.push_back(fraction);
        const gfx::Rect square{0, 0, 4, 4};
        // The fraction has already been stored, so the first frame is coloured 0xFF102031 and the
        // third 0xFF102033. Clearing the list of fractions restarts the colours. The square covers
        // the pixels 0 to 3 in both directions.
        device->Clear(1, &square, gfx::ClearFlags::Target, 0xFF102030u + static_cast<uint32_t>(fractions.size()), 1.0f,
                      0);
    }
    void EndPicture() override { ++ends; }
    gfx::IDevice* device;
    bool accept = true;
    uint32_t length = 0;
    int begins = 0, ends = 0;
    std::vector<float> fractions;
    float depth = 0.0f;
    gfx::Matrix view;  // the view in effect while drawing
};

uint32_t BitmapPixel(FIBITMAP* bmp, int x, int yFromTop) {
    const int h = static_cast<int>(FreeImage_GetHeight(bmp));
    return reinterpret_cast<const uint32_t*>(FreeImage_GetScanLine(bmp, h - 1 - yFromTop))[x];
}

TEST(RenderToPictureTest, FramesIntervalsAnchorsAndRestoredTarget) {
    RecordingDevice device(64, 64);
    Root3D root(&device, gfx::Format::D24S8);
    RenderSystem& system = *root.GetRenderSystem();
    SquareCharacter character(&device);
    EXPECT_EQ(system.RenderToPicture(&character, 1), nullptr) << "no target yet";
    ASSERT_TRUE(system.CreatePictureTarget(32, 32, 12));

    // Kept until the end of the test to compare with the target found after the pictures are
    // drawn.
    gfx::ISurface* before = nullptr;
    device.GetRenderTarget(&before);
    gfx::Matrix projection = gfx::Matrix::Identity();
    // An unusual value, so the check at the end can tell this projection from one set for the
    // picture.
    projection.m[0][0] = 7.0f;
    device.SetTransform(gfx::TransformState::Projection, &projection);

    Picture* one = system.RenderToPicture(&character, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->pieceCount, 1);
    // With an animation length of 0 the picture gets 200 here, and its single frame is drawn at
    // fraction 0.
    EXPECT_EQ(one->headerValue, 200);
    EXPECT_EQ(character.fractions, std::vector<float>{0.0f});
    // The frame starts half its size to the left, 32 / 2 = 16. Upwards it is that half plus the
    // 120 pixels by which the view shifts the character: 16 + 120 = 136.
    EXPECT_FLOAT_EQ(one->frames[0].x, -16.0f);
    EXPECT_FLOAT_EQ(one->frames[0].y, -136.0f);
    EXPECT_FLOAT_EQ(one->frames[0].width, 32.0f);
    ASSERT_NE(one->frames[0].bitmap, nullptr);
    EXPECT_EQ(BitmapPixel(one->frames[0].bitmap, 1, 1), 0xFF102031u) << "row 0 of the target is the top";
    EXPECT_EQ(BitmapPixel(one->frames[0].bitmap, 10, 10), 0u) << "cleared to 0";
    // The test owns the returned picture and has to free it.
    SourceFileManager::FreePicture(one);

    character.fractions.clear();
    character.length = 1000;
    Picture* three = system.RenderToPicture(&character, 3);
    ASSERT_NE(three, nullptr);
    // Three frames span two steps, so a length of 1000 gives 1000 / 2 = 500 and the fractions 0,
    // 0.5 and 1.
    EXPECT_EQ(three->headerValue, 500);
    EXPECT_EQ(character.fractions, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(BitmapPixel(three->frames[2].bitmap, 0, 0), 0xFF102033u);
    SourceFileManager::FreePicture(three);

    character.accept = false;
    EXPECT_EQ(system.RenderToPicture(&character, 2), nullptr);
    // Two finished pictures and the refused one make 3. The first call, made before there was a
    // target, does not reach EndPicture.
    EXPECT_EQ(character.ends, 3) << "the character ends also after refusing";

    gfx::ISurface* after = nullptr;
    device.GetRenderTarget(&after);
    // Checked after the refused picture as well, so the target must also be put back on that path.
    EXPECT_EQ(after, before);
    gfx::Matrix restored;
    device.GetTransform(gfx::TransformState::Projection, &restored);
    EXPECT_FLOAT_EQ(restored.m[0][0], 7.0f);
    before->Release();
    after->Release();

    // Without a character of its own the render system has nothing to draw.
    EXPECT_EQ(system.RenderToPicture(nullptr, 1), nullptr);
    // The character set here is used when RenderToPicture is given null.
    system.SetPictureCharacter(&character);
    character.accept = true;
    Picture* own = system.RenderToPicture(nullptr, 1);
    EXPECT_NE(own, nullptr);
    SourceFileManager::FreePicture(own);
}

// The picture's view keeps the current view's turn and puts the character's position 120 pixels
// above the target's centre, halfway between the near and far planes, whatever its depth and
// whether the current view turns z around (the scene camera's) or not (no frame drawn yet).
TEST(RenderToPictureTest, TheViewPlacesTheCharacterInFrontAtItsDepth) {
    RecordingDevice device(64, 64);
    Root3D root(&device, gfx::Format::D24S8);
    RenderSystem& system = *root.GetRenderSystem();
    ASSERT_TRUE(system.CreatePictureTarget(32, 32, 12));
    SquareCharacter character(&device);
    // Turns z around, as the scene camera does. The third view also shifts by 300 and -40, and
    // that shift must not show in the picture's view.
    gfx::Matrix flip = gfx::Matrix::Identity();
    flip.m[2][2] = -1.0f;
    gfx::Matrix moved = flip;
    moved.m[3][0] = 300.0f;
    moved.m[3][2] = -40.0f;
    const gfx::Matrix views[] = {gfx::Matrix::Identity(), flip, moved};
    // Three views with three depths each make nine pictures; the trace names the combination that
    // fails.
    for (const gfx::Matrix& saved : views)
        for (float depth : {0.0f, -519.6f, 200.0f}) {
            SCOPED_TRACE(testing::Message() << saved.m[2][2] << " " << saved.m[3][0] << " " << depth);
            // Set again for each picture, since the picture's view takes its turn from the view in
            // effect at the call.
            device.SetTransform(gfx::TransformState::View, &saved);
            character.depth = depth;
            Picture* picture = system.RenderToPicture(&character, 1);
            ASSERT_NE(picture, nullptr);
            SourceFileManager::FreePicture(picture);
            const gfx::Matrix& v = character.view;
            const float p[3] = {10.0f, 20.0f, depth};
            float at[3];
            // A point is a row multiplied by the matrix, with the shift in row 3. With the
            // identity view and depth 0, the shift must be -10, -140 and 751.5 to bring (10, 20,
            // 0) to (0, -120, 751.5). With z turned around and a depth of 200, its last part must
            // be 951.5.
            for (int j = 0; j < 3; ++j) at[j] = p[0] * v.m[0][j] + p[1] * v.m[1][j] + p[2] * v.m[2][j] + v.m[3][j];
            EXPECT_FLOAT_EQ(at[0], 0.0f);
            EXPECT_FLOAT_EQ(at[1], -120.0f);
            // Halfway between the planes at 3 and 1500 is 751.5. The small tolerance allows for
            // rounding when a depth such as -519.6 is added and taken away again.
            EXPECT_NEAR(at[2], (3.0f + 1500.0f) / 2.0f, 1e-3f);
            EXPECT_EQ(v.m[2][2], saved.m[2][2]) << "the view's turn is kept";
        }
}

// The two manager calls stand for the steps before and after a device reset; the device itself is
// not reset here.
TEST(RenderToPictureTest, TargetSurfacesFollowTheReset) {
    RecordingDevice device(64, 64);
    Root3D root(&device, gfx::Format::D24S8);
    ASSERT_TRUE(root.GetRenderSystem()->CreatePictureTarget(512, 512, 12));
    // The same Surface object is used throughout: releasing drops its device surface, and
    // restoring gives it a new one of the same size, so pointers to the Surface stay usable.
    Surface* target = root.GetRenderSystem()->GetPictureTargetSurface();
    root.GetHardwareBufferManager()->ReleaseAll();
    EXPECT_EQ(target->GetDeviceSurface(), nullptr);
    root.GetHardwareBufferManager()->RestoreAll();
    ASSERT_NE(target->GetDeviceSurface(), nullptr);
    EXPECT_EQ(target->GetWidth(), 512u);
    EXPECT_EQ(root.GetRenderSystem()->GetPictureDepthSurface()->GetKind(), Surface::DEPTH_STENCIL);
}

}  // namespace
}  // namespace quillon
