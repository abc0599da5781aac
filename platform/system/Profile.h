// INI profile functions with the semantics of the Windows profile API that the INI class
// relies on. Files are GBK on disk; sections, keys and values here are GBK bytes. The file
// name is a path of this machine (UTF-8); backslashes are taken as "/", and a file that does
// not exist under its exact name is looked up without regard to case (see Files.h).
//
// - Sections and keys match without regard to case (ASCII letters).
// - Values are read with leading and trailing blanks removed; one pair of surrounding quotes
//   is removed too.
// - A read copies at most bufferSize - 1 bytes of the value (the terminator takes the last
//   place), as the Windows call does with a buffer of that size; a double-byte character
//   that does not fit whole is left out.
// - Writing creates the file, the section and the key when missing, and replaces an
//   existing value in place; other lines (comments, unknown lines) are kept as they are,
//   and new lines take the line ending the file already uses (CRLF for a new file).
// - A change is written to a temporary file that then replaces the file, so a failed write
//   leaves the old file whole. Removing what is not there writes nothing and creates no file.
//   The temporary file lies beside the file, named "." + the file's name + "." + the writer's
//   process id + "." + a number + ".tmp"; a writer ended while it wrote leaves it behind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

// Value of `key` in `section`, or `defaultValue` when the file, section or key is missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    const std::string& fileName);

// Integer value as GetPrivateProfileInt reads it (an optional sign and the leading decimal
// digits; 0 when there are none), or the default when the key is missing or empty.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& fileName);

// Writes `value` for `key` in `section`. Returns false when the file cannot be written
// (missing folder, read-only file); the file is then left as it was.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName);

// Removes one key (the section stays, even when it becomes empty).
bool DeletePrivateProfileKey(std::string_view section, std::string_view key,
                             const std::string& fileName);

// Removes a whole section with all its keys.
bool DeletePrivateProfileSection(std::string_view section, const std::string& fileName);

// Names of all keys of a section, in file order (empty when missing).
std::vector<std::string> GetPrivateProfileKeys(std::string_view section,
                                               const std::string& fileName);

// Names of all sections of a file, in file order.
std::vector<std::string> GetPrivateProfileSections(const std::string& fileName);

// A temporary file of a change of a profile file that is there now: a change under way, or one
// whose writer ended while it wrote.
struct ProfileTempFile {
    std::string path;
    int writerPid = 0;
};

// The temporary files of changes of `fileName` (see above) there now, by their name alone, in
// name order. Whoever removes one makes sure its writer no longer runs.
std::vector<ProfileTempFile> ProfileTempFiles(const std::string& fileName);

}  // namespace platform::sys
