// `wendrel`: the platform client. Its command line is its arguments joined by a blank.
#include <string>

#include "hall/Mod_Game.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"

int main(int argc, char** argv) {
    if (!platform::window::OpenDisplayFor("wendrel")) return 1;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return Mod_Game::Main(platform::text::FromUtf8(line));
}
