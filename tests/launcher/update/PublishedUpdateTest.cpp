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
#include "platform/system/Process.h"
#include "tests/PlatformLibraries.h"
#include "tests/launcher/common/LauncherTestFiles.h"
#include "launcher/InstallJournal.h"
#include "tests/launcher/update/UpdateTrees.h"
#include "tools/httppeer/HttpPeer.h"
#include "tools/patchpack/PatchPackWriter.h"

namespace qxtest {
namespace {

namespace fs = std::filesystem;

// Target ids of these tests alone (launchers for one target exclude each other machine-wide).
constexpr int32_t kPlatform = 8824011;
constexpr int32_t kRefreshed = 8824014;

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

// Starts `peer` on a free port of 127.0.0.1 serving the files of `folder` (the stand-in's folder
// route, as make run starts it).
bool ServeFolder(httppeer::HttpPeer& peer, const std::string& folder) {
    httppeer::Route files;
    files.act = httppeer::Act::Files;
    files.folder = folder;
    peer.SetRoute("/", files);
    return peer.Start("127.0.0.1");
}

TEST(UpdateStandIn, AFolderIsServedAsItIsAtEachRequestAndNothingAboveIt) {
    TempDir site{"qx-site"}, scratch{"qx-fetch"};
    fs::create_directories(site.Path() + "/a/b");
    WriteFile(site.Path() + "/../qx-outside-" + std::to_string(::getpid()), "outside");
    httppeer::HttpPeer peer;
    peer.SetLog(scratch.Path() + "/peer.log");
    ASSERT_TRUE(ServeFolder(peer, site.Path()));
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
    // Its log: what was asked and answered, a line each.
    const std::string outside = "qx-outside-" + std::to_string(::getpid());
    EXPECT_EQ(ReadFile(scratch.Path() + "/peer.log"),
              "GET /a/b/c.xml HTTP/1.1 -> 200 OK, 10 bytes\n"
              "GET /a/b/c.xml HTTP/1.1 -> 206 Partial Content, 6 bytes\n"
              "GET /a/b/c.xml HTTP/1.1 -> 200 OK, 7 bytes\n"
              "GET /a/b/c%2Exml HTTP/1.1 -> 200 OK, 7 bytes\n"
              "GET /a/b/d.xml HTTP/1.1 -> 404 Not Found, 0 bytes\n"
              "GET /a/b HTTP/1.1 -> 404 Not Found, 0 bytes\n"
              "GET /a/../../" + outside + " HTTP/1.1 -> 400 Bad Request, 0 bytes\n"
              "GET /a/%2E%2E/%2E%2E/" + outside + " HTTP/1.1 -> 400 Bad Request, 0 bytes\n"
              "PUT /a/b/c.xml HTTP/1.1 -> 405 Method Not Allowed, 0 bytes\n");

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
    const std::string publish = Quoted(std::string(qx::test::SourceDir()) + "/tools/publish-update.sh") + " --build " +
                                Quoted(std::string(QX_BIN_DIR) + "/..");
    ASSERT_EQ(Shell("sh " + publish + " --install " + Quoted(root) + " --site " + Quoted(site.Path()) + " " +
                    Quoted(package) + " >" + Quoted(src.Path() + "/published.txt")),
              0);
    EXPECT_EQ(ReadFile(src.Path() + "/published.txt"),
              "published platform_1002.pkg: the platform " + std::to_string(kPlatform) +
                  " from 1.0.0.1 to 1.0.0.2, from http://127.0.0.1:8766/packages/platform_1002.pkg\n"
                  "  (1.0.0.1, the version the installation " + root + " starts from)\n");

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
// table, one for a game's folder, a file that is no package, a name that is not a plain name, one
// whose file goes into a folder that neither the installation holds nor the package creates (the
// folder named as a shell word), one with a path out of the installation, one with a file that
// names a folder.
TEST_F(PublishedUpdate, WhatIsNoPlatformUpdateIsRefusedAndTheSiteUnchanged) {
    const std::string maker = Quoted(std::string(QX_BIN_DIR) + "/qx-patchpack");
    ASSERT_EQ(Shell(maker + " " + Quoted(src.Path() + "/nover.pkg") + " --folder data"), 0);
    ASSERT_EQ(Shell(maker + " " + Quoted(src.Path() + "/game.pkg") + " --ver 1.0.0.2 --path 'games\\tolmar'"), 0);
    ASSERT_EQ(Shell(maker + " " + Quoted(src.Path() + "/bad name.pkg") + " --ver 1.0.0.2"), 0);
    WriteFile(src.Path() + "/small.pkg", "not a package");
    // Made without qx-patchpack's check: a file into a folder that the installation does not hold
    // and the table does not list (the installer would refuse it at every start), after one into a
    // folder the installation holds.
    patchpack::Contents unlisted;
    unlisted.version = "1.0.0.2";
    unlisted.files = {{"ini\\rooms.xml", "x", false}, {"data\\notice.txt", "x", false}};
    ASSERT_TRUE(patchpack::Write(unlisted, src.Path() + "/unlisted.pkg"));
    // A folder listed with a blank at its end, which the installer reads without it: the file
    // goes into a folder of another name.
    patchpack::Contents spaced;
    spaced.version = "1.0.0.2";
    spaced.folders = {"newd "};
    spaced.files = {{"newd \\x.txt", "x", false}};
    ASSERT_TRUE(patchpack::Write(spaced, src.Path() + "/spaced.pkg"));
    // A file out of the installation, with the folders on its way listed (the installer refuses
    // it, and would at every start).
    patchpack::Contents outside;
    outside.version = "1.0.0.2";
    outside.folders = {"..", "..\\..", "..\\..\\etc"};
    outside.files = {{"..\\..\\etc\\evil", "x", false}};
    ASSERT_TRUE(patchpack::Write(outside, src.Path() + "/outside.pkg"));
    // A file that names a folder (the installer puts no file in its place): one the installation
    // holds (in another case), one the table lists, one by its text (the installation's, compressed).
    const auto fileAsFolder = [&](const std::string& name, const std::string& target, bool compress,
                                  std::vector<std::string> folders) {
        patchpack::Contents contents;
        contents.version = "1.0.0.2";
        contents.folders = std::move(folders);
        contents.files = {{target, "x", compress}};
        return patchpack::Write(contents, src.Path() + "/" + name);
    };
    ASSERT_TRUE(fileAsFolder("held.pkg", "Ini", false, {}));
    ASSERT_TRUE(fileAsFolder("listed.pkg", "NEWD", false, {"newd"}));
    ASSERT_TRUE(fileAsFolder("trailing.pkg", "ini\\", true, {}));
    const auto before = Snapshot(site.Path());
    const std::string publish = "sh " + Quoted(std::string(qx::test::SourceDir()) + "/tools/publish-update.sh") +
                                " --build " + Quoted(std::string(QX_BIN_DIR) + "/..") + " --install " + Quoted(root) +
                                " --site " + Quoted(site.Path()) + " ";
    const std::pair<const char*, std::string> cases[] = {
        {"nover.pkg", "names no version in its table"},
        {"game.pkg", "installs into games\\tolmar (--path)"},
        {"bad name.pkg", "is not a plain name"},
        {"small.pkg", "is no patch package (only 13 bytes)"},
        {"missing.pkg", "no package"},
        {"unlisted.pkg", "puts data/notice.txt into the folder data, which " + root +
                             " does not hold and the package does not create (qx-patchpack --folder data)"},
        {"spaced.pkg", "puts newd /x.txt into the folder 'newd ', which " + root +
                           " does not hold and the package does not create (qx-patchpack --folder 'newd ')"},
        {"outside.pkg", "outside.pkg: [file] ..\\..\\etc\\evil is no path inside the installation (empty, absolute, a "
                        "drive or a \"..\" step), which the installer refuses"},
        {"held.pkg", "held.pkg: [file] Ini names the folder ini of " + root +
                         ", which the installer refuses (it puts no file in a folder's place)"},
        {"listed.pkg", "listed.pkg: [file] NEWD names the folder that [folder] newd lists, which the installer refuses"},
        {"trailing.pkg",
         "trailing.pkg: [file] ini\\ names a folder (it ends in a separator), not a file, which the installer refuses"},
    };
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Shell(publish + Quoted(src.Path() + "/" + name) + " 2>" + Quoted(src.Path() + "/why.txt")), 1);
        const std::string said = ReadFile(src.Path() + "/why.txt").value_or("");
        EXPECT_NE(said.find(why), std::string::npos) << said;
        EXPECT_EQ(Snapshot(site.Path()), before);
    }
}

// Published for the next make run (no --install): the run refreshes its copy of the installation
// from the build's, so a package updates the build's version, or the last update published on
// top of it, whatever an earlier run left in the copy (the version said); one not newer than that
// is refused (the run would go back and forth between the two), and so is another package under a
// name published before (the descriptor naming it would no longer match it); the site stays as it
// was. A package of the site that its descriptor does not name (damaged) is where the run stops.
TEST_F(PublishedUpdate, ForTheNextMakeRunTheBuildsVersionOrTheLastPublishedIsUpdated) {
    TempDir build{"qx-build"};
    const std::string b = build.Path();
    fs::create_directories(b + "/install");
    fs::create_directories(b + "/run/install");
    fs::create_directory_symlink(QX_BIN_DIR, b + "/bin");
    for (const char* f : {"Hall.ini", "ver.ini", "update.ini"}) fs::copy_file(root + "/" + f, b + "/install/" + f);
    // A stale copy: an earlier run installed updates there.
    fs::copy_file(root + "/Hall.ini", b + "/run/install/Hall.ini");
    WriteFile(b + "/run/install/ver.ini", "[ver]\r\nver=1.0.0.3\r\n");
    const std::string maker = Quoted(std::string(QX_BIN_DIR) + "/qx-patchpack");
    for (const char* v : {"1001", "1002", "1003"})
        ASSERT_EQ(Shell(maker + " " + Quoted(src.Path() + "/p" + v + ".pkg") + " --ver 1.0.0." + std::string(1, v[3])), 0);
    fs::copy_file(src.Path() + "/p1003.pkg", src.Path() + "/again1003.pkg");
    // Rebuilt under a name published before: another package for the descriptor that names it.
    fs::create_directories(src.Path() + "/rebuilt");
    ASSERT_EQ(Shell(maker + " " + Quoted(src.Path() + "/rebuilt/p1002.pkg") + " --ver 1.0.0.4"), 0);

    const auto md5 = [&](const std::string& name) {
        return platform::sys::Md5::Hex(ReadFile(src.Path() + "/" + name).value_or(""));
    };
    const std::string next = "the next make run (it refreshes " + b + "/run/install from " + b + "/install)";
    const std::string url = "http://127.0.0.1:8766/packages/";
    struct Step {
        const char* name;
        const char* package;
        int rc;
        std::string said;
        const char* damaged = nullptr;  // a package of the site damaged before the step (bytes added)
    };
    const Step steps[] = {
        {"from a stale run folder", "p1002.pkg", 0,
         "published p1002.pkg: the platform " + std::to_string(kPlatform) + " from 1.0.0.1 to 1.0.0.2, from " + url +
             "p1002.pkg\n  (1.0.0.1, the version " + next + " starts from)\n"},
        {"on top of the published update", "p1003.pkg", 0,
         "published p1003.pkg: the platform " + std::to_string(kPlatform) + " from 1.0.0.2 to 1.0.0.3, from " + url +
             "p1003.pkg\n  (1.0.0.2, the version " + next +
             " reaches: it starts from 1.0.0.1 and installs the updates published before)\n"},
        {"older than the next run's version", "p1001.pkg", 1,
         "p1001.pkg is at 1.0.0.1, not newer than 1.0.0.3, the version " + next + " reaches"},
        {"at the next run's version", "again1003.pkg", 1, "again1003.pkg is at 1.0.0.3, not newer than 1.0.0.3"},
        {"under a name a descriptor names with another MD5", "rebuilt/p1002.pkg", 1,
         "/1.0.0.1.xml names p1002.pkg already, another package (MD5 " + md5("p1002.pkg") + ", this one's " +
             md5("rebuilt/p1002.pkg") + "): publish this one under a name of its own (as p1002_1.0.0.4.pkg)"},
        // The run stops where the site's package is not the one its descriptor names: the good
        // one can be published over it.
        {"over a damaged package of the site", "p1003.pkg", 0,
         "published p1003.pkg: the platform " + std::to_string(kPlatform) + " from 1.0.0.2 to 1.0.0.3, from " + url +
             "p1003.pkg\n  (1.0.0.2, the version " + next +
             " reaches: it starts from 1.0.0.1 and installs the updates published before)\n",
         "p1003.pkg"},
    };
    const std::string publish = "sh " + Quoted(std::string(qx::test::SourceDir()) + "/tools/publish-update.sh") +
                                " --build " + Quoted(b) + " --site " + Quoted(site.Path()) + " ";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.damaged) {  // its table whole, its MD5 another
            const std::string file = site.Path() + "/packages/" + step.damaged;
            WriteFile(file, ReadFile(file).value_or("") + "damaged");
        }
        const auto before = Snapshot(site.Path());
        EXPECT_EQ(Shell(publish + Quoted(src.Path() + "/" + step.package) + " >" + Quoted(src.Path() + "/out.txt") +
                        " 2>" + Quoted(src.Path() + "/why.txt")),
                  step.rc);
        if (step.rc == 0) {
            EXPECT_EQ(ReadFile(src.Path() + "/out.txt"), step.said);
        } else {
            const std::string said = ReadFile(src.Path() + "/why.txt").value_or("");
            EXPECT_NE(said.find(step.said), std::string::npos) << said;
            EXPECT_EQ(Snapshot(site.Path()), before);
        }
    }
    // The chain the next run follows: 1.0.0.1, 1.0.0.2, 1.0.0.3, current.
    const std::string publishDir = site.Path() + "/quarn_manage/xml/publish/" + std::to_string(kPlatform) + "/";
    EXPECT_NE(ReadFile(publishDir + "1.0.0.1.xml").value_or("").find("na=\"p1002.pkg\""), std::string::npos);
    EXPECT_NE(ReadFile(publishDir + "1.0.0.2.xml").value_or("").find("na=\"p1003.pkg\""), std::string::npos);
    EXPECT_NE(ReadFile(publishDir + "1.0.0.3.xml").value_or("").find("na=\"\""), std::string::npos);
    EXPECT_EQ(ReadFile(site.Path() + "/packages/p1003.pkg"), ReadFile(src.Path() + "/p1003.pkg"));
}

