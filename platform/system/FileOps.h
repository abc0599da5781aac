// Changing files and folders: the moves, deletions, links and folder creation that the
// launcher's installer and its recovery use, and flushing a file or a folder to the disk.
// Paths are paths of this machine (UTF-8, "/" separators). Every operation answers false on
// failure and leaves errno for LastFileError().
#pragma once

#include <string>
#include <vector>

namespace platform::sys {

// Renames `from` to `to`, replacing an existing `to` in one step (MoveFileEx with
// replace-existing). Both must lie on one file system.
bool MoveFileReplace(const std::string& from, const std::string& to);

// Deletes a file (not a folder). A missing file is a failure.
bool DeleteFile(const std::string& path);

// Creates one folder level (its parent must exist). An existing folder is a failure.
bool CreateFolder(const std::string& path);

// Removes an empty folder.
bool RemoveEmptyFolder(const std::string& path);

// A second name `to` for the file `from` (a hard link); `to` must not exist.
bool LinkFile(const std::string& from, const std::string& to);

// Writes the file's data, or a folder's entries, through to the disk.
bool SyncPath(const std::string& path);

// True when anything (file, folder, link) has that name, without resolving case.
bool PathExists(const std::string& path);
bool IsRegularFile(const std::string& path);

// Permission bits of a file (-1 when it cannot be read) and setting them.
int FileMode(const std::string& path);
bool SetFileMode(const std::string& path, int mode);

// Names (not paths) of the entries of `folder` that match `pattern` with "*" (any run) and
// "?" (one character), letter case ignored, in name order; "." and ".." never match.
std::vector<std::string> MatchFolder(const std::string& folder, const std::string& pattern);

// True when one of the components of `rel` (relative, "/" separators) below `root` that exist
// is a symbolic link; the last component counts only when `withLast`. Each component is looked
// at itself (lstat), so a link anywhere on the way is seen whatever it points at. The walk
// stops at the first component that does not exist.
bool LinkOnPath(const std::string& root, const std::string& rel, bool withLast);

// True when the two paths name one file (the same device and inode, links followed).
bool SameFile(const std::string& a, const std::string& b);

// errno of the last failed operation of this thread.
int LastFileError();

}  // namespace platform::sys
