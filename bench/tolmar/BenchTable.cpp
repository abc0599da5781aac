/*
 * Sets up, feeds and ends a card table on a headless window. The game's modules keep their state
 * in globals, so StartGoldTable resets these before it starts the engine and the game.
 * SeatAndStartRound then fills the table by passing messages through TableMessage, straight into
 * the main form's receive handler. EndTable releases everything.
 */
#include "bench/tolmar/BenchTable.h"

#include <string>

#include "cardgame/Mod_CreateForm.h"
#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "client/mod_QuillonEx.h"
#include "platform/text/StringOps.h"
#include "platform/window/Backend.h"

namespace qxbench {

bool StartGoldTable() {
    const std::string game = std::string(QX_INSTALL_DIR) + "/games/tolmar";
    platform::window::SelectBackend(platform::window::BackendKind::Headless);
    Mod_Game::ResetSessionState();
    Mod_EngineOper::bExitLoop = false;
    Mod_Game::IsUnloading = false;
    Mod_Game::IsExiting = false;
    mod_QuillonEx::ResetExports();
    // A benchmark runs this more than once: no window number of an earlier table is kept.
    Mod_CreateForm::FormNames = {};
    Mod_Game::SetProgramFolder(game);
    Mod_Game::SetFolders();
    Mod_Game::LogPath = game;
    Mod_Game::CmdLine.clear();
    TableRecords::MyTableInfo.Roomid = 101;
    TableRecords::MyTableInfo.RoomType = 1;
    TableRecords::DealtSeatCount = 0;
    // Without an engine device the start ends here with false, before InitD3D and InitGame run.
    if (!Mod_EngineOper::EngineInit() || !mod_QuillonEx::EngineDevice()) return false;
    Mod_EngineOper::InitD3D();
    return Mod_Game::InitGame();
}

// The engine ends last, after the game's objects and the form.
void EndTable() {
    Mod_Game::ReleaseObjects();
    frmMain::Unload();
    mod_QuillonEx::EndEngine();
}

void TableMessage(int16_t big, int16_t small, const std::vector<std::u16string>& fields) {
    frmMain::MsgRecv_ReceiveMessage(big, small, 1, fields);
}

void SeatAndStartRound() {
    TableMessage(1, 11, {u"15"});
    const char16_t* names[] = {u"player1", u"east", u"west"};
    // Seat 1, for example, sends 43, 1, east, 7, 200, 0, 1500 and 1.
    for (int seat = 0; seat < 3; ++seat)
        TableMessage(1, 6, {platform::text::CStr(int64_t{42 + seat}), platform::text::CStr(int64_t{seat}), names[seat],
                            u"7", platform::text::CStr(int64_t{100 * (seat + 1)}), u"0", u"1500", u"1"});
    TableMessage(1, 4, {u"5", u"2"});
    TableMessage(1, 7, {u"0"});
}

}  // namespace qxbench
