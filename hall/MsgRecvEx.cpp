/*
 * Passes the messages of the bound hall connection on to the Mod_Room functions and to
 * HallServices. BindMsgRecvEx hooks both handlers and a window message pump into a network object,
 * and that object then calls them. One handler gets messages already split into text fields; the
 * other gets raw bytes and cuts them by a layout chosen per message type. No type of group 10 has
 * a case in both handlers. With logging on, each handler writes its message to the debug log
 * before acting on it.
 */
#include "hall/MsgRecvEx.h"

#include "hall/HallServices.h"
#include "hall/Mod_Room.h"
#include "hall/MyInfo.h"
#include "hall/RegistForm.h"
#include "client/Mod_GameLog.h"
#include "netclient/Mod_MD5.h"
#include "netclient/Mod_MsgFunc.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"
#include "platform/window/MessageQueue.h"

namespace {

// Borrowed, not owned: nothing here deletes it. Its owner must keep it alive while bound, or call
// BindMsgRecvEx with null first.
NW_clsNetWork* g_net = nullptr;

std::u16string Num(int64_t v) { return platform::text::FromUtf8(std::to_string(v)); }

// The length is whatever the caller counts: the number of fields for split messages, the number of
// bytes for raw ones.
void DebugRecord(const std::u16string& head, int16_t big, int16_t small, int32_t order, size_t length,
                 const std::u16string& items) {
    std::u16string r = u"\r\n" + head + u"\r\n";
    r += Num(big) + u"-" + Num(small) + u",\u6d88\u606f\u5e8f\u53f7\uff1a" + Num(order) +  // ,消息序号：
         u",\u6d88\u606f\u957f\u5ea6:" + Num(static_cast<int64_t>(length)) +               // ,消息长度:
         u"\u3002\u4e0b\u9762\u662f\u5177\u4f53\u6d88\u606f:\r\n";                          // 。下面是具体消息:
    r += items + u"\r\n";
    r += u"\u3002\u65f6\u95f4\u6233:\r\n" + Mod_Game::NowText() +  // 。时间戳:
         u"\r\n##########\u6307\u4ee4\u63a5\u6536\u5b8c\u6bd5!\r\n";  // 指令接收完毕!
    Mod_Game::LogDebug(r);
}

// An empty program name means no game was set, and the process lookup is skipped.
bool GameRunning() { return !myinfo.gameExe.empty() && Mod_MD5::Exitproc(myinfo.gameExe); }

}  // namespace

// Returns a reference in any case, so before binding callers get an idle stand-alone object. Use
// MsgRecvExBound to tell the two apart.
NW_clsNetWork& MsgRecvEx() {
    static NW_clsNetWork unbound;
    return g_net ? *g_net : unbound;
}

bool MsgRecvExBound() { return g_net != nullptr; }

// Gives -1 both without an object and while the socket is not connected, so a descriptor is handed
// out only for a live connection.
int MsgRecvExInputFd() {
    if (!g_net || g_net->Winsock2().State() != platform::net::sckConnected) return -1;
    return g_net->Winsock2().Descriptor();
}

void BindMsgRecvEx(NW_clsNetWork* net) {
    // The old object is unhooked before the pointer moves on, or it would go on calling these
    // handlers. Binding the same object again works, since its hooks are set anew below.
    if (g_net) {
        g_net->ReceiveMessage = nullptr;
        g_net->ReceiveMessageEx = nullptr;
        g_net->SetMessagePump(nullptr);
    }
    g_net = net;
    if (!net) return;
    net->ReceiveMessage = MsgRecvEx_ReceiveMessage;
    net->ReceiveMessageEx = MsgRecvEx_ReceiveMessageEx;
    // While a send waits for the connection and between the packets of a receive pass, the
    // object hands one pending window message of the program to its window.
    net->SetMessagePump([] {
        platform::window::MSG m{};
        if (platform::window::PeekMessage(&m, 0, 0, 0, platform::window::PM_REMOVE)) {
            platform::window::TranslateMessage(m);
            platform::window::DispatchMessage(m);
        }
    });
}

