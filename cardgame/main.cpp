// tolmar: the game client. Started by the platform client with one argument, the twelve fields
// of the game's command line joined by "-".
#include <string>

#include "cardgame/CmdLineToken.h"
#include "cardgame/Mod_Game.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"

int main(int argc, char** argv) {
    if (!platform::window::OpenDisplayFor("tolmar")) return 1;
    std::string argument;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) argument += ' ';
        argument += argv[i];
    }
    // The token is kept in `argument` only: the process list shows stars in its place.
    CmdLineToken::HideInArguments(argc, argv);
    return Mod_Game::Main(platform::text::FromUtf8(argument));
}
