// The hall window's room list: the category buttons, the tiles of a category and the task tile,
// the user's figures, the pictures' hover look, and what a click on a category button or a game
// room's tile does (the (10,4) of a top-level room reaches the hall-server test peer; the
// launcher is a script that writes down its argument).
#include <gtest/gtest.h>

#include <FreeImage.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "hall/EventServices.h"
#include "hall/Mod_DEs.h"
#include "hall/Mod_FunctionLoadDown.h"
#include "hall/Mod_RoomEnter.h"
#include "hall/Mod_RoomInfo.h"
#include "hall/Mod_RoomList.h"
#include "hall/MsgRecvEx.h"
#include "hall/MyInfo.h"
#include "hall/RoomInfo.h"
#include "netclient/NW_clsNetWork.h"
#include "platform/system/Process.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "tests/PlatformLibraries.h"
#include "tests/WaitBound.h"
#include "tests/hall/common/HallSetFixture.h"
#include "tests/hall/common/TempFolder.h"
#include "tools/hallpeer/HallPeer.h"

namespace {

using namespace Mod_Form;
namespace eo = Mod_EngineOper;
namespace tk = toolkit;
using platform::text::FromUtf8;
using platform::text::ToUtf8;

constexpr char16_t kTask[] = u"任务专区";

class HallRoomList : public hall_test::HallSetFixture {
protected:
    void SetUp() override {
        HallSetFixture::SetUp();
        ResetEventHooks();
        Mod_Room::ResetHallPictures();
        Mod_Events::ResetEventState();
        eo::ResetHallWindows();
        Mod_Function::ResetLoadDown();
        Mod_Room::ClearRoomTable();
        myinfo = MyInfoRecord{};
        // The hall window with the controls the room list uses.
        CreateForm(FrameFiles{}, 0);
        eo::RoomForm = FormCount();
        FormRecord& hall = Forms(eo::RoomForm);
        hall.DxForm().SetVisible(0);
        for (int i = 0; i < 12; ++i) hall.Buttons.Grow();
        for (int i = 0; i < 26; ++i) hall.Labels.Grow();
        for (int i = 0; i < 42; ++i) hall.Pictures.Grow();
        // Engine pictures: every id has `FramesOf(id)` frames, frame f of id n a texture of its own
        // sized (40 + f) x n % 100.
        EventHooks().PictureTextures = [this](int32_t group, int32_t number) {
            asked.push_back(group * 1000 + number);
            mod_QuillonEx::EnginePictureSet set;
            const int frames = frameCount.count(number) ? frameCount[number] : 3;
            set.Count = static_cast<int16_t>(frames);
            for (int f = 0; f < frames; ++f) {
                auto& t = textures[{number, f}];
                if (!t) t = Texture(FreeImage_Allocate(40 + f, 1 + number % 100, 32));
                set.Textures.push_back(t);
                set.Width.push_back(static_cast<float>(40 + f));
                set.Height.push_back(static_cast<float>(1 + number % 100));
                set.OffsetX.push_back(0);
                set.OffsetY.push_back(0);
            }
            return set;
        };
        Services().ShowRoomMsg = [this](const std::u16string& text) { notices.push_back(text); };
        Services().loadDownQuery_ButtonClick = [this](int16_t b) { queryAnswers.push_back(b); };
    }
    void TearDown() override {
        BindMsgRecvEx(nullptr);
        net.reset();
        peer.Stop();
        for (int pid : pids) platform::sys::TerminateProcess(pid);
        ResetEventHooks();
        Mod_Room::ResetHallPictures();
        Mod_Events::ResetEventState();
        eo::ResetHallWindows();
        Mod_Function::ResetLoadDown();
        Mod_Room::ClearRoomTable();
        myinfo = MyInfoRecord{};
        Mod_Game::LauncherPath.clear();
        Mod_Game::MainWindow = 0;
        HallSetFixture::TearDown();
    }
    static FormRecord& Hall() { return Forms(eo::RoomForm); }
    // A room appended to the table; `Link` makes the top-level list and the children lists in
    // table order.
    static int16_t AddRoom(int32_t id, int32_t rid, int32_t pid, int32_t pic, const std::u16string& exe = u"",
                           int32_t gid = 0) {
        RoomRecord r;
        r.id = id;
        r.Roomid = rid;
        r.pid = pid;
        r.pic = pic;
        r.na = u"房间" + FromUtf8(std::to_string(id));
        r.ds = u"说明" + FromUtf8(std::to_string(id));
        r.gameExeName = exe;
        r.gid = gid;
        Mod_Room::roominfo.push_back(r);
        return static_cast<int16_t>(Mod_Room::roominfo.size() - 1);
    }
    static void Link() {
        auto& rooms = Mod_Room::roominfo;
        Mod_Room::TopRooms.assign(1, 0);
        Mod_Room::TopRoomsNum = 0;
        for (size_t i = 1; i < rooms.size(); ++i) {
            if (rooms[i].pid <= 0) {
                Mod_Room::TopRooms.push_back(static_cast<int16_t>(i));
                ++Mod_Room::TopRoomsNum;
                continue;
            }
            const int16_t parent = Mod_Room::GetRoomIndexByRelationId(rooms[i].pid);
            if (parent <= 0) continue;
            rooms[parent].childList.push_back(static_cast<int16_t>(i));
            ++rooms[parent].childNum;
            rooms[i].parentName = rooms[parent].na;
        }
    }
    // The tiles and captions shown: "picture:room index:caption" each.
    static std::vector<std::string> Tiles() {
        std::vector<std::string> out;
        for (int p = 11; p <= 25; ++p) {
            tk::UI_clsPicture& tile = Hall().Pictures(p);
            tk::UI_clsLabel& caption = Hall().Labels(p - 9);
            if (tile.Visible() == 0 && caption.Visible() == 0) continue;
            out.push_back(std::to_string(p) + ":" + std::to_string(tile.Goods_Index()) + ":" +
                          (caption.Visible() ? ToUtf8(caption.caption()) : "-") + (tile.Visible() ? "" : ":hidden"));
        }
        return out;
    }
    bool Shows(int16_t p, int32_t id, int frame) {
        auto it = textures.find({id, frame});
        return it != textures.end() && Hall().Pictures(p).Texture().get() == it->second.get();
    }
    // The hall-server test peer with the network object connected to it.
    void ConnectPeer() {
        ASSERT_TRUE(peer.Start());
        net = std::make_unique<NW_clsNetWork>();
        BindMsgRecvEx(net.get());
        net->ConnectEx(u"127.0.0.1", peer.Port(), 0);
        for (int i = 0; i < 1000 && net->GetConnectState() != 7; ++i) net->Poll(5);
        ASSERT_EQ(net->GetConnectState(), 7);
    }
    // The room ids of the (10,4) requests the peer got (a 32-bit field, low byte first).
    std::vector<int32_t> RoomEntries() {
        std::vector<int32_t> out;
        for (const PeerPacket& p : peer.Received()) {
            if (p.header.cmdBType != 10 || p.header.cmdSType != 4 || p.body.size() < 4) continue;
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i) v = v * 256 + static_cast<uint8_t>(p.body[static_cast<size_t>(i)]);
            out.push_back(static_cast<int32_t>(v));
        }
        return out;
    }

