/*
 * Keeps a separate log folder for a run of the program, clears out folders of earlier runs, and
 * writes trace and error lines in GBK. InitLogFolderAt does the setup: it prunes, creates the new
 * folder, publishes it in LogFolder and, if LogOn is already set, opens the trace file. Trace
 * lines go through one stream that stays open, while LogError opens its own file for each line and
 * needs only LogFolder. InstallErrorSink routes trapped errors to LogError.
 */
#include "client/Mod_GameLog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"

namespace Mod_Game {

// Must be set before InitLogFolderAt, which opens the trace file only when it is true; clearing it
// later silences the trace.
bool LogOn = false;
// Empty until InitLogFolderAt has run; LogError drops its lines until then.
std::string LogFolder;

namespace {

namespace fs = std::filesystem;

std::unique_ptr<std::ofstream> g_traceLog;

std::string TwoDigits(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// The empty test is needed because all_of is true for an empty string, which std::stoi would then
// reject with an exception.
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void WriteTraceLine(const std::u16string& text) {
    if (!LogOn || !g_traceLog || !*g_traceLog) return;
    *g_traceLog << platform::text::ToGbk(text) << "\r\n";
    // Flushed line by line, so the last lines before a crash are not left in the stream's buffer.
    g_traceLog->flush();
}

}  // namespace

// The zero padding gives the fixed widths that ParseRunFolderName demands: month 3 and day 5
// become 03_05.
std::string RunFolderName(const platform::sys::LocalDateTime& t, int pid) {
    char b[64];
    std::snprintf(b, sizeof b, "%04d_%02d_%02d_%02d_%02d_%02d_%d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, pid);
    return b;
}

// Accepts only names shaped like those of RunFolderName and leaves the outputs untouched
// otherwise; each output pointer may be null. The key joins year to minute into 12 digits, so runs
// started in the same minute have equal keys.
bool ParseRunFolderName(const std::string& name, int64_t* key, int* year, int* month, int* day) {
    if (name.find('_') != 4) return false;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t p = name.find('_', start);
        parts.push_back(name.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    if (parts.size() != 7) return false;
    // Digits only and a limited length, so the conversions below can neither fail to parse nor
    // overflow.
    for (const auto& p : parts)
        if (!AllDigits(p) || p.size() > 12) return false;
    static constexpr size_t kWidths[] = {4, 2, 2, 2, 2};
    for (int i = 0; i < 5; ++i)
        if (parts[i].size() != kWidths[i]) return false;
    if (std::stoi(parts[0]) > 2100) return false;
    if (key) *key = std::stoll(parts[0] + parts[1] + parts[2] + parts[3] + parts[4]);
    if (year) *year = std::stoi(parts[0]);
    if (month) *month = std::stoi(parts[1]);
    if (day) *day = std::stoi(parts[2]);
    return true;
}

// Clears files and links, and folders one level down. A folder nested deeper stays and so keeps
// its parents, because fs::remove does not delete a folder that still has content. Errors land in
// ec and are passed over.
void DeleteFolder(const std::string& name, const std::string& parent) {
    std::error_code ec;
    const fs::path folder = fs::path(parent) / name;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        // A link standing where the folder should be goes itself; what it points at stays.
        if (fs::is_symlink(fs::symlink_status(folder, ec))) fs::remove(folder, ec);
        return;
    }
    // The names are collected first, so nothing is deleted while the iterator is still walking the
    // folder.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    for (const auto& e : entries) {
        auto st = fs::symlink_status(e, ec);
        if (fs::is_directory(st)) {
            std::vector<fs::path> inner;
            for (fs::directory_iterator it(e, ec), end; !ec && it != end; it.increment(ec)) inner.push_back(it->path());
            for (const auto& f : inner)
                if (!fs::is_directory(fs::symlink_status(f, ec))) fs::remove(f, ec);
            fs::remove(e, ec);  // stays when it still holds a folder
        } else {
            fs::remove(e, ec);  // a file or a link (never followed)
        }
    }
    fs::remove(folder, ec);
}

void PruneRunFolders(const std::string& hallLogFolder, const platform::sys::LocalDateTime& now) {
    struct Run {
        std::string name;
        int64_t key;
        int year, month, day;
    };
    std::vector<Run> runs;
    std::error_code ec;
    for (fs::directory_iterator it(hallLogFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!fs::is_directory(it->symlink_status(ec))) continue;
        Run r{it->path().filename().string(), 0, 0, 0, 0};
        if (ParseRunFolderName(r.name, &r.key, &r.year, &r.month, &r.day)) runs.push_back(r);
    }
    // Newest first: every later entry with a greater key changes places with the current one.
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        for (size_t j = i + 1; j < runs.size(); ++j)
            if (runs[j].key > runs[i].key) std::swap(runs[i], runs[j]);
    size_t keep = runs.size();
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        // Days are compared only when neither year nor month is behind: on day 10 a run of day 9
        // stays and one of day 8 is old. A run from a lower month number is old even if it is one
        // day back.
        bool old = now.year > r.year ? true : now.month > r.month ? true : now.day - r.day >= 2;
        if (old) {
            keep = i;
            break;
        }
    }
    // At most the four newest runs stay; of six runs from today the last two go.
    if (keep > 4) keep = 4;
    for (size_t i = keep; i < runs.size(); ++i) DeleteFolder(runs[i].name, hallLogFolder);
}

void InitLogFolderAt(const std::string& programFolder, const platform::sys::LocalDateTime& now, int pid) {
    const fs::path hall = fs::path(programFolder) / "log" / "Hall";
    // Pruned before the new folder exists, so this run does not count toward the limit.
    PruneRunFolders(hall.string(), now);
    std::error_code ec;
    fs::create_directories(hall, ec);
    const fs::path run = hall / RunFolderName(now, pid);
    fs::create_directory(run, ec);
    LogFolder = run.string();
    if (LogOn) {
        g_traceLog = std::make_unique<std::ofstream>(run / "Room.log", std::ios::binary | std::ios::trunc);
        WriteTraceLine(u"Start !!!" + platform::text::FromUtf8(DateTimeText(now)));
    }
    fs::remove(run / "log.ostrallog", ec);
    fs::remove(fs::path(programFolder) / "qrNet.ostrallog", ec);
}

void InitLogFolder(const std::string& programFolder) {
    InitLogFolderAt(programFolder, platform::sys::LocalDateTimeNow(), platform::sys::CurrentProcessId());
}

void CloseTraceLog() { g_traceLog.reset(); }

void LogDebug(const std::u16string& text, bool flag) {
    (void)flag;
    WriteTraceLine(text);
}

void LogTrace(const std::u16string& procedure, const std::u16string& extra) {
    WriteTraceLine(u"\u8fdb\u5165  " + procedure + u"  \u9644\u52a0  " + extra);  // 进入 .. 附加
}

std::string DateTimeText(const platform::sys::LocalDateTime& t) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%s-%s %s:%s:%s", t.year, TwoDigits(t.month).c_str(), TwoDigits(t.day).c_str(),
                  TwoDigits(t.hour).c_str(), TwoDigits(t.minute).c_str(), TwoDigits(t.second).c_str());
    return b;
}

