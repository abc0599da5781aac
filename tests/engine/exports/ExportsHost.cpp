/*
 * Loads the engine library on first use and looks up its functions by name, beside helpers for
 * scratch folders and reading text files.
 */
#include "tests/engine/exports/ExportsHost.h"

#include "platform/system/Library.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace qxtest {

void* Library() {
    // If the initialiser throws, the static stays unset and the next call tries to load again.
    static void* handle = [] {
        void* h = platform::sys::OpenLibrary("libQuillonEx.so", QX_BIN_DIR);
        if (!h) throw std::runtime_error("cannot load libQuillonEx.so: " + platform::sys::LibraryError());
        return h;
    }();
    return handle;
}

void* Symbol(const char* name) { return platform::sys::LibraryFunction(Library(), name); }

std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qx_exports_XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern then holds the real folder
    // name.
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
