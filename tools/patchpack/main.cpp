// qx-patchpack: makes a patch package for the launcher.
//
//   qx-patchpack OUT [--ver V] [--path P] [--folder F]... [--file SRC=TARGET]...
//                [--xfile SRC=TARGET]... [--kill PATTERN]... [--reggame X]... [--regsys X]...
//
// -h or --help prints this usage (and writes nothing).
// --file stores SRC as TARGET; --xfile stores it QRX-compressed as TARGET.xxx. Entries are
// written in the order given.
//
// Faults, for the installer's refusal tests: --no-filelong (no section "filelong"),
// --length N=TEXT (member N's length text), --count SECTION=TEXT (a section's "num" text),
// --table-fill BYTE (the table region padded with this character instead of zero bytes),
// --cut SIZE (the package cut to SIZE bytes), --qrx-head-size N (compressed members' head-size
// field). --seed writes the package in the form the installer's fuzz target reads.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/patchpack/PatchPackWriter.h"

namespace {

constexpr const char* kUsage =
    "usage: qx-patchpack OUT [--ver V] [--path P] [--folder F]... [--file SRC=TARGET]...\n"
    "                    [--xfile SRC=TARGET]... [--kill PATTERN]... [--reggame X]... [--regsys X]...\n"
    "                    [--no-filelong] [--length N=TEXT]... [--count SECTION=TEXT]... [--table-fill C]\n"
    "                    [--cut SIZE] [--qrx-head-size N] [--seed]\n";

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

int Run(int argc, char** argv) {
    // Asked for the usage: it goes to the standard output, and nothing is written.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    // The package's name comes first; an option in its place is no name.
    if (argc < 2 || argv[1][0] == '-') return Usage();
    patchpack::Contents contents;
    const std::string out = argv[1];
    bool seed = false;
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
            continue;
        }
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        std::string left, right;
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
    try {
        if (seed) {
            const std::string bytes = patchpack::FuzzSeed(contents);
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!file.good()) {
                std::fprintf(stderr, "qx-patchpack: cannot write %s\n", out.c_str());
                return 1;
            }
        } else if (!patchpack::Write(contents, out)) {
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
