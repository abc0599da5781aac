// qx-patchpack: makes a patch package for the launcher (its usage, below, says what each option
// does).
//
// The fault options write packages the installer must refuse, for its tests: they and --seed
// (the form the installer's fuzz target reads) skip the checks of the table.
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/Mod_AutoRelease.h"
#include "platform/system/Files.h"
#include "platform/text/TextCodec.h"
#include "tools/patchpack/PatchPackWriter.h"

namespace {

constexpr const char* kUsage =
    "usage: qx-patchpack OUT [--ver V] [--path P] [--folder F]... [--file SRC=TARGET]...\n"
    "                    [--xfile SRC=TARGET]... [--kill PATTERN]... [--reggame X]... [--regsys X]...\n"
    "Writes the patch package OUT, which the launcher installs over its folder (an installation).\n"
    "  --ver V            the version the package brings (four numbers 0-255, as 1.0.0.2), written\n"
    "                     to ver.ini; without it ver.ini stays as it is\n"
    "  --path P           the folder, relative to the installation, whose ver.ini gets V (as\n"
    "                     games\\tolmar); without it the folder the launcher updates\n"
    "  --folder F         a folder the installer creates when it is not there (relative to the\n"
    "                     installation, a parent listed before its children; one that is there\n"
    "                     already stays as it is)\n"
    "  --file SRC=TARGET  the file SRC, installed as TARGET (relative to the installation)\n"
    "  --xfile SRC=TARGET as --file, stored QRX-compressed as TARGET.xxx and expanded when installed\n"
    "  --kill PATTERN     the files the installer deletes (wildcards * and ?)\n"
    "  --reggame X, --regsys X  libraries to register (listed only; nothing to do on Linux)\n"
    "Entries are written in the order given. Every folder a file goes into is to be listed with\n"
    "--folder (the installer refuses a file whose folder is neither there nor listed, and this\n"
    "program does not know the installation): one that is not is refused, named.\n"
    "Faults, for the installer's tests (no checks then): --no-filelong (no section \"filelong\"),\n"
    "  --length N=TEXT (member N's length text), --count SECTION=TEXT (a section's \"num\" text),\n"
    "  --table-fill C (the table padded with C), --cut SIZE (the package cut to SIZE bytes),\n"
    "  --qrx-head-size N (compressed members' head size), --seed (the form the installer's fuzz\n"
    "  target reads).\n"
    "Every path is to stay inside the installation as the installer's rule has it (no empty,\n"
    "absolute or drive path, no \"..\" step): one that does not is refused, named. Each entry is\n"
    "checked as the installer reads it back from the package, without the blanks at its ends.\n"
    "A file's TARGET is to name a file: one that names a folder (it ends in a separator, or a\n"
    "--folder lists it) is refused, named. So is an entry that the file table cannot carry as\n"
    "given: one with a line break, or with a character that GBK, the installation's encoding,\n"
    "cannot hold (it would be written as \"?\").\n"
    "       qx-patchpack --list PACKAGE [--in FOLDER]\n"
    "Prints the entries of PACKAGE's table the installer acts on, one a line: \"file PATH\" (the file\n"
    "it installs), \"folder PATH\", \"kill PATTERN\", each PATH as the installer takes it (\"/\" between\n"
    "folders); with --in FOLDER as the installer finds it in the installation FOLDER (existing files\n"
    "and folders matched in any case). An entry the installer refuses is named, and nothing printed;\n"
    "so is a file that names a folder (by its text, one the table lists, or one of FOLDER).\n"
    "What it does with a file or package of 8 MB or more goes to the standard error as it begins.\n"
    "-h, --help prints this and writes nothing.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

// Four numbers of 0 to 255 joined by ".", as the launcher packs a version into 32 bits.
bool IsVersion(const std::string& text) {
    int parts = 0;
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = i;
        int value = 0;
        while (j < text.size() && j - i < 4 && text[j] >= '0' && text[j] <= '9') value = value * 10 + (text[j++] - '0');
        if (j == i || j - i > 3 || value > 255) return false;
        ++parts;
        if (j == text.size()) break;
        if (text[j] != '.') return false;
        i = j + 1;
    }
    return parts == 4;
}

