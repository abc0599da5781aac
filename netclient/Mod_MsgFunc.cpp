/*
 * Registers hall message layouts on the network object and decodes raw bodies with a layout
 * supplied at run time.
 */
#include "netclient/Mod_MsgFunc.h"

#include "platform/system/ErrorTrap.h"

namespace Mod_MsgFunc {

void initMSG(NW_clsNetWork& net) {
    static const int kRawReplies[] = {4, 30, 16, 17, 18, 19, 20, 22, 23, 1, 2};
    for (int small : kRawReplies)
        platform::sys::Trap("initMSG", "Mod_MsgFunc", [&] { net.AddRecvCmd(10, static_cast<int16_t>(small), "1;1;"); });
    // The leading number is the body length, followed by type;size pairs: 4 + 2 = 6.
    platform::sys::Trap("initMSG", "Mod_MsgFunc", [&] { net.AddSendCmd(10, 16, "6;1;4;1;2;"); });
    platform::sys::Trap("initMSG", "Mod_MsgFunc", [&] { net.AddSendCmd(10, 18, "4;1;4;"); });
    platform::sys::Trap("initMSG", "Mod_MsgFunc",
                        [&] { net.AddSendCmd(10, 21, "86;1;1;1;1;2;16;2;32;2;32;1;4;"); });
}

void Get_MsgStr(NW_clsNetWork& net, const std::string& layout, const std::string& body,
                std::vector<std::u16string>& fields) {
    // The layout must be registered before the decode, which finds it by the same pair (30,199).
    platform::sys::Trap("Get_MsgStr", "Mod_MsgFunc", [&] { net.AddRecvCmd(30, 199, layout); });
    platform::sys::Trap("Get_MsgStr", "Mod_MsgFunc", [&] { net.DecodeMsgEx(30, 199, body, fields); });
}

}  // namespace Mod_MsgFunc
