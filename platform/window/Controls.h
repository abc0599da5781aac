// Ordinary controls inside a window, for the few windows built of ordinary widgets (the
// login and registration windows, the tip box, the launcher's status). A control is a child
// window: it has a handle and a procedure chain, gets mouse messages in its own client
// coordinates, and tells its parent of changes with WM_COMMAND (wParam: the control's id in
// the low word and a notification code in the high word; lParam: the control's handle).
// SetWindowText/GetWindowText, ShowWindow, MoveWindow (parent client coordinates) and
// DestroyWindow work on controls; a control goes with its parent.
#pragma once

#include "platform/window/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::window {

constexpr UINT WM_COMMAND = 0x0111;

// Notification codes.
constexpr int STN_CLICKED = 0;     // label or image clicked (press and release inside)
constexpr int LBN_SELCHANGE = 1;   // the user chose another list row
constexpr int LBN_DBLCLK = 2;      // the user double-clicked a list row
constexpr int EN_CHANGE = 0x0300;  // the text of an edit box changed

enum class ControlKind { Label, Edit, ListBox, Image };

struct ControlParams {
    ControlKind kind = ControlKind::Label;
    HWND parent = 0;
    int id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::u16string text;
    int32_t textColor = -1;      // 0xRRGGBB; -1 the default
    int32_t backColor = -1;      // 0xRRGGBB; -1 transparent
    std::u16string fontName;     // empty: the default
    double fontPoints = 0;       // 0: the default
    bool border = false;
    char16_t passwordChar = 0;   // Edit: shown instead of each character; 0 shows the text
    int maxLength = 0;           // Edit: most UTF-16 units; 0 no limit
    bool centred = false;        // Label: the text centred in the box, lines broken to its width
    bool visible = true;
    bool enabled = true;
};

// The parameters of a control of `kind` placed at (x, y, width, height) in `parent`, the rest default.
inline ControlParams ControlAt(ControlKind kind, HWND parent, int id, int x, int y, int width, int height) {
    ControlParams p;
    p.kind = kind;
    p.parent = parent;
    p.id = id;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    return p;
}

// 0 when the parent does not exist or is itself a control.
HWND CreateControl(const ControlParams& params);
bool IsControl(HWND hwnd);
int GetControlId(HWND hwnd);
HWND GetParent(HWND hwnd);

bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// The text colour (0xRRGGBB; -1 the default).
bool SetControlTextColor(HWND control, int32_t rgb);
int32_t GetControlTextColor(HWND control);

// Keyboard focus among the controls of a window (0: the window itself). Returns the
// control that had it.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Edit boxes: the selection, in UTF-16 units (start == end: the caret).
bool SetEditSelection(HWND edit, int start, int end);
bool GetEditSelection(HWND edit, int* start, int* end);

// List boxes. Rows keep a number of the caller's. Choosing a row by code does not notify.
int ListAddItem(HWND list, std::u16string_view text, intptr_t data);
bool ListClear(HWND list);
int ListCount(HWND list);
int ListGetSelection(HWND list);   // -1 for none
bool ListSetSelection(HWND list, int index);
std::u16string ListItemText(HWND list, int index);
intptr_t ListItemData(HWND list, int index);

// Images: a picture file (GIF, PNG, BMP, JPEG); an empty path removes the picture.
bool SetImageFile(HWND image, std::string_view utf8Path);
std::string GetImageFile(HWND image);
// A picture from memory: width x height pixels 0xAARRGGBB, rows top-down; `name` stands in for
// the file name (GetImageFile answers it).
bool SetImagePixels(HWND image, std::string_view name, int width, int height, const uint32_t* argb);
// The size of the picture shown (0 x 0 for none or one from a file).
bool GetImagePixelsSize(HWND image, int* width, int* height);

}  // namespace platform::window
