// The sample installation is what `make run` starts: a test program reads it and never writes
// into it (its logs, records and settings go to folders of its own). Every test program checks
// that at its end: the installation's files and folders as they were at its start, or the
// program fails, naming what changed. Programs run side by side, so a change may be another's
// that ran at the same time; the names tell which.
// Compiled once for all test programs (tests/CMakeLists.txt: qx_test_runtime, an object library,
// so that this object is linked into every program although nothing refers to it).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Each entry below the folder (links not followed): a file's size and time, a folder or link
// by its path alone.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Entries(const fs::path& folder) {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> entries;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        auto& e = entries[fs::relative(it->path(), folder, ec).string()];
        if (fs::is_regular_file(st)) e = {it->file_size(ec), it->last_write_time(ec)};
    }
    return entries;
}

class InstallUntouched : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = qx::test::InstallDir();
        std::error_code ec;
        watched_ = !folder_.empty() && fs::is_directory(folder_, ec);
        if (watched_) before_ = Entries(folder_);
    }
    void TearDown() override {
        if (!watched_) return;
        const auto after = Entries(folder_);
        std::string changed;
        for (const auto& [name, e] : after) {
            const auto was = before_.find(name);
            if (was == before_.end())
                changed += "\n  written: " + name;
            else if (was->second != e)
                changed += "\n  changed: " + name;
        }
        for (const auto& [name, e] : before_)
            if (!after.count(name)) changed += "\n  removed: " + name;
        if (!changed.empty())
            ADD_FAILURE() << "the sample installation " << folder_.string()
                          << " changed while this program ran (a test writes into it, or a program running beside it"
                             " did):"
                          << changed;
    }

private:
    fs::path folder_;
    bool watched_ = false;
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> before_;
};

::testing::Environment* const installUntouched = ::testing::AddGlobalTestEnvironment(new InstallUntouched);

}  // namespace
