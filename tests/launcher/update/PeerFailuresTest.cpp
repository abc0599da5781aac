// Update runs against the scripted peer: heads that lose the race, heads in pieces, redirects,
// stalled bodies, resets, the failure codes of a run, the heartbeat limit and the bad-host table.
#include "tests/WaitBound.h"
#include "tests/launcher/common/NginxServer.h"
#include "tests/launcher/update/UpdateFixture.h"
#include "tests/launcher/update/UpdateTrees.h"
#include "tools/httppeer/HttpPeer.h"

#include <algorithm>
#include <thread>

namespace qxtest {
namespace {

using httppeer::Act;

class PeerRuns : public UpdateRunTest {
protected:
    void SetUp() override {
        UpdateRunTest::SetUp();
        platform::net::SetInternetConnectedForTest(true);
        ASSERT_TRUE(peer.Start("127.0.0.1"));
        // Server 1 is the peer; the other nine addresses have nothing on its port.
        std::vector<std::string> hosts;
        for (int i = 1; i <= 10; ++i) hosts.push_back("127.0.0." + std::to_string(i));
        Servers(hosts, peer.Port());
    }

    void Route(const std::string& path, Act act, std::string body = {}, size_t stallAfter = 0) {
        httppeer::Route r;
        r.act = act;
        r.body = std::move(body);
        r.stallAfter = stallAfter;
        peer.SetRoute(path, r);
    }

    std::string PackageUrl() const { return "http://127.0.0.1:" + std::to_string(peer.Port()) + "/p/tolmar_1005.pkg"; }

    // gameinfo.xml of game 9 served by the peer, its package at PackageUrl().
    void GameOnPeer(Act packageAct, size_t stallAfter = 0) {
        const std::string package = GamePackage();
        Route(PublishPath("9/gameinfo.xml"), Act::Serve,
              TreeDescriptor({{"v", "1.0.0.5"}, {"na", "tolmar_1005.pkg"}, {"leng", std::to_string(package.size())},
                              {"c", Md5Hex(package)}, {"n", "1"}, {"u1", PackageUrl()}}));
        Route("/p/tolmar_1005.pkg", packageAct, package, stallAfter);
        Route(PublishPath("9/1.0.0.5.xml"), Act::Serve, TreeDescriptor({{"na", ""}, {"n", "0"}}));
        packageSize = package.size();
    }

    std::vector<intptr_t> Failures() const {
        std::vector<intptr_t> f;
        for (const auto& m : received)
            if (m.msg == LM_UPDATE_FAILED) f.push_back(m.lParam);
        return f;
    }

    httppeer::HttpPeer peer;
    size_t packageSize = 0;
};

// A head that cannot win: the channel fails, and with every channel failed the step retries.
TEST_F(PeerRuns, RefusedHeadsFailTheirChannel) {
    struct Case {
        const char* name;
        Act act;
        int status;
    } cases[] = {{"no length", Act::NoLength, 200}, {"zero length", Act::ZeroLength, 200},
                 {"kav server", Act::KavServer, 200}, {"not found", Act::Status, 404},
                 {"redirect outside the package step", Act::Redirect, 302}, {"reset", Act::Reset, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httppeer::Route r;
        r.act = c.act;
        r.status = c.status;
        r.body = TreeDescriptor({{"na", ""}, {"n", "0"}});
        r.location = "http://127.0.0.1/elsewhere.xml";
        peer.SetRoute(PublishPath("9/gameinfo.xml"), r);
        states.clear();
        GameTarget("tolmar", 9);
        Begin();
        Tick();  // state 1: five channels, one to the peer; all fail
        EXPECT_EQ(Path(), (std::vector<int32_t>{1, 11}));
        EXPECT_EQ(frmUpdate::FailCount, 5);
        EXPECT_EQ(frmUpdate::RetryCount, 1);
        frmUpdate::Form_Unload();
        win::DestroyWindow(owner);
        owner = 0;
        frmUpdate::RetryCount = 0;
    }
}

TEST_F(PeerRuns, AHeadInPiecesIsGatheredUntilItsBlankLine) {
    httppeer::Route r;
    r.act = Act::SplitHead;
    r.piece = 5;
    r.pauseMs = 15;
    r.body = TreeDescriptor({{"na", ""}, {"n", "0"}});
    peer.SetRoute(PublishPath("9/1.0.0.5.xml"), r);
    GameTarget("tolmar", 9, "1.0.0.5");
    Begin();
    ASSERT_TRUE(RunToEnd(20));
    EXPECT_EQ(Path(), (std::vector<int32_t>{2, 10}));
    EXPECT_EQ(ReceivedNumbers().back(), LM_UPDATE_DONE);
}

TEST_F(PeerRuns, AntivirusAnswerStopsTheRunWithCode3) {
    Route(PublishPath("9/gameinfo.xml"), Act::Antivirus, "blocked");
    GameTarget("tolmar", 9);
    Begin();
    ASSERT_TRUE(RunToEnd(20));
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 12}));
    EXPECT_EQ(Failures(), (std::vector<intptr_t>{kErrorAntivirus}));
}

