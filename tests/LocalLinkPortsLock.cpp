// The local-link ports 9000-9009 and the programs' one-instance checks belong to the machine,
// not to one test run. CTest's resource lock keeps the cases of one run that use them apart; this
// lock file keeps two runs apart (two build folders tested at once). A test program that links
// this file holds the lock from its first case to its end. The descriptor is not inherited, so a
// program a case starts never keeps the lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

class LocalLinkPortsLock : public ::testing::Environment {
public:
    void SetUp() override {
        fd_ = open("/tmp/qx-test-local-link-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            std::perror("local-link ports lock");
            return;
        }
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    void TearDown() override {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

[[maybe_unused]] ::testing::Environment* const g_portsLock =
    ::testing::AddGlobalTestEnvironment(new LocalLinkPortsLock);

}  // namespace
