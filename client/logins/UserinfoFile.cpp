/*
 * Reads and changes one ini file, with each change made under a lock that is shared by name within
 * the process. A change builds a Hold, which turns the path into one lock file name and looks it
 * up in a table of held locks. The first Hold of a name takes the file lock, inner ones only
 * count, and the last to end frees it. Reads take no lock, so a caller that reads and then writes
 * must hold one around both.
 */
#include "client/logins/UserinfoFile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/system/FileLock.h"
#include "platform/system/Files.h"
#include "platform/system/Profile.h"
#include "platform/text/TextCodec.h"

namespace {

constexpr std::u16string_view kSection = u"user";

// The locks this process holds, by lock file, with their nesting depth.
struct HeldLock {
    platform::sys::FileLock lock;
    // Number of live Hold objects on this lock; an entry stays in g_held only while this is above
    // zero.
    int depth = 0;
};
std::mutex g_heldMutex;
std::map<std::string, std::unique_ptr<HeldLock>> g_held;

}  // namespace

std::string UserinfoFile::FilePath() const {
    return platform::sys::ResolvePath(platform::text::ToUtf8(Path()));
}

std::string UserinfoFile::LockPath() const {
    // One name for every spelling of the file ("user/userinfo.ini" of the platform client,
    // "games/x/../../user/userinfo.ini" of the game client), so that holds nest by name.
    std::error_code ec;
    // The weakly canonical form also works while the file does not exist yet, which is the case
    // before the first Write.
    std::filesystem::path path = std::filesystem::weakly_canonical(FilePath(), ec);
    if (ec) path = std::filesystem::path(FilePath()).lexically_normal();
    return (path.parent_path() / ("." + path.filename().string() + ".lock")).string();
}

bool UserinfoFile::Exists() const { return platform::sys::FileExists(FilePath()); }

std::vector<std::u16string> UserinfoFile::SectionNames() const {
    std::vector<std::u16string> names;
    for (const std::string& s : platform::sys::GetPrivateProfileSections(FilePath()))
        names.push_back(platform::text::FromGbk(s));
    return names;
}

std::u16string UserinfoFile::Get(std::u16string_view key) { return ini_.GetIniKey(kSection, key); }

void UserinfoFile::Write(std::u16string_view key, std::u16string_view value) {
    // Taken before the file is created, so that creation and writing are one change to other
    // processes.
    Hold hold(*this);
    platform::sys::CreatePrivateFile(FilePath());
    ini_.WriteIniKey(kSection, key, value);
}

void UserinfoFile::DeleteKey(std::u16string_view key) {
    Hold hold(*this);
    ini_.DelIniKey(kSection, key);
}

void UserinfoFile::DeleteSection() {
    Hold hold(*this);
    ini_.DelIniSec(kSection);
}

UserinfoFile::Hold::Hold(const UserinfoFile& file) : lockPath_(file.LockPath()) {
    std::lock_guard<std::mutex> guard(g_heldMutex);
    auto& held = g_held[lockPath_];
    if (!held) held = std::make_unique<HeldLock>();
    // Only the outermost Hold asks for the file lock. On failure the new entry is removed and the
    // path cleared, which tells the destructor that there is nothing to count down.
    if (held->depth == 0 && !held->lock.Lock(lockPath_)) {
        g_held.erase(lockPath_);
        lockPath_.clear();
        return;
    }
    ++held->depth;
}

UserinfoFile::Hold::~Hold() {
    if (lockPath_.empty()) return;
    std::lock_guard<std::mutex> guard(g_heldMutex);
    auto it = g_held.find(lockPath_);
    if (it == g_held.end()) return;
    // With a caller's Hold around Write the depth runs 1, 2, 1, 0, and only the last step removes
    // the entry.
    if (--it->second->depth == 0) g_held.erase(it);  // the FileLock frees the lock
}
