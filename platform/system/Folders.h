// Folders of this machine and program.
#pragma once

#include <string>

namespace platform::sys {

// The user's home folder ($HOME, else the password database).
std::string HomeFolder();

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of
// user-dirs.dirs in $XDG_CONFIG_HOME (default ~/.config), else $HOME/Documents. Not created.
std::string DocumentsFolder();

// The running program's file (from /proc/self/exe) and its folder, without a trailing "/".
std::string ProgramFile();
std::string ProgramFolder();

// The user's runtime folder for lock files and sockets: $XDG_RUNTIME_DIR when it is set and
// exists, else /tmp/<uid>-runtime, created with mode 0700 when missing. Without a trailing "/".
std::string RuntimeFolder();

}  // namespace platform::sys
