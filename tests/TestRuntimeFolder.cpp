// Named mutexes keep their lock files in the user's runtime folder. Each test process gets a
// runtime folder of its own, which the programs it starts inherit, so that tests running side by
// side (two cases of one program, or two builds' suites) never hold each other's locks. The same
// folder is the process's scratch folder (GoogleTest's TempDir(), unless the caller named one), so
// that two builds' copies of a test never write the same file in the shared temporary folder.
// Compiled once for all test programs (tests/CMakeLists.txt: qx_test_runtime, an object library,
// so that this object is linked into every program although nothing refers to it).
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateRuntimeFolder {
    std::string path;
    PrivateRuntimeFolder() {
        std::error_code ec;
        std::string pattern = std::filesystem::temp_directory_path(ec).string();
        if (ec || pattern.empty()) pattern = "/tmp";
        pattern += "/qx-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            path = pattern;
            ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
            ::setenv("TEST_TMPDIR", path.c_str(), 0);
        }
    }
    ~PrivateRuntimeFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};
const PrivateRuntimeFolder privateRuntimeFolder;

}  // namespace
