/*
 * Checks that a NamedMutex has one holder at a time, within a process and across processes, and
 * that it becomes free on release or when its holder ends. Forked children try to create the same
 * name and report the result through their exit code or a pipe. The lock file lies in the runtime
 * folder, which the fixture points at a temporary one.
 */
#include "platform/system/NamedMutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/system/Process.h"

using namespace platform::sys;

namespace {

class NamedMutexTest : public ::testing::Test {
protected:
    // Declared before `env`, which reads its path: members are built in this order and destroyed
    // in reverse.
    qxtest::TempDir runtime;
    qxtest::ScopedEnv env{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
    std::string name = "Global\\QuarnGame_app_" + std::to_string(CurrentProcessId());
};

// Runs `body` in a forked child and returns its exit code.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    // Ending the child here keeps it from returning into the test and running the parent's
    // remaining steps.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Only the low eight bits of an exit code reach the parent, so the values of Result have to fit in
// them.
int Code(NamedMutex::Result r) { return static_cast<int>(r); }

TEST_F(NamedMutexTest, OneHolderAcrossProcesses) {
    NamedMutex mine;
    ASSERT_EQ(mine.Create(name), NamedMutex::Result::Created);
    EXPECT_TRUE(mine.Owned());
    // The backslash of "Global\" cannot stay in a Linux file name as a separator, so it becomes an
    // underscore.
    EXPECT_EQ(NamedMutex::LockPath(name), runtime.Path() + "/Global_QuarnGame_app_" +
                                              std::to_string(CurrentProcessId()) + ".lock");

    // Each call forks anew and uses a fresh mutex, so the same probe serves before and after the
    // release.
    auto tryInChild = [this] { return InChild([this] {
        NamedMutex other;
        return Code(other.Create(name));
    }); };
    EXPECT_EQ(tryInChild(), Code(NamedMutex::Result::AlreadyExists));

    // Another target's mutex is independent.
    EXPECT_EQ(InChild([this] {
        NamedMutex other;
        return Code(other.Create(name + "1"));
    }), Code(NamedMutex::Result::Created));

    mine.Release();
    EXPECT_FALSE(mine.Owned());
    EXPECT_EQ(tryInChild(), Code(NamedMutex::Result::Created));
}

TEST_F(NamedMutexTest, AHolderThatEndsFreesIt) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        NamedMutex held;
        const char c = held.Create(name) == NamedMutex::Result::Created ? 'y' : 'n';
        (void)!::write(fromChild[1], &c, 1);
        char wait;
        (void)!::read(toChild[0], &wait, 1);
        ::_exit(0);  // ends without releasing
    }
    char c = 0;
    // Blocks until the child has made its attempt, so `second` below is tried while the child
    // surely holds the name.
    ASSERT_EQ(::read(fromChild[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    {
        NamedMutex second;
        EXPECT_EQ(second.Create(name), NamedMutex::Result::AlreadyExists);
        EXPECT_FALSE(second.Owned());
    }
    (void)!::write(toChild[1], "x", 1);
    ::waitpid(pid, nullptr, 0);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);

    // The child has been waited for, so it is gone and the name is free although its Release never
    // ran.
    NamedMutex after;
    EXPECT_EQ(after.Create(name), NamedMutex::Result::Created);
}

TEST_F(NamedMutexTest, SameProcessSecondCreateAndFailures) {
    NamedMutex a;
    NamedMutex b;
    EXPECT_EQ(a.Create(name), NamedMutex::Result::Created);
    EXPECT_EQ(b.Create(name), NamedMutex::Result::AlreadyExists);
    a.Release();
    // A refused Create leaves the object usable, so the same `b` succeeds once `a` has let go.
    EXPECT_EQ(b.Create(name), NamedMutex::Result::Created);

    qxtest::ScopedEnv gone("XDG_RUNTIME_DIR", nullptr);  // falls back to /tmp/<uid>-runtime
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(NamedMutex::LockPath("x").rfind("/tmp/" + std::to_string(::getuid()) + "-runtime/",
                                              0),
              0u);
}

}  // namespace
