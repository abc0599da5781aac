// An update of the platform published with tools/publish-update.sh on the update server stand-in
// (qx-httppeer serving a folder): the launcher of an installation that names the stand-in as the
// built installation's update.ini does offers it, installs it and starts the new platform client
// at the new version, on a computer with no way to the Internet. And the stand-in's folder
// route itself.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/net/TcpSocket.h"
#include "platform/system/Md5.h"
#include "tests/PlatformLibraries.h"
#include "tests/launcher/common/LauncherTestFiles.h"
#include "tests/launcher/update/UpdateTrees.h"
#include "tools/httppeer/HttpPeer.h"

namespace qxtest {
namespace {

namespace fs = std::filesystem;

// A target id of this test alone (launchers for one target exclude each other machine-wide).
constexpr int32_t kPlatform = 8824011;

std::string Quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command line; its exit status (-1 when it did not exit).
int Shell(const std::string& line) {
    const int raw = std::system(line.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The status and body curl gets for a request ("STATUS BODY").
std::string Fetch(const std::string& options, const std::string& url, const std::string& scratch) {
    const std::string body = scratch + "/fetched";
    fs::remove(body);
    const std::string status = scratch + "/status";
    Shell("curl -s --max-time 20 " + options + " -o " + Quoted(body) + " -w '%{http_code}' " + Quoted(url) + " >" +
          Quoted(status));
    return ReadFile(status).value_or("") + " " + ReadFile(body).value_or("");
}

TEST(UpdateStandIn, AFolderIsServedAsItIsAtEachRequestAndNothingAboveIt) {
    TempDir site{"qx-site"}, scratch{"qx-fetch"};
    fs::create_directories(site.Path() + "/a/b");
    WriteFile(site.Path() + "/../qx-outside-" + std::to_string(::getpid()), "outside");
    httppeer::HttpPeer peer;
    httppeer::Route files;
    files.act = httppeer::Act::Files;
    files.folder = site.Path();
    peer.SetRoute("/", files);
    ASSERT_TRUE(peer.Start("127.0.0.1"));
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.Port());
    // Written after the start: served at once, at any depth, a range as 206.
    WriteFile(site.Path() + "/a/b/c.xml", "0123456789");
    EXPECT_EQ(Fetch("", base + "/a/b/c.xml", scratch.Path()), "200 0123456789");
    EXPECT_EQ(Fetch("-r 4-", base + "/a/b/c.xml", scratch.Path()), "206 456789");
    WriteFile(site.Path() + "/a/b/c.xml", "changed");
    EXPECT_EQ(Fetch("", base + "/a/b/c.xml", scratch.Path()), "200 changed");
    EXPECT_EQ(Fetch("", base + "/a/b/c%2Exml", scratch.Path()), "200 changed");
    // Nothing there, a folder, a way up, another method.
    EXPECT_EQ(Fetch("", base + "/a/b/d.xml", scratch.Path()), "404 ");
    EXPECT_EQ(Fetch("", base + "/a/b", scratch.Path()), "404 ");
    EXPECT_EQ(Fetch("--path-as-is", base + "/a/../../qx-outside-" + std::to_string(::getpid()), scratch.Path()), "400 ");
    EXPECT_EQ(Fetch("--path-as-is", base + "/a/%2E%2E/%2E%2E/qx-outside-" + std::to_string(::getpid()), scratch.Path()),
              "400 ");
    EXPECT_EQ(Fetch("-X PUT -d x", base + "/a/b/c.xml", scratch.Path()), "405 ");
    fs::remove(site.Path() + "/../qx-outside-" + std::to_string(::getpid()));
    peer.Stop();
}

// A file is sent as it is read from disk: on a disk that gives nothing yet, a client that asked
// for a part of it has the head at once and nothing more, and a second connection is answered
// meanwhile; then the part comes as the disk gives it.
TEST(UpdateStandIn, AFileIsSentAsItIsReadAndHoldsUpNoOtherConnection) {
    TempDir slow{"qx-slow"}, site{"qx-site"}, scratch{"qx-fetch"};
    const std::string big = Noise(1300000, 3);
    WriteFile(slow.Path() + "/big.pkg", big);
    WriteFile(site.Path() + "/small.xml", "small");
    httppeer::HttpPeer peer;
    httppeer::Route files;
    files.act = httppeer::Act::Files;
    files.folder = site.Path();
    peer.SetRoute("/", files);
    files.folder = slow.Path();
    files.slowDisk = true;
    peer.SetRoute("/slow/", files);
    ASSERT_TRUE(peer.Start("127.0.0.1"));

    platform::net::TcpSocket client;
    std::string got;
    // Polls the client until `done` holds (at most 10 s).
    const auto pollUntil = [&](const std::function<bool()>& done) {
        const auto start = std::chrono::steady_clock::now();
        while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            client.Poll(5);
            got += client.GetData();
        }
    };
    client.Connect("127.0.0.1", peer.Port());
    pollUntil([&] { return client.State() != platform::net::sckConnecting; });
    ASSERT_TRUE(client.SendData("GET /slow/big.pkg HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=1000-\r\n\r\n"));
    const std::string head = "HTTP/1.1 206 Partial Content\r\nContent-Length: 1299000\r\n"
                             "Content-Range: bytes 1000-1299999/1300000\r\n\r\n";
    pollUntil([&] { return got.size() >= head.size(); });
    EXPECT_EQ(got, head);
    EXPECT_EQ(Fetch("", "http://127.0.0.1:" + std::to_string(peer.Port()) + "/small.xml", scratch.Path()), "200 small");
    peer.LetDiskRead(big.size());
    pollUntil([&] { return got.size() >= head.size() + big.size() - 1000; });
    EXPECT_TRUE(got == head + big.substr(1000)) << got.size() << " bytes";
    client.Close();
    peer.Stop();
}

class PublishedUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        root = inst.Path();
        const std::string bin = QX_BIN_DIR;
        for (const char* f : kPlatformLibraries) fs::copy_file(bin + "/" + f, root + "/" + f);
        fs::copy_file(bin + "/libDorv.so", root + "/libDorv.so");
        fs::copy_file(bin + "/launch-test", root + "/launch");  // with the test hooks
        // The built installation's update.ini: the update server stand-in on its default port.
        fs::copy_file(std::string(QX_INSTALL_DIR) + "/update.ini", root + "/update.ini");
        WriteFile(root + "/Hall.ini", "[Hall]\r\nID=" + std::to_string(kPlatform) + "\r\nName=wendrel\r\n");
        WriteFile(root + "/ver.ini", "[ver]\r\nver=1.0.0.1\r\n");
        Program(root + "/wendrel", "1");
        fs::create_directories(root + "/ini");
        WriteFile(root + "/ini/room_info.xml", "<rooms version=\"1\"/>\r\n");
        // The site as make run prepares it: the installed version current, the room list (a
        // newer one than the installation's) and its MD5.
        const std::string publish = site.Path() + "/quarn_manage/xml/publish";
        fs::create_directories(publish + "/" + std::to_string(kPlatform));
        WriteFile(publish + "/" + std::to_string(kPlatform) + "/1.0.0.1.xml", "<?xml version=\"1.0\"?>\r\n<info na=\"\" n=\"0\"/>\r\n");
        WriteFile(publish + "/room_info.xml", room);
        WriteFile(publish + "/newinfo.xml",
                  "<?xml version=\"1.0\"?>\r\n<info c=\"" + platform::sys::Md5::Hex(room) + "\"/>\r\n");
    }

