#include "launcher/Mod_AutoRelease.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "launcher/Cls_IniFile.h"
#include "launcher/Cls_Zip.h"
#include "launcher/InstallJournal.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "platform/system/FileOps.h"
#include "platform/system/Files.h"
#include "platform/system/IniDocument.h"
#include "platform/system/Process.h"
#include "platform/system/Profile.h"
#include "platform/text/StringOps.h"
#include "platform/text/TextCodec.h"

namespace Mod_AutoRelease {

namespace {

namespace fs = platform::sys;
using Mod_Function::LogDebug;
using Mod_Function::LogError;

std::function<void(int)>& StepHook() {
    static std::function<void(int)> hook;
    return hook;
}
std::function<void(int32_t, int32_t)>& ProgressHook() {
    static std::function<void(int32_t, int32_t)> hook;
    return hook;
}
int g_step = 0;

void Step() {
    ++g_step;
    if (StepHook()) StepHook()(g_step);
}

std::string Root() { return Mod_Function::AppPath(); }
std::string Full(const std::string& rel) { return rel.empty() ? Root() : Root() + "/" + rel; }

// The relative path under which `rel` exists (letter case of existing entries ignored), or
// `rel` itself.
std::string Existing(const std::string& rel) {
    const std::string resolved = fs::ResolvePath(Full(rel));
    const std::string root = Root() + "/";
    return resolved.starts_with(root) ? resolved.substr(root.size()) : rel;
}

std::string Parent(const std::string& rel) {
    const size_t slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string BaseName(const std::string& rel) {
    const size_t slash = rel.rfind('/');
    return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto l = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return l(x) == l(y);
           });
}

// A number of the table: decimal digits only (no sign, blank or trailing text), at most
// INT32_MAX.
std::optional<int64_t> WholeNumber(std::u16string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    int64_t v = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    if (v > INT32_MAX) return std::nullopt;
    return v;
}

// The most entries a section can have: more lines than the table region can hold.
constexpr int64_t kMaxEntries = kTableSize / 4;

struct Member {
    std::string raw;      // the table's target (".xxx" for a compressed member)
    std::string target;   // the file it becomes
    int64_t offset = 0;   // in the package
    int64_t length = 0;
};

struct Plan {
    std::u16string version;
    std::string versionFolder;  // relative, "" for the launcher folder
    std::vector<Member> members;
    std::vector<std::string> newFolders;
    std::vector<std::string> kills;
    bool carriesLauncher = false;
};

std::string AsideOf(const std::string& target) {
    if (SameNoCase(target, kLauncherName)) return kLauncherAside;
    if (SameNoCase(target, kLibraryName)) return kLibraryAside;
    return target + ".old";
}

bool IsProgramOrLibrary(const std::string& target) {
    return SameNoCase(target, kLauncherName) || SameNoCase(target, kLibraryName);
}

// Permission bits of a new file: those of the file it replaces, else executable for a
// program (an ELF file or a script), else an ordinary file.
int ModeFor(const std::string& target, const std::string& staged) {
    const int old = fs::FileMode(Full(target));
    if (old >= 0) return old;
    std::ifstream in(Full(staged), std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    const std::string_view m(magic, static_cast<size_t>(in.gcount()));
    return (m == "\x7f" "ELF" || m.starts_with("#!")) ? 0755 : 0644;
}

void RemoveIfThere(const std::string& rel) {
    if (fs::PathExists(Full(rel))) fs::DeleteFile(Full(rel));
}

void Undo(const InstallJournal& j) {
    for (const auto& f : j.scratch) {
        RemoveIfThere(f);
        RemoveIfThere(f + ".tmp");  // the codec's own temporary file
    }
    for (auto it = j.folders.rbegin(); it != j.folders.rend(); ++it) fs::RemoveEmptyFolder(Full(*it));
}

// The temporary files that an ended launcher's write of `versionFile` left behind (it was ended
// while it wrote) go; a launcher of this installation that runs may be writing its own now.
void RemoveEndedWrites(const std::string& versionFile) {
    for (const auto& t : fs::ProfileTempFiles(Full(versionFile))) {
        if (t.writerPid != fs::CurrentProcessId() && Mod_Main::IsLauncherOfThisInstallation(t.writerPid)) continue;
        LogDebug(u"删除中断写入的临时文件：" + platform::text::FromUtf8(t.path));
        fs::DeleteFile(t.path);
    }
}

void Finish(const std::string& journal) {
    fs::DeleteFile(journal);
    RemoveIfThere(kTableFile);
}

// The commit: swaps, deletions, ver.ini, clean-up. Every step can be repeated.
int32_t RollForward(const InstallJournal& j, const std::string& journal) {
    for (const auto& w : j.swaps) {
        if (!fs::PathExists(Full(w.staged))) continue;  // swapped already
        const bool special = IsProgramOrLibrary(w.target);
        if (fs::PathExists(Full(w.target))) {
            // The old content keeps a second name until the new one is in place, so the target
            // name always holds a whole file.
            Step();
            RemoveIfThere(w.aside);
            if (!fs::LinkFile(Full(w.target), Full(w.aside))) {
                LogDebug(platform::text::FromUtf8(Full(w.target)) + u" MoveFileEx failed with error " +
                         platform::text::CStr(int32_t{fs::LastFileError()}));
                return special ? kAsideFailed : kFailed;
            }
        }
        Step();
        if (!fs::MoveFileReplace(Full(w.staged), Full(w.target))) {
            LogDebug(platform::text::FromUtf8(Full(w.staged)) + u"MoveFileEx failed with error " +
                     platform::text::CStr(int32_t{fs::LastFileError()}));
            return special ? kIntoPlaceFailed : kFailed;
        }
    }
    for (const auto& k : j.kills) {
        if (!fs::PathExists(Full(k))) continue;
        Step();
        if (!fs::DeleteFile(Full(k))) {
            LogError(u"Kill_file", platform::text::FromUtf8(k), fs::LastFileError(), u"删除失败");
        }
    }
    if (!j.version.empty()) {
        Step();
        Cls_IniFile ini;
        const std::string file = Full(j.versionFile);
        ini.SetINIFileName(Mod_Function::FromPath(file));
        if (!ini.WriteIniKey(u"ver", u"ver", platform::text::FromUtf8(j.version))) {
            LogError(u"Init_f", u"ver.ini", fs::LastFileError(), u"写入失败");
            return kFailed;
        }
    }
    Step();
    for (const auto& w : j.swaps) {
        if (IsProgramOrLibrary(w.target) || !fs::PathExists(Full(w.aside))) continue;
        if (!fs::DeleteFile(Full(w.aside))) {
            LogDebug(u"旧有的文件" + platform::text::FromUtf8(w.target) + u"已经打开，无法删除，改名为" +
                     platform::text::FromUtf8(w.aside) + u"，等待下次删除");
        }
    }
    Finish(journal);
    return kInstalled;
}

// Reads and checks the whole table; nothing on the disk changes here. A negative result
// refuses the package.
int32_t MakePlan(const Table& t, std::u16string_view defaultFolder, const std::string& packagePath,
                 int64_t packageSize, Plan& plan) {
    plan.version = t.Get(u"version", u"ver");
    std::u16string folder = t.Get(u"version", u"path");
    if (folder.empty()) folder = defaultFolder;
    if (!folder.empty() && (folder.front() == u'\\' || folder.front() == u'/')) folder.erase(0, 1);
    if (!folder.empty()) {
        const auto confined = ConfinedPath(folder);
        if (!confined) {
            LogDebug(u"安装包版本目录非法：" + folder);
            return kTableRefused;
        }
        plan.versionFolder = *confined;
    }

    auto entries = [&](std::u16string_view section, std::vector<std::string>& out) {
        const int32_t n = t.Count(section).value_or(0);
        for (int32_t i = 1; i <= n; ++i) {
            const std::u16string e = t.Entry(section, i);
            const auto confined = ConfinedPath(e);
            if (!confined) {
                LogDebug(u"安装包文件表项非法：[" + std::u16string(section) + u"] " + e);
                return false;
            }
            out.push_back(*confined);
        }
        return true;
    };
    std::vector<std::string> files, folders, kills, reggame, regsys;
    for (const char16_t* section : {u"file", u"folder", u"kill", u"reggame", u"regsys"}) {
        if (!t.Count(section)) {
            LogDebug(u"安装包文件表数目非法：[" + std::u16string(section) + u"] num=" + t.Get(section, u"num"));
            return kFailed;
        }
    }
    if (!entries(u"file", files) || !entries(u"folder", folders) || !entries(u"kill", kills) ||
        !entries(u"reggame", reggame) || !entries(u"regsys", regsys)) {
        return kTableRefused;
    }
    // Nothing may be reached through a symbolic link: a link in the installation can lead
    // anywhere, and the table's paths are to stay inside it.
    auto linked = [](const std::string& rel, bool withLast) {
        if (!fs::LinkOnPath(Root(), rel, withLast)) return false;
        LogDebug(u"安装包路径经过符号链接：" + platform::text::FromUtf8(rel));
        return true;
    };
    // Registering libraries and the system folder have no meaning here.
    for (const auto& e : reggame) LogDebug(u"reggame 跳过：" + platform::text::FromUtf8(e));
    for (const auto& e : regsys) LogDebug(u"regsys 跳过：" + platform::text::FromUtf8(e));

    // Folders: one level each, a parent before its children.
    std::set<std::string> planned;
    for (const auto& f : folders) {
        const std::string rel = Existing(f);
        if (linked(rel, true)) return kTableRefused;
        if (fs::PathExists(Full(rel)) || planned.count(rel)) continue;
        const std::string parent = Parent(rel);
        if (!parent.empty() && !fs::FolderExists(Full(parent)) && !planned.count(parent)) {
            LogError(u"file_ok", platform::text::FromUtf8(rel), 76, u"路径未找到");
            return kFailed;
        }
        planned.insert(rel);
        plan.newFolders.push_back(rel);
    }

    // The version folder must be there when ver.ini is written (or come with the package).
    if (!plan.version.empty() &&
        linked(Existing(plan.versionFolder.empty() ? std::string("ver.ini") : plan.versionFolder + "/ver.ini"), true)) {
        return kTableRefused;
    }
    if (!plan.version.empty() && !plan.versionFolder.empty()) {
        const std::string rel = Existing(plan.versionFolder);
        if (!fs::FolderExists(Full(rel)) && !planned.count(rel)) {
            LogError(u"Init_f", platform::text::FromUtf8(rel), 76, u"路径未找到");
            return kFailed;
        }
    }

    // The installer's own files: no member may become one of them.
    const std::set<std::string> working = {kTableFile, BaseName(JournalPath()), BaseName(JournalPath()) + ".tmp"};
    int64_t offset = kMembersStart;
    int64_t dataEnd = kMembersStart;
    for (size_t i = 0; i < files.size(); ++i) {
        Member m;
        m.raw = Existing(files[i]);
        m.target = m.raw.ends_with(".xxx") ? Existing(m.raw.substr(0, m.raw.size() - 4)) : m.raw;
        if (linked(m.raw, false) || linked(m.target, false)) return kTableRefused;
        // An entry that names a folder (as "data\" or "data\.xxx") is no file to install.
        if (NamesAFolder(t.Entry(u"file", static_cast<int>(i + 1)))) {
            LogError(u"file_ok", platform::text::FromUtf8(m.raw), 75, u"路径/文件访问错误");
            return kFailed;
        }
        // Every member has its length, a whole number, and lies inside the package.
        const auto length = WholeNumber(t.Entry(u"filelong", static_cast<int>(i + 1)));
        if (!length || offset + *length > packageSize) {
            LogError(u"file_ok", platform::text::FromUtf8(m.raw), 62, u"输入超出文件尾");
            return kFailed;
        }
        if (working.count(m.raw) || working.count(m.target) || fs::SameFile(Full(m.raw), packagePath) ||
            fs::SameFile(Full(m.target), packagePath)) {
            LogError(u"file_ok", platform::text::FromUtf8(m.target), 70, u"拒绝的权限");
            return kFailed;
        }
        m.offset = offset;
        m.length = *length;
        dataEnd = offset + *length;
        offset += kSlotSize * (*length / kSlotSize + 1);
        const std::string parent = Parent(m.target);
        if (m.target.empty() || (!parent.empty() && !fs::FolderExists(Full(parent)) && !planned.count(parent))) {
            LogError(u"file_ok", platform::text::FromUtf8(m.raw), 76, u"路径未找到");
            return kFailed;
        }
        // A folder cannot be swapped for a file, nor one the table creates (in any case: the names
        // of the installation are matched so) be made one.
        const bool plannedFolder = std::any_of(planned.begin(), planned.end(),
                                               [&m](const std::string& f) { return SameNoCase(f, m.target); });
        if ((fs::PathExists(Full(m.target)) && !fs::IsRegularFile(Full(m.target))) || plannedFolder) {
            LogError(u"file_ok", platform::text::FromUtf8(m.target), 75, u"路径/文件访问错误");
            return kFailed;
        }
        if (SameNoCase(m.target, kLauncherName)) plan.carriesLauncher = true;
        plan.members.push_back(std::move(m));
    }

    // The members fill the package: the last one ends inside it, and nothing follows its slot.
    if (packageSize < dataEnd || packageSize > offset) {
        LogError(u"Init_f", u"package", 62, u"输入超出文件尾");
        return kFailed;
    }

    // The files that the "kill" entries name now (wildcards in the last part). Never among
    // them: the launcher and the libraries it runs on (without them no update could follow),
    // what this package installs, the package itself and the installer's own files.
    std::set<std::string> own = working;
    for (const char* name : kLauncherFiles) own.insert(name);
    for (const auto& m : plan.members) {
        for (const std::string& f : {m.raw, m.target}) {
            own.insert(f);
            own.insert(f + ".tmp");
            own.insert(f + ".tmp.tmp");
        }
    }
    auto spared = [&own, &packagePath](const std::string& rel) {
        for (const auto& o : own) {
            if (SameNoCase(o, rel)) return true;
        }
        return fs::SameFile(Full(rel), packagePath);
    };
    for (const auto& k : kills) {
        const std::string dir = Existing(Parent(k));
        if (linked(dir, true)) return kTableRefused;
        const auto names = fs::MatchFolder(Full(dir), BaseName(k));
        bool any = false;
        for (const auto& name : names) {
            const std::string rel = dir.empty() ? name : dir + "/" + name;
            if (!fs::IsRegularFile(Full(rel)) || spared(rel)) continue;
            plan.kills.push_back(rel);
            any = true;
        }
        if (!any) LogError(u"Kill_file", platform::text::FromUtf8(k), 53, u"文件未找到");
    }
    return 0;
}

bool CopyMember(std::ifstream& package, const Member& m, const std::string& to) {
    std::ofstream out(Full(to), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    package.clear();
    package.seekg(m.offset);
    const int64_t blockSize = std::clamp<int64_t>(m.length, 1, kCopyBlock);
    auto block = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(blockSize));
    for (int64_t left = m.length; left > 0;) {
        const int64_t n = std::min(left, blockSize);
        package.read(block.get(), n);
        if (package.gcount() != n) return false;
        out.write(block.get(), n);
        left -= n;
    }
    out.flush();
    return out.good();
}

// Writes and expands every member beside its target. Nothing the installation uses changes.
int32_t Stage(std::ifstream& package, const Plan& plan) {
    for (const auto& f : plan.newFolders) {
        Step();
        if (!fs::CreateFolder(Full(f))) {
            LogError(u"file_ok", platform::text::FromUtf8(f), fs::LastFileError(), u"创建目录失败");
            return kFailed;
        }
    }
    const size_t n = plan.members.size();
    for (size_t i = 0; i < n; ++i) {
        const Member& m = plan.members[i];
        const std::string raw = m.raw + ".tmp";
        const std::string staged = m.target + ".tmp";
        if (!Mod_Function::DeleteFileRetry(Full(raw)) || !Mod_Function::DeleteFileRetry(Full(staged))) {
            return kTmpNotRemoved;
        }
        if (!Mod_Function::DeleteFileRetry(Full(AsideOf(m.target)))) {
            return IsProgramOrLibrary(m.target) ? kAsideFailed : kOldNotRemoved;
        }
        Step();
        if (!CopyMember(package, m, raw) || !fs::SyncPath(Full(raw))) {
            LogError(u"file_ok", platform::text::FromUtf8(m.raw), 57, u"设备 I/O 错误");
            return kFailed;
        }
        if (raw != staged) {
            Step();
            Cls_Zip zip;
            zip.SetInputFileName(Full(raw));
            zip.SetOutputFileName(Full(staged));
            zip.SetIsCompress(false);
            const bool expanded = zip.Decompress();
            fs::DeleteFile(Full(raw));
            if (!expanded || !fs::SyncPath(Full(staged))) {
                LogError(u"file_ok", platform::text::FromUtf8(m.raw), 5, u"压缩文件无法释放");
                return kNotExpanded;
            }
        }
        fs::SetFileMode(Full(staged), ModeFor(m.target, staged));
        if (ProgressHook()) {
            const double percent = platform::text::RoundHalfEven(double(i + 1) / double(n) * 100.0);
            ProgressHook()(Mod_Main::GameID, static_cast<int32_t>(percent));
        }
        Mod_Function::DoEvents();
    }
    return 0;
}

}  // namespace

Table::Table(std::string text) {
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);  // the text ends where the padding begins
    doc_ = fs::IniDocument::Parse(text);
}

