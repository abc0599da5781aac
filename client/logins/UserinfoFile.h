// userinfo.ini, the remembered logins of the platform client and the chip settings of the game
// client: one file that both programs change while both run. Every change is made under the
// file's lock (a lock file beside it, shared by the processes of this user) and written through
// a temporary file that replaces the file whole; a sequence of reads and changes that belongs
// together (finding an account's slot, then writing it) holds the lock with Hold. The file is
// created readable and writable by its owner only. Keys live in the section "user".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/clsIniFile.h"

class UserinfoFile {
public:
    UserinfoFile() = default;
    explicit UserinfoFile(std::u16string path) { SetPath(std::move(path)); }

    // Installation path of the file (backslashes allowed).
    void SetPath(std::u16string path) { ini_.SetINIFileName(path); }
    const std::u16string& Path() const { return ini_.INIFileName(); }

    bool Exists() const;
    // Names of all sections of the file, in file order.
    std::vector<std::u16string> SectionNames() const;

    // Value of `key` in "user" ("" when missing), trimmed.
    std::u16string Get(std::u16string_view key);
    // Each change takes the lock for itself unless a Hold of this process already has it.
    void Write(std::u16string_view key, std::u16string_view value);
    void DeleteKey(std::u16string_view key);
    void DeleteSection();

    // Holds the file's lock while it lives. Holds nest within one process (used from its one
    // UI thread); the lock is freed when the outermost ends. When the lock file cannot be made
    // (no folder) nothing is held and the changes go on unlocked, as they then fail anyway.
    class Hold {
    public:
        explicit Hold(const UserinfoFile& file);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::string lockPath_;
    };

    // The lock file that stands for the file: "." + its name + ".lock" in its folder.
    std::string LockPath() const;

private:
    std::string FilePath() const;  // resolved, UTF-8

    clsIniFile ini_;
};
