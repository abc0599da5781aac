// A test fixture for a client of the loaded libQuillonEx.so: the library loaded, a fresh working
// folder and a headless client window of the given size; at the end the engine is stopped, the
// window destroyed and the folder removed.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/window/Window.h"
#include "tests/engine/exports/ExportsHost.h"
#include "tests/engine/support/HeadlessClientWindow.h"

namespace qxtest {

class EngineClientTest : public ::testing::Test {
protected:
    EngineClientTest(int width, int height) : width_(width), height_(height) {}

    void SetUp() override {
        ASSERT_NE(Library(), nullptr);
        folder_ = MakeTempFolder();
        window_ = HeadlessClientWindow(width_, height_);
        ASSERT_NE(window_, 0);
    }
    void TearDown() override {
        QX_FN(QL_EndEngine)();
        platform::window::DestroyWindow(window_);
        std::filesystem::remove_all(folder_);
    }

    // The engine's first stage on the window with our folder as working folder: the device, or null.
    platform::gfx::IDevice* StartEngine() {
        return static_cast<platform::gfx::IDevice*>(
            QX_FN(QL_BeginInitializeEx)(window_, 1, width_, height_, folder_.c_str()));
    }
    // Registers these files of the sample installation's data folder as sources.
    static void AddSamplePacks(std::initializer_list<const char*> files) {
        const std::string data = std::string(QX_INSTALL_DIR) + "/data/";
        for (const char* f : files) QX_FN(QL_AddSource2FilePath)((data + f).c_str(), 0, 0, 0, 0);
    }

    const int width_, height_;
    std::string folder_;
    platform::window::HWND window_ = 0;
};

}  // namespace qxtest
