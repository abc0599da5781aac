// The local link to the running game client, the hall's end: the bytes of every message the hall
// sends it, the converters, and the reader's rules (only the game client's own socket announces
// its port; only that port's datagrams count afterwards), headless and once through real sockets
// on 127.0.0.1.
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SessionFixture.h"
#include "hall/GameLink.h"
#include "client/GoodsRecord.h"
#include "client/DoubleTo8Byte.h"
#include "hall/Mod_Game.h"
#include "hall/Mod_Room.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "client/LocalCmd.h"
#include "client/Mod_GameLog.h"
#include "hall/frmMainWinsockGoldS.h"
#include "netclient/Mod_MD5.h"
#include "platform/system/ErrorTrap.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"

namespace {

// A goods entry with its id and count.
GoodsRecord LinkGoods(int32_t id, int32_t count) {
    GoodsRecord g;
    g.id = id;
    g.count = count;
    return g;
}

using namespace std::string_literals;

std::string Hex(const std::string& d) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : d) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// This test program's name as the process list gives it: sockets of this process then count as
// the game client's when the hall's `GameExe` names it.
std::u16string OwnProgramName() {
    for (const auto& p : platform::sys::ListProcesses())
        if (p.pid == platform::sys::CurrentProcessId()) return platform::text::FromUtf8(p.name);
    return u"";
}

std::string Announce(uint16_t port) { return LocalLink::EncodeLocalCmd(9, 9, LocalLink::Int32BE(port)); }

class GameLink : public HallSession {
protected:
    void SetUp() override {
        HallSession::SetUp();
        self_ = OwnProgramName();
        ASSERT_FALSE(self_.empty());
        myinfo.gameExe = self_;
        Mod_Function::MyGoods.assign(1, GoodsRecord{});
        Mod_Function::MyGoodsNum = 0;
        Mod_Function::JumpRoomid = 0;
        Services().ShowRoomPrizePool = [this] { ++poolRedraws_; };
        Mod_MD5::SetWindowRestorer([this](intptr_t) { ++restores_; });
    }
    void TearDown() override {
        Mod_MD5::SetWindowRestorer(nullptr);
        Mod_Function::MyGoods.assign(1, GoodsRecord{});
        Mod_Function::MyGoodsNum = 0;
        Mod_Function::JumpRoomid = 0;
        Mod_Room::roominfo.assign(1, RoomRecord{});
        Mod_Function::WinsockGoldS().Close();
        myinfo.gameExe.clear();
        myinfo.prizePool = 0;
        HallSession::TearDown();
    }
    // The hall connected to the peer, for the requests the link passes on.
    void Connected() {
        StartPeer();
        net_->ConnectEx(u"127.0.0.1", peer_.Port(), 0);
        ASSERT_TRUE(PollUntil([&] { return net_->GetConnectState() == 7; }));
    }

    std::u16string self_;
    int poolRedraws_ = 0, restores_ = 0;
};

