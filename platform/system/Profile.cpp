#include "platform/system/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/system/FileOps.h"
#include "platform/system/Files.h"
#include "platform/system/IniDocument.h"

namespace platform::sys {

namespace {

// Parsed files are kept while their identity on disk is unchanged, so that a caller reading
// many keys of one large file does not parse it again for each key. File times have a coarse
// granularity, so a file changed within the last seconds is never kept: two changes of equal
// size inside one tick would otherwise look alike.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const Identity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

Identity IdentityOf(const struct stat& st) {
    return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct CachedFile {
    Identity identity;
    std::shared_ptr<const IniDocument> doc;
};

constexpr size_t kCacheLimit = 16;
constexpr time_t kSettledSeconds = 2;

bool Settled(const struct stat& st) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t latest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    return latest + kSettledSeconds < now.tv_sec;
}

std::mutex g_mutex;  // serialises every profile call of this process
std::map<std::string, CachedFile> g_cache;
std::atomic<unsigned> g_tempCounter{0};

bool ReadAll(int fd, std::string& out) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The file that a profile call acts on: the resolved name, and for a symbolic link the file
// it points to (so that writing replaces the target, not the link).
std::string TargetPath(const std::string& fileName) {
    std::string path = ResolvePath(fileName);
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    }
    return path;
}

// The parsed file, or nothing when it does not exist or cannot be read.
std::shared_ptr<const IniDocument> Load(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        g_cache.erase(path);
        return nullptr;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const Identity identity = IdentityOf(st);
    auto hit = g_cache.find(path);
    if (hit != g_cache.end() && hit->second.identity == identity) {
        ::close(fd);
        return hit->second.doc;
    }
    std::string bytes;
    const bool ok = ReadAll(fd, bytes);
    ::close(fd);
    if (!ok) return nullptr;
    auto doc = std::make_shared<const IniDocument>(IniDocument::Parse(bytes));
    if (Settled(st)) {
        if (g_cache.size() >= kCacheLimit && g_cache.find(path) == g_cache.end()) g_cache.clear();
        g_cache[path] = CachedFile{identity, doc};
    } else {
        g_cache.erase(path);
    }
    return doc;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The head of the name of each temporary file of a change of `path`: "." + its name + ".", the
// writer's process id, "." + a number + ".tmp" following.
std::string TempHead(const std::string& path) { return "." + BaseOf(path) + "."; }

// Writes `bytes` as the new content of `path` through a temporary file in the same folder
// that replaces the file only once it is completely written; on any failure the file is
// left as it was.
bool ReplaceFile(const std::string& path, const std::string& bytes,
                 const std::optional<struct stat>& existing) {
    const std::string temp = FolderOf(path) + "/" + TempHead(path) + std::to_string(::getpid()) + "." +
                             std::to_string(g_tempCounter.fetch_add(1)) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    if (ok && existing) {
        ok = ::fchmod(fd, existing->st_mode & 07777) == 0;
        if (ok && ::geteuid() == 0) {
            (void)::fchown(fd, existing->st_uid, existing->st_gid);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

enum class Edit { Write, DeleteKey, DeleteSection };

bool Modify(const std::string& fileName, Edit edit, std::string_view section,
            std::string_view key, std::string_view value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string path = TargetPath(fileName);
    std::optional<struct stat> existing;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return false;
        // A file without write permission is read-only, also for a privileged user.
        if ((st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0) return false;
        existing = st;
    } else if (errno != ENOENT) {
        return false;
    }

    IniDocument doc;
    if (existing) {
        auto loaded = Load(path);
        if (!loaded) return false;
        doc = *loaded;
    } else if (edit != Edit::Write) {
        return true;  // nothing to remove; no file is created
    }

    bool changed = false;
    switch (edit) {
        case Edit::Write: changed = doc.Set(section, key, value); break;
        case Edit::DeleteKey: changed = doc.RemoveKey(section, key); break;
        case Edit::DeleteSection: changed = doc.RemoveSection(section); break;
    }
    if (!changed && existing) return true;
    if (!ReplaceFile(path, doc.Serialize(), existing)) return false;
    g_cache.erase(path);
    return true;
}

std::optional<std::string> Lookup(std::string_view section, std::string_view key,
                                  const std::string& fileName) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto doc = Load(TargetPath(fileName));
    if (!doc) return std::nullopt;
    return doc->Value(section, key);
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, size_t bufferSize,
                                    const std::string& fileName) {
    if (bufferSize == 0) return {};
    const std::optional<std::string> value = Lookup(section, key, fileName);
    const std::string_view text = value ? std::string_view(*value) : defaultValue;
    return std::string(IniDocument::CutGbk(text, bufferSize - 1));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& fileName) {
    const std::optional<std::string> value = Lookup(section, key, fileName);
    if (!value || value->empty()) return defaultValue;
    std::string_view text = *value;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint32_t n = 0;  // wraps as a 32-bit number does
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = n * 10u + static_cast<uint32_t>(c - '0');
    }
    if (negative) n = 0u - n;
    return static_cast<int>(n);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName) {
    return Modify(fileName, Edit::Write, section, key, value);
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key,
                             const std::string& fileName) {
    return Modify(fileName, Edit::DeleteKey, section, key, {});
}

bool DeletePrivateProfileSection(std::string_view section, const std::string& fileName) {
    return Modify(fileName, Edit::DeleteSection, section, {}, {});
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view section,
                                               const std::string& fileName) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto doc = Load(TargetPath(fileName));
    return doc ? doc->Keys(section) : std::vector<std::string>{};
}

std::vector<std::string> GetPrivateProfileSections(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto doc = Load(TargetPath(fileName));
    return doc ? doc->Sections() : std::vector<std::string>{};
}

std::vector<ProfileTempFile> ProfileTempFiles(const std::string& fileName) {
    const std::string path = TargetPath(fileName);
    const std::string folder = FolderOf(path), head = TempHead(path);
    // "<pid>.<number>" between the head and ".tmp", both decimal.
    auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::vector<ProfileTempFile> found;
    for (const auto& name : MatchFolder(folder, head + "*.tmp")) {
        if (!name.starts_with(head) || !name.ends_with(".tmp")) continue;  // the match ignores case
        const std::string_view middle = std::string_view(name).substr(head.size(), name.size() - head.size() - 4);
        const size_t dot = middle.find('.');
        if (dot == std::string_view::npos || !digits(middle.substr(0, dot)) || dot > 9 ||
            !digits(middle.substr(dot + 1)))
            continue;
        const int pid = std::stoi(std::string(middle.substr(0, dot)));
        if (pid > 0) found.push_back({folder + "/" + name, pid});
    }
    return found;
}

}  // namespace platform::sys
