// What the library does when it is loaded: the working folder becomes the folder of the
// library's own file, the module line is built once, and the fault handler is put in place.
#include <cstdint>
#include <cstring>

#include "engine/exports/ErrorLog.h"
#include "engine/exports/ExportGuard.h"
#include "engine/exports/WorkDir.h"
#include "platform/system/FaultSignal.h"
#include "platform/system/SystemInfo.h"

namespace quillon::exports {

namespace {

// Async-signal-safe decimal and hexadecimal writers for the fault line.
char* PutDecimal(char* out, long value, int width) {
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative) digits[n++] = '-';
    for (int pad = n; pad < width; ++pad) *out++ = ' ';
    while (n) *out++ = digits[--n];
    return out;
}

char* PutHex(char* out, uintptr_t value) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value);
    while (n) *out++ = digits[--n];
    return out;
}

char* PutText(char* out, const char* text, const char* end) {
    while (text && *text && out < end) *out++ = *text++;
    return out;
}

// The long line of a memory fault, written with plain system calls from the signal handler.
// The engine-time field shows 0: the engine clock takes a lock and cannot be read here.
void OnMemoryFault(int, const void* address) {
    char line[1024];
    char* out = line;
    char* const end = line + sizeof line - 2;
    const long secondsOfDay = platform::sys::FaultHookSecondsOfDay();
    out = PutDecimal(out, secondsOfDay / 3600, 2);
    *out++ = ':';
    out = PutDecimal(out, secondsOfDay / 60 % 60, 2);
    *out++ = ':';
    out = PutDecimal(out, secondsOfDay % 60, 2);
    out = PutText(out, "[0]Err:threadid=", end);
    out = PutDecimal(out, platform::sys::CurrentThreadId(), 0);
    out = PutText(out, " addr=0x", end);
    out = PutHex(out, reinterpret_cast<uintptr_t>(address));
    out = PutText(out, " code=", end);
    out = PutHex(out, ErrorLog::kAccessViolationCode);
    out = PutText(out, " flag=0 ", end);
    out = PutText(out, ErrorLog::ModuleLine().c_str(), end);
    if (const char* name = ActiveExportName()) {
        out = PutText(out, " desc=Quillon::", end);
        out = PutText(out, name, end);
    }
    *out++ = '\n';
    platform::sys::SignalSafeAppend(WorkDir::ErrorLogPathForSignal(), line, static_cast<unsigned long>(out - line));
}

__attribute__((constructor)) void OnLibraryLoad() {
    static const char kAnchor = 0;
    platform::sys::ModuleInfo module;
    if (platform::sys::ModuleOfAddress(&kAnchor, module)) WorkDir::SetFromLibraryFile(module.path);
    ErrorLog::BuildModuleLine(&kAnchor, __DATE__, __TIME__);
    platform::sys::InstallFaultHook(&OnMemoryFault);
}

}  // namespace
}  // namespace quillon::exports
