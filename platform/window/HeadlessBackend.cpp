/*
 * Plays the part of a display entirely in memory, so that windows can run with no display server.
 * What the window code asks for ends either in the window's own WindowState (frame, flash and move
 * counts, shown flag) or in the single HeadlessDisplay (pointer, screen, clipboard, message
 * boxes). Injected input runs the other way, to the input translator, which posts the messages.
 * The display's clock, held buttons and pointer carry over from one injected event to the next, so
 * the order of injection matters.
 */
#include "platform/window/Headless.h"

#include "platform/window/InputTranslator.h"
#include "platform/window/MessageBox.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/NativeBackend.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <cstring>
#include <deque>
#include <utility>
#include <poll.h>

namespace platform::window {
namespace {

using detail::WindowState;

// The functions below reach into the fields directly and nothing here locks, so the object must be
// used from one thread at a time.
class HeadlessDisplay final : public detail::NativeBackend {
public:
    HeadlessDisplay() { ResetSettings(); }

    // Also run by the constructor, so the defaults stand in one place. With the clock back at 0,
    // the next mouse button injected without a time is stamped 1000.
    void ResetSettings() {
        screen_ = {0, 0, 1280, 1024};
        workArea_ = {0, 0, 1280, 984};
        cursor_ = {};
        clipboard_.clear();
        answers_.clear();
        boxes_.clear();
        time_ = 0;
        buttons_ = 0;
    }

    BackendKind Kind() const override { return BackendKind::Headless; }
    void Create(WindowState&) override {}
    void Destroy(WindowState&) override {}
    // Hiding or minimising the foreground window without activation leaves no window in the
    // foreground. A minimised window still counts as on the display as long as it is visible.
    void ApplyShow(WindowState& w, bool activate) override {
        w.onDisplay = w.visible;
        if (activate) input::Activate(w.hwnd, true, 0);
        else if ((!w.visible || w.minimized) && input::Foreground() == w.hwnd)
            input::Activate(w.hwnd, false, 0);
    }
    void ApplyTitle(WindowState&) override {}
    void ApplyRect(WindowState&) override {}
    void ApplyRegion(WindowState&) override {}
    void ApplyLimits(WindowState&) override {}
    void Raise(WindowState& w) override { input::Activate(w.hwnd, true, 0); }
    void Flash(WindowState& w, bool on) override {
        if (on) ++w.flashes;
    }
    void BeginMoveDrag(WindowState& w) override { ++w.moveDrags; }
    // Windows have no border or caption here, so client (0, 0) is the corner of the window's
    // rectangle.
    POINT ClientOrigin(const WindowState& w) override { return {w.rect.left, w.rect.top}; }

    // Answers whether the picture changed: a frame of the same size with the same bytes is dropped
    // and gives false. The comparison covers the alpha byte too, so a difference there alone
    // counts as a change.
    bool Present(WindowState& w, const FrameView& f) override {
        if (w.hasFrame && w.shown.width == f.width && w.shown.height == f.height) {
            bool same = true;
            // Row by row, because the pitch is in bytes and may exceed the row's pixels: with
            // width 3 and pitch 16, row 1 starts at byte 16 of the source but at byte 12 of the
            // copy.
            for (int y = 0; y < f.height && same; ++y)
                same = std::memcmp(w.shown.pixels.data() + static_cast<size_t>(y) * f.width,
                                   reinterpret_cast<const uint8_t*>(f.pixels) + static_cast<size_t>(y) * f.pitch,
                                   static_cast<size_t>(f.width) * sizeof(uint32_t)) == 0;
            if (same) return false;
        }
        w.shown.width = f.width;
        w.shown.height = f.height;
        w.shown.pixels.resize(static_cast<size_t>(f.width) * f.height);
        // Rows are kept as they come; the unused alpha byte is dropped when the frame is read.
        for (int y = 0; y < f.height; ++y)
            std::memcpy(w.shown.pixels.data() + static_cast<size_t>(y) * f.width,
                        reinterpret_cast<const uint8_t*>(f.pixels) + static_cast<size_t>(y) * f.pitch,
                        static_cast<size_t>(f.width) * sizeof(uint32_t));
        w.hasFrame = true;
        return true;
    }

