// Shared fixtures of the game client's tests: a temporary installation beside the sample one
// (the platform folder's data and the game's data linked in, ini/ of its own), and the reset of
// the client's module state between in-process starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/window/Headless.h"

struct FIBITMAP;

namespace qxclient {

class TempInstall {
public:
    // A fresh platform folder under the temporary folder, named after `stem` and the process.
    explicit TempInstall(const std::string& stem);
    ~TempInstall();
    std::string PlatformFolder() const { return root_.string(); }
    std::string GameFolder() const { return (root_ / "games" / "tolmar").string(); }
    // The sample installation's room_info.xml in ini/.
    void CopySampleRoomList();
    // The lines of the game's log.ostrallog.
    std::vector<std::string> ErrorLogLines() const;

private:
    std::filesystem::path root_;
};

// A window of the forms table with only the given numbers of controls (no engine needed), for
// procedures that fill numbered controls. Lists get the two columns the ranking uses.
struct BareControls {
    int labels = 0, pictures = 0, animations = 0, buttons = 0, lists = 0, textBoxes = 0, bars = 0;
    bool visible = true;
};
int16_t BareWindow(const BareControls& c);
// The four border strips of the table window as bare hidden windows, 6 pixels wide at the sides
// and the bottom and 28 high at the top, named in `FormNames`.
void BareBorderStrips();

// The panels a player opens during a sitting (carried coins, faces, lottery, the exit question,
// last round, exchange, phrases, history, ranking, settings, the bet question, the jade task and
// its effect, the cigarette shop, trusteeship), built as the game builds them.
void CreateOpenedPanels();

// Module state of the client back to a fresh program's: frame flags, windows, forms table,
// engine bindings, counters. The headless window service is selected and reset.
void ResetClient();

// The client's engine, toolkit and forms table started on the sample installation as the start
// does, without a command line: the test drives frames and windows itself.
class EngineClient {
public:
    explicit EngineClient(int screenWidth = 1280, int screenHeight = 1024);
    ~EngineClient();
    bool Started() const { return started_; }
    // Builds the sample description's window `name` (hidden) and returns its number.
    int16_t Build(std::u16string_view name);

private:
    bool started_ = false;
    std::filesystem::path logDir_;
};

// The back buffer (1024 x 728) after `frames` UI frames, the test clock `clock` moved 25 ms
// before each; the caller unloads it.
FIBITMAP* FramesShot(platform::sys::TestClock& clock, int frames);

// The message boxes shown since the last call.
std::vector<platform::window::headless::MessageBoxRecord> Boxes();

// A command line of twelve fields naming this test program as the platform client.
std::u16string CommandLine(const std::u16string& roomId = u"101", const std::u16string& relationId = u"11",
                           const std::u16string& platformName = u"");

// Bytes as upper-case hexadecimal pairs separated by blanks ("01 0F").
std::string HexOf(const std::string& bytes);

}  // namespace qxclient
