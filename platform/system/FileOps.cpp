/*
 * Wraps POSIX calls for files and folders as plain answers, with the errno of a failed change kept
 * per thread. The changing operations store errno straight after the failed call, while it still
 * belongs to that call. Plain questions such as PathExists, LinkOnPath and SameFile answer false
 * on an error and leave the stored errno alone. MatchFolder reads a folder and filters its entries
 * through Match.
 */
#include "platform/system/FileOps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform::sys {

namespace {

// Success does not reset it, so it tells something only right after a failure.
thread_local int g_lastError = 0;

bool Fail() {
    g_lastError = errno;
    return false;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool Match(const char* p, const char* s) {
    // Iterative wildcard match with one backtrack point for the last "*".
    const char* star = nullptr;
    const char* afterStar = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            afterStar = s;
        } else if (*p == '?' || (*p && Lower(*p) == Lower(*s))) {
            ++p;
            ++s;
        } else if (star) {
            // The star takes one more character and the rest is tried again. "*ab" on "aab": the
            // star first takes nothing, 'a' fits and 'b' fails on the second 'a'; then the star
            // takes the first 'a' and "ab" fits.
            p = star + 1;
            s = ++afterStar;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

}  // namespace

bool MoveFileReplace(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 || Fail();
}

bool DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || Fail();
}

bool CreateFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 || Fail();
}

bool RemoveEmptyFolder(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 || Fail();
}

bool LinkFile(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 || Fail();
}

bool SyncPath(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail();
    const bool ok = ::fsync(fd) == 0;
    // Saved before close, which may change errno.
    if (!ok) g_lastError = errno;
    ::close(fd);
    return ok;
}

bool PathExists(const std::string& path) {
    struct stat st{};
    // lstat looks at the link itself, so a link whose target is gone still counts as existing; the
    // stat in IsRegularFile would answer false for it.
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int FileMode(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        Fail();
        return -1;
    }
    // Drops the file-type bits: 0100644 becomes 0644, while setuid, setgid and sticky stay.
    return static_cast<int>(st.st_mode & 07777);
}

bool SetFileMode(const std::string& path, int mode) {
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0 || Fail();
}

std::vector<std::string> MatchFolder(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) {
        Fail();
        return names;
    }
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (Match(pattern.c_str(), name.c_str())) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool LinkOnPath(const std::string& root, const std::string& rel, bool withLast) {
    std::string path = root;
    size_t pos = 0;
    while (pos <= rel.size()) {
        size_t end = rel.find('/', pos);
        if (end == std::string::npos) end = rel.size();
        const bool last = end == rel.size();
        // A double slash leaves an empty component, which is skipped. For "a/b/c" without the
        // last, root/a and root/a/b are looked at and c is not.
        if (end > pos) {
            path += '/';
            path.append(rel, pos, end - pos);
            if (last && !withLast) return false;
            struct stat st{};
            if (::lstat(path.c_str(), &st) != 0) return false;
            if (S_ISLNK(st.st_mode)) return true;
        }
        pos = end + 1;
    }
    return false;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    // Inode numbers are unique only within one file system, so the device has to match too.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

int LastFileError() { return g_lastError; }

}  // namespace platform::sys
