// The demo's side of a driven session (`--session`): commands come one a line on standard input,
// answers go one a line to standard output, so that a test driving the window with real input
// knows when each batch of input has been handled.
//
//   demo:  ready X Y                  the first frame is shown; X Y: the client area on the screen
//   sync   -> handled N<TAB>FIELDS    display input so far taken in and handled, frame N drawn;
//                                     FIELDS: the window's name=value fields, tab-separated
//   settle -> settled                 display input so far taken in and handled (a motion GTK
//                                     holds for the window's next frame too), no frame drawn
//   shot F -> shot saved | shot failed    the last shown frame saved as PNG file F
//   quit   -> bye                     the demo ends
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform::window {
struct Frame;
}

class SessionChannel {
public:
    // Starts reading standard input. `arrived`, when given, is called on the reading thread after
    // each line is queued (so that a program waiting for other things can be woken to take it).
    explicit SessionChannel(std::function<void()> arrived = {});
    ~SessionChannel();
    SessionChannel(const SessionChannel&) = delete;
    SessionChannel& operator=(const SessionChannel&) = delete;

    // The next command if one has arrived, waiting at most `waitMs` for it; "quit" once the input
    // has ended.
    std::optional<std::string> Take(unsigned waitMs);
    // Writes one answer line and flushes it.
    static void Answer(std::string_view line);
    // A frame read back from a window, saved as a 24-bit PNG file (the answer to "shot"); the
    // file appears under its name only once it is whole.
    static bool SaveFramePng(const platform::window::Frame& frame, const std::string& path);

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<std::string> lines;
        bool ended = false;
    };
    std::shared_ptr<Shared> shared_;
};

// "name=value" with tab, line feed, carriage return and backslash in the value written as \t,
// \n, \r and \\.
std::string SessionField(std::string_view name, std::string_view value);
