/*
 * Supports Guarded with the name of the running export, the two log lines for a caught exception,
 * and a fault that QX_ForceGuardFault arms. Guarded sets the name first and calls
 * ThrowIfFaultForced inside its try block, so a forced fault takes the same path as a real
 * exception.
 */
#include "engine/exports/ExportGuard.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/exports/ErrorLog.h"
#include "engine/exports/QuillonExports.h"
#include "engine/exports/WorkDir.h"

namespace quillon::exports {

namespace {

std::mutex g_forcedMutex;
std::string g_forcedFault;
std::atomic<bool> g_anyForced{false};

// Read by the fault handler; written only by the exports' one thread.
std::atomic<const char*> g_activeExport{nullptr};

}  // namespace

const char* ActiveExportName() noexcept { return g_activeExport.load(); }

// Keeps the name it replaces, so a nested guarded export gives the outer name back when it ends.
ActiveExport::ActiveExport(const char* exportName) : previous_(g_activeExport.exchange(exportName)) {}
ActiveExport::~ActiveExport() { g_activeExport.store(previous_); }

void ReportCaughtException(const char* exportName) {
    const std::string description = std::string("Quillon::") + exportName;
    ErrorLog::WriteFault(nullptr, ErrorLog::kLanguageExceptionCode, ErrorLog::kNonContinuable, description.c_str());
    ErrorLog::Write(WorkDir::MakePath(ErrorLog::kErrorLogName), ErrorLog::kLanguageExceptionCode, description.c_str());
}

void ThrowIfFaultForced(const char* exportName) {
    // Spares guarded calls the mutex while no fault is armed.
    if (!g_anyForced.load()) return;
    std::lock_guard<std::mutex> lock(g_forcedMutex);
    if (g_forcedFault != exportName) return;
    // Disarmed before the throw, so one request faults one call.
    g_forcedFault.clear();
    g_anyForced = false;
    throw std::runtime_error(std::string("forced fault in ") + exportName);
}

}  // namespace quillon::exports

extern "C" QL_EXPORT void QX_ForceGuardFault(const char* exportName) {
    std::lock_guard<std::mutex> lock(quillon::exports::g_forcedMutex);
    quillon::exports::g_forcedFault = exportName ? exportName : "";
    quillon::exports::g_anyForced = exportName != nullptr;
}
