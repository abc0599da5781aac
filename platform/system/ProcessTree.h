// A program run together with the processes it leaves behind: this process becomes the one that
// each process of the program's tree is handed to when its own parent ends (instead of the
// system's first process), so that it sees every one of them end, and how. A launcher that
// starts its successor and ends, and the successor that starts the next program, stay in view.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::sys {

struct ProcessEnd {
    int pid = 0;
    std::string name;   // the kernel's short name of its program (at most 15 characters)
    int exitCode = -1;  // its exit status; -1 when a signal ended it
    int signal = 0;     // the signal that ended it; 0 when it exited
};

// Starts `program` with `args` (argument 1 on) in `workingDir` ("" keeps the current folder)
// and waits until it and every process handed to this one have ended, calling `ended` for each
// as it ends, in the order they end. A process that a living parent of the tree collects itself
// is not seen. False when the program could not be started (errno tells why).
bool RunProcessTree(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir,
                    const std::function<void(const ProcessEnd&)>& ended);

}  // namespace platform::sys
