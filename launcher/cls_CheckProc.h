// Whether a program of a given file name runs a given program file.
#pragma once

#include <string>
#include <string_view>

class cls_CheckProc {
public:
    // The first running process (in process-id order) whose program name equals `exeName`
    // (".exe" and letter case ignored) decides: true when it runs `fullPath`. A later process
    // of the same name is not looked at.
    bool ExistprocEx(std::u16string_view exeName, std::u16string_view fullPath);

private:
    bool ProcessHasModule(int pid, std::u16string_view fullPath);
};