std::u16string NowText() { return platform::text::FromUtf8(DateTimeText(platform::sys::LocalDateTimeNow())); }

std::string ErrorLine(const platform::sys::LocalDateTime& t, int number, const std::string& description, int line,
                      const std::string& procedure, const std::string& module) {
    return "ErrMsg:" + DateTimeText(t) + "," + std::to_string(number) + "," + description + "At Line" +
           std::to_string(line) + "," + procedure + "," + module;
}

// Does not look at LogOn, so errors are recorded with tracing off. The line is converted from
// UTF-8, so the texts passed in must be UTF-8.
void LogError(int number, const std::string& description, int line, const std::string& procedure,
              const std::string& module) {
    if (LogFolder.empty()) return;
    std::ofstream out(fs::path(LogFolder) / "log.ostrallog", std::ios::binary | std::ios::app);
    if (!out) return;  // an error log that cannot be written never stops the client
    out << platform::text::Utf8ToGbk(
               ErrorLine(platform::sys::LocalDateTimeNow(), number, description, line, procedure, module))
        << "\r\n";
}

void InstallErrorSink() {
    platform::sys::SetTrapSink([](const std::string& procedure, const std::string& module, int number,
                                  const std::string& description) {
        // The sink receives no line number, so 0 is written in its place.
        LogError(number, description, 0, procedure, module);
    });
}

}  // namespace Mod_Game
