// Hall messages come from the network: any bytes, as a stream of packets on the hall
// connection and as single messages handed to both dispatchers, reach the handlers without
// reading out of bounds, waiting or crashing.
//
// Input: byte 0 picks the small command, byte 1 the big command (10 or 11) of the single
// messages; the rest is their body and, whole, the connection's stream.
#include <cstdint>
#include <string>
#include <vector>

#include "hall/HallServices.h"
#include "hall/Mod_EngineOper.h"
#include "hall/Mod_Room.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "netclient/Mod_MsgFunc.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/system/ErrorTrap.h"

namespace {

struct DispatchRig {
    platform::sys::TestClock clock{100000};
    NW_clsNetWork net;
    DispatchRig() {
        platform::sys::SetTrapSink([](const std::string&, const std::string&, int, const std::string&) {});
        BindMsgRecvEx(&net);
        Mod_MsgFunc::initMSG(net);
        ResetServices();
        // The remembered logins are files of the installation: kept out of the fuzzer's way.
        Services().UpdateUserinfo = [](const std::u16string&, const std::u16string&, const std::u16string&,
                                       const std::u16string&) {};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DispatchRig rig;
    Mod_Room::ResetSession();
    Mod_EngineOper::ResetLoopState();
    myinfo = MyInfoRecord{};
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    rig.net.RecvRing().Reset();
    rig.net.OnArrival(bytes);

    if (size >= 2) {
        const int16_t small = data[0];
        const int16_t big = (data[1] & 1) ? 11 : 10;
        const std::string body = bytes.substr(2);
        MsgRecvEx_ReceiveMessageEx(10, small, 1, body + std::string(1, '\0'));
        std::vector<std::u16string> fields;
        std::u16string field;
        for (char c : body) {
            if (c == '\0') {
                fields.push_back(field);
                field.clear();
            } else {
                field.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
            }
        }
        fields.push_back(field);
        MsgRecvEx_ReceiveMessage(big, small, 1, fields);
    }
    return 0;
}
