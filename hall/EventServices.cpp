/*
 * Builds the table of procedures that the hall's event handlers call, binding most hooks straight
 * to module functions and the rest to small lambdas. The table is a function-local static, filled
 * on first use and handed out by reference, so a caller can replace single hooks. The pointer
 * hooks share a second static that remembers the current code and the cursor to put back.
 * Resetting clears that state and rebuilds the table.
 */
#include "hall/EventServices.h"

#include "hall/HallWindows.h"
#include "hall/Mod_FunctionFrame.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_FunctionSound.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_RoomCheck.h"
#include "hall/Mod_RoomEnter.h"
#include "hall/Mod_RoomGoods.h"
#include "hall/Mod_RoomList.h"
#include "client/Mod_Form.h"
#include "client/SiteRoot.h"
#include "platform/window/Cursor.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"
#include "platform/text/TextCodec.h"

namespace {

namespace win = platform::window;

// The main window's pointer code and, while the custom pointer shows, the cursor it replaced.
struct MainPointerState {
    int16_t code = 0;
    // Meaningful only while the code is 99; it is taken anew each time the hand is put up.
    win::HCURSOR replaced = 0;
};

MainPointerState& MainPointer() {
    static MainPointerState p;
    return p;
}

// Code 99 shows the hand over the main window; any other code after it puts back the cursor
// the hand replaced (the arrow, or none while the engine draws its own cursor).
void ApplyMainPointer(int16_t code) {
    MainPointerState& p = MainPointer();
    // Without this return a second 99 would save the hand itself as the replaced cursor, and the
    // old one would be lost.
    if (code == p.code) return;
    if (code == 99) {
        p.replaced = win::GetCursor();
        win::SetCursor(win::LoadCursor(win::IDC_HAND));
    } else if (p.code == 99) {
        // The stored code is still the previous one here, which is why it is updated last. Going
        // 0, 99, 0 saves the cursor and restores it; going 0, 5 touches no cursor and just records
        // the 5.
        win::SetCursor(p.replaced);
    }
    p.code = code;
}

EventServices LeastEventBodies() {
    EventServices s;
    auto none = [](int16_t) {};
    // Calling an empty std::function throws std::bad_function_call, so these hooks start with a
    // body that does nothing; the assignments below then bind each to its module.
    for (auto* h : {&s.RoomShop_ButtonClick, &s.RoomReclaim_ButtonClick, &s.RoomCheck_ButtonClick,
                    &s.RoomProp_ButtonClick, &s.LoadDownShow_ButtonClick, &s.BianKuangTop_ButtonClick,
                    &s.Room_PictureMouseMove, &s.Room_PictureMouseClick})
        *h = none;
    s.getMyNum = Mod_Function::getMyNum;
    s.RoomShop_ButtonClick = Mod_Room::RoomShop_ButtonClick;
    s.RoomReclaim_ButtonClick = Mod_Room::RoomReclaim_ButtonClick;
    s.RoomProp_ButtonClick = Mod_Room::RoomProp_ButtonClick;
    s.ShowSoundSetting = Mod_Function::ShowSoundSetting;
    s.ToggleFormSize = Mod_Function::ToggleFormSize;
    s.BianKuangTop_ButtonClick = Mod_Function::BianKuangTop_ButtonClick;
    s.IsBianKuangTopButton = Mod_Function::IsBianKuangTopButton;
    // The system moves the main window with the mouse, as for a press on a caption.
    s.SystemDrag = [] {
        if (!Mod_Game::MainWindow) return;
        // The button press may have captured the mouse; the capture is given up first so that the
        // system's move can follow the mouse.
        platform::window::ReleaseCapture();
        platform::window::SendMessage(Mod_Game::MainWindow, platform::window::WM_NCLBUTTONDOWN,
                                      platform::window::HTCAPTION, 0);
    };
    s.MainPointer = [] { return MainPointer().code; };
    s.SetMainPointer = ApplyMainPointer;
    s.CloseUserSound = [](int32_t handle) {
        // The export is looked up at each call, and a null one makes the hook do nothing.
        if (const auto close = mod_QuillonEx::Exports().CloseUserSound) close(handle);
    };
    s.GetNextLoaddownIndex = Mod_Function::GetNextLoaddownIndex;
    s.LoadDownShow_ButtonClick = Mod_Function::LoadDownShow_ButtonClick;
    s.PictureTextures = mod_QuillonEx::GetPictureTextures;
    // Hooks take the address as UTF-8, while the opener wants the converted text.
    s.OpenPage = [](std::string_view url) { qxclient::OpenPage(platform::text::FromUtf8(url)); };
    s.Room_PictureMouseMove = Mod_Room::Room_PictureMouseMove;
    s.Room_PictureMouseClick = Mod_Room::Room_PictureMouseClick;
    s.RoomCheck_ButtonClick = Mod_Room::RoomCheck_ButtonClick;
    return s;
}

EventServices& CurrentEventHooks() {
    static EventServices s = LeastEventBodies();
    return s;
}

}  // namespace

EventServices& EventHooks() { return CurrentEventHooks(); }

void ResetEventHooks() {
    // Assigned directly and not through ApplyMainPointer, so the reset itself sets no cursor.
    MainPointer() = {};
    // Assigns into the existing table, so references from EventHooks stay valid and see the new
    // bodies.
    CurrentEventHooks() = LeastEventBodies();
}