TEST_F(PeerRuns, TooLittleDiskSpaceStopsTheRunWithCode4) {
    GameOnPeer(Act::Serve);
    frmUpdate::SetFreeSpaceProbe([this](const std::string&) { return static_cast<int64_t>(packageSize) - 1; });
    GameTarget("tolmar", 9);
    Begin();
    ASSERT_TRUE(RunToEnd(20));
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 12}));
    EXPECT_EQ(Failures(), (std::vector<intptr_t>{kErrorDiskFull}));
}

TEST_F(PeerRuns, ARunningTargetStopsTheInstallWithCode5) {
    GameOnPeer(Act::Serve);
    // The game's program runs from its folder: a copy of `sleep` under the game's name.
    std::filesystem::create_directories(root + "/games/tolmar");
    std::filesystem::copy_file("/bin/sleep", root + "/games/tolmar/tolmar");
    const int running = platform::sys::StartProcess(root + "/games/tolmar/tolmar", {"60"});
    ASSERT_GT(running, 0);
    const std::string program = root + "/games/tolmar/tolmar";
    const auto mapped = [&] {
        const auto modules = platform::sys::ProcessModules(running);
        return std::find(modules.begin(), modules.end(), program) != modules.end();
    };
    // Until its program is mapped.
    qxtest::SleepUntil(mapped, std::chrono::milliseconds(5), qxtest::kStartBound);
    ASSERT_TRUE(mapped());
    GameTarget("tolmar", 9);
    Begin();
    const bool ended = RunToEnd(50);
    platform::sys::TerminateProcess(running);
    ASSERT_TRUE(ended);
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 5, 6, 12}));
    EXPECT_EQ(Failures(), (std::vector<intptr_t>{kErrorTargetRunning}));
    EXPECT_FALSE(std::filesystem::exists(root + "/games/tolmar/ver.ini"));
}

// The servers of update.ini are on the loopback, which needs no way to the Internet: without one
// the run retries them all the same (the offline code 1 for other servers: RetryRules).
TEST_F(PeerRuns, NoConnectionAnywhereEndsWithCode2AlsoWithoutAWayToTheInternet) {
    peer.Stop();  // nothing listens on any server
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online);
        platform::net::SetInternetConnectedForTest(online);
        states.clear();
        received.clear();
        frmUpdate::RetryCount = 0;
        frmUpdate::UpdateError = 0;
        GameTarget("tolmar", 9, "1.0.0.5");
        Begin();
        ASSERT_TRUE(RunToEnd(100));
        EXPECT_EQ(Failures(), (std::vector<intptr_t>{kErrorRetryLimit}));
        EXPECT_EQ(std::count(states.begin(), states.end(), 11), 10);
        win::DestroyWindow(owner);
        owner = 0;
    }
}

TEST_F(PeerRuns, HallModeFailureIsShownInAMessageBox) {
    peer.Stop();
    HallTarget("1.0.0.5");
    Begin();
    ASSERT_TRUE(RunToEnd(100));
    const auto boxes = win::headless::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"更新失败，错误编号0x00000002。");
}

