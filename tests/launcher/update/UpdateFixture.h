// An update run inside the test process: a temporary installation, the update window on the
// headless display, a test clock, and ticks that the test gives one by one. After each tick the
// fixture lets the socket events and messages of that tick land: it pumps until a next state is
// set, the run has ended, nothing more can arrive, or `settleMs` of real time have passed.
// In game mode the owner is a window of the test that records every launcher message, answers
// offers and echoes heartbeats as told.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/LauncherMessages.h"
#include "launcher/Mod_AutoRelease.h"
#include "launcher/Mod_Function.h"
#include "launcher/Mod_Main.h"
#include "launcher/Mod_Md5.h"
#include "launcher/Mod_SubClass.h"
#include "launcher/frmUpdate.h"
#include "launcher/common/LauncherTestFiles.h"
#include "platform/net/Connectivity.h"
#include "platform/system/Clock.h"
#include "platform/system/Md5.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Backend.h"
#include "platform/window/Headless.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowProc.h"

namespace qxtest {

namespace win = platform::window;
using namespace LauncherMessages;

struct OwnerMessage {
    uint32_t msg;
    intptr_t wParam;
    intptr_t lParam;
};

inline std::string Md5Hex(const std::string& bytes) { return platform::sys::Md5::Hex(bytes); }

// A descriptor: a root element with the given attributes.
inline std::string Descriptor(const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::string x = "<?xml version=\"1.0\"?>\r\n<info";
    for (const auto& [k, v] : attributes) x += " " + k + "=\"" + v + "\"";
    return x + "/>\r\n";
}

constexpr int32_t kHallId = 16777217;
constexpr const char* kPublish = "/quarn_manage/xml/publish/";

class UpdateRunTest : public ::testing::Test {
protected:
    // The display the run's window uses.
    virtual win::BackendKind Backend() const { return win::BackendKind::Headless; }

    void SetUp() override {
        ASSERT_TRUE(win::SelectBackend(Backend()) || win::ActiveBackend() == Backend());
        if (Backend() == win::BackendKind::Headless) win::headless::Reset();
        root = dir.Path();
        std::filesystem::copy_file(std::string(QX_BIN_DIR) + "/" + Mod_Md5::kLibraryName,
                                   root + "/" + Mod_Md5::kLibraryName);
        Mod_Function::SetAppPath(root);
        Mod_Md5::ReleaseLibrary();
        Mod_Function::SetLogListener([this](const std::u16string& line) {
            constexpr std::u16string_view kChange = u"Process Change, New type = ";
            if (line.rfind(kChange, 0) == 0) states.push_back(std::stoi(platform::text::ToUtf8(line.substr(kChange.size()))));
            log.push_back(platform::text::ToUtf8(line));
        });
        clock = std::make_unique<platform::sys::TestClock>(100000);
        Mod_Main::SelfPid = platform::sys::CurrentProcessId();
        frmUpdate::HeartbeatTick = 0;
        frmUpdate::UpdateError = 0;
        frmUpdate::AnswerMark = 0;
        frmUpdate::RetryCount = 0;
        frmUpdate::LastProgressTick = 0;
        Mod_SubClass::OfferVersion = 0;
        Mod_SubClass::PackageSize = 0;
        Mod_SubClass::SpeedTick = 0;
        Mod_SubClass::SpeedBytes = 0;
        Mod_SubClass::SpeedRate = 0;
    }

    void TearDown() override {
        if (HasFailure() && std::getenv("QX_TEST_VERBOSE"))
            for (const auto& line : log) std::fprintf(stderr, "  | %s\n", line.c_str());
        if (frmUpdate::hWnd && !frmUpdate::Unloaded()) frmUpdate::Form_Unload();
        if (owner) win::DestroyWindow(owner);
        owner = 0;
        Mod_Function::SetLogListener(nullptr);
        frmUpdate::SetFreeSpaceProbe(nullptr);
        platform::net::SetInternetConnectedForTest(std::nullopt);
        Mod_Md5::ReleaseLibrary();
        clock.reset();
    }

    // update.ini: the ten servers (fewer: the rest repeat 127.0.0.250, where nothing listens) and
    // the descriptor port.
    void Servers(std::vector<std::string> hosts, uint16_t port) {
        std::string ini = "[Update]\r\nPort=" + std::to_string(port) + "\r\n";
        for (size_t i = 0; i < 10; ++i)
            ini += "Server" + std::to_string(i + 1) + "=" + (i < hosts.size() ? hosts[i] : "127.0.0.250") + "\r\n";
        WriteFile(root + "/update.ini", ini);
    }

