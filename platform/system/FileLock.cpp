#include "platform/system/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::sys {

FileLock::~FileLock() { Unlock(); }

bool FileLock::Lock(const std::string& path) { return Acquire(path, true); }

bool FileLock::TryLock(const std::string& path) { return Acquire(path, false); }

bool FileLock::Acquire(const std::string& path, bool wait) {
    Unlock();
    lastError_ = 0;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        lastError_ = errno;
        return false;
    }
    for (;;) {
        if (::flock(fd, wait ? LOCK_EX : (LOCK_EX | LOCK_NB)) == 0) break;
        if (errno == EINTR) continue;
        lastError_ = errno;
        ::close(fd);
        return false;
    }
    // The lock file stays: removing it while another process waits on it would let two
    // holders lock two different files of one name.
    fd_ = fd;
    return true;
}

void FileLock::Unlock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

bool CreatePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);  // whatever the umask
        ::close(fd);
        return true;
    }
    struct stat st{};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform::sys