    std::vector<int32_t> asked;
    std::map<int32_t, int> frameCount;
    std::map<std::pair<int32_t, int>, toolkit::TextureRef> textures;
    std::vector<std::u16string> notices;
    std::vector<int16_t> queryAnswers;
    HallPeer peer;
    std::unique_ptr<NW_clsNetWork> net;
    std::vector<int> pids;
};

TEST_F(HallRoomList, CategoryButtonsFollowTheTopRoomsAndButtonTwelveIsAlwaysTheTaskArea) {
    for (int tops : {0, 4, 11, 12}) {
        SCOPED_TRACE(tops);
        Mod_Room::ClearRoomTable();
        for (int b = 1; b <= 12; ++b) {
            Hall().Buttons(b).SetVisible(1);
            Hall().Buttons(b).SetTag(u"old");
        }
        for (int i = 1; i <= tops; ++i) AddRoom(i, 0, 0, i);
        Link();
        Mod_Room::ShowRoomList();
        for (int b = 1; b <= 11; ++b) {
            tk::UI_clsButton& button = Hall().Buttons(b);
            if (b <= tops) {
                EXPECT_NE(button.Visible(), 0) << b;
                EXPECT_EQ(ToUtf8(button.Tag()), std::to_string(b)) << b;
                EXPECT_EQ(ToUtf8(button.tooltiptext()), "说明" + std::to_string(b)) << b;
            } else {
                EXPECT_EQ(button.Visible(), 0) << b;
                EXPECT_EQ(button.Tag(), u"") << b;
            }
        }
        EXPECT_NE(Hall().Buttons(12).Visible(), 0);
        EXPECT_EQ(Hall().Buttons(12).Tag(), kTask);
        EXPECT_EQ(Hall().Buttons(12).tooltiptext(), kTask);
    }
}

