#include "platform/ipc/RuntimeFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ipc {
namespace {

// Makes the folder when missing; true when it is a real folder of this user, closed to others.
bool OwnFolder(const std::string& path) {
    ::mkdir(path.c_str(), 0700);
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

std::string FindFolder() {
    std::string base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        base = runtime;
    } else {
        base = "/tmp/qx-" + std::to_string(getuid());
        if (!OwnFolder(base)) return {};  // someone else's: no sockets rather than theirs
    }
    std::string folder = base + "/qx-windows";
    return OwnFolder(folder) ? folder : std::string();
}

}  // namespace

std::string WindowSocketFolder() {
    static const std::string folder = FindFolder();
    return folder;
}

}  // namespace platform::ipc
