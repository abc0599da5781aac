// An exclusive lock that processes of this user share through a lock file (flock), held for
// the lifetime of a FileLock; and the creation of a file readable by its owner only. Used
// where two programs change one file, each change a read, an edit and a replace.
#pragma once

#include <string>

namespace platform::sys {

class FileLock {
public:
    FileLock() = default;
    ~FileLock();  // releases
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens (creating it with mode 0600 when missing, never through a symbolic link) the lock
    // file `path` and waits until this holder has it. False when the file cannot be opened or
    // locked (LastError() tells the errno); nothing is held then. A holder that ends, even by
    // a crash, frees it. Two FileLocks of one process on one file exclude each other too.
    bool Lock(const std::string& path);

    // Takes the lock only when it is free at once; false otherwise.
    bool TryLock(const std::string& path);

    void Unlock();  // no-op when not held
    bool Held() const { return fd_ >= 0; }
    int LastError() const { return lastError_; }

private:
    bool Acquire(const std::string& path, bool wait);

    int fd_ = -1;
    int lastError_ = 0;
};

// Creates `path` as an empty file with mode 0600 when nothing exists under that name; an
// existing file is left as it is. True when the file exists afterwards.
bool CreatePrivateFile(const std::string& path);

}  // namespace platform::sys
