/*
 * Sets up and clears away a whole client session for the tests that derive from the rig.
 * StartSession resets the client and registers the message layouts, then opens the log folder and
 * the two local sockets. ConnectToPeer adds the game connection for the cases that need one, and
 * Got sifts what a peer received. All of this is global client state, so each StartSession needs
 * its EndSession before the next case.
 */
#include "tests/cardgame/client/SessionRig.h"

#include "cardgame/Mod_Function.h"
#include "cardgame/frmMain.h"
#include "cardgame/frmMainMsgRecv.h"
#include "cardgame/rules/TableRecords.h"
#include "netclient/NW_CmdTables.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Folders.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "tests/cardgame/client/ClientTestSupport.h"

namespace qxclient {

namespace fs = std::filesystem;

void SessionRig::StartSession(const std::string& folderTag) {
    ResetClient();
    NW_CmdTables::Clear();
    Mod_Game::initMSG();
    frmMain::BindNetwork();
    // The process id keeps test programs that run side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / (folderTag + std::to_string(platform::sys::CurrentProcessId()));
    fs::create_directories(dir_);
    Mod_Game::LogFolder = dir_.string();
    Mod_Game::InstallErrorSink();
    platform::sys::SetTrapsOn(true);
    ASSERT_EQ(platform_.Bind(0), platform::net::sckNoError);
    // Port 0 lets the system choose, so the number can only be read after the bind.
    Mod_Game::HallUdpPort = platform_.LocalPort();
    Mod_Game::HallExeName = platform::text::FromUtf8(fs::path(platform::sys::ProgramFile()).filename().string()) + u".exe";
    Mod_Game::LocalPort = Mod_Function::BindLocalPort();
    ASSERT_NE(Mod_Game::LocalPort, 0);
    TableInfo& t = TableRecords::MyTableInfo;
    t.MyUserId = 42;
    t.Token = u"tok3n";
    t.Roomid = 101;
    Mod_Function::GameMsgText.clear();
    Mod_Function::GameMsgTag.clear();
    Mod_Function::GameMsgCount = 0;
}

void SessionRig::EndSession() {
    Mod_Game::Net().Disconnect();
    peer_.Stop();
    Mod_Game::WinsockGold().Close();
    NW_CmdTables::Clear();
    ResetClient();
    fs::remove_all(dir_);
}

void SessionRig::ConnectToPeer() {
    ASSERT_TRUE(peer_.Start());
    Mod_Game::ServerIp = u"127.0.0.1";
    Mod_Game::ServerPort = peer_.Port();
    Mod_Game::Net().Connect(Mod_Game::ServerIp, Mod_Game::ServerPort, 0);
    ASSERT_TRUE(PollUntil([] { return Mod_Game::Net().GetConnectState() == 7; }));
    ASSERT_TRUE(peer_.WaitConnections(1));
}

// Looks through the whole received list again on each round, up to 200 polls of at most 5 ms. With
// `atLeast` 0 it returns on the first look; when time runs out it returns nothing, even if some
// matching packets came.
std::vector<PeerPacket> SessionRig::Got(HallPeer& peer, int big, int small, size_t atLeast) {
    for (int i = 0; i < 200; ++i) {
        std::vector<PeerPacket> out;
        for (const auto& p : peer.Received())
            if (p.header.cmdBType == big && p.header.cmdSType == small) out.push_back(p);
        if (out.size() >= atLeast) return out;
        Mod_Game::Net().Poll(5);
    }
    return {};
}

}  // namespace qxclient