std::u16string Table::Get(std::u16string_view section, std::u16string_view key) const {
    const auto v = doc_.Value(platform::text::ToGbk(section), platform::text::ToGbk(key));
    if (!v) return {};
    const std::string_view cut = fs::IniDocument::CutGbk(*v, Cls_IniFile::kBufferSize - 1);
    return Mod_Function::Trim(platform::text::FromGbk(cut));
}

std::u16string Table::Entry(std::u16string_view section, int i) const {
    return Get(section, platform::text::CStr(int32_t{i}));
}

std::optional<int32_t> Table::Count(std::u16string_view section) const {
    const std::u16string text = Get(section, u"num");
    if (text.empty()) return 0;
    const auto n = WholeNumber(text);
    if (!n || *n > kMaxEntries) return std::nullopt;
    return static_cast<int32_t>(*n);
}

std::string JournalPath() {
    return Root() + "/install-" + std::to_string(Mod_Main::GameID) + ".journal";
}

void SetStepHook(std::function<void(int)> hook) {
    StepHook() = std::move(hook);
    g_step = 0;
}

void SetProgressHook(std::function<void(int32_t, int32_t)> hook) { ProgressHook() = std::move(hook); }

std::u16string RemoveNull(std::u16string_view text) {
    const size_t nul = text.find(u'\0');
    return Mod_Function::Trim(text.substr(0, nul));
}

