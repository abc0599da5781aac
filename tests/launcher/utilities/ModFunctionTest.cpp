/*
 * Checks the launcher's helpers for version texts, sizes, files, logging and descriptor XML,
 * mostly with tables of inputs and expected results. File tests work in a temporary folder;
 * ReadLocalVersion finds its files below the path given to SetAppPath. The application path, the
 * pump hook and the log listener are shared by the whole process. A test that hooks in a lambda
 * over its own locals therefore has to remove it before it returns.
 */
#include <gtest/gtest.h>

#include "launcher/Cls_IniFile.h"
#include "launcher/Cls_OperXML.h"
#include "launcher/Mod_Function.h"
#include "launcher/common/LauncherTestFiles.h"
#include "platform/system/Clock.h"
#include "platform/text/TextCodec.h"

using namespace Mod_Function;
using platform::text::FromUtf8;

// Exactly four numbers from 0 to 255 are valid; blanks around a number and leading zeros are
// allowed. The last case is too large for a 64-bit integer and must be refused, not wrapped into
// range.
TEST(LauncherUtilities, VersionTextCheck) {
    const struct { const char* text; bool valid; } cases[] = {
        {"1.2.3.4", true},      {" 1.2.3.4 ", true},    {"01.002.3.4", true},
        {"0.0.0.0", true},      {"255.255.255.255", true}, {"1. 2 .3.4", true},
        {"1.2.3", false},       {"1.2.3.4.5", false},   {"1..2.3", false},
        {"256.1.1.1", false},   {"1.2.3.-1", false},    {".1.2.3", false},
        {"1.2.3.", false},      {"", false},            {"a.b.c.d", false},
        {"1.2.3.4x", false},    {"1.2.3.99999999999999999999", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidIP(FromUtf8(c.text)), c.valid) << c.text;
}

TEST(LauncherUtilities, VersionNumberBothWays) {
    const struct { const char* text; int32_t number; } toNumber[] = {
        {"1.2.3.4", 16909060}, {"1.2.3", 66051},       {"1.2", 0},
        {"", 0},               {"1.2.3.4.5", 16909060}, {"127.255.255.255", 2147483647},
        {"128.0.0.0", 0},      {"1.256.0.0", 33554432}, {"a.1.0.0", 65536},
        {" 1 . 0 . 0 . 5", 16777221}, {"127.255.255.256", 0},
    };
    for (const auto& c : toNumber) EXPECT_EQ(get_long(FromUtf8(c.text)), c.number) << c.text;

    // The first part keeps the sign: -16777216 is -1 * 16777216 and reads -1.0.0.0.
    const struct { int32_t number; const char16_t* text; } toText[] = {
        {16909060, u"1.2.3.4"}, {0, u"0.0.0.0"}, {2147483647, u"127.255.255.255"},
        {-16777216, u"-1.0.0.0"}, {0x01000005, u"1.0.0.5"},
    };
    for (const auto& c : toText) EXPECT_EQ(LongToVersion(c.number), c.text) << c.number;
}

TEST(LauncherUtilities, SizeText) {
    // The unit is chosen before rounding: 1048575 is still below 1 MB, so it shows as 1024.00KB.
    // Plain bytes get no fixed decimals.
    const struct { double size; const char16_t* text; } cases[] = {
        {0, u"0B"}, {1023, u"1023B"}, {1024, u"1.00KB"}, {1536, u"1.50KB"},
        {1048575, u"1024.00KB"}, {1048576, u"1.00MB"}, {1.5 * 1048576, u"1.50MB"},
        {1073741824.0, u"1.00GB"}, {1099511627776.0, u"1.00TB"}, {12.5, u"12.5B"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSize(c.size), c.text) << c.size;
}

TEST(LauncherUtilities, VerIniReadAndFileTests) {
    qxtest::TempFolder dir;
    SetAppPath(dir.Path());
    std::u16string version = u"keep";
    EXPECT_FALSE(ReadLocalVersion(u"/", version));  // missing: untouched
    EXPECT_EQ(version, u"keep");

    qxtest::WriteFile(dir / "VER.INI", "[ver]\r\nver = 1.2.3\r\n");
    // The text is stored even though it is refused, so a caller must go by the result and not by a
    // changed `version`.
    EXPECT_FALSE(ReadLocalVersion(u"/", version));  // found without regard to case, not valid
    EXPECT_EQ(version, u"1.2.3");

    qxtest::WriteFile(dir / "games/tolmar/ver.ini", "[VER]\r\nVer=2.0.0.7\r\n");
    // Section and key are matched without regard to case as well, and the folder may be written
    // with either kind of slash.
    EXPECT_TRUE(ReadLocalVersion(u"/games/tolmar/", version));
    EXPECT_EQ(version, u"2.0.0.7");
    EXPECT_TRUE(ReadLocalVersion(u"\\games\\tolmar\\", version));

    // The 1024-byte buffer of the launcher's INI class: 1023 bytes come back whole.
    Cls_IniFile ini;
    ini.SetINIFileName(FromUtf8(dir / "long.ini"));
    EXPECT_TRUE(ini.WriteIniKey(u"a", u"k", std::u16string(1500, u'x')));
    EXPECT_EQ(ini.GetIniKey(u"a", u"k").size(), 1023u);
    EXPECT_EQ(ini.GetIniKey(u"a", u"missing"), u"");

    EXPECT_TRUE(FileExists(dir / "ver.ini", u"Ver.ini"));
    EXPECT_FALSE(FileExists(dir / "games", u"games"));  // a folder is not a file
    EXPECT_TRUE(FolderExists(dir.Path() + "/", u"GAMES"));
    EXPECT_FALSE(FolderExists(dir.Path() + "/", u"nothing"));

    // init_file: a missing file is created empty.
    EXPECT_EQ(init_file(dir / "new.bin"), 0.0);
    EXPECT_TRUE(qxtest::ReadFile(dir / "new.bin").has_value());
    qxtest::WriteFile(dir / "five.bin", "12345");
    // An existing file keeps its content and its length is returned, so 0 can mean either a new
    // file or an empty one.
    EXPECT_EQ(init_file(dir / "five.bin"), 5.0);
}

TEST(LauncherUtilities, DeleteWithRetries) {
    qxtest::TempFolder dir;
    platform::sys::TestClock clock;  // the pauses between tries move the test clock
    int pumps = 0;
    SetPumpHook([&pumps] { ++pumps; });

    // A file that is already gone counts as deleted, without a pause or a pump.
    EXPECT_TRUE(DeleteFileRetry(dir / "missing"));
    EXPECT_EQ(pumps, 0);

    qxtest::WriteFile(dir / "gone.txt", "x");
    EXPECT_TRUE(DeleteFileRetry(dir / "gone.txt"));
    EXPECT_FALSE(qxtest::ReadFile(dir / "gone.txt").has_value());

    // A name that cannot be deleted as a file (a folder that holds something): 31 failed tries.
    qxtest::WriteFile(dir / "stuck/inner", "x");
    const uint32_t before = platform::sys::timeGetTime();
    EXPECT_FALSE(DeleteFileRetry(dir / "stuck"));
    // The counter was not reset, so 31 also shows that the successful delete above did not pump.
    EXPECT_EQ(pumps, 31);
    // 31 pauses of 100 ms. The unsigned difference stays right even if the tick count wraps.
    EXPECT_EQ(platform::sys::timeGetTime() - before, 3100u);
    // The hook refers to the local `pumps` and must not outlive it.
    SetPumpHook(nullptr);
}

TEST(LauncherUtilities, LogSinkKeepsNothingButTellsAListener) {
    std::u16string heard;
    SetLogListener([&heard](const std::u16string& t) { heard = t; });
    LogError(u"Init_f", u" wsk(3)", 53, u"文件未找到");
    // The detail goes last, after a blank that LogError adds; with the argument's own leading
    // blank that makes two.
    EXPECT_EQ(heard, u"Init_f 出错：53:文件未找到  wsk(3)");
    SetLogListener(nullptr);
    LogDebug(u"dropped");  // no listener, no file: nothing to see
}

TEST(LauncherUtilities, DescriptorXmlRootAttributes) {
    Cls_OperXML xml;
    EXPECT_FALSE(xml.LoadXMLString(u"  <info v=\"1.0.0.2\" na=\"p.pkg\" leng=\"12\"><x a=\"1\"/></info>\r\n ").IsNull());
    EXPECT_EQ(xml.GetRootNodeValue(u"v"), u"1.0.0.2");
    EXPECT_EQ(xml.GetRootNodeValue(u"na", u"ignored"), u"p.pkg");
    EXPECT_EQ(xml.GetRootNodeValue(u"a"), u"");  // only the root's attributes
    // A text that breaks off gives a null document and also drops the one loaded before, so `v`
    // below is empty and not 1.0.0.2.
    EXPECT_TRUE(xml.LoadXMLString(u"<info v=\"1\"").IsNull());
    EXPECT_EQ(xml.GetRootNodeValue(u"v"), u"");
    EXPECT_TRUE(xml.LoadXMLString(u"").IsNull());
}
