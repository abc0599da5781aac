#include "hall/Mod_EngineOper.h"

#include "hall/common/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
#include "platform/text/TextCodec.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

namespace Mod_EngineOper {

namespace gfx = platform::gfx;
namespace win = platform::window;
using platform::sys::Trap;

float ScreenWidth = 0, ScreenHeight = 0;
int16_t WindowedMode = 0;
float MouseScaleX = 0, MouseScaleY = 0;
int32_t WindowClientWidth = 0, WindowClientHeight = 0;
bool EngineRunning = false;
bool ExitRequested = false;

namespace {

constexpr char kModule[] = "Mod_EngineOper";

gfx::RefPtr<gfx::IDevice> g_uiDevice;
gfx::RefPtr<gfx::ISprite> g_uiSprite;

template <class F>
F Export(F function, const char* name) {
    if (!function) throw platform::sys::VbError(453, std::string("Can't find DLL entry point ") + name);
    return function;
}

std::string Ansi(const char16_t* text) { return platform::text::ToGbk(text); }

void SetTags() {
    const auto& ql = mod_QuillonEx::Exports();
    static constexpr int32_t kNpcTags[][2] = {{0, 17},  {1, 7},    {2, 7},    {3, 7},    {4, 7},
                                              {5, 11},  {6, 11},   {7, 11},   {8, 12},   {509, 10},
                                              {510, 19}, {511, 19}, {512, 19}, {513, 19}, {520, 4}};
    for (const auto& t : kNpcTags) Export(ql.SetNpcTag, "QL_SetNpcTag")(t[0], t[1]);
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
        Export(ql.SetCursorTag, "QL_SetCursorTag")(Ansi(c.name).c_str(), c.number, c.isDefault ? -1 : 0);
}

}  // namespace

gfx::IDevice* UiDevice() { return g_uiDevice.get(); }
gfx::ISprite* UiSprite() { return g_uiSprite.get(); }

bool EngineInit(win::HWND mainWindow, const std::u16string& dataPath, const std::u16string& logFolder) {
    if (ExitRequested) return false;
    const char* proc = "EngineInit";
    win::RECT client{}, outer{};
    Trap(proc, kModule, [&] {
        win::GetClientRect(mainWindow, &client);
        win::GetWindowRect(mainWindow, &outer);
    });
    const int32_t borderWidth = (outer.right - outer.left) - (client.right - client.left);
    const int32_t borderHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    WindowedMode = 1;
    ScreenWidth = 1024;
    ScreenHeight = 728;
    Trap(proc, kModule, [&] {
        const int32_t width = 1024 + borderWidth, height = 728 + borderHeight;
        const int32_t left = (win::GetSystemMetrics(win::SM_CXSCREEN) - width) / 2;
        const int32_t top = (win::GetSystemMetrics(win::SM_CYSCREEN) - height) / 2;
        win::MoveWindow(mainWindow, left, top, width, height);
    });
    bool started = false;
    Trap(proc, kModule, [&] { started = mod_QuillonEx::InitEngine(mainWindow, 1024, 728, WindowedMode, logFolder + u"/"); });
    if (started) {
        const auto& ql = mod_QuillonEx::Exports();
        Trap(proc, kModule, [&] { mod_QuillonEx::AddResourceFolder(dataPath); });
        Trap(proc, kModule, [&] { mod_QuillonEx::AddSource2FilePath(dataPath + u"music/", 7, 0, 0, 0); });
        Trap(proc, kModule, [&] { mod_QuillonEx::AddSource2FilePath(dataPath + u"fonts/simsun.ttc", 12, 1, 0, 0); });
        Trap(proc, kModule, SetTags);
        Trap(proc, kModule, [&] { Export(ql.SetClickerTag, "QL_SetClickerTag")("clicker1", 1, -1); });
        Trap(proc, kModule, [&] { Export(ql.InitStarSource, "QL_InitStarSource")(3); });
        Trap(proc, kModule, [&] { mod_QuillonEx::CreateMyFont(1, u"screen", 24, 24); });
        Trap(proc, kModule, [&] { Export(ql.MinMapInit, "QL_MinMapInit")(867.0f, 54.0f, 124); });
        Trap(proc, kModule, [&] { mod_QuillonEx::EndInitialize(); });
        Trap(proc, kModule, [&] { Export(ql.SetCursorType, "QL_SetCursorType")(1); });
    }
    Trap(proc, kModule, [&] {
        const auto& ql = mod_QuillonEx::Exports();
        win::RECT inner{};
        win::GetClientRect(mainWindow, &inner);
        const int32_t w = inner.right - inner.left, h = inner.bottom - inner.top;
        if (w <= 0 || h <= 0) throw platform::sys::VbError(11, "Division by zero");
        MouseScaleX = static_cast<float>(Export(ql.DeviceWidth, "QL_DeviceWidth")()) / static_cast<float>(w);
        MouseScaleY = static_cast<float>(Export(ql.DeviceHeight, "QL_DeviceHeight")()) / static_cast<float>(h);
        WindowClientWidth = w;
        WindowClientHeight = h;
    });
    Trap(proc, kModule, [&] {
        if ((win::GetSystemMetrics(win::SM_CXSCREEN) <= 1024 || win::GetSystemMetrics(win::SM_CYSCREEN) <= 728) &&
            WindowedMode == 1)
            win::ShowWindow(mainWindow, win::SW_MAXIMIZE);
    });
    EngineRunning = true;
    Trap(proc, kModule, [&] { Export(mod_QuillonEx::Exports().SetGameStart, "QL_SetGameStart")(static_cast<uint8_t>(-1)); });
    return true;
}

bool InitD3D() {
    const char* proc = "InitD3D";
    // The DirectX and Direct3D objects of the original have no counterpart: the device layer
    // needs none. The device reference and the sprite are made as there.
    Trap(proc, kModule, [&] { g_uiDevice = mod_QuillonEx::GetDevice(); });
    Trap(proc, kModule, [&] {
        if (!g_uiDevice) throw platform::sys::VbError(91, "Object variable or With block variable not set");
        g_uiSprite.reset();
        if (gfx::CreateSprite(g_uiDevice.get(), g_uiSprite.put()) != gfx::kOk)
            throw platform::sys::VbError(5, "cannot create the interface sprite");
    });
    return true;
}

void ReleaseD3D() {
    g_uiSprite.reset();
    g_uiDevice.reset();
}

}  // namespace Mod_EngineOper
