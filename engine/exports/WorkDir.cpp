#include "engine/exports/WorkDir.h"

#include <cstring>
#include <mutex>

#include "engine/exports/ErrorLog.h"

namespace quillon::WorkDir {

namespace {

// Function-local, so that the library's load-time entry may use them before the file-scope
// objects of other files are initialised.
struct State {
    std::mutex mutex;
    std::string folder;
};
State& TheState() {
    static State state;
    return state;
}
// Copy of folder + "QL_Err.log" that a signal handler may read without locking.
char g_errLogPath[kMaxPath + 32] = "QL_Err.log";

void StoreLocked(std::string folder) {
    TheState().folder = std::move(folder);
    std::string errLog = TheState().folder + ErrorLog::kErrorLogName;
    if (errLog.size() < sizeof(g_errLogPath)) {
        std::memcpy(g_errLogPath, errLog.c_str(), errLog.size() + 1);
    }
}

}  // namespace

void SetFromLibraryFile(const std::string& libraryFile) {
    // A bare file name has no folder part: the logs then go to the process's current folder
    // (kept whole, the name would become the start of every log file's name).
    std::string folder = libraryFile;
    size_t cut = folder.find_last_of("/\\");
    folder.resize(cut == std::string::npos ? 0 : cut + 1);
    if (folder.size() > kMaxPath) return;
    std::lock_guard<std::mutex> lock(TheState().mutex);
    StoreLocked(folder);
}

bool Set(const char* path) {
    if (path == nullptr) return true;
    std::string folder(path);
    if (folder.size() > kMaxPath) {
        ErrorLog::Write(MakePath(ErrorLog::kErrorLogName), 0,
                        "Quillon::WorkDir::Set refused a folder path longer than 4000 bytes");
        return false;
    }
    // An empty path names the process's current folder: no separator is added to it.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
    std::lock_guard<std::mutex> lock(TheState().mutex);
    StoreLocked(folder);
    return true;
}

std::string Get() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return TheState().folder;
}

std::string MakePath(const char* fileName) {
    if (fileName == nullptr) return {};
    return Get() + fileName;
}

const char* ErrorLogPathForSignal() { return g_errLogPath; }

}  // namespace quillon::WorkDir
