// The engine object's managers: made once, destroyed by the stop whether or not the second
// stage ran, so that a new start makes no second copies.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/cursor/GameCursor.h"
#include "engine/core/resources/NotificationQueue.h"
#include "engine/core/device/RenderDevice.h"
#include "engine/core/screen/RenderQueue2D.h"
#include "engine/core/screen/ScreenLocker.h"
#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/QuillonExports.h"
#include "engine/exports/ScreenSwitches.h"
#include "engine/effects/DataFileLoader.h"
#include "engine/core/resources/FontManager.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "engine/core/resources/TextureSettings.h"
#include "engine/core/scene/SceneManager.h"
#include "platform/system/Clock.h"
#include "platform/window/Window.h"
#include "tests/engine/support/HeadlessClientWindow.h"

namespace quillon {
namespace {

bool AnyManager() {
    return SourceFileManager::Instance() || DataFileLoader::Instance() || ResourceGroupManager::Instance() ||
           FontManager::Instance();
}

bool AnyStartManager() {
    return AnyManager() || RenderDevice::Instance() || SceneManager::Instance() || NotificationQueue::Instance() ||
           TextureSettings::Instance() || RenderQueue2D::Instance() || GameCursor::Instance() ||
           ScreenLocker::Instance();
}

// The first stage on a window makes the device and every first-stage manager, the scene's
// camera the main camera and its default light on; the second starts the loader thread. The stop
// destroys them all, after the first stage alone as well.
TEST(EngineCoreLife, StartOnAWindowAndStopWithOrWithoutTheSecondStage) {
    const platform::window::HWND window = qxtest::HeadlessClientWindow(640, 480);
    ASSERT_NE(window, 0);
    for (bool secondStage : {false, true}) {
        EngineCore engine;
        platform::gfx::IDevice* device = engine.Init(window, 1, 640, 480);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(engine.Init(window, 1, 640, 480), nullptr) << "the first stage is pending";
        EXPECT_TRUE(engine.FirstStagePending());
        ASSERT_TRUE(RenderDevice::Instance() && SceneManager::Instance() && NotificationQueue::Instance() &&
                    TextureSettings::Instance() && RenderQueue2D::Instance() && SourceFileManager::Instance() &&
                    DataFileLoader::Instance() && ResourceGroupManager::Instance() && FontManager::Instance() &&
                    GameCursor::Instance() && ScreenLocker::Instance());
        EXPECT_EQ(RenderDevice::Instance()->GetDevice(), device);
        EXPECT_EQ(engine.GetMainCamera(), SceneManager::Instance()->GetCamera());
        EXPECT_TRUE(SceneManager::Instance()->HasDefaultLight());
        EXPECT_FALSE(DataFileLoader::Instance()->ThreadRunning());
        if (secondStage) {
            engine.EndInit();
            EXPECT_FALSE(engine.FirstStagePending());
            EXPECT_TRUE(DataFileLoader::Instance()->ThreadRunning());
        }
        EXPECT_EQ(engine.Shutdown(), secondStage);
        EXPECT_FALSE(AnyStartManager()) << secondStage;
    }
    platform::window::DestroyWindow(window);
}

// Frames per second over windows of 500 ms: twenty frames in a window give 40, and the frame
// that closes the window is not counted in the next one.
TEST(EngineCoreLife, FramesPerSecondOverWindowsOf500Ms) {
    platform::sys::TestClock clock(1000);
    EngineCore engine;
    for (int i = 0; i < 20; ++i) {
        clock.Advance(24);
        engine.BeginRender();
        EXPECT_EQ(engine.EndRender(), static_cast<uint32_t>(24 * (i + 1)));
    }
    EXPECT_EQ(engine.framesPerSecond, 40) << "the default before the first window closes";
    EXPECT_EQ(engine.frameCount, 20);
    clock.Advance(20);  // 500 ms
    engine.BeginRender();
    engine.EndRender();
    EXPECT_EQ(engine.framesPerSecond, 40);
    EXPECT_EQ(engine.frameCount, 0);
    for (int i = 0; i < 5; ++i) {
        clock.Advance(100);
        engine.BeginRender();
        engine.EndRender();
    }
    EXPECT_EQ(engine.framesPerSecond, 8);  // four frames counted in the second window
    EXPECT_EQ(engine.frameCount, 0);
}

TEST(EngineCoreLife, StopDestroysEveryManagerWithOrWithoutTheSecondStage) {
    for (bool secondStage : {false, true}) {
        EngineCore engine;
        EXPECT_EQ(CurrentEngine(), &engine);
        engine.CreateResourceManagers();
        ASSERT_TRUE(SourceFileManager::Instance() && DataFileLoader::Instance() && ResourceGroupManager::Instance() &&
                    FontManager::Instance());
        FontManager* fonts = FontManager::Instance();
        engine.CreateResourceManagers();  // a second call makes no second copies
        EXPECT_EQ(FontManager::Instance(), fonts);
        if (secondStage) engine.EndInit();
        EXPECT_EQ(engine.Shutdown(), secondStage) << secondStage;
        EXPECT_FALSE(AnyManager()) << secondStage;
        EXPECT_FALSE(engine.Shutdown());  // a second stop does nothing
    }
    EXPECT_EQ(CurrentEngine(), nullptr);
}

TEST(EngineCoreLife, EngineTimeStartsAtZeroWithTheEngine) {
    platform::sys::TestClock clock(90000);
    EngineCore engine;
    EXPECT_EQ(engine.GetTimeMs(), 0);
    clock.Advance(250);
    EXPECT_EQ(engine.GetTimeMs(), 250);
}

TEST(ScreenLocks, ExpiryFollowsTheEngineClockAndTheStopFreesTheOperationLock) {
    platform::sys::TestClock clock(1000);
    const std::string folder = (std::filesystem::temp_directory_path() / ("qx_screen_locks_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    QL_LockOperation(0);  // no engine: nothing
    EXPECT_FALSE(ScreenSwitches::OperationLock().on);

    QL_BeginInitializeEx(0, 1, 640, 480, folder.c_str());
    clock.Advance(300);
    QL_LockOperation(2000);
    QL_LockMoving(0);
    EXPECT_TRUE(ScreenSwitches::OperationLock().on);
    EXPECT_EQ(ScreenSwitches::OperationLock().expiry, 2300u);
    EXPECT_TRUE(ScreenSwitches::MovingLock().on);
    EXPECT_EQ(ScreenSwitches::MovingLock().expiry, 0u);  // holds until taken off

    QL_EndEngine();
    EXPECT_FALSE(ScreenSwitches::OperationLock().on);
    EXPECT_TRUE(ScreenSwitches::MovingLock().on);
    ScreenSwitches::UnlockMoving();

    ScreenSwitches::LockOperation(0xFFFFFF00u, 0x200);  // the expiry wraps with the clock
    EXPECT_EQ(ScreenSwitches::OperationLock().expiry, 0x100u);
    ScreenSwitches::UnlockOperation();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillon
