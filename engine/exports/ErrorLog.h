// The engine's error log "QL_Err.log": lines appended (never truncated), the file opened and
// closed for every line. The short line carries a code; the long line of a caught fault adds
// the fault's address and flags and the module line.
#pragma once

#include <cstdint>
#include <string>

namespace quillon::ErrorLog {

inline constexpr const char* kErrorLogName = "QL_Err.log";
inline constexpr const char* kEndLogName = "Quillon.log";
// Code and flags a C++ exception carries in the log (the system's code for a language
// exception, not continuable); a memory fault is logged as an access violation.
inline constexpr uint32_t kLanguageExceptionCode = 0xE06D7363u;
inline constexpr uint32_t kNonContinuable = 1u;
inline constexpr uint32_t kAccessViolationCode = 0xC0000005u;

// "%2d:%2d:%2d[%d]Err:threadid=%d code=%x desc=%s\n" (without desc when it is null); nothing
// for an empty path.
void Write(const std::string& path, uint32_t code, const char* description);
// The long line into "QL_Err.log" of the working folder:
// "%2d:%2d:%2d[%d]Err:threadid=%d addr=%p code=%x flag=%x %s desc=%s\n".
void WriteFault(const void* address, uint32_t code, uint32_t flags, const char* description);

// The line describing the library: "BaseInfo: base=%p size=%d entry=%p time=(%s)"; empty when
// the module could not be read.
void BuildModuleLine(const void* addressInLibrary, const char* buildDate, const char* buildTime);
const std::string& ModuleLine();

// The build stamp "Mmm dd yyyy" + "hh:mm:ss" in the C library's date-and-time text form
// without the line end ("Wed Sep  5 15:05:16 2012").
std::string BuildStampText(const char* buildDate, const char* buildTime);

// Blank-padded time of day, engine milliseconds and thread id: the head every line shares.
std::string LineHead(int hour, int minute, int second, int32_t engineMs, int threadId);

}  // namespace quillon::ErrorLog
