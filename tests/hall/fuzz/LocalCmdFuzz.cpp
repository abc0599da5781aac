// Datagrams on the local link come from any program of this machine: any bytes go through the
// codec and the hall's reader. The first byte picks the sender (the game client's announced port
// or another one), the rest is the datagram. The codec gives back what it read; no announcement
// counts while no game client of this hall runs; a room jump names a listed room or none.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hall/GameLink.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/LocalCmd.h"
#include "hall/frmMainWinsockGoldS.h"
#include "platform/system/ErrorTrap.h"

namespace {

constexpr int32_t kFuzzGamePort = 40123;

void Check(bool ok) {
    if (!ok) std::abort();
}

void Prepare() {
    static const bool once = [] {
        platform::sys::SetTrapSink([](const std::string&, const std::string&, int, const std::string&) {});
        Mod_Room::roominfo.assign(1, RoomRecord{});
        int32_t relation = 0;
        for (int32_t id : {0, 777, 778, 2147483647}) {
            RoomRecord r;
            r.id = ++relation;
            r.Roomid = id;
            Mod_Room::roominfo.push_back(r);
        }
        return true;
    }();
    (void)once;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    if (size < 1 || size > 70000) return 0;
    const std::string_view d(reinterpret_cast<const char*>(data) + 1, size - 1);

    LocalLink::LocalCmd cmd;
    if (LocalLink::DecodeLocalCmd(d, cmd)) {
        std::string again = LocalLink::EncodeLocalCmd(cmd.big, cmd.small, cmd.payload);
        Check(again.size() == d.size());
        again[8] = d[8];
        again[9] = d[9];
        Check(again == d);
    }

    myinfo.gameExe.clear();
    Mod_Function::GamePort = kFuzzGamePort;
    Mod_Function::JumpRoomid = 0;
    const uint16_t from = (data[0] & 1) ? static_cast<uint16_t>(kFuzzGamePort) : static_cast<uint16_t>(data[0] * 200 + 1);
    frmMain::WinsockGoldS_Datagram(d, from);
    Check(Mod_Function::GamePort == kFuzzGamePort);
    const int32_t jump = Mod_Function::JumpRoomid;
    bool listed = jump == 0;
    for (size_t i = 1; i < Mod_Room::roominfo.size() && !listed; ++i) listed = Mod_Room::roominfo[i].Roomid == jump;
    Check(listed && jump >= 0);
    return 0;
}
