/*
 * Gives one registered function a last call when SIGSEGV or SIGBUS arrives, then puts the earlier
 * signal action back. InstallFaultHook stores the hook and the time-zone offset before it
 * registers OnFault, so the handler finds both ready. The helpers for the hook use plain system
 * calls and that saved offset.
 */
#include "platform/system/FaultSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace platform::sys {

namespace {

std::atomic<FaultHook> g_hook{nullptr};
struct sigaction g_previousSegv {};
struct sigaction g_previousBus {};
std::atomic<bool> g_installed{false};
long g_utcOffset = 0;

void OnFault(int sig, siginfo_t* info, void*) {
    // Taking the hook out makes it run once: with SA_NODEFER a fault inside the hook enters
    // OnFault again, finds null and goes on to the earlier action.
    FaultHook hook = g_hook.exchange(nullptr);
    if (hook) hook(sig, info ? info->si_addr : nullptr);
    // Hand the fault back: the previous handler or the default action runs when the faulting
    // instruction repeats on return (or at once for a signal sent by kill/raise).
    ::sigaction(sig, sig == SIGBUS ? &g_previousBus : &g_previousSegv, nullptr);
    if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

}  // namespace

void InstallFaultHook(FaultHook hook) {
    g_hook.store(hook);
    bool expected = false;
    if (!hook || !g_installed.compare_exchange_strong(expected, true)) return;
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (::localtime_r(&now, &parts)) g_utcOffset = parts.tm_gmtoff;
    struct sigaction action {};
    action.sa_sigaction = &OnFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGSEGV, &action, &g_previousSegv);
    ::sigaction(SIGBUS, &action, &g_previousBus);
}

long FaultHookSecondsOfDay() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // A time of 3600 with an offset of -18000 gives -14400, and adding 86400 makes that 72000, or
    // 20:00 of the day before.
    long seconds = (now.tv_sec + g_utcOffset) % 86400;
    return seconds < 0 ? seconds + 86400 : seconds;
}

void SignalSafeAppend(const char* path, const char* bytes, unsigned long length) {
    if (!path || !bytes) return;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n <= 0) break;
        bytes += n;
        length -= static_cast<unsigned long>(n);
    }
    ::close(fd);
}

}  // namespace platform::sys
