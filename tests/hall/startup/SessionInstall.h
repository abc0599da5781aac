// Fixture installations for the platform client's sessions under a display server: beside the
// sample installation, the session program with the sample's libraries, data and ini linked, an
// empty launcher file, ver.ini of version 1.0.0.1 and a setting.ini naming the hall server on
// 127.0.0.1 and the notice page; the hall server is qx-hallpeer with a state file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/engine-demo/DemoSession.h"

namespace qxtest {

// A TCP port that is free on this machine now.
uint16_t FreeTcpPort();

// Makes `folder` (emptied first) with the installation in `folder`/install; its setting.ini names
// the hall server at 127.0.0.1:`port` and the notice page `noticeUrl`.
std::filesystem::path MakeSessionInstall(const std::filesystem::path& folder, uint16_t port,
                                         const std::string& noticeUrl);

// The sample installation's game client in `game` (made, emptied first): its files linked, the
// program copied (it finds its folders from its own) and its logs and round records its own, so
// that it writes nothing into the sample installation.
void MakeSessionGame(const std::filesystem::path& game);

// qx-hallpeer on `port` with `stateFile`: its process id, or a value <= 0 when it did not start.
// With `log` it appends every packet it receives there; `extra` are further options.
int StartHallPeer(uint16_t port, const std::filesystem::path& stateFile, const std::filesystem::path& log = {},
                  const std::vector<std::string>& extra = {});

// The session's state once `done` holds. The answer comes from the hall server or the program,
// other processes: bounded in real time (kAnswerBound of tests/WaitBound.h). When the bound passes
// with the program still answering, the test fails there with all the fields it saw last (the
// caller's checks then name what was awaited).
DemoState UntilAnswered(DemoSession& session, const std::function<bool(const DemoState&)>& done);
// The same for what waits on a program's start (kStartBound): the hall's windows after the
// login, a launcher or game client started from a tile.
DemoState UntilStarted(DemoSession& session, const std::function<bool(const DemoState&)>& done);

// The demo account (player1, password 123456) typed into the login window's boxes with real input
// and sent with Enter.
void TypeDemoLogin(DemoSession& session);

}  // namespace qxtest
