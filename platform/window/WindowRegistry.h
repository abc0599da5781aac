// Inside the window service: the record of each window of this process and the registry
// that maps handles to records. The registry's lock guards the map and the procedure
// chains (PostMessage and IsWindow may come from other threads); everything else in a
// record belongs to the thread that runs the windows.
#pragma once

#include "platform/window/Present.h"
#include "platform/window/Region.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::window::detail {

struct ProcEntry {
    uint64_t id;  // rises with each push, so the chain is ordered by id
    std::shared_ptr<const WndProcFn> fn;
};

struct ImeState {
    bool enabled = true;
    bool composing = false;
    std::u16string composition;
    std::u16string result;
    int cursor = 0;
    POINT position;
};

// What a control (child window) holds beyond a window.
struct ControlState {
    int kind = 0;             // ControlKind
    int id = 0;
    int32_t textColor = -1;
    int32_t backColor = -1;
    std::u16string fontName;
    double fontPoints = 0;
    bool border = false;
    char16_t passwordChar = 0;
    int maxLength = 0;
    bool centred = false;
    int selStart = 0;         // edit selection, UTF-16 units
    int selEnd = 0;
    std::vector<std::pair<std::u16string, intptr_t>> items;  // list rows
    int selection = -1;       // list row
    std::string imagePath;
    // A picture given as pixels (0xAARRGGBB, rows top-down) rather than a file; imagePath then
    // holds its name.
    std::vector<uint32_t> imagePixels;
    int imageWidth = 0, imageHeight = 0;
    bool pressed = false;     // a left press began inside (for the click)
};

struct WindowState {
    HWND hwnd = 0;
    std::u16string title;
    WindowStyle style;
    HWND owner = 0;
    HWND parent = 0;        // controls: the window they sit in
    std::shared_ptr<ControlState> control;  // null for a top-level window
    bool enabled = true;
    RECT rect;              // on the screen (controls: in the parent's client area);
                            // the client area has the same size
    RECT normalRect;        // the rectangle to go back to from maximised
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    std::optional<Region> region;
    std::optional<MINMAXINFO> limits;
    ImeState ime;
    intptr_t cursor = 0;    // HCURSOR set over this window
    std::vector<ProcEntry> chain;  // bottom first; guarded by RegistryMutex()
    uint64_t nextProcId = 1;
    bool destroying = false;
    bool presented = false;       // a frame has been presented to the window
    // A show the display waits with until the first frame (style.showWithFirstFrame), and
    // whether it activates the window.
    bool showAwaitsFrame = false;
    bool showActivates = false;

    // Headless backend records.
    Frame shown;  // as presented: the alpha byte is left in and dropped when read back
    bool hasFrame = false;
    bool onDisplay = false;  // the display was last asked to show the window
    int moveDrags = 0;
    int flashes = 0;

    // Native backend data (owned by the backend).
    void* native = nullptr;

    int ClientWidth() const { return rect.right - rect.left; }
    int ClientHeight() const { return rect.bottom - rect.top; }
};

std::mutex& RegistryMutex();

// A new handle: this process's id in the high bits, a count in the low 20 bits.
HWND AllocateHandle();

void AddWindow(std::shared_ptr<WindowState> state);
void RemoveWindow(HWND hwnd);
// The live window of this process with that handle, or null.
std::shared_ptr<WindowState> Find(HWND hwnd);
// Every live window, in the order they were made.
std::vector<std::shared_ptr<WindowState>> AllWindows();
size_t WindowCount();

}  // namespace platform::window::detail
