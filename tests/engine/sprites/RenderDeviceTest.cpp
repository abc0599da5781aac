// The render device on the gfx layer: creation facts, the lost/resettable/ready cycle, resize,
// the window procedure, the colour and alpha modes and where sprite frames land in pixels.
#include <gtest/gtest.h>

#include "engine/core/device/DeviceFormats.h"
#include "engine/core/device/RenderDevice.h"
#include "platform/gfx/Device.h"
#include "platform/window/Messages.h"
#include "platform/window/Present.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowProc.h"
#include "tests/engine/sprites/DeviceTestSupport.h"

namespace quillon::test {
namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;
using gfx::Format;

TEST(DeviceFormatsTest, DepthFormatTable) {
    // The three flags are the answers the fake checks give; `expected` is the format that must
    // follow from them.
    struct Case {
        Format display;
        bool d24s8Valid, d24s8Matches, d32Valid;
        Format expected;
    };
    // The 16-bit displays take D16 even though every check passes. The others try D24S8, fall back
    // to D24X8 if it is valid but does not match the display, then to D32, and finally to D16. The
    // last row shows that a match without validity is not enough.
    for (const Case& c : {Case{Format::R5G6B5, true, true, true, Format::D16},
                          Case{Format::X1R5G5B5, true, true, true, Format::D16},
                          Case{Format::X8R8G8B8, true, true, true, Format::D24S8},
                          Case{Format::X8R8G8B8, true, false, true, Format::D24X8},
                          Case{Format::X8R8G8B8, false, false, true, Format::D32},
                          Case{Format::A8R8G8B8, false, true, false, Format::D16}}) {
        DepthFormatChecks checks;
        // Any format other than D24S8 and D32 is reported as invalid, so the D24X8 row passes on
        // the D24S8 check alone.
        checks.isValid = [&](Format f) { return f == Format::D24S8 ? c.d24s8Valid : f == Format::D32 && c.d32Valid; };
        checks.matchesDisplay = [&](Format f) { return f == Format::D24S8 && c.d24s8Matches; };
        EXPECT_EQ(ChooseDepthFormat(c.display, checks), c.expected) << static_cast<int>(c.display);
    }
    EXPECT_EQ(FormatBits(Format::R8G8B8), 24);
    EXPECT_EQ(FormatBits(Format::G16R16), 32);
    EXPECT_EQ(FormatBits(Format::A8R3G3B2), 16);
    EXPECT_EQ(FormatBits(Format::A4L4), 8);
    // A8L8 and the depth format below yield 0, so a caller has to treat 0 as "no size given", not
    // as a width.
    EXPECT_EQ(FormatBits(Format::A8L8), 0);
    EXPECT_EQ(FormatBits(Format::D24S8), 0);
}

using RenderDeviceTest = DeviceFixture;

TEST_F(RenderDeviceTest, OpensOnTheWindowOrNotAtAll) {
    // Built without a window, this object has no device, and its calls must still be harmless.
    RenderDevice bare(800, 600);
    EXPECT_FALSE(bare.HasDevice());
    EXPECT_FALSE(bare.BeginScene());
    bare.Present();  // nothing to do, no crash

    // A window handle of 0 has to end the same way, although this is the constructor that opens a
    // device.
    RenderDevice none(0, 1, 800, 600);
    EXPECT_FALSE(none.HasDevice());

    OpenDevice();
    EXPECT_EQ(RenderDevice::Instance(), device.get());
    EXPECT_TRUE(device->HasDeviceObjects());
    const gfx::PresentParameters& p = device->GetPresentParameters();
    EXPECT_EQ(p.backBufferWidth, 1024u);
    EXPECT_EQ(p.backBufferHeight, 768u);
    EXPECT_TRUE(p.windowed);
    EXPECT_TRUE(p.enableAutoDepthStencil);
    EXPECT_EQ(p.fullScreenPresentationInterval, 0u);
    // The gfx adapter runs a 32-bit display: a 24-bit depth format.
    EXPECT_TRUE(p.autoDepthStencilFormat == Format::D24S8 || p.autoDepthStencilFormat == Format::D24X8);
    // The frame reaches the client window.
    device->SetClearColor(0xFF204060u);
    EXPECT_TRUE(device->BeginScene());
    device->Clear();
    device->EndScene();
    device->Present();
    win::Frame shown;
    // Reads the window's frame and not the back buffer, so the check fails if Present does not
    // deliver the picture.
    ASSERT_TRUE(win::ReadBackFrame(windows.back(), &shown));
    EXPECT_EQ(shown.width, 1024);
    EXPECT_EQ(shown.At(5, 5) & 0xFFFFFFu, 0x204060u);
    // Reset here and not left to TearDown, so that the cleared instance pointer can be checked.
    device.reset();
    EXPECT_EQ(RenderDevice::Instance(), nullptr);
}

TEST_F(RenderDeviceTest, LostResettableReady) {
    OpenDevice();
    gfx::IDevice* d = device->GetDevice();
    const int32_t generation = device->GetDeviceObjectGeneration();
    int released = 0, restored = 0;
    // Installed after the device was opened, so the counters cover only the resets below.
    device->SetDeviceObjectHooks([&] { ++released; }, [&] { ++restored; });

    d->SetLostState(gfx::DeviceLostState::Lost);
    // BeginScene is where the loss is noticed: it refuses the scene and updates the state that the
    // next lines read.
    EXPECT_FALSE(device->BeginScene());
    EXPECT_TRUE(device->IsLost());
    EXPECT_EQ(device->GetState(), RenderDevice::LOST);
    EXPECT_FALSE(device->TryReset());  // not resettable yet
    device->Present();                 // skipped while lost

    d->SetLostState(gfx::DeviceLostState::Resettable);
    // Still refused, because a resettable device needs a successful TryReset first; the call does
    // move the state from LOST to RESETTABLE.
    EXPECT_FALSE(device->BeginScene());
    EXPECT_EQ(device->GetState(), RenderDevice::RESETTABLE);

    // A default-pool texture still alive makes the reset fail; the state stays resettable.
    gfx::RefPtr<gfx::ITexture> held;
    d->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, gfx::Pool::Default, held.put());
    EXPECT_FALSE(device->TryReset());
    EXPECT_EQ(device->GetState(), RenderDevice::RESETTABLE);
    // Dropping the last reference to the default-pool texture is what lets the next reset succeed.
    held.reset();