// A table entry as the installer takes it (its own rule: "/" between folders, no empty or "."
// steps), or nothing when the installer refuses it.
std::optional<std::string> Confined(const std::string& entry) {
    return Mod_AutoRelease::ConfinedPath(platform::text::FromUtf8(entry));
}

std::string Lower(std::string path) {
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return path;
}

constexpr const char* kRefused =
    " is no path inside the installation (empty, absolute, a drive or a \"..\" step), which the installer refuses";

// One entry of the table: as given on the command line, and as the installer reads it back from
// the package (its own reading: the blanks at the value's ends dropped, a long value cut).
struct Entry {
    std::string given, read;
};

// The entries of the table `contents` makes, each as the installer reads it back. The members'
// bytes play no part in that (a compressed member's entry ends in ".xxx" whatever they are).
struct ReadBack {
    Entry path;
    std::vector<Entry> files;  // the targets, without a compressed member's ".xxx"
    std::vector<Entry> folders, kills, reggame, regsys;
};

ReadBack ReadBackOf(const patchpack::Contents& contents) {
    patchpack::Contents names;
    names.path = contents.path;
    for (const auto& m : contents.files) names.files.push_back({m.target, "", m.compress});
    names.folders = contents.folders;
    names.kills = contents.kills;
    names.reggame = contents.reggame;
    names.regsys = contents.regsys;
    const Mod_AutoRelease::Table table(platform::text::Utf8ToGbk(patchpack::TableText(names)));
    auto entry = [&table](std::u16string_view section, size_t i) {
        return platform::text::ToUtf8(table.Entry(section, static_cast<int>(i + 1)));
    };
    ReadBack back;
    back.path = {contents.path, platform::text::ToUtf8(table.Get(u"version", u"path"))};
    for (size_t i = 0; i < contents.files.size(); ++i) {
        std::string target = entry(u"file", i);
        if (contents.files[i].compress && target.ends_with(".xxx")) target.resize(target.size() - 4);
        back.files.push_back({contents.files[i].target, target});
    }
    const std::pair<std::u16string_view, std::pair<const std::vector<std::string>*, std::vector<Entry>*>> lists[] = {
        {u"folder", {&contents.folders, &back.folders}}, {u"kill", {&contents.kills, &back.kills}},
        {u"reggame", {&contents.reggame, &back.reggame}}, {u"regsys", {&contents.regsys, &back.regsys}}};
    for (const auto& [section, entries] : lists) {
        const auto& [given, read] = entries;
        for (size_t i = 0; i < given->size(); ++i) read->push_back({(*given)[i], entry(section, i)});
    }
    return back;
}

bool BlankAtAnEnd(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

// A path in a message: quoted when a blank begins or ends it, which would not show otherwise.
std::string Shown(const std::string& path) { return BlankAtAnEnd(path) ? "'" + path + "'" : path; }

// An entry in a message: as given, and what the installer reads when that differs.
std::string Shown(const Entry& e) {
    return e.read == e.given ? e.given : "'" + e.given + "' (read as " + e.read + ")";
}

// An entry the installer refuses by its path rule, read back as it reads it: what to say; ""
// when none. The version's folder loses one leading "/" first, as the installer reads it.
std::string RefusedPath(const patchpack::Contents& contents, const ReadBack& back) {
    std::string path = back.path.read;
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) path.erase(0, 1);
    if (!path.empty() && !Confined(path)) return "--path " + Shown(back.path) + kRefused;
    for (size_t i = 0; i < back.files.size(); ++i) {
        if (!Confined(back.files[i].read))
            return (contents.files[i].compress ? "--xfile target " : "--file target ") + Shown(back.files[i]) + kRefused;
    }
    const std::pair<const char*, const std::vector<Entry>*> lists[] = {
        {"--folder ", &back.folders}, {"--kill ", &back.kills}, {"--reggame ", &back.reggame},
        {"--regsys ", &back.regsys}};
    for (const auto& [option, entries] : lists) {
        for (const auto& e : *entries) {
            if (!Confined(e.read)) return option + Shown(e) + kRefused;
        }
    }
    return "";
}

// A text with its line breaks shown as \n and \r, quoted when it has one or a blank at an end.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return out != text || BlankAtAnEnd(text) ? "'" + out + "'" : out;
}

