// File-name helpers. The original file system ignored case and used backslashes; files of the
// installation are opened with an exact-name try first, then a case-insensitive match of
// each path component in its folder.
#pragma once

#include <string>
#include <string_view>

namespace platform::sys {

// Replaces every backslash by "/".
std::string NormalizeSlashes(std::string_view path);

// The path under which `path` exists: itself when it exists as written, else the path whose
// components match without regard to case; when nothing matches, the normalized path itself
// (so that a caller creating the file creates it under the name it asked for). When only the
// leading folders match, those are resolved and the rest is kept as written, so that a new
// file lands in the existing folder ("Ini/new.ini" with a folder "ini" -> "ini/new.ini").
std::string ResolvePath(std::string_view path);

// True when `path` (resolved as above) names an existing file that is not a folder.
bool FileExists(std::string_view path);

// True when `path` (resolved as above) names an existing folder.
bool FolderExists(std::string_view path);

}  // namespace platform::sys
