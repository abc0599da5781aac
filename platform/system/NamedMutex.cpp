#include "platform/system/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/Folders.h"

namespace platform::sys {

std::string NamedMutex::LockPath(std::string_view name) {
    std::string file;
    file.reserve(name.size() + 5);
    for (char c : name) file += (c == '/' || c == '\\') ? '_' : c;
    return RuntimeFolder() + "/" + file + ".lock";
}

NamedMutex::~NamedMutex() { Release(); }

NamedMutex::Result NamedMutex::Create(std::string_view name) {
    Release();
    lastError_ = 0;
    const std::string path = LockPath(name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        lastError_ = errno;
        return Result::Failed;
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return Result::AlreadyExists;
        lastError_ = e;
        return Result::Failed;
    }
    // The lock file is never removed: removing it while another process waits to open it
    // would let two holders lock two different files of one name.
    fd_ = fd;
    return Result::Created;
}

void NamedMutex::Release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform::sys
