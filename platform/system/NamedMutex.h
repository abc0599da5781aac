// A named mutex shared by the processes of this user: a lock file in the user's runtime
// folder (see Folders.h) held with flock. Creating it takes ownership at once; when another
// holder (another process, or another NamedMutex of this one) has it, the answer is
// AlreadyExists and nothing is held. A holder that ends, even by a crash, frees it.
#pragma once

#include <string>
#include <string_view>

#include "platform/system/FileLock.h"

namespace platform::sys {

class NamedMutex {
public:
    enum class Result { Created, AlreadyExists, Failed };

    NamedMutex() = default;
    ~NamedMutex() = default;  // releases
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates the mutex `name` and takes it. A name may carry a namespace prefix such as
    // "Global\"; "/" and "\" in it become "_". Failed sets LastError() to the errno.
    Result Create(std::string_view name);

    bool Owned() const { return lock_.Held(); }
    int LastError() const { return lastError_; }

    // Gives the mutex up (the lock file stays, unlocked). No-op when not owned.
    void Release();

    // The lock file that stands for `name`.
    static std::string LockPath(std::string_view name);

private:
    FileLock lock_;
    int lastError_ = 0;
};

}  // namespace platform::sys