    EXPECT_TRUE(device->TryReset());
    EXPECT_EQ(device->GetState(), RenderDevice::READY);
    EXPECT_FALSE(device->IsLost());
    // Only the successful reset raises the generation; the two failed attempts leave it alone.
    EXPECT_EQ(device->GetDeviceObjectGeneration(), generation + 1);
    EXPECT_TRUE(device->HasDeviceObjects());
    // The release hook runs before the reset is tried, so the attempt blocked by the held texture
    // counts as well as the successful one. The call made while the device was still lost released
    // nothing, and the restore hook ran only after success. A release hook must therefore cope
    // with being called twice in a row.
    EXPECT_EQ(released, 2);
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(device->BeginScene());
    device->EndScene();

    // A present that finds the device lost marks it lost.
    d->SetLostState(gfx::DeviceLostState::Lost);
    device->Present();
    EXPECT_EQ(device->GetState(), RenderDevice::LOST);
}

TEST_F(RenderDeviceTest, ResizeMakesTheDeviceObjectsAgain) {
    OpenDevice();
    const int32_t generation = device->GetDeviceObjectGeneration();
    device->Resize(800, 600);
    // A resize counts as a new generation, so anything tied to the old device objects can tell
    // that it is stale.
    EXPECT_EQ(device->GetDeviceObjectGeneration(), generation + 1);
    EXPECT_TRUE(device->HasDeviceObjects());
    gfx::RefPtr<gfx::ISurface> bb;
    device->GetDevice()->GetBackBuffer(0, gfx::BackBufferType::Mono, bb.put());
    gfx::SurfaceDesc desc;
    bb->GetDesc(&desc);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.height, 600u);
    float w = 0, h = 0;
    device->GetDeviceSize(w, h);
    EXPECT_EQ(w, 800);
    // Half the new size, with y negative because world y falls down the screen. This puts world
    // (0, 0) at device pixel (0, 0), which the conversion below has to confirm.
    device->SetViewCentre(Vector3(400, -300, 0));
    const Vector3 corner = device->DevicePixToWorld(0, 0);
    EXPECT_FLOAT_EQ(corner.x, 0);
    EXPECT_FLOAT_EQ(corner.y, 0);
    EXPECT_TRUE(device->BeginScene());
    device->EndScene();
}