TEST_F(PeerRuns, AStalledPackageBodyIsRetriedByTheWatchdogAndResumed) {
    GameOnPeer(Act::Stall, 100000);
    GameTarget("tolmar", 9);
    Begin();
    // Through the offer into the download; the body stops after 100000 bytes.
    for (int t = 0; t < 10 && frmUpdate::ProcType != 4; ++t) Tick();
    ASSERT_EQ(frmUpdate::ProcType, 4);
    Tick(200);
    for (int i = 0; i < 2000 && frmUpdate::PatchOffset < 100000; ++i) frmUpdate::PumpOnce(2);
    ASSERT_EQ(frmUpdate::PatchOffset, 100000);
    // 300 silent ticks: the watchdog sends the run to the retry, which fetches the rest.
    Route("/p/tolmar_1005.pkg", Act::Serve, GamePackage());
    int silent = 0;
    while (frmUpdate::ProcType == 4 && silent < 400) {
        Tick(0);
        ++silent;
    }
    EXPECT_GE(silent, 299);
    EXPECT_LE(silent, 301);
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 11, 4, 5, 6, 2, 10}));
    const auto requests = peer.Requests();
    EXPECT_NE(requests[requests.size() - 2].find("Range: bytes=100000-"), std::string::npos);
}

// A package on a disk so slow that reading it whole takes longer than the watchdog allows (more
// ticks than its 300): the stand-in sends each piece as it is read, the body keeps arriving, and
// the package is offered, fetched in one go and installed.
TEST_F(PeerRuns, ABigPackageOnASlowDiskArrivesAsItIsReadAndIsInstalled) {
    patchpack::Contents c;
    c.version = "1.0.0.5";
    c.path = "games\\tolmar";
    const std::string big = Noise(8u << 20, 5);
    c.files = {{"games\\tolmar\\tolmar", "#!/bin/sh\nexit 0\n", false}, {"games\\tolmar\\big.bin", big, false}};
    c.folders = {"games", "games\\tolmar"};
    const std::string package = patchpack::Build(c);
    TempDir site{"qx-site"};
    WriteFile(site.Path() + "/tolmar_1005.pkg", package);
    httppeer::Route files;
    files.act = Act::Files;
    files.folder = site.Path();
    files.slowDisk = true;
    peer.SetRoute("/p/", files);
    Route(PublishPath("9/gameinfo.xml"), Act::Serve,
          TreeDescriptor({{"v", "1.0.0.5"}, {"na", "tolmar_1005.pkg"}, {"leng", std::to_string(package.size())},
                          {"c", Md5Hex(package)}, {"n", "1"}, {"u1", PackageUrl()}}));
    Route(PublishPath("9/1.0.0.5.xml"), Act::Serve, TreeDescriptor({{"na", ""}, {"n", "0"}}));
    GameTarget("tolmar", 9);
    Begin();
    for (int t = 0; t < 10 && frmUpdate::ProcType != 4; ++t) Tick(200);
    ASSERT_EQ(frmUpdate::ProcType, 4);
    Tick(200);  // the package is asked for
    // At each tick the disk gives a 400th of the package: what it gave has arrived before the next.
    const size_t step = package.size() / 400 + 1;
    size_t given = 0;
    int downloadTicks = 0;
    while (frmUpdate::ProcType == 4 && !frmUpdate::ProcPending && given < package.size()) {
        peer.LetDiskRead(step);
        given = std::min(given + step, package.size());
        const auto start = std::chrono::steady_clock::now();
        while (frmUpdate::PatchOffset < static_cast<double>(given) && !frmUpdate::ProcPending &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            frmUpdate::PumpOnce(2);
        ASSERT_EQ(frmUpdate::PatchOffset, static_cast<double>(given));
        Tick(0);
        ++downloadTicks;
    }
    EXPECT_GT(downloadTicks, frmUpdate::kWatchdogTicks);
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 5, 6, 2, 10}));
    const auto numbers = ReceivedNumbers();
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), LM_UPDATE_OFFER), 1);
    EXPECT_EQ(ReadFile(root + "/games/tolmar/big.bin"), big);
    EXPECT_EQ(peer.Requests().size(), 3u);  // the two descriptors and one request for the package
}

