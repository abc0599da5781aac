// The guard around the body of a guarded export: any exception thrown in the body leaves two
// lines in "QL_Err.log" (the long line with the module line, then the short line with the
// code), both ending in "Quillon::" + the export's name, and the export returns its zero
// result. What the body changed before the exception stays changed. A memory fault is not an
// exception: it is logged by the fault handler and ends the process.
#pragma once

#include <type_traits>

namespace quillon::exports {

// Logs a caught exception of the export `exportName` (both lines).
void ReportCaughtException(const char* exportName);
// Throws when a test asked for a fault in `exportName` (QX_ForceGuardFault).
void ThrowIfFaultForced(const char* exportName);

// The guarded export running now, or null; safe to read from a signal handler.
const char* ActiveExportName() noexcept;

// Marks the running guarded export for the fault handler's line.
class ActiveExport {
public:
    explicit ActiveExport(const char* exportName);
    ~ActiveExport();
    ActiveExport(const ActiveExport&) = delete;
    ActiveExport& operator=(const ActiveExport&) = delete;

private:
    const char* previous_;
};

template <class Result, class Body>
Result Guarded(const char* exportName, Body&& body) {
    ActiveExport active(exportName);
    try {
        ThrowIfFaultForced(exportName);
        return body();
    } catch (...) {
        ReportCaughtException(exportName);
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace quillon::exports