TEST_F(RenderDeviceTest, WindowProcedureOnTheClientWindow) {
    // Twice the device size in both directions, so window and device coordinates differ.
    // OpenDevice always makes a 1024 x 768 window and cannot be used here.
    win::HWND hwnd = MakeWindow(2048, 1536);
    device = std::make_unique<RenderDevice>(hwnd, 1, 1024.0f, 768.0f);
    FakeCursor cursor;
    // The link is a plain pointer to a local; the device.reset() further down runs before the
    // cursor goes out of scope.
    device->SetCursorLink(&cursor);

    struct KeyCase {
        win::WPARAM key;
        bool reaches;
        win::WPARAM arrives;
    };
    // F10 reaches the client as 1000, the Alt key is swallowed, and an ordinary key passes
    // unchanged.
    for (const KeyCase& c : {KeyCase{win::VK_F10, true, 1000}, KeyCase{win::VK_MENU, false, 0},
                             KeyCase{'A', true, 'A'}}) {
        // Drops whatever arrived earlier, so the count covers this one message.
        seen.clear();
        win::SendMessage(hwnd, win::WM_SYSKEYUP, c.key, 0);
        ASSERT_EQ(seen.size(), c.reaches ? 1u : 0u) << c.key;
        if (c.reaches) {
            EXPECT_EQ(seen[0].wParam, c.arrives);
        }
    }

    // The window is stretched to twice the device size: its last column is the device's.
    struct MouseCase {
        int x, y, dx, dy;
    };
    // Coordinates are halved and truncated: 2047 becomes 1023, 1025 becomes 512 and 3 becomes 1.
    // Rounding up would turn 2047 into 1024, one past the last device column.
    for (const MouseCase& c : {MouseCase{2047, 1535, 1023, 767}, MouseCase{0, 0, 0, 0}, MouseCase{1025, 3, 512, 1}}) {
        seen.clear();
        // Mouse messages carry y in the high 16 bits of the last parameter and x in the low 16.
        win::SendMessage(hwnd, win::WM_MOUSEMOVE, 0, (c.y << 16) | c.x);
        EXPECT_EQ(cursor.x, c.dx);
        EXPECT_EQ(cursor.y, c.dy);
        EXPECT_EQ(seen.size(), 1u);  // the client still sees its mouse
    }

    // The game draws its own cursor: the system cursor is hidden, the message answered here.
    seen.clear();
    // FakeCursor says by default that it is shown and draws itself, which is what leads to this
    // answer.
    EXPECT_EQ(win::SendMessage(hwnd, win::WM_SETCURSOR, hwnd, 0), 0);
    EXPECT_TRUE(seen.empty());

    // Once the device is gone the client gets its keys unchanged again.
    device.reset();
    seen.clear();
    win::SendMessage(hwnd, win::WM_SYSKEYUP, win::VK_F10, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].wParam, static_cast<win::WPARAM>(win::VK_F10));
}

// Reads one state back from texture stage 0; the result is 0 if the query writes nothing.
uint32_t Stage(gfx::IDevice* d, gfx::TextureStageState s) {
    uint32_t v = 0;
    d->GetTextureStageState(0, s, &v);
    return v;
}

