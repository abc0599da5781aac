// A test fixture on the headless window backend: windows made through it are destroyed at
// the end, and each window's procedure records the messages it sees.
#pragma once

#include "platform/window/Backend.h"
#include "platform/window/Headless.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qxtest {

using namespace platform::window;

struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Pushes a procedure for the life of a scope. Declare it after the locals the procedure
// uses, so that it comes off the chain before they go.
class ScopedSubclass {
public:
    ScopedSubclass(HWND hwnd, PreviousProc& prev, WndProcFn fn) : prev_(prev) {
        prev = SetWindowProc(hwnd, std::move(fn));
    }
    ~ScopedSubclass() { RestoreWindowProc(prev_); }
    ScopedSubclass(const ScopedSubclass&) = delete;
    ScopedSubclass& operator=(const ScopedSubclass&) = delete;

private:
    PreviousProc& prev_;
};

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SelectBackend(BackendKind::Headless));
        headless::Reset();
        while (PumpMessages() > 0) {
        }
    }

    void TearDown() override {
        for (HWND h : windows_) DestroyWindow(h);
        while (PumpMessages() > 0) {
        }
    }

    // A window whose own procedure records what reaches it, then does the default.
    HWND MakeWindow(std::u16string title = u"test", int width = 200, int height = 100) {
        CreateParams p;
        p.title = std::move(title);
        p.x = 100;
        p.y = 50;
        p.width = width;
        p.height = height;
        p.style.remote = false;
        p.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) {
            base_.push_back({m, w, l});
            return DefWindowProc(h, m, w, l);
        };
        HWND h = CreateWindow(p);
        windows_.push_back(h);
        return h;
    }

    // The messages the window's own procedure saw with one of these numbers.
    std::vector<Seen> BaseSaw(std::initializer_list<UINT> only) const {
        std::vector<Seen> out;
        for (const Seen& s : base_)
            for (UINT m : only)
                if (s.msg == m) out.push_back(s);
        return out;
    }

    std::vector<Seen> base_;
    std::vector<HWND> windows_;
};

}  // namespace qxtest