TEST_F(PeerRuns, RedirectsAreFollowedOnlyOverHttpAndAtMostFiveTimes) {
    // The package URL answers 302 to a second URL on the peer; the retry reaches it.
    GameOnPeer(Act::Serve);
    const std::string package = GamePackage();
    httppeer::Route moved;
    moved.act = Act::Redirect;
    moved.status = 302;
    moved.location = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/Moved/Tolmar.pkg";
    peer.SetRoute("/p/tolmar_1005.pkg", moved);
    Route("/Moved/Tolmar.pkg", Act::Serve, package);
    GameTarget("tolmar", 9);
    Begin();
    for (int t = 0; t < 10 && frmUpdate::UrlNum < 2; ++t) Tick(200);
    ASSERT_EQ(frmUpdate::UrlNum, 2);
    EXPECT_EQ(frmUpdate::UrlList[1], platform::text::FromUtf8(moved.location));  // letters kept
    for (int t = 0; t < 400 && frmUpdate::ProcType == 4; ++t) Tick(0);  // the watchdog
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 11, 4, 5, 6, 2, 10}));

    // Another scheme, or a sixth redirect of the run: the channel has failed.
    for (const auto& [location, count] : {std::pair<std::string, int32_t>{"https://127.0.0.1/x.pkg", 0},
                                          std::pair<std::string, int32_t>{moved.location, 5}}) {
        SCOPED_TRACE(location);
        win::DestroyWindow(owner);
        owner = 0;
        states.clear();
        std::filesystem::remove_all(root + "/games");
        std::filesystem::remove_all(root + "/patch");
        moved.location = location;
        peer.SetRoute("/p/tolmar_1005.pkg", moved);
        GameTarget("tolmar", 9);
        Begin();
        for (int t = 0; t < 10 && frmUpdate::ProcType != 4; ++t) Tick();
        frmUpdate::RedirectCount = count;
        Tick();
        EXPECT_EQ(Path(), (std::vector<int32_t>{1, 4, 11}));
        EXPECT_EQ(frmUpdate::UrlNum, 1);
        frmUpdate::Form_Unload();
    }
}

TEST_F(PeerRuns, ANonXmlDescriptorMarksItsHostBadUntilADescriptorIsRead) {
    Route(PublishPath("9/gameinfo.xml"), Act::Serve, "this is not xml");
    GameTarget("tolmar", 9);
    Begin();
    Tick();
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 11}));
    EXPECT_EQ(frmUpdate::server_Url_err[0], 1);  // host 0, odd channel
    Tick();  // retry
    Tick();  // hosts 5..9, all refuse
    Tick();  // retry
    Tick(300);  // back to hosts 0..4: the peer answers, but its head is ignored now
    for (int i = 0; i < 400 && peer.Requests().size() < 2; ++i) frmUpdate::PumpOnce(5);
    for (int i = 0; i < 20; ++i) frmUpdate::PumpOnce(5);
    EXPECT_EQ(peer.Requests().size(), 2u);
    EXPECT_EQ(Path(), (std::vector<int32_t>{1, 11, 1, 11, 1}));
    EXPECT_EQ(frmUpdate::FailCount, 4);  // the ignored channel neither won nor failed
    EXPECT_EQ(frmUpdate::ActiveChannel, 0);
}