// make run's refresh of its copy of the build's installation (tools/refresh-install.sh BUILD):
// what it printed.
std::string Refresh(const std::string& build) {
    const std::string out = build + "/refresh.out";
    EXPECT_EQ(Shell("sh " + Quoted(std::string(qx::test::SourceDir()) + "/tools/refresh-install.sh") + " " + Quoted(build) +
                    " >" + Quoted(out) + " 2>&1"),
              0);
    return ReadFile(out).value_or("");
}

// The launcher ended in the commit of an installation (the new files staged, the journal saying
// so, the first of them in place), then make run again: the refresh leaves that copy as it is, the launcher finishes the
// installation, removes what the ended launcher's write of ver.ini left (and no other launcher's)
// and starts the platform client at the new version; the run after refreshes it.
TEST_F(PublishedUpdate, AnInstallStoppedAtItsCommitIsFinishedByTheLauncherNotCopiedOver) {
    TempDir build{"qx-build"};
    const std::string b = build.Path(), run = b + "/run/install";
    WriteFile(root + "/Hall.ini", "[Hall]\r\nID=" + std::to_string(kRefreshed) + "\r\nName=wendrel\r\n");
    WriteFile(root + "/a.txt", "old\n");
    fs::create_directories(b + "/run");
    fs::copy(root, b + "/install", fs::copy_options::recursive);
    fs::copy(root, run, fs::copy_options::recursive);
    // Stopped after the first swap.
    WriteFile(run + "/a.txt", "new\n");
    WriteFile(run + "/a.txt.old", "old\n");
    WriteFile(run + "/added.txt.tmp", "added\n");
    InstallJournal commit;
    commit.state = InstallJournal::State::Commit;
    commit.swaps = {{"a.txt", "a.txt.tmp", "a.txt.old"}, {"added.txt", "added.txt.tmp", "added.txt.old"}};
    commit.version = "1.0.0.3";
    commit.versionFile = "ver.ini";
    const std::string journal = run + "/install-" + std::to_string(kRefreshed) + ".journal";
    ASSERT_TRUE(commit.Save(journal));
    // The temporary files of ver.ini writes (".ver.ini.PID.N.tmp"): that of a launcher ended while
    // it wrote, one whose writer's process id another program has now, and that of a launcher of
    // the copy that still runs (a program run as its launch.old); and one of another file, which
    // no launcher writes.
    const int ended = platform::sys::StartProcess("true", {});
    ASSERT_EQ(platform::sys::WaitForProcessEnd(ended, 30000), platform::sys::WaitResult::Ended);
    fs::copy_file("/bin/sleep", run + "/launch.old");
    struct Running {
        int pid;
        ~Running() {
            if (pid > 0) platform::sys::TerminateProcess(pid);
        }
    } launcher{platform::sys::StartProcess(run + "/launch.old", {"600"})};
    ASSERT_GT(launcher.pid, 0);
    const auto temporary = [&](const std::string& file, int pid) {
        return run + "/." + file + "." + std::to_string(pid) + ".0.tmp";
    };
    const std::string endedWrite = temporary("ver.ini", ended), reusedWrite = temporary("ver.ini", ::getpid()),
                      runningWrite = temporary("ver.ini", launcher.pid), otherFile = temporary("Hall.ini", ended);
    for (const std::string& f : {endedWrite, reusedWrite, runningWrite, otherFile}) WriteFile(f, "");

    const std::string said = Refresh(b);
    EXPECT_NE(said.find("install-" + std::to_string(kRefreshed) + ".journal"), std::string::npos) << said;
    EXPECT_EQ(ReadFile(run + "/a.txt"), "new\n");  // the build's "old" not copied over it
    EXPECT_EQ(ReadFile(run + "/ver.ini"), "[ver]\r\nver=1.0.0.1\r\n");
    EXPECT_TRUE(fs::exists(journal));

    // The launcher of the copy, on an update server that finds 1.0.0.3 current.
    const std::string publish = site.Path() + "/quarn_manage/xml/publish/" + std::to_string(kRefreshed);
    fs::create_directories(publish);
    WriteFile(publish + "/1.0.0.3.xml", "<?xml version=\"1.0\"?>\r\n<info na=\"\" n=\"0\"/>\r\n");
    httppeer::HttpPeer peer;
    ASSERT_TRUE(ServeFolder(peer, site.Path()));
    WriteFile(run + "/update.ini", "[Update]\r\nPort=" + std::to_string(peer.Port()) + "\r\nServer1=127.0.0.1\r\n");
    ASSERT_EQ(Shell("cd " + Quoted(run) + " && QX_HEADLESS=1 QX_LAUNCH_TEST_LOG=run.log ./launch || exit $?; "
                    "i=0; while [ ! -f started.txt ] && [ $i -lt 900 ]; do sleep 0.1; i=$((i + 1)); done"),
              0);
    peer.Stop();
    EXPECT_EQ(ReadFile(run + "/started.txt"), "1 1.0.0.3\n");
    EXPECT_EQ(ReadFile(run + "/ver.ini"), "[ver]\r\nver=1.0.0.3\r\n");
    EXPECT_EQ(ReadFile(run + "/a.txt"), "new\n");
    EXPECT_EQ(ReadFile(run + "/added.txt"), "added\n");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(run + "/added.txt.tmp"));
    EXPECT_FALSE(fs::exists(run + "/a.txt.old"));
    EXPECT_FALSE(fs::exists(endedWrite));
    EXPECT_FALSE(fs::exists(reusedWrite));
    EXPECT_TRUE(fs::exists(runningWrite));
    EXPECT_TRUE(fs::exists(otherFile));

    // Settled: the next refresh copies the build's installation over it.
    EXPECT_EQ(Refresh(b), "");
    EXPECT_EQ(ReadFile(run + "/ver.ini"), "[ver]\r\nver=1.0.0.1\r\n");
    EXPECT_EQ(ReadFile(run + "/a.txt"), "old\n");
}

