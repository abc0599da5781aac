/*
 * Formats the lines of the error log and appends them to a file. Write and WriteFault start from
 * the same head, add their fields as text and pass the finished line to Append. The module text in
 * the long line comes from a string that BuildModuleLine fills, so that call has to come before
 * the first fault for the text to be present. A file that cannot be opened costs the line and
 * nothing more.
 */
#include "engine/exports/ErrorLog.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/exports/EngineCore.h"
#include "engine/exports/EngineCoreAccess.h"
#include "engine/exports/WorkDir.h"
#include "platform/system/SystemInfo.h"

namespace quillon::ErrorLog {

namespace {

// Function-local, so that the library's load-time entry may fill it first.
std::string& TheModuleLine() {
    static std::string line;
    return line;
}

int32_t EngineMsForLog() {
    // Without an engine the time field reads 0, so lines can also be written before a start and
    // after the stop.
    EngineCore* engine = CurrentEngine();
    return engine ? engine->GetTimeMs() : 0;
}

std::string Head() {
    platform::sys::LocalTimeOfDay now = platform::sys::LocalTimeNow();
    return LineHead(now.hour, now.minute, now.second, EngineMsForLog(), platform::sys::CurrentThreadId());
}

void Append(const std::string& path, const std::string& line) {
    // WriteFault does not test its path and relies on this check.
    if (path.empty()) return;
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return;  // the line is lost; nothing else happens
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

std::string Hex(uint32_t v) {
    // Eight hex digits and the terminator are the longest result for 32 bits.
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

std::string Pointer(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
    return text;
}

}  // namespace

// For 9, 5, 7, 1234 and 42 the result is " 9: 5: 7[1234]Err:threadid=42".
std::string LineHead(int hour, int minute, int second, int32_t engineMs, int threadId) {
    char text[96];
    std::snprintf(text, sizeof text, "%2d:%2d:%2d[%d]Err:threadid=%d", hour, minute, second, engineMs, threadId);
    return text;
}

void Write(const std::string& path, uint32_t code, const char* description) {
    if (path.empty()) return;
    std::string line = Head() + " code=" + Hex(code);
    if (description) line += std::string(" desc=") + description;
    Append(path, line + "\n");
}

void WriteFault(const void* address, uint32_t code, uint32_t flags, const char* description) {
    // The module line goes in even when it is empty, which leaves just the blank before it.
    std::string line =
        Head() + " addr=" + Pointer(address) + " code=" + Hex(code) + " flag=" + Hex(flags) + " " + TheModuleLine();
    if (description) line += std::string(" desc=") + description;
    Append(WorkDir::MakePath(kErrorLogName), line + "\n");
}

std::string BuildStampText(const char* buildDate, const char* buildTime) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // A date in the form "Mmm dd yyyy" has 11 characters; a shorter one gives an empty stamp.
    if (!buildDate || !buildTime || std::strlen(buildDate) < 11) return {};
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(buildDate, kMonths[i], 3) == 0) month = i + 1;
    }
    int day = 0, year = 0;
    // The %d skips blanks, so the padded day in "Sep  5 2012" reads as 5. A month that matched no
    // name is still 0 and ends here too.
    if (month == 0 || std::sscanf(buildDate + 3, "%d %d", &day, &year) != 2) return {};
    using namespace std::chrono;
    const sys_days date{
        year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)}, std::chrono::day{unsigned(day)}}};
    // c_encoding counts from Sunday as 0, the order of kDays: 5 September 2012 gives 3, "Wed".
    const unsigned weekday = std::chrono::weekday{date}.c_encoding();
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %2d %s %d", kDays[weekday], kMonths[month - 1], day, buildTime, year);
    return text;
}

void BuildModuleLine(const void* addressInLibrary, const char* buildDate, const char* buildTime) {
    platform::sys::ModuleInfo info;
    if (!platform::sys::ModuleOfAddress(addressInLibrary, info)) {
        TheModuleLine().clear();
        return;
    }
    // OnLibraryLoad fills this before it installs the fault hook, because OnMemoryFault reads the
    // string inside a signal handler and must not meet it half written.
    TheModuleLine() = "BaseInfo: base=" + Pointer(reinterpret_cast<const void*>(info.base)) +
                      " size=" + std::to_string(static_cast<int32_t>(info.size)) +
                      " entry=" + Pointer(reinterpret_cast<const void*>(info.entry)) + " time=(" +
                      BuildStampText(buildDate, buildTime) + ")";
}

const std::string& ModuleLine() { return TheModuleLine(); }

}  // namespace quillon::ErrorLog