// A package that carries the launcher: once installed, the new launcher is started with this
// process's id and this run ends.
TEST_F(PeerRuns, APackageWithTheLauncherStartsTheNewLauncher) {
    patchpack::Contents c;
    c.version = "1.0.0.5";
    c.path = "\\";
    c.files = {{"launch", "#!/bin/sh\nd=\"$(dirname \"$0\")\"; echo \"$@\" > \"$d/r.tmp\" && mv \"$d/r.tmp\" \"$d/relaunched.txt\"\n", false}};
    const std::string package = patchpack::Build(c);
    Route(PublishPath(std::to_string(kHallId) + "/1.0.0.4.xml"), Act::Serve,
          TreeDescriptor({{"na", "self.pkg"}, {"leng", std::to_string(package.size())}, {"c", Md5Hex(package)},
                          {"n", "1"}, {"u1", "http://127.0.0.1:" + std::to_string(peer.Port()) + "/self.pkg"}}));
    Route("/self.pkg", Act::Serve, package);
    HallTarget("1.0.0.4");
    WriteFile(root + "/launch", "old launcher");
    std::filesystem::permissions(root + "/launch", std::filesystem::perms::owner_all);
    Begin();
    ASSERT_TRUE(RunToEnd(50));
    EXPECT_EQ(Path(), (std::vector<int32_t>{2, 4, 5, 6}));
    // The started launcher writes it.
    qxtest::SleepUntil([&] { return ReadFile(root + "/relaunched.txt").has_value(); }, std::chrono::milliseconds(10),
                       qxtest::kStartBound);
    EXPECT_EQ(ReadFile(root + "/relaunched.txt"), std::to_string(platform::sys::CurrentProcessId()) + "\n");
    EXPECT_EQ(ReadFile(root + "/ver.ini").value_or("").find("1.0.0.5") != std::string::npos, true);
}

// A descriptor naming a package outside the patch folder, or a body beyond the 102400-byte buffer,
// is not read: nothing is offered and the step retries.
TEST_F(PeerRuns, UnusableDescriptorsAreNotOffered) {
    const std::pair<const char*, std::string> cases[] = {
        {"package name with a folder",
         TreeDescriptor({{"v", "1.0.0.5"}, {"na", "../evil.pkg"}, {"leng", "10"}, {"c", "x"}, {"n", "1"}, {"u1", "http://127.0.0.1/e"}})},
        {"body beyond the buffer", TreeDescriptor({{"na", ""}, {"pad", std::string(102400, 'p')}})}};
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        Route(PublishPath("9/gameinfo.xml"), Act::Serve, body);
        states.clear();
        received.clear();
        GameTarget("tolmar", 9);
        Begin();
        Tick();
        EXPECT_EQ(Path(), (std::vector<int32_t>{1, 11}));
        const auto numbers = ReceivedNumbers();
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), LM_UPDATE_OFFER), 0);
        frmUpdate::Form_Unload();
        win::DestroyWindow(owner);
        owner = 0;
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/evil.pkg"));
}

// The heartbeat: probes from the 300th silent tick, the run stops at the 1500th without a report.
// An owner that echoes keeps the run alive.
TEST_F(PeerRuns, HeartbeatProbesAfter300TicksAndStopsAfter1500) {
    Route(PublishPath("9/gameinfo.xml"), Act::Silent);
    Servers(std::vector<std::string>(10, "127.0.0.1"), peer.Port());  // every server silent
    for (const bool echoing : {false, true}) {
        SCOPED_TRACE(echoing);
        echo = echoing;
        states.clear();
        received.clear();
        frmUpdate::HeartbeatTick = 0;
        frmUpdate::RetryCount = 0;
        GameTarget("tolmar", 9);
        Begin();
        int tick = 0;
        int firstProbe = -1;
        while (!frmUpdate::Unloaded() && tick < 1600) {
            Tick(0);
            ++tick;
            const auto numbers = ReceivedNumbers();
            if (firstProbe < 0 && std::count(numbers.begin(), numbers.end(), LM_HEARTBEAT) > 0) firstProbe = tick;
        }
        EXPECT_EQ(firstProbe, 301);
        if (echoing) {
            EXPECT_FALSE(frmUpdate::Unloaded());
            frmUpdate::Form_Unload();
        } else {
            EXPECT_TRUE(frmUpdate::Unloaded());
            EXPECT_EQ(tick, 1502);  // the stop is set at the 1501st tick and runs on the next
            EXPECT_TRUE(Failures().empty());
            EXPECT_EQ(states.back(), 12);
        }
        win::DestroyWindow(owner);
        owner = 0;
    }
}

}  // namespace
}  // namespace qxtest
