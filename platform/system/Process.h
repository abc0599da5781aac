// Processes of this machine: the list of running programs (from /proc), starting a program
// with an argument vector (never through a shell), the own process id, waiting for and
// terminating a process.
//
// Program names are compared as the program file name without a ".exe" extension and without
// regard to case, so "Tolmar.EXE", "tolmar.exe" and "tolmar" all name the program "tolmar". A
// name with a folder part never matches (it is not a bare file name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sys {

struct ProcessInfo {
    int pid = 0;
    std::string name;     // program file name (from its executable, or the script it runs)
    std::string exePath;  // full path of the executable; empty when not readable
    int uid = -1;         // the user it runs for (its real user id); -1 when not readable
};

// Running processes of every user in process-id order; ended processes (zombies) and kernel
// threads are not listed.
std::vector<ProcessInfo> ListProcesses();

// "Tolmar.exe" -> "tolmar": the name by which programs are compared (lower case, no ".exe").
std::string ProgramName(std::string_view fileName);

// Whether a process of the program `fileName` runs for this user in this session, and how many
// do: another account's copies on the same machine are no copies of ours, nor are those of a
// session with a runtime folder (XDG_RUNTIME_DIR) of its own, the folder that also holds the
// session's named mutexes. "" gives false / 0.
bool IsProgramRunning(std::string_view fileName);
int CountProgramProcesses(std::string_view fileName);

// Reads the process list from `folder`, a folder of /proc's shape, instead of /proc ("" gives
// /proc back). For tests.
void SetProcessFolderForTest(const std::string& folder);

// Files mapped by the process: its executable, the libraries it loaded, and for a script the
// script file. Empty when the process cannot be inspected.
std::vector<std::string> ProcessModules(int pid);

// Whether the process exists and has not ended.
bool IsProcessAlive(int pid);

int CurrentProcessId();

// How a started program's window should first appear. Only hints: a program may ignore them.
enum class ShowHint { Normal, Hidden, Minimised };

// Starts `program` with `args` (argument 1 on; the program path is argument 0). A program
// without "/" is looked up on PATH. `workingDir` empty keeps the current folder. The new
// process inherits no file descriptors beyond standard input, output and error. Its end is
// collected as soon as it comes, so that it never stays behind as a zombie.
// Returns its process id, or -1 when it could not be started (errno tells why).
int StartProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workingDir = {}, ShowHint hint = ShowHint::Normal);

enum class WaitResult { Ended, Timeout, NotFound, Failed };

// Waits at most `timeoutMs` for the process to end (not only a child of this process).
// Ended also for a program this process started that had ended before the call (however
// quickly it ended); NotFound when no such process runs and none of ours ended under that id.
WaitResult WaitForProcessEnd(int pid, uint32_t timeoutMs);

// Ends the process at once (SIGKILL) and waits briefly until it is gone. The exit code of the
// original call cannot be imposed on Linux and is not. False when there is no such process or
// it may not be ended.
bool TerminateProcess(int pid);

}  // namespace platform::sys
