// A client's whole run against the loaded library: start on a headless window, the sample
// installation's packs, the second stage, frames with a client draw and the game cursor, stop.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/window/Messages.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"
#include "tests/engine/exports/EngineClientTest.h"
#include "tests/engine/world/MapFileWriter.h"

namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;

class EngineRun : public qxtest::EngineClientTest {
protected:
    EngineRun() : EngineClientTest(1024, 768) {}
    gfx::IDevice* Start() { return StartEngine(); }
    void AddPacks() { AddSamplePacks({"base.pdp", "base.vnp"}); }
    // One frame: the client clears the square (50, 300)-(150, 400) green on the returned device
    // between the engine's frame begin and end.
    uint32_t Frame(gfx::IDevice* device) {
        QX_FN(QL_BeginRender)();
        if (gfx::Succeeded(device->BeginScene())) {
            const gfx::Rect square{50, 300, 150, 400};
            device->Clear(1, &square, gfx::ClearFlags::Target, 0xFF00FF00u, 1.0f, 0);
            device->EndScene();
        }
        return QX_FN(QL_EndRender)();
    }
    win::Frame Shown() {
        win::Frame frame;
        EXPECT_TRUE(win::ReadBackFrame(window_, &frame));
        return frame;
    }
};

TEST_F(EngineRun, StartPacksFramesAndStop) {
    gfx::IDevice* device = Start();
    ASSERT_NE(device, nullptr);
    // A second start without a stop answers null and leaves the running engine alone.
    EXPECT_EQ(Start(), nullptr);
    AddPacks();
    QX_FN(QL_SetCursorTag)("normal", 4, 1);  // the arrow of icon group 4
    QX_FN(QL_EndInitialize)();
    QX_FN(QL_SetCursorType)(1);
    win::SendMessage(window_, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(300, 200));

    // The client may hold the device beside the engine.
    EXPECT_EQ(QX_FN(QL_AddDeviceRef)(), QX_FN(QL_ReleaseDeviceRef)() + 1);

    int32_t x = 0, y = 0;
    EXPECT_EQ(QX_FN(QL_GetCursorPos)(&x, &y), 200);
    EXPECT_EQ(x, 300);
    for (int i = 0; i < 3; ++i) Frame(device);
    const win::Frame shown = Shown();
    ASSERT_EQ(shown.width, 1024);
    EXPECT_EQ(shown.At(100, 350), 0x00FF00u) << "the client's square";
    // The 12 x 16 arrow is stretched to 32 x 32 with its tip on the mouse: art pixel (2, 5) is
    // white, (0, 0) is its black outline.
    EXPECT_EQ(shown.At(306, 210), 0xFFFFFFu) << "the arrow's white body";
    EXPECT_EQ(shown.At(300, 200), 0x000000u) << "the arrow's black tip";
    EXPECT_EQ(shown.At(600, 400), 0x000000u) << "the cleared scene";

    // The cursor follows the mouse to the next frame.
    win::SendMessage(window_, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(700, 500));
    Frame(device);
    EXPECT_EQ(Shown().At(706, 510), 0xFFFFFFu);
    EXPECT_EQ(Shown().At(306, 210), 0x000000u);
    // Not left standing where the pointer went out of the window; back at its next move.
    win::SendMessage(window_, win::WM_MOUSELEAVE, 0, 0);
    Frame(device);
    EXPECT_EQ(Shown().At(706, 510), 0x000000u);
    win::SendMessage(window_, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(700, 500));
    Frame(device);
    EXPECT_EQ(Shown().At(706, 510), 0xFFFFFFu);

    EXPECT_EQ(QX_FN(QL_EndEngine)(), 1);
    QX_FN(QL_BeginRender)();  // no engine: nothing
    EXPECT_EQ(QX_FN(QL_EndRender)(), 0u);
    EXPECT_EQ(QX_FN(QL_AddDeviceRef)(), 0);
}

