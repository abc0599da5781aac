#include "launcher/frmUpdate.h"

#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "launcher/Mod_Update.h"
#include "platform/system/Process.h"

namespace frmUpdate {

std::u16string LocalVersion;

void Load() {}

void InitDownloadData() {
    if (Mod_Main::IsHallMode(Mod_Main::GameID)) Mod_Main::OwnerHwnd = 0;  // the own window
    Mod_Function::GetServerList();
    Mod_Function::ReadLocalVersion(Mod_Main::GameDir, LocalVersion);
    Mod_Update::MakeServerPaths(Mod_Main::GameID);
}

void Run() {
    using namespace Mod_Main;
    if (!IsHallMode(GameID) || !IsTargetInstalled(GameID, GameDir, GameExe)) {
        Mod_Function::LogDebug(u"frmUpdate: nothing installed to start");
        return;
    }
    Mod_Update::MakeVersionXmlPath(GameID, LocalVersion);
    const std::string program = Mod_Function::AppPath() + Mod_Function::PathText(GameDir) +
                                Mod_Function::PathText(GameExe);
    platform::sys::StartProcess(program, {Mod_Function::PathText(LocalVersion)}, Mod_Function::AppPath());
}

}  // namespace frmUpdate
