// A last word before a memory fault ends the process: a hook run from the SIGSEGV/SIGBUS
// handler, after which the previous handler (or the default action) takes the fault again.
// The hook runs in a signal handler: it may only make async-signal-safe calls.
#pragma once

namespace platform::sys {

using FaultHook = void (*)(int signal, const void* faultAddress);

// Installs the handler once; later calls replace the hook. Null removes the hook.
void InstallFaultHook(FaultHook hook);

// The local time of day in seconds (0 to 86399), usable from the hook: the time zone's offset
// is read once at install time, so no time-zone machinery runs in the handler.
long FaultHookSecondsOfDay();

// Appends `length` bytes to the file at `path` (created when missing) with plain system calls;
// usable from the hook.
void SignalSafeAppend(const char* path, const char* bytes, unsigned long length);

}  // namespace platform::sys
