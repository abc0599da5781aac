// The folder in which the engine keeps its two log files, "QL_Err.log" and "Quillon.log". At
// load it is the folder of the library's own file; the start replaces it with the client's
// folder. It always ends with a path separator.
#pragma once

#include <string>

namespace quillon::WorkDir {

// Longest folder accepted (bytes, without the added separator); a longer one is refused.
constexpr size_t kMaxPath = 4000;

// The folder of `libraryFile`: the path cut after its last separator (empty, the current
// folder, for a name without one).
void SetFromLibraryFile(const std::string& libraryFile);
// A null path leaves the folder unchanged; otherwise the path, with "/" appended unless it ends
// in "\" or "/". An over-long path is refused (false) and the refusal logged in "QL_Err.log".
bool Set(const char* path);
std::string Get();
// The folder followed by `fileName`; empty for a null name.
std::string MakePath(const char* fileName);
// The error log's full path as a stable zero-terminated buffer, for the fault handler.
const char* ErrorLogPathForSignal();

}  // namespace quillon::WorkDir