// What the file table cannot carry of an entry as given: "" when it carries it whole. A line
// break ends the entry's line of the table (the installer reads it only up to there), and a
// character that the installation's encoding (GBK) cannot hold is written as "?".
std::string Uncarried(const std::string& given) {
    if (given.find_first_of("\r\n") != std::string::npos)
        return " has a line break, which ends the entry's line in the file table (the installer would read only "
               "what comes before it)";
    const std::u16string text = platform::text::FromUtf8(given);
    if (platform::text::ToUtf8(text) != given)
        return " is no UTF-8 text (what is not would be written to the file table as \"?\")";
    for (size_t i = 0; i < text.size();) {
        const size_t n = text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() ? 2 : 1;
        const std::u16string_view c(text.data() + i, n);
        if (platform::text::FromGbk(platform::text::ToGbk(c)) != c)
            return " has a character that the installation's encoding (GBK) cannot hold, " +
                   platform::text::ToUtf8(c) + ", which would be written to the file table as \"?\"";
        i += n;
    }
    return "";
}

// An entry the file table cannot carry as given: what to say; "" when none.
std::string UncarriedEntry(const patchpack::Contents& contents) {
    if (const std::string why = Uncarried(contents.path); !why.empty()) return "--path " + Escaped(contents.path) + why;
    for (const auto& m : contents.files) {
        if (const std::string why = Uncarried(m.target); !why.empty())
            return (m.compress ? "--xfile target " : "--file target ") + Escaped(m.target) + why;
    }
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"--folder ", &contents.folders}, {"--kill ", &contents.kills}, {"--reggame ", &contents.reggame},
        {"--regsys ", &contents.regsys}};
    for (const auto& [option, entries] : lists) {
        for (const auto& e : *entries) {
            if (const std::string why = Uncarried(e); !why.empty()) return option + Escaped(e) + why;
        }
    }
    return "";
}

// Why a file entry, as the installer reads it, names a folder by its text (the installer's rule,
// which installs no file under it): "" when it does not.
std::string NamingAFolder(std::string entry) {
    if (!Mod_AutoRelease::NamesAFolder(platform::text::FromUtf8(entry))) return "";
    if (entry.ends_with(".xxx")) entry.resize(entry.size() - 4);
    if (entry.empty()) return "the installation's own, by a compressed member's \".xxx\" alone";
    return entry.ends_with('/') || entry.ends_with('\\') ? "it ends in a separator" : "it ends in a \".\" step";
}

constexpr const char* kNoFileInAFolder = ", which the installer refuses (it puts no file in a folder's place)";

// A file that names a folder: by its text, or one that a --folder of the package lists (in any
// case, as the installation's names are matched): what to say; "" when none. The paths are those
// the installer reads back and its rule accepts.
std::string FileNamingAFolder(const patchpack::Contents& contents, const ReadBack& back) {
    std::map<std::string, std::string> listed;  // lower case -> as given
    for (const auto& f : back.folders) listed.emplace(Lower(*Confined(f.read)), f.given);
    for (size_t i = 0; i < back.files.size(); ++i) {
        const std::string option = contents.files[i].compress ? "--xfile target " : "--file target ";
        if (const std::string shows = NamingAFolder(back.files[i].read); !shows.empty())
            return option + Shown(back.files[i]) + " names a folder (" + shows +
                   "), not a file, which the installer refuses";
        const auto folder = listed.find(Lower(*Confined(back.files[i].read)));
        if (folder != listed.end())
            return option + Shown(back.files[i]) + " names the folder that --folder " + Shown(folder->second) +
                   " lists" + kNoFileInAFolder;
    }
    return "";
}

// The installer creates only the folders the table lists, a parent before its children. A file
// into a folder no --folder lists (or a folder listed before its parent): what to say; "" when
// none. The paths are those the installer reads back and its rule accepts.
std::string UnlistedFolder(const ReadBack& back) {
    std::set<std::string> listed;
    for (const auto& f : back.folders) {
        const std::string folder = *Confined(f.read);
        const std::string n = Lower(folder);
        const size_t slash = n.rfind('/');
        if (slash != std::string::npos && !listed.count(n.substr(0, slash)))
            return "--folder " + Shown(f) + " comes before its parent folder " + Shown(folder.substr(0, slash)) +
                   " (list the parent first)";
        listed.insert(n);
    }
    for (const auto& m : back.files) {
        const std::string target = *Confined(m.read);
        const std::string n = Lower(target);
        for (size_t slash = n.find('/'); slash != std::string::npos; slash = n.find('/', slash + 1)) {
            if (listed.count(n.substr(0, slash))) continue;
            const std::string folder = target.substr(0, slash);
            const std::string why =
                BlankAtAnEnd(folder)
                    ? "the installer reads each entry without the blanks at its ends: --folder " + Shown(folder) +
                          " lists the folder " + platform::text::ToUtf8(Mod_AutoRelease::RemoveNull(
                                                     platform::text::FromUtf8(folder)))
                    : "the installer creates only the folders listed: add --folder " + folder;
            return Shown(m) + " goes into the folder " + Shown(folder) + ", which no --folder lists (" + why + ")";
        }
    }
    return "";
}

