/*
 * Loads the engine library, looks up its functions by name, starts it on a headless window and
 * then starts the toolkit on the device it returns. A step that fails leaves a message and a null
 * device, which is what Started() reports. Destruction runs the other way: toolkit, engine,
 * window, log folder. The pixel and text-width queries and the skin loader work on a host that has
 * started.
 */
#include "tests/toolkit/support/EngineHost.h"

#include <FreeImage.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/Library.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Window.h"
#include "tests/engine/support/HeadlessClientWindow.h"
#include "tests/toolkit/support/BackBufferPixel.h"
#include "toolkit/core/UI_EngineLink.h"
#include "toolkit/core/UI_SharedState.h"
#include "tools/uiwriter/Base64.h"

namespace toolkit::test {

namespace gfx = platform::gfx;
namespace win = platform::window;

EngineHost::EngineHost(const std::string& installDir) {
    library_ = platform::sys::OpenLibrary("libQuillonEx.so", QX_BIN_DIR);
    if (!library_) {
        error_ = "cannot load libQuillonEx.so: " + platform::sys::LibraryError();
        return;
    }
    auto fn = [&](const char* name) { return platform::sys::LibraryFunction(library_, name); };
    auto begin = reinterpret_cast<void* (*)(intptr_t, uint8_t, int32_t, int32_t, const char*)>(fn("QL_BeginInitializeEx"));
    auto endInit = reinterpret_cast<void (*)()>(fn("QL_EndInitialize"));
    beginRender_ = reinterpret_cast<void (*)()>(fn("QL_BeginRender"));
    endRender_ = reinterpret_cast<uint32_t (*)()>(fn("QL_EndRender"));
    endEngine_ = reinterpret_cast<int32_t (*)()>(fn("QL_EndEngine"));
    charSize_ = reinterpret_cast<decltype(charSize_)>(fn("QL_GetCharSize"));
    // All functions are checked before a window or a log folder is made, so the members called
    // later without a check are known to exist once the host has started.
    if (!begin || !endInit || !beginRender_ || !endRender_ || !endEngine_ || !charSize_) {
        error_ = "libQuillonEx.so lacks a function";
        return;
    }
    window_ = qxtest::HeadlessClientWindow(1024, 768, u"toolkit");
    // The engine's logs go to a folder of the host's own, not into the installation.
    logDir_ = std::filesystem::temp_directory_path() /
              ("qx-engine-host-" + std::to_string(platform::sys::CurrentProcessId()) + "-" + std::to_string(++hostsMade_));
    std::filesystem::create_directories(logDir_);
    device_ = static_cast<gfx::IDevice*>(begin(window_, 1, 1024, 768, (logDir_.string() + "/").c_str()));
    if (!device_) {
        error_ = "the engine did not start";
        return;
    }
    endInit();
    // This comes before InitDX, so the toolkit does not go on with functions bound for an earlier
    // host.
    ResetEngineFunctions();  // the toolkit binds the engine's functions by name
    init_.InitDX(device_, window_, installDir + "/fonts/msyh.ttf", u"", "");
}

EngineHost::~EngineHost() {
    // The toolkit lets go of its objects while the device still exists. The shared device pointer
    // is cleared next, before the engine that owns the device ends.
    if (device_) init_.Unload();
    UI().Device = nullptr;
    if (endEngine_) endEngine_();
    if (window_) win::DestroyWindow(window_);
    std::error_code ec;
    // The engine writes here until it ends, so the folder goes last. The error code keeps a failed
    // removal from throwing out of the destructor.
    if (!logDir_.empty()) std::filesystem::remove_all(logDir_, ec);
}

uint32_t EngineHost::Pixel(int x, int y) {
    return BackBufferPixel(device_, x, y);
}

int32_t EngineHost::EngineTextWidth(const std::string& key, const std::string& gbk) {
    int32_t w = 0, h = 0;
    charSize_(key.c_str(), gbk.c_str(), &w, &h, 1, 0, 0);
    return w;
}

bool LoadSampleSkin(UI_clsInit& init, const std::string& installDir, const std::u16string& skinName) {
    std::ifstream in(installDir + "/UI/Skin.xml", std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    // The skin document is stored as Base64 over GBK text, so it is decoded first and converted to
    // UTF-16 when handed on.
    const auto bytes = qx::uiwriter::Base64Decode(text.str());
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, (installDir + "/UI/skin.png").c_str(), 0);
    // Both parts are checked together, so a bitmap that did load is released when the document is
    // the part that failed.
    if (!bytes || !bitmap) {
        if (bitmap) FreeImage_Unload(bitmap);
        return false;
    }
    init.LoadSkinEx(skinName, platform::text::FromGbk(std::string(bytes->begin(), bytes->end())), bitmap);
    return true;
}

}  // namespace toolkit::test
