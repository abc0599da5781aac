// The session logs of the clients: every run gets a log folder of its own under
// <program folder>/log/Hall, named by its start time and process id, and the older run
// folders are pruned at start. `LogError` appends one line per trapped run-time error to the
// run's log.ostrallog (always); `LogDebug` and `LogTrace` write Room.log, which exists only
// while the trace switch `LogOn` is on (the shipped client leaves it off).
//
// Nothing secret goes to a log: the writers' callers put `kSecretMask` in place of a password,
// its digest, a login token or the machine code. A log folder that cannot be made or a log
// that cannot be written never stops the client: the line is lost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/LocalDateTime.h"

namespace Mod_Game {

extern bool LogOn;
// The run folder (without a trailing "/"); "" before InitLogFolder.
extern std::string LogFolder;

// What a log line shows in place of a secret.
inline constexpr char16_t kSecretMask[] = u"***";

// "2013_02_22_10_27_26_3412": the run folder's name for a start time and process id.
std::string RunFolderName(const platform::sys::LocalDateTime& t, int pid);
// Whether `name` is a run folder's name; `key` gets year, month, day, hour and minute as one
// 12-digit number.
bool ParseRunFolderName(const std::string& name, int64_t* key, int* year, int* month, int* day);

// Deletes the run folders under `hallLogFolder` that are older than yesterday, then all but
// the four newest. Other folders are neither counted nor touched.
void PruneRunFolders(const std::string& hallLogFolder, const platform::sys::LocalDateTime& now);

// Prunes, creates <programFolder>/log/Hall/<run name> and makes it `LogFolder`, opens Room.log
// when `LogOn` is on, and deletes the run's old log.ostrallog and the program folder's
// qrNet.ostrallog.
void InitLogFolder(const std::string& programFolder);
// The same with a given start time and process id (tests).
void InitLogFolderAt(const std::string& programFolder, const platform::sys::LocalDateTime& now, int pid);
// Closes Room.log (the program's end).
void CloseTraceLog();

// One line to Room.log while `LogOn` is on; the flag has no effect.
void LogDebug(const std::u16string& text, bool flag = true);
// "进入  <procedure>  附加  <extra>" to Room.log while `LogOn` is on.
void LogTrace(const std::u16string& procedure, const std::u16string& extra);
// Appends the error line to <LogFolder>/log.ostrallog.
void LogError(int number, const std::string& description, int line, const std::string& procedure,
              const std::string& module);
// "ErrMsg:<YYYY-MM-DD HH:MM:SS>,<number>,<description>At Line<line>,<procedure>,<module>".
std::string ErrorLine(const platform::sys::LocalDateTime& t, int number, const std::string& description, int line,
                      const std::string& procedure, const std::string& module);
// Makes LogError the sink of the program's error traps.
void InstallErrorSink();

// The date and time as log lines show them: "YYYY-MM-DD HH:MM:SS".
std::string DateTimeText(const platform::sys::LocalDateTime& t);
std::u16string NowText();

// Deletes <parent>/<name> with its files and its direct sub-folders' files; a deeper folder
// keeps its sub-folder (and so the folder) in place. Every failure is skipped. A symbolic link
// is removed itself, never followed.
void DeleteFolder(const std::string& name, const std::string& parent);

}  // namespace Mod_Game
