#include "platform/system/Files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/system/AsciiCase.h"

namespace platform::sys {

namespace {

bool Exists(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// The entry of `folder` whose name equals `name` without regard to case; the first in name
// order when several do. Empty when none does.
std::string FindNoCase(const std::string& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::vector<std::string> hits;
    while (dirent* entry = ::readdir(dir)) {
        if (EqualNoCase(entry->d_name, name)) hits.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    if (hits.empty()) return {};
    return *std::min_element(hits.begin(), hits.end());
}

std::string Join(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

}  // namespace

std::string NormalizeSlashes(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string ResolvePath(std::string_view path) {
    const std::string normalized = NormalizeSlashes(path);
    if (normalized.empty() || Exists(normalized)) return normalized;

    // Walk the components; each one that does not exist as written is looked up without
    // regard to case. From the first component that matches nothing on, the rest is kept.
    std::string resolved = normalized.front() == '/' ? "/" : "";
    bool matching = true;
    size_t pos = 0;
    while (pos < normalized.size()) {
        size_t end = normalized.find('/', pos);
        if (end == std::string::npos) end = normalized.size();
        const std::string_view part = std::string_view(normalized).substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        std::string next = Join(resolved, part);
        if (matching && part != "." && part != ".." && !Exists(next)) {
            const std::string found = FindNoCase(resolved, part);
            if (found.empty()) {
                matching = false;
            } else {
                next = Join(resolved, found);
            }
        }
        resolved = std::move(next);
    }
    if (normalized.back() == '/' && !resolved.empty() && resolved.back() != '/') resolved += '/';
    return resolved;
}

bool FileExists(std::string_view path) {
    if (path.empty()) return false;
    struct stat st{};
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(std::string_view path) {
    if (path.empty()) return false;
    struct stat st{};
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform::sys
