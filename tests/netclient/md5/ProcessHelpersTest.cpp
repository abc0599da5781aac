/*
 * Checks the process lookup by name and the window restoring of Mod_MD5. The lookup is tried on
 * the test program itself, the one process sure to be running. Restoring is tried first through a
 * recording callback, then through the window service on a headless window.
 */
#include "netclient/Mod_MD5.h"
#include "platform/system/Process.h"
#include "platform/window/Backend.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::u16string Ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Finds the running test by its pid; an empty result means it was not listed, which the caller
// must rule out first.
std::string OwnName() {
    for (const auto& p : platform::sys::ListProcesses())
        if (p.pid == platform::sys::CurrentProcessId())
            return p.name;
    return {};
}

TEST(ProcessHelpers, ExitprocAndCountproc) {
    EXPECT_FALSE(Mod_MD5::Exitproc(u""));
    EXPECT_EQ(Mod_MD5::Countproc(u""), 0);

    std::string own = OwnName();
    ASSERT_FALSE(own.empty());
    std::string upper = own;
    // Taking unsigned char keeps toupper defined for bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_TRUE(Mod_MD5::Exitproc(Ascii16(own)));
    EXPECT_TRUE(Mod_MD5::Exitproc(Ascii16(upper)));  // letter case does not matter
    // At least one, since other copies of the test program may be running too.
    EXPECT_GE(Mod_MD5::Countproc(Ascii16(own)), 1);
    EXPECT_FALSE(Mod_MD5::Exitproc(Ascii16("/usr/bin/" + own)));  // a path never matches
    EXPECT_FALSE(Mod_MD5::Exitproc(u"no-such-program-qx.exe"));
}

TEST(ProcessHelpers, RestoreWindow) {
    std::vector<intptr_t> restored;
    Mod_MD5::SetWindowRestorer([&](intptr_t h) { restored.push_back(h); });
    Mod_MD5::RestoreWindow(0);
    Mod_MD5::RestoreWindow(77);
    // The callback refers to the local vector, so it must be removed before the test ends.
    Mod_MD5::SetWindowRestorer(nullptr);
    Mod_MD5::RestoreWindow(78);  // back on the window service: an unknown window is ignored
    EXPECT_EQ(restored, std::vector<intptr_t>{77});
}

TEST(ProcessHelpers, RestoreWindowRestoresAMinimisedWindow) {
    namespace win = platform::window;
    ASSERT_TRUE(win::SelectBackend(win::BackendKind::Headless));
    win::CreateParams params;
    params.style.remote = false;
    win::HWND hwnd = win::CreateWindow(params);
    ASSERT_NE(hwnd, 0);
    win::ShowWindow(hwnd, win::SW_SHOW);
    win::ShowWindow(hwnd, win::SW_MINIMIZE);
    ASSERT_TRUE(win::IsIconic(hwnd));
    // With no callback set, the call reaches the window service, so its effect shows in IsIconic.
    Mod_MD5::SetWindowRestorer(nullptr);
    Mod_MD5::RestoreWindow(hwnd);
    EXPECT_FALSE(win::IsIconic(hwnd));
    win::DestroyWindow(hwnd);
}

}  // namespace
