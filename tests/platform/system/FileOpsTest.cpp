/*
 * Runs the file helpers against real files in a temporary folder: wildcard listing, linking,
 * replacing, syncing, creating and removing folders, and modes. The steps of the second test build
 * on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/system/FileOps.h"

namespace sys = platform::sys;

TEST(FileOps, WildcardsMatchNamesOfOneFolder) {
    qxtest::TempDir dir;
    for (const char* name : {"a.log", "B.LOG", "a.log.old", "ab.txt", "x"}) qxtest::WriteFile(dir / name, "");
    // Case is ignored and the pattern must cover the whole name, so *.log takes B.LOG but not
    // a.log.old. Results come in byte order: 'B' (0x42) sorts before 'a' (0x61).
    const struct { const char* pattern; std::vector<std::string> names; } cases[] = {
        {"*.log", {"B.LOG", "a.log"}},
        {"a?.txt", {"ab.txt"}},
        {"*", {"B.LOG", "a.log", "a.log.old", "ab.txt", "x"}},
        {"a*old", {"a.log.old"}},
        {"*.*.*", {"a.log.old"}},
        {"none*", {}},
        {"X", {"x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(sys::MatchFolder(dir.Path(), c.pattern), c.names) << c.pattern;
    EXPECT_TRUE(sys::MatchFolder(dir / "missing", "*").empty());
}

TEST(FileOps, MovesLinksAndFolders) {
    qxtest::TempDir dir;
    qxtest::WriteFile(dir / "new", "new");
    qxtest::WriteFile(dir / "target", "old");
    EXPECT_TRUE(sys::LinkFile(dir / "target", dir / "aside"));
    EXPECT_FALSE(sys::LinkFile(dir / "target", dir / "aside"));  // exists already
    EXPECT_TRUE(sys::MoveFileReplace(dir / "new", dir / "target"));
    EXPECT_EQ(*qxtest::ReadFile(dir / "target"), "new");
    // The link is a second name for the old file itself, so replacing `target` leaves the old
    // content readable under `aside`. A symbolic link would read "new" here.
    EXPECT_EQ(*qxtest::ReadFile(dir / "aside"), "old");
    EXPECT_FALSE(sys::PathExists(dir / "new"));
    EXPECT_TRUE(sys::SyncPath(dir / "target"));
    EXPECT_TRUE(sys::SyncPath(dir.Path()));

    EXPECT_TRUE(sys::CreateFolder(dir / "f"));
    EXPECT_FALSE(sys::CreateFolder(dir / "f"));
    EXPECT_FALSE(sys::CreateFolder(dir / "g/h"));  // one level only
    EXPECT_FALSE(sys::IsRegularFile(dir / "f"));
    EXPECT_FALSE(sys::DeleteFile(dir / "f"));  // not a file
    // Read straight after the failed delete, before another file call can change it.
    EXPECT_NE(sys::LastFileError(), 0);
    qxtest::WriteFile(dir / "f/inner", "");
    EXPECT_FALSE(sys::RemoveEmptyFolder(dir / "f"));
    EXPECT_TRUE(sys::DeleteFile(dir / "f/inner"));
    EXPECT_TRUE(sys::RemoveEmptyFolder(dir / "f"));

    EXPECT_TRUE(sys::SetFileMode(dir / "target", 0750));
    EXPECT_EQ(sys::FileMode(dir / "target"), 0750);
    EXPECT_EQ(sys::FileMode(dir / "missing"), -1);
}