// The refresh keeps the packages the update site offers (whole or cut off in their download) and
// deletes the others, with the files and folders such a package installed that the build's
// installation does not hold, found where the installer put them; what the build holds is copied
// back, and what the programs wrote stays. A package under a name the site offers that is not the
// one its descriptor names (the name reused after a withdrawal) counts as withdrawn: the launcher
// would fetch the new one over it, and what the old one added would stay for good.
TEST_F(PublishedUpdate, TheRefreshDropsWithdrawnPackagesAndWhatTheyAdded) {
    TempDir build{"qx-build"};
    const std::string b = build.Path(), run = b + "/run/install";
    fs::create_directories(b + "/install/ini");
    fs::create_directory_symlink(QX_BIN_DIR, b + "/bin");
    WriteFile(b + "/install/ver.ini", "[ver]\r\nver=1.0.0.1\r\n");
    WriteFile(b + "/install/ini/setting.ini", "built\n");
    patchpack::Contents installed;
    installed.version = "1.0.0.2";
    // Its table spells the installation's folder "ini" as "INI" (the installer finds it in any case).
    installed.folders = {"data", "data\\deep", "INI\\Extra9"};
    installed.files = {{"data\\deep\\added.txt", "added", false}, {"ini\\setting.ini", "updated", false},
                       {"ini\\new.dat", "new", true}, {"INI\\Extra9\\X9.txt", "x9", false}};
    patchpack::Contents reused;
    reused.version = "1.0.0.2";
    reused.folders = {"data", "data\\extraA"};
    reused.files = {{"data\\extraA\\a.txt", "a", false}};
    // The package published under that name after the withdrawal: without a.txt, and larger.
    patchpack::Contents rebuilt = reused;
    rebuilt.files = {{"data\\extraA\\b.txt", Noise(5000, 3), false}};
    const std::string installedBytes = patchpack::Build(installed), rebuiltBytes = patchpack::Build(rebuilt);
    struct Cached {
        const char* name;
        std::string bytes;    // in the copy's patch folder
        std::string offered;  // what the site offers under that name, its descriptor naming its MD5 ("": none)
        bool kept;
    };
    const Cached cached[] = {
        {"withdrawn.pkg", installedBytes, "", false},
        {"offered.pkg", installedBytes, installedBytes, true},
        {"partial.pkg", rebuiltBytes.substr(0, 409700), rebuiltBytes, true},  // its download cut off
        {"reuse.pkg", patchpack::Build(reused), rebuiltBytes, false},         // a name reused after a withdrawal
    };
    fs::create_directories(run + "/patch");
    const std::string publish = b + "/update-site/quarn_manage/xml/publish/" + std::to_string(kPlatform);
    fs::create_directories(publish);
    fs::create_directories(b + "/update-site/packages");
    int version = 1;
    for (const Cached& c : cached) {
        WriteFile(run + "/patch/" + c.name, c.bytes);
        if (c.offered.empty()) continue;
        WriteFile(b + "/update-site/packages/" + c.name, c.offered);
        WriteFile(publish + "/1.0.0." + std::to_string(version++) + ".xml",
                  "<?xml version=\"1.0\"?>\r\n<info na=\"" + std::string(c.name) + "\" leng=\"" +
                      std::to_string(c.offered.size()) + "\" c=\"" + platform::sys::Md5::Hex(c.offered) +
                      "\" n=\"1\"/>\r\n");
    }
    // What the packages installed, and what the programs wrote.
    fs::create_directories(run + "/data/deep");
    fs::create_directories(run + "/data/extraA");
    fs::create_directories(run + "/ini/Extra9");
    WriteFile(run + "/ini/Extra9/X9.txt", "x9");
    WriteFile(run + "/data/deep/added.txt", "added");
    WriteFile(run + "/data/extraA/a.txt", "a");
    WriteFile(run + "/ini/setting.ini", "updated");
    WriteFile(run + "/ini/new.dat", "new");
    WriteFile(run + "/ini/accounts.ini", "saved");

    EXPECT_EQ(Refresh(b), "");
    const auto tree = Snapshot(run);
    std::vector<std::string> names;
    for (const auto& [name, content] : tree) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"ini", "ini/accounts.ini", "ini/setting.ini", "patch", "patch/offered.pkg",
                                               "patch/partial.pkg", "ver.ini"}));
    EXPECT_EQ(tree.at("ini/setting.ini"), "built\n");
    for (const Cached& c : cached) {
        SCOPED_TRACE(c.name);
        if (c.kept) EXPECT_EQ(ReadFile(run + "/patch/" + c.name), c.bytes);
    }
}

}  // namespace
}  // namespace qxtest