    // The client area as shown: the frame stretched to the client size (nearest pixel).
    bool ReadBack(WindowState& w, Frame* out) override {
        // Before the first Present there is nothing to read, and `out` is left as it was.
        if (!w.hasFrame) return false;
        const int cw = w.ClientWidth();
        const int ch = w.ClientHeight();
        out->width = cw;
        out->height = ch;
        out->pixels.resize(static_cast<size_t>(cw) * ch);
        for (int y = 0; y < ch; ++y) {
            // The 64-bit product cannot overflow, and the quotient stays inside the frame: a
            // 100-row frame in a 200-row client area gives row 199 * 100 / 200 = 99 for the last
            // line. An empty client area never reaches the division.
            const int sy = static_cast<int>(static_cast<int64_t>(y) * w.shown.height / ch);
            for (int x = 0; x < cw; ++x) {
                const int sx = static_cast<int>(static_cast<int64_t>(x) * w.shown.width / cw);
                out->pixels[static_cast<size_t>(y) * cw + x] = w.shown.At(sx, sy) & 0x00FFFFFF;
            }
        }
        return true;
    }

    void ImePosition(WindowState&) override {}
    void ImeEnable(WindowState&) override {}
    void ApplyCursor(WindowState&, const detail::CursorShape*) override {}
    POINT CursorPos() override { return cursor_; }
    void SetCursorPos(int x, int y) override { cursor_ = {x, y}; }
    RECT Screen() override { return screen_; }
    RECT WorkArea() override { return workArea_; }
    std::u16string ClipboardText() override { return clipboard_; }
    void SetClipboardText(const std::u16string& text) override { clipboard_ = text; }

    // Comes back at once instead of waiting for a user. A scripted answer is used as it is,
    // without checking that the box has such a button.
    int MessageBox(WindowState* owner, const std::u16string& text, const std::u16string& caption,
                   unsigned type) override {
        int answer;
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        } else {
            // The low four bits name the set of buttons; icon and default-button flags lie above
            // them and must be masked off. Boxes with OK first fall to the default.
            switch (type & 0xF) {
            case MB_ABORTRETRYIGNORE: answer = IDABORT; break;
            case MB_YESNOCANCEL:
            case MB_YESNO: answer = IDYES; break;
            case MB_RETRYCANCEL: answer = IDRETRY; break;
            default: answer = IDOK; break;
            }
        }
        boxes_.push_back({owner ? owner->hwnd : 0, text, caption, type, answer});
        return answer;
    }

    void CreateControl(WindowState&, WindowState&) override {}
    void ApplyControl(WindowState&) override {}
    void FocusControl(WindowState*, WindowState&) override {}

    void Poll() override {}
    // The result of the poll is not passed on: this only ends the wait, and the caller has to look
    // at the descriptors itself. A timeout of UINT32_MAX becomes -1, which poll takes as no limit.
    void Wait(uint32_t timeoutMs, const std::vector<int>& fds) override {
        if (fds.empty()) return;  // nothing can arrive without a display
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        ::poll(p.data(), p.size(), static_cast<int>(timeoutMs));
    }

    POINT cursor_;
    RECT screen_, workArea_;
    std::u16string clipboard_;
    std::deque<int> answers_;
    std::vector<headless::MessageBoxRecord> boxes_;
    // Time stamp for injected events, in milliseconds; only InjectMouseButton moves it on.
    uint32_t time_ = 0;
    unsigned buttons_ = 0;  // MK_ buttons held
};

// Created on first use and never deleted, so it can still be used while static objects are
// destroyed at exit.
HeadlessDisplay& H() {
    static auto* h = new HeadlessDisplay();
    return *h;
}

// Alt is left out, since mouse messages have no MK_ flag for it.
unsigned KeyState(unsigned buttons, headless::Modifiers m) {
    return buttons | (m.shift ? MK_SHIFT : 0) | (m.ctrl ? MK_CONTROL : 0);
}

input::KeyMods Mods(headless::Modifiers m) {
    return {m.shift, m.ctrl, m.alt};
}

// Keeps the pointer, which is held in screen coordinates, in step with injected mouse events. When
// the conversion fails the pointer stays where it was.
void TrackCursor(HWND hwnd, int x, int y) {
    POINT p{x, y};
    if (ClientToScreen(hwnd, &p)) H().cursor_ = p;
}

}  // namespace

detail::NativeBackend* detail::HeadlessBackend() {
    return &H();
}

