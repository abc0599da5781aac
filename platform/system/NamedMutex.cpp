/*
 * Maps a name to a lock file and turns one lock attempt into three results, with ownership held
 * entirely by lock_.
 */
#include "platform/system/NamedMutex.h"

#include <cerrno>

#include "platform/system/Folders.h"

namespace platform::sys {

std::string NamedMutex::LockPath(std::string_view name) {
    std::string file;
    file.reserve(name.size() + 5);
    // Different names can share a file: "Global\App" and "Global/App" both give "Global_App.lock".
    for (char c : name) file += (c == '/' || c == '\\') ? '_' : c;
    return RuntimeFolder() + "/" + file + ".lock";
}

NamedMutex::Result NamedMutex::Create(std::string_view name) {
    lastError_ = 0;
    if (lock_.TryLock(LockPath(name))) return Result::Created;
    if (lock_.LastError() == EWOULDBLOCK) return Result::AlreadyExists;
    lastError_ = lock_.LastError();
    return Result::Failed;
}

void NamedMutex::Release() { lock_.Unlock(); }

}  // namespace platform::sys