    void HallTarget(const std::string& version = "") {
        Mod_Main::HallID = Mod_Main::GameID = kHallId;
        Mod_Main::GameDir = u"/";
        Mod_Main::GameExe = u"wendrel";
        Mod_Main::OwnerHwnd = 0;
        if (!version.empty()) {
            WriteFile(root + "/ver.ini", "[ver]\r\nver=" + version + "\r\n");
            WriteFile(root + "/wendrel", "#!/bin/sh\nd=\"$(dirname \"$0\")\"; echo \"$@\" > \"$d/started.tmp\" && mv \"$d/started.tmp\" \"$d/started.txt\"\n");
            std::filesystem::permissions(root + "/wendrel", std::filesystem::perms::owner_all);
        }
    }

    void GameTarget(const std::string& name, int32_t id, const std::string& version = "") {
        Mod_Main::HallID = kHallId;
        Mod_Main::GameID = id;
        Mod_Main::GameDir = u"/games/" + platform::text::FromUtf8(name) + u"/";
        Mod_Main::GameExe = platform::text::FromUtf8(name);
        win::CreateParams p;
        p.title = u"owner";
        p.proc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
            if (m >= 0x500 && m <= 0x600) received.push_back({m, w, l});
            if (m == LM_UPDATE_OFFER && answer != 0) win::PostMessage(frmUpdate::hWnd, LM_UPDATE_ANSWER, w, answer);
            if (m == LM_HEARTBEAT && l != h && echo) win::PostMessage(l, LM_HEARTBEAT, w, l);
            return win::DefWindowProc(h, m, w, l);
        };
        owner = win::CreateWindow(p);
        Mod_Main::OwnerHwnd = owner;
        if (!version.empty()) {
            WriteFile(root + "/games/" + name + "/ver.ini", "[ver]\r\nver=" + version + "\r\n");
            WriteFile(root + "/games/" + name + "/" + name, "program");
        }
    }

    void Begin() {
        frmUpdate::SetManualTicks(true);
        frmUpdate::Load();
        frmUpdate::InitDownloadData();
    }

    static bool ChannelsActive() {
        for (int i = 1; i <= 10; ++i) {
            const auto s = frmUpdate::wsk[i].State();
            if (s == platform::net::sckConnecting || s == platform::net::sckConnected || s == platform::net::sckError)
                return true;
        }
        return false;
    }

    void Tick(int settleMs = 5000) {
        clock->Advance(frmUpdate::kTickMs);
        frmUpdate::ProcessDriver_Timer();
        ++ticks;
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            if (frmUpdate::Unloaded()) return;
            frmUpdate::PumpOnce(0);
            if (frmUpdate::ProcPending || frmUpdate::Unloaded()) break;
            if (!ChannelsActive() && win::PendingMessageCount() == 0) break;
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(settleMs)) break;
            frmUpdate::PumpOnce(2);
        }
        if (!frmUpdate::Unloaded()) frmUpdate::PumpOnce(0);
    }

    // Ticks until the run ends or `maxTicks` have passed; true when it ended.
    bool RunToEnd(int maxTicks, int settleMs = 5000) {
        for (int t = 0; t < maxTicks && !frmUpdate::Unloaded(); ++t) Tick(settleMs);
        win::PumpMessages();  // the owner takes in the last messages
        return frmUpdate::Unloaded();
    }

    std::vector<uint32_t> ReceivedNumbers() const {
        std::vector<uint32_t> n;
        for (const auto& m : received) n.push_back(m.msg);
        return n;
    }

    // The states entered, with repeats of the same state in a row folded.
    std::vector<int32_t> Path() const {
        std::vector<int32_t> p;
        for (int32_t s : states)
            if (p.empty() || p.back() != s) p.push_back(s);
        return p;
    }

    TempFolder dir;
    std::string root;
    std::unique_ptr<platform::sys::TestClock> clock;
    win::HWND owner = 0;
    std::vector<OwnerMessage> received;
    std::vector<int32_t> states;
    std::vector<std::string> log;
    int answer = 1;
    bool echo = true;
    int ticks = 0;
};

}  // namespace qxtest
