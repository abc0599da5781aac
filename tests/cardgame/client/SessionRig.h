// The game client's session in this process, on the test clock: the game-server connection to
// a server test peer, the local link on 127.0.0.1 with a UDP socket of this program standing in
// for the platform client (the test program is named as the platform client's program), and a
// log folder of the case's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cardgame/Mod_EngineOper.h"
#include "cardgame/Mod_Game.h"
#include "platform/net/UdpSocket.h"
#include "platform/system/Clock.h"
#include "tests/WaitBound.h"
#include "tools/hallpeer/HallPeer.h"

namespace qxclient {

class SessionRig : public ::testing::Test {
protected:
    // The common start of a case: network tables, the local link's two sockets, the table's
    // user, id and token, the message window emptied. `folderTag` names the log folder.
    void StartSession(const std::string& folderTag);
    // The common end: connections closed, the client reset, the log folder removed.
    void EndSession();

    // Polls the game connection (each poll waits at most 5 ms for the socket) until `done`,
    // bounded in real time (tests/WaitBound.h): the peer answers on a thread of its own.
    template <class Pred>
    bool PollUntil(Pred done) {
        return qxtest::StepUntil(done, [] { Mod_Game::Net().Poll(5); });
    }
    // One frame's session work after `ms` of the test clock.
    void Frame(uint32_t ms) {
        clock_.Advance(ms);
        Mod_EngineOper::OneSecondsTimer();
        Mod_EngineOper::HundredMillisecondTimer();
        Mod_Game::ConnectPoll();
        Mod_Game::Net().Poll(0);
    }
    void ConnectToPeer();
    // The requests of a pair `peer` got so far (after a short wait for `atLeast` of them).
    std::vector<PeerPacket> Got(HallPeer& peer, int big, int small, size_t atLeast = 0);

    platform::sys::TestClock clock_{200000};
    HallPeer peer_;
    platform::net::UdpSocket platform_;
    std::filesystem::path dir_;
};

}  // namespace qxclient
