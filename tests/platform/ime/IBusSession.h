// A private IBus for a test: Debian's dbus-daemon as the session bus (with no services to start)
// and ibus-daemon on it (no panel, no configuration program, no cache), both listening on sockets
// in a temporary folder, the test engine "quillon-test" (ImeTestEngine.cpp) registered with it,
// and IBus's settings in this process's memory. The environment of this process points at them
// for the session's life: IBUS_ADDRESS, DBUS_SESSION_BUS_ADDRESS, GSETTINGS_BACKEND. Start waits
// for each daemon to answer, within generous bounds; the destructor ends the three processes.
//
// IBus writes below HOME and the XDG folders, and GLib reads those once per process: a test
// program points them at a folder of its own for its whole run (PrivateHome below).
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ime/InputMethods.h"
#include "platform/system/Process.h"
#include "tests/platform/system/TempDir.h"

namespace qxtest {

class IBusSession {
public:
    static constexpr const char* kTestEngine = "quillon-test";

    IBusSession() : dir_("qx-ibus") {}
    ~IBusSession() {
        methods_.reset();
        for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
            ::kill(*it, SIGTERM);
            if (platform::sys::WaitForProcessEnd(*it, 5000) != platform::sys::WaitResult::Ended)
                platform::sys::TerminateProcess(*it);
        }
    }
    IBusSession(const IBusSession&) = delete;
    IBusSession& operator=(const IBusSession&) = delete;

    // False with `error` set when a program is missing or a daemon does not answer within 20 s.
    bool Start(const std::string& engineProgram, std::string* error) {
        for (const char* p : {"/usr/bin/dbus-daemon", "/usr/bin/ibus-daemon"})
            if (::access(p, X_OK) != 0) {
                *error = std::string(p) + " is not installed: run tools/install-deps.sh (Debian packages ibus, dbus-daemon)";
                return false;
            }
        SetEnv("GSETTINGS_BACKEND", "memory");
        SetEnv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir_ / "session"));
        SetEnv("IBUS_ADDRESS", "unix:path=" + (dir_ / "ibus"));
        WriteFile(dir_ / "session.conf",
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:path=" + (dir_ / "session") + "</listen>\n"
                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        const int bus = Spawn("/usr/bin/dbus-daemon", {"--config-file=" + (dir_ / "session.conf"), "--nofork", "--nopidfile"});
        if (!WaitFor(bus, [&] { return SocketThere(dir_ / "session"); })) {
            *error = "dbus-daemon did not come up";
            return false;
        }
        const int ibus = Spawn("/usr/bin/ibus-daemon", {"--panel=disable", "--emoji-extension=disable", "--config=disable",
                                                        "--cache=none", "--address=unix:path=" + (dir_ / "ibus")});
        std::string last;
        if (!WaitFor(ibus, [&] { return (methods_ = platform::ime::ConnectIBus(&last)) != nullptr; })) {
            *error = "ibus-daemon did not come up: " + last;
            return false;
        }
        const int engine = Spawn(engineProgram, {});
        if (!WaitFor(engine, [&] { return methods_->SelectEngine(kTestEngine); })) {
            *error = "the test engine did not register with ibus-daemon";
            return false;
        }
        return true;
    }

    // This process's connection, made once the daemon answered.
    platform::ime::InputMethods& Methods() { return *methods_; }

    // The user's engines as IBus's settings (in this process's memory) keep them.
    static void SetEngines(const std::vector<std::string>& names) {
        std::vector<const char*> list;
        for (const auto& n : names) list.push_back(n.c_str());
        list.push_back(nullptr);
        GSettings* settings = g_settings_new("org.freedesktop.ibus.general");
        g_settings_set_strv(settings, "preload-engines", list.data());
        g_object_unref(settings);
    }

    // Polls `done` until it holds, for at most 20 s; false when it never did.
    static bool Eventually(const std::function<bool()>& done) {
        for (int tries = 0; tries < 400; ++tries) {
            if (done()) return true;
            ::usleep(50 * 1000);
        }
        return done();
    }

    // HOME and the XDG folders in a temporary folder, for a whole test program.
    class PrivateHome : public ::testing::Environment {
    public:
        void SetUp() override {
            dir_ = std::make_unique<TempDir>("qx-ibus-home");
            for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
                env_.push_back(std::make_unique<ScopedEnv>(name, dir_->Path().c_str()));
        }
        void TearDown() override {
            env_.clear();
            dir_.reset();
        }

    private:
        std::unique_ptr<TempDir> dir_;
        std::vector<std::unique_ptr<ScopedEnv>> env_;
    };

private:
    void SetEnv(const char* name, const std::string& value) {
        env_.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
    }
    int Spawn(const std::string& program, const std::vector<std::string>& args) {
        const int pid = platform::sys::StartProcess(program, args);
        if (pid > 0) pids_.push_back(pid);
        return pid;
    }
    static bool SocketThere(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    // Polls `up` while the process runs, for at most 20 s.
    static bool WaitFor(int pid, const std::function<bool()>& up) {
        if (pid <= 0) return false;
        for (int tries = 0; tries < 400; ++tries) {
            if (up()) return true;
            if (platform::sys::WaitForProcessEnd(pid, 50) == platform::sys::WaitResult::Ended) return false;
        }
        return false;
    }

    TempDir dir_;
    std::vector<std::unique_ptr<ScopedEnv>> env_;
    std::vector<int> pids_;
    std::unique_ptr<platform::ime::InputMethods> methods_;
};

}  // namespace qxtest
