#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/cls_CheckProc.h"
#include "launcher/common/LauncherTestFiles.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"

namespace sys = platform::sys;
using platform::text::FromUtf8;

// Two copies of one program under a name no other process has, in two folders.
TEST(LauncherProcessCheck, NameAndFolderOfTheFirstProcess) {
    qxtest::TempFolder dir;
    const std::string name = "qxprobe" + std::to_string(sys::CurrentProcessId());
    const std::string first = dir / ("one/" + name), second = dir / ("two/" + name);
    std::filesystem::create_directories(dir / "one");
    std::filesystem::create_directories(dir / "two");
    std::filesystem::copy_file("/bin/sleep", first);
    std::filesystem::copy_file("/bin/sleep", second);

    cls_CheckProc check;
    EXPECT_FALSE(check.ExistprocEx(FromUtf8(name), FromUtf8(first)));  // not running
    const int a = sys::StartProcess(first, {"60"});
    ASSERT_GT(a, 0);
    EXPECT_TRUE(check.ExistprocEx(FromUtf8(name), FromUtf8(first)));
    EXPECT_TRUE(check.ExistprocEx(FromUtf8(name + ".EXE"), FromUtf8(first)));
    EXPECT_FALSE(check.ExistprocEx(FromUtf8(name), FromUtf8(second)));  // same name, other folder
    EXPECT_FALSE(check.ExistprocEx(u"", FromUtf8(first)));

    // With both running, only the first in process-id order is looked at.
    const int b = sys::StartProcess(second, {"60"});
    ASSERT_GT(b, 0);
    if (a < b) {
        EXPECT_FALSE(check.ExistprocEx(FromUtf8(name), FromUtf8(second)));
    } else {
        EXPECT_FALSE(check.ExistprocEx(FromUtf8(name), FromUtf8(first)));
    }
    sys::TerminateProcess(a);
    sys::TerminateProcess(b);
}
