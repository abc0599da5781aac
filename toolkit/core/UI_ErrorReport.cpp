#include "toolkit/core/UI_ErrorReport.h"

#include "platform/system/ErrorTrap.h"

namespace toolkit {

void ReportIgnored(const char* procedure, const char* module, int number, const std::string& description) {
    try {
        platform::sys::Trap(procedure, module, [&] { throw platform::sys::VbError(number, description); });
    } catch (...) {
        // With the traps off the error would reach the caller; the value is ignored either way.
    }
}

}  // namespace toolkit
