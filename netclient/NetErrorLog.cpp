/*
 * Appends lines to a log file that is opened and closed on each call, with one mutex guarding both
 * the folder setting and the writes.
 */
#include "netclient/NetErrorLog.h"

#include "platform/system/Folders.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>

namespace NW_ErrorLog {
namespace {
std::mutex g_mutex;
std::string g_folder;

}  // namespace

void SetFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = folder;
}

std::string Path() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return (g_folder.empty() ? platform::sys::ProgramFolder() : g_folder) + "/qrNet.ostrallog";
}

void Append(std::string_view line) {
    // Taken before the lock: Path() locks the same non-recursive mutex, so calling it with the
    // lock held would deadlock.
    std::string path = Path();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.write("\r\n", 2);
}

std::string Timestamp() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    // The formatted time takes 19 characters and a terminator.
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace NW_ErrorLog
