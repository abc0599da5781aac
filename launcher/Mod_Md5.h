// The MD5 check of a downloaded file. The digest comes from the library beside the launcher
// (kLibraryName, function DV_GetFileMd5), bound by its file name at the first check and kept
// loaded for the rest of the run.
#pragma once

#include <string>
#include <string_view>

namespace Mod_Md5 {

constexpr const char* kLibraryName = "libDorv.so";
constexpr const char* kFunctionName = "DV_GetFileMd5";

// True when the file's MD5 equals `expected` (letter case ignored, nothing trimmed from
// `expected`); false on every failure: no library, an empty path, an answer other than 1.
bool CheckFileMd5(std::u16string_view path, std::u16string_view expected);

// Lets the loaded library go (the next check binds it again).
void ReleaseLibrary();

}  // namespace Mod_Md5