TEST_F(RenderDeviceTest, ColourAndAlphaModes) {
    OpenDevice();
    gfx::IDevice* d = device->GetDevice();
    using Op = gfx::TextureOp;
    using Arg = gfx::TextureArg;
    using TSS = gfx::TextureStageState;
    // `tint` says whether the mode writes its colour or alpha into the texture factor.
    struct Case {
        int32_t mode;
        uint32_t op, arg1, arg2;  // arg2 0xFF = not written
        bool tint;
    };
    // Mode 9 has no setting of its own and gives the same result as mode 0.
    const Case colour[] = {{0, Op::SelectArg1, Arg::Texture, 0xFF, false}, {1, Op::SelectArg1, Arg::Diffuse, 0xFF, false},
                           {2, Op::Modulate, Arg::Texture, Arg::Diffuse, false},
                           {3, Op::Modulate, Arg::Texture, Arg::TFactor, true},
                           {4, Op::Add, Arg::Texture, Arg::TFactor, true},
                           {5, Op::SelectArg1, Arg::TFactor, 0xFF, true},
                           {6, Op::Subtract, Arg::Texture, Arg::TFactor, true},
                           {9, Op::SelectArg1, Arg::Texture, 0xFF, false}};
    for (const Case& c : colour) {
        SCOPED_TRACE(c.mode);
        // A known value is set before each case, so both a write and a missing write show up.
        d->SetRenderState(gfx::RenderState::TextureFactor, 0x11223344u);
        device->SetColorMode(c.mode, 0, 0xAA, 0xBB, 0xCC);
        EXPECT_EQ(Stage(d, TSS::ColorOp), c.op);
        EXPECT_EQ(Stage(d, TSS::ColorArg1), c.arg1);
        if (c.arg2 != 0xFF) {
            EXPECT_EQ(Stage(d, TSS::ColorArg2), c.arg2);
        }
        uint32_t factor = 0;
        d->GetRenderState(gfx::RenderState::TextureFactor, &factor);
        // The colour call replaces only the lower three bytes: alpha 0x11 stays and the rest
        // becomes AABBCC. Colour and alpha modes share this one register, so neither may wipe the
        // other's part.
        EXPECT_EQ(factor, c.tint ? 0x11AABBCCu : 0x11223344u);
    }
    // Mode 5 is absent because it does not follow the pattern; it is checked on its own below.
    const Case alpha[] = {{0, Op::SelectArg1, Arg::Texture, 0xFF, false}, {1, Op::SelectArg1, Arg::Diffuse, 0xFF, false},
                          {2, Op::Modulate, Arg::Texture, Arg::Diffuse, false},
                          {3, Op::Modulate, Arg::Texture, Arg::TFactor, true},
                          {4, Op::Add, Arg::Texture, Arg::TFactor, true},
                          {6, Op::Subtract, Arg::Texture, Arg::TFactor, true}};
    for (const Case& c : alpha) {
        SCOPED_TRACE(c.mode);
        d->SetRenderState(gfx::RenderState::TextureFactor, 0x11223344u);
        device->SetAlphaMode(c.mode, 0, 0x80);
        EXPECT_EQ(Stage(d, TSS::AlphaOp), c.op);
        EXPECT_EQ(Stage(d, TSS::AlphaArg1), c.arg1);
        if (c.arg2 != 0xFF) {
            EXPECT_EQ(Stage(d, TSS::AlphaArg2), c.arg2);
        }
        uint32_t factor = 0;
        d->GetRenderState(gfx::RenderState::TextureFactor, &factor);
        // The mirror image of the colour case: only the top byte changes to 0x80, and 223344
        // stays.
        EXPECT_EQ(factor, c.tint ? 0x80223344u : 0x11223344u);
    }
    // Alpha mode 5 sets the colour side as colour mode 0 and leaves the alpha side.
    device->SetColorMode(2, 0, 0, 0, 0);
    // Both sides start from Modulate, so a change to one and the lack of a change to the other are
    // both visible.
    device->SetAlphaMode(2, 0, 0);
    device->SetAlphaMode(5, 0, 0x10);
    EXPECT_EQ(Stage(d, TSS::ColorOp), Op::SelectArg1);
    EXPECT_EQ(Stage(d, TSS::ColorArg1), Arg::Texture);
    EXPECT_EQ(Stage(d, TSS::AlphaOp), Op::Modulate);
}

