// Inside the window service: what a display backend does. The service keeps each window's
// state in its WindowState and calls the backend to make the display follow it; the
// backend turns display events into queued messages (InputTranslator.h).
#pragma once

#include "platform/window/Backend.h"
#include "platform/window/Present.h"
#include "platform/window/WindowRegistry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::window::detail {

struct CursorShape;

class NativeBackend {
public:
    virtual ~NativeBackend() = default;
    virtual BackendKind Kind() const = 0;

    virtual void Create(WindowState& w) = 0;
    virtual void Destroy(WindowState& w) = 0;
    // Make the display follow the state's visibility, minimised and maximised flags.
    virtual void ApplyShow(WindowState& w, bool activate) = 0;
    virtual void ApplyTitle(WindowState& w) = 0;
    virtual void ApplyRect(WindowState& w) = 0;
    virtual void ApplyRegion(WindowState& w) = 0;
    virtual void ApplyLimits(WindowState& w) = 0;
    virtual void Raise(WindowState& w) = 0;
    virtual void Flash(WindowState& w, bool on) = 0;
    virtual void BeginMoveDrag(WindowState& w) = 0;
    // Where the window's client area starts on the screen (the display may know better
    // than the stored rectangle).
    virtual POINT ClientOrigin(const WindowState& w) = 0;

    // Shows the frame; false when it is the very picture the window shows already (the display
    // is then left alone, though the present counts as drawn).
    virtual bool Present(WindowState& w, const FrameView& frame) = 0;
    virtual bool ReadBack(WindowState& w, Frame* out) = 0;
    // What the client area shows with the controls over it (the frame alone by default).
    virtual bool ReadBackWithControls(WindowState& w, Frame* out) { return ReadBack(w, out); }
    // What the display server shows in the window's client area (children that draw
    // themselves, such as an embedded web page, included); by default as ReadBackWithControls.
    virtual bool ReadBackScreen(WindowState& w, Frame* out) { return ReadBackWithControls(w, out); }

    virtual void ImePosition(WindowState& w) = 0;
    virtual void ImeEnable(WindowState& w) = 0;

    // Cursor shown over the window: `shape` null hides it.
    virtual void ApplyCursor(WindowState& w, const CursorShape* shape) = 0;
    virtual POINT CursorPos() = 0;
    virtual void SetCursorPos(int x, int y) = 0;

    virtual RECT Screen() = 0;
    virtual RECT WorkArea() = 0;

    virtual std::u16string ClipboardText() = 0;
    virtual void SetClipboardText(const std::u16string& text) = 0;

    virtual int MessageBox(WindowState* owner, const std::u16string& text,
                           const std::u16string& caption, unsigned type) = 0;

    // Controls: made inside `parent`; Destroy removes them too.
    virtual void CreateControl(WindowState& control, WindowState& parent) = 0;
    // Make the display follow the control's state: text, colours, place and size,
    // visible, enabled, list rows and selection, picture.
    virtual void ApplyControl(WindowState& control) = 0;
    // Gives the keyboard to a control of `top`, or to `top` itself when `control` is null.
    virtual void FocusControl(WindowState* control, WindowState& top) = 0;

    // Takes in pending display events without blocking.
    virtual void Poll() = 0;
    // Waits for a display event or input on one of `fds`, at most `timeoutMs`.
    virtual void Wait(uint32_t timeoutMs, const std::vector<int>& fds) = 0;
};

// The backend in use, chosen on first use.
NativeBackend& Native();

// The backends (made on first use; the GTK one returns null without a display).
NativeBackend* HeadlessBackend();
NativeBackend* GtkBackend();

}  // namespace platform::window::detail