    // A platform client standing in for `wendrel`: it writes its mark and its arguments.
    static void Program(const std::string& file, const std::string& mark) {
        WriteFile(file, "#!/bin/sh\nd=\"$(dirname \"$0\")\"; echo \"" + mark +
                            " $@\" > \"$d/started.tmp\" && mv \"$d/started.tmp\" \"$d/started.txt\"\n");
        fs::permissions(file, fs::perms::owner_all);
    }

    std::vector<int> States() const { return LoggedStates(root + "/run.log"); }

    TempFolder inst;
    TempDir site{"qx-site"}, src{"qx-src"};
    std::string root;
    const std::string room = "<rooms version=\"2\"/>\r\n";
};

TEST_F(PublishedUpdate, IsOfferedInstalledAndStartedWithoutAWayToTheInternet) {
    if (Shell("unshare --user --map-root-user --net true 2>/dev/null") != 0)
        GTEST_SKIP() << "no unprivileged network namespaces here";
    // The package: a new platform client and a new file in a new folder, at 1.0.0.2.
    Program(src.Path() + "/wendrel", "2");
    WriteFile(src.Path() + "/notice.txt", "new notice\r\n");
    const std::string package = src.Path() + "/platform_1002.pkg";
    ASSERT_EQ(Shell(Quoted(std::string(QX_BIN_DIR) + "/qx-patchpack") + " " + Quoted(package) +
                    " --ver 1.0.0.2 --folder data --file " + Quoted(src.Path() + "/wendrel") + "=wendrel --file " +
                    Quoted(src.Path() + "/notice.txt") + "='data\\notice.txt'"),
              0);
    const std::string publish = Quoted(std::string(qx::test::SourceDir()) + "/tools/publish-update.sh");
    ASSERT_EQ(Shell("sh " + publish + " --install " + Quoted(root) + " --site " + Quoted(site.Path()) + " " +
                    Quoted(package) + " >" + Quoted(src.Path() + "/published.txt")),
              0);
    EXPECT_EQ(ReadFile(src.Path() + "/published.txt"),
              "published platform_1002.pkg: the platform " + std::to_string(kPlatform) +
                  " from 1.0.0.1 to 1.0.0.2, from http://127.0.0.1:8766/packages/platform_1002.pkg\n");

    // On a computer whose only network is the loopback (no route at all): the stand-in on the
    // port of update.ini, then the launcher; the run is over once the platform client started.
    const std::string script =
        "ip link set lo up || exit 98\n"
        "\"$1\" 127.0.0.1 8766 / files \"$2\" >\"$3/peer.out\" 2>&1 &\n"
        "i=0; while ! grep -qx 8766 \"$3/peer.out\" && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done\n"
        "cd \"$3\" && QX_HEADLESS=1 QX_LAUNCH_TEST_LOG=\"$3/run.log\" ./launch\n"
        "i=0; while [ ! -f \"$3/started.txt\" ] && [ $i -lt 900 ]; do sleep 0.1; i=$((i + 1)); done\n";
    ASSERT_EQ(Shell("unshare --user --map-root-user --net --fork --pid --kill-child --mount-proc sh -c " + Quoted(script) +
                    " qx-published " + Quoted(std::string(QX_BIN_DIR) + "/qx-httppeer") + " " + Quoted(site.Path()) +
                    " " + Quoted(root)),
              0);
    // Installed and restarted; the newer room list fetched in a retry (the machine counts as
    // online for a server on the loopback); the new client started with the new version.
    EXPECT_EQ(States(), (std::vector<int>{2, 4, 5, 6, 2, 7, 8, 9, 11, 8, 9, 10}));
    EXPECT_EQ(ReadFile(root + "/started.txt"), "2 1.0.0.2\n");
    EXPECT_EQ(ReadFile(root + "/ver.ini"), "[ver]\r\nver=1.0.0.2\r\n");
    EXPECT_EQ(ReadFile(root + "/data/notice.txt"), "new notice\r\n");
    EXPECT_EQ(ReadFile(root + "/ini/room_info.xml"), room);
    // Published again onto the updated installation: refused, the site unchanged.
    const auto before = Snapshot(site.Path());
    EXPECT_EQ(Shell("sh " + publish + " --install " + Quoted(root) + " --site " + Quoted(site.Path()) + " " +
                    Quoted(package) + " 2>/dev/null"),
              1);
    EXPECT_EQ(Snapshot(site.Path()), before);
}

