/*
 * Keeps accounts and notices in memory as a copy of a line-based text file, and answers lookups
 * and login checks from that copy. Loading parses into fresh containers and swaps them in only
 * when the whole text was readable, so a bad file leaves the previous state standing. Reloading
 * goes through the same load and compares the result with a copy of the old state to tell what
 * moved. Adding an account changes the file first and memory second. The members have no lock
 * here, so callers on several threads must take turns.
 */
#include "tools/hallpeer/HallState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/Md5.h"
#include "tools/hallpeer/HallLedger.h"

namespace {

// Leaves both outputs untouched on failure, so the caller's starting values stand: Load's -1 then
// differs from the file's real figures at the next look.
bool StatFile(const std::string& path, int64_t* stamp, int64_t* size) {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    auto s = std::filesystem::file_size(path, ec);
    if (ec) return false;
    *stamp = static_cast<int64_t>(t.time_since_epoch().count());
    *size = static_cast<int64_t>(s);
    return true;
}

}  // namespace

std::string HallState::Digest(const std::string& salt, const std::string& credential) {
    return platform::sys::Md5::Hex(salt + credential);
}

std::string HallState::AccountLine(const HallAccount& a, const std::string& password) {
    // Hashing the password twice gives the credential as a client sends it, so that Check later
    // compares like with like.
    const std::string credential = platform::sys::Md5::Hex(platform::sys::Md5::Hex(password));
    std::ostringstream o;
    // The cast keeps gold in plain digits: as a double, 1234567 would print as 1.23457e+06. A
    // fraction is cut off.
    o << "account " << a.name << " " << a.nickname << " " << a.id << " " << static_cast<int64_t>(a.gold) << " " << a.head
      << " " << (a.banned ? 1 : 0) << " " << a.salt << " " << Digest(a.salt, credential);
    return o.str();
}

// Stops at the first unreadable line, when the containers may already hold the lines before it;
// Load therefore passes its own locals and not the members.
bool HallState::Parse(const std::string& text, std::map<std::string, HallAccount>& accounts,
                      std::vector<std::string>& notices, std::string* error) const {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t s = line.find_first_not_of(' ');
        if (s == std::string::npos || line[s] == '#') continue;
        line = line.substr(s);
        // The goods lines are the goods book's (HallGoods.h).
        if (line.rfind("goods ", 0) == 0 || line.rfind("shop ", 0) == 0 || line.rfind("reclaim ", 0) == 0 ||
            line.rfind("recipe ", 0) == 0)
            continue;
        // The accounts' figures and the pool are the ledger's (HallLedger.h).
        if (line.rfind("figure ", 0) == 0 || line.rfind("pool ", 0) == 0) continue;
        if (line.rfind("notice ", 0) == 0) {
            notices.push_back(line.substr(7));
            continue;
        }
        std::istringstream f(line);
        std::string kind;
        HallAccount a;
        int banned = 0;
        // Fields are split at blanks, so none of them may hold one; words after the digest are
        // ignored.
        if (f >> kind && kind == "account" && f >> a.name >> a.nickname >> a.id >> a.gold >> a.head >> banned >> a.salt >>
                                                  a.digest) {
            a.banned = banned != 0;
            // A name that appears twice keeps its later line.
            accounts[a.name] = a;
            continue;
        }
        if (error) *error = "line " + std::to_string(n) + ": cannot read \"" + line + "\"";
        return false;
    }
    return true;
}

bool HallState::Load(const std::string& path, std::string* error) {
    // The file's time and size before it is read: a write that comes between the look and the
    // read is read again at the next look, never taken for what was read.
    int64_t stamp = -1, size = -1;
    StatFile(path, &stamp, &size);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    std::map<std::string, HallAccount> accounts;
    std::vector<std::string> notices;
    if (!Parse(s.str(), accounts, notices, error)) return false;
    path_ = path;
    accounts_ = std::move(accounts);
    notices_ = std::move(notices);
    stamp_ = stamp;
    size_ = size;
    return true;
}

