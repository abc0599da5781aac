// tolmar: the game client. Started by the platform client with one argument, the twelve fields
// of the game's command line joined by "-".
#include <string>

#include "cardgame/Mod_Game.h"
#include "platform/text/TextCodec.h"

int main(int argc, char** argv) {
    std::string argument;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) argument += ' ';
        argument += argv[i];
    }
    return Mod_Game::Main(platform::text::FromUtf8(argument));
}