// qx-patchpack --list PACKAGE [--in FOLDER]: the entries of the package's table as the installer
// reads them (GBK text up to its first NUL, values cut as its INI reading cuts them), each by the
// installer's path rule and, in FOLDER, found as the installer finds it. A table the installer
// refuses by its path rule, or with a file that names a folder, is named, and nothing printed.
int List(const std::string& package, const std::string& folder) {
    std::string bytes;
    if (!ReadAll(package, bytes) || static_cast<int64_t>(bytes.size()) < Mod_AutoRelease::kMembersStart) {
        std::fprintf(stderr, "qx-patchpack: %s is no patch package\n", package.c_str());
        return 1;
    }
    const Mod_AutoRelease::Table table(bytes.substr(Mod_AutoRelease::kStubSize, Mod_AutoRelease::kTableSize));
    // Where the installer finds `rel` in FOLDER: the existing folders and files of its path matched in
    // any case, the rest as written.
    auto found = [&folder](const std::string& rel) {
        if (folder.empty()) return rel;
        const std::string root = folder + "/";
        const std::string resolved = platform::sys::ResolvePath(root + rel);
        return resolved.starts_with(root) ? resolved.substr(root.size()) : rel;
    };
    std::string out;
    // Each file as the table names it (without a compressed member's ".xxx") and the file it
    // installs; each folder in lower case, and as the table names it.
    std::vector<std::pair<std::string, std::string>> files;
    std::map<std::string, std::string> folders;
    for (const char* section : {"file", "folder", "kill", "reggame", "regsys"}) {
        const std::u16string name16 = platform::text::FromUtf8(section);
        const auto n = table.Count(name16);
        if (!n) {
            std::fprintf(stderr, "qx-patchpack: %s: [%s] num=%s is no count, which the installer refuses\n",
                         package.c_str(), section, platform::text::ToUtf8(table.Get(name16, u"num")).c_str());
            return 2;
        }
        for (int i = 1; i <= *n; ++i) {
            const std::string entry = platform::text::ToUtf8(table.Entry(name16, i));
            const auto rel = Confined(entry);
            if (!rel) {
                std::fprintf(stderr, "qx-patchpack: %s: [%s] %s%s\n", package.c_str(), section, entry.c_str(),
                             kRefused);
                return 2;
            }
            const std::string name = section == std::string("file") && rel->ends_with(".xxx") && rel->size() > 4
                                         ? rel->substr(0, rel->size() - 4)
                                         : *rel;
            if (section == std::string("file"))
                files.emplace_back(name != *rel && entry.ends_with(".xxx") ? entry.substr(0, entry.size() - 4) : entry,
                                   name);
            if (section == std::string("folder")) folders.emplace(Lower(name), entry);
            if (section == std::string("file") || section == std::string("folder") || section == std::string("kill"))
                out += std::string(section) + " " + found(name) + "\n";
        }
    }
    // A file that names a folder: by its text, one that the table lists, one of FOLDER.
    for (const auto& [entry, name] : files) {
        std::string why;
        const auto listed = folders.find(Lower(name));
        const std::string there = found(name);
        if (const std::string shows = NamingAFolder(entry); !shows.empty()) {
            why = " names a folder (" + shows + "), not a file, which the installer refuses";
        } else if (listed != folders.end()) {
            why = " names the folder that [folder] " + Shown(listed->second) + " lists" + kNoFileInAFolder;
        } else if (!folder.empty() && platform::sys::FolderExists(folder + "/" + there)) {
            why = " names the folder " + Shown(there) + " of " + folder + kNoFileInAFolder;
        }
        if (!why.empty()) {
            std::fprintf(stderr, "qx-patchpack: %s: [file] %s%s\n", package.c_str(), Shown(entry).c_str(), why.c_str());
            return 2;
        }
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

int Run(int argc, char** argv) {
    // Asked for the usage: it goes to the standard output, and nothing is written.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    if (argc >= 2 && std::string(argv[1]) == "--list") {
        if (argc == 3) return List(argv[2], "");
        if (argc == 5 && std::string(argv[3]) == "--in") return List(argv[2], argv[4]);
        return Usage();
    }
    // The package's name comes first; an option in its place is no name.
    if (argc < 2 || argv[1][0] == '-') return Usage();
    patchpack::Contents contents;
    const std::string out = argv[1];
    bool seed = false;
    bool faults = false;
    auto split = [](const std::string& value, std::string& left, std::string& right) {
        const size_t eq = value.find('=');
        if (eq == std::string::npos) return false;
        left = value.substr(0, eq);
        right = value.substr(eq + 1);
        return true;
    };
    for (int i = 2; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--seed") {
            seed = true;
            continue;
        }
        if (opt == "--no-filelong") {
            contents.faults.noFilelong = true;
            faults = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        std::string left, right;
        faults = faults || opt == "--length" || opt == "--count" || opt == "--table-fill" || opt == "--cut" ||
                 opt == "--qrx-head-size";
        if (opt == "--length") {
            if (!split(value, left, right)) return Usage();
            contents.faults.lengths[std::stoul(left)] = right;
        } else if (opt == "--count") {
            if (!split(value, left, right)) return Usage();
            contents.faults.counts[left] = right;
        } else if (opt == "--table-fill") {
            if (value.size() != 1) return Usage();
            contents.faults.tableFill = value[0];
        } else if (opt == "--cut") {
            contents.faults.cutTo = std::stoll(value);
        } else if (opt == "--qrx-head-size") {
            contents.faults.qrxHeadSize = static_cast<int16_t>(std::stoi(value));
        } else if (opt == "--ver") {
            if (!IsVersion(value)) {
                std::fprintf(stderr, "qx-patchpack: --ver %s is no version (four numbers 0-255, as 1.0.0.2)\n",
                             value.c_str());
                return 2;
            }
            contents.version = value;
        } else if (opt == "--path") {
            contents.path = value;
        } else if (opt == "--folder") {
            contents.folders.push_back(value);
        } else if (opt == "--kill") {
            contents.kills.push_back(value);
        } else if (opt == "--reggame") {
            contents.reggame.push_back(value);
        } else if (opt == "--regsys") {
            contents.regsys.push_back(value);
        } else if (opt == "--file" || opt == "--xfile") {
            const size_t eq = value.find('=');
            if (eq == std::string::npos) return Usage();
            patchpack::Member m;
            m.target = value.substr(eq + 1);
            m.compress = opt == "--xfile";
            if (!ReadAll(value.substr(0, eq), m.bytes)) {
                std::fprintf(stderr, "qx-patchpack: cannot read %s\n", value.substr(0, eq).c_str());
                return 1;
            }
            contents.files.push_back(std::move(m));
        } else {
            return Usage();
        }
    }
    if (!seed && !faults) {
        // Each entry as the installer will read it back from the package, by its own rule.
        std::string why = UncarriedEntry(contents);
        const ReadBack back = ReadBackOf(contents);
        if (why.empty()) why = RefusedPath(contents, back);
        if (why.empty()) why = FileNamingAFolder(contents, back);
        if (why.empty()) why = UnlistedFolder(back);
        if (!why.empty()) {
            std::fprintf(stderr, "qx-patchpack: %s\n", why.c_str());
            return 2;
        }
    }
    try {
        if (seed) {
            const std::string bytes = patchpack::FuzzSeed(contents);
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!file.good()) {
                std::fprintf(stderr, "qx-patchpack: cannot write %s\n", out.c_str());
                return 1;
            }
        } else if (!patchpack::Write(contents, out, [](const std::string& step) {
                       std::fprintf(stderr, "qx-patchpack: %s\n", step.c_str());
                   })) {
            std::fprintf(stderr, "qx-patchpack: cannot write %s\n", out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qx-patchpack: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {  // a number switch given no number
        std::fprintf(stderr, "qx-patchpack: %s\n", e.what());
        return Usage();
    }
}
