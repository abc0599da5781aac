/*
 * Takes SIGTERM and SIGINT synchronously through sigwait; block them before starting other
 * threads, which inherit the mask, or the default action can still end the process.
 */
#include "platform/system/EndSignal.h"

#include <csignal>
#include <pthread.h>

namespace platform::sys {

namespace {

sigset_t EndSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

void BlockEndSignals() {
    const sigset_t set = EndSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int WaitEndSignal() {
    const sigset_t set = EndSignals();
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    return sig;
}

}  // namespace platform::sys
