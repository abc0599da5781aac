/*
 * Prepares what a session test under a display server needs and then drives the session. A test
 * takes a port, has it written into the fixture's setting.ini and starts the hall peer on the same
 * number, since that file is where the installation names its server. The waits all pass through
 * one helper that differs only in its time bound, and the login is plain clicks and keystrokes.
 */
#include "tests/hall/startup/SessionInstall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/net/TcpListener.h"
#include "platform/system/Process.h"
#include "tests/PlatformLibraries.h"
#include "tests/TestPaths.h"
#include "tests/WaitBound.h"

namespace qxtest {

namespace fs = std::filesystem;

// Listening on port 0 lets the system pick the number; 0 is returned when listening fails. Nothing
// reserves the port afterwards, so it is for prompt use.
uint16_t FreeTcpPort() {
    platform::net::TcpListener l;
    return l.Listen(0) ? l.Port() : 0;
}

fs::path MakeSessionInstall(const fs::path& folder, uint16_t port, const std::string& noticeUrl) {
    // Links are removed, not followed, so emptying an earlier fixture leaves the sample
    // installation intact.
    fs::remove_all(folder);
    const fs::path install = folder / "install";
    fs::create_directories(install);
    // The links below store this path as it stands, so it must be absolute: a relative target
    // would be resolved from the link's own folder.
    const fs::path sample = QX_INSTALL_DIR;
    fs::copy_file(fs::path(QX_BIN_DIR) / "wendrel-session", install / "wendrel-session");
    for (const char* lib : qxtest::kPlatformLibraries) fs::create_symlink(sample / lib, install / lib);
    fs::create_symlink(sample / "libQuillonEx.so", install / "libQuillonEx.so");
    for (const char* sub : {"data", "ini"}) fs::create_symlink(sample / sub, install / sub);
    std::ofstream(install / "launch") << "";
    std::ofstream(install / "ver.ini") << "[ver]\r\nver=1.0.0.1\r\n";
    std::ofstream(install / "setting.ini") << "[server]\r\nnum=1\r\nip1=127.0.0.1\r\nport=" << port
                                           << "\r\n[notice]\r\nurl=" << noticeUrl << "\r\n";
    return install;
}

void MakeSessionGame(const fs::path& game) {
    fs::remove_all(game);
    fs::create_directories(game);
    const fs::path sample = fs::path(QX_INSTALL_DIR) / "games" / "tolmar";
    for (const auto& e : fs::directory_iterator(sample)) {
        const std::string name = e.path().filename().string();
        // A name that reaches the last branch is linked; log.ostrallog matches none and is simply
        // absent from the copy.
        if (name == "tolmar")
            fs::copy_file(e.path(), game / name);
        else if (name == "log" || name == "fupantmp")
            fs::create_directories(game / name);
        else if (name != "log.ostrallog")
            fs::create_symlink(e.path(), game / name);
    }
}

int StartHallPeer(uint16_t port, const fs::path& stateFile, const fs::path& log, const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--port", std::to_string(port), "--state", stateFile.string()};
    if (!log.empty()) {
        args.push_back("--log");
        args.push_back(log.string());
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return platform::sys::StartProcess(std::string(QX_BIN_DIR) + "/qx-hallpeer", args);
}

namespace {

DemoState UntilWithin(DemoSession& session, const std::function<bool(const DemoState&)>& done, std::chrono::seconds bound) {
    bool held = false;
    const DemoState s = session.SyncUntilWithin(
        session.Sync(), [&](const DemoState& st) { return held = done(st); }, bound);
    // held keeps the predicate's latest result. An answer that is not ok adds no failure here, so
    // callers check ok themselves.
    if (s.ok && !held) {
        std::string seen;
        for (const auto& [name, value] : s.fields) seen += " " + name + "=" + value;
        ADD_FAILURE() << "the awaited state did not come within " << bound.count() << " s; the last answer (frame "
                      << s.frame << "):" << seen;
    }
    return s;
}

}  // namespace

DemoState UntilAnswered(DemoSession& session, const std::function<bool(const DemoState&)>& done) {
    return UntilWithin(session, done, kAnswerBound);
}

DemoState UntilStarted(DemoSession& session, const std::function<bool(const DemoState&)>& done) {
    return UntilWithin(session, done, kStartBound);
}

void TypeDemoLogin(DemoSession& session) {
    // Each click comes before its text because typing goes to the focused box.
    session.Click(170, 187);  // inside the account box
    session.Type("player1");
    session.Click(170, 225);  // inside the password box
    session.Type("123456");
    session.Keys({"Return"});
}

}  // namespace qxtest
