// A client's start against the real engine: libQuillonEx.so loaded by file name from the
// program's folder, started on a headless 1024 x 768 window, and the toolkit started on the
// engine's device with the sample installation's font and skin (under the name "dating"). The
// engine writes its logs into a folder of the host's own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/window/Types.h"
#include "toolkit/core/UI_clsInit.h"

namespace toolkit::test {

class EngineHost {
public:
    // `installDir`: the sample installation. Check Started() afterwards.
    explicit EngineHost(const std::string& installDir);
    ~EngineHost();

    bool Started() const { return device_ != nullptr; }
    const std::string& Error() const { return error_; }
    platform::gfx::IDevice* Device() const { return device_; }
    UI_clsInit& Init() { return init_; }

    // The engine's frame around a toolkit pass: `draw` runs between BeginRender and EndRender.
    template <class F>
    void Frame(F draw) {
        beginRender_();
        init_.BeginRender();
        draw();
        init_.EndRender();
        endRender_();
    }
    // The frame's pass without presenting: the back buffer keeps what the pass drew.
    template <class F>
    void Pass(F draw) {
        beginRender_();
        init_.BeginRender();
        draw();
        init_.EndRender();
    }
    void EndFrame() { endRender_(); }
    // The back buffer pixel (0x00RRGGBB).
    uint32_t Pixel(int x, int y);
    // The engine's own width of a GBK text in a font key (what the toolkit asks for).
    int32_t EngineTextWidth(const std::string& key, const std::string& gbk);

private:
    std::string error_;
    void* library_ = nullptr;
    platform::window::HWND window_ = 0;
    platform::gfx::IDevice* device_ = nullptr;
    void (*beginRender_)() = nullptr;
    uint32_t (*endRender_)() = nullptr;
    int32_t (*endEngine_)() = nullptr;
    int32_t (*charSize_)(const char*, const char*, int32_t*, int32_t*, int32_t, uint8_t, int32_t) = nullptr;
    UI_clsInit init_;
    std::filesystem::path logDir_;  // the engine's work folder: its logs, removed with the host
    static inline int hostsMade_ = 0;
};

// The sample skin's bitmap and document text, or false.
bool LoadSampleSkin(UI_clsInit& init, const std::string& installDir, const std::u16string& skinName);

}  // namespace toolkit::test
