// Reads README.md and docs/*.md and checks that what they name exists:
//   - every relative link and picture ([text](target)) names a file of the tree;
//   - every path of the tree in a code span or a command (platform/..., tools/..., docs/...)
//     exists (a name with a * matches at least one file; <placeholders> are left out);
//   - every `make TARGET` is a target of the Makefile;
//   - every program written as build/bin/NAME or `qx-NAME` is built by the tree, and every
//     long option shown beside a local server's name is one its source reads.
//   qx_docs_check SOURCE-FOLDER
// Prints one line per fault and ends with 1 when there was one (2 when the folder is not there).
// One process reads the tree once (build folders and .git left out): the programs the build
// files name and the options the servers' sources read are gathered in that one walk, so the
// check costs a few hundredths of a second however busy the machine is.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace DocsCheck {

// The local servers whose long options a page may show.
const char* const kServers[] = {"gamepeer", "hallpeer", "fakeplatform", "httppeer"};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every match of `re` in `text`, as its group `group`; none without `needle`, which every match
// holds (a line without it is not searched: the search costs most of the check).
std::vector<std::string> Matches(const std::string& text, const char* needle, const std::regex& re, int group = 0) {
    std::vector<std::string> found;
    if (text.find(needle) == std::string::npos) return found;
    for (std::sregex_iterator m(text.begin(), text.end(), re), end; m != end; ++m) found.push_back((*m)[group].str());
    return found;
}

bool Contains(const std::string& text, char c) { return text.find(c) != std::string::npos; }

bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'; }
bool OptionChar(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// The names that follow "add_executable(" and "qx_add_gtest(" in a build file: the programs it
// makes. Scanned by hand: the walk reads every build file of the tree.
void BuiltPrograms(const std::string& text, std::set<std::string>& programs) {
    for (const std::string head : {"add_executable(", "qx_add_gtest("})
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            size_t end = at + head.size();
            while (end < text.size() && NameChar(text[end])) ++end;
            if (end > at + head.size()) programs.insert(text.substr(at + head.size(), end - at - head.size()));
        }
}

// The long options a source reads: its quoted "--name" strings, as "SERVER --name".
void ReadOptions(const std::string& text, const std::string& server, std::set<std::string>& options) {
    for (size_t at = text.find("\"--"); at != std::string::npos; at = text.find("\"--", at + 1)) {
        size_t end = at + 3;
        if (end >= text.size() || text[end] < 'a' || text[end] > 'z') continue;
        while (end < text.size() && OptionChar(text[end])) ++end;
        if (end < text.size() && text[end] == '"') options.insert(server + " " + text.substr(at + 1, end - at - 1));
    }
}

// What the tree offers the pages: the programs its build files make, the servers' long options
// ("gamepeer --port") and the Makefile's targets.
struct Tree {
    std::set<std::string> programs, options, targets;
};

// The build files and the servers' sources, gathered in one walk of the tree.
Tree ReadTree() {
    Tree tree;
    std::error_code ec;
    fs::recursive_directory_iterator it(".", fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        if (it->is_directory(ec)) {
            if (name == ".git" || name.rfind("build", 0) == 0) it.disable_recursion_pending();
            continue;
        }
        if (name == "CMakeLists.txt") BuiltPrograms(ReadFile(p), tree.programs);
        for (const char* server : kServers)
            if (p.native().rfind("./tools/" + std::string(server) + "/", 0) == 0) ReadOptions(ReadFile(p), server, tree.options);
    }
    static const std::regex target(R"(^([a-z][a-z-]*):)");
    std::smatch m;
    for (const std::string& line : Lines(ReadFile("Makefile")))
        if (std::regex_search(line, m, target)) tree.targets.insert(m[1].str());
    return tree;
}

