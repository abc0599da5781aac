/*
 * Shows a small splash window without a caption, centred on the screen and filled by one picture.
 * Show builds and displays it, Unload destroys it, and both share the two handles below, where 0
 * means not created.
 */
#include "cardgame/frmSplash.h"

#include "cardgame/Mod_Game.h"
#include "platform/window/Controls.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace frmSplash {

namespace win = platform::window;

namespace {

win::HWND g_splash = 0;
win::HWND g_picture = 0;
// Gives 180 by 62.
constexpr int kSplashWidth = 2700 / 15, kSplashHeight = 930 / 15;

}  // namespace

void Show() {
    // A second call while the splash is up changes nothing.
    if (g_splash) return;
    win::CreateParams p;
    p.title = u"tolmar";
    p.width = kSplashWidth;
    p.height = kSplashHeight;
    // On a screen 1920 wide this is (1920 - 180) / 2 = 870.
    p.x = (win::GetSystemMetrics(win::SM_CXSCREEN) - kSplashWidth) / 2;
    p.y = (win::GetSystemMetrics(win::SM_CYSCREEN) - kSplashHeight) / 2;
    p.style.caption = false;
    p.style.resizable = false;
    p.style.taskbar = false;
    p.style.remote = false;
    p.proc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); };
    g_splash = win::CreateWindow(p);
    if (!g_splash) return;
    win::ControlParams picture;
    picture.kind = win::ControlKind::Image;
    picture.parent = g_splash;
    picture.width = kSplashWidth;
    picture.height = kSplashHeight;
    g_picture = win::CreateControl(picture);
    // If the picture control could not be created, the window is still shown, just without its
    // image.
    if (g_picture) win::SetImageFile(g_picture, Mod_Game::ProgramFolder() + "/data/UI/splash.png");
    win::ShowWindow(g_splash, win::SW_SHOW);
}

void Unload() {
    if (g_splash) win::DestroyWindow(g_splash);
    // Zeroing both handles lets a later Show build the splash again.
    g_splash = 0;
    g_picture = 0;
}

win::HWND Handle() { return g_splash; }
win::HWND Picture() { return g_picture; }

}  // namespace frmSplash