// Frames until the pixel at (x, y) shows `rgb` (the marker's picture arrives through the loader
// thread); false after a bounded number of frames.
bool FramesUntil(const std::function<uint32_t()>& frame, const std::function<uint32_t()>& pixel, uint32_t rgb) {
    for (int i = 0; i < 400; ++i) {
        frame();
        if (pixel() == rgb) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST_F(EngineRun, SelectedPlayerCarriesTheMarkerUntilUnselected) {
    gfx::IDevice* device = Start();
    ASSERT_NE(device, nullptr);
    AddPacks();
    QX_FN(QL_EndInitialize)();

    // A player on block (10, 5): world point (42, -22), device pixel (554, 406) with the camera
    // on the origin.
    const float block[2] = {10, 5};
    ASSERT_EQ(QX_FN(QL_BeginAddPlayer)(7, 0), 1);
    EXPECT_EQ(QX_FN(QL_BeginAddPlayer)(8, 0), 0) << "one add at a time";
    QX_FN(QL_SetNewPlayerMoveOper)(3, block, block, 1, 0.0, 0.0f, 0);
    ASSERT_EQ(QX_FN(QL_EndAddPlayer)(), 1);

    EXPECT_EQ(QX_FN(QL_SelectPlayer)(99), 0) << "no such player";
    ASSERT_EQ(QX_FN(QL_SelectPlayer)(7), 1);
    // The 16 x 8 marker is centred on the player: its red bar (art row 2) runs from x 549 to 558.
    auto frame = [&] { return Frame(device); };
    auto bar = [&] { return Shown().At(551, 404); };
    ASSERT_TRUE(FramesUntil(frame, bar, 0xD03020u)) << std::hex << bar();
    EXPECT_EQ(Shown().At(554, 406), 0x000000u) << "the marker's clear middle";

    QX_FN(QL_UnSelect)();
    Frame(device);
    EXPECT_EQ(Shown().At(551, 404), 0x000000u);

    // Selecting again, then deleting the player takes the marker away with it.
    ASSERT_EQ(QX_FN(QL_SelectPlayer)(7), 1);
    ASSERT_TRUE(FramesUntil(frame, bar, 0xD03020u));
    EXPECT_EQ(QX_FN(QL_DeletePlayer)(7), 1);
    Frame(device);
    EXPECT_EQ(Shown().At(551, 404), 0x000000u);
    EXPECT_EQ(QX_FN(QL_SelectPlayer)(7), 0);
}

TEST_F(EngineRun, MapTilesDrawAroundTheViewCentre) {
    gfx::IDevice* device = Start();
    ASSERT_NE(device, nullptr);
    AddPacks();
    QX_FN(QL_EndInitialize)();

    // One ground picture (the sample pack's marker 6: a 16 x 8 picture placed at (-8, -4)) on a
    // tile at 32-pixel step (2, 1): world point (64, -32).
    using namespace quillon::test;
    const std::string path = folder_ + "ground.map";
    WriteMapFile(path, MarkerGroundMap({TileSpec{2, 1, 0}}));

    // The view on block (16, 8): camera (66, -34); the tile's picture starts at device (502, 378)
    // and its red bar (art row 2, from column 3) at (505, 380).
    ASSERT_EQ(QX_FN(QL_changeMap)(path.c_str(), 16, 8), 1);
    auto frame = [&] { return Frame(device); };
    auto bar = [&] { return Shown().At(507, 380); };
    ASSERT_TRUE(FramesUntil(frame, bar, 0xD03020u)) << std::hex << bar();
    EXPECT_EQ(Shown().At(504, 380), 0x000000u) << "left of the bar";

    // The same map elsewhere only moves the view: the bar (505 to 514) moves 4 pixels left.
    EXPECT_EQ(QX_FN(QL_changeMap)(path.c_str(), 17, 8), 0);
    Frame(device);
    EXPECT_EQ(Shown().At(500, 380), 0x000000u);
    EXPECT_EQ(Shown().At(501, 380), 0xD03020u);
    EXPECT_EQ(Shown().At(510, 380), 0xD03020u);
    EXPECT_EQ(Shown().At(511, 380), 0x000000u);
}

TEST_F(EngineRun, StopAfterTheFirstStageAllowsAFreshStart) {
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 0);  // not initialised: the stop reports 0
    gfx::IDevice* device = Start();
    ASSERT_NE(device, nullptr);
    AddPacks();
    QX_FN(QL_EndInitialize)();
    Frame(device);
    EXPECT_EQ(Shown().At(100, 350), 0x00FF00u);
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "QL_Err.log"));
}

