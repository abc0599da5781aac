/*
 * Starts the engine on the main window, then holds the device reference and sprite that the
 * interface draws with. EngineInit comes first and records the window's scale and size; InitD3D
 * then fetches the device and builds the sprite on it. ReleaseD3D drops both.
 */
#include "hall/Mod_EngineOper.h"

#include "client/EngineStart.h"
#include "client/mod_QuillonEx.h"
#include "platform/system/ErrorTrap.h"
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
    // An export the engine library lacks is a null pointer; throwing turns the call into a
    // trapped, named error instead of a crash.
    if (!function) throw platform::sys::VbError(453, std::string("Can't find DLL entry point ") + name);
    return function;
}

}  // namespace

gfx::IDevice* UiDevice() { return g_uiDevice.get(); }
gfx::ISprite* UiSprite() { return g_uiSprite.get(); }

bool EngineInit(win::HWND mainWindow, const std::u16string& dataPath, const std::u16string& logFolder) {
    if (ExitRequested) return false;
    const char* proc = "EngineInit";
    WindowedMode = 1;
    ScreenWidth = 1024;
    ScreenHeight = 728;
    const EngineStart::Result started = EngineStart::Start(
        mainWindow, {dataPath, dataPath + u"music/", dataPath + u"fonts/simsun.ttc", logFolder}, proc, kModule);
    // A start that reports no client area leaves the earlier scale and size as they were.
    if (started.clientWidth > 0 && started.clientHeight > 0) {
        MouseScaleX = started.scaleX;
        MouseScaleY = started.scaleY;
        WindowClientWidth = started.clientWidth;
        WindowClientHeight = started.clientHeight;
    }
    EngineRunning = true;
    Trap(proc, kModule, [&] { Export(mod_QuillonEx::Exports().SetGameStart, "QL_SetGameStart")(static_cast<uint8_t>(-1)); });
    return true;
}

bool InitD3D() {
    const char* proc = "InitD3D";
    // The device layer needs no separate DirectX objects: only the device reference and the
    // interface sprite are made.
    Trap(proc, kModule, [&] { g_uiDevice = mod_QuillonEx::GetDevice(); });
    Trap(proc, kModule, [&] {
        if (!g_uiDevice) throw platform::sys::VbError(91, "Object variable or With block variable not set");
        g_uiSprite.reset();
        if (gfx::CreateSprite(g_uiDevice.get(), g_uiSprite.put()) != gfx::kOk)
            throw platform::sys::VbError(5, "cannot create the interface sprite");
    });
    // True even when a trapped step above failed, so callers must test UiSprite() for null before
    // use, as the frame loop does.
    return true;
}

void ReleaseD3D() {
    // The sprite was created on the device, so it is let go first.
    g_uiSprite.reset();
    g_uiDevice.reset();
}

}  // namespace Mod_EngineOper
