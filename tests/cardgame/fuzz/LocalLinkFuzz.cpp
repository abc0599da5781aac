// The platform client's datagrams into the game client's local-link reader, as they would come
// from 127.0.0.1 and the platform client's port. A room jump goes to 127.0.0.1, port 0, so that
// no input opens a connection anywhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cardgame/Mod_Function.h"
#include "cardgame/Mod_Game.h"
#include "cardgame/WinsockGoldReader.h"
#include "cardgame/rules/TableRecords.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"

namespace {

constexpr uint16_t kFuzzHallPort = 9100;

bool SetUpLinkOnce() {
    // The link's waits read and move the test clock, not the machine's: a run takes the same
    // path whatever the machine's speed.
    static platform::sys::TestClock* const clock = new platform::sys::TestClock(1000);
    (void)clock;
    Mod_Game::initMSG();
    Mod_Game::LogFolder.clear();
    Mod_Game::HallExeName.clear();  // nothing is sent back to a platform client
    Mod_Game::HallUdpPort = kFuzzHallPort;
    frmMain::SetLocalLinkSenderCheck([](uint16_t) { return true; });
    platform::sys::SetTrapSink([](const std::string&, const std::string&, int, const std::string&) {});
    Mod_Function::MyGoods.assign(3, {});
    Mod_Function::MyGoods[1] = {.id = 7, .count = 3};
    Mod_Function::MyGoods[2] = {.id = 9, .count = 1};
    Mod_Function::MyGoodsCount = 2;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUpLinkOnce();
    (void)ready;
    std::string d(reinterpret_cast<const char*>(data), size);
    if (d.size() >= 12 && d[0] == 0 && d[1] == 4 && d[2] == 0 && d[3] == 1) {
        d.resize(12);
        d[10] = d[11] = '\0';
        d += "127.0.0.1";
        d[6] = static_cast<char>(d.size() >> 8);
        d[7] = static_cast<char>(d.size() & 0xFF);
    }
    // Half the inputs get a correct length field, so that the bodies are reached.
    if ((size & 1) != 0 && d.size() >= 8 && d.size() < 65536) {
        d[6] = static_cast<char>(d.size() >> 8);
        d[7] = static_cast<char>(d.size() & 0xFF);
    }
    Mod_Game::IsExiting = true;  // no exit request goes out
    frmMain::WinsockGold_DataArrival(d, 0x7F000001u, kFuzzHallPort);
    Mod_Game::Net().Disconnect();
    Mod_Game::CheckConnect = false;
    Mod_Game::IsConnecting = false;
    TableRecords::MyTableInfo.NewToken.clear();
    return 0;
}
