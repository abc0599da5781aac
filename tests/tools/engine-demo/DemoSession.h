// A driven session of the engine demo for tests with real X input. Each session has a display
// server of its own (Xvfb, so tests running side by side never share a pointer, a keyboard focus
// or a clipboard), starts qx-engine-demo there with `--window NAME --clock 100000 --session`, and
// waits for its "ready" line. Input goes through xdotool (XTest) and the clipboard through xclip,
// exactly as a user's would; after each batch of input the test asks the demo to take in what the
// display server has for it, draw one frame and answer with its window's fields. Nothing waits
// on the clock: every wait is for an answer, bounded so that a hung demo fails the test.
#pragma once

#include <cstdint>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/display/DisplayServer.h"

namespace qxtest {

// The demo's answer to a sync: the frame it drew and its window's name=value fields.
struct DemoState {
    bool ok = false;  // false: no answer (the demo ended or hung); Error() tells more
    long frame = 0;
    std::map<std::string, std::string> fields;
    // The field's value, "" when absent.
    std::string operator[](const std::string& name) const;
    // The field's value read as comma-separated whole numbers ("10,20" -> {10, 20}).
    std::vector<int> Numbers(const std::string& name) const;
};

class DemoSession {
public:
    DemoSession() = default;
    ~DemoSession();
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    // Starts the display server and the demo with `window` ("": the default screen, with its
    // window switcher) and `extraArgs`, then moves the pointer into the demo's window so that it
    // has the keyboard. False (see Error) when anything is missing or does not answer.
    bool Start(const std::string& window, const std::vector<std::string>& extraArgs = {});
    // The same for another program that speaks the session's protocol (its "ready X Y" line,
    // "sync", "shot F", "quit"): `argv` with the program's path first.
    // A program that neither answers "ready" within the ready bound nor runs on is ended at once
    // and the start fails (no later command waits on it).
    bool StartProgram(const std::vector<std::string>& argv);
    // How long a start waits for the "ready" line (default 30 s; tests of the harness shorten it).
    void SetReadyBound(int ms) { readyBoundMs_ = ms; }
    const std::string& Error() const { return error_; }
    // The process id of the program the last start started, kept after it ended (-1: none).
    int StartedPid() const { return startedPid_; }
    // The display name (":N") of the session.
    const std::string& Display() const { return display_; }

    // Runs `argv` (a program on PATH and its arguments) on the session's display with `input` on
    // its standard input; returns its exit code (-1 when it could not run or did not end within
    // the bound) and its standard output in *output when asked.
    int Run(const std::vector<std::string>& argv, std::string* output = nullptr, const std::string& input = {});
    // xdotool with `args`, then Sync().
    DemoState Xdotool(const std::vector<std::string>& args);
    // Has the demo take in and handle every input sent so far, draw a frame and answer.
    DemoState Sync();
    // `state` when `done` holds for it, else further frames (Sync) until it does, at most
    // `frames` of them: the toolkit may show what the pointer did a frame or two after the
    // pointer's event (GTK hands motion over with the next frame of the window).
    DemoState SyncUntil(DemoState state, const std::function<bool(const DemoState&)>& done, int frames = 40);
    // The same for what waits on another process (a server's answer, a program's start): frames
    // until `done` holds, for at most `bound` of real time, the pause between two frames as long
    // as the last sync took (2 to 100 ms), so that the watching leaves the processor to the
    // programs it waits for.
    DemoState SyncUntilWithin(DemoState state, const std::function<bool(const DemoState&)>& done,
                              std::chrono::milliseconds bound);

    // Pointer and button in the demo's client coordinates; each followed by Sync(), a move taken in
    // by the demo first ("settle": GTK holds a lone motion for the next frame of the window).
    DemoState MoveTo(int x, int y);
    DemoState Press();
    DemoState Release();
    // A click at (x, y): the move there, the press and the release, each taken in on its own.
    DemoState Click(int x, int y);
    // Keys as xdotool names them ("ctrl+c", "BackSpace", "Left"); then Sync().
    DemoState Keys(const std::vector<std::string>& keys);
    // Text typed key by key (xdotool type); then Sync(). Characters beyond ASCII get key codes of
    // their own first, which they keep for the session: xdotool would otherwise map a spare key
    // for each and take the mapping back at once, and the demo might read the key only after that.
    DemoState Type(const std::string& utf8);

    // The clipboard as xclip reads it ("" when empty), and a text put on it by xclip.
    std::string Clipboard();
    bool SetClipboard(const std::string& utf8);

    // Has the demo save its last shown frame as PNG.
    bool SaveFrame(const std::string& path);
    // Ends the demo (asked first, killed when it does not end) and the display server. The demo's
    // exit code: 0 when it ended cleanly (under the sanitizers: without a report), -1 when it had
    // to be killed or was not running.
    int Stop();

private:
    bool StartDisplay();
    bool StartDemo(const std::string& window, const std::vector<std::string>& extraArgs);
    bool Launch(const std::vector<std::string>& argv);
    bool Send(const std::string& line);
    bool BindKeysyms(const std::string& utf8);
    // The next line from the program, waiting at most `boundMs`; false when none came in time or
    // the program ended (even when a child of its own still holds its output open).
    bool ReadLine(std::string& line, int boundMs = -1);
    // xdotool with `args`, no Sync(); false (and Error()) when it failed.
    bool RunXdotool(const std::vector<std::string>& args);
    // Has the demo take in every input sent so far without drawing a frame ("settle").
    bool Settle();
    // Whether the program has ended (reaped, its exit code in Error()), waiting at most `waitMs`.
    bool ProgramEnded(int waitMs);
    // Ends the program at once (it did not get ready).
    void KillProgram();
    std::vector<std::string> Environment() const;

    std::string error_;
    std::string display_;
    DisplayServer server_;
    int demoPid_ = -1;
    int startedPid_ = -1;
    std::string logDir_;  // the demo's engine logs (removed with the session)
    int readyBoundMs_ = 120000;  // a sanitized program on a loaded machine may take most of a minute
    int toDemo_ = -1, fromDemo_ = -1;
    std::string pending_;  // read from the demo, not yet a whole line
    int originX_ = 0, originY_ = 0;
    bool pointerAt_ = false;  // the pointer is where the last MoveTo put it
    bool settles_ = false;    // the program answers "settle" (the demo does)
    int pointerX_ = 0, pointerY_ = 0;
};

}  // namespace qxtest
