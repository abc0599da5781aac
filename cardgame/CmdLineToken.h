// The login token in the game's own command line. The platform client hands it over as the
// fourth "-"-separated field of the program's argument, where every local user could read it
// (ps, /proc/<pid>/cmdline) for as long as the game runs; once the argument has been copied,
// the game overwrites the token in its argument memory, as programs taking a secret on their
// command line do.
#pragma once

namespace CmdLineToken {

// Overwrites with '*' the token field of the line that the arguments 1 to argc-1 make when joined
// by single spaces (the game's command line). Other fields, and arguments without a token
// field, stay as they are.
void HideInArguments(int argc, char** argv);

}  // namespace CmdLineToken