TEST_F(HallRoomList, TilesShowTheFirstFifteenChildrenAndTheTaskAreaOnlyTheRoseTile) {
    AddRoom(1, 0, 0, 1);
    AddRoom(2, 0, 0, 2);
    AddRoom(3, 0, 0, 3);
    for (int i = 0; i < 20; ++i) AddRoom(100 + i, 500 + i, 1, 300 + i);
    for (int i = 0; i < 5; ++i) AddRoom(200 + i, 600 + i, 2, 400 + i);
    for (int i = 0; i < 2; ++i) AddRoom(300 + i, 700 + i, 3, 410 + i);
    Link();
    Mod_Room::ShowSubRoomList(1);
    std::vector<std::string> want;
    for (int i = 0; i < 15; ++i) want.push_back(std::to_string(11 + i) + ":" + std::to_string(4 + i) + ":房间" + std::to_string(100 + i));
    EXPECT_EQ(Tiles(), want);
    EXPECT_TRUE(Shows(11, 300, 0));
    EXPECT_EQ(Hall().Pictures(11).canmove(), 0);
    EXPECT_EQ(ToUtf8(Hall().Pictures(25).tooltiptext()), "说明114");

    // From five children to two: tiles 13 to 15 hidden with no room.
    Mod_Room::ShowSubRoomList(2);
    ASSERT_EQ(Tiles().size(), 5u);
    Mod_Room::ShowSubRoomList(3);
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"11:29:房间300", "12:30:房间301"}));
    for (int p = 13; p <= 15; ++p) EXPECT_EQ(Hall().Pictures(p).Goods_Index(), 0);

    // No such room, and a room without children: nothing shown.
    for (int32_t id : {999, 100}) {
        Mod_Room::ShowSubRoomList(id);
        EXPECT_TRUE(Tiles().empty()) << id;
    }

    // The task area: picture 11 with frame 0 of picture 72, label 2 "玫瑰任务".
    Mod_Room::ShowSubRoomList(1);
    Mod_Room::ShowTaskRoomList();
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"11:0:玫瑰任务"}));
    EXPECT_TRUE(Shows(11, 72, 0));
    EXPECT_EQ(Hall().Pictures(11).Goods_Name(), kTask);
    EXPECT_EQ(ToUtf8(Hall().Pictures(11).tooltiptext()), "玫瑰任务");
}

TEST_F(HallRoomList, TheHallShowsTheUsersFiguresAndHead) {
    struct Case {
        int32_t head;
        int32_t picture;
    };
    for (const Case& c : {Case{1, 94}, Case{2, 95}, Case{0, 95}}) {
        SCOPED_TRACE(c.head);
        myinfo.userId = 1234567;
        myinfo.nickname = u"快乐的牌友";
        myinfo.gold = 50000;
        myinfo.headKind = c.head;
        myinfo.roomId = 77;
        Mod_Room::ShowRoom();
        Mod_Room::ShowBaseInfo();
        EXPECT_EQ(Mod_Room::ClientState, 2);
        EXPECT_NE(Hall().DxForm().Visible(), 0);
        EXPECT_EQ(myinfo.roomId, 0);
        EXPECT_EQ(ToUtf8(Hall().Labels(26).caption()), "1234567");
        EXPECT_EQ(ToUtf8(Hall().Labels(18).caption()), "快乐的牌友");
        EXPECT_EQ(ToUtf8(Hall().Labels(22).caption()), "50000");
        EXPECT_TRUE(Shows(36, c.picture, 0));
    }
}

