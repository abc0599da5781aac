// The game client's session log folder, under log/qmr of its program folder.
#include <filesystem>

#include "cardgame/Mod_Game.h"
#include "platform/system/LocalDateTime.h"
#include "platform/system/Process.h"

namespace Mod_Game {

void InitLogFolder() {
    namespace fs = std::filesystem;
    const auto now = platform::sys::LocalDateTimeNow();
    const fs::path qmr = fs::path(ProgramFolder()) / "log" / "qmr";
    PruneRunFolders(qmr.string(), now);
    std::error_code ec;
    // The ec overloads report a failure through ec instead of throwing, so a folder that cannot be
    // written does not stop the start.
    fs::create_directories(qmr, ec);
    const fs::path run = qmr / RunFolderName(now, platform::sys::CurrentProcessId());
    // create_directory makes a single level, which is why qmr is created with its parents first.
    fs::create_directory(run, ec);
    LogPath = run.string();
    fs::remove(run / "log.ostrallog", ec);
    fs::remove(fs::path(ProgramFolder()) / "qrNet.ostrallog", ec);
}

}  // namespace Mod_Game
