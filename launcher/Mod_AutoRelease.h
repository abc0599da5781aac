// The patch package installer. A package is a 307200-byte stub, a 102400-byte file table (INI
// text, GBK, zero padding) and the members from offset 409600, each in slots of 1024 bytes
// (member i + 1 starts 1024 * (L(i) / 1024 + 1) bytes after member i). Members whose names end
// in ".xxx" are QRX files that expand to the name without ".xxx".
//
// The installation is all or nothing. Before anything changes, the whole package is checked:
// its size, every count and length (whole numbers that add up to the package's size), every
// table entry stays inside the installation (no absolute path, drive letter or ".." component,
// and no symbolic link on the way in the installation), and no member replaces the package or
// the installer's own files. Then every member is written and expanded
// beside its target first, and only then are the targets swapped in by renames, the listed
// files deleted and ver.ini written, last. A journal (see InstallJournal.h) lets the next
// start of the launcher undo an installation stopped before its swaps or finish one stopped
// during them, so the installation is always the old or the new one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/IniDocument.h"

namespace Mod_AutoRelease {

constexpr const char* kLauncherName = "launch";
constexpr const char* kLauncherAside = "launch.old";
constexpr const char* kLibraryName = "libDorv.so";
constexpr const char* kLibraryAside = "libDorv.old.so";
constexpr const char* kTableFile = "tmpb.ini";
// The launcher and the libraries it runs on, in the launcher folder: a "kill" entry never
// deletes them.
constexpr const char* kLauncherFiles[] = {kLauncherName,          kLibraryName,           "libplatform_base.so",
                                          "libplatform_gfx.so",   "libplatform_window.so", "libplatform_sound.so",
                                          "libplatform_browser.so"};

constexpr int64_t kStubSize = 300 * 1024;
constexpr int64_t kTableSize = 100 * 1024;
constexpr int64_t kMembersStart = kStubSize + kTableSize;  // 409600
constexpr int64_t kSlotSize = 1024;
constexpr int64_t kCopyBlock = 1048576;

enum : int32_t {
    kInstalledWithLauncher = 1,  // the package carries the launcher: start the new one
    kInstalled = 0,
    kFailed = -1,           // the package is unreadable or malformed (its size, a count or length
                            // that is not a whole number or does not add up, a member that would
                            // replace the package or the installer's own files), or a step failed
    kNotExpanded = -2,      // a compressed member does not expand
    kTmpNotRemoved = -3,    // a member's ".tmp" file could not be removed
    kOldNotRemoved = -4,    // a member's ".old" file could not be removed
    kAsideFailed = -5,      // the launcher or the MD5 library could not be moved aside
    kIntoPlaceFailed = -6,  // a new launcher or MD5 library could not be put in place
    kTableRefused = -7,     // a table entry leads outside the installation (by its text or
                            // through a symbolic link in the installation)
};

// Installs the package at `packagePath` (a path of this machine). `defaultFolder` is the
// target folder part ("/" or "/games/<name>/") whose ver.ini gets the version when the table
// names no folder; `installedVersion` receives the package's version after a successful
// installation whose version is not empty. Result: one of the codes above.
int32_t Init_f(std::u16string_view packagePath, std::u16string_view defaultFolder,
               std::u16string& installedVersion);

// Finishes or undoes an installation of the current target (Mod_Main::GameID) that was
// stopped. True when nothing was left or everything was put right. A launcher stopped while it
// wrote ver.ini in the commit leaves that write's temporary file beside it: it goes here, unless
// its writer, a launcher of this installation, still runs.
bool RecoverInterruptedInstall();

// The text up to its first NUL character, blanks at both ends removed.
std::u16string RemoveNull(std::u16string_view text);

// The entry as a path relative to the launcher folder ("/" separators, no empty or "."
// components), or nothing when it is empty, absolute, names a drive or has a ".." component.
std::optional<std::string> ConfinedPath(std::u16string_view entry);

// Whether a file entry names a folder by its text: it ends in a separator or a "." step (which
// ConfinedPath drops), a compressed member's entry once its ".xxx" is taken off. No file is
// installed under such an entry.
bool NamesAFolder(std::u16string_view fileEntry);

// A package's file table as the installer reads it: its text up to the first NUL, by the
// launcher's INI rules (values of up to 1023 bytes, blanks removed).
class Table {
public:
    explicit Table(std::string text);
    std::u16string Get(std::u16string_view section, std::u16string_view key) const;
    // Entry i (from 1) of a list section.
    std::u16string Entry(std::u16string_view section, int i) const;
    // The count of a list section ("num"): 0 when missing or empty, nothing when it is not a
    // whole number of at most the lines the table region can hold.
    std::optional<int32_t> Count(std::u16string_view section) const;

private:
    platform::sys::IniDocument doc_;
};

// Observers. The step hook runs before each change of the disk, numbered from 1 in order;
// tests stop the installer there. The progress hook gets the percentage of members installed.
void SetStepHook(std::function<void(int step)> hook);
void SetProgressHook(std::function<void(int32_t gameId, int32_t percent)> hook);

// The journal of the current target.
std::string JournalPath();

}  // namespace Mod_AutoRelease
