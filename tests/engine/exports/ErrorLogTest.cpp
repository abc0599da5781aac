// The pieces of the export layer's logging: line heads, the build stamp and the working folder.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/exports/ErrorLog.h"
#include "engine/exports/WorkDir.h"

namespace quillon {
namespace {

TEST(ErrorLogLine, TimeOfDayIsBlankPadded) {
    struct Case {
        int h, m, s, ms, thread;
        const char* expected;
    };
    // Hours, minutes and seconds are padded with a blank to two columns, while milliseconds print
    // unpadded and keep their sign, so -5 gives [-5].
    const Case cases[] = {
        {9, 5, 2, 17, 4242, " 9: 5: 2[17]Err:threadid=4242"},
        {23, 59, 10, 0, 1, "23:59:10[0]Err:threadid=1"},
        {0, 0, 0, -5, 7, " 0: 0: 0[-5]Err:threadid=7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorLog::LineHead(c.h, c.m, c.s, c.ms, c.thread), c.expected);
    }
}

TEST(ErrorLogLine, BuildStampTakesTheCLibraryDateForm) {
    // The compiler's date text has no weekday, so it has to be worked out from the date: 5
    // September 2012 falls on a Wednesday.
    EXPECT_EQ(ErrorLog::BuildStampText("Sep  5 2012", "15:05:16"), "Wed Sep  5 15:05:16 2012");
    EXPECT_EQ(ErrorLog::BuildStampText("Dec 13 2026", "09:00:00"), "Sun Dec 13 09:00:00 2026");
    EXPECT_EQ(ErrorLog::BuildStampText("bad", "00:00:00"), "");
}

TEST(ErrorLogLine, ShortLineWithAndWithoutDescription) {
    const std::string path = (std::filesystem::temp_directory_path() / ("qx_errorlog_short.log_" + std::to_string(::getpid()))).string();
    // Write appends, so a leftover file would upset the newline count at the end.
    std::filesystem::remove(path);
    ErrorLog::Write(path, 0xe06d7363u, "Quillon::QL_X");
    ErrorLog::Write(path, 5, nullptr);
    // An empty path must be tolerated and add no line here, which is why two newlines are expected
    // after three calls.
    ErrorLog::Write("", 5, "nowhere");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char text[256] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    std::filesystem::remove(path);
    const std::string all(text);
    EXPECT_NE(all.find("code=e06d7363 desc=Quillon::QL_X\n"), std::string::npos) << all;
    // The newline right after the code shows that a null description drops the whole desc= part.
    EXPECT_NE(all.find("code=5\n"), std::string::npos) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2);
}

TEST(WorkDirPath, SeparatorIsAddedOnlyWhenMissing) {
    struct Case {
        const char* given;
        const char* expected;
    };
    // A trailing backslash counts as a separator too, and an empty folder stays empty instead of
    // becoming the root "/".
    const Case cases[] = {
        {"/tmp/logs", "/tmp/logs/"},
        {"/tmp/logs/", "/tmp/logs/"},
        {"C:\\logs\\", "C:\\logs\\"},
        {"", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WorkDir::Set(c.given));
        EXPECT_EQ(WorkDir::Get(), c.expected);
    }
    WorkDir::Set("/tmp/kept");
    // Null succeeds but keeps the current folder, whereas the empty string above clears it.
    EXPECT_TRUE(WorkDir::Set(nullptr));
    EXPECT_EQ(WorkDir::Get(), "/tmp/kept/");
    EXPECT_EQ(WorkDir::MakePath("QL_Err.log"), "/tmp/kept/QL_Err.log");
    EXPECT_EQ(WorkDir::MakePath(nullptr), "");
    EXPECT_STREQ(WorkDir::ErrorLogPathForSignal(), "/tmp/kept/QL_Err.log");
}

TEST(WorkDirPath, OverLongPathIsRefusedAndLogged) {
    const std::string folder = (std::filesystem::temp_directory_path() / ("qx_workdir_long_" + std::to_string(::getpid()))).string();
    // The folder must exist beforehand, because the refused Set logs into the folder still in
    // force.
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WorkDir::Set(folder.c_str()));
    const std::string tooLong(WorkDir::kMaxPath + 1, 'a');
    EXPECT_FALSE(WorkDir::Set(tooLong.c_str()));
    EXPECT_EQ(WorkDir::Get(), folder + "/");
    EXPECT_TRUE(std::filesystem::exists(folder + "/QL_Err.log"));
    std::filesystem::remove_all(folder);
}

TEST(WorkDirPath, LibraryFileGivesItsFolder) {
    WorkDir::SetFromLibraryFile("/opt/game/libQuillonEx.so");
    EXPECT_EQ(WorkDir::Get(), "/opt/game/");
    // A bare file name has no folder part, so the earlier /opt/game/ is replaced by an empty
    // folder.
    WorkDir::SetFromLibraryFile("libQuillonEx.so");
    EXPECT_EQ(WorkDir::Get(), "");
}

}  // namespace
}  // namespace quillon
