// The cursor and screen exports on a started engine whose render device is open: the frame
// pair draws the overlays, the conversions follow the camera, and calls without a text or an
// output pointer do nothing.
#include <string>

#include "engine/core/GameCursor.h"
#include "engine/core/ScreenLocker.h"
#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/QuillonExports.h"
#include "engine/core/scene/Camera.h"
#include "platform/window/Present.h"
#include "tests/engine/screen/ScreenFixture.h"

namespace quillon::test {
namespace {

class ScreenExportsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        queue.reset();  // the engine makes its own, and its own device on the window
        device.reset();
        const std::string dir = ::testing::TempDir();
        QL_BeginInitializeEx(static_cast<intptr_t>(window), 1, 1024, 768, dir.c_str());
        engine = EngineCore::Instance();
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override {
        QL_EndEngine();
        ScreenFixture::TearDown();
    }
    void RenderFrame() {
        QL_BeginRender();
        QL_EndRender();
    }
    // What the window shows after the last present, as 0x00RRGGBB.
    uint32_t Pixel(int x, int y) {
        platform::window::Frame frame;
        return platform::window::ReadBackFrame(window, &frame) ? frame.At(x, y) : 0xDEADu;
    }
    EngineCore* engine = nullptr;
};

TEST_F(ScreenExportsTest, CinemaBarsThroughTheFramePair) {
    QL_EndInitialize();
    QL_LockScreen(0xFF808080u, 2);
    QL_LockScreen(0xFFFF0000u, 1);  // ignored while locked
    for (int i = 0; i < 30; ++i) RenderFrame();
    EXPECT_EQ(Pixel(512, 149), 0x808080u);
    EXPECT_EQ(Pixel(512, 618), 0x808080u);
    QL_AddScreenText(nullptr, "x", 0xFFFFFFFFu, 1);
    QL_AddScreenText("font", nullptr, 0xFFFFFFFFu, 1);
    QL_UnLockScreen();
    for (int i = 0; i < 31; ++i) RenderFrame();
    EXPECT_FALSE(engine->GetScreenLocker()->IsLocked());
    EXPECT_FALSE(engine->GetScreenLocker()->IsShown());
}

TEST_F(ScreenExportsTest, ConversionsFollowTheCameraAndTheDeviceSize) {
    // The main camera stands at world pixel (1000, 2000).
    engine->GetMainCamera()->SetPosition(Vector3(1000, -2000, 0));
    float out[2] = {7, 7};
    QL_WorldPixPos2DevicePixPos(1000.5f, 2000.5f, out);
    EXPECT_EQ(out[0], 512.0f);
    EXPECT_EQ(out[1], 384.0f);
    QL_DevicePixPos2WorldPixPos(0, 0, out);
    EXPECT_EQ(out[0], 488.0f);
    EXPECT_EQ(out[1], 1616.0f);
    QL_GetCameraPosition(out);
    EXPECT_EQ(out[0], 250.0f);
    EXPECT_EQ(out[1], 500.0f);
    QL_DevicePixPos2WorldPos(0, 0, out);  // no map loaded: every block is outside it
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], -1.0f);
    QL_WorldPixPos2DevicePixPos(0, 0, nullptr);
    EXPECT_EQ(QL_DeviceWidth(), 1024);
    EXPECT_EQ(QL_DeviceHeight(), 768);
}

TEST_F(ScreenExportsTest, CursorExportsReachTheGameCursor) {
    QL_SetCursorTag(nullptr, 1, 1);
    QL_SetClickerTag("clicker1", 1, 1);
    QL_EndInitialize();
    GameCursor* cursor = engine->GetGameCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(QL_SetNowUseClicker("clicker1"), 1);
    EXPECT_EQ(QL_SetNowUseClicker("none"), 0);
    EXPECT_EQ(QL_SetNowUseClicker(nullptr), 0);
    cursor->SetPosition(40, 30);
    int32_t x = 0, y = 0;
    EXPECT_EQ(QL_GetCursorPos(&x, &y), 30);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(QL_GetCursorPos(nullptr, nullptr), 30);
    QL_SetCursorType(2);
    EXPECT_EQ(cursor->GetCursorType(), 2);
    EXPECT_EQ(cursor->GetCursorState(), 2) << "no cursor loaded: the state is the type";
    QL_SetNowUseCursor(nullptr);
    QL_ShowClicker(1, 0, 0, nullptr);
    RenderFrame();  // no cursor picture: nothing drawn, nothing breaks
}

}  // namespace
}  // namespace quillon::test