namespace headless {

void InjectMouseMove(HWND hwnd, int x, int y, Modifiers mods) {
    TrackCursor(hwnd, x, y);
    input::MouseMove(hwnd, x, y, KeyState(H().buttons_, mods), H().time_);
}

void InjectMouseButton(HWND hwnd, Button button, bool down, int x, int y, Modifiers mods,
                       uint32_t timeMs) {
    // Releases advance the clock as well: a press, a release and a press without times are stamped
    // 1000, 2000 and 3000. For a double click, pass explicit times that lie close together; later
    // default stamps count on from them.
    H().time_ = timeMs == kNextTime ? H().time_ + 1000 : timeMs;
    const int index = static_cast<int>(button);
    const unsigned bit = index == 0 ? MK_LBUTTON : index == 1 ? MK_RBUTTON : MK_MBUTTON;
    // Updated before the key state is built, so a press reports its own button as held and a
    // release no longer does.
    if (down) H().buttons_ |= bit;
    else H().buttons_ &= ~bit;
    TrackCursor(hwnd, x, y);
    input::MouseButton(hwnd, index, down, x, y, KeyState(H().buttons_, mods), H().time_);
}

void InjectWheel(HWND hwnd, int delta, int x, int y, Modifiers mods) {
    TrackCursor(hwnd, x, y);
    input::Wheel(hwnd, delta, x, y, KeyState(H().buttons_, mods), H().time_);
}

void InjectKey(HWND hwnd, unsigned vk, bool down, Modifiers mods) {
    // The range runs over Page Up, Page Down, End, Home and the four arrows.
    const bool extended = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
    input::Key(hwnd, vk, down, Mods(mods), 0, extended, H().time_);
    if (!down) return;
    // Control characters come first, so Ctrl+C gives 3 and not a letter. Otherwise only plain or
    // shifted keys type: 'A' (65) becomes 65 - 65 + 97, 'a', unless Shift is held. Shifted digits
    // give no character, and CapsLock is not consulted.
    char16_t ch = input::ControlChar(vk, Mods(mods));
    if (!ch && !mods.ctrl && !mods.alt) {
        if (vk >= 'A' && vk <= 'Z') ch = static_cast<char16_t>(mods.shift ? vk : vk - 'A' + 'a');
        else if (vk >= '0' && vk <= '9' && !mods.shift) ch = static_cast<char16_t>(vk);
        else if (vk == VK_SPACE) ch = u' ';
    }
    // Posted after the key-down message, the order in which typing delivers them.
    if (ch) input::Char(hwnd, ch, input::KeyLParam(0, extended, false, false, false), H().time_);
}

void InjectText(HWND hwnd, std::u16string_view text) {
    input::Text(hwnd, text, H().time_);
}

void InjectComposition(HWND hwnd, std::u16string_view preedit) {
    // The caret is placed after the last unit of the preedit.
    input::Composition(hwnd, preedit, static_cast<int>(preedit.size()), H().time_);
}

void InjectResult(HWND hwnd, std::u16string_view text) {
    input::Result(hwnd, text, H().time_);
}

void InjectSize(HWND hwnd, int width, int height) {
    auto s = detail::Find(hwnd);
    if (!s) return;
    // The rectangle changes before WM_SIZE is queued, so code that asks for the size already sees
    // the new one when the message arrives.
    s->rect.right = s->rect.left + width;
    s->rect.bottom = s->rect.top + height;
    // A maximised window keeps its normal rectangle, the one to return to.
    if (!s->maximized) s->normalRect = s->rect;
    input::Sized(hwnd, SIZE_RESTORED, width, height, H().time_);
}

void InjectClose(HWND hwnd) {
    PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void InjectActivate(HWND hwnd, bool active) {
    input::Activate(hwnd, active, H().time_);
}

void SetScreen(int width, int height, RECT workArea) {
    H().screen_ = {0, 0, width, height};
    H().workArea_ = workArea;
}

void ScriptMessageBoxAnswers(std::vector<int> answers) {
    // Replaces answers left over from an earlier script instead of adding to them.
    H().answers_.assign(answers.begin(), answers.end());
}

std::vector<MessageBoxRecord> TakeMessageBoxes() {
    // Empties the record, so the next call returns only the boxes shown since.
    return std::exchange(H().boxes_, {});
}

int MoveDragCount(HWND hwnd) {
    auto s = detail::Find(hwnd);
    // The counts live in the window's state: an unknown window gives 0, and Reset does not clear
    // them.
    return s ? s->moveDrags : 0;
}

bool ShownOnDisplay(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s && s->onDisplay;
}

int FlashCount(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s ? s->flashes : 0;
}

bool CursorVisibleIn(HWND hwnd) {
    return CursorIn(hwnd) != 0;
}

intptr_t CursorIn(HWND hwnd) {
    auto s = detail::Find(hwnd);
    return s ? s->cursor : 0;
}

void Reset() {
    // Both halves are needed: held buttons and the clock are kept here, while pressed keys and the
    // last click are kept by the translator.
    H().ResetSettings();
    input::ResetState();
}

}  // namespace headless
}  // namespace platform::window
