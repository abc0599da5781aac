/*
 * Checks that a FileLock shuts out other holders in this process and in a forked child, that
 * CreatePrivateFile makes an owner-only file without touching one that exists, and that the local
 * clock gives fields within calendar range.
 */
#include "platform/system/FileLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "TempDir.h"
#include "platform/system/LocalDateTime.h"

using namespace platform::sys;

namespace {

// The mask drops the file type bits and keeps the permission bits. A failed stat gives 0, which
// equals none of the modes expected below.
unsigned ModeOf(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(FileLock, ExcludesOtherHoldersUntilReleased) {
    qxtest::TempDir dir;
    const std::string path = dir.Path() + "/x.lock";
    // With the umask cleared, the mode on disk is the one the code asked for. Under a mask of 077
    // even a file requested as 0666 would come out as 0600 and the check would prove nothing.
    const mode_t old = ::umask(0);
    FileLock a;
    ASSERT_TRUE(a.Lock(path));
    ::umask(old);
    EXPECT_EQ(ModeOf(path), 0600u);

    FileLock b;  // another holder in this process
    EXPECT_FALSE(b.TryLock(path));
    EXPECT_FALSE(b.Held());
    // ... and in another process.
    const pid_t pid = ::fork();
    // The child answers through its exit code, 0 meaning the lock was refused, and must end here
    // so that it does not run the rest of the test a second time.
    if (pid == 0) {
        FileLock c;
        ::_exit(c.TryLock(path) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    a.Unlock();
    EXPECT_TRUE(b.TryLock(path));
    EXPECT_FALSE(FileLock().Lock(dir.Path() + "/missing/x.lock"));
}

TEST(FileLock, PrivateFileIsCreatedOnceForTheOwner) {
    qxtest::TempDir dir;
    const std::string path = dir.Path() + "/f.ini";
    const mode_t old = ::umask(0);
    ASSERT_TRUE(CreatePrivateFile(path));
    ::umask(old);
    EXPECT_EQ(ModeOf(path), 0600u);
    std::ofstream(path) << "kept";
    ::chmod(path.c_str(), 0644);
    EXPECT_TRUE(CreatePrivateFile(path));  // an existing file is left as it is
    EXPECT_EQ(ModeOf(path), 0644u);
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(CreatePrivateFile(dir.Path()));            // a folder is no file
    EXPECT_FALSE(CreatePrivateFile(dir.Path() + "/a/b"));  // no folder
}

TEST(LocalDateTime, NowIsACalendarTime) {
    const LocalDateTime t = LocalDateTimeNow();
    EXPECT_GE(t.year, 2020);
    EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    EXPECT_TRUE(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
                t.second >= 0 && t.second <= 59);
}
