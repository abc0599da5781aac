// qx-runtree [--log FILE] PROGRAM [ARG]...: runs PROGRAM and stays the parent of the processes it
// leaves behind (a process whose parent ends is handed to this one), until it and each of them
// have ended. A line for each as it ends goes to FILE (or the standard error): "PID NAME exit N"
// or "PID NAME signal N", NAME the kernel's short name of its program. Ends with 0 then, with 1
// when PROGRAM could not be started.
//
// make run starts `launch` so: a launcher that installed a new launcher starts it and ends, and
// the failure of the new one (its exit code) would otherwise be seen by nobody.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/ProcessTree.h"

int main(int argc, char** argv) {
    int first = 1;
    std::FILE* log = stderr;
    if (argc > 2 && std::strcmp(argv[1], "--log") == 0) {
        log = std::fopen(argv[2], "a");
        if (!log) {
            std::fprintf(stderr, "qx-runtree: cannot write %s\n", argv[2]);
            return 1;
        }
        first = 3;
    }
    if (first >= argc || argv[first][0] == '-') {
        std::fputs("usage: qx-runtree [--log FILE] PROGRAM [ARG]...\n", stderr);
        return 2;
    }
    const std::vector<std::string> args(argv + first + 1, argv + argc);
    const bool ran = platform::sys::RunProcessTree(argv[first], args, "", [log](const platform::sys::ProcessEnd& e) {
        if (e.signal != 0) {
            std::fprintf(log, "%d %s signal %d\n", e.pid, e.name.c_str(), e.signal);
        } else {
            std::fprintf(log, "%d %s exit %d\n", e.pid, e.name.c_str(), e.exitCode);
        }
        std::fflush(log);
    });
    if (!ran) {
        std::fprintf(stderr, "qx-runtree: cannot start %s: %s\n", argv[first], std::strerror(errno));
        return 1;
    }
    return 0;
}
