// A driven run of the engine demo for the notice window's tests with real X input. The session has
// a display server of its own (Xvfb, so tests running side by side never share a pointer), starts
// qx-engine-demo there and waits for the notice window's "notice: ready" line. The pointer and
// button go through xdotool (XTest), exactly as a user's would; the notice window says on stdout
// what it shows each time that changes, and the session waits for those lines. Nothing waits on
// the clock: every wait is for a line, bounded so that a hung demo fails the test.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qxtest {

class NoticeSession {
public:
    NoticeSession() = default;
    ~NoticeSession();
    NoticeSession(const NoticeSession&) = delete;
    NoticeSession& operator=(const NoticeSession&) = delete;

    // Starts the display server and the demo, finds its window and reads the places the notice
    // window states at start ("notice: place NAME L T W H"). False (see Error) when anything is
    // missing or does not answer.
    bool Start();
    const std::string& Error() const { return error_; }
    // The place of a control of the notice window: left, top, width, height (empty when unknown).
    std::vector<int> Place(const std::string& name) const;

    // Pointer moves and clicks in the demo's client coordinates.
    bool MoveTo(int x, int y);
    bool Click();
    // The next "notice: " line that goes on with `start`, without "notice: "; "" when none came in
    // time. Lines that go on otherwise are skipped.
    std::string Await(const std::string& start);

    // Ends the demo (Esc first, killed when it does not end) and the display server.
    void Stop();

private:
    bool StartDisplay();
    bool StartDemo();
    int Xdotool(const std::vector<std::string>& args, std::string* output = nullptr);
    bool ReadLine(std::string& line, int boundMs);
    std::vector<std::string> Environment() const;

    std::string error_;
    std::string display_;
    std::string window_;  // the demo's X window id
    int serverPid_ = -1;
    int demoPid_ = -1;
    int fromDemo_ = -1;
    std::string pending_;
    std::map<std::string, std::vector<int>> places_;
};

}  // namespace qxtest
