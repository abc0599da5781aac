/*
 * Checks where the program looks for its folders and how free space is measured. The documents and
 * runtime folders depend on environment variables, so the tests override those for a limited scope
 * and compare the answer with temporary folders they made themselves.
 */
#include "platform/system/Folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/system/Disk.h"

using namespace platform::sys;

namespace {

TEST(FoldersTest, DocumentsFolderFollowsXdg) {
    qxtest::TempDir home;
    std::filesystem::create_directories(home / "cfg");
    qxtest::ScopedEnv h("HOME", home.Path().c_str());
    qxtest::ScopedEnv cfg("XDG_CONFIG_HOME", (home / "cfg").c_str());
    // Unset, so that a value from the login running the tests cannot take the place of the
    // user-dirs.dirs file under test.
    qxtest::ScopedEnv none("XDG_DOCUMENTS_DIR", nullptr);
    // Comments and other keys are skipped, CRLF endings and a trailing slash are dropped, and
    // $HOME is expanded. A relative or unquoted value is refused and gives the default Documents
    // folder.
    const struct {
        const char* userDirs;  // nullptr: no file
        std::string want;
    } cases[] = {
        {nullptr, home / "Documents"},
        {"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home / "Dokumente"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desk\"\r\nXDG_DOCUMENTS_DIR=\"/srv/docs/\"\r\n", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", home / "Documents"},
        {"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", home / "Documents"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(home / "cfg/user-dirs.dirs");
        if (c.userDirs) qxtest::WriteFile(home / "cfg/user-dirs.dirs", c.userDirs);
        EXPECT_EQ(DocumentsFolder(), c.want) << (c.userDirs ? c.userDirs : "(none)");
    }
    // The file still holds the last, unquoted case, which gave the default; the variable now wins
    // over it.
    qxtest::ScopedEnv direct("XDG_DOCUMENTS_DIR", "/data/My Documents/");
    EXPECT_EQ(DocumentsFolder(), "/data/My Documents");
}

TEST(FoldersTest, ProgramAndRuntimeFolders) {
    EXPECT_EQ(ProgramFolder(), QX_BIN_DIR);
    EXPECT_EQ(ProgramFile(), std::string(QX_BIN_DIR) + "/test_platform_system");

    qxtest::TempDir runtime;
    {
        qxtest::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
        EXPECT_EQ(RuntimeFolder(), runtime.Path());
    }
    // A runtime folder that is named but does not exist is not used. The fallback carries the user
    // id, and after the call it must exist with access for its owner only.
    qxtest::ScopedEnv missing("XDG_RUNTIME_DIR", (runtime / "missing").c_str());
    const std::string fallback = "/tmp/" + std::to_string(::getuid()) + "-runtime";
    EXPECT_EQ(RuntimeFolder(), fallback);
    struct stat st{};
    ASSERT_EQ(::stat(fallback.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FoldersTest, FreeDiskSpaceOfExistingAndFutureFolders) {
    qxtest::TempDir dir;
    const int64_t free = FreeDiskSpace(dir.Path());
    EXPECT_GT(free, 0);
    // A folder still to be made is measured on the file system that will hold it.
    const int64_t future = FreeDiskSpace(dir / "game/sub");
    EXPECT_GT(future, 0);
    // Other programs may write between the two measurements, so they may differ by less than 64 <<
    // 20 = 67108864 bytes.
    EXPECT_LT(std::llabs(future - free), int64_t{64} << 20);
    EXPECT_GT(FreeDiskSpace("/no-such-root-folder/x"), 0);
}

}  // namespace
