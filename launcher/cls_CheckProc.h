// Whether a program of a given file name runs a given program file.
#pragma once

#include <string>
#include <string_view>

class cls_CheckProc {
public:
    // True when a running process whose program name equals `exeName` (".exe" and letter case
    // ignored) runs `fullPath`; every process of that name is looked at.
    bool ExistprocEx(std::u16string_view exeName, std::u16string_view fullPath);

private:
    bool ProcessHasModule(int pid, std::u16string_view fullPath);
};
