// The record of one package installation that lets the next start finish or undo it.
//
// While members are staged (written beside their targets under ".tmp" names) the journal is
// in state Staging and lists every file and folder the staging may create: an interrupted
// staging is undone by removing them. Once every member is staged, the journal is rewritten in
// state Commit with the swaps to make, the files to delete and the version to write; from then
// on an interrupted installation is finished (each step may be repeated). A journal is replaced
// in one rename, so it is always whole. Paths are relative to the launcher folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct InstallJournal {
    enum class State { Staging, Commit };

    struct Swap {
        std::string target;  // the file that gets the new content
        std::string staged;  // its new content, beside it
        std::string aside;   // where the old content goes while the swap is made
    };

    State state = State::Staging;
    std::vector<std::string> scratch;  // staging: files to remove on undo
    std::vector<std::string> folders;  // staging: folders created (removed on undo when empty)
    std::vector<Swap> swaps;           // commit
    std::vector<std::string> kills;    // commit: files to delete
    std::string version;               // commit: version text (UTF-8), empty for none
    std::string versionFile;           // commit: the ver.ini to write

    // Writes the journal at `path` (through path + ".tmp" and a rename). False on failure.
    bool Save(const std::string& path) const;
    // The journal at `path`, or nothing when there is none or it is not whole.
    static std::optional<InstallJournal> Load(const std::string& path);
};