bool NamesAFolder(std::u16string_view fileEntry) {
    if (fileEntry.ends_with(u".xxx")) fileEntry.remove_suffix(4);
    return fileEntry.empty() || fileEntry.ends_with(u'/') || fileEntry.ends_with(u'\\') || fileEntry == u"." ||
           fileEntry.ends_with(u"/.") || fileEntry.ends_with(u"\\.");
}

std::optional<std::string> ConfinedPath(std::u16string_view entry) {
    std::u16string t(entry);
    std::replace(t.begin(), t.end(), u'\\', u'/');
    if (t.empty() || t.front() == u'/') return std::nullopt;
    if (t.size() >= 2 && t[1] == u':') return std::nullopt;
    std::string out;
    for (const auto& part : platform::text::Split(t, u"/")) {
        if (part.empty() || part == u".") continue;
        if (part == u"..") return std::nullopt;
        if (!out.empty()) out += '/';
        out += platform::text::ToUtf8(part);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

bool RecoverInterruptedInstall() {
    const std::string journal = JournalPath();
    fs::DeleteFile(journal + ".tmp");  // a journal never finished is not one
    if (!fs::PathExists(journal)) return true;
    const auto j = InstallJournal::Load(journal);
    if (!j) {
        LogDebug(u"安装记录已损坏");
        return false;
    }
    if (j->state == InstallJournal::State::Staging) {
        Undo(*j);
        Finish(journal);
        return true;
    }
    // The version is written in the commit: a launcher ended there may have left its write's
    // temporary file.
    if (!j->versionFile.empty()) RemoveEndedWrites(j->versionFile);
    return RollForward(*j, journal) == kInstalled;
}

int32_t Init_f(std::u16string_view packagePath, std::u16string_view defaultFolder,
               std::u16string& installedVersion) {
    g_step = 0;
    if (!RecoverInterruptedInstall()) return kFailed;
    const std::string journal = JournalPath();

    std::ifstream package(Mod_Function::PathText(packagePath), std::ios::binary | std::ios::ate);
    if (!package) {
        LogError(u"Init_f", std::u16string(packagePath), 53, u"文件未找到");
        return kFailed;
    }
    const int64_t packageSize = package.tellg();
    const std::string packageFile = Mod_Function::PathText(packagePath);

    // The stub and the whole table region are there, and the table's text ends in it.
    std::string tableText(kTableSize, '\0');
    package.seekg(kStubSize);
    if (packageSize < kMembersStart || !package.read(tableText.data(), kTableSize) ||
        tableText.find('\0') == std::string::npos) {
        LogError(u"Init_f", std::u16string(packagePath), 62, u"输入超出文件尾");
        return kFailed;
    }

    // Mark the installation as begun before the first file of it appears.
    InstallJournal j;
    Step();
    if (!j.Save(journal)) {
        LogError(u"Init_f", u"journal", fs::LastFileError(), u"写入失败");
        return kFailed;
    }
    {
        Step();
        std::ofstream table(Full(kTableFile), std::ios::binary | std::ios::trunc);
        table.write(tableText.data(), kTableSize);
    }

    Plan plan;
    int32_t result = MakePlan(Table(tableText), defaultFolder, packageFile, packageSize, plan);
    if (result < 0) {
        Finish(journal);
        return result;
    }

    // Staging journal: all that staging may create.
    j.folders = plan.newFolders;
    for (const auto& m : plan.members) {
        j.scratch.push_back(m.raw + ".tmp");
        j.scratch.push_back(m.target + ".tmp");
    }
    Step();
    if (!j.Save(journal)) {
        Finish(journal);
        return kFailed;
    }
    result = Stage(package, plan);
    if (result < 0) {
        Undo(j);
        Finish(journal);
        return result;
    }

    // The commit point: from here on the installation is finished, now or at the next start.
    InstallJournal c;
    c.state = InstallJournal::State::Commit;
    for (const auto& m : plan.members) c.swaps.push_back({m.target, m.target + ".tmp", AsideOf(m.target)});
    c.kills = plan.kills;
    c.version = platform::text::ToUtf8(plan.version);
    c.versionFile = plan.versionFolder.empty() ? std::string("ver.ini") : plan.versionFolder + "/ver.ini";
    c.versionFile = Existing(c.versionFile);
    Step();
    if (!c.Save(journal)) {
        Undo(j);
        Finish(journal);
        return kFailed;
    }
    result = RollForward(c, journal);
    if (result < 0) {
        RemoveIfThere(kTableFile);  // the journal stays: the next start finishes the work
        return result;
    }
    if (!plan.version.empty()) installedVersion = plan.version;
    return plan.carriesLauncher ? kInstalledWithLauncher : kInstalled;
}

}  // namespace Mod_AutoRelease
