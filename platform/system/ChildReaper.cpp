#include "platform/system/ChildReaper.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::sys::children {
namespace {

constexpr size_t kCollectedKept = 256;

struct Registry {
    std::mutex mutex;
    std::map<int, int> children;  // uncollected child -> its process descriptor (-1: none)
    std::deque<int> collected;    // collected children, newest last
    int wake = -1;                // tells the watcher that the set of children changed
    bool watching = false;
};

// Never destroyed: the watcher thread may still use it while the process exits.
Registry& Children() {
    static Registry* registry = new Registry;
    return *registry;
}

void Wake(Registry& r) {
    if (r.wake < 0) return;
    const uint64_t one = 1;
    while (::write(r.wake, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Forgets the child `it` points at as collected (the lock held).
void Forget(Registry& r, std::map<int, int>::iterator it) {
    if (it->second >= 0) ::close(it->second);
    r.collected.push_back(it->first);
    if (r.collected.size() > kCollectedKept) r.collected.pop_front();
    r.children.erase(it);
}

// Takes the status of the child `pid` if it has ended (the lock held). Also forgets a child that
// something else collected against our wish (a wait for any child elsewhere in the process).
void CollectIfEnded(Registry& r, int pid) {
    const auto it = r.children.find(pid);
    if (it == r.children.end()) return;
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno == ECHILD)) Forget(r, it);
}

void Watch() {
    Registry& r = Children();
    std::vector<pollfd> fds;
    std::vector<int> pids;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            fds.assign(1, pollfd{r.wake, POLLIN, 0});
            pids.assign(1, 0);
            for (const auto& [pid, fd] : r.children) {
                if (fd < 0) continue;
                fds.push_back(pollfd{fd, POLLIN, 0});
                pids.push_back(pid);
            }
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR: look again
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            (void)!::read(r.wake, &count, sizeof count);
        }
        std::lock_guard<std::mutex> lock(r.mutex);
        // A descriptor closed meanwhile (its child collected elsewhere) is skipped by id.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents != 0) CollectIfEnded(r, pids[i]);
        }
    }
}

// Starts the watcher once (the lock held). It takes no signals: they go to the program's threads.
void StartWatcher(Registry& r) {
    if (r.watching) return;
    r.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (r.wake < 0) return;
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        std::thread(Watch).detach();
        r.watching = true;
    } catch (const std::system_error&) {
        // No thread: the children are collected whenever the process list is looked at.
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

int StartRegistered(const std::function<int()>& spawn) {
    Registry& r = Children();
    std::lock_guard<std::mutex> lock(r.mutex);
    const int pid = spawn();
    if (pid <= 0) return pid;
    StartWatcher(r);
    r.children[pid] = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    Wake(r);
    return pid;
}

bool IsUncollected(int pid) {
    Registry& r = Children();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.children.count(pid) != 0;
}

bool WasCollected(int pid) {
    Registry& r = Children();
    std::lock_guard<std::mutex> lock(r.mutex);
    return std::find(r.collected.begin(), r.collected.end(), pid) != r.collected.end();
}

void Collect(int pid) {
    Registry& r = Children();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.children.find(pid);
    if (it == r.children.end()) return;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Forget(r, it);
    Wake(r);
}

void CollectEnded() {
    Registry& r = Children();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<int> pids;
    for (const auto& entry : r.children) pids.push_back(entry.first);
    for (int pid : pids) CollectIfEnded(r, pid);
}

}  // namespace platform::sys::children