bool HallState::ReloadIfChanged(std::vector<std::string>* goldChanged, std::vector<std::string>* newNotices) {
    int64_t stamp = 0, size = 0;
    // Either figure is enough to reload: the size still tells of a second write within one tick of
    // the file's clock, if the length changed.
    if (path_.empty() || !StatFile(path_, &stamp, &size) || (stamp == stamp_ && size == size_)) return false;
    if (Reload(goldChanged, newNotices)) return true;
    stamp_ = stamp;  // a file being written is tried again once it changes again
    size_ = size;
    return false;
}

bool HallState::Reload(std::vector<std::string>* goldChanged, std::vector<std::string>* newNotices) {
    if (path_.empty()) return false;
    // Copies, because Load replaces both containers. Pointers handed out by Find and FindId do not
    // outlive that either.
    const auto oldAccounts = accounts_;
    const auto oldNotices = notices_;
    if (!Load(path_)) return false;
    for (const auto& [name, a] : accounts_) {
        // An account new to the file has no earlier gold to compare with and is not reported.
        auto it = oldAccounts.find(name);
        if (it != oldAccounts.end() && it->second.gold != a.gold && goldChanged) goldChanged->push_back(name);
    }
    // Notices are compared by their whole text: moving a line tells nothing, rewording it makes it
    // new.
    for (const auto& notice : notices_) {
        bool known = false;
        for (const auto& old : oldNotices) known = known || old == notice;
        if (!known && newNotices) newNotices->push_back(notice);
    }
    return true;
}

bool HallState::AddAccount(const HallAccount& a, std::string* error) {
    if (path_.empty() || Find(a.name)) {
        if (error) *error = "cannot add " + a.name;
        return false;
    }
    // Held until the function returns, so that another holder of this lock cannot write between
    // the read below and the replacement and have its change overwritten.
    HallLedger::Lock lock(path_);
    std::string text;
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    // A last line without its line end would otherwise run together with the new account line.
    if (!text.empty() && text.back() != '\n') text += "\n";
    std::ostringstream line;
    line << "account " << a.name << " " << a.nickname << " " << a.id << " " << static_cast<int64_t>(a.gold) << " "
         << a.head << " " << (a.banned ? 1 : 0) << " " << a.salt << " " << a.digest << "\n";
    text += line.str();
    // Written beside the file and renamed over it: a reader never sees half a line.
    if (!HallLedger::Replace(path_, text)) {
        if (error) *error = "cannot replace " + path_;
        return false;
    }
    // Taken in at once; the file's new time is left to the next look, which tells what else it
    // holds that another writer put there meanwhile.
    accounts_[a.name] = a;
    return true;
}

bool HallState::NicknameTaken(const std::string& nickname) const {
    for (const auto& [name, a] : accounts_)
        if (a.nickname == nickname) return true;
    return false;
}

std::vector<HallAccount> HallState::Richest(size_t n) const {
    std::vector<HallAccount> all;
    for (const auto& [name, a] : accounts_) all.push_back(a);
    // The map hands the accounts over by name, and the stable sort keeps that order among equal
    // gold.
    std::stable_sort(all.begin(), all.end(), [](const HallAccount& x, const HallAccount& y) { return x.gold > y.gold; });
    if (all.size() > n) all.resize(n);
    return all;
}

int32_t HallState::MaxId() const {
    int32_t id = 0;
    for (const auto& [name, a] : accounts_) id = std::max(id, a.id);
    return id;
}

// Should two accounts share an id, the first by name is found.
const HallAccount* HallState::FindId(int32_t id) const {
    for (const auto& [name, a] : accounts_)
        if (a.id == id) return &a;
    return nullptr;
}

const HallAccount* HallState::Find(const std::string& name) const {
    auto it = accounts_.find(name);
    return it == accounts_.end() ? nullptr : &it->second;
}

int HallState::Check(const std::string& name, const std::string& credential) const {
    const HallAccount* a = Find(name);
    // The credential is judged before the ban: a banned account gets 5 only with the right
    // credential, and 3 otherwise.
    if (!a || Digest(a->salt, credential) != a->digest) return 3;
    return a->banned ? 5 : 0;
}