TEST_F(HallRoomList, TheHoverLookMovesFromPictureToPicture) {
    AddRoom(1, 0, 0, 1);
    AddRoom(11, 101, 1, 299);
    AddRoom(12, 102, 1, 300);
    AddRoom(13, 103, 1, 301);
    Link();
    frameCount[301] = 1;
    Mod_Room::ShowSubRoomList(1);
    Hall().Pictures(2).SetVisible(1);

    // Picture 2 under the mouse, then tile 12 (picture 300): 2 gets frame 0 of 246 back, the tile
    // frame 1 of 300 at frame 0's size, and stays where it is.
    Mod_Room::Room_PictureMouseMove(2);
    EXPECT_TRUE(Shows(2, 246, 1));
    Mod_Room::Room_PictureMouseMove(12);
    EXPECT_TRUE(Shows(2, 246, 0));
    EXPECT_TRUE(Shows(12, 300, 1));
    EXPECT_FLOAT_EQ(Hall().Pictures(12).width(), 40.0f);
    EXPECT_EQ(Hall().Pictures(12).canmove(), 0);
    EXPECT_EQ(Mod_Events::HoverTile, 12);
    // The same picture again: restored and hovered again.
    Mod_Room::Room_PictureMouseMove(12);
    EXPECT_TRUE(Shows(12, 300, 1));

    // Picture 9 has no engine picture: the hover moves there, nothing else changes but tile 12.
    asked.clear();
    Mod_Room::Room_PictureMouseMove(9);
    EXPECT_EQ(Mod_Events::HoverTile, 9);
    EXPECT_TRUE(Shows(12, 300, 0));
    EXPECT_EQ(asked, (std::vector<int32_t>{7300}));
    // A picture of one frame shows no hover look.
    Mod_Room::Room_PictureMouseMove(13);
    EXPECT_TRUE(Shows(13, 301, 0));
    // The task tile's picture is 72.
    Mod_Room::ShowTaskRoomList();
    Mod_Room::Room_PictureMouseMove(11);
    EXPECT_TRUE(Shows(11, 72, 1));
}

TEST_F(HallRoomList, CategoryButtonsSelectTopRoomsEnterAndTheTaskButtonShowsTheRoseTile) {
    ConnectPeer();
    AddRoom(1, 0, 0, 1);
    AddRoom(2, 0, 0, 2);
    AddRoom(3, 0, 0, 3);   // Roomid 0, four children
    AddRoom(4, 57, 0, 4, u"game4", 5);  // entered at once, its own game
    for (int i = 0; i < 4; ++i) AddRoom(30 + i, 300 + i, 3, 330 + i, u"game1", 3);
    AddRoom(41, 410, 4, 441, u"game1", 3);
    AddRoom(5, 58, 0, 5);  // entered at once, no game named
    Link();
    Mod_Room::ShowRoomList();
    Hall().Buttons(2).SetState(8);
    Hall().Pictures(39).SetVisible(1);

    Mod_Room::Room_ButtonClick(3);
    for (int b = 1; b <= 12; ++b) EXPECT_EQ(Hall().Buttons(b).State() == 8, b == 3) << b;
    EXPECT_EQ(Tiles().size(), 4u);
    EXPECT_EQ(Hall().Pictures(39).Visible(), 0);

    // A top-level room with a server room id: its children, (10,4) with 57, no selected look;
    // the room's own game recorded, so that the answer starts it (none recorded before).
    myinfo = MyInfoRecord{};
    Mod_Room::Room_ButtonClick(4);
    ASSERT_TRUE(peer.WaitReceived(1));
    EXPECT_EQ(RoomEntries(), std::vector<int32_t>{57});
    for (int b = 1; b <= 12; ++b) EXPECT_NE(Hall().Buttons(b).State(), 8) << b;
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"11:9:房间41"}));
    EXPECT_EQ(myinfo.gameFolder, u"game4");
    EXPECT_EQ(myinfo.gameExe, u"game4.exe");
    EXPECT_EQ(myinfo.relationId, 4);
    EXPECT_EQ(myinfo.roomRid, 57);
    EXPECT_EQ(myinfo.gameId, 5);
    EXPECT_EQ(myinfo.roomName, u"房间4");
    // One naming no game: (10,4) with 58, the last game room kept.
    Mod_Room::Room_ButtonClick(5);
    ASSERT_TRUE(peer.WaitReceived(2));
    EXPECT_EQ(RoomEntries(), (std::vector<int32_t>{57, 58}));
    EXPECT_EQ(myinfo.gameFolder, u"game4");
    EXPECT_EQ(myinfo.relationId, 4);

    // A hidden category button does nothing; button 12 the task area.
    Mod_Room::Room_ButtonClick(3);
    Mod_Room::Room_ButtonClick(6);
    EXPECT_EQ(Hall().Buttons(3).State(), 8);
    EXPECT_EQ(Tiles().size(), 4u);
    Mod_Room::Room_ButtonClick(12);
    for (int b = 1; b <= 12; ++b) EXPECT_EQ(Hall().Buttons(b).State() == 8, b == 12) << b;
    EXPECT_EQ(Tiles(), (std::vector<std::string>{"11:0:玫瑰任务"}));
    Mod_Room::Room_ButtonClick(13);
    EXPECT_EQ(Hall().Buttons(12).State(), 8);
    for (int i = 0; i < 20; ++i) net->Poll(1);
    EXPECT_EQ(RoomEntries().size(), 2u);
}

