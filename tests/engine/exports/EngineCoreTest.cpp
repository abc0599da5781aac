// The engine object's managers: made once, destroyed by the stop whether or not the second
// stage ran, so that a new start makes no second copies.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/exports/EngineCore.h"
#include "engine/core/exports/EngineCoreAccess.h"
#include "engine/core/exports/QuillonExports.h"
#include "engine/core/exports/ScreenSwitches.h"
#include "engine/core/resources/DataFileLoader.h"
#include "engine/core/resources/FontManager.h"
#include "engine/core/resources/ResourceGroupManager.h"
#include "engine/core/resources/SourceFileManager.h"
#include "platform/system/Clock.h"

namespace quillon {
namespace {

bool AnyManager() {
    return SourceFileManager::Instance() || DataFileLoader::Instance() || ResourceGroupManager::Instance() ||
           FontManager::Instance();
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
    const std::string folder = (std::filesystem::temp_directory_path() / "qx_screen_locks").string();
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
