// `launch`: the program the user starts. Its command line is its arguments joined by blanks.
#include <cstdlib>
#include <fstream>
#include <string>

#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"

int main(int argc, char** argv) {
    if (!platform::window::OpenDisplayFor("launch")) return 1;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
#ifdef QX_LAUNCH_TEST_HOOKS
    // Only in the test build `launch-test` (the shipped program never reads them, so nobody's
    // environment can hold or redirect a real update):
    // with QX_LAUNCH_TEST_HOLD naming a pipe, the launcher that won its target reads that pipe to
    // its end before it goes on, so that a test sees it hold the target;
    // with QX_LAUNCH_TEST_LOG naming a file, the lines handed to the launcher's log sink (which
    // keeps nothing otherwise) are appended to it, so that a test can follow a run.
    if (const char* hold = std::getenv("QX_LAUNCH_TEST_HOLD"); hold && *hold) {
        const std::string pipe = hold;
        Mod_Main::SetHoldHook([pipe] {
            std::ifstream in(pipe, std::ios::binary);
            char buffer[64];
            while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            }
        });
    }
    if (const char* logFile = std::getenv("QX_LAUNCH_TEST_LOG"); logFile && *logFile) {
        const std::string file = logFile;
        Mod_Function::SetLogListener([file](const std::u16string& text) {
            std::ofstream out(file, std::ios::app | std::ios::binary);
            out << platform::text::ToUtf8(text) << '\n';
        });
    }
#endif
    return Mod_Main::Main(platform::text::FromUtf8(line));
}
