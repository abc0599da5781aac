#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/cls_CheckProc.h"
#include "launcher/common/LauncherTestFiles.h"
#include "platform/system/Process.h"
#include "platform/text/TextCodec.h"

namespace sys = platform::sys;
using platform::text::FromUtf8;

// Two copies of one program under a name no other process has, in two folders.
TEST(LauncherProcessCheck, NameAndFolderOfEveryProcessOfThatName) {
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

    // With both running, each is found from its own folder: the other one of the same name, seen
    // first or not, hides neither.
    const int b = sys::StartProcess(second, {"60"});
    ASSERT_GT(b, 0);
    EXPECT_TRUE(check.ExistprocEx(FromUtf8(name), FromUtf8(first)));
    EXPECT_TRUE(check.ExistprocEx(FromUtf8(name), FromUtf8(second)));
    EXPECT_FALSE(check.ExistprocEx(FromUtf8(name), FromUtf8(dir / ("three/" + name))));
    sys::TerminateProcess(a);
    sys::TerminateProcess(b);
}
