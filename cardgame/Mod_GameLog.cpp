// The game client's error log (log.ostrallog in the program folder) and its session log folder.
#include <cstdio>
#include <fstream>

#include "cardgame/Mod_Game.h"
#include "platform/system/FileOps.h"
#include "platform/system/LocalDateTime.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"

namespace Mod_Game {

std::string LogErrorLine(int number, const std::string& description, int line, const std::string& procedure,
                         const std::string& module) {
    const auto now = platform::sys::LocalDateTimeNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return "ErrMsg:" + std::string(stamp) + "," + std::to_string(number) + "," + description + "At Line" +
           std::to_string(line) + "," + procedure + "," + module;
}

void LogError(int number, const std::string& description, int line, const std::string& procedure,
              const std::string& module) {
    // Opened and closed for every line: no file stays open between errors. Written in GBK.
    std::ofstream out(ProgramFolder() + "/log.ostrallog", std::ios::app | std::ios::binary);
    if (!out) return;
    out << platform::text::Utf8ToGbk(LogErrorLine(number, description, line, procedure, module)) << "\r\n";
}

void InitLogFolder() {
    // The session folder only; older session folders are kept (their clean-up belongs to the
    // shared session-log functions).
    const auto now = platform::sys::LocalDateTimeNow();
    char name[64];
    std::snprintf(name, sizeof name, "%04d_%02d_%02d_%02d_%02d_%02d_%d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second, platform::sys::CurrentProcessId());
    const std::string log = ProgramFolder() + "/log";
    platform::sys::CreateFolder(log);
    platform::sys::CreateFolder(log + "/qmr");
    LogPath = log + "/qmr/" + name;
    platform::sys::CreateFolder(LogPath);
    platform::sys::DeleteFile(LogPath + "/log.ostrallog");
    platform::sys::DeleteFile(ProgramFolder() + "/qrNet.ostrallog");
}

void LogTrace(const std::u16string&, const std::u16string&) {
    // LogOn is never set in the game client: trace lines go nowhere.
}

}  // namespace Mod_Game