void MsgRecvEx_ReceiveMessage(int16_t cmdBType, int16_t cmdSType, int32_t orderNum,
                              const std::vector<std::u16string>& msg) {
    if (Mod_Game::LogOn) {
        std::u16string items;
        for (const auto& f : msg) items += f + u";";
        DebugRecord(u"##########\u6536\u5230\u6307\u4ee4\uff01" + Mod_Game::NowText(), cmdBType, cmdSType, orderNum,
                    msg.size(), items);  // 收到指令！
    }
    HallServices& s = Services();
    const std::u16string& exe = myinfo.gameExe;
    if (cmdBType == 10) {
        switch (cmdSType) {
        case 3: Mod_Room::BaseInfo(msg); break;
        case 5: s.BugRoomShopGoods(msg); break;
        case 6: s.RoomShopGoodsList(msg); break;
        case 7:
            // The goods list is handled before the game is told that the props changed, so keep
            // this order.
            s.RoomGoodsList(msg);
            if (!exe.empty()) s.TellGameAboutPropChang(exe);
            break;
        case 8:
            // While the game client runs, the prize pool comes from its reports instead.
            if (!GameRunning()) s.GetRoomPrizePool(msg);
            break;
        case 9: s.CheckMsg(msg); break;
        case 10: s.GoldTopTen(msg); break;
        case 11: s.StartCheckPrize(msg); break;
        case 12: s.GetCheckPrize(msg); break;
        case 13: Mod_Room::UpdateRoomBase(msg); break;
        case 14: s.RevRegister(msg); break;
        case 15: s.SynthesizeGoods(msg); break;
        default: break;
        }
    } else if (cmdBType == 1 && cmdSType == 99) {
        // The connection is lost (or the silence alarm took a request): the registration
        // window waits for no answer it asked before.
        frmRegist::ForgetSentChecks();
    } else if (cmdBType == 11 && !exe.empty()) {
        if (cmdSType == 1) s.TellGameAboutFish_start(exe, msg);
        if (cmdSType == 2) s.TellGameAboutFish_result(exe, msg);
    }
}

void MsgRecvEx_ReceiveMessageEx(int16_t cmdBType, int16_t cmdSType, int32_t msgindex, const std::string& msg) {
    if (Mod_Game::LogOn) {
        // The login reply's user id and token stay out of the log: only its result byte is listed.
        const bool secret = cmdBType == 10 && cmdSType == 1;
        std::u16string items;
        for (size_t i = 0; i < msg.size(); ++i) {
            if (secret && i >= 1) {
                items += std::u16string(Mod_Game::kSecretMask) + u";";
                break;
            }
            // The cast keeps bytes of 128 and above from printing as negative numbers.
            items += Num(static_cast<uint8_t>(msg[i])) + u";";
        }
        DebugRecord(u"##########ReceiveMessageEx\u6536\u5230\u6307\u4ee4\uff01" + Mod_Game::NowText() + u" " +
                        Num(platform::sys::timeGetTime()),
                    cmdBType, cmdSType, msgindex, msg.size(), items);
    }
    if (cmdBType != 10) return;
    NW_clsNetWork& net = MsgRecvEx();
    HallServices& s = Services();
    const std::u16string& exe = myinfo.gameExe;
    // Layouts come in pairs, one pair per field: "1;4;1;2;1;2;" gives the three fields that
    // GetLimitRoseNum takes by index 0 to 2. A changed layout must therefore match the indexes its
    // receiver uses.
    auto cut = [&](const std::string& layout) {
        std::vector<std::u16string> f;
        Mod_MsgFunc::Get_MsgStr(net, layout, msg, f);
        return f;
    };
    // Past the end it reads as 0, so a type 4 message shorter than 23 bytes goes to GetGameIp.
    auto byteAt = [&](size_t i) { return i < msg.size() ? static_cast<uint8_t>(msg[i]) : 0; };
    switch (cmdSType) {
    // The first byte is the result, and the rest of the reply is built differently for 0 than for
    // other results, so it selects the layout.
    case 1: Mod_Room::RoomLogin(cut(byteAt(0) == 0 ? "1;1;1;4;2;32;" : "1;1;8;x;")); break;
    case 2: Mod_Room::RoomOut(cut("1;1;8;x;")); break;
    case 4:
        // Byte 22 follows fields of 4, 16 and 2 bytes and is the last field of the short layout.
        // When it is 1, the long layout reads a further byte and a second 4, 16 and 2 byte group
        // behind it.
        if (byteAt(22) == 1)
            s.chooseEnterGame(cut("1;4;2;16;1;2;1;1;1;4;2;16;1;2;"));
        else
            s.GetGameIp(cut("1;4;2;16;1;2;1;1;"), true);
        break;
    case 16: s.RevRoseContribute(cut("1;1;1;1;")); break;
    case 17: s.ChangeRoseNum(cut("1;4;")); break;
    case 18: s.GetLimitRoseNum(cut("1;4;1;2;1;2;")); break;
    case 19: s.LastGameTip(cut("1;4;2;16;1;2;")); break;
    case 20: s.TellGame_RoseComp(exe, cut("1;1;1;1;1;1;1;1;1;1;8;x;")); break;
    case 22: s.TellGame_ServerMsg(exe, cut("1;1;1;1;1;1;1;1;8;x;")); break;
    case 23: Mod_Room::HallPopForm(cut("8;x;")); break;
    // Answered directly with a keep-alive; nothing is cut from the message.
    case 30: Mod_Room::SendRoomKeepAlive(0); break;
    default: break;
    }
}
