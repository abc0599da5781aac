/*
 * Brings a client's main window and the engine up in one call. Start sizes and centres the window,
 * starts the engine on it and, only if that succeeded, registers resources, tags, font and mini
 * map before ending the engine's initialisation. It then measures the mouse scale and may maximise
 * the window. Each step has its own trap, so a failing step costs only its own work, and the
 * Result keeps its defaults for whatever was not reached.
 */
#include "client/EngineStart.h"

#include "client/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

namespace EngineStart {

namespace win = platform::window;
using platform::sys::Trap;

namespace {

// Turns an export that was not found into error 453 carrying its name, so the surrounding trap has
// something to report instead of a call through a null pointer.
template <class F>
F StartExport(F function, const char* name) {
    if (!function) throw platform::sys::VbError(453, std::string("Can't find DLL entry point ") + name);
    return function;
}

// Runs as one trapped step: the first missing export throws and ends it, so without QL_SetNpcTag
// the cursor names are not registered either.
void SetStartTags() {
    const auto& ql = mod_QuillonEx::Exports();
    static constexpr int32_t kNpcTags[][2] = {{0, 17},  {1, 7},    {2, 7},    {3, 7},    {4, 7},
                                              {5, 11},  {6, 11},   {7, 11},   {8, 12},   {509, 10},
                                              {510, 19}, {511, 19}, {512, 19}, {513, 19}, {520, 4}};
    for (const auto& t : kNpcTags) StartExport(ql.SetNpcTag, "QL_SetNpcTag")(t[0], t[1]);
    static constexpr struct {
        const char16_t* name;
        int32_t number;
        bool isDefault;
    } kCursors[] = {{u"\u653b\u51fb", 1, false},             // 攻击
                    {u"\u81ea\u52a8\u884c\u8d70", 2, false},  // 自动行走
                    {u"\u624b\u578b", 3, false},             // 手型
                    {u"\u666e\u901a", 4, false},             // 普通
                    {u"\u7ec4\u961f", 5, true}};             // 组队
    for (const auto& c : kCursors)
        StartExport(ql.SetCursorTag, "QL_SetCursorTag")(platform::text::ToGbk(c.name).c_str(), c.number,
                                                         c.isDefault ? -1 : 0);
}

}  // namespace

Result Start(win::HWND mainWindow, const Folders& folders, const char* proc, const char* module) {
    Result r;
    win::RECT client{}, outer{};
    Trap(proc, module, [&] {
        win::GetClientRect(mainWindow, &client);
        win::GetWindowRect(mainWindow, &outer);
    });
    // The frame's share of the window size, since MoveWindow takes outer sizes. An outer width of
    // 1040 around a client width of 1024 gives 16, and the window is then made 1024 + 16 wide.
    const int32_t borderWidth = (outer.right - outer.left) - (client.right - client.left);
    const int32_t borderHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    Trap(proc, module, [&] {
        const int32_t width = 1024 + borderWidth, height = 728 + borderHeight;
        const int32_t left = (win::GetSystemMetrics(win::SM_CXSCREEN) - width) / 2;
        const int32_t top = (win::GetSystemMetrics(win::SM_CYSCREEN) - height) / 2;
        win::MoveWindow(mainWindow, left, top, width, height);
    });
    // If this throws, started stays false and the whole registration block below is skipped.
    Trap(proc, module, [&] { r.started = mod_QuillonEx::InitEngine(mainWindow, 1024, 728, 1, folders.logFolder + u"/"); });
    if (r.started) {
        const auto& ql = mod_QuillonEx::Exports();
        Trap(proc, module, [&] { mod_QuillonEx::AddResourceFolder(folders.data); });
        Trap(proc, module, [&] { mod_QuillonEx::AddSource2FilePath(folders.music, 7, 0, 0, 0); });
        Trap(proc, module, [&] { mod_QuillonEx::AddSource2FilePath(folders.fontFile, 12, 1, 0, 0); });
        Trap(proc, module, SetStartTags);
        Trap(proc, module, [&] { StartExport(ql.SetClickerTag, "QL_SetClickerTag")("clicker1", 1, -1); });
        Trap(proc, module, [&] { StartExport(ql.InitStarSource, "QL_InitStarSource")(3); });
        Trap(proc, module, [&] { mod_QuillonEx::CreateMyFont(1, u"screen", 24, 24); });
        Trap(proc, module, [&] { StartExport(ql.MinMapInit, "QL_MinMapInit")(867.0f, 54.0f, 124); });
        Trap(proc, module, [&] { mod_QuillonEx::EndInitialize(); });
        Trap(proc, module, [&] { StartExport(ql.SetCursorType, "QL_SetCursorType")(1); });
    }
    Trap(proc, module, [&] {
        const auto& ql = mod_QuillonEx::Exports();
        win::RECT inner{};
        win::GetClientRect(mainWindow, &inner);
        const int32_t w = inner.right - inner.left, h = inner.bottom - inner.top;
        // Float division by zero would give infinity rather than an error, so an empty client area
        // is refused here; scales and client size then stay 0.
        if (w <= 0 || h <= 0) throw platform::sys::VbError(11, "Division by zero");
        r.scaleX = static_cast<float>(StartExport(ql.DeviceWidth, "QL_DeviceWidth")()) / static_cast<float>(w);
        r.scaleY = static_cast<float>(StartExport(ql.DeviceHeight, "QL_DeviceHeight")()) / static_cast<float>(h);
        r.clientWidth = w;
        r.clientHeight = h;
    });
    Trap(proc, module, [&] {
        // One short side is enough: a 1280 x 720 screen maximises the window, a 1366 x 768 screen
        // does not.
        if (win::GetSystemMetrics(win::SM_CXSCREEN) <= 1024 || win::GetSystemMetrics(win::SM_CYSCREEN) <= 728)
            win::ShowWindow(mainWindow, win::SW_MAXIMIZE);
    });
    return r;
}

}  // namespace EngineStart
