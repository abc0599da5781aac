/*
 * Works out folder paths from the environment first and falls back step by step to the system's
 * own records or a fixed default. DocumentsFolder asks the environment, then FromUserDirs, then
 * builds on HomeFolder; RuntimeFolder ends at /tmp when its own folder cannot be used.
 * ProgramFolder cuts the last component off what ProgramFile reads. The XDG variables count only
 * when they start with "/", while HOME is taken as it stands.
 */
#include "platform/system/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace platform::sys {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// "/data//" becomes "/data"; the size test keeps "/" itself from becoming empty.
std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The XDG_DOCUMENTS_DIR entry of user-dirs.dirs: a quoted absolute path or "$HOME/...".
std::string FromUserDirs(const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        std::string_view v = line;
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
        if (!v.starts_with(kKey)) continue;
        v.remove_prefix(kKey.size());
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) {
            v.remove_suffix(1);
        }
        // The first line with the key decides: a value without double quotes ends the search with
        // an empty result, and DocumentsFolder goes on to its default.
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') return {};
        v = v.substr(1, v.size() - 2);
        if (v.starts_with("$HOME")) {
            const std::string_view rest = v.substr(5);
            // With home "/home/me", "$HOME/Docs" gives "/home/me/Docs"; "$HOMEDocs" would name
            // another variable and is refused.
            if (!rest.empty() && rest.front() != '/') return {};
            return StripTrailingSlashes(home + std::string(rest));
        }
        if (v.starts_with("/")) return StripTrailingSlashes(std::string(v));
        return {};
    }
    return {};
}

}  // namespace

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    return StripTrailingSlashes(home.empty() ? std::string("/") : home);
}

std::string DocumentsFolder() {
    const std::string fromEnv = Env("XDG_DOCUMENTS_DIR");
    if (!fromEnv.empty() && fromEnv.front() == '/') return StripTrailingSlashes(fromEnv);
    const std::string home = HomeFolder();
    std::string fromFile = FromUserDirs(home);
    if (!fromFile.empty()) return fromFile;
    return home == "/" ? "/Documents" : home + "/Documents";
}

std::string ProgramFile() {
    std::string buf(4096, '\0');
    // readlink writes no terminating zero; its result is the length to which the buffer is cut.
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return {};
    buf.resize(static_cast<size_t>(n));
    // A program whose file was replaced while it runs (an update) keeps its old name.
    constexpr std::string_view kDeleted = " (deleted)";
    if (std::string_view(buf).ends_with(kDeleted)) buf.resize(buf.size() - kDeleted.size());
    return buf;
}

std::string ProgramFolder() {
    const std::string file = ProgramFile();
    const size_t slash = file.rfind('/');
    // ProgramFile answers empty when the link cannot be read, which ends here as the current
    // folder.
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string RuntimeFolder() {
    const std::string fromEnv = Env("XDG_RUNTIME_DIR");
    if (!fromEnv.empty() && fromEnv.front() == '/' && IsFolder(fromEnv)) {
        return StripTrailingSlashes(fromEnv);
    }
    const std::string folder = "/tmp/" + std::to_string(::getuid()) + "-runtime";
    // EEXIST is no failure: the folder may be left from an earlier run, and the lstat below
    // decides whether it is used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "/tmp";
    // Only a folder of our own is used; someone else's folder of that name is not trusted.
    struct stat st{};
    // With lstat a symbolic link of that name fails the folder test instead of being followed.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return "/tmp";
    }
    return folder;
}

}  // namespace platform::sys
