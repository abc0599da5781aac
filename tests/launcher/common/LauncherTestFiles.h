// Helpers of the launcher tests: a temporary installation folder removed afterwards, whole-file
// reads and writes, a listing of a folder tree with file contents to compare trees, and the process
// states a launcher run logged.
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// The process states a launcher run logged ("Process Change, New type = N" lines), in order.
inline std::vector<int> LoggedStates(const std::string& log) {
    std::vector<int> s;
    std::istringstream in(ReadFile(log).value_or(""));
    const std::string key = "Process Change, New type = ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) s.push_back(std::stoi(line.substr(key.size())));
    return s;
}

}  // namespace qxtest
