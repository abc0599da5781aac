// Whole update runs in the test process against nginx on ten loopback addresses: the roads of a
// run, resume, and the mends (a server that answers a ranged request with the whole file).
#include "tests/WaitBound.h"
#include "tests/launcher/common/NginxServer.h"
#include "tests/launcher/update/UpdateFixture.h"
#include "tests/launcher/update/UpdateTrees.h"
#include "tools/httppeer/HttpPeer.h"

#include <thread>

namespace qxtest {
namespace {

std::vector<std::string> TenAddresses() {
    std::vector<std::string> a;
    for (int i = 1; i <= 10; ++i) a.push_back("127.0.0." + std::to_string(i));
    return a;
}

class UpdateRoads : public UpdateRunTest {
protected:
    // The base set-up comes first because it sets `root`, where Servers writes update.ini. That
    // file needs the port, so it is written only after nginx has started. The forced connectivity
    // is undone by the base TearDown.
    void SetUp() override {
        UpdateRunTest::SetUp();
        platform::net::SetInternetConnectedForTest(true);
        srv = serverDir.Path();
        std::string error;
        ASSERT_TRUE(nginx.Start(srv, TenAddresses(), &error)) << error;
        Servers(TenAddresses(), nginx.Port());
    }

    std::string Url(const std::string& address, const std::string& path) const {
        return "http://" + address + ":" + std::to_string(nginx.Port()) + path;
    }

    // Access-log lines whose request names `part`.
    std::vector<std::string> Requests(const std::string& part) const {
        // A plain substring match that keeps the order of the log. The log covers the whole test,
        // so a test with several runs has to compare counts.
        std::vector<std::string> r;
        for (const auto& line : nginx.AccessLog())
            if (line.find(part) != std::string::npos) r.push_back(line);
        return r;
    }

    // Members are destroyed in reverse order, so `nginx` goes before the folder it serves.
    TempDir serverDir{"qx-srv"};
    std::string srv;
    NginxServer nginx;
    UpdateTree tree;
};

TEST_F(UpdateRoads, HallModeWithNothingToInstallStartsThePlatformClient) {
    tree.WritePlatform(srv, kHallId);
    HallTarget("1.0.0.5");
    Begin();
    ASSERT_TRUE(RunToEnd(100));
    EXPECT_EQ(Path(), (std::vector<int32_t>{2, 7, 8, 9, 10}));
    // ReadFile gives an optional, so a missing file compares unequal and fails here.
    EXPECT_EQ(ReadFile(root + "/ini/room_info.xml"), tree.room);
    // The platform client gets the installed version as its command line.
    // The started program writes it.
    qxtest::SleepUntil([&] { return ReadFile(root + "/started.txt").has_value(); }, std::chrono::milliseconds(10),
                       qxtest::kStartBound);
    // The script from HallTarget writes started.tmp and then renames it, so once started.txt
    // exists it is complete and the wait above need not look at its content.
    EXPECT_EQ(ReadFile(root + "/started.txt"), "1.0.0.5\n");
    EXPECT_TRUE(win::headless::TakeMessageBoxes().empty());
    // Only the first five servers were asked (at once).
    const auto asked = Requests("/1.0.0.5.xml");
    // Without this check an empty log would let the loop below pass without testing a line.
    ASSERT_FALSE(asked.empty());
    for (const auto& line : asked) EXPECT_LE(std::stoi(line.substr(line.rfind('.', line.find('|')) + 1)), 5) << line;
}

TEST_F(UpdateRoads, FreshGameInstallOfferedAnsweredDownloadedCheckedInstalled) {
    tree.WriteGame(srv, {Url("127.0.0.4", "/packages/tolmar_1005.pkg")});
    GameTarget("tolmar", 9);
    answer = 1;
    Begin();
    ASSERT_TRUE(RunToEnd(200));
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 5, 6, 2, 10}));
    // LogError puts this word into its lines, so a logged error fails the test even when the run
    // recovers and ends well.
    for (const auto& line : log) if (line.find("出错") != std::string::npos) ADD_FAILURE() << line;
    const auto n = ReceivedNumbers();
    ASSERT_GE(n.size(), 5u);
    EXPECT_EQ(n.front(), LM_LAUNCHER_HWND);
    EXPECT_NE(received.front().lParam, 0);  // the launcher's window
    EXPECT_EQ(n[1], LM_UPDATE_OFFER);
    EXPECT_EQ(received[1].lParam, 0x01000005);  // the offered version, packed
    EXPECT_EQ(n[2], LM_PACKAGE_SIZE);
    EXPECT_EQ(received[2].lParam, static_cast<intptr_t>(tree.package.size()));
    // The first three messages have fixed places. How many progress messages follow depends on how
    // the data arrives, so `i` walks over each group and only its last value is checked.
    size_t i = 3;
    while (i < n.size() && n[i] == LM_DOWNLOAD_PROGRESS) ++i;
    EXPECT_GT(i, 3u);
    EXPECT_EQ(received[i - 1].lParam, static_cast<intptr_t>(tree.package.size()));
    const size_t unpackFrom = i;
    while (i < n.size() && n[i] == LM_UNPACK_PROGRESS) ++i;
    EXPECT_GT(i, unpackFrom);
    EXPECT_EQ(received[i - 1].lParam, 100);
    // Exactly one message may be left after the unpack group; this also guards the index below.
    ASSERT_EQ(i + 1, n.size());
    EXPECT_EQ(n[i], LM_UPDATE_DONE);
    for (const auto& m : received) EXPECT_EQ(m.wParam, 9);
    EXPECT_EQ(ReadFile(root + "/games/tolmar/tolmar"), "#!/bin/sh\nexit 0\n");
    EXPECT_TRUE(ReadFile(root + "/games/tolmar/ver.ini").value_or("").find("1.0.0.5") != std::string::npos);
}