// A read of the link that fails loses its datagram and leaves its line in the trace log; the
// datagram behind it is read all the same.
TEST_F(GameLink, AFailedReadIsTracedAndTheNextDatagramRead) {
    platform::net::UdpSocket& link = Mod_Function::WinsockGoldS();
    ASSERT_EQ(link.Bind(0), platform::net::sckNoError);
    Mod_Function::GamePort = game_.LocalPort();
    ASSERT_TRUE(game_.SendTo(link.LocalPort(), LocalLink::EncodeLocalCmd(1, 2, "\0\0\0\0\0\0\x01\x00"s)));
    ASSERT_TRUE(game_.SendTo(link.LocalPort(), LocalLink::EncodeLocalCmd(1, 2, "\0\0\0\0\0\0\x02\x00"s)));
    link.FailNextReceiveForTest(ECONNRESET);
    for (int i = 0; i < 2000 && poolRedraws_ == 0; ++i) {
        frmMain::WinsockGoldS_DataArrival();
        if (poolRedraws_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(poolRedraws_, 1);
    EXPECT_EQ(myinfo.prizePool, 512);
    const std::string log = platform::text::GbkToUtf8(ReadFile(std::filesystem::path(Mod_Game::LogFolder) / "Room.log"));
    const std::string line = "\r\nWinsockGoldS.GetData 出错。。。！10054\r\n";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);  // once
}

// Every writer's datagram as the game client receives it.
TEST_F(GameLink, EachMessageHasItsLayout) {
    Mod_Function::MyGoods.assign(1, GoodsRecord{});
    for (int i = 1; i <= 40; ++i) Mod_Function::MyGoods.push_back(LinkGoods(i, 1000 * i));
    Mod_Function::MyGoodsNum = 40;
    const std::u16string notice300(150, u'\u516c');  // 公: two GBK bytes each
    struct Case {
        const char* name;
        std::function<void()> send;
        size_t size;
        std::string head;  // the expected first bytes
    };
    const std::vector<Case> cases = {
        {"answer", [&] { Mod_Function::TellGameAboutLogin(self_); }, 10, "00 09 00 09 0F FF 00 0A 00 00"},
        {"exit, empty text", [&] { Mod_Function::TellGameExit(self_, 1, u""); }, 11, "00 03 00 01 0F FF 00 0B 00 00 01"},
        {"jump", [&] { Mod_Function::SendJumpInfo(self_, u"127.0.0.1", 9527); }, 21,
         "00 04 00 01 0F FF 00 15 00 00 25 37 31 32 37 2E 30 2E 30 2E 31"},
        {"40 goods", [&] { Mod_Function::TellGameAboutPropChang(self_); }, 331,
         "00 02 00 01 0F FF 01 4B 00 00 28 00 00 00 01 00 00 03 E8 00 00 00 02 00 00 07 D0"},
        {"server notice of 300 bytes", [&] { Mod_Function::TellGame_ServerMsg(self_, {u"255", u"0", u"0", u"128", notice300}); },
         315, "00 0A 00 01 0F FF 01 3B 00 00 05 FF 00 00 80 B9 AB"},
        {"rose notice", [&] { Mod_Function::TellGame_RoseComp(self_, {u"3", u"1", u"2", u"3", u"4", u"ab"}); }, 17,
         "00 0A 00 01 0F FF 00 11 00 00 03 01 02 03 04 61 62"},
        {"fish start", [&] { Mod_Function::TellGameAboutFish_start(self_, {u"0", u"70000", u"2", u"1", u"2", u"3", u"4"}); }, 20,
         "00 0B 00 01 0F FF 00 14 00 00 00 00 01 11 70 02 01 02 03 04"},
        {"fish start refused", [&] { Mod_Function::TellGameAboutFish_start(self_, {u"7", u"70000", u"2", u"1", u"2"}); }, 16,
         "00 0B 00 01 0F FF 00 10 00 00 07 00 00 00 00 00"},
        {"fish result, fields 3 to 6", [&] {
             Mod_Function::TellGameAboutFish_result(self_, {u"0", u"256", u"2", u"1", u"2", u"3", u"4"});
         }, 36,
         "00 0B 00 02 0F FF 00 24 00 00 00 00 00 00 00 00 00 01 00 02 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04"},
        {"fish result refused", [&] { Mod_Function::TellGameAboutFish_result(self_, {u"2", u"256", u"1", u"1", u"2"}); }, 20,
         "00 0B 00 02 0F FF 00 14 00 00 02 00 00 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        const std::string d = GameDatagram(1000);
        ASSERT_EQ(d.size(), c.size);
        EXPECT_EQ(Hex(d).substr(0, c.head.size()), c.head);
        EXPECT_EQ(GameDatagram(), "") << "one datagram";
    }
}

// Texts past their room, lists past their count byte, numbers out of range.
TEST_F(GameLink, LimitsKeepSizeAndCountInAgreement) {
    // A 300-byte notice: bytes past the 257-byte room go as zeros, the size still counts them.
    Mod_Function::TellGame_ServerMsg(self_, {u"1", u"2", u"3", u"4", std::u16string(300, u'x')});
    std::string d = GameDatagram(1000);
    ASSERT_EQ(d.size(), 315u);
    EXPECT_EQ(d.substr(15, 257), std::string(257, 'x'));
    EXPECT_EQ(d.substr(15 + 257), std::string(43, '\0'));
    // 300 goods: the count byte names 255 of them and the datagram holds those 255.
    Mod_Function::MyGoods.assign(1, GoodsRecord{});
    for (int i = 1; i <= 300; ++i) Mod_Function::MyGoods.push_back(LinkGoods(i, 1));
    Mod_Function::MyGoodsNum = 300;
    Mod_Function::TellGameAboutPropChang(self_);
    d = GameDatagram(1000);
    ASSERT_EQ(d.size(), 11u + 8 * 255);
    EXPECT_EQ(static_cast<uint8_t>(d[10]), 255);
    // A colour byte out of range is left zero; a port out of range too.
    Mod_Function::TellGame_RoseComp(self_, {u"1", u"256", u"-1", u"9", u"x", u""});
    EXPECT_EQ(Hex(GameDatagram(1000)), "00 0A 00 01 0F FF 00 0F 00 00 01 00 00 09 00");
    Mod_Function::SendJumpInfo(self_, u"", 40000);
    EXPECT_EQ(Hex(GameDatagram(1000)), "00 04 00 01 0F FF 00 0C 00 00 00 00");
    // An unreadable result is not passed on.
    Mod_Function::TellGameAboutFish_start(self_, {u"300"});
    EXPECT_EQ(GameDatagram(), "");
}

TEST_F(GameLink, ConvertersWriteBigEndianBytes) {
    struct Case {
        double value;
        bool eight;
        std::string want;
    };
    const std::vector<Case> cases = {
        {0, true, "00 00 00 00 00 00 00 00"},           {256, true, "00 00 00 00 00 00 01 00"},
        {-1, true, "FF FF FF FF FF FF FF FF"},          {1234567890123.0, true, "00 00 01 1F 71 FB 04 CB"},
        {0, false, "00 00 00 00"},                      {2147483647.0, false, "7F FF FF FF"},
        {70000, false, "00 01 11 70"},                  {-1, false, "AA AA AA AA"},  // out of range: untouched
        {2147483648.0, false, "AA AA AA AA"},
    };
    int trapped = 0;
    platform::sys::SetTrapSink([&](const std::string& proc, const std::string&, int number, const std::string&) {
        EXPECT_EQ(number, 6);
        EXPECT_EQ(proc, "LongTo4Byte");
        ++trapped;
    });
    for (const Case& c : cases) {
        std::string bytes(c.eight ? 8 : 4, '\xAA');
        if (c.eight) {
            bytes.assign(8, '\0');
            Mod_Function::DoubleTo8Byte(c.value, bytes, 0);
        } else {
            Mod_Function::LongTo4Byte(c.value, bytes, 0);
        }
        EXPECT_EQ(Hex(bytes), c.want) << c.value;
    }
    EXPECT_EQ(trapped, 2);
    std::string gbk;
    size_t end = 0;
    Mod_Function::strToByteArr(u"a\u4e2d", gbk, 2, end);
    EXPECT_EQ(Hex(gbk), "00 00 61 D6 D0");
    EXPECT_EQ(end, 5u);
}

// No game client started from this hall, or it has ended: nothing goes out.
TEST_F(GameLink, NothingGoesOutWithoutTheGameClient) {
    for (const std::u16string& exe : {std::u16string(), std::u16string(u"qxgame51none")}) {
        Mod_Function::TellGameAboutLogin(exe);
        Mod_Function::TellGameExit(exe, 2, u"");
        Mod_Function::TellGameToken(exe);
        Mod_Function::TellGameAboutPropChang(exe);
        Mod_Function::TellGame_ServerMsg(exe, {u"1", u"2", u"3", u"4", u"text"});
        Mod_Function::TellGameAboutFish_result(exe, {u"0", u"1", u"0"});
        EXPECT_EQ(GameDatagram(), "");
    }
}

// The token goes to the game client whole and to the trace log masked.
TEST_F(GameLink, TheTokenIsMaskedInTheTrace) {
    myinfo.token = u"TOKEN0123456789TOKEN0123456789ab";
    Mod_Function::TellGameToken(self_);
    EXPECT_EQ(GameDatagram(1000).substr(10), "TOKEN0123456789TOKEN0123456789ab");
    Mod_Game::CloseTraceLog();
    const std::string log = ReadFile(std::filesystem::path(Mod_Game::LogFolder) / "Room.log");
    const std::string line = platform::text::ToGbk(u"\u53e3\u4ee4\u53d8\u5566\u3002\u3002 ***");  // 口令变啦。。
    EXPECT_NE(log.find(line), std::string::npos) << "the log in its code page";
}

// The reader's rules, datagram by datagram: which announcement counts, and what counts after it.
TEST_F(GameLink, OnlyTheGameClientsSocketAnnouncesAndSpeaks) {
    Connected();
    const uint16_t game = game_.LocalPort();
    Mod_Function::GamePort = 0;
    auto pool = [](uint64_t v) {
        std::string p(8, '\0');
        for (int i = 0; i < 8; ++i) p[static_cast<size_t>(i)] = static_cast<char>(v >> (56 - 8 * i));
        return LocalLink::EncodeLocalCmd(1, 2, p);
    };
    // Before any announcement: dropped.
    frmMain::WinsockGoldS_Datagram(pool(5000), game);
    EXPECT_EQ(poolRedraws_, 0);
    // An announcement of 13 or 15 bytes: nothing.
    frmMain::WinsockGoldS_Datagram(Announce(game).substr(0, 13), game);
    std::string long15 = Announce(game) + "x";
    long15[7] = 15;
    frmMain::WinsockGoldS_Datagram(long15, game);
    EXPECT_EQ(Mod_Function::GamePort, 0);
    // From a socket that no process of `GameExe` holds (this process is not that game): nothing.
    RunGameProgram("qxgame51a");
    myinfo.gameExe = u"qxgame51a";
    frmMain::WinsockGoldS_Datagram(Announce(game), game);
    EXPECT_EQ(Mod_Function::GamePort, 0);
    EXPECT_EQ(GameDatagram(), "");
    // From the game client's socket: its port, and the answer.
    myinfo.gameExe = self_;
    frmMain::WinsockGoldS_Datagram(Announce(game), game);
    EXPECT_EQ(Mod_Function::GamePort, game);
    EXPECT_EQ(Hex(GameDatagram(1000)), "00 09 00 09 0F FF 00 0A 00 00");

    // The prize pool: redrawn when it changed; nothing from another port.
    frmMain::WinsockGoldS_Datagram(pool(5000), static_cast<uint16_t>(game + 1));
    EXPECT_EQ(poolRedraws_, 0);
    frmMain::WinsockGoldS_Datagram(pool(5000), game);
    EXPECT_EQ(poolRedraws_, 1);
    EXPECT_EQ(myinfo.prizePool, 5000);
    frmMain::WinsockGoldS_Datagram(pool(5000), game);
    EXPECT_EQ(poolRedraws_, 1);
    // A 9-byte datagram, and one whose length says 18 with 17 bytes: dropped.
    frmMain::WinsockGoldS_Datagram(pool(6000).substr(0, 9), game);
    frmMain::WinsockGoldS_Datagram(pool(6000).substr(0, 17), game);
    EXPECT_EQ(poolRedraws_, 1);

    // The game client ended: the hall comes back; not for another reason byte or size.
    Mod_Game::MainWindow = 4242;
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(3, 1, "\x02"), game);
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(3, 1, "\x01\x00"s), game);
    EXPECT_EQ(restores_, 0);
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(3, 1, "\x01"), game);
    EXPECT_EQ(restores_, 1);
    Mod_Game::MainWindow = 0;

    // A room jump: known rooms ask the hall (10,4); an unknown one leaves everything as it was.
    Mod_Room::roominfo.assign(1, RoomRecord{});
    RoomRecord room;
    room.id = 31;
    room.Roomid = 777;
    Mod_Room::roominfo.push_back(room);
    myinfo.relationId = 5;
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(4, 1, LocalLink::Int32BE(778) + LocalLink::Int32BE(32)), game);
    EXPECT_EQ(Mod_Function::JumpRoomid, 0);
    EXPECT_EQ(myinfo.relationId, 5);
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(4, 1, LocalLink::Int32BE(777) + LocalLink::Int32BE(31)), game);
    EXPECT_EQ(Mod_Function::JumpRoomid, 777);
    EXPECT_EQ(myinfo.relationId, 31);
    // The fish requests passed on: (11,1) with 1; (11,2) with n = 0 carries the value and 0 only.
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(11, 1, "\x01"), game);
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(11, 2, LocalLink::Int32BE(9) + "\x00"s), game);
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(11, 2, LocalLink::Int32BE(9) + "\x01\x05\x06"s), game);
    // (11,2) whose size disagrees with its count: dropped.
    frmMain::WinsockGoldS_Datagram(LocalLink::EncodeLocalCmd(11, 2, LocalLink::Int32BE(9) + "\x02\x05\x06"s), game);
    ASSERT_TRUE(PollUntil([&] { return peer_.Received().size() >= 4; }));
    const auto got = peer_.Received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].header.cmdBType, 10);
    EXPECT_EQ(got[0].header.cmdSType, 4);
    EXPECT_EQ(Hex(got[0].body), "09 03 00 00");  // the hall's numbers: low byte first
    EXPECT_EQ(got[1].header.cmdBType, 11);
    EXPECT_EQ(got[1].header.cmdSType, 1);
    EXPECT_EQ(Hex(got[1].body), "01");
    EXPECT_EQ(got[2].header.cmdSType, 2);
    EXPECT_EQ(Hex(got[2].body), "09 00 00 00 00");
    EXPECT_EQ(Hex(got[3].body), "09 00 00 00 01 05 06");
}