// A package that is no platform update is refused and the site stays as it was: no version in its
// table, one for a game's folder, a file that is no package, a name that is not a plain name.
TEST_F(PublishedUpdate, WhatIsNoPlatformUpdateIsRefusedAndTheSiteUnchanged) {
    const std::string maker = Quoted(std::string(QX_BIN_DIR) + "/qx-patchpack");
    ASSERT_EQ(Shell(maker + " " + Quoted(src.Path() + "/nover.pkg") + " --folder data"), 0);
    ASSERT_EQ(Shell(maker + " " + Quoted(src.Path() + "/game.pkg") + " --ver 1.0.0.2 --path 'games\\tolmar'"), 0);
    ASSERT_EQ(Shell(maker + " " + Quoted(src.Path() + "/bad name.pkg") + " --ver 1.0.0.2"), 0);
    WriteFile(src.Path() + "/small.pkg", "not a package");
    const auto before = Snapshot(site.Path());
    const std::string publish = "sh " + Quoted(std::string(qx::test::SourceDir()) + "/tools/publish-update.sh") +
                                " --install " + Quoted(root) + " --site " + Quoted(site.Path()) + " ";
    const std::pair<const char*, const char*> cases[] = {
        {"nover.pkg", "names no version in its table"},
        {"game.pkg", "installs into games\\tolmar (--path)"},
        {"bad name.pkg", "is not a plain name"},
        {"small.pkg", "is no patch package (only 13 bytes)"},
        {"missing.pkg", "no package"},
    };
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Shell(publish + Quoted(src.Path() + "/" + name) + " 2>" + Quoted(src.Path() + "/why.txt")), 1);
        const std::string said = ReadFile(src.Path() + "/why.txt").value_or("");
        EXPECT_NE(said.find(why), std::string::npos) << said;
        EXPECT_EQ(Snapshot(site.Path()), before);
    }
}

}  // namespace
}  // namespace qxtest