TEST_F(RenderDeviceTest, SpriteFramesLandOnTheNearestPixel) {
    // An exact half goes to the lower number, also below zero, as ceil(v - 0.5) does: 10.5 gives
    // 10 and -0.5 gives -1. Ordinary rounding away from zero would give 11 for the first.
    EXPECT_EQ(NearestPixel(10.5f), 10.0f);
    EXPECT_EQ(NearestPixel(10.51f), 11.0f);
    EXPECT_EQ(NearestPixel(-0.5f), -1.0f);
    EXPECT_EQ(NearestPixel(3.2f), 3.0f);

    OpenDevice();
    auto red = SolidTexture(4, 4, 0xFFFF0000u);
    struct Case {
        float worldX, worldY;  // world y is negative downward on the screen
        int px, py;            // expected top-left pixel
    };
    // The half rule applies to the distance down the screen: world y -50.5 lies 50.5 below the top
    // and lands on row 50, while -50.6 lands on row 51.
    for (const Case& c : {Case{100.5f, -50.5f, 100, 50}, Case{100.6f, -50.6f, 101, 51}, Case{200.0f, -10.4f, 200, 10},
                          Case{0.0f, 0.0f, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.worldX << "," << c.worldY);
        ASSERT_TRUE(device->BeginScene());
        device->Clear();
        SpriteFrameDraw d;
        d.texture = red.get();
        d.source[2] = 4;
        d.source[3] = 4;
        d.worldX = c.worldX - 3;  // the frame offset completes the position
        d.worldY = c.worldY + 2;
        d.offsetX = 3;
        d.offsetY = -2;
        device->DrawSpriteFrame(d);
        device->EndScene();
        EXPECT_EQ(Pixel(c.px, c.py), 0xFF0000u);
        // The far corner of the 4 x 4 sprite; with the first pixel it shows that the size is kept.
        EXPECT_EQ(Pixel(c.px + 3, c.py + 3), 0xFF0000u);
        // At column 0 there is no left neighbour, and Pixel does not check its coordinates.
        if (c.px > 0) {
            EXPECT_EQ(Pixel(c.px - 1, c.py), 0u);
        }
        if (c.py > 0) {
            EXPECT_EQ(Pixel(c.px, c.py - 1), 0u);
        }
        // The pixels just outside must stay black, which rules out a sprite that is stretched or
        // smeared over a neighbouring pixel.
        EXPECT_EQ(Pixel(c.px + 4, c.py), 0u);
        EXPECT_EQ(Pixel(c.px, c.py + 4), 0u);
    }
}

TEST_F(RenderDeviceTest, ColourModesInPixels) {
    OpenDevice();
    auto grey = SolidTexture(2, 2, 0xFF808080u);
    struct Case {
        int32_t colorMode;
        uint32_t tint;
        uint32_t expected;
    };
    // Each channel of the texture is 0x80. Mode 0 ignores the tint, and mode 3 multiplies, so full
    // green keeps 0x80 and the others become 0. Mode 4 adds 0x40 to blue for 0xC0, mode 5 shows
    // the tint alone, and mode 6 subtracts 0x40 from red, leaving 0x40.
    for (const Case& c : {Case{0, 0xFF123456u, 0x808080u}, Case{3, 0xFF00FF00u, 0x008000u},
                          Case{4, 0xFF000040u, 0x8080C0u}, Case{5, 0xFF0000FFu, 0x0000FFu},
                          Case{6, 0xFF400000u, 0x408080u}}) {
        SCOPED_TRACE(c.colorMode);
        ASSERT_TRUE(device->BeginScene());
        device->Clear();
        SpriteFrameDraw d;
        d.texture = grey.get();
        d.source[2] = 2;
        d.source[3] = 2;
        d.worldX = 10;
        d.worldY = -10;
        d.colorMode = c.colorMode;
        d.tint = c.tint;
        device->DrawSpriteFrame(d);
        device->EndScene();
        const uint32_t p = Pixel(10, 10);
        // Channels are compared one by one with a tolerance of 1 for rounding in the blend. On the
        // whole number, a red value off by 1 would count as a difference of 65536.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((p >> shift) & 0xFF), static_cast<int>((c.expected >> shift) & 0xFF), 1)
                << std::hex << p;
    }
}

}  // namespace
}  // namespace quillon::test