TEST_F(HallRoomList, AGameTileChecksTheRunningGameAndTheQueueThenStartsTheLauncher) {
    struct Folder {
        std::filesystem::path path = ProcessTempPath("qx_hall_tiles");
        Folder() {
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path);
        }
        ~Folder() { std::filesystem::remove_all(path); }
    } dir;
    const std::filesystem::path args = dir.path / "args.txt";
    const std::filesystem::path launcher = dir.path / "launch";
    {
        std::ofstream out(launcher);
        out << "#!/bin/sh\necho \"$@\" > " << args.string() << ".new && mv " << args.string() << ".new " << args.string() << "\n";
    }
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    // A game program of its own name, running.
    const std::string running = "qxtile" + std::to_string(platform::sys::CurrentProcessId() % 100000);
    std::filesystem::copy_file("/bin/sleep", dir.path / running);
    const int pid = platform::sys::StartProcess((dir.path / running).string(), {"60"});
    ASSERT_GT(pid, 0);
    pids.push_back(pid);
    ASSERT_TRUE(qxtest::SleepUntil([&] { return platform::sys::IsProgramRunning(running); }, std::chrono::milliseconds(2),
                                   qxtest::kStartBound))
        << running << " not running";

    AddRoom(1, 0, 0, 1);
    AddRoom(11, 3001, 1, 301, u"game1", 3);
    AddRoom(12, 3002, 1, 302, FromUtf8(running), 5);
    AddRoom(13, 0, 1, 303, u"game1", 3);   // no server room id
    AddRoom(14, 3004, 1, 304, u"", 3);     // no program
    Link();
    Mod_Room::ShowSubRoomList(1);
    Mod_Game::MainWindow = 4242;

    struct Case {
        const char* name;
        int16_t tile;
        std::function<void()> before;
        const char16_t* notice;  // "" none
        bool starts;
    };
    const std::u16string queued = u"该游戏等待下载中，请稍后。。。";
    const Case cases[] = {
        {"no server room id", 13, [] {}, u"", false},
        {"no program", 14, [] {}, u"", false},
        {"this room's game runs", 12, [&] { myinfo.roomId = 3002; }, u"已在该游戏中！", false},
        {"another game runs", 11, [&] { myinfo.gameExe = FromUtf8(running) + u".exe"; },
         u"您已经在游戏中，请先退出正在进行的游戏，再开始新游戏！", false},
        {"queued", 11, [] { Mod_Function::QueueLoadDown(1, 3, u"房间11", 3001, u"game1"); }, queued.c_str(), false},
        {"no launcher", 11, [&] { Mod_Game::LauncherPath = FromUtf8((dir.path / "none" / "launch").string()); },
         u"launch.exe丢失，启动游戏失败！", false},
        {"free entry of the game", 11, [] {
             Mod_Function::QueueLoadDown(1, 3, u"房间11", 3001, u"game1");
             myinfo.loadDownList[1].InUse = 0;
         }, u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        myinfo = MyInfoRecord{};
        Mod_Function::ResetLoadDown();
        Mod_Game::LauncherPath = FromUtf8(launcher.string());
        notices.clear();
        queryAnswers.clear();
        std::filesystem::remove(args);
        c.before();
        Mod_Function::LoadDownQuery().visible = true;
        Mod_Room::Room_PictureMouseClick(c.tile);
        EXPECT_EQ(notices, *c.notice ? std::vector<std::u16string>{c.notice} : std::vector<std::u16string>{});
        if (!c.starts) {
            EXPECT_EQ(myinfo.roomRid, 0);
            continue;
        }
        // The download question is answered "取 消" first; the room recorded, the launcher run.
        EXPECT_EQ(queryAnswers, std::vector<int16_t>{3});
        EXPECT_EQ(myinfo.relationId, 11);
        EXPECT_EQ(myinfo.roomName, u"房间11");
        EXPECT_EQ(myinfo.roomRid, 3001);
        EXPECT_EQ(myinfo.gameId, 3);
        EXPECT_EQ(myinfo.gameFolder, u"game1");
        EXPECT_EQ(myinfo.gameExe, u"game1.exe");
        // The launcher script runs on its own: its arguments are waited for.
        EXPECT_TRUE(qxtest::SleepUntil([&] { return std::filesystem::exists(args); }, std::chrono::milliseconds(2),
                                       qxtest::kStartBound))
            << "the launcher wrote no " << args;
        std::ifstream in(args);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "4242-game1-3");
    }

    // The function pictures and the rose tile go to their own handlers (picture 7, the draw, opens
    // the draw window itself).
    std::vector<int16_t> functions, roses;
    Mod_Room::HallPictures().FunctionPictureClick = [&](int16_t p) { functions.push_back(p); };
    Mod_Room::HallPictures().RoseTaskClick = [&](int16_t p) { roses.push_back(p); };
    Mod_Room::ShowTaskRoomList();
    for (int16_t p : {1, 7, 8, 11, 26}) Mod_Room::Room_PictureMouseClick(p);
    EXPECT_EQ(functions, (std::vector<int16_t>{1}));
    EXPECT_EQ(roses, std::vector<int16_t>{11});
}