// Through the sockets: the game client's announcement on the hall's socket, the answer on the
// game's, and later datagrams of the hall to the game's port even after another local socket
// wrote to the hall.
TEST_F(GameLink, TheLinkThroughRealSockets) {
    ASSERT_EQ(Mod_Function::WinsockGoldS().Bind(0), platform::net::sckNoError);
    const uint16_t hall = Mod_Function::WinsockGoldS().LocalPort();
    Mod_Function::GamePort = 0;
    // The hall's socket events until `done`, bounded.
    auto handled = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            frmMain::WinsockGoldS_DataArrival();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ASSERT_TRUE(game_.SendTo(hall, Announce(game_.LocalPort())));
    ASSERT_TRUE(handled([] { return Mod_Function::GamePort != 0; }));
    EXPECT_EQ(Mod_Function::GamePort, game_.LocalPort());
    EXPECT_EQ(Hex(GameDatagram(1000)), "00 09 00 09 0F FF 00 0A 00 00");

    // Another local socket (this process's, whose program is not `GameExe`) announces itself;
    // the game's prize pool behind it shows that both were read. The port stays the game's and
    // the hall's next message goes there.
    platform::net::UdpSocket other;
    ASSERT_EQ(other.Bind(0), platform::net::sckNoError);
    RunGameProgram("qxgame51b");
    myinfo.gameExe = u"qxgame51b";
    ASSERT_TRUE(other.SendTo(hall, Announce(other.LocalPort())));
    ASSERT_TRUE(game_.SendTo(hall, LocalLink::EncodeLocalCmd(1, 2, "\0\0\0\0\0\0\x01\x00"s)));
    ASSERT_TRUE(handled([&] { return poolRedraws_ == 1; }));
    EXPECT_EQ(myinfo.prizePool, 256);
    EXPECT_EQ(Mod_Function::GamePort, game_.LocalPort());
    myinfo.gameExe = self_;
    Mod_Function::TellGameExit(self_, 1, u"");
    EXPECT_EQ(Hex(GameDatagram(1000)), "00 03 00 01 0F FF 00 0B 00 00 01");
    std::string none;
    EXPECT_FALSE(other.Receive(none, nullptr, 0));
}

}  // namespace
