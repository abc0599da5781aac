#include "launcher/cls_CheckProc.h"

#include "launcher/Mod_Function.h"
#include "platform/system/Process.h"

namespace {

std::string LowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

}  // namespace

bool cls_CheckProc::ExistprocEx(std::u16string_view exeName, std::u16string_view fullPath) {
    const std::string wanted = platform::sys::ProgramName(Mod_Function::PathText(exeName));
    if (wanted.empty()) return false;
    // Every process of that name is looked at: another program of the same name (a second
    // installation, an unrelated tool) must not hide the one running from this path.
    for (const auto& p : platform::sys::ListProcesses()) {
        if (platform::sys::ProgramName(p.name) == wanted && ProcessHasModule(p.pid, fullPath)) return true;
    }
    return false;
}

bool cls_CheckProc::ProcessHasModule(int pid, std::u16string_view fullPath) {
    const std::string path = LowerAscii(Mod_Function::PathText(fullPath));
    for (const auto& module : platform::sys::ProcessModules(pid)) {
        if (LowerAscii(module) == path) return true;
    }
    return false;
}