// The card game's tile with the fake launcher installed as `launch`: the launcher offers an update
// of a game that is not installed, the question names the room, "下 载" answers 1, the package's
// size, download and install progress fill the list window ("游戏安装"), and the end of the update
// sends (10,4) with the room's server room id.
TEST_F(HallRoomList, ACardGameTileRunsTheLauncherThroughTheDownloadToTheRoomEntry) {
    namespace win = platform::window;
    ConnectPeer();
    struct Folder {
        std::filesystem::path path = ProcessTempPath("qx_hall_tile_launch");
        Folder() {
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path / "games");
        }
        ~Folder() { std::filesystem::remove_all(path); }
    } dir;
    std::filesystem::copy_file(std::string(QX_BIN_DIR) + "/qx-fakelauncher", dir.path / "launch");
    for (const char* lib : qxtest::kPlatformLibraries)
        std::filesystem::create_symlink(std::string(QX_BIN_DIR) + "/" + lib, dir.path / lib);
    std::ofstream(dir.path / "fakelauncher.txt") << "hwnd\npost 506 0\nwait 507\npost 501 1000\npost 502 400\n"
                                                    "post 504 50\npost 505 0\nend\n";
    win::CreateParams p;
    p.title = u"main";
    p.proc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); };
    const win::HWND main = win::CreateWindow(p);
    ASSERT_NE(main, 0);
    Mod_DEs::InstallSubWndProc(main);
    Mod_Game::MainWindow = main;
    Mod_Game::LauncherPath = FromUtf8((dir.path / "launch").string());
    Mod_Game::GamesPath = FromUtf8((dir.path / "games").string() + "/");

    AddRoom(1, 0, 0, 1);
    AddRoom(11, 101, 1, 11, u"qxtilegame", 16777218);
    Link();
    Mod_Room::ShowSubRoomList(1);
    Mod_Room::Room_PictureMouseClick(11);
    ASSERT_TRUE(notices.empty());
    // Bounded by real time: the launcher is another process, started here.
    auto pumpUntil = [&](const std::function<bool()>& done) {
        return qxtest::StepUntil(done, [&] {
            win::WaitMessage(10);
            win::PumpMessages();
            net->Poll(0);
        }, qxtest::kStartBound);
    };
    ASSERT_TRUE(pumpUntil([] { return Mod_Function::LoadDownQuery().visible; }));
    EXPECT_EQ(Mod_Function::LoadDownQuery().label2, u"房间11未安装，是否下载？");
    Mod_Function::loadDownQuery_ButtonClick(1);
    ASSERT_TRUE(pumpUntil([&] { return !RoomEntries().empty(); }));
    EXPECT_EQ(RoomEntries(), std::vector<int32_t>{101});
    EXPECT_EQ(myinfo.roomRid, 101);
    EXPECT_EQ(Mod_Function::LoadDownShow().label1, u"游戏安装");
    EXPECT_EQ(Mod_Function::LoadDownShow().progressValue, 50);
    EXPECT_TRUE(notices.empty());
    win::DestroyWindow(main);
    std::ifstream args(dir.path / "fakelauncher.args");
    std::string line;
    std::getline(args, line);
    EXPECT_EQ(line, std::to_string(main) + "-qxtilegame-16777218");
    std::ifstream log(dir.path / "fakelauncher.log");
    std::stringstream got;
    got << log.rdbuf();
    EXPECT_NE(got.str().find("507 16777218 1\n"), std::string::npos) << got.str();
    Mod_DEs::OldWndProc = {};
    Mod_Game::GamesPath.clear();
}

}  // namespace
