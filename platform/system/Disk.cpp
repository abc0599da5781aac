/*
 * Measures with statvfs and, when that fails, cuts the path one component at a time until a parent
 * answers.
 */
#include "platform/system/Disk.h"

#include <sys/statvfs.h>

#include <string>

#include "platform/system/Files.h"

namespace platform::sys {

int64_t FreeDiskSpace(std::string_view folder) {
    std::string path = ResolvePath(folder);
    if (path.empty()) path = std::string(1, '.');
    for (;;) {
        struct statvfs vfs{};
        if (::statvfs(path.c_str(), &vfs) == 0) {
            return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
        }
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const size_t slash = path.rfind('/');
        if (path == "/" || path == ".") return -1;
        if (slash == std::string::npos) {
            path = std::string(1, '.');
        } else {
            // "/a/b" becomes "/a"; for "/a" the slash is at 0, so one character stays and the root
            // is tried next.
            path.resize(slash == 0 ? 1 : slash);
        }
    }
}

}  // namespace platform::sys
