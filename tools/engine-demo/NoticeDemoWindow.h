// The notice window of the engine demo: a skinned window with the lottery-rules message panel
// (a live countdown, prize pictures, a rules link), a goods slot and two buttons; the clients'
// shared tip, shown the way the hall's hover handlers show it while the pointer is over a button,
// the goods slot or a panel picture; and a speech bubble that pops over the card table when a chat
// line is said (until the demo has a chat input, a scripted line every kLineEvery frames).
//
// What it shows is also said on stdout, one line each time it changes, for tests that drive the
// pointer from outside:
//   notice: place <name> <left> <top> <width> <height>   after the first frame: claim, help, slot, and
//                                                        the rules' link and first picture
//   notice: ready
//   notice: tip <left> <top> <width> <height> <what> at <left> <top> <width> <height>
//                                                        the tip shown over a control (claim, help,
//                                                        slot, picture) at the rectangle given
//   notice: tip hidden
//   notice: hit <hit text, NULs as blanks>               a click on a panel link or picture
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace toolkit {
class UI_clsInit;
}

class NoticeDemoWindow {
public:
    static constexpr int kLeft = 40, kTop = 2, kWidth = 560, kHeight = 166;
    static constexpr long kLineEvery = 120;

    NoticeDemoWindow();
    ~NoticeDemoWindow();
    NoticeDemoWindow(const NoticeDemoWindow&) = delete;
    NoticeDemoWindow& operator=(const NoticeDemoWindow&) = delete;

    // Builds the window on the started toolkit (skin `skin`, the image pack already loaded).
    bool Start(toolkit::UI_clsInit& init, const std::string& installDir, const std::u16string& skin);
    // A chat line said at the table: the bubble pops over the right-hand seat.
    void Say(std::u16string_view line);
    // Frame `frame` of the UI pass, after every other window: the window, the bubble, the hover
    // handlers and clicks for the pointer state given, and last the shared tip.
    void Frame(long frame, float x, float y, int16_t click, int16_t down);
    // True when (x, y) lies on the window.
    bool Contains(float x, float y) const;
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The running notice window (null when none): where a chat window says its lines.
NoticeDemoWindow*& ActiveNoticeDemoWindow();
