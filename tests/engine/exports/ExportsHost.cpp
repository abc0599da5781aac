#include "tests/engine/exports/ExportsHost.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace qxtest {

void* Library() {
    static void* handle = [] {
        void* h = dlopen("libQuillonEx.so", RTLD_NOW | RTLD_LOCAL);
        if (!h) h = dlopen(QX_BIN_DIR "/libQuillonEx.so", RTLD_NOW | RTLD_LOCAL);
        if (!h) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        return h;
    }();
    return handle;
}

void* Symbol(const char* name) { return dlsym(Library(), name); }

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qx_exports_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern + "/";
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace qxtest
