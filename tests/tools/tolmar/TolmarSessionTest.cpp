// tolmar under a display server of its own, started by qx-fakeplatform as the platform client
// starts it: the splash, then the 1024 x 728 table window centred on a 1280 x 1024 screen; Alt+F4
// asks to leave, Esc closes the question, confirming it ends the program and frees its port; a
// start the platform client did not make shows its refusal box and ends.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/net/UdpSocket.h"
#include "tests/TestPaths.h"
#include "tests/tools/tolmar/TolmarSession.h"
#include "tests/toolkit/support/GoldenImage.h"
#include "tools/hallpeer/HallPeer.h"

namespace {

using qxtest::TolmarSession;

const std::string kLine = "127.0.0.1-1-101-tok3n-42-50000-wendrel-%PORT%-\u91d1\u5e01\u573a-\u65b0\u624b\u573a-player1-11";

// The picture against the committed one (rewritten instead with QX_UPDATE_GOLDEN=1), leaving out
// the game cursor's square at (cursorX, cursorY) of the picture: the engine animates it.
int AgainstGolden(FIBITMAP* shot, const std::string& name, int levels, int cursorX = -100, int cursorY = -100) {
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/" + name;
    if (toolkit::test::UpdatingGolden()) return FreeImage_Save(FIF_PNG, shot, path.c_str(), 0) ? 0 : -1;
    toolkit::test::GoldenTolerance t;
    t.levels = levels;
    t.skip = [cursorX, cursorY](int x, int y, const BYTE*) {
        return x >= cursorX - 4 && x < cursorX + 40 && y >= cursorY - 4 && y < cursorY + 40;
    };
    return toolkit::test::CompareWithGolden(shot, path, t);
}

bool NotBlank(FIBITMAP* shot) {
    const int w = static_cast<int>(FreeImage_GetWidth(shot)), h = static_cast<int>(FreeImage_GetHeight(shot));
    for (int y = 0; y < h; ++y) {
        const BYTE* p = FreeImage_GetScanLine(shot, y);
        for (int x = 0; x < 3 * w; ++x)
            if (p[x] > 16) return true;
    }
    return false;
}

// The same drawn picture twice in a row: the window has settled.
FIBITMAP* Settled(TolmarSession& s, int x, int y, int w, int h) {
    FIBITMAP* last = nullptr;
    FIBITMAP* shot = s.WaitShot(x, y, w, h, [&](FIBITMAP* now) {
        const bool same = last && qxtest::DifferingPixels(last, now) == 0 && NotBlank(now);
        if (last) FreeImage_Unload(last);
        last = same ? nullptr : FreeImage_Clone(now);
        return same;
    });
    if (last) FreeImage_Unload(last);
    return shot;
}

// A game server that takes the connection and answers nothing: the table waits for its login.
std::string LineFor(const HallPeer& server) {
    std::string line = kLine;
    line.replace(line.find("-1-"), 3, "-" + std::to_string(server.Port()) + "-");
    return line;
}

TEST(TolmarSession, TableWindowExitQuestionAndEnd) {
    HallPeer server;
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineFor(server))) << s.Error();
    const auto table = s.WaitWindow(1024, 728);
    ASSERT_TRUE(table) << "no table window";
    EXPECT_EQ(table->x, 128);
    EXPECT_EQ(table->y, 148);
    // The pointer rests on the table's free corner and the keyboard follows it.
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(table->x + 600), std::to_string(table->y + 400)}), 0);
    // Drawn, with the game cursor where the pointer rests (the motion has been handled).
    FIBITMAP* drawn = s.WaitShot(table->x, table->y, 1024, 728, [](FIBITMAP* shot) {
        const BYTE* row = FreeImage_GetScanLine(shot, 728 - 1 - 404);
        for (int x = 600; x < 616; ++x)
            if (row[3 * x] > 16 || row[3 * x + 1] > 16 || row[3 * x + 2] > 16) return true;
        return false;
    });
    ASSERT_NE(drawn, nullptr) << "the table was never drawn with the cursor at the pointer";
    FreeImage_Unload(drawn);
    FIBITMAP* plain = Settled(s, table->x, table->y, 1024, 728);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(AgainstGolden(plain, "table.png", 2, 600, 400), 0);

    const int qx = table->x + 352, qy = table->y + 284;
    FIBITMAP* before = s.Shot(qx, qy, 320, 160);
    ASSERT_EQ(s.Xdotool({"key", "alt+F4"}), 0);
    FIBITMAP* question = s.WaitShot(qx, qy, 320, 160, [&](FIBITMAP* now) { return qxtest::DifferingPixels(before, now) > 1000; });
    ASSERT_NE(question, nullptr) << "no exit question";
    FreeImage_Unload(question);
    question = Settled(s, qx, qy, 320, 160);
    EXPECT_EQ(AgainstGolden(question, "exit_question.png", 2, 600 - 352, 400 - 284), 0);
    FreeImage_Unload(question);

    ASSERT_EQ(s.Xdotool({"key", "Escape"}), 0);
    FIBITMAP* gone = s.WaitShot(qx, qy, 320, 160, [&](FIBITMAP* now) { return qxtest::DifferingPixels(before, now) == 0; });
    EXPECT_NE(gone, nullptr) << "Esc left the question open";
    if (gone) FreeImage_Unload(gone);

    ASSERT_EQ(s.Xdotool({"key", "alt+F4"}), 0);
    question = s.WaitShot(qx, qy, 320, 160, [&](FIBITMAP* now) { return qxtest::DifferingPixels(before, now) > 1000; });
    ASSERT_NE(question, nullptr);
    FreeImage_Unload(question);
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(qx + 90), std::to_string(qy + 126), "click", "1"}), 0);
    int code = -1;
    ASSERT_TRUE(s.WaitEnd(30000, &code)) << "tolmar did not end after the leave was confirmed";
    EXPECT_EQ(code, 0);
    EXPECT_NE(s.Record().find("exit"), std::string::npos) << s.Record();
    // Its local-link port is free again.
    for (uint16_t port = 9000; port < 9010; ++port) {
        platform::net::UdpSocket probe;
        EXPECT_EQ(probe.Bind(port), platform::net::sckNoError) << port;
    }
    FreeImage_Unload(before);
    FreeImage_Unload(plain);
}