TEST_F(UpdateRoads, APartialPackageIsResumedFromItsLength) {
    tree.WriteGame(srv, {Url("127.0.0.2", "/packages/tolmar_1005.pkg")});
    // Shorter than the package, whose uncompressed noise member alone has 150000 bytes. The prefix
    // is cut from the real package, so the joined file can match the MD5 in the descriptor.
    const size_t have = 123457;
    WriteFile(root + "/patch/tolmar_1005.pkg", tree.package.substr(0, have));
    GameTarget("tolmar", 9);
    Begin();
    ASSERT_TRUE(RunToEnd(200));
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 5, 6, 2, 10}));
    const auto fetched = Requests("/packages/tolmar_1005.pkg");
    ASSERT_EQ(fetched.size(), 1u);
    // The log must show the range `bytes=123457-`, status 206 and a body of just the missing
    // bytes.
    EXPECT_NE(fetched[0].find("|bytes=" + std::to_string(have) + "-|206|" + std::to_string(tree.package.size() - have)),
              std::string::npos)
        << fetched[0];
    EXPECT_EQ(ReadFile(root + "/games/tolmar/tolmar"), "#!/bin/sh\nexit 0\n");
}

TEST_F(UpdateRoads, CompleteOrOverlongPackagesOnDisk) {
    tree.WriteGame(srv, {Url("127.0.0.2", "/packages/tolmar_1005.pkg")});
    // Exactly the length: no download at all. One byte too long: deleted and fetched whole.
    for (const bool overlong : {false, true}) {
        SCOPED_TRACE(overlong);
        std::filesystem::remove_all(root + "/games");
        WriteFile(root + "/patch/tolmar_1005.pkg", tree.package + (overlong ? "x" : ""));
        // The fixture gathers states over its whole life, so Path() would otherwise join both
        // runs.
        states.clear();
        const size_t before = Requests("/packages/").size();
        GameTarget("tolmar", 9);
        Begin();
        ASSERT_TRUE(RunToEnd(200));
        EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 5, 6, 2, 10}));
        const auto fetched = Requests("/packages/");
        EXPECT_EQ(fetched.size() - before, overlong ? 1u : 0u);
        if (overlong) {
            // The dash stands where a range would be logged: the request asked for the whole file
            // and got status 200.
            EXPECT_NE(fetched.back().find("|-|200|"), std::string::npos) << fetched.back();
        }
        // GameTarget makes a new owner in each pass and overwrites the handle, so the old window
        // must go here. The zero keeps TearDown from destroying it twice.
        win::DestroyWindow(owner);
        owner = 0;
        received.clear();
    }
}

TEST_F(UpdateRoads, AWholeFileAnswerToARangedRequestRestartsThePackage) {
    // This first call only fills `tree.package` for the route's body. The descriptor with the real
    // URL has to wait until the peer has a port.
    tree.WriteGame(srv, {});
    httppeer::HttpPeer peer;
    ASSERT_TRUE(peer.Start("127.0.0.11"));
    httppeer::Route r;
    r.act = httppeer::Act::IgnoreRange;
    r.body = tree.package;
    peer.SetRoute("/p/tolmar_1005.pkg", r);
    tree.WriteGame(srv, {"http://127.0.0.11:" + std::to_string(peer.Port()) + "/p/tolmar_1005.pkg"});
    // The partial file on disk does not match the package: written at its offset, the whole
    // answer would leave a corrupt file.
    WriteFile(root + "/patch/tolmar_1005.pkg", std::string(5000, 'z'));
    GameTarget("tolmar", 9);
    Begin();
    ASSERT_TRUE(RunToEnd(200));
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 5, 6, 2, 10}));
    // One request means that the launcher starts over with the answer it is already receiving and
    // does not ask again.
    ASSERT_EQ(peer.Requests().size(), 1u);
    EXPECT_NE(peer.Requests()[0].find("Range: bytes=5000-"), std::string::npos);
}

TEST_F(UpdateRoads, AStaleRoomListIsDeletedAndFetchedAgain) {
    tree.WritePlatform(srv, kHallId);
    HallTarget("1.0.0.5");
    WriteFile(root + "/ini/room_info.xml", "stale");
    Begin();
    ASSERT_TRUE(RunToEnd(200));
    // newinfo.xml carries the MD5 of `tree.room`, which "stale" cannot match. Compared with the
    // run without an old list, the path gains 11, 8, 9 before it ends in 10.
    EXPECT_EQ(Path(), (std::vector<int32_t>{2, 7, 8, 9, 11, 8, 9, 10}));
    EXPECT_EQ(ReadFile(root + "/ini/room_info.xml"), tree.room);
}

}  // namespace
}  // namespace qxtest
