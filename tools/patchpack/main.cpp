// qx-patchpack: makes a patch package for the launcher.
//
//   qx-patchpack OUT [--ver V] [--path P] [--folder F]... [--file SRC=TARGET]...
//                [--xfile SRC=TARGET]... [--kill PATTERN]... [--reggame X]... [--regsys X]...
//
// --file stores SRC as TARGET; --xfile stores it QRX-compressed as TARGET.xxx. Entries are
// written in the order given.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/patchpack/PatchPackWriter.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: qx-patchpack OUT [--ver V] [--path P] [--folder F]... [--file SRC=TARGET]...\n"
                 "                    [--xfile SRC=TARGET]... [--kill PATTERN]... [--reggame X]... [--regsys X]...\n");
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    patchpack::Contents contents;
    const std::string out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string opt = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (opt == "--ver") {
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
        if (!patchpack::Write(contents, out)) {
            std::fprintf(stderr, "qx-patchpack: cannot write %s\n", out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qx-patchpack: %s\n", e.what());
        return 1;
    }
    return 0;
}