TEST(TolmarSession, StartedWithoutThePlatformShowsTheRefusalAndEnds) {
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartAlone("127.0.0.1-1-101-tok3n-42-50000-wendrel-9100-c-r-player1-11")) << s.Error();
    const auto box = s.WaitWindow(0, 0);
    ASSERT_TRUE(box) << "no refusal box";
    FIBITMAP* shot = Settled(s, box->x, box->y, box->width, box->height);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(AgainstGolden(shot, "refusal_box.png", 8), 0);
    FreeImage_Unload(shot);
    ASSERT_EQ(s.Xdotool({"mousemove", std::to_string(box->x + box->width / 2), std::to_string(box->y + box->height / 2)}), 0);
    ASSERT_EQ(s.Xdotool({"key", "Return"}), 0);
    int code = -1;
    ASSERT_TRUE(s.WaitEnd(30000, &code));
    EXPECT_EQ(code, 1);
}

// The game server (the server test peer, answering the login with 0): the program connects, logs
// in with its command line's user, token and room, and announces its local-link port to the
// platform client, which records the datagram.
TEST(TolmarSession, LogsInToTheGameServerAndAnnouncesItsPort) {
    HallPeer server;
    server.On(1, 1, {PeerAction::Send(1, 1, std::string(1, '\0'))});
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineFor(server))) << s.Error();
    ASSERT_TRUE(server.WaitReceived(1, 30000)) << "no login";
    const PeerPacket login = server.Received()[0];
    EXPECT_EQ(login.header.cmdBType, 1);
    EXPECT_EQ(login.header.cmdSType, 1);
    ASSERT_EQ(login.body.size(), 41u);
    EXPECT_EQ(login.body.substr(0, 10), std::string("\x2a\0\0\0tok3n\0", 10));
    EXPECT_EQ(login.body.substr(36), std::string("\x65\0\0\0\0", 5));  // room 101, flag 0
    // The announcement: (9,9), 14 bytes, the program's port from 9000 on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool announced = false;
    while (!announced && std::chrono::steady_clock::now() < deadline) {
        announced = s.Record().find(" 000900090FFF000E0000000023") != std::string::npos;
        if (!announced) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(announced) << s.Record();
}

// The platform client's datagrams reach the running program through its frame: a gold update,
// then the platform's exit (3,1) with 1: the program sends the leave request to the game server,
// tells the platform client the game ended and ends.
TEST(TolmarSession, PlatformsExitDatagramEndsTheGame) {
    HallPeer server;
    server.On(1, 1, {PeerAction::Send(1, 1, std::string(1, '\0'))});
    ASSERT_TRUE(server.Start());
    TolmarSession s;
    ASSERT_TRUE(s.StartDisplay(1280, 1024)) << s.Error();
    ASSERT_TRUE(s.StartWithPlatform(LineFor(server), {"--send", "1,1,00000000000F4240", "--send", "3,1,01"})) << s.Error();
    int code = -1;
    ASSERT_TRUE(s.WaitEnd(60000, &code)) << "tolmar did not end on the platform's exit: " << s.Record();
    EXPECT_EQ(code, 0);
    bool left = false;
    for (const auto& p : server.Received()) left = left || (p.header.cmdBType == 1 && p.header.cmdSType == 2);
    EXPECT_TRUE(left) << "no leave request";
    EXPECT_NE(s.Record().find(" 000300010FFF000B000001"), std::string::npos) << s.Record();
}

}  // namespace
