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
// (so that a caller creating the file creates it under the name it asked for).
std::string ResolvePath(std::string_view path);

bool FileExists(std::string_view path);

}  // namespace platform::sys