// Whether a shell pattern of '*'s matches one name ('*' takes no leading dot, as a shell's).
bool NameMatches(const std::string& pattern, const std::string& name) {
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Whether a path with '*'s in its names matches at least one file or folder, name by name.
bool PatternMatches(const fs::path& base, std::vector<std::string>::const_iterator part,
                    std::vector<std::string>::const_iterator end) {
    if (part == end) return fs::exists(base);
    if (part->empty()) return PatternMatches(base, part + 1, end);
    if (!Contains(*part, '*')) return PatternMatches(base / *part, part + 1, end);
    std::error_code ec;
    for (fs::directory_iterator it(base.empty() ? fs::path(".") : base, ec), stop; !ec && it != stop; it.increment(ec))
        if (NameMatches(*part, it->path().filename().string()) && PatternMatches(base / it->path().filename(), part + 1, end))
            return true;
    return false;
}

bool PathMatches(const std::string& pattern) {
    std::vector<std::string> parts;
    std::istringstream in(pattern);
    for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
    return PatternMatches(fs::path(), parts.begin(), parts.end());
}

class PageCheck {
public:
    PageCheck(const Tree& tree, int& faults) : tree_(tree), faults_(faults) {}

    void Check(const std::string& page) {
        page_ = page;
        const std::vector<std::string> lines = Lines(ReadFile(page));
        const fs::path dir = fs::path(page).parent_path();
        Links(lines, dir);
        // The code: the code spans, then the indented command lines.
        std::vector<std::string> code;
        static const std::regex span("`([^`]+)`");
        for (const std::string& line : lines)
            for (const std::string& s : Matches(line, "`", span, 1)) code.push_back(s);
        for (const std::string& line : lines)
            if (line.rfind("    ", 0) == 0) code.push_back(line);
        Paths(code);
        MakeTargets(code);
        Programs(code);
        Options(code);
    }

private:
    void Fault(const std::string& what) {
        std::printf("%s: %s\n", page_.c_str(), what.c_str());
        ++faults_;
    }

    // Links: [text](target) and ![alt](target), anchors and web addresses left out.
    void Links(const std::vector<std::string>& lines, const fs::path& dir) {
        static const std::regex link(R"(\]\(([^) ]+)\))");
        for (const std::string& line : lines)
            for (std::string target : Matches(line, "](", link, 1)) {
                target = target.substr(0, target.find('#'));
                if (target.empty() || target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 ||
                    target.rfind("mailto:", 0) == 0)
                    continue;
                if (!fs::exists(dir.empty() ? fs::path(target) : dir / target)) Fault("link to a missing file: " + target);
            }
    }

    // Paths of the tree; folders the build makes are not in it.
    void Paths(const std::vector<std::string>& code) {
        static const std::regex path(
            R"((^|[ ("=])(\./)?(platform|engine|toolkit|netclient|client|hall|cardgame|launcher|data|tools|tests|bench|docs|cmake)/[A-Za-z0-9_./*+-]*)");
        static const std::regex tail("[.,:;]+$");
        for (const std::string& line : code)
            for (std::string p : Matches(line, "/", path)) {
                if (!p.empty() && std::string(" (\"=").find(p[0]) != std::string::npos) p.erase(0, 1);
                if (p.rfind("./", 0) == 0) p.erase(0, 2);
                p = std::regex_replace(p, tail, "");
                if (Contains(p, '<') || Contains(p, '>')) continue;
                if (p.rfind("build/", 0) == 0 || p.rfind("build-asan/", 0) == 0 || p == "tests/TestPaths.h") continue;
                if (Contains(p, '*')) {
                    if (!PathMatches(p)) Fault("no file matches " + p);
                } else if (!fs::exists(p)) {
                    Fault("missing path: " + p);
                }
            }
    }

    void MakeTargets(const std::vector<std::string>& code) {
        static const std::regex make("(^|[^A-Za-z])make ([a-z][a-z-]*)");
        std::set<std::string> named;
        for (const std::string& line : code)
            for (const std::string& t : Matches(line, "make ", make, 2)) named.insert(t);
        for (const std::string& t : named)
            if (!tree_.targets.count(t)) Fault("no make target " + t);
    }

    // Programs: build/bin/NAME and the qx- tools; a name ending in "_" is a family (bench_*).
    void Programs(const std::vector<std::string>& code) {
        static const std::regex bin("build/bin/([A-Za-z0-9_-]+)");
        static const std::regex tool("(^|[^A-Za-z0-9_/-])(qx-[a-z0-9-]+)");
        std::set<std::string> named;
        for (const std::string& line : code) {
            for (const std::string& n : Matches(line, "build/bin/", bin, 1)) named.insert(n);
            for (const std::string& n : Matches(line, "qx-", tool, 2)) named.insert(n);
        }
        for (const std::string& n : named)
            if (n.back() != '_' && !tree_.programs.count(n)) Fault("no program " + n + " is built");
    }

    // A local server's long options: each "qx-NAME ... --option" on one line of code must be one
    // that program's source reads.
    void Options(const std::vector<std::string>& code) {
        static const std::regex shown("qx-(gamepeer|hallpeer|fakeplatform|httppeer)[^|;&]*");
        static const std::regex option("--[a-z][a-z-]*");
        std::set<std::string> wanted;
        for (const std::string& line : code) {
            if (line.find("qx-") == std::string::npos) continue;
            for (std::sregex_iterator m(line.begin(), line.end(), shown), end; m != end; ++m)
                for (const std::string& o : Matches((*m)[0].str(), "--", option)) wanted.insert((*m)[1].str() + " " + o);
        }
        for (const std::string& pair : wanted)
            if (!tree_.options.count(pair))
                Fault("qx-" + pair.substr(0, pair.find(' ')) + " does not read " + pair.substr(pair.find(' ') + 1));
    }

    const Tree& tree_;
    int& faults_;
    std::string page_;
};

}  // namespace DocsCheck

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qx_docs_check SOURCE-FOLDER\n");
        return 2;
    }
    std::error_code ec;
    fs::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", argv[1], ec.message().c_str());
        return 2;
    }
    if (!fs::is_regular_file("README.md")) {
        std::printf("no README.md in %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> pages;
    for (fs::directory_iterator it("docs", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".md") pages.push_back("docs/" + it->path().filename().string());
    std::sort(pages.begin(), pages.end());
    pages.insert(pages.begin(), "README.md");
    const DocsCheck::Tree tree = DocsCheck::ReadTree();
    int faults = 0;
    DocsCheck::PageCheck check(tree, faults);
    for (const std::string& page : pages) check.Check(page);
    if (faults == 0) {
        std::printf("README.md and docs/: every link, path, make target, program and option found\n");
        return 0;
    }
    std::printf("%d fault(s)\n", faults);
    return 1;
}