TEST_F(EngineRun, WithoutAWindowTheStartFailsUntilTheStop) {
    EXPECT_EQ(QX_FN(QL_BeginInitializeEx)(0, 1, 1024, 768, folder_.c_str()), nullptr);
    EXPECT_EQ(Start(), nullptr) << "the failed start holds the started flag";
    QX_FN(QL_EndInitialize)();
    QX_FN(QL_BeginRender)();  // a frame without a device draws nothing and does not fault
    QX_FN(QL_EndRender)();
    EXPECT_EQ(QX_FN(QL_AddDeviceRef)(), 0);
    QX_FN(QL_EndEngine)();
    EXPECT_NE(Start(), nullptr);
}

// A lost device skips the drawing; once it can be reset the frame end resets it, the overlays
// make their device objects again and the scene's default light is back on the new device.
TEST_F(EngineRun, LostDeviceIsResetAtTheFrameEnd) {
    gfx::IDevice* device = Start();
    ASSERT_NE(device, nullptr);
    AddPacks();
    QX_FN(QL_SetCursorTag)("normal", 4, 1);
    QX_FN(QL_EndInitialize)();
    QX_FN(QL_SetCursorType)(1);
    QX_FN(QL_LockScreen)(0xFF808080u, 2);  // cinema bars: the queue's own device objects
    win::SendMessage(window_, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(300, 300));
    Frame(device);
    bool lightOn = false;
    ASSERT_TRUE(gfx::Succeeded(device->GetLightEnable(0, &lightOn)));
    EXPECT_TRUE(lightOn);

    device->SetLostState(gfx::DeviceLostState::Lost);
    Frame(device);
    Frame(device);  // not resettable yet: still lost
    device->SetLostState(gfx::DeviceLostState::Resettable);
    Frame(device);  // the scene finds it resettable, the frame end resets it
    EXPECT_EQ(device->GetLostState(), gfx::DeviceLostState::Ready);
    lightOn = false;
    device->GetLightEnable(0, &lightOn);
    EXPECT_TRUE(lightOn) << "the default light again after the reset";
    uint32_t ambient = 0;
    device->GetRenderState(gfx::RenderState::Ambient, &ambient);
    EXPECT_EQ(ambient, 0xFF595959u);

    for (int i = 0; i < 30; ++i) Frame(device);
    const win::Frame shown = Shown();
    EXPECT_EQ(shown.At(100, 350), 0x00FF00u);
    EXPECT_EQ(shown.At(306, 310), 0xFFFFFFu) << "the cursor after the reset";
    EXPECT_EQ(shown.At(512, 20), 0x808080u) << "the bars after the reset";
}

// A valid size resets the device to it (also the same size when forced); a size of 0 or less
// changes nothing. Frames go on at the new size; nothing under the cursor leaves no pick.
TEST_F(EngineRun, ResizeAndPickThroughTheFrames) {
    gfx::IDevice* device = Start();
    ASSERT_NE(device, nullptr);
    QX_FN(QL_EndInitialize)();
    QX_FN(QL_ResizeScene)(800, 600, 0);
    EXPECT_EQ(QX_FN(QL_DeviceWidth)(), 800);
    EXPECT_EQ(QX_FN(QL_DeviceHeight)(), 600);
    QX_FN(QL_ResizeScene)(0, 500, 1);
    QX_FN(QL_ResizeScene)(700, -1, 1);
    EXPECT_EQ(QX_FN(QL_DeviceWidth)(), 800);
    EXPECT_EQ(QX_FN(QL_DeviceHeight)(), 600);
    QX_FN(QL_ResizeScene)(800, 600, 1);
    Frame(device);
    gfx::RefPtr<gfx::ISurface> back;
    ASSERT_TRUE(gfx::Succeeded(device->GetBackBuffer(0, gfx::BackBufferType::Mono, back.put())));
    gfx::SurfaceDesc desc{};
    back->GetDesc(&desc);
    EXPECT_EQ(desc.width, 800u);
    EXPECT_EQ(desc.height, 600u);

    QlPlayerTag record{7, 7, 7, 7};
    EXPECT_EQ(QX_FN(QL_GetPickInfo)(&record), 0);
    EXPECT_EQ(record.kind, 7);
}

// The frame clock: QL_EndRender answers the frame start, which moves with the engine time.
TEST_F(EngineRun, FramesAnswerTheirStartTime) {
    gfx::IDevice* device = Start();
    ASSERT_NE(device, nullptr);
    QX_FN(QL_EndInitialize)();
    const uint32_t first = Frame(device);
    const uint32_t second = Frame(device);
    EXPECT_GE(second, first);
    EXPECT_LE(static_cast<double>(second), QX_FN(QL_GetEngineTime)());
}

}  // namespace
