// The particle manager inside the loaded libQuillonEx.so: made by the second stage, stepped by
// every frame, its systems destroyed by the stop; the sample effects are registered as a client
// registers its definition files. (Particle systems are requested through the effect and screen
// particle exports, which the effects build on this manager.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/window/Window.h"
#include "tests/engine/exports/ExportsHost.h"
#include "tests/engine/support/HeadlessClientWindow.h"

namespace win = platform::window;

TEST(EngineParticlesTest, FramesRunWithTheParticleManagerAndTheSampleEffects) {
    ASSERT_NE(qxtest::Library(), nullptr);
    std::string folder = qxtest::MakeTempFolder();
    win::HWND window = qxtest::HeadlessClientWindow(640, 480);
    ASSERT_NE(window, 0);
    auto* device = static_cast<platform::gfx::IDevice*>(QX_FN(QL_BeginInitializeEx)(window, 1, 640, 480, folder.c_str()));
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(std::filesystem::exists(std::string(QX_INSTALL_DIR) + "/data/effects.pte"));
    QX_FN(QL_AddSource2FilePath)((std::string(QX_INSTALL_DIR) + "/data/effects.pte").c_str(), 0, 0, 0, 0);
    QX_FN(QL_EndInitialize)();
    for (int i = 0; i < 5; ++i) {
        QX_FN(QL_BeginRender)();
        QX_FN(QL_TestDeletePtEffect)(i);  // has no effect
        QX_FN(QL_EndRender)();
    }
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 1);
    // A second start makes a fresh manager (the first one went with the stop).
    device = static_cast<platform::gfx::IDevice*>(QX_FN(QL_BeginInitializeEx)(window, 1, 640, 480, folder.c_str()));
    ASSERT_NE(device, nullptr);
    QX_FN(QL_EndInitialize)();
    QX_FN(QL_BeginRender)();
    QX_FN(QL_EndRender)();
    EXPECT_EQ(QX_FN(QL_EndEngine)(), 1);
    win::DestroyWindow(window);
    std::filesystem::remove_all(folder);
}
