// Helpers of the launcher tests: a temporary installation folder removed afterwards, whole-file
// reads and writes, and a listing of a folder tree with file contents to compare trees.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/platform/system/TempDir.h"

namespace qxtest {

// A temporary installation folder, removed afterwards.
class TempFolder : public TempDir {
public:
    TempFolder() : TempDir("qx-launch") {}
};

// Every entry below `root`: relative path -> content ("<dir>" for a folder).
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string rel = std::filesystem::relative(e.path(), root).string();
        tree[rel] = e.is_directory() ? std::string("<dir>") : ReadFile(e.path().string()).value_or("?");
    }
    return tree;
}

}  // namespace qxtest
